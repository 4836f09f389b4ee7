// The open check, the packet index, the font table and the line, fill and border packets, and
// the reader's description.
#include <cstring>
#include <iterator>

#include "rdwp6.h"

namespace {

const VWFORMATENTRY kFormats[] = {{FIID_WP60, VWKIND_WP, "WordPerfect 6.0"}};

constexpr size_t kFaceMax = 31;
constexpr uint32_t kFontListHead = 22;
constexpr uint32_t kFontListEntry = 123;

// Trailing words a face name loses ("Thin" twice, as the table has it).
constexpr const char* kStyleWords[] = {
    "Roman",    "Regular",    "Light",     "Bold",      "Italic",    "Black",       "Narrow",
    "Plain",    "Heavy",      "Thin",      "Ultra",     "Extra",     "Demi",        "Semi",
    "8",        "7",          "100",       "200",       "300",       "Math",        "PI",
    "Emphasized", "PS",       "Oblique",   "Legal",     "Medium",    "Book",        "Thin",
    "Compact",  "Wide",       "Expanded",  "Condensed", "Extended",  "Compressed",  "Demi-Bold",
    "Half-Height", "Dbl-High", "Double",   "Triple",    "Normal"};
static_assert(std::size(kStyleWords) == 40);

bool StartsWith(const char* s, size_t n, const char* prefix) {
  size_t k = std::strlen(prefix);
  return n >= k && std::memcmp(s, prefix, k) == 0;
}

// Whether the last word stays: not a style word, or one of the family names it belongs to.
bool WordStays(const char* prev, size_t prevLen, const char* word, size_t len) {
  bool style = false;
  for (const char* w : kStyleWords)
    if (std::strlen(w) == len && std::memcmp(w, word, len) == 0) style = true;
  if (!style) return true;
  auto is = [&](const char* w) { return std::strlen(w) == len && std::memcmp(w, word, len) == 0; };
  if (is("Roman") && StartsWith(prev, prevLen, "Ne")) return true;
  if ((is("Light") || is("Narrow")) && StartsWith(prev, prevLen, "He")) return true;
  if (is("Bold") && StartsWith(prev, prevLen, "Br")) return true;
  return false;
}

template <class T>
void FreeBlock(Wp6Block<T>& b) {
  if (b.allocated && b.handle) {
    GlobalUnlock(b.handle);
    GlobalFree(b.handle);
  }
  b = {};
}

// A moveable block of count elements, locked; false (and an empty block) when it cannot be had.
template <class T>
bool AllocBlock(Wp6Block<T>& b, uint32_t count) {
  FreeBlock(b);
  if (count == 0) return false;
  uint64_t bytes = uint64_t(count) * sizeof(T);
  if (bytes > 0x7FFFFFFF) return false;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DWORD(bytes));
  if (!h) return false;
  void* mem = GlobalLock(h);
  if (!mem) {
    GlobalFree(h);
    return false;
  }
  b.handle = h;
  b.data = static_cast<T*>(mem);
  b.allocated = 1;
  b.count = count;
  return true;
}

struct Descriptor {
  uint8_t style;
  char name[kFaceMax + 1];
};

// A font descriptor at a file offset: its style flags (bold added for a heavy weight) and its
// prepared face name.
Descriptor ReadDescriptor(VXBUFFER* vx, int64_t at) {
  Descriptor d{};
  Wp6Packet r(vx, at, 0xFFFFFFFF);
  r.Skip(15);
  uint8_t weight = r.B();
  d.style = r.B();
  if (weight >= 128) d.style |= WP6S_BOLD;
  r.Skip(5);
  uint16_t length = r.W();
  char raw[kFaceMax];
  size_t n = 0;
  for (; n < length && n < kFaceMax && !r.ended; ++n) raw[n] = char(r.W() & 0xFF);
  if (r.ended && n) --n;  // the character that ran into the end of the file
  Wp6FaceName(raw, n, d.name, sizeof d.name);
  return d;
}

void ReadLineStyle(VXBUFFER* vx, const WP6INDEXENTRY& e, WP6LINESTYLE* out) {
  Wp6Packet r(vx, e.offset, e.size);
  uint16_t n = r.W();
  r.Skip(2u * n);
  r.W();
  uint16_t k = r.W();
  r.W();
  out->id = int16_t(r.W());
  r.Skip(k > 4 ? k - 4u : 0u);
  r.W();
  r.B();
  out->width = r.W();
  r.Skip(8);
  for (uint8_t& c : out->colour) c = r.B();
}

