// Open, the style sheet and its cache, the font table, close, and the reader's description.
#include <cstring>

#include "mswfonts.h"
#include "rdmsw.h"

namespace {

// Opens a document by reading its 128-byte header into the work record, reports its fonts, and
// gives back the style sheet and cache on close. MswStreamOpen has to run first, since it clears
// the work record and puts the spot at the start of the text. LoadStyleSheet notes only where each
// style's records lie; MswLoadStyleProps copies them into a growing cache on first use, and
// MswStyleRecord hands out pointers into that cache.
const VWFORMATENTRY kFormats[] = {
    {FIID_WORD4, VWKIND_WP, "Microsoft Word 4"},
    {FIID_WINWRITE, VWKIND_WP, "Microsoft Windows Write"},
    {FIID_WORD5, VWKIND_WP, "Microsoft Word 5"},
    {FIID_WORD6, VWKIND_WP, "Microsoft Word 6"},
};

uint16_t Word(const uint8_t* b) { return FETCHWORD(b); }

void FreeCache(MSWWORK& w) {
  if (w.cacheHandle) {
    GlobalUnlock(w.cacheHandle);
    GlobalFree(w.cacheHandle);
  }
  w.cacheHandle = 0;
  w.cache = nullptr;
  w.cacheCapacity = w.cacheUsed = 0;
}

// Adds 1024 bytes per call and refuses to pass 0xFFFF, so the cache stops at 63 steps, 64512
// bytes. The block may move, which is why styles keep offsets into it and not pointers.
int GrowStyleCache(MSWWORK& w) {
  uint32_t capacity = w.cacheCapacity + 1024;
  if (capacity > 0xFFFF) return 0;
  if (!w.cacheHandle) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, capacity);
    if (!h) return 0;
    void* mem = GlobalLock(h);
    if (!mem) {
      GlobalFree(h);
      return 0;
    }
    w.cacheHandle = h;
    w.cache = static_cast<uint8_t*>(mem);
  } else {
    GlobalUnlock(w.cacheHandle);
    HGLOBAL h = GlobalReAlloc(w.cacheHandle, capacity, GMEM_MOVEABLE);
    if (h) w.cacheHandle = h;
    // The lock is taken again even when the reallocation failed, because the old block and its
    // contents are still in use at the old capacity.
    w.cache = static_cast<uint8_t*>(GlobalLock(w.cacheHandle));
    if (!h || !w.cache) return 0;
  }
  w.cacheCapacity = capacity;
  return 1;
}

