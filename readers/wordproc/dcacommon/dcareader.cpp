// The structured-field text engine of the DisplayWrite and DCA/RFT readers.
//
// Characters go to the chunker untranslated: it maps them through its EBCDIC tables. Spaces and
// tabs wait in a queue so that backspaces can turn the last of them hidden.
#include <algorithm>
#include <cstring>

#include <chunker.h>

#include "dca.h"

namespace {

// A tenth of an inch at 1440 twips to the inch, so a stop at 1440 twips is column 10. Columns
// count characters on this grid whatever the font in force.
constexpr int kColumnTwips = 144;
constexpr int kQueueMax = 514;

struct FontName {
  uint8_t id;
  const char* name;
};
// Must stay in ascending order of id: DcaStreamSection walks it once beside its own counter, and
// an entry out of order would hold the walk there, leaving it and the names after it unused.
const FontName kFontNames[] = {
    {1, "advocate"}, {2, "delegate"}, {3, "ocr-b"}, {4, "polygo pica"}, {5, "orator"},
    {6, "light italic 10"}, {7, "ocr-m"}, {8, "scribe 10"}, {9, "large pica"}, {10, "cyrillic 22"},
    {11, "courier 10"}, {12, "prestige pica"}, {13, "artisan 10"}, {14, "manifold"},
    {15, "bookface academic"}, {16, "latin 10 high speed"}, {17, "1403 ocr"},
    {18, "courier italic 10"}, {19, "ocr-a"}, {20, "pica"}, {21, "katakana light"},
    {22, "printing & publishing"}, {23, "light italic 10 mod"}, {24, "ocr-cd"}, {25, "presentor"},
    {80, "scribe"}, {81, "artisan 12"}, {82, "auto elite"}, {83, "elite"}, {84, "script"},
    {85, "courier 12"}, {86, "prestige elite"}, {87, "letter gothic"}, {88, "high speed latin 12"},
    {89, "large elite"}, {90, "dual gothic"}, {91, "light italic 12"}, {92, "courier 12 italic"},
    {93, "polygo elite"}, {94, "diplomat"}, {95, "adjutant"}, {96, "olde world"},
    {97, "light italic 12 mod"}, {155, "boldface italic"}, {156, "thesis"}, {157, "title"},
    {158, "modern"}, {159, "boldface"}, {160, "essay"}, {161, "arcadia"}, {162, "essay italic"},
    {163, "essay bold"}, {165, "high speed latin psm"}, {221, "prestige 15"}, {222, "gothic 15"},
    {223, "courier 15"}, {224, "rotated data 1 15"},
};

enum Script : uint8_t { kBaseline, kSub, kSuper };

// Gives -1 when either byte is missing. The result is an int so that a stored 0xFFFF, which ends
// the index chain, stays distinct from the end of data.
int BeWord(VXBUFFER* vx) {
  int hi = VxGetByte(vx);
  int lo = VxGetByte(vx);
  return hi < 0 || lo < 0 ? -1 : hi << 8 | lo;
}

// One object serves one read. What must outlive the read is written through to the caller's state,
// tab stops and piece cursor; the queue, column, script position and pushed byte start afresh.
// Read restores the formatting, then alternates between Fields, which finds the next text unit,
// and Text, which handles its bytes one at a time and hands 0x2B to Control.
class DcaReader {
 public:
  explicit DcaReader(const DCAPARTS& parts)
      : rft_(parts.variant == DcaVariant::kRft), s_(*parts.state), t_(*parts.tabs), f_(parts.frame),
        vx_(&parts.frame->stream), ix_(parts.index), cur_(parts.cursor),
        queueMax_(rft_ ? 512 : kQueueMax) {}
  void Read();

 private:
  // For bytes of a field's body: remainder falls with each call, also at the end of data.
  // Introducers are read with Byte instead, because remainder is only set from them.
  int Get() {
    --s_.remainder;
    return Byte();
  }
  int Byte() {
    // Comes before the choice of source, so a byte given back is the next one whichever way the
    // rest is read.
    if (pushed_ >= 0) {
      int c = pushed_;
      pushed_ = -1;
      return c;
    }
    if (rft_) return VxGetByte(vx_);
    if (raw_) {
      // A stored record read again by its position: the two bytes that begin every block are
      // never text.
      if (VXTELL(vx_) % 512 == 0) VxGetByte(vx_), VxGetByte(vx_);
      return VxGetByte(vx_);
    }
    return PieceByte();
  }
  // DCA/RFT steps the stream back. DisplayWrite holds the byte in pushed_, which leaves the piece
  // cursor as it is, but only one byte fits. Neither restores remainder; the caller does that.
  void Unget(int c) {
    if (rft_) VxUngetByte(vx_);
    else pushed_ = c;
  }
  // The masks make a missing byte 0xFF, so a word past the end of data reads as 65535 and not as
  // an error.
  int Word() {
    int hi = Get() & 0xFF;
    int lo = Get() & 0xFF;
    return hi << 8 | lo;
  }
  // Skips n bytes of the field; false at the end of data.
  bool Skip(int32_t n) {
    for (; n > 0; --n) {
      if (Get() < 0) return false;
    }
    return true;
  }

