// rdjw: JustWrite 1 and 2 documents, one word-processing section with a font table.
//
// A chain of tagged blocks, each with a 20-byte header and run-length compressed data: a root
// block (margins, the style and directory ids), style blocks (one per style number), a font
// table and a directory of text and format blocks. The format blocks hold a stream of 4-byte
// records parallel to the text, each saying how many characters follow it. The text and
// format streams keep their decompression state in the spot.
#include <algorithm>
#include <cstring>
#include <iterator>

#include <chunker.h>
#include <frame.h>
#include <input.h>

namespace {

// Turns a document into a sequence of SORTN calls through five entry points that share one
// RDJWPROC. Open must run first: it checks the header, locates the first block and records margins
// and style positions in the work. Section must follow, because it leaves the directory in
// dirStream and opens the first text and format blocks, which Read needs. Read alternates between
// those two streams until a break ends the chunk or the document. Tell then saves the position in
// the spot, and Seek restores it without rebuilding the work, so what Open and Section stored
// there has to survive.
#define JW_MAGIC 0x0DF0FE5A
#define JW_HEADER 20
#define JW_BUFFER 512
#define JW_STYLES 128
#define JW_MAXTABS 32
#define JW_MAXDEFAULTTABS 100

const VWFORMATENTRY kFormats[] = {{1066, VWKIND_WP, "JustWrite 1.0"}, {1069, VWKIND_WP, "JustWrite 2.0"}};

constexpr uint8_t kBold = 0x01, kItalic = 0x02, kUnder = 0x04, kStrike = 0x08, kSuper = 0x10, kSub = 0x20;
constexpr struct {
  uint8_t bit;
  uint16_t attr;
} kAttrs[] = {{kBold, SOATTR_BOLD},     {kItalic, SOATTR_ITALIC},       {kUnder, SOATTR_UNDERLINE},
              {kStrike, SOATTR_STRIKEOUT}, {kSuper, SOATTR_SUPERSCRIPT}, {kSub, SOATTR_SUBSCRIPT}};

#pragma pack(push, 1)
// A stream's decompression state at the start of its buffer.
struct JWPOS {
  int32_t dataStart;
  // Decompressed size of the block, not the bytes it takes in the file; StreamSeek checks offsets
  // against it.
  int32_t length;
  int32_t filePos;
  // Decompressed bytes still to produce, including the rest of an open run, so length - remaining
  // is the stream offset of this state.
  int32_t remaining;
  int32_t runCount;
  uint8_t runByte;
};
static_assert(sizeof(JWPOS) == 21);

struct JWSPOT {
  JWPOS text;
  int32_t textOffset;
  JWPOS format;
  int32_t formatOffset;
  uint16_t textBlock, formatBlock;
  int32_t charsLeft;  // -1 after the end
  uint16_t recordsLeft;
  uint16_t style;
  uint8_t attrs;
  uint16_t font;
  uint16_t height;  // half points
  int32_t code40;
  int16_t lastParam;  // the parameter of the last format record (a field's kind)
};
#pragma pack(pop)
static_assert(sizeof(JWSPOT) == 73);

// A decompressing stream over one block's data.
struct JWSTREAM {
  uint8_t buf[JW_BUFFER];
  int16_t left;   // bytes of the buffer not yet taken
  int16_t count;  // bytes in the buffer
  int32_t offset; // stream offset of buf[0]
  int16_t next;
  // Where the next Fill continues in the file. Each stream keeps its own, because they all read
  // through the one RECBUFFER in the work.
  int32_t filePos;
  int32_t remaining;
  int32_t runCount;
  uint8_t runByte;
  // The state from before buf was filled. Tell saves this and not the live fields, which already
  // describe the end of the buffer.
  JWPOS pos;
};

struct JWHEADER {
  uint32_t magic;
  int32_t next;
  uint32_t id;
  uint16_t flags;
  uint16_t seq;
  uint32_t length;
};

struct JWFORMAT {
  uint16_t align;  // SOALIGN_*
  // first is relative to left: left 720 and first -360 put the first line at 360.
  int16_t left, first, right;
  uint8_t before, after, spacing;
  uint8_t tabs;
  uint16_t tab[JW_MAXTABS];
};

struct JWWORK {
  RECBUFFER rec;
  // dirStream is reused: Open reads the root block through it, Section the font table and then the
  // directory, where it must stay for OpenText and OpenFormat.
  JWSTREAM styleStream, dirStream, textStream, formatStream;
  int32_t area;
  uint32_t rootId, fontId, styleId, dirId;
  uint16_t fontCount;
  // rightPos is measured from the left page edge: the page width less the right margin.
  int16_t pageWidth, leftMargin, rightPos, tabInterval;
  uint16_t textTable, textCount, formatTable, formatCount;
  int32_t stylePos[JW_STYLES];  // -1 unknown
  int32_t lastStyle;
  int32_t maxSteps;  // blocks a chain may have: file size / 20
  int32_t loadedStyle;
  JWFORMAT format;
  uint8_t version;
  uint8_t ready;  // the section call found the text
};

// The descriptor's dynamicSize is the offset of frame, so spot and work have to stay in front of
// it.
struct RDJWPROC {
  JWSPOT spot;
  JWWORK work;
  VWPROCFRAME frame;
};
static_assert(VwProcLayoutOk<RDJWPROC>());

// Holds references into the RDJWPROC and no state of its own. A new object is made for every call,
// so anything that must last belongs in the spot or the work.
class JustWrite {
 public:
  explicit JustWrite(RDJWPROC* p) : s_(p->spot), w_(p->work), f_(&p->frame) {}

