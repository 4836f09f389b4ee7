// rdwork: the Works word-processor reader (Works 1.0, 2.0 and Works for Windows). Its instance
// record.
//
// The spot names the two property pages in use, the 128-byte text block and the offset in it,
// and the next entry of the picture table, so a chunk rebuilt from its spot sends the same
// pictures as the first reading.
#pragma once

#include <cstddef>
#include <cstdint>

#include <chunker.h>
#include <fileid.h>
#include <reader.h>
#include <streamio.h>
#include <windows.h>

#include "frame.h"
#include "input.h"
#include "../rdmsw/mswcommon.h"

#define WRK_PAGE MSW_PAGE
#define WRK_FONTNAME 20

#pragma pack(push, 1)
struct WRKSPOT {
  uint16_t paraPage;
  uint16_t charPage;
  uint32_t blockPos;
  uint32_t nextPicture;  // the picture-table entry the next picture character sends
  uint8_t blockOffset;   // 128: the block is used up
};
#pragma pack(pop)
static_assert(sizeof(WRKSPOT) == 13);

struct WRKPARAPROPS {
  uint8_t align;
  uint8_t tabCount;
  int32_t line, before, after;
  int16_t left, firstLine, right;
  int applied;  // the property offset applied last; -1: none
};

struct WRKWORK {
  HFILE file;
  uint32_t fileSize;
  uint32_t textStart, textEnd;
  uint32_t fontTable;
  uint16_t fontSize;
  int32_t left, width;
  uint32_t pictureTable;
  uint32_t pictureCount;
  uint32_t pictureEntries;
  MSWRUNS chars, paras;
  MSWCHARPROPS sentChars;
  WRKPARAPROPS sentParas;
  uint8_t block[WRK_PAGE];
};

struct WRKPROC {
  WRKSPOT spot;
  WRKWORK work;
  VWPROCFRAME frame;
};
static_assert(VwProcLayoutOk<WRKPROC>());