  // DisplayWrite's pieces.
  bool GoToPiece();
  int PieceByte();
  bool FindCursor();

  // Field marking flags every special; in DCA/RFT also characters and blanks.
  uint16_t Flag() const { return s_.marking ? 2 : 1; }
  bool MarkAll() const { return rft_ && s_.marking; }
  uint16_t FlagAll() const { return MarkAll() ? 2 : 1; }
  void Special(uint16_t kind, uint16_t flags) { VwSortn<SORTN_PUTSPECIALCHARX>(f_, kind, flags); }
  void Space() {
    if (MarkAll()) VwSortn<SORTN_PUTCHARX>(f_, uint16_t(0x40), uint16_t(2));
    else VwSortn<SORTN_PUTCHAR>(f_, uint16_t(0x40));
  }
  void Attr(uint16_t attr, bool on) { VwSortn<SORTN_PUTCHARATTR>(f_, attr, uint16_t(on ? 1 : 0)); }
  // mult counts half lines: a base of 240 with a mult of 3 sends 360. Both 0xD209 and 0xD215
  // change one factor and send the product again.
  void Spacing() {
    VwSortn<SORTN_PUTPARASPACING>(f_, uint16_t(3), int32_t(s_.base * s_.mult / 2), int32_t(0), int32_t(0));
  }
  void ZeroIndents() {
    if (!s_.indents) return;
    s_.indents = 0;
    VwSortn<SORTN_PUTPARAINDENTS>(f_, int32_t(0), int32_t(0), int32_t(0));
  }
  // The stop an indent level names; past the stored stops the last one stands.
  int32_t Stop(int level) const {
    if (t_.count <= 0 || level < 0) return 0;
    return t_.stops[std::min<int>(level, t_.count - 1)].pos;
  }
  int NextTabColumn(int column) const {
    for (int i = 0; i < t_.count; ++i) {
      if (t_.stops[i].pos > column * kColumnTwips) return t_.stops[i].pos / kColumnTwips;
    }
    return 5;
  }
  int IndentColumn() const { return Stop(s_.level) / kColumnTwips; }
  // Level 1 names the first stop, hence the minus one. The same value goes out first and last, and
  // level 0 clears the indents.
  void Indents() {
    if (s_.level >= 1) {
      int32_t x = Stop(s_.level - 1);
      VwSortn<SORTN_PUTPARAINDENTS>(f_, x, int32_t(0), x);
    } else {
      VwSortn<SORTN_PUTPARAINDENTS>(f_, int32_t(0), int32_t(0), int32_t(0));
    }
  }
  void EmitTabs();
  void TabData(int32_t n, int units);
  // The page-format record: avail bytes at most from where it starts (DCA/RFT: two unread bytes
  // before it), of which the `taken` bytes in `pre` are read already.
  void PageRecord(int32_t avail, const uint8_t* pre = nullptr, int taken = 0);
  // Applies the record at a stored position; false when none is found there.
  bool ReRead(int32_t at, bool page);
  void ReReadPrimary(bool alternate) {
    ReRead(alternate ? s_.altPage : s_.primPage, true);
    ReRead(alternate ? s_.altTab : s_.primTab, false);
  }
  // Entry 0 is a blank and any other value is a tab with its target column. A full queue is sent
  // first, so a backspace can reach back no further than that flush.
  void Queue(uint8_t entry) {
    if (queued_ == queueMax_) Flush();
    queue_[queued_++] = entry;
  }
  void Flush();
  void LineReset(bool withIndents);
  // Runs the fields up to the next text unit; false at the end of the document.
  bool Fields();
  // One multi-byte control.
  void Control();
  // One text byte; true when the read ends here.
  bool Text(int c);
  // An answer of 1 from the sink means the chunk is full: Text must then return true at once so
  // that Read stops.
  bool Break() { return VwSortn<SORTN_PUTBREAK>(f_, int16_t(SOBREAK_PARA), int32_t(0)) == 1; }
  void End() {
    Flush();
    VwSortn<SORTN_PUTBREAK>(f_, int16_t(SOBREAK_EOF), int32_t(0));
  }
  void EmitState();

