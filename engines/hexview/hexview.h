// hexview: any file as a hexadecimal dump, read straight from the view's file handle.
#pragma once

#include <cstdint>

#include <windows.h>

#include <viewwin.h>

#pragma pack(push, 1)
struct HXDISPLAYINFO {
  PLXDISPLAYHEADER header;
  HGLOBAL buffer;            // one 4096-byte block of the file (4097 allocated)
  LONG cachedBlock;         // block number the buffer holds; files pass 65,535 blocks at 256 MB
  LONG fileSize;
  LONG lineCount;
  LONG topLine;
  WORD leftColumn;
  LONG maxTopLine;
  WORD maxLeftColumn;
  WORD charWidth;
  WORD lineHeight;
  WORD clientWidth;
  WORD clientHeight;
  WORD spare;
};
#pragma pack(pop)
static_assert(sizeof(HXDISPLAYINFO) == 116);

#define HX_BLOCKSIZE 4096
#define HX_LINEBYTES 16
#define HX_COLUMNS 80

// The text of line n ("%5.4lX:   %-24s- %-24s  %-16s") from the block buffer, reading the
// block it needs through the file handle; answers its length. out holds at least 96 bytes.
int HxFormatLine(HXDISPLAYINFO* hx, BYTE* block, LONG line, char* out);

PLXAPI LRESULT LVHEXWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, void* block);