  int16_t Open();
  void Section();
  void Read();
  void Tell();
  void Seek();

 private:
  int Byte() { return RecGetByte(&w_.rec); }
  uint32_t Dword() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(std::max(Byte(), 0)) << (8 * i);
    return v;
  }
  int Fill(JWSTREAM& st);
  int Get(JWSTREAM& st);
  // Low byte first. -1 means the stream ended inside the word; a stored 0xFFFF comes back as
  // 65535, so callers can tell the two apart until they narrow the result to 16 bits.
  int GetWord(JWSTREAM& st) {
    int lo = Get(st), hi = Get(st);
    return lo < 0 || hi < 0 ? -1 : lo | hi << 8;
  }
  bool StreamSeek(JWSTREAM& st, int32_t offset);
  void Reset(JWSTREAM& st, int32_t start, int32_t length);
  bool ReadHeader(int32_t at, JWHEADER* h);
  // Finds block (id, seq) along the chain from at; sets the stream to its data.
  bool FindBlock(int32_t at, uint32_t id, uint16_t seq, JWSTREAM& st, JWHEADER* found = nullptr);
  bool OpenText(uint16_t k);
  bool OpenFormat(uint16_t k);
  void LoadStyle(uint16_t style);
  void PutTabs();
  void Restore(JWSTREAM& st, const JWPOS& pos, int32_t offset);
  // The bit is kept in the spot as well as sent, so that Read can repeat the attributes in force
  // when a chunk starts in the middle of them.
  void Attr(uint8_t bit, bool on) {
    s_.attrs = uint8_t(on ? s_.attrs | bit : s_.attrs & ~bit);
    for (const auto& a : kAttrs) {
      if (a.bit == bit) VwSortn<SORTN_PUTCHARATTR>(f_, a.attr, uint16_t(on ? 1 : 0));
    }
  }

  JWSPOT& s_;
  JWWORK& w_;
  VWPROCFRAME* f_;
};

void JustWrite::Reset(JWSTREAM& st, int32_t start, int32_t length) {
  st.left = st.count = st.next = 0;
  st.offset = 0;
  st.filePos = start;
  st.remaining = length;
  st.runCount = 0;
  st.runByte = 0;
  st.pos = {start, length, start, length, 0, 0};
}

// Decompresses up to 512 bytes into buf and returns how many, 0 at the end. A run that does not
// fit stays in runCount and runByte for the next call. Input that ends early sets remaining to 0,
// which ends the stream there.
int JustWrite::Fill(JWSTREAM& st) {
  int stored = 0;
  // Another stream may have moved the shared file position since the last fill.
  if (st.remaining > 0 && RECSEEK(&w_.rec, st.filePos, 0) != 0) st.remaining = 0;
  while (stored < JW_BUFFER && st.remaining > 0) {
    if (st.runCount > 0) {
      st.buf[stored++] = st.runByte;
      --st.runCount, --st.remaining;
      continue;
    }
    int c = Byte();
    if (c < 0) {
      st.remaining = 0;
      break;
    }
    if (c != 0xEE) {
      st.buf[stored++] = uint8_t(c);
      --st.remaining;
      continue;
    }
    // 0xEE introduces a run, so a literal 0xEE is stored as 0xEE 0x00.
    int n = Byte();
    if (n == 0) {
      st.buf[stored++] = 0xEE;
      --st.remaining;
      continue;
    }
    // The count in 7-bit groups, lowest first; a set 0x80 says another group follows.
    int64_t count = 0;
    // 0x85 0x01 gives 5 | 1 << 7 = 133. Five groups at most are read, which covers 35 bits and is
    // why the count is 64 bits wide.
    for (int shift = 0; n >= 0 && shift < 35; shift += 7) {
      count |= int64_t(n & 0x7F) << shift;
      if (!(n & 0x80)) break;
      n = Byte();
    }
    int b = Byte();
    if (n < 0 || b < 0) {
      st.remaining = 0;
      break;
    }
    // Capping the run at remaining keeps a damaged count from producing more than the block's
    // length.
    st.runCount = int32_t(std::min<int64_t>(count, st.remaining));
    st.runByte = uint8_t(b);
  }
  if (stored || st.remaining >= 0) st.filePos = RECTELL(&w_.rec);
  return stored;
}