  // Must stay declared ahead of queueMax_: members are initialised in the order of declaration,
  // and queueMax_ is chosen by this flag.
  const bool rft_;
  DCASTATE& s_;
  DCATABS& t_;
  VWPROCFRAME* f_;
  VXBUFFER* vx_;
  DWINDEX* ix_;
  DWCURSOR* cur_;
  const int queueMax_;
  uint8_t queue_[kQueueMax];
  int queued_ = 0;
  int backspaces_ = 0;
  int column_ = 0;
  bool begun_ = false;
  bool raw_ = false;
  int pushed_ = -1;
  Script script_ = kBaseline;
  int last_ = -1;  // the code handled before this one
};

// Seeks to the piece the cursor names, loading further index blocks while the entry lies past the
// current one. The loop also passes index blocks that list nothing. False means the chain is used
// up or unreadable.
bool DcaReader::GoToPiece() {
  while (cur_->entry >= ix_->count) {
    // A chain that loops or runs on is cut where a read start would stop looking.
    if (ix_->last || cur_->ordinal + 1 >= DW_INDEXBLOCKS) return false;
    cur_->entry = 0;
    if (!ix_->first) {
      VXSEEK(vx_, int32_t(ix_->next) * 512, 0);
      ++cur_->ordinal;
    }
    if (!DwReadIndexBlock(ix_, vx_)) return false;
  }
  // Block numbers count 512-byte blocks and the first two bytes of a block are not text: block 3
  // starts its text at 1538.
  VXSEEK(vx_, int32_t(ix_->entries[cur_->entry].block) * 512 + 2, 0);
  cur_->pieceOffset = 0;
  return true;
}

// Reads one text byte and keeps the cursor in step, moving on to the next piece when this one is
// used up. Zero-length pieces are passed by the loop.
int DcaReader::PieceByte() {
  if (ix_->advance) {
    if (!GoToPiece()) return -1;
    ix_->advance = 0;
  }
  while (cur_->entry >= ix_->count || cur_->pieceOffset >= ix_->entries[cur_->entry].length) {
    ++cur_->entry;
    if (!GoToPiece()) return -1;
  }
  // A piece runs on through consecutive blocks of 510 text bytes each. In one of 600 bytes, the
  // byte at offset 510 is read after the next block's two leading bytes. The length test comes
  // first, so a piece of exactly 510 never touches the following block.
  if (cur_->pieceOffset > 0 && cur_->pieceOffset % 510 == 0) VxGetByte(vx_), VxGetByte(vx_);
  int c = VxGetByte(vx_);
  if (c >= 0) ++cur_->pieceOffset;
  return c;
}

// Walks the chain again from the first index block to the spot's one: the index lies outside
// the spot.
bool DcaReader::FindCursor() {
  int32_t pos = VXTELL(vx_);
  // Copied before DwResetIndex clears the cursor. The stream position is saved too, since reading
  // the index moves it.
  DWCURSOR want = *cur_;
  DwResetIndex(ix_, cur_);
  VXSEEK(vx_, 0, 0);
  if (want.ordinal < 0 || want.ordinal >= DW_INDEXBLOCKS || !DwReadIndexBlock(ix_, vx_)) return false;
  for (int i = 0; i < want.ordinal; ++i) {
    if (ix_->last) return false;
    VXSEEK(vx_, int32_t(ix_->next) * 512, 0);
    if (!DwReadIndexBlock(ix_, vx_)) return false;
  }
  if (want.entry < 0 || want.entry >= ix_->count) return false;
  *cur_ = want;
  // The spot already stands inside a piece. With advance still set, the next byte would seek to
  // the start of the piece and repeat its text.
  ix_->advance = 0;
  return VXSEEK(vx_, pos, 0) == 0;
}

void DcaReader::EmitTabs() {
  VwSortn<SORTN_STARTTABSTOPS>(f_);
  for (int i = 0; i < t_.count; ++i) {
    CHTABSTOP t{};
    switch (t_.stops[i].type) {
      case 1: t.type = CHTAB_DECIMAL; t.alignChar = '.'; break;
      case 2: t.type = CHTAB_DECIMAL; t.alignChar = ','; break;
      case 3: t.type = CHTAB_CENTER; break;
      case 4: t.type = CHTAB_RIGHT; break;
      case 5: t.type = CHTAB_DECIMAL; t.alignChar = ':'; break;
      default: t.type = CHTAB_LEFT; break;
    }
    t.leader = 0x20;
    t.position = t_.stops[i].pos;
    VwSortn<SORTN_PUTTABSTOP>(f_, &t);
  }
  VwSortn<SORTN_ENDTABSTOPS>(f_);
}

// Takes n bytes of three-byte stops, a type and a position, in place of the old list. An n that is
// no multiple of 3 gives no stops, and those past the fortieth are dropped; Skip still consumes
// the bytes left over.
void DcaReader::TabData(int32_t n, int units) {
  t_.count = 0;
  while (n > 0 && n % 3 == 0 && t_.count < DCA_TABS) {
    int type = Get() & 0xFF;
    int32_t pos = Word();
    // Positions count from 1. With units other than 1 they are columns: 11 becomes 10 and then
    // 1440 twips. A stored 0 or 1 ends as 0 and is left out.
    if (pos != 0) --pos;
    if (units != 1) pos *= kColumnTwips;
    n -= 3;
    if (pos != 0) t_.stops[t_.count++] = {pos, uint8_t(type)};
  }
  Skip(n);
  EmitTabs();
}

void DcaReader::PageRecord(int32_t avail, const uint8_t* pre, int taken) {
  const int lead = rft_ ? 2 : 0;
  const int size = rft_ ? 24 : 21;
  // A record shorter than the layout leaves the rest zero, which gives left alignment and zero for
  // the missing numbers.
  uint8_t r[24] = {};
  if (pre) std::memcpy(r, pre, size_t(std::min(taken, size)));
  for (int i = taken; i < size && i < avail; ++i) {
    int c = Get();
    if (c < 0) break;
    r[i] = uint8_t(c);
  }
  auto word = [&](int at) { return int16_t(r[lead + at] << 8 | r[lead + at + 1]); };
  uint16_t font = uint16_t(word(0));
  // A stored 144 becomes 24, the height the open starts with. Control 0xD105 divides by the same
  // 6.
  uint16_t height = uint16_t(uint16_t(word(2)) / 6);
  int32_t left = word(9), right = word(11);
  s_.base = uint16_t(word(13));
  s_.mult = r[lead + 15];
  uint16_t align;
  switch (r[size - 1]) {
    case 2: align = SOALIGN_RIGHT; break;
    case 3: align = SOALIGN_CENTER; break;
    case 4: align = SOALIGN_JUSTIFY; break;
    default: align = SOALIGN_LEFT; break;
  }
  if (rft_) {
    s_.font = font, s_.height = height, s_.left = left, s_.right = right, s_.align = align;
    VwSortn<SORTN_PUTMARGINS>(f_, s_.left, s_.right);
    ZeroIndents();
    Spacing();
    VwSortn<SORTN_PUTPARAALIGN>(f_, uint16_t(s_.align));
    VwSortn<SORTN_PUTCHARFONTBYID>(f_, int32_t(s_.font));
    VwSortn<SORTN_PUTCHARHEIGHT>(f_, uint16_t(s_.height));
    return;
  }
  // DisplayWrite sends only what changed (spacing always).
  if (left != s_.left || right != s_.right) {
    s_.left = left, s_.right = right;
    VwSortn<SORTN_PUTMARGINS>(f_, s_.left, s_.right);
  }
  ZeroIndents();
  Spacing();
  if (align != s_.align) {
    s_.align = align;
    VwSortn<SORTN_PUTPARAALIGN>(f_, uint16_t(s_.align));
  }
  if (height != s_.height) {
    s_.height = height;
    VwSortn<SORTN_PUTCHARHEIGHT>(f_, uint16_t(s_.height));
  }
  if (font != s_.font) {
    s_.font = font;
    VwSortn<SORTN_PUTCHARFONTBYID>(f_, int32_t(s_.font));
  }
}

// Leaves the stream position and remainder as they were, so it can run in the middle of a field or
// control. No byte may be waiting in pushed_, or it would be taken as the first of the record.
bool DcaReader::ReRead(int32_t at, bool page) {
  int32_t back = VXTELL(vx_);
  int16_t remainder = s_.remainder;
  bool wasRaw = raw_;
  // Raw reading bypasses PieceByte, so the piece cursor does not move and still matches the
  // position restored at the end.
  raw_ = true;
  uint8_t h[5];
  // A position never set is 0, which passes this test; the class and type checks below then decide
  // whether a record of the wanted sort stands there.
  bool ok = at >= 0 && VXSEEK(vx_, at, 0) == 0;
  for (int i = 0; ok && i < 5; ++i) {
    int c = Byte();
    ok = c >= 0;
    h[i] = uint8_t(c);
  }
  bool applied = false;
  if (ok) {
    int32_t length = h[0] << 8 | h[1];
    bool control = h[0] == 0x2B;
    applied = true;
    if (page && !control && h[2] == 0xE6 && h[3] == 1) {
      PageRecord(length - 5);
    } else if (page && control && h[1] == 0xD4 && (rft_ || h[3] == 0x05)) {
      // As in the control itself: the record (DCA/RFT: its two unread bytes) starts after the
      // type byte, and its first byte came with the introducer.
      PageRecord(h[2] - 2, &h[4], 1);
    } else if (!page && !control && h[2] == 0xE6 && h[3] == 2) {
      int units = Byte();
      TabData(length - 7, units);
    } else if (!page && control && h[1] == 0xD2) {
      TabData(h[2] - 3, h[4]);
    } else {
      applied = false;
    }
    // Only a record that was applied is the one in force: a stored position naming something
    // else must not drop the stops a later chunk would otherwise rebuild without.
    if (applied) (page ? s_.pageFmt : s_.tabFmt) = at;
  }
  raw_ = wasRaw;
  VXSEEK(vx_, back, 0);
  s_.remainder = remainder;
  return applied;
}

// Sends the waiting blanks and tabs in order. Whatever puts out a character, special or break
// calls this first, or the blanks before it would come out after it.
void DcaReader::Flush() {
  int n = queued_;
  if (n == 0) return;
  int keep = n;  // entries from here on are cancelled
  if (backspaces_ > 0) {
    int b = backspaces_;
    int i = n - 1;
    for (; i >= 0; --i) {
      uint8_t e = queue_[i];
      if (e == 0) b -= 1;
      else if (e < b) b -= e;
      else b = 0;
      if (b == 0) break;
    }
    keep = i >= 0 ? i + 1 : 1;
    backspaces_ = b;
  }
  for (int i = 0; i < n; ++i) {
    bool tab = queue_[i] != 0;
    if (i < keep) {
      if (tab) Special(SOSPECIAL_TAB, FlagAll());
      else Space();
    } else if (tab) {
      Special(SOSPECIAL_TAB, MarkAll() ? 6 : 7);
    } else {
      VwSortn<SORTN_PUTCHARX>(f_, uint16_t(0x40), uint16_t(7));
    }
  }
  queued_ = 0;
}

// Sub- and superscript end with the line in either case. Only with withIndents do the indent level
// and alignment go as well: 0x06 and 0x3A ask for that, while 0x0C, 0x0D and 0x15 keep both for
// the next line.
void DcaReader::LineReset(bool withIndents) {
  if (script_ == kSub) Attr(SOATTR_SUBSCRIPT, false);
  if (script_ == kSuper) Attr(SOATTR_SUPERSCRIPT, false);
  script_ = kBaseline;
  if (!withIndents) return;
  s_.level = 0;
  ZeroIndents();
  if (s_.align != SOALIGN_LEFT) {
    s_.align = SOALIGN_LEFT;
    VwSortn<SORTN_PUTPARAALIGN>(f_, uint16_t(SOALIGN_LEFT));
  }
}

// Reads five-byte introducers and applies the formatting fields on the way. On true, remainder
// holds the body length of the text unit, which may be 0; Read then calls again.
bool DcaReader::Fields() {
  for (;;) {
    int32_t at = VXTELL(vx_) - (pushed_ >= 0 ? 1 : 0);  // a byte given back is the field's first
    uint8_t h[5];
    for (uint8_t& b : h) {
      int c = Byte();
      if (c < 0) return false;
      b = uint8_t(c);
    }
    s_.remainder = int16_t((h[0] << 8 | h[1]) - 5);
    int cls = h[2], type = h[3];
    if (cls == 0xE8 && type == 7) return true;
    if (cls == 0xE1 && (type == 6 || (!rft_ && type == 1 && h[4] == 2))) return false;
    if (cls == 0xE2 && (type == 1 || type == 2 || type == 4)) {
      s_.kind = uint8_t(type == 1 ? 0 : type == 2 ? 1 : 3);
      s_.remainder = 0;
      continue;
    }
    if (cls == 0xE3 && type >= 1 && type <= 3) {
      ReReadPrimary(type == 2);
    } else if (cls == 0xE6 && type == 1) {
      // kind decides what becomes of a format record. Under 0 it is stored as primary and applied,
      // under 1 it is only stored as alternate, and under 2 or 3 it is applied without being
      // stored for a later re-read.
      if (s_.kind == 0) s_.primPage = at;
      if (s_.kind == 1) s_.altPage = at;
      if (s_.kind != 1) {
        s_.pageFmt = at;
        PageRecord(s_.remainder);
      }
    } else if (cls == 0xE6 && type == 2) {
      if (s_.kind == 0) s_.primTab = at;
      if (s_.kind == 1) s_.altTab = at;
      // The spot names only a field whose stops were read: a shorter one leaves them as they are.
      if (s_.kind != 1 && s_.remainder > 5) {
        s_.tabFmt = at;
        Get();
        int units = Get();
        TabData(s_.remainder, units);
      }
    }
    // Skips what the branches above left of the body. The count is passed by value, so the
    // countdown in Get does not shorten the loop.
    if (!Skip(s_.remainder)) return false;
  }
}

// Entered with the 0x2B already read, so the stored position is one back and ReRead finds that
// byte first.
void DcaReader::Control() {
  int32_t at = VXTELL(vx_) - 1;
  int cls = Get() & 0xFF;
  int count = Get() & 0xFF;
  int type = Get() & 0xFF;
  // The count includes itself and the type byte: a margin control with its two words has a count
  // of 6 and leaves 4 here.
  int32_t params = count - 2;
  int32_t used = 0;  // parameters taken, for the controls whose rest is skipped
  bool skip = false;
  switch (cls << 8 | type) {
    // Word 259 selects the second character set, and Text then adds 256 to each printing code:
    // 0xC1 goes out as 449. Another value returns to the first set.
    case 0xD101: {
      Word();
      s_.offset = uint16_t(Word() == 259 ? 256 : 0);
      break;
    }
    case 0xD105: {
      s_.font = uint16_t(Word());
      s_.height = uint16_t(Word() / 6);
      Get();
      VwSortn<SORTN_PUTCHARFONTBYID>(f_, int32_t(s_.font));
      VwSortn<SORTN_PUTCHARHEIGHT>(f_, uint16_t(s_.height));
      break;
    }
    case 0xD175: Word(); Word(); break;
    case 0xD18A: s_.bold = 1; Attr(SOATTR_BOLD, true); skip = true; break;
    case 0xD18E: s_.bold = 0; Attr(SOATTR_BOLD, false); break;
    case 0xD201:
      if (params > 0) {
        int units = Get();
        s_.tabFmt = at;
        // The units byte is one parameter already taken, hence 3 and not 2. Without parameters
        // DisplayWrite clears its stops, while DCA/RFT keeps them.
        TabData(count - 3, units);
      } else if (!rft_) {
        t_.count = 0;
        EmitTabs();
      }
      break;
    case 0xD209: s_.mult = uint8_t(Get()); Spacing(); break;
    case 0xD211: {
      s_.left = int16_t(Word());
      s_.right = int16_t(Word());
      VwSortn<SORTN_PUTMARGINS>(f_, int32_t(s_.left), int32_t(s_.right));
      ZeroIndents();
      break;
    }
    case 0xD215: s_.base = uint16_t(Word()); Spacing(); break;
    // Kind 2 makes the format fields that follow apply without replacing the stored primary or
    // alternate positions.
    case 0xD402: s_.level = 0; Indents(); s_.kind = 2; break;
    case 0xD404: s_.level = 0; Indents(); ReReadPrimary(false); break;
    case 0xD405:
      s_.pageFmt = at;
      PageRecord(params);
      used = std::min<int32_t>(params, rft_ ? 24 : 21);
      // PageRecord takes no more than its own layout, so a longer control has a tail that must be
      // skipped or it would be read as text.
      skip = true;
      break;
    case 0xD40A: Word(); s_.underline = 1; Attr(SOATTR_UNDERLINE, true); break;
    case 0xD40E: s_.underline = 0; Attr(SOATTR_UNDERLINE, false); break;
    case 0xD40F: {
      int a = Get();
      s_.align = uint16_t(a == 1 ? SOALIGN_CENTER : a == 2 ? SOALIGN_RIGHT : SOALIGN_LEFT);
      VwSortn<SORTN_PUTPARAALIGN>(f_, uint16_t(s_.align));
      // Blanks right after an alignment control go out with the hidden flags and do not count as
      // columns. The first other byte is given back and counted into remainder again, since Text
      // must handle it or it opens the next field.
      for (;;) {
        int c = Get();
        if (c != 0x40) {
          if (c >= 0) Unget(c);
          ++s_.remainder;
          break;
        }
        VwSortn<SORTN_PUTCHARX>(f_, uint16_t(0x40), uint16_t(MarkAll() ? 6 : 7));
      }
      break;
    }
    case 0xD447:
    case 0xD988:
    case 0xD989:
      Flush();
      // The field counts as one column, however long the page number, date or time turns out.
      Special(type == 0x47 ? SOSPECIAL_PAGENUMBER : type == 0x88 ? SOSPECIAL_DATE : SOSPECIAL_TIME, Flag());
      ++column_;
      begun_ = true;
      skip = true;
      break;
    case 0xD472: s_.strike = 1; Attr(SOATTR_STRIKEOUT, true); skip = true; break;
    case 0xD476: s_.strike = 0; Attr(SOATTR_STRIKEOUT, false); break;
    case 0xD862: s_.marking = 1; skip = true; break;
    case 0xD866: s_.marking = 0; skip = true; break;
    default: skip = true; break;
  }
  if (skip) Skip(params - used);
}

bool DcaReader::Text(int c) {
  switch (c) {
    case 0x05: {
      begun_ = true;
      int target = NextTabColumn(column_);
      // 0 in the queue means a blank, so a tab whose stop lies within the first column is queued
      // as 1.
      Queue(uint8_t(target == 0 ? 1 : target));
      column_ = target;
      return false;
    }
    case 0x06:
      Flush();
      if (Break()) return true;
      LineReset(true);
      column_ = 0;
      begun_ = false;
      return false;
    case 0x09:
      // 0x09 moves up one step and 0x38 down one: from subscript, 0x09 only returns to the
      // baseline, and a second is needed for superscript. At the top a further 0x09 does nothing.
      if (script_ == kBaseline) Attr(SOATTR_SUPERSCRIPT, true), script_ = kSuper;
      else if (script_ == kSub) Attr(SOATTR_SUBSCRIPT, false), script_ = kBaseline;
      return false;
    case 0x38:
      if (script_ == kBaseline) Attr(SOATTR_SUBSCRIPT, true), script_ = kSub;
      else if (script_ == kSuper) Attr(SOATTR_SUPERSCRIPT, false), script_ = kBaseline;
      return false;
    case 0x0C:
      Flush();
      LineReset(false);
      column_ = IndentColumn();
      begun_ = false;
      // DisplayWrite gives no space when the document ends right after the line.
      if (!rft_ && s_.remainder <= 0 && !Fields()) {
        End();
        return true;
      }
      Space();
      return false;
    case 0x0D:
      Flush();
      if (Break()) return true;
      LineReset(false);
      column_ = IndentColumn();
      begun_ = false;
      return false;
    case 0x15:
      Flush();
      LineReset(false);
      column_ = IndentColumn();
      begun_ = false;
      // The joined lines need a blank between them unless the code just before was a blank or
      // 0xCA. last_ is -1 at the start of a read, so the blank is added there too.
      if (last_ != 0x40 && last_ != 0xCA) VwSortn<SORTN_PUTCHARX>(f_, uint16_t(0x40), uint16_t(2));
      return false;
    case 0x16:
    case 0x1A:
    case 0x36:
      // Counts only while blanks or tabs are waiting: characters already sent can no longer be
      // changed.
      if (queued_ > 0) ++backspaces_;
      return false;
    case 0x2B: Control(); return false;
    case 0x39:
      Flush();
      // The level rises before Indents uses it, so the first indent selects the first stop.
      ++s_.level;
      column_ = NextTabColumn(column_);
      // The tab goes out only when the line already has content; at its start the paragraph
      // indents do the work alone.
      if (begun_) Special(SOSPECIAL_TAB, 2);
      s_.indents = 1;
      Indents();
      return false;
    case 0x3A:
      Flush();
      Special(SOSPECIAL_HARDPAGE, FlagAll());
      LineReset(true);
      column_ = 0;
      begun_ = false;
      return false;
    case 0x40:
      Queue(0);
      ++column_;
      begun_ = true;
      return false;
    case 0x41:
    case 0x60:
      Flush();
      Special(c == 0x41 ? SOSPECIAL_HARDSPACE : SOSPECIAL_HARDHYPHEN, Flag());
      ++column_;
      begun_ = true;
      return false;
    case 0xCA:
      Flush();
      Special(SOSPECIAL_OPTHYPHEN, FlagAll());
      ++column_;
      begun_ = true;
      return false;
    default: break;
  }
  // Control codes without a case of their own are dropped here, without flushing the queue or
  // moving the column.
  if (c < 0x40) return false;
  Flush();
  ++column_;
  begun_ = true;
  uint16_t code = uint16_t(c + s_.offset);
  if (MarkAll()) VwSortn<SORTN_PUTCHARX>(f_, code, uint16_t(2));
  else VwSortn<SORTN_PUTCHAR>(f_, code);
  return false;
}

// Puts a new chunk in the state the spot holds. Sub- and superscript are not among it: script_ is
// no part of the spot and starts at the baseline.
void DcaReader::EmitState() {
  VwSortn<SORTN_PUTMARGINS>(f_, int32_t(s_.left), int32_t(s_.right));
  if (rft_) Spacing();
  else VwSortn<SORTN_PUTPARAINDENTS>(f_, int32_t(0), int32_t(0), int32_t(0));
  VwSortn<SORTN_PUTPARAALIGN>(f_, uint16_t(s_.align));
  VwSortn<SORTN_PUTCHARFONTBYID>(f_, int32_t(s_.font));
  VwSortn<SORTN_PUTCHARHEIGHT>(f_, uint16_t(s_.height));
  if (s_.bold) Attr(SOATTR_BOLD, true);
  if (s_.underline) Attr(SOATTR_UNDERLINE, true);
  if (s_.strike) Attr(SOATTR_STRIKEOUT, true);
}

void DcaReader::Read() {
  s_.indents = 0;
  // Level and stop count are brought into range before they index the stops.
  s_.level = std::max<int16_t>(s_.level, 0);
  t_.count = int16_t(std::clamp<int>(t_.count, 0, DCA_TABS));
  if (rft_) {
    // The records re-read below set the font, height, margins and spacing they hold; the spot's
    // own values, changed by controls since, win.
    DCASTATE saved = s_;
    // No tab format before the spot: the stops are those of the open, whatever a later chunk left.
    if (!ReRead(s_.tabFmt, false)) t_.count = 0;
    ReRead(s_.pageFmt, true);
    s_ = saved;
    EmitState();
  } else {
    if (VXTELL(vx_) == 0) {
      // The document's start: the fields before the first text unit set the state sent below.
      DwResetIndex(ix_, cur_);
      // If the index block cannot be read, the state is still sent below; the first byte asked for
      // then fails and the loop ends the document.
      if (DwReadIndexBlock(ix_, vx_) && !Fields()) {
        EmitTabs();
        EmitState();
        return End();
      }
    } else if (!FindCursor()) {
      // Without its place in the index the read cannot go on, so it bails out before any
      // formatting or text is sent.
      VwSortn<SORTN_BAILOUT>(f_, int16_t(1));
      return;
    }
    EmitTabs();
    EmitState();
  }
  for (;;) {
    if (s_.remainder <= 0 && !Fields()) return End();
    int c = Get();
    if (c < 0) return End();
    if (Text(c)) return;
    last_ = c;
  }
}

}  // namespace

