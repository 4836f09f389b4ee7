// The open check, the prefix packets (fonts, initial codes, pictures, named blocks) and the
// reader's description.
#include <cstring>

#include "rdwp5.h"

namespace {

const VWFORMATENTRY kFormats[] = {
    {FIID_WP50, VWKIND_WP, "WordPerfect 5.0"},
    {FIID_WP51, VWKIND_WP, "WordPerfect 5.1"},
};

constexpr int16_t kIndexBlock = -5;
constexpr int kFontEntry = 86;
constexpr size_t kFaceMax = 49;
constexpr size_t kBlockNameMax = 40;

void FreeTables(WP5WORK& w) {
  if (w.namedAllocated && w.namedHandle) {
    GlobalUnlock(w.namedHandle);
    GlobalFree(w.namedHandle);
  }
  if (w.graphicsAllocated && w.graphicsHandle) {
    GlobalUnlock(w.graphicsHandle);
    GlobalFree(w.graphicsHandle);
  }
  w.namedHandle = w.graphicsHandle = 0;
  w.named = nullptr;
  w.graphics = nullptr;
  w.namedAllocated = w.graphicsAllocated = 0;
  w.namedCount = w.graphicsCount = 0;
}

void Skip(VXBUFFER* vx, int32_t n) {
  while (n-- > 0) VxGetByte(vx);
}

// Packet 8: c lengths, then the pictures one after another. c + 1 offsets are kept, so the
// last picture's end is known.
void ReadGraphics(WP5PROC* p, int32_t offset) {
  WP5WORK& w = p->work;
  VXBUFFER* vx = &p->frame.stream;
  if (!Wp5Seek(vx, offset)) return;
  uint16_t c = READWORDLE(vx);
  uint32_t bytes = 4u * (uint32_t(c) + 1);
  void* mem = nullptr;
  if (bytes > 0xFFFF || ALLOCLOCK(&w.graphicsHandle, &mem, uint16_t(bytes), &w.graphicsAllocated)) {
    w.graphicsCount = 0;
    return;
  }
  w.graphics = static_cast<uint32_t*>(mem);
  for (uint16_t i = 1; i <= c; ++i) w.graphics[i] = READDWORDLE(vx);
  w.graphics[0] = uint32_t(VXTELL(vx));
  for (uint16_t i = 1; i <= c; ++i) w.graphics[i] += w.graphics[i - 1];
  w.graphicsCount = c;
}

void ReadFonts(WP5PROC* p, int32_t listOffset, uint32_t listLength, int32_t poolOffset) {
  VWPROCFRAME* f = &p->frame;
  VXBUFFER* vx = &f->stream;
  Wp5Put<SORTN_STARTFONTTABLE>(p);
  int64_t at = listOffset;
  char name[kFaceMax + 1];
  for (uint32_t used = 0, id = 0; used + kFontEntry <= listLength; used += kFontEntry, ++id) {
    if (!Wp5Seek(vx, at)) break;
    // A list length past the end of the file ends with the file.
    int first = VxGetByte(vx);
    if (first < 0) break;
    VxUngetByte(vx);
    if (READWORDLE(vx) == 0xFFFF) break;
    if (id == 0) {
      Skip(vx, 6);
      p->spot.fmt.fontSize = uint16_t(READWORDLE(vx) / 5);
      Skip(vx, 8);
    } else {
      Skip(vx, 16);
    }
    uint16_t nameOffset = READWORDLE(vx);
    if (Wp5Seek(vx, int64_t(poolOffset) + nameOffset))
      Wp5ReadFaceName(vx, name, sizeof name);
    else
      name[0] = 0;
    Wp5Put<SORTN_PUTFONTTABLEENTRY>(p, int32_t(id), uint16_t(SOFAMILY_DONTCARE), LPCSTR(name));
    at += kFontEntry;
  }
  Wp5Put<SORTN_ENDFONTTABLE>(p);
}

// Packet 21. False when the table cannot be had: the scan then ends.
bool ReadNamedBlocks(WP5PROC* p, int32_t offset) {
  WP5WORK& w = p->work;
  VXBUFFER* vx = &p->frame.stream;
  if (!Wp5Seek(vx, int64_t(offset) + 2)) return true;
  uint16_t h = READWORDLE(vx);
  uint16_t count = READWORDLE(vx);
  uint32_t bytes = uint32_t(sizeof(WP5NAMEDBLOCK)) * count;
  void* mem = nullptr;
  if (bytes > 0xFFFF || ALLOCLOCK(&w.namedHandle, &mem, uint16_t(bytes ? bytes : 1), &w.namedAllocated))
    return false;
  w.named = static_cast<WP5NAMEDBLOCK*>(mem);
  w.namedCount = count;
  char name[kBlockNameMax + 1];
  for (uint16_t i = 0; i < count; ++i) {
    uint16_t len = READWORDLE(vx);
    size_t kept = 0;
    bool ended = false;
    for (uint16_t k = 0; k < len && !ended; ++k) {
      int c = VxGetByte(vx);
      ended = c < 0;
      if (kept < kBlockNameMax && !ended) name[kept++] = char(c);
    }
    if (ended) {
      // The file ends inside the packet: the blocks after this one are not there.
      w.namedCount = i;
      break;
    }
    name[kept] = 0;
    WP5NAMEDBLOCK& b = w.named[i];
    b.number = Wp5NameNumber(name, kept);
    b.length = READDWORDLE(vx);
    b.offset = uint32_t(VXTELL(vx));
    if (h > 4) Skip(vx, h - 4);
    if (!Wp5Seek(vx, int64_t(VXTELL(vx)) + b.length)) {
      w.namedCount = uint16_t(i + 1);
      break;
    }
  }
  return true;
}

}  // namespace