// Returns the next decompressed byte, or -1 at the end; calling again after the end gives -1
// again.
int JustWrite::Get(JWSTREAM& st) {
  if (--st.left >= 0) return st.buf[st.next++];
  // Has to happen before Fill changes these fields, or pos would describe the end of the new
  // buffer and a restored chunk would start too late.
  st.pos.filePos = st.filePos;
  st.pos.remaining = st.remaining;
  st.pos.runCount = st.runCount;
  st.pos.runByte = st.runByte;
  st.offset += st.count;
  int n = Fill(st);
  st.count = int16_t(n);
  st.next = 0;
  st.left = 0;
  if (n == 0) return -1;
  st.left = int16_t(n - 1);
  st.next = 1;
  return st.buf[0];
}

// Moves to a decompressed offset. Inside the buffer it only shifts next and left; further on it
// decompresses up to the target; further back it has to start the block over, since runs cannot be
// read backwards.
bool JustWrite::StreamSeek(JWSTREAM& st, int32_t offset) {
  if (offset < 0 || offset >= st.pos.length) return false;
  if (offset >= st.offset && offset < st.offset + st.count) {
    st.next = int16_t(offset - st.offset);
    st.left = int16_t(st.count - st.next);
    return true;
  }
  if (offset < st.offset) Reset(st, st.pos.dataStart, st.pos.length);
  int32_t at = st.offset + st.count - st.left;
  for (; at < offset; ++at) {
    if (Get(st) < 0) return false;
  }
  return true;
}

// Bytes past the end of the file read as 0, so a header starting there fails on its magic. In the
// file the magic is the bytes 5A FE F0 0D, low byte first.
bool JustWrite::ReadHeader(int32_t at, JWHEADER* h) {
  if (at < 0 || RECSEEK(&w_.rec, at, 0) != 0) return false;
  h->magic = Dword();
  h->next = int32_t(Dword());
  h->id = Dword();
  int lo = Byte(), hi = Byte();
  h->flags = uint16_t(std::max(lo, 0) | std::max(hi, 0) << 8);
  lo = Byte(), hi = Byte();
  h->seq = uint16_t(std::max(lo, 0) | std::max(hi, 0) << 8);
  h->length = Dword();
  return h->magic == JW_MAGIC;
}

// Relies on blocks of one id standing together in the chain with ascending seq: a higher seq, or
// another id after a match, ends the search early. When it fails, st is left as it was.
bool JustWrite::FindBlock(int32_t at, uint32_t id, uint16_t seq, JWSTREAM& st, JWHEADER* found) {
  JWHEADER h{};
  bool matched = false;
  // A chain that loops is cut after as many blocks as the file could hold.
  for (int32_t steps = 0; steps <= w_.maxSteps; ++steps) {
    if (!ReadHeader(at, &h)) return false;
    if (h.id == id) {
      if (h.seq == seq) {
        // Without flag 0x8000 the block is still found, but its stream is empty.
        int32_t length = (h.flags & 0x8000) ? int32_t(std::min<uint32_t>(h.length, 0x7FFFFFFF)) : 0;
        Reset(st, at + JW_HEADER, length);
        if (found) *found = h;
        return true;
      }
      if (h.seq > seq) return false;
      matched = true;
    } else if (matched) {
      return false;
    }
    if (h.next <= 0) return false;
    at = h.next;
  }
  return false;
}

// Opens the text block of directory entry k. Entries are 10 bytes long and begin with the block's
// seq; entry 3 is at textTable + 30. False means no such entry or block, which Read takes as the
// end of the document.
bool JustWrite::OpenText(uint16_t k) {
  if (k >= w_.textCount || !StreamSeek(w_.dirStream, w_.textTable + 10 * int32_t(k))) return false;
  int seq = GetWord(w_.dirStream);
  if (seq < 0) return false;
  s_.textBlock = k;
  // Text and format blocks carry the directory's own id, so the search starts at the directory
  // block's header.
  return FindBlock(w_.dirStream.pos.dataStart - JW_HEADER, w_.dirId, uint16_t(seq), w_.textStream);
}

