// The text of a MultiMate block file: format lines, codes, columns, headers and footers. The two
// block-file readers differ only in how a page's blocks are found; each derives from MmText and
// supplies the next block and the next page.
#pragma once

#include <cstdint>

#include <frame.h>

#include "mmcommon.h"

#define MM_BLOCK 512
#define MM_SAVESIZE 66

// State flags.
#define MM_INSUBDOC 0x01
#define MM_SUBDOCINFO 0x02
#define MM_HIDDEN 0x04
#define MM_PAGESTART 0x08

// Mode byte bits.
#define MM_NOUNDERLINE 0x02
#define MM_SKIP 0x10
#define MM_LINES 0x20
#define MM_COUNT 0x80

#pragma pack(push, 1)
struct MMSPOT {
  int32_t pos;  // block * 512 + offset of the next byte
  uint8_t flags;
  uint8_t left, right;  // margins of the current newspaper column, in columns
  uint8_t mode;
  uint8_t underline;  // 0x40 on
  uint8_t spare;
  uint16_t attrs[9];    // columns 0 to 7, slot 8 for headers and footers
  uint16_t heights[9];  // half points
  uint8_t column, columns;
  uint8_t seen[2];  // page parity + 1 once the first header (0) and footer (1) were met
  uint16_t font;
  uint16_t spacing;  // twips
  uint16_t subKind, subPages;
  uint16_t page;      // from 0
  int32_t formatPos;  // just after the 0xB3 of the format line in force
  uint16_t steps;     // blocks read on the current page: a looping chain ends its page
};
#pragma pack(pop)
static_assert(sizeof(MMSPOT) == MM_SAVESIZE);

// What both readers keep outside the spot about the text being read.
struct MMTEXT {
  uint16_t block;   // block being read
  uint16_t offset;  // offset in it of the next byte
  uint32_t fileBlocks;
  int32_t loadedFormat;
  uint8_t colLeft[8], colRight[8];
  MMTABS tabs;
  uint8_t decimalChar;
  int32_t charWidth;  // twips per column
};

class MmText {
 public:
  // A page that ends at its last block: apart from a 0 byte in the text, which line-drawing
  // mode takes as a character.
  static constexpr int kPageEnd = -3;
  static constexpr int kEnd = -1;

  MmText(MMSPOT& s, MMTEXT& t, VWPROCFRAME* f) : s_(s), t_(t), f_(f), vx_(&f->stream) {}
  virtual ~MmText() = default;

  void Read();
  // Reloads the format line in force when another is loaded, then places the stream at the spot.
  void Seek();
  void ReadFormat(bool quiet);

 protected:
  // The first byte of the page's next block, kPageEnd when the page ends and another follows,
  // kEnd at the end of the document. Called with the offset at the block's end.
  virtual int NextBlock() = 0;
  // Moves to the next page's first block; false when none is left.
  virtual bool NextPage() = 0;
  // Whether a paragraph's format carries the line spacing.
  virtual bool FormatSpacing() const { return true; }

  // Clears the spot and the text state; reads the header's pitch, font and decimal character
  // and answers its page count and the file's block count.
  uint16_t OpenHeader();
  // Reads the first format line, just after its 0xB3 at pos + 2, and places the stream at pos.
  void OpenFormat(int32_t pos);
  bool SeekTo(int32_t pos) { return VXSEEK(vx_, pos, 0) == 0; }
  int ByteAt(int32_t at) { return SeekTo(at) ? VxGetByte(vx_) : -1; }
  uint16_t WordAt(int32_t at) { return SeekTo(at) ? MMGETWORD(vx_) : uint16_t(0xFFFF); }
  // Steps onto block next of the page: its header is skipped, by reading when it follows the
  // current block directly and the stream has not moved, else by seeking.
  int EnterBlock(uint16_t next, bool moved);
  // Counts a block of the page's chain; true once the page has had as many blocks as the file
  // (a looping chain). A format line's blocks do not count: it has a bound of its own, and what
  // it reads must not depend on where the chain was when it was first read.
  bool Looped() { return !inFormat_ && ++s_.steps >= t_.fileBlocks; }

  MMSPOT& s_;
  MMTEXT& t_;
  VWPROCFRAME* f_;
  VXBUFFER* vx_;

 private:
  int Get();
  void Unget() {
    VxUngetByte(vx_);
    --t_.offset;
  }
  void SetAttrs(uint16_t old);
  void PutFormat();
  void PutTabs(bool marked);
  void PutIndents();
  void Toggle(uint16_t bit);
  void Special(uint16_t kind);
  void Char(int c);
  void TakeColumn(int column);
  bool ChangeColumn(int column);
  void RestoreMain();

  bool formatPending_ = false;
  bool indentsPending_ = false;
  bool inFormat_ = false;
};

// The reader entries of a block-file reader: Proc holds spot, work and frame; Reader is its
// MmText with an Open().
template <class Proc, class Reader>
int16_t MmEntryOpen(HFILE file, HPROC proc, VWOPENINFO* info, const char* name, void (*describe)(VWOPENINFO*, const char*)) {
  Proc* p = VwProc<Proc>(proc);
  if (!p) return VWERR_NOMEMORY;
  describe(info, name);
  p->frame.stream.handle = static_cast<int16_t>(file);
  return Reader(p).Open();
}

template <class Proc, class Reader>
int16_t MmEntryRead(HFILE file, HPROC proc) {
  Proc* p = VwProc<Proc>(proc);
  if (!p) return 0;
  p->frame.stream.handle = static_cast<int16_t>(file);
  Reader(p).Read();
  return 0;
}

template <class Proc>
int16_t MmEntryTell(HFILE file, HPROC proc) {
  Proc* p = VwProc<Proc>(proc);
  if (p) p->spot.pos = MmStreamTell(&p->frame.stream, file);
  return 0;
}

template <class Proc, class Reader>
int16_t MmEntrySeek(HFILE file, HPROC proc) {
  Proc* p = VwProc<Proc>(proc);
  if (!p) return -1;
  p->frame.stream.handle = static_cast<int16_t>(file);
  Reader(p).Seek();
  return 0;
}