// The style sheet lies beside the document under the base name its header gives, never in the
// current directory.
void LoadStyleSheet(MSWPROC* p) {
  MSWWORK& w = p->work;
  std::memset(w.styles, 0, sizeof w.styles);
  const char* base = w.styleName + std::strlen(w.styleName);
  while (base > w.styleName && base[-1] != '\\' && base[-1] != '/' && base[-1] != ':') --base;
  if (!*base || !p->frame.directory[0]) return;
  char path[PLX_MAXPATH];
  size_t dl = std::strlen(p->frame.directory), bl = std::strlen(base);
  // The 2 leaves room for a separator and the closing zero.
  if (dl + bl + 2 > sizeof path) return;
  std::memcpy(path, p->frame.directory, dl);
  if (path[dl - 1] != '/' && path[dl - 1] != '\\') path[dl++] = '/';
  std::memcpy(path + dl, base, bl + 1);
  w.styleFile = VXBLOCKOPEN(path, nullptr, VXACCESS_READ);
  if (w.styleFile == HFILE_ERROR) return;

  uint8_t head[MSW_PAGE];
  MswReadAt(w.styleFile, 0, head, sizeof head);
  uint32_t textEnd = FETCHDWORD(head + 14);
  uint32_t firstPara = Word(head + 18), endPage = Word(head + 22);
  // Rounds the text end up to a page: an end of 1000 gives page 8, the first page of character
  // runs.
  uint32_t firstChar = uint32_t((uint64_t(textEnd) + 127) / 128);
  uint8_t codes[MSW_STYLES] = {};
  // The entries are 32 bytes long, four to a page, and fill the pages from 1 up to firstChar. With
  // firstChar 8 there are 28.
  uint32_t entries = firstChar > 1 ? (firstChar - 1) * 4 : 0;
  for (uint32_t k = 0; k < entries && k < MSW_STYLES; ++k) {
    uint8_t c = 0;
    MswReadAt(w.styleFile, 128 + 32 * k, &c, 1);
    codes[k] = c;
  }
  uint8_t page[MSW_PAGE];
  for (uint32_t pg = firstChar; pg < endPage; ++pg) {
    MswReadAt(w.styleFile, pg * MSW_PAGE, page, sizeof page);
    int n = page[127] > 20 ? 20 : page[127];
    // Character pages come first; from firstPara on, the same entry layout describes paragraph
    // runs.
    bool chars = pg < firstPara;
    for (int i = 0; i < n; ++i) {
      uint32_t end = FETCHDWORD(page + 4 + 6 * i);
      int16_t off = int16_t(Word(page + 8 + 6 * i));
      if (off <= 0 || 4 + off >= MSW_PAGE) continue;
      uint8_t count = page[4 + off];
      if (!count) continue;
      // A run ending before the first entry belongs to none.
      if (end < 160) continue;
      // Turns a run's end into the number of the entry it closes: the entry at 128 ends at 160,
      // and 160 / 32 - 5 = 0; an end of 224 gives 2.
      uint32_t k = end / 32 - 5;
      if (k >= MSW_STYLES) continue;
      uint8_t s = codes[k];
      if (s >= MSW_STYLES) continue;
      MSWSTYLE& st = w.styles[s];
      uint32_t pos = pg * MSW_PAGE + uint32_t(off) + 4;
      if (chars) {
        // The first record found for a style wins; later runs with the same code leave it alone.
        if (!st.charPos && !st.charCount) st.charPos = pos, st.charCount = count;
      } else if (!st.paraPos && !st.paraCount) {
        st.paraPos = pos, st.paraCount = count;
      }
    }
  }
}

// A count that is not 0 marks a record still to be loaded. Clearing it after the copy marks the
// record as cached, so a second call does nothing.
bool LoadOne(MSWWORK& w, uint32_t& pos, uint32_t& bytes, uint8_t& count) {
  if (!count || !pos) return true;
  // The count byte is stored too, since readers of the record take its length from there.
  uint32_t need = uint32_t(count) + 1;
  while (w.cacheCapacity < w.cacheUsed + need + 1) {
    if (!GrowStyleCache(w)) return false;
  }
  MswReadAt(w.styleFile, pos, w.cache + w.cacheUsed, need);
  bytes = w.cacheUsed;
  w.cacheUsed += need;
  count = 0;
  return true;
}