// Works like OpenText, but the entry's third word is also needed: the number of records in the
// block, which Read counts down.
bool JustWrite::OpenFormat(uint16_t k) {
  if (k >= w_.formatCount || !StreamSeek(w_.dirStream, w_.formatTable + 10 * int32_t(k))) return false;
  int seq = GetWord(w_.dirStream);
  GetWord(w_.dirStream);
  int records = GetWord(w_.dirStream);
  if (seq < 0 || records < 0) return false;
  s_.formatBlock = k;
  s_.recordsLeft = uint16_t(records);
  return FindBlock(w_.dirStream.pos.dataStart - JW_HEADER, w_.dirId, uint16_t(seq), w_.formatStream);
}

// Fills w_.format from the style's block. The defaults are set first, so a style that is not found
// leaves left alignment, no indents and no tabs of its own.
void JustWrite::LoadStyle(uint16_t style) {
  w_.format = JWFORMAT{SOALIGN_LEFT, 0, 0, 0, 0, 0, 2, 0, {}};
  w_.loadedStyle = style;
  int32_t at = style < JW_STYLES && w_.stylePos[style] >= 0 ? w_.stylePos[style] : w_.lastStyle;
  JWSTREAM& st = w_.styleStream;
  if (at < 0 || !FindBlock(at, w_.styleId, style, st)) {
    w_.loadedStyle = 0;
    return;
  }
  // Versions 7 and 8 have one more word in front of the alignment.
  if (w_.version >= 7) GetWord(st);
  static const uint16_t kAlign[] = {SOALIGN_LEFT, SOALIGN_CENTER, SOALIGN_RIGHT, SOALIGN_JUSTIFY};
  w_.format.align = kAlign[std::max(GetWord(st), 0) & 3];
  w_.format.left = int16_t(GetWord(st));
  w_.format.first = int16_t(GetWord(st));
  w_.format.right = int16_t(GetWord(st));
  w_.format.before = uint8_t(std::max(Get(st), 0));
  w_.format.after = uint8_t(std::max(Get(st), 0));
  w_.format.spacing = uint8_t(std::max(Get(st), 0));
  int tabs = std::max(Get(st), 0);
  // More than 32 stops are taken as damage, and the style then gets none.
  w_.format.tabs = uint8_t(tabs > JW_MAXTABS ? 0 : tabs);
  for (int i = 0; i < w_.format.tabs; ++i) w_.format.tab[i] = uint16_t(std::max(GetWord(st), 0));
}

void JustWrite::PutTabs() {
  VwSortn<SORTN_STARTTABSTOPS>(f_);
  int32_t last = -1;
  for (int i = 0; i < w_.format.tabs; ++i) {
    uint16_t word = w_.format.tab[i];
    // A stop packs its position in the upper 12 bits in units of 8, the leader in bits 2-3 and the
    // kind in bits 0-1. 4007 is 250 * 8 = 2000, leader 1 (a dot) and kind 3 (decimal).
    int32_t position = int32_t(word >> 4) * 8;
    // A stop out of ascending order is dropped.
    if (position > last) {
      static const uint16_t kKind[] = {CHTAB_LEFT, CHTAB_CENTER, CHTAB_RIGHT, CHTAB_DECIMAL};
      int leader = (word >> 2) & 3;
      CHTABSTOP t{};
      t.type = kKind[word & 3];
      t.alignChar = '.';
      t.leader = leader == 1 ? '.' : leader == 2 ? '_' : 0;
      t.position = position;
      VwSortn<SORTN_PUTTABSTOP>(f_, static_cast<const CHTABSTOP*>(&t));
    }
    last = position;
  }
  // Default stops after the last one; an interval of 0 or less gives none, and a tiny one no
  // more than a line's worth.
  int32_t t = w_.tabInterval;
  if (t > 0) {
    int32_t limit = int32_t(w_.rightPos) - w_.leftMargin - w_.format.right;
    // The first multiple of the interval beyond the last stop: with a stop at 3000 and an interval
    // of 2000 this is (1 + 1) * 2000 = 4000.
    int32_t at = (std::max<int32_t>(last, 0) / t + 1) * t;
    if (last < 0) at = t;
    for (int n = 0; at < limit && n < JW_MAXDEFAULTTABS; at += t, ++n) {
      CHTABSTOP d{};
      d.type = CHTAB_LEFT;
      d.alignChar = '.';
      d.position = at;
      VwSortn<SORTN_PUTTABSTOP>(f_, static_cast<const CHTABSTOP*>(&d));
    }
  }
  VwSortn<SORTN_ENDTABSTOPS>(f_);
}

