// The frame every writer runs in: the growing output block, the walk over the chunks of a
// range, the start rule, the paragraph state and attribute word the writers keep, and the
// row-format lookup of tables: the block in block.cpp, the walk and the section lookups in
// decoder.cpp, the clipboard and the file in output.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "writers.h"

namespace wr {

// Fails every allocation or growth that would make a block larger than `bytes` (0: no limit),
// so tests reach the out-of-memory paths.
void SetAllocCeiling(DWORD bytes);

// Writers' attribute bits.
enum : WORD {
  kUnderline = 0x0001, kItalic = 0x0002, kBold = 0x0004, kStrike = 0x0008, kSmallCaps = 0x0010,
  kOutline = 0x0020, kShadow = 0x0040, kCaps = 0x0080, kSub = 0x0100, kSuper = 0x0200,
  kDUnderline = 0x0400, kWUnderline = 0x0800, kDotUnderline = 0x1000,
};
WORD AttrBit(BYTE soattr);

struct ParaState {
  CHTABSTOP tabs[20];
  LONG left, right, first;
  WORD align;
  WORD spacingKind;
  LONG line, before, after;
  ParaState();
  // Takes CHT_PARAALIGN, CHT_PARAINDENTS, CHT_TABSTOPS and CHT_PARASPACING; false for others.
  bool Apply(BYTE code, const BYTE* op, WORD opSize);
};

// Where a streaming block hands its finished bytes: false when they could not be taken whole.
class Sink {
 public:
  virtual ~Sink() = default;
  virtual bool Write(const BYTE* p, DWORD n) = 0;
};

class Out {
 public:
  ~Out() { Free(); }
  bool Open(DWORD first, DWORD step, DWORD margin, bool zero);
  // The grow-before-a-step rule: once the bytes written pass the size less the margin.
  void BeforeStep();
  // Room for n more bytes (and the closing zero), growing as often as needed.
  bool Ensure(DWORD n);
  void Put(const void* s, size_t n);
  void Str(const char* s);
  void Str(const std::string& s) { Put(s.data(), s.size()); }
  void Ch(BYTE c) { Put(&c, 1); }
  // The bytes of p[0..n) but the zero bytes, one step each (BeforeStep, then the byte).
  void PutNonZero(const BYTE* p, DWORD n);
  // What each byte value writes: up to four bytes (none for a byte that is dropped).
  struct ByteMap {
    char text[256][4];
    BYTE length[256];
  };
  // The bytes of p[0..n) through map, one step each (BeforeStep, then what the byte writes).
  void PutMapped(const BYTE* p, DWORD n, const ByteMap& map);
  void Num(long v);
  // Drops bytes [from, to) and moves the rest up; the freed tail becomes zero.
  void Cut(DWORD from, DWORD to);
  void Poke(DWORD at, BYTE b) { if (p_ && at >= flushed_ && at - flushed_ < size_) p_[at - flushed_] = b; }
  // Streams: once the block reaches `threshold` bytes, the bytes before the hold go to the sink
  // in place of growing it. A sink that fails fails the block.
  void StreamTo(Sink* sink, DWORD threshold) { sink_ = sink, flushAt_ = threshold; }
  // Nothing from `at` on leaves the block (it may yet be cut); kNoHold lifts it.
  static constexpr DWORD kNoHold = 0xFFFFFFFF;
  void Hold(DWORD at) { hold_ = at; }
  bool failed() const { return failed_; }
  bool sinkFailed() const { return sinkFailed_; }
  // Positions count every byte written, those already handed to the sink too.
  DWORD pos() const { return flushed_ + pos_; }
  DWORD flushed() const { return flushed_; }
  DWORD size() const { return size_; }
  // Unlocks the block and gives it up to the caller.
  HGLOBAL Release();
  void Free();