// With first and advance set, the next index read expects the long header and the next text byte
// seeks to its piece. Whoever calls this must put the stream at 0 before the index is read.
void DwResetIndex(DWINDEX* index, DWCURSOR* cursor) {
  std::memset(index, 0, sizeof *index);
  index->first = 1;
  index->advance = 1;
  index->next = 0xFFFF;
  *cursor = DWCURSOR{};
}

bool DwReadIndexBlock(DWINDEX* index, VXBUFFER* vx) {
  for (int i = index->first ? 83 : 6; i > 0; --i) VxGetByte(vx);
  index->first = 0;
  int next = BeWord(vx);
  int count = VxGetByte(vx);
  // Set ahead of the test so that a failed read leaves an empty last block, at which GoToPiece
  // stops instead of using old entries.
  index->count = 0;
  index->last = 1;
  if (next < 0 || count < 0) return false;
  index->next = uint16_t(next);
  index->last = next == 0xFFFF;
  for (int i = 0; i < 3; ++i) VxGetByte(vx);
  // At most what one block can list: a later index block holds the rest.
  for (int i = 0; i < std::min(count, DW_ENTRIES); ++i) {
    // The count byte can say up to 255 while the array holds 149, so the loop limit also guards
    // the array.
    int block = BeWord(vx);
    int length = BeWord(vx);
    // A cut-off entry ends the list: the whole entries before it stay usable, and the chain is not
    // followed further.
    if (length < 0) {
      index->last = 1;
      break;
    }
    for (int k = 0; k < 3; ++k) VxGetByte(vx);
    index->entries[i] = {uint16_t(block), uint16_t(length)};
    index->count = int16_t(i + 1);
  }
  return true;
}