int16_t JustWrite::Open() {
  std::memset(&s_, 0, sizeof s_);
  // Instance has already put the file handle in the work, and clearing the work would lose it.
  RECBUFFER rec = w_.rec;
  std::memset(&w_, 0, sizeof w_);
  w_.rec.handle = rec.handle;
  w_.rec.blockSize = JW_BUFFER;
  std::fill(std::begin(w_.stylePos), std::end(w_.stylePos), -1);
  w_.lastStyle = -1;
  s_.height = 24;
  if (RECSEEK(&w_.rec, 0, 2) != 0) return VWERR_NOTMINE;
  int32_t size = RECTELL(&w_.rec);
  w_.maxSteps = std::max<int32_t>(size / JW_HEADER, 1);
  RECSEEK(&w_.rec, 8, 0);
  int version = Byte();
  // The version is a 32-bit value from 0 to 8; a file too short to hold it fails here too, as Byte
  // then gives -1.
  if (version < 0 || version > 8 || Byte() != 0 || Byte() != 0 || Byte() != 0) return VWERR_NOTMINE;
  w_.version = uint8_t(version);
  RECSEEK(&w_.rec, 18, 0);
  w_.rootId = Dword();
  // Version 0 has no font fields, so its blocks start at a fixed offset.
  if (version == 0) {
    w_.area = 173;
  } else {
    RECSEEK(&w_.rec, 294, 0);
    w_.fontId = Dword();
    int lo = Byte(), hi = Byte();
    w_.fontCount = uint16_t(std::max(lo, 0) | std::max(hi, 0) << 8);
    Byte(), Byte();
    s_.font = uint16_t(std::max(Byte(), 0));
    lo = Byte(), hi = Byte();
    if (lo == 0 && hi == 0) {
      w_.area = 305;
    } else {
      // The skipped part depends on the version and ends in a length word, that many bytes and 24
      // more. The first block follows at no fixed distance, so its magic is searched for.
      int32_t at = 305 + (version == 1 ? 64 : version <= 6 ? 38 : 52);
      RECSEEK(&w_.rec, at, 0);
      lo = Byte(), hi = Byte();
      at += 2 + (std::max(lo, 0) | std::max(hi, 0) << 8) + 24;
      RECSEEK(&w_.rec, at, 0);
      static const uint8_t kMagic[] = {0x5A, 0xFE, 0xF0, 0x0D};
      int matched = 0;
      for (int c = Byte(); c >= 0 && matched < 4; c = Byte(), ++at) {
        // 0x5A occurs only at the start of the magic, so after a mismatch the match can restart
        // only at this byte.
        matched = c == kMagic[matched] ? matched + 1 : (c == 0x5A ? 1 : 0);
      }
      if (matched < 4) return VWERR_NOTMINE;
      // at has moved past the fourth magic byte, so 4 back is the start of the header.
      w_.area = at - 4;
    }
  }
  JWSTREAM& dir = w_.dirStream;
  if (!FindBlock(w_.area, w_.rootId, 1, dir)) return VWERR_NOTMINE;
  w_.pageWidth = int16_t(GetWord(dir));
  GetWord(dir);
  w_.tabInterval = int16_t(GetWord(dir));
  GetWord(dir);
  w_.leftMargin = int16_t(GetWord(dir));
  GetWord(dir);
  w_.rightPos = int16_t(w_.pageWidth - int16_t(GetWord(dir)));
  StreamSeek(dir, 54);
  for (int i = 0; i < 2; ++i) {
    int lo = GetWord(dir), hi = GetWord(dir);
    uint32_t v = uint32_t(std::max(lo, 0)) | uint32_t(std::max(hi, 0)) << 16;
    (i ? w_.dirId : w_.styleId) = v;
  }
  JWHEADER h{};
  if (!FindBlock(w_.area, w_.styleId, 1, w_.styleStream, &h)) return VWERR_NOTMINE;
  int32_t at = w_.styleStream.pos.dataStart - JW_HEADER;
  // Records where each style number's block lies, so LoadStyle need not walk the chain from the
  // start. The first block with a number wins, and the walk ends at the first block of another id.
  for (int32_t steps = 0; steps <= w_.maxSteps; ++steps) {
    if (!ReadHeader(at, &h)) return VWERR_NOTMINE;
    if (h.id != w_.styleId) break;
    if (h.seq < JW_STYLES && w_.stylePos[h.seq] < 0) w_.stylePos[h.seq] = at;
    w_.lastStyle = at;
    if (h.next <= 0) break;
    at = h.next;
  }
  LoadStyle(0);
  // Section replaces this once it has found text. If it does not, Read sends a single end-of-file
  // break.
  s_.charsLeft = -1;
  return VWERR_OK;
}