 private:
  bool Grow();
  bool Flush();
  HGLOBAL h_ = 0;
  BYTE* p_ = nullptr;
  DWORD size_ = 0, pos_ = 0, step_ = 0, margin_ = 0;
  bool zero_ = false, failed_ = false, sinkFailed_ = false;
  Sink* sink_ = nullptr;
  DWORD flushAt_ = 0, flushed_ = 0, hold_ = kNoHold;
};

// One step of the walk: a byte outside a token, or a whole token.
struct Step {
  WORD offset;
  bool token;
  BYTE ch;        // the byte, for a character step
  BYTE code;      // CHT_*, for a token
  const BYTE* op; // its operand
  WORD opSize;
};

inline WORD Get16(const BYTE* p) { return WORD(p[0] | (p[1] << 8)); }
inline LONG Get32(const BYTE* p) { return LONG(DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24)); }

// The row formats of the section's tables, with the cache of the last one found.
class RowFormats {
 public:
  explicit RowFormats(const WRSOURCE* src) : src_(src) {}
  // The format covering the row (its record and cells copied out), or false.
  bool Find(LONG table, WORD row, std::vector<BYTE>* format, bool* lastRow);
  bool cached(LONG table) const { return cacheTable_ == table && cacheTable_ != -1; }
  DWORD cacheEnd() const { return DWORD(cacheFirst_) + cacheCount_; }

 private:
  const WRSOURCE* src_;
  LONG cacheTable_ = -1;
  WORD cacheFirst_ = 0, cacheCount_ = 0;
  DWORD cacheOffset_ = 0;
};

// A writer: its opening, its steps and its closing, inside the shared frame.
class Writer {
 public:
  Writer(WRJOB* job, const char* formatName, DWORD first, DWORD step, DWORD margin, bool zero);
  virtual ~Writer() = default;
  // Runs the frame. The block, unlocked, or 0 with status 2. textLength: bytes before the zero
  // still in the block (those a sink has not taken).
  HGLOBAL Run(WRPOS start, WRPOS end, DWORD* textLength = nullptr);
  // Streams the block to the sink as it fills (see Out::StreamTo); before Run.
  void StreamTo(Sink* sink, DWORD threshold) { out_.StreamTo(sink, threshold); }

 protected:
  virtual void Opening() {}
  virtual void ChunkStart(WORD chunk) { (void)chunk; }
  virtual void Start() {}
  virtual void Handle(const Step& s) = 0;
  // A run of n plain characters (no token byte) at offset, after the start point: by default
  // one step each. False once the block failed.
  virtual bool Chars(const BYTE* p, DWORD n, WORD offset);
  virtual void Closing() {}
  // After the closing zero byte; textEnd is where it stands.
  virtual void AfterZero(DWORD textEnd) { (void)textEnd; }

  bool Has(WORD contentsBit) const { return (job_->options.contents & contentsBit) != 0; }
  WORD DefaultSize() const { return WORD(job_->options.pointSize * 2); }
  // The face of a font id: its atom's text, or the default face when none or not found.
  bool FaceOf(LONG fontId, std::string* face, WORD* family) const;
  // Applies the state change every writer makes for attributes; true when it was CHT_ATTR.
  bool ApplyAttr(const Step& s);

  WRJOB* job_;
  Out out_;
  ParaState para_;
  WORD attrs_ = 0;
  WORD size_ = 0;
  bool started_ = false;

 private:
  const char* name_;
  DWORD first_, step_, margin_;
  bool zero_;
};

// The RTF writer for a file: the block (the caller's) and the length of its text. With a sink,
// the text goes to it as the block fills and the block keeps only what is left at the end.
HGLOBAL WriteRtfBlock(WRJOB* job, WRPOS start, WRPOS end, DWORD* textLength, Sink* sink = nullptr,
                      DWORD threshold = 0);

// Hands a block to the clipboard under a registered name (or CF_TEXT when name is null).
HANDLE ToClipboard(HGLOBAL h, const char* name);
std::string AtomText(ATOM atom);

}  // namespace wr