bool Wp5Seek(VXBUFFER* vx, int64_t offset) {
  if (offset >= 0 && offset <= INT32_MAX && VXSEEK(vx, int32_t(offset), 0) == 0) return true;
  VXSEEK(vx, 0, 2);
  return false;
}

void Wp5Defaults(WP5FORMAT* f) {
  std::memset(f, 0, sizeof *f);
  f->pageWidth = 12240;
  f->leftMargin = 1440;
  f->rightMargin = 1440;
  f->spacingKind = 1;
  f->lineHeight = 240;
  f->lineSpacing = 256;
  f->align = SOALIGN_LEFT;
  f->decimalChar = '.';
  f->fontSize = 24;
  f->underlineMode = 1;
}

int16_t Wp5NameNumber(const char* name, size_t length) {
  size_t limit = length < 20 ? length : 20;
  size_t i = 0;
  while (i < limit && !(name[i] >= '0' && name[i] <= '9')) ++i;
  int32_t v = 0;
  for (; i < limit && name[i] >= '0' && name[i] <= '9'; ++i) {
    v = v * 10 + (name[i] - '0');
    if (v > 32767) v = 32767;
  }
  return int16_t(v);
}

// A family name, a blank and a parenthesised style, then a point size: only the family stays.
void Wp5ReadFaceName(VXBUFFER* vx, char* out, size_t outSize) {
  size_t n = 0;
  int depth = 0;
  bool afterClose = false, ended = false;
  for (;;) {
    int c = VxGetByte(vx);
    if (c <= 0) break;
    if (ended) continue;
    if (c == '(') {
      ++depth;
      continue;
    }
    if (c == ')') {
      if (depth > 0) {
        --depth;
        afterClose = true;
      }
      continue;
    }
    if (depth > 0) continue;
    if (c == ' ' && (afterClose || n == 0)) continue;
    afterClose = false;
    if (c >= '0' && c <= '9') {
      ended = true;
      continue;
    }
    if (n + 1 < outSize && n < kFaceMax) out[n++] = char(c);
  }
  while (n > 0 && out[n - 1] == ' ') --n;
  out[n] = 0;
}