void JustWrite::Section() {
  VwSortn<SORTN_PUTSECTIONTYPE>(f_, int16_t(CHSEC_WP));
  JWSTREAM& dir = w_.dirStream;
  // A file without a font table is read without one.
  if (w_.version > 0 && FindBlock(w_.area, w_.fontId, 1, dir)) {
    VwSortn<SORTN_STARTFONTTABLE>(f_);
    for (uint16_t i = 0; i < w_.fontCount; ++i) {
      GetWord(dir), GetWord(dir);
      int family = std::max(GetWord(dir), 0) & 0xFF;
      Get(dir), Get(dir), Get(dir);
      char name[32] = {};
      // The name field is 31 bytes, all of which must be taken to reach the next entry; keeping 30
      // leaves room for the closing NUL.
      for (int k = 0; k < 31; ++k) {
        int c = Get(dir);
        if (k < 30) name[k] = char(std::max(c, 0));
      }
      VwSortn<SORTN_PUTFONTTABLEENTRY>(f_, int32_t(i), uint16_t(SOFAMILY_WINDOWS | family), static_cast<LPCSTR>(name));
    }
    VwSortn<SORTN_ENDFONTTABLE>(f_);
  }
  if (!FindBlock(w_.area, w_.dirId, 1, dir)) return;
  GetWord(dir);
  w_.textTable = uint16_t(std::max(GetWord(dir), 0));
  w_.textCount = uint16_t(std::max(GetWord(dir), 0));
  w_.formatTable = uint16_t(std::max(GetWord(dir), 0));
  w_.formatCount = uint16_t(std::max(GetWord(dir), 0));
  if (!OpenText(0) || !OpenFormat(0)) return;
  JWSTREAM& fs = w_.formatStream;
  int code[3], count[3], param[3];
  // The format stream must open with three fixed records: code 0 with 0xAA, code 21, and a style
  // record with bit 0x40. The third supplies the first style and the number of characters before
  // the next record.
  for (int i = 0; i < 3; ++i) code[i] = Get(fs), count[i] = Get(fs), param[i] = GetWord(fs);
  s_.recordsLeft = uint16_t(std::max(s_.recordsLeft - 3, 0));
  if (code[0] != 0 || count[0] != 0xAA || param[0] != 0 || code[1] != 21 || count[1] != 0 || code[2] < 0 ||
      !(code[2] & 0x40)) {
    return;
  }
  s_.charsLeft = count[2];
  s_.style = uint16_t(std::max(param[2], 0));
  LoadStyle(s_.style);
  w_.ready = 1;
}

