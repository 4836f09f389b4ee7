// The structured-field text engine shared by the DisplayWrite and DCA/RFT readers.
//
// Both documents are runs of structured fields (big-endian length, class, type, format byte);
// text units (class 0xE8 type 7) hold EBCDIC text with one-byte controls and 0x2B multi-byte
// controls. They differ in where the fields are stored (DisplayWrite: pieces of a 512-byte block
// file, through an index; DCA/RFT: the plain file), in the page-format record's layout and in
// how much state the spot keeps: DcaVariant says which.
#pragma once

#include <cstdint>

#include <frame.h>

#define DCA_TABS 40
#define DCA_FONTS 225
#define DW_ENTRIES 149
#define DW_INDEXBLOCKS 100

#pragma pack(push, 1)
struct DCATAB {
  int32_t pos;  // twips
  uint8_t type; // the file's tab type
};
struct DCATABS {
  int16_t count;
  DCATAB stops[DCA_TABS];
};

// Formatting state; part of both readers' spots.
struct DCASTATE {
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

// Where a DisplayWrite read stands in the piece index: the index block (counted along the chain
// from the first), the entry in it and the text bytes of that piece already read.
struct DWCURSOR {
  int16_t ordinal;
  int16_t entry;
  int32_t pieceOffset;
};
#pragma pack(pop)

// The piece index of a DisplayWrite document: one index block at a time.
struct DWINDEX {
  uint8_t first;    // the next index block read is the first (its 83-byte header)
  uint8_t last;     // the block held is the last of the chain
  uint8_t advance;  // the next byte read goes to the piece first
  uint16_t next;    // the next index block, 0xFFFF none
  int16_t count;
  struct {
    uint16_t block, length;
  } entries[DW_ENTRIES];
};

enum class DcaVariant : uint8_t { kDisplayWrite, kRft };

// The reader's parts the engine works on. index and cursor are set for DisplayWrite only.
struct DCAPARTS {
  DcaVariant variant;
  DCASTATE* state;
  DCATABS* tabs;
  VWPROCFRAME* frame;
  DWINDEX* index;
  DWCURSOR* cursor;
};

// VWSTREAMOPEN of both readers: the stream at 0 (pos is the spot's stream position), the open
// state, the information naming the document `name`.
int16_t DcaStreamOpen(const DCAPARTS& parts, int32_t* pos, VWOPENINFO* info, const char* name);
// The open's state: font 0, height 24, everything off; DisplayWrite also margins 1440 and
// 10800; DCA/RFT a field remainder of -1 so that its first read starts with an introducer.
void DcaOpenState(const DCAPARTS& parts);
// Fills the open information: a word-processing document in EBCDIC named `name`.
void DcaOpenInfo(VWOPENINFO* info, const char* name);
// The one section: its type and the 225-entry font table.
int16_t DcaStreamSection(HFILE file, HPROC proc, VWPROCFRAME* frame);
// One VWSTREAMREAD from the spot.
void DcaStreamRead(const DCAPARTS& parts);

// DisplayWrite's piece index, exposed for its tests: puts the index at the first block
// (reset), reads the index block at the stream position, and walks to the cursor's block.
void DwResetIndex(DWINDEX* index, DWCURSOR* cursor);
bool DwReadIndexBlock(DWINDEX* index, VXBUFFER* vx);