int16_t MswStreamOpen(HFILE file, int16_t formatId, LPCSTR, VWOPENINFO* info, HPROC proc) {
  MSWPROC* p = VwProc<MSWPROC>(proc);
  if (!p) return VWERR_NOMEMORY;
  MSWWORK& w = p->work;
  std::memset(&w, 0, sizeof w);
  std::memset(&p->spot, 0, sizeof p->spot);
  switch (formatId) {
    case FIID_WINWRITE: w.version = MSWV_WRITE; break;
    case FIID_WORD5: w.version = MSWV_WORD5; break;
    case FIID_WORD6: w.version = MSWV_WORD6; break;
    default: w.version = MSWV_WORD4; break;
  }
  if (info) {
    info->kind = VWKIND_WP;
    info->charset = w.version == MSWV_WRITE ? VWCHARSET_ANSI : VWCHARSET_PC;
    std::memset(info->name, 0, sizeof info->name);
    // The version number indexes kFormats, so the order of that table has to follow the MSWV_
    // values.
    std::strcpy(info->name, kFormats[w.version].name);
  }
  // The cleared record holds 0 here, which MswStreamClose would take for an open file, so the
  // marker is set before the first early return.
  w.styleFile = HFILE_ERROR;
  w.file = file;
  p->frame.stream.handle = int16_t(file);

  uint8_t head[MSW_PAGE];
  MswReadAt(file, 0, head, sizeof head);
  if (w.version == MSWV_WORD6 && Word(head + 12) != 0) return VWERR_PROTECTED;

  int32_t size = -1;
  if (VXBLOCKSEEK(file, 0, 2) == 0) size = VXBLOCKTELL(file);
  w.fileSize = size > 0 ? uint32_t(size) : 0;
  // The text lies between 128 and the stored end, and never past the file.
  uint32_t end = FETCHDWORD(head + 14);
  if (end > w.fileSize) end = w.fileSize;
  // With an unknown file size the end also becomes 128, and the first read finds the text already
  // finished.
  if (end < 128) end = 128;
  w.textEnd = end;
  // Uses the stored end, not the clamped one, because the run pages follow the text by that value.
  // The 64-bit sum keeps a huge end from wrapping.
  p->spot.charPage = uint16_t((uint64_t(FETCHDWORD(head + 14)) + 127) / 128);
  w.firstParaPage = Word(head + 18);
  p->spot.paraPage = w.firstParaPage;
  w.sectionPage = Word(head + 24);
  w.pageTable = Word(head + 26);
  w.left = 1440;
  w.width = 8640;
  w.sectionEnd = w.textEnd;
  w.sectionProps = 0xFFFFFFFF;
  // Equal page numbers mean that there is no section table, and sectionEntry stays 0. Otherwise
  // the entries start 4 bytes into the section page.
  if (w.sectionPage != w.pageTable) p->spot.sectionEntry = uint32_t(w.sectionPage) * MSW_PAGE + 4;
  w.fontPage = Word(head + 28);
  std::memcpy(w.styleName, head + 30, 64);
  w.styleName[64] = 0;
  w.pageCount = Word(head + 96);
  w.fontAfter = Word(head + 120);
  p->spot.blockPos = 128;
  w.rowAlign = SOALIGN_LEFT;
  w.chars.cur = w.paras.cur = -1;
  MswDefaultParas(&w.sentParas);
  LoadStyleSheet(p);
  return VWERR_OK;
}

// Write: the font table's entries, a page boundary skipped where a size word says the page
// holds no more. The table ends with the file, or at a size that stays out of range.
void WriteFonts(MSWPROC* p) {
  MSWWORK& w = p->work;
  VXBUFFER* vx = &p->frame.stream;
  if (w.fontPage >= w.pageCount) return;
  if (VXSEEK(vx, int32_t(uint32_t(w.fontPage) * MSW_PAGE), 0) != 0) return;
  uint16_t count = READWORDLE(vx);
  for (uint16_t i = 0; i < count; ++i) {
    if (uint32_t(VXTELL(vx)) + 2 > w.fileSize) break;
    uint16_t size = READWORDLE(vx);
    if (size >= 255) {
      int32_t at = VXTELL(vx);
      // Rounds up to the next page start: 1000 goes to 1024, while 1024 stays where it is.
      int32_t next = (at + MSW_PAGE - 1) / MSW_PAGE * MSW_PAGE;
      if (uint32_t(next) + 2 > w.fileSize || VXSEEK(vx, next, 0) != 0) break;
      size = READWORDLE(vx);
      if (size >= 255 || size == 0) break;
    }
    if (size == 0) break;
    int family = VxGetByte(vx);
    if (family < 0) break;
    size_t n = 0;
    bool ended = false;
    // The size includes the family byte, so a size of 8 leaves 7 name bytes. All of them are read,
    // even after a zero, to reach the next entry.
    for (uint16_t k = 0; k + 1 < size; ++k) {
      int c = VxGetByte(vx);
      if (c < 0) break;
      if (c == 0) ended = true;
      if (!ended && n < MSW_FONTNAME) w.fontName[n++] = char(c);
    }
    w.fontName[n] = 0;
    MswPut<SORTN_PUTFONTTABLEENTRY>(p, int32_t(i), uint16_t(family), LPCSTR(w.fontName));
  }
}

