// rdrft's instance record.
#pragma once

#include <cstdint>

#include <frame.h>

#define RFT_TABS 40
#define RFT_QUEUE 512
#define RFT_FONTS 225

#pragma pack(push, 1)
struct RDRFTSPOT {
  int32_t pos;        // offset of the next byte (the frame's default tell)
  int32_t pageFmt;    // the last page-format field or control applied
  int32_t tabFmt;     // the last tab-format field or control applied
  // Class 0xE3 fields and 0xD4 0x04 controls re-read these, so a chunk rebuilt from its spot
  // must see the ones in force at its start, not the latest.
  int32_t primPage, primTab, altPage, altTab;
  int16_t remainder;  // body bytes of the current field not yet taken
  int16_t level;      // indent tabs since the last line reset
  int32_t left, right;
  uint16_t font, height, base;
  uint8_t mult;
  uint8_t indents;    // indents set
  uint8_t bold, underline, strike, marking, kind;
  uint16_t offset;    // 256 for the second EBCDIC set
  uint16_t align;     // kept here: a line end tests it, and 0xD4 0x0F changes it after the record
};
#pragma pack(pop)

struct RFTTAB {
  int32_t pos;  // twips
  uint8_t type;
};

struct RDRFTPROC {
  RDRFTSPOT spot;
  RFTTAB tabs[RFT_TABS];
  int16_t tabCount;
  VWPROCFRAME frame;
};
static_assert(VwProcLayoutOk<RDRFTPROC>());
