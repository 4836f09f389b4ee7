// rdpfs's instance record.
#pragma once

#include <cstdint>

#include <frame.h>

#define RDPFS_SAVESIZE 325
#define PFS_TABSLOTS 100
// Stops a table may hold: one slot stays for the end mark.
#define PFS_MAXTABS 99

#pragma pack(push, 1)
struct RDPFSSPOT {
  int32_t pos;          // offset of the next byte (the frame's default tell and seek)
  int16_t left;         // margin columns, 0-based
  int16_t right;
  uint16_t lastLeft;    // the left indent last sent (Professional Write lines)
  uint16_t pending;     // 0x01 close the open header or footer, 0x02 0x04 header lines, 0x08 0x10 footer lines
  uint16_t tabCount;
  uint8_t attrs;        // 0x01 underline, 0x02 bold, 0x04 italic, 0x08 super, 0x10 sub
  uint8_t lineAttrs;    // of the header or footer line being sent: 0x01 underline, 0x02 bold, 0x04 italic
  uint8_t skipFirst;    // the first line end is still to be skipped
  uint8_t spacing;      // double-spacing state (Professional Write lines)
  uint8_t subdocOpen;
  uint8_t height;       // half points
  int16_t tabs[PFS_TABSLOTS];  // columns, ended by -1
  uint8_t kinds[PFS_TABSLOTS]; // 0 left, '.' decimal
  uint8_t unused[5];
};
#pragma pack(pop)
static_assert(sizeof(RDPFSSPOT) == RDPFS_SAVESIZE);

enum PfsVariant : uint8_t { PFS_WRITEA = 1, PFS_WRITEB = 2, PFS_IBM = 3, PFS_PRO1 = 4, PFS_PRO2 = 5, PFS_FIRSTCHOICE = 6 };

// Set at open from the file's header; never changed by reading.
struct RDPFSPROC {
  RDPFSSPOT spot;
  uint8_t variant;
  uint8_t version;      // First Choice 2 or 3
  int32_t lineOffset[4];  // header 1, header 2, footer 1, footer 2
  uint16_t lineLength[4];
  uint8_t headerAttrs, footerAttrs;
  uint8_t headerAlign, footerAlign;  // 0 centred, 1 left, 2 right
  VWPROCFRAME frame;
};
static_assert(VwProcLayoutOk<RDPFSPROC>());