void ReadBorderSet(VXBUFFER* vx, const WP6INDEXENTRY& e, WP6BORDERSET* out) {
  Wp6Packet r(vx, e.offset, e.size);
  uint16_t n = r.W();
  uint16_t kept[5] = {};
  for (uint32_t i = 0; i < n && !r.ended; ++i) {
    uint16_t v = r.W();
    if (i < 5) kept[i] = v;
  }
  r.W();
  r.Skip(r.W());
  r.W();
  uint8_t sides = r.B();
  size_t next = 0;
  for (int side = 0; side < 4; ++side)
    if (sides & (1 << side)) out->lines[side] = next < 5 ? kept[next++] : 0;
  out->colourFlag = r.B();
  if (out->colourFlag & 1) {
    r.Skip(18);
    for (uint8_t& c : out->colour) c = r.B();
  }
}

uint16_t FillPercent(VXBUFFER* vx, const WP6INDEXENTRY& e) {
  Wp6Packet r(vx, e.offset, e.size);
  uint16_t n = r.W();
  r.Skip((uint32_t(n) + 3) * 2);
  int16_t f = int16_t(r.W());
  return f >= -9 && f <= 0 ? uint16_t(10 - 10 * f) : 0;
}

// A graphics packet that parents children: its picture child becomes the link, a checked OLE
// child the extra.
void ReadGraphicsParent(VXBUFFER* vx, WP6INDEXENTRY& e) {
  Wp6Packet r(vx, e.offset, e.size);
  uint8_t n = uint8_t(r.W() & 0xFF);
  uint16_t children[256];
  for (int i = 0; i < n; ++i) children[i] = r.W();
  int picture = -1, ole = -1;
  for (int i = 0; i < n; ++i) {
    uint16_t type = r.W();
    if (type == 1) picture = i;
    if (type == 0xA000) ole = i;
  }
  if (ole > 0) {
    static constexpr uint16_t kCheck[] = {'O', 'L', 'E', ' '};
    for (uint16_t c : kCheck)
      if (r.W() != c) ole = -1;
  }
  e.link = picture >= 0 ? children[picture] : 0;
  e.extra = ole > 0 ? children[ole] : 0;
}

}  // namespace

Wp6Packet::Wp6Packet(VXBUFFER* stream, int64_t offset, uint32_t size) : vx(stream), left(size) {
  if (!Wp6Seek(vx, offset)) ended = true;
}

uint8_t Wp6Packet::B() {
  if (ended || left == 0) {
    ended = true;
    return 0;
  }
  --left;
  int c = VxGetByte(vx);
  if (c < 0) {
    ended = true;
    return 0;
  }
  return uint8_t(c);
}

uint16_t Wp6Packet::W() {
  uint16_t lo = B();
  return uint16_t(lo | B() << 8);
}

uint32_t Wp6Packet::D() {
  uint32_t lo = W();
  return lo | uint32_t(W()) << 16;
}

void Wp6Packet::Skip(uint32_t k) {
  if (ended) return;
  if (k > left) {
    left = 0;
    ended = true;
    return;
  }
  // Far skips seek rather than read through.
  int32_t at = VXTELL(vx);
  if (!Wp6Seek(vx, int64_t(at) + k)) ended = true;
  left -= k;
}

bool Wp6Seek(VXBUFFER* vx, int64_t offset) {
  if (offset >= 0 && offset <= INT32_MAX && VXSEEK(vx, int32_t(offset), 0) == 0) return true;
  VXSEEK(vx, 0, 2);
  return false;
}

void Wp6FaceName(const char* in, size_t length, char* out, size_t outSize) {
  size_t n = 0;
  for (size_t i = 0; i < length && i < kFaceMax && n + 1 < outSize; ++i) {
    char c = in[i];
    if (c >= '0' && c <= '9' && n > 0 && out[n - 1] == ' ') {
      --n;
      break;
    }
    out[n++] = c;
  }
  out[n] = 0;
  if (n == 0) {
    std::strncpy(out, "Courier", outSize - 1);
    out[outSize - 1] = 0;
    return;
  }
  for (;;) {
    char* last = std::strrchr(out, ' ');
    if (!last) return;
    const char* word = last + 1;
    size_t len = std::strlen(word);
    char* prevEnd = last;
    char* prev = last;
    while (prev > out && prev[-1] != ' ') --prev;
    if (WordStays(prev, size_t(prevEnd - prev), word, len)) return;
    *last = 0;
  }
}