// Sends one chunk. It starts by repeating margins, height, font and attributes, because a chunk
// may be built on its own after Seek.
void JustWrite::Read() {
  VwSortn<SORTN_PUTMARGINS>(f_, int32_t(w_.leftMargin), int32_t(w_.rightPos));
  VwSortn<SORTN_PUTCHARHEIGHT>(f_, uint16_t(s_.height));
  VwSortn<SORTN_PUTCHARFONTBYID>(f_, int32_t(s_.font));
  for (const auto& a : kAttrs) {
    if (s_.attrs & a.bit) VwSortn<SORTN_PUTCHARATTR>(f_, a.attr, uint16_t(1));
  }
  // Style units are scaled on the way out: spacing by 120, before and after by 60, so 3 and 2
  // become 360 and 120.
  auto putFormat = [&] {
    const JWFORMAT& fm = w_.format;
    VwSortn<SORTN_PUTPARAINDENTS>(f_, int32_t(fm.left), int32_t(fm.right), int32_t(fm.left + fm.first));
    VwSortn<SORTN_PUTPARAALIGN>(f_, fm.align);
    VwSortn<SORTN_PUTPARASPACING>(f_, uint16_t(2), int32_t(fm.spacing) * 120, int32_t(fm.before) * 60, int32_t(fm.after) * 60);
    PutTabs();
  };
  // True at the start so that each chunk opens with its paragraph format, also when the previous
  // chunk ended with a style change waiting.
  bool pending = true;
  for (;;) {
    if (pending) putFormat();
    pending = false;
    int16_t brk = SOBREAK_PARA;
    bool done = false, empty = true;
    while (!done) {
      if (s_.charsLeft < 0) {
        brk = SOBREAK_EOF;
        break;
      }
      // Records are taken until one has characters to cover, so several records with a count of 0
      // act at the same point in the text.
      if (s_.charsLeft == 0) {
        JWSTREAM& fs = w_.formatStream;
        int code = -2, param = 0;
        // -2 stands for a block whose records are used up and -1 for a stream that ended inside a
        // record; either moves on to the next format block.
        if (s_.recordsLeft > 0) {
          code = Get(fs);
          s_.charsLeft = std::max(Get(fs), 0);
          param = GetWord(fs);
          if (param < 0) code = -1;
          --s_.recordsLeft;
        }
        int16_t p = int16_t(param);
        s_.lastParam = p;
        switch (code) {
          case -2:
          case -1:
            s_.charsLeft = 0;
            if (!OpenFormat(uint16_t(s_.formatBlock + 1))) {
              s_.charsLeft = -1;
              brk = SOBREAK_EOF;
              done = true;
            }
            break;
          // The count byte reaches only 255, so longer stretches use code 0 with 0xAA and take the
          // count from the parameter. Code 0 with another count covers nothing.
          case 0: s_.charsLeft = s_.charsLeft == 0xAA ? std::max<int32_t>(p, 0) : 0; break;
          case 5: case 24: case 25: break;
          case 14: case 15: done = true; break;
          case 16: VwSortn<SORTN_PUTSPECIALCHARX>(f_, uint16_t(SOSPECIAL_HARDPAGE), uint16_t(1)); break;
          case 22: VwSortn<SORTN_PUTSPECIALCHARX>(f_, uint16_t(SOSPECIAL_HARDHYPHEN), uint16_t(1)); break;
          case 23: VwSortn<SORTN_PUTSPECIALCHARX>(f_, uint16_t(SOSPECIAL_OPTHYPHEN), uint16_t(1)); break;
          case 26: VwSortn<SORTN_PUTSPECIALCHARX>(f_, uint16_t(SOSPECIAL_HARDSPACE), uint16_t(1)); break;
          case 34: Attr(kBold, p == 1); break;
          case 35: Attr(kItalic, p == 1); break;
          case 36: Attr(kUnder, p == 1); break;
          case 39: Attr(kStrike, p == 1); break;
          case 37:
            // One parameter serves as font id and, through the fall into 38, as height: 120
            // selects font 120 and 120 / 5 = 24 half points.
            s_.font = uint16_t(p);
            VwSortn<SORTN_PUTCHARFONTBYID>(f_, int32_t(s_.font));
            [[fallthrough]];
          case 38:
            s_.height = uint16_t(std::max(param, 0) / 5);
            if (s_.height == 0) s_.height = 24;
            VwSortn<SORTN_PUTCHARHEIGHT>(f_, uint16_t(s_.height));
            break;
          case 40: s_.code40 = p; break;
          case 41:
            // Super- and subscript exclude each other, so the one in force is switched off before
            // the other goes on.
            if (p == 1) {
              if (s_.attrs & kSub) Attr(kSub, false);
              if (!(s_.attrs & kSuper)) Attr(kSuper, true);
            } else if (p == -1 || p == 2) {
              if (s_.attrs & kSuper) Attr(kSuper, false);
              if (!(s_.attrs & kSub)) Attr(kSub, true);
            } else {
              if (s_.attrs & kSuper) Attr(kSuper, false);
              if (s_.attrs & kSub) Attr(kSub, false);
            }
            break;
          case 42: VwSortn<SORTN_PUTSPECIALCHARX>(f_, uint16_t(SOSPECIAL_TAB), uint16_t(1)); break;
          default:
            if (code & 0x40) {
              s_.style = uint16_t(p);
              if (s_.style != w_.loadedStyle) {
                LoadStyle(s_.style);
                // A style named before the paragraph's first character is its own.
                if (empty) {
                  putFormat();
                } else {
                  pending = true;
                }
              }
            }
            break;
        }
        continue;
      }
      // charsLeft is kept when a text block runs out: text and format blocks need not end at the
      // same place, and a count may carry over into the next text block.
      int c = Get(w_.textStream);
      if (c < 0) {
        if (!OpenText(uint16_t(s_.textBlock + 1))) {
          s_.charsLeft = -1;
          brk = SOBREAK_EOF;
          done = true;
        }
        continue;
      }
      --s_.charsLeft;
      empty = false;
      if (c >= 0x20) {
        VwSortn<SORTN_PUTCHAR>(f_, uint16_t(c));
      } else if (c == 13) {
        done = true;
      } else if (c == 5) {
        // The byte itself does not tell which field it is; that was the parameter of the record
        // before it. lastParam is in the spot because a chunk can end between the two.
        uint16_t kind = s_.lastParam == 2 ? SOSPECIAL_PAGENUMBER : s_.lastParam == 4 ? SOSPECIAL_TIME
                        : s_.lastParam == 7 ? SOSPECIAL_DATE : 0;
        if (kind) VwSortn<SORTN_PUTSPECIALCHARX>(f_, kind, uint16_t(1));
      }
    }
    if (VwSortn<SORTN_PUTBREAK>(f_, brk, int32_t(0)) == 1 || brk == SOBREAK_EOF) return;
  }
}