void Word6Fonts(MSWPROC* p) {
  MSWWORK& w = p->work;
  VXBUFFER* vx = &p->frame.stream;
  uint16_t bound = w.fontPage;
  // There must be at least one page between fontAfter and fontPage, or the document has no font
  // list of its own.
  if (!(int32_t(bound) - 1 > int32_t(w.fontAfter))) return;
  uint32_t q = w.fontAfter;
  if (VXSEEK(vx, int32_t((q + 1) * MSW_PAGE + 2), 0) != 0) return;
  uint16_t count = READWORDLE(vx);
  READWORDLE(vx);
  for (uint16_t i = 0; i < count; ++i) {
    if (uint32_t(VXTELL(vx)) + 2 > w.fileSize) break;
    uint16_t number = READWORDLE(vx);
    size_t n = 0;
    for (;;) {
      int c = VxGetByte(vx);
      if (c < 0 || c == 0xFF) break;
      if (c == '_') c = ' ';
      // Digits after the first character are dropped, so "TMSRMN12" is reported as "TMSRMN"; a
      // leading digit is kept.
      if (c >= '0' && c <= '9' && n != 0) continue;
      if (c == 0) break;
      if (n < MSW_FONTNAME) w.fontName[n++] = char(c);
    }
    w.fontName[n] = 0;
    MswPut<SORTN_PUTFONTTABLEENTRY>(p, int32_t(number), uint16_t(SOFAMILY_DONTCARE), LPCSTR(w.fontName));
  }
}

int16_t MswStreamSection(HFILE, HPROC proc) {
  MSWPROC* p = VwProc<MSWPROC>(proc);
  if (!p) return 0;
  MswPut<SORTN_PUTSECTIONTYPE>(p, int16_t(CHSEC_WP));
  MswPut<SORTN_STARTFONTTABLE>(p);
  switch (p->work.version) {
    case MSWV_WRITE: WriteFonts(p); break;
    case MSWV_WORD6: Word6Fonts(p); break;
    default:
      MswPutBuiltinFonts(&p->frame);
      break;
  }
  MswPut<SORTN_ENDFONTTABLE>(p);
  return 0;
}

int16_t MswStreamTell(HFILE, HPROC) { return 0; }

// Takes over the handle only. No file position is restored, because MswStreamRead works out its
// position from the spot.
int16_t MswStreamSeek(HFILE file, HPROC proc) {
  MSWPROC* p = VwProc<MSWPROC>(proc);
  if (!p) return -1;
  p->work.file = file;
  p->frame.stream.handle = int16_t(file);
  return 0;
}

void MswStreamClose(HFILE, HPROC proc) {
  MSWPROC* p = VwProc<MSWPROC>(proc);
  if (!p) return;
  if (p->work.styleFile != HFILE_ERROR) VXBLOCKCLOSE(p->work.styleFile);
  p->work.styleFile = HFILE_ERROR;
  FreeCache(p->work);
}

}  // namespace

// Loads both kinds whichever was asked for. If the cache cannot grow, the style is wiped, so later
// calls answer 0 without trying again.
int MswLoadStyleProps(MSWPROC* p, int s, int kind) {
  if (s < 0 || s >= MSW_STYLES) return 0;
  MSWWORK& w = p->work;
  MSWSTYLE& st = w.styles[s];
  if (!LoadOne(w, st.charPos, st.charBytes, st.charCount) ||
      !LoadOne(w, st.paraPos, st.paraBytes, st.paraCount)) {
    st = MSWSTYLE{};
    return 0;
  }
  return kind == 1 ? st.charPos != 0 : st.paraPos != 0;
}

// The pointer holds only until the cache grows, so use it before loading another style.
const uint8_t* MswStyleRecord(MSWPROC* p, int s, int kind) {
  if (s < 0 || s >= MSW_STYLES || !p->work.cache) return nullptr;
  const MSWSTYLE& st = p->work.styles[s];
  if (kind == 1) return st.charPos && !st.charCount ? p->work.cache + st.charBytes : nullptr;
  return st.paraPos && !st.paraCount ? p->work.cache + st.paraBytes : nullptr;
}

// formatCount has to match the number of entries in kFormats.
extern const VWREADERDESC VwReaderDesc = {
    .spotSize = sizeof(MSWSPOT),
    .dynamicSize = offsetof(MSWPROC, frame),
    .procSize = sizeof(MSWPROC),
    .staticSize = 256,
    .filterLevel = VWFILTERLEVEL_350,
    .formats = kFormats,
    .formatCount = 4,
    .date = "Aug 12 1993",
    .time = "11:58:17",
    .streamOpen = MswStreamOpen,
    .streamSection = MswStreamSection,
    .streamRead = MswStreamRead,
    .streamTell = MswStreamTell,
    .streamSeek = MswStreamSeek,
    .streamClose = MswStreamClose,
};