void Wp6Defaults(WP6SPOT* s) {
  s->spacingKind = 0;
  s->decimalChar = s->leaderChar = '.';
  s->lineHeight = 240;
  s->lineSpacing = 256;
  s->extraSpacing = 0;
  s->align = s->alignInForce = 1;
  s->tabSetPos = 0;
  s->tabSetLength = 0;
  s->pageWidth = 12240;
  s->topMargin = s->leftMargin = s->rightMargin = 1440;
  s->extraLeft = s->extraRight = s->leftIndent = s->rightIndent = s->firstIndent = 0;
  s->fontSize = 24;
  s->ratioDen = 1;
}

namespace {

int16_t StreamOpen(HFILE file, int16_t formatId, LPCSTR, VWOPENINFO* info, HPROC proc) {
  WP6PROC* p = VwProc<WP6PROC>(proc);
  if (!p) return VWERR_NOMEMORY;
  std::memset(&p->work, 0, sizeof p->work);
  p->work.file = file;
  if (info) {
    info->kind = VWKIND_WP;
    info->charset = VWCHARSET_ANSI;
    if (formatId != FIID_WP60) return VWERR_NOTMINE;
    std::memset(info->name, 0, sizeof info->name);
    std::strcpy(info->name, kFormats[0].name);
  }
  VXBUFFER* vx = &p->frame.stream;
  std::memset(&p->spot, 0, sizeof p->spot);
  Wp6Defaults(&p->spot);
  Wp6Seek(vx, 4);
  p->spot.position = int32_t(READDWORDLE(vx));
  Wp6Seek(vx, 12);
  if (READWORDLE(vx) != 0) return VWERR_PROTECTED;
  WP6WORK& w = p->work;
  w.codeHandle = GlobalAlloc(GMEM_MOVEABLE, WP6_CODEBUFFER + 4);
  if (!w.codeHandle) return VWERR_NOMEMORY;
  w.code = static_cast<uint8_t*>(GlobalLock(w.codeHandle));
  if (!w.code) {
    GlobalFree(w.codeHandle);
    w.codeHandle = 0;
    return VWERR_NOMEMORY;
  }
  w.codeAllocated = 1;
  w.codeSize = WP6_CODEBUFFER;
  return VWERR_OK;
}

int16_t StreamSection(HFILE file, HPROC proc) {
  WP6PROC* p = VwProc<WP6PROC>(proc);
  if (!p) return 0;
  WP6WORK& w = p->work;
  WP6SPOT& s = p->spot;
  VXBUFFER* vx = &p->frame.stream;
  w.file = file;
  Wp6Put<SORTN_PUTSECTIONTYPE>(p, int16_t(CHSEC_WP));
  FreeBlock(w.index);
  FreeBlock(w.fonts);
  FreeBlock(w.lines);
  FreeBlock(w.borders);
  w.count55 = 0;

  Wp6Seek(vx, 14);
  uint16_t x = READWORDLE(vx);
  if (x <= 16) x = 16;
  Wp6Seek(vx, int64_t(x) + 2);
  Wp6Put<SORTN_STARTFONTTABLE>(p);
  uint16_t n = READWORDLE(vx);
  uint32_t count20 = 0, count22 = 0, count42 = 0, count44 = 0;
  WP6INDEXENTRY pool{}, list{};
  if (AllocBlock(w.index, n)) {
    Wp6Packet r(vx, VXTELL(vx), 0xFFFFFFFF);
    r.Skip(10);
    for (uint32_t i = 1; i < n; ++i) {
      WP6INDEXENTRY& e = w.index.data[i];
      e.flags = r.B();
      e.type = r.B();
      r.W(), r.W();
      e.size = r.D();
      e.offset = r.D();
      if (r.ended) {
        // The file ends inside the index: the entries after the last whole one are not there.
        e = {};
        w.index.count = i;
        break;
      }
      switch (e.type) {
        case 0x20: pool = e, ++count20; break;
        case 0x22: list = e, ++count22; break;
        case 0x42: ++count42; break;
        case 0x44: ++count44; break;
        case 0x55: e.link = w.count55++; break;
        default: break;
      }
    }
  }
  AllocBlock(w.lines, count42);
  AllocBlock(w.borders, count44);

  // The font list: entries pointing into the descriptor pool.
  uint32_t k = 0;
  if (count20 && count22) {
    k = list.size / kFontListEntry;
    // Font ids are 16-bit where packets name them; a larger count is a damaged size.
    if (k > 0xFFFF) k = 0xFFFF;
    if (k && !AllocBlock(w.fonts, k)) k = 0;
    Wp6Packet r(vx, int64_t(list.offset) + kFontListHead, 0xFFFFFFFF);
    for (uint32_t i = 0; i < k; ++i) {
      uint16_t at = r.W();
      r.Skip(121);
      if (r.ended || at >= pool.size) {
        k = i;
        break;
      }
      w.fonts.data[i].poolOffset = at;
    }
    w.fonts.count = k;
    for (uint32_t i = 0; i < k; ++i) {
      Descriptor d = ReadDescriptor(vx, int64_t(w.fonts.data[i].poolOffset) + pool.offset);
      w.fonts.data[i].style = d.style;
      Wp6Put<SORTN_PUTFONTTABLEENTRY>(p, int32_t(i), uint16_t(SOFAMILY_DONTCARE), LPCSTR(d.name));
    }
    if (k) s.fontStyle = w.fonts.data[0].style;
  }

  uint32_t nextLine = 0, nextBorder = 0;
  for (uint32_t i = 1; i < w.index.count; ++i) {
    WP6INDEXENTRY& e = w.index.data[i];
    switch (e.type) {
      case 0x25: {
        Wp6Packet r(vx, int64_t(e.offset) + 2, 0xFFFFFFFF);
        uint16_t at = r.W();
        uint16_t size = r.W();
        if (!r.ended && at < w.index.count) {
          s.fontId = uint8_t(w.index.data[at].link);
          s.fontStyle = w.index.data[at].extra;
          s.fontSize = uint8_t(size / 25);
        }
        break;
      }
      case 0x40:
        if (e.flags & 1)
          ReadGraphicsParent(vx, e);
        else
          e.link = uint16_t(i);
        break;
      case 0x42:
        if (nextLine < w.lines.count) {
          e.link = uint16_t(nextLine);
          ReadLineStyle(vx, e, &w.lines.data[nextLine++]);
        } else {
          e.link = 0xFFFF;
        }
        break;
      case 0x43: e.link = FillPercent(vx, e); break;
      case 0x44:
        if (nextBorder < w.borders.count) {
          e.link = uint16_t(nextBorder);
          ReadBorderSet(vx, e, &w.borders.data[nextBorder++]);
        } else {
          e.link = 0xFFFF;
        }
        break;
      case 0x55: {
        Descriptor d = ReadDescriptor(vx, int64_t(e.offset));
        e.extra = d.style;
        e.link = uint16_t(e.link + k);
        Wp6Put<SORTN_PUTFONTTABLEENTRY>(p, int32_t(e.link), uint16_t(SOFAMILY_DONTCARE), LPCSTR(d.name));
        break;
      }
      default: break;
    }
  }
  Wp6Put<SORTN_ENDFONTTABLE>(p);
  Wp6Seek(vx, s.position);
  return 0;
}

void StreamClose(HFILE, HPROC proc) {
  WP6PROC* p = VwProc<WP6PROC>(proc);
  if (!p) return;
  WP6WORK& w = p->work;
  if (w.codeAllocated && w.codeHandle) {
    GlobalUnlock(w.codeHandle);
    GlobalFree(w.codeHandle);
  }
  w.codeHandle = 0;
  w.code = nullptr;
  w.codeAllocated = 0;
  FreeBlock(w.index);
  FreeBlock(w.fonts);
  FreeBlock(w.lines);
  FreeBlock(w.borders);
}

// The reader keeps its position in the spot: tell has nothing to store, and seek only takes the
// handle the file has now (the read repositions itself).
int16_t StreamTell(HFILE, HPROC) { return 0; }

int16_t StreamSeek(HFILE file, HPROC proc) {
  WP6PROC* p = VwProc<WP6PROC>(proc);
  if (!p) return -1;
  p->work.file = file;
  p->frame.stream.handle = int16_t(file);
  return 0;
}

}  // namespace

int16_t Wp6StreamRead(HFILE file, HPROC proc);

extern const VWREADERDESC VwReaderDesc = {
    .spotSize = sizeof(WP6SPOT),
    .dynamicSize = offsetof(WP6PROC, frame),
    .procSize = sizeof(WP6PROC),
    .staticSize = 1417,
    .filterLevel = VWFILTERLEVEL_360,
    .formats = kFormats,
    .formatCount = 1,
    .date = "Nov 29 1993",
    .time = "14:46:58",
    .streamOpen = StreamOpen,
    .streamSection = StreamSection,
    .streamRead = Wp6StreamRead,
    .streamTell = StreamTell,
    .streamSeek = StreamSeek,
    .streamClose = StreamClose,
};