// Saves for both streams the state at the start of the buffer and the offset of the next byte, so
// Restore can decompress the same buffer and step to that byte.
void JustWrite::Tell() {
  JWSTREAM& t = w_.textStream;
  JWSTREAM& fm = w_.formatStream;
  s_.text = t.pos;
  s_.textOffset = t.offset + t.count - t.left;
  s_.format = fm.pos;
  s_.formatOffset = fm.offset + fm.count - fm.left;
}

void JustWrite::Restore(JWSTREAM& st, const JWPOS& pos, int32_t offset) {
  st.pos = pos;
  st.filePos = pos.filePos;
  st.remaining = pos.remaining;
  st.runCount = pos.runCount;
  st.runByte = pos.runByte;
  // For a 703-byte stream that opens with a run of 700, the second buffer starts with remaining
  // 191 and runCount 188, so its offset is 703 - 191 = 512.
  st.offset = pos.length - pos.remaining;
  st.count = int16_t(Fill(st));
  st.next = int16_t(std::clamp<int32_t>(offset - st.offset, 0, st.count));
  st.left = int16_t(st.count - st.next);
}

// Needs the directory stream and style positions that Open and Section left in the work. Nothing
// is sent here; Read repeats the formatting.
void JustWrite::Seek() {
  Restore(w_.textStream, s_.text, s_.textOffset);
  Restore(w_.formatStream, s_.format, s_.formatOffset);
  if (s_.style != w_.loadedStyle) LoadStyle(s_.style);
}

// The handle is stored again on every call, so each call reads through the file it was given. Null
// when there is no instance data.
RDJWPROC* Instance(HFILE file, HPROC proc) {
  RDJWPROC* p = VwProc<RDJWPROC>(proc);
  if (p) p->frame.stream.handle = p->work.rec.handle = static_cast<int16_t>(file);
  return p;
}

int16_t JwStreamOpen(HFILE file, int16_t, LPCSTR, VWOPENINFO* info, HPROC proc) {
  RDJWPROC* p = Instance(file, proc);
  if (!p) return VWERR_NOMEMORY;
  if (info) {
    info->kind = VWKIND_WP;
    info->charset = VWCHARSET_ANSI;
    std::memset(info->name, 0, sizeof info->name);
    std::strncpy(info->name, kFormats[0].name, sizeof info->name - 1);
  }
  return JustWrite(p).Open();
}

int16_t JwStreamSection(HFILE file, HPROC proc) {
  if (RDJWPROC* p = Instance(file, proc)) JustWrite(p).Section();
  return 0;
}

int16_t JwStreamRead(HFILE file, HPROC proc) {
  if (RDJWPROC* p = Instance(file, proc)) JustWrite(p).Read();
  return 0;
}

int16_t JwStreamTell(HFILE file, HPROC proc) {
  if (RDJWPROC* p = Instance(file, proc)) JustWrite(p).Tell();
  return 0;
}

int16_t JwStreamSeek(HFILE file, HPROC proc) {
  RDJWPROC* p = Instance(file, proc);
  if (!p) return -1;
  JustWrite(p).Seek();
  return 0;
}

}  // namespace

// extern is needed because a const object at namespace scope would otherwise be visible in this
// source file only.
extern const VWREADERDESC VwReaderDesc = {
    .spotSize = sizeof(JWSPOT),
    .dynamicSize = offsetof(RDJWPROC, frame),
    .procSize = sizeof(RDJWPROC),
    .staticSize = 0,
    .filterLevel = VWFILTERLEVEL_350,
    .formats = kFormats,
    .formatCount = 2,
    .streamOpen = JwStreamOpen,
    .streamSection = JwStreamSection,
    .streamRead = JwStreamRead,
    .streamTell = JwStreamTell,
    .streamSeek = JwStreamSeek,
};