void DcaOpenState(const DCAPARTS& parts) {
  DCASTATE& s = *parts.state;
  std::memset(&s, 0, sizeof s);
  s.height = 24;
  s.align = SOALIGN_LEFT;
  parts.tabs->count = 0;
  if (parts.variant == DcaVariant::kRft) {
    s.remainder = -1;
  } else {
    s.left = 1440;
    s.right = 10800;
    DwResetIndex(parts.index, parts.cursor);
  }
  // The index is read from offset 0 and its header length counted from there; DCA/RFT has its
  // first introducer there.
  VXSEEK(&parts.frame->stream, 0, 0);
}

int16_t DcaStreamOpen(const DCAPARTS& parts, int32_t* pos, VWOPENINFO* info, const char* name) {
  *pos = 0;
  DcaOpenState(parts);
  DcaOpenInfo(info, name);
  return VWERR_OK;
}

void DcaOpenInfo(VWOPENINFO* info, const char* name) {
  if (!info) return;
  info->kind = VWKIND_WP;
  info->charset = VWCHARSET_EBCDIC;
  // strncpy adds no terminator when the name fills the space, so the last byte is set by hand and
  // a longer name is cut.
  std::strncpy(info->name, name, sizeof info->name - 1);
  info->name[sizeof info->name - 1] = 0;
}

// Sends an entry for each id from 0 to 224, named or not, so that the font numbers in the text
// match the table without translation.
int16_t DcaStreamSection(HFILE, HPROC, VWPROCFRAME* f) {
  if (!f) return 0;
  VwSortn<SORTN_PUTSECTIONTYPE>(f, int16_t(CHSEC_WP));
  VwSortn<SORTN_STARTFONTTABLE>(f);
  const FontName* named = kFontNames;
  const FontName* end = kFontNames + sizeof kFontNames / sizeof kFontNames[0];
  for (int id = 0; id < DCA_FONTS; ++id) {
    const char* name = "";
    if (named != end && named->id == id) name = (named++)->name;
    VwSortn<SORTN_PUTFONTTABLEENTRY>(f, int32_t(id), uint16_t(SOFAMILY_DONTCARE), name);
  }
  VwSortn<SORTN_ENDFONTTABLE>(f);
  return 0;
}

void DcaStreamRead(const DCAPARTS& parts) { DcaReader(parts).Read(); }