int16_t Wp5StreamOpen(HFILE file, int16_t formatId, LPCSTR, VWOPENINFO* info, HPROC proc) {
  WP5PROC* p = VwProc<WP5PROC>(proc);
  if (!p) return VWERR_NOMEMORY;
  p->work.file = file;
  if (info) {
    info->kind = VWKIND_WP;
    info->charset = VWCHARSET_ANSI;
    std::memset(info->name, 0, sizeof info->name);
    std::strcpy(info->name, formatId == FIID_WP50 ? kFormats[0].name : kFormats[1].name);
  }
  p->work.namedAllocated = p->work.graphicsAllocated = 0;
  p->work.namedCount = p->work.graphicsCount = 0;
  p->work.keptTabSetAt = 0;
  p->work.keptTabSetLength = 0;
  VXBUFFER* vx = &p->frame.stream;
  VXSEEK(vx, 4, 0);
  std::memset(&p->spot, 0, sizeof p->spot);
  Wp5Defaults(&p->spot.fmt);
  p->spot.position = int32_t(READDWORDLE(vx));
  VXSEEK(vx, 12, 0);
  return READWORDLE(vx) != 0 ? VWERR_PROTECTED : VWERR_OK;
}

int16_t Wp5StreamSection(HFILE, HPROC proc) {
  WP5PROC* p = VwProc<WP5PROC>(proc);
  if (!p) return 0;
  VXBUFFER* vx = &p->frame.stream;
  WP5FORMAT& s = p->spot.fmt;
  Wp5Put<SORTN_PUTSECTIONTYPE>(p, int16_t(CHSEC_WP));
  FreeTables(p->work);

  int32_t fontList = 0, facePool = 0, graphics = 0, namedBlocks = 0;
  uint32_t fontLength = 0;
  bool initial = false, fonts = false, pool = false;
  int32_t block = 16;
  // A chain of index blocks that loops back on itself ends after as many blocks as the file
  // could hold.
  for (int guard = 0; guard < 65536; ++guard) {
    if (!Wp5Seek(vx, block)) break;
    if (int16_t(READWORDLE(vx)) != kIndexBlock) break;
    READWORDLE(vx);
    READWORDLE(vx);
    int32_t next = int32_t(READDWORDLE(vx));
    for (int e = 0; e < 4; ++e) {
      uint16_t type = READWORDLE(vx);
      uint32_t length = READDWORDLE(vx);
      int32_t offset = int32_t(READDWORDLE(vx));
      switch (type) {
        case 2:
        case 15: fontList = offset, fontLength = length, fonts = true; break;
        case 3:
          initial = true;
          s.subdocState = WP5SUB_INITIAL;
          s.bytesLeft = int32_t(length);
          s.savedDocPtr = offset;
          break;
        case 7: facePool = offset, pool = true; break;
        case 8:
          if ((length & 0xFFFF) == 2 && !graphics) graphics = offset;
          break;
        case 21: namedBlocks = offset; break;
        default: break;
      }
    }
    if (next == 0 || next == block) break;
    block = next;
  }

  if (graphics) ReadGraphics(p, graphics);
  if (fonts && pool) ReadFonts(p, fontList, fontLength, facePool);
  if (namedBlocks && !ReadNamedBlocks(p, namedBlocks)) {
    Wp5Seek(vx, p->spot.position);
    return 0;
  }
  if (initial) {
    int32_t t = p->spot.position;
    p->spot.position = s.savedDocPtr;
    s.savedDocPtr = t;
  }
  Wp5Seek(vx, p->spot.position);
  return 0;
}

void Wp5StreamClose(HFILE, HPROC proc) {
  WP5PROC* p = VwProc<WP5PROC>(proc);
  if (p) FreeTables(p->work);
}

extern const VWREADERDESC VwReaderDesc = {
    .spotSize = sizeof(WP5SPOT),
    .dynamicSize = offsetof(WP5PROC, frame),
    .procSize = sizeof(WP5PROC),
    .staticSize = 259,
    .filterLevel = VWFILTERLEVEL_350,
    .formats = kFormats,
    .formatCount = 2,
    .date = "Aug  6 1993",
    .time = "16:02:58",
    .streamOpen = Wp5StreamOpen,
    .streamSection = Wp5StreamSection,
    .streamRead = Wp5StreamRead,
    .streamClose = Wp5StreamClose,
};
