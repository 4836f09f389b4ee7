// The container: header, directory, stream indexes, the page walk that finds the stories, the
// record chains that hold their text, and the style sheet.
//
// Every walk over links taken from the file is bounded by the number of things it can visit
// (the stream's entries, the page's items), so links that form a loop are damage, not a hang.
#include <cstring>

#include "rdleg.h"

namespace {

const char kPages[] = "PAGES.!LG";
const char kFonts[] = "FONTS.!LG";
const char kStyles[] = "STYLES.!LG";

BUFWINDOWS* In(LEGPROC* p) { return &p->work.in; }

int Byte(LEGPROC* p) { return BUFGETBYTE(In(p)); }
uint16_t Word(LEGPROC* p) { return BUFGETWORD(In(p)); }
int16_t Int16(LEGPROC* p) { return static_cast<int16_t>(BUFGETWORD(In(p))); }
int32_t Int32(LEGPROC* p) { return static_cast<int32_t>(BUFGETDWORD(In(p))); }

uint16_t WordAt(LEGPROC* p, int64_t at) {
  LegSeek(p, at);
  return Word(p);
}
int16_t Int16At(LEGPROC* p, int64_t at) { return static_cast<int16_t>(WordAt(p, at)); }

// One index entry. An offset below 0 is an empty entry (the file marks them -1).
struct IndexEntry {
  int32_t offset;
  uint16_t length;
  int16_t textLength, prev, next;
  bool Empty() const { return offset < 0; }
};

IndexEntry ReadIndexAt(LEGPROC* p, int64_t at) {
  BUFWINDOWS* in = In(p);
  in->windowSize = LEG_INDEXREADSIZE;
  IndexEntry e{};
  if (LegSeek(p, at + 2)) {
    e.offset = Int32(p);
    e.length = Word(p);
    Word(p);
    e.textLength = Int16(p);
    e.prev = Int16(p);
    e.next = Int16(p);
  } else {
    e.offset = -1;
  }
  in->windowSize = LEG_READSIZE;
  return e;
}

IndexEntry ReadIndex(LEGPROC* p, const LEGSTREAM& s, int i) {
  return ReadIndexAt(p, int64_t(s.offset) + int64_t(i) * p->work.indexSize);
}

// n consecutive index entries from entry first: offset and record length of each, read at the
// full read size (a seek inside the buffered window only moves in it).
void ReadIndexRun(LEGPROC* p, const LEGSTREAM& s, int first, int n, IndexEntry* out) {
  int64_t at = int64_t(s.offset) + int64_t(first) * p->work.indexSize;
  for (int k = 0; k < n; ++k, at += p->work.indexSize) {
    out[k] = IndexEntry{};
    out[k].offset = -1;
    if (!LegSeek(p, at + 2)) continue;
    out[k].offset = Int32(p);
    out[k].length = Word(p);
  }
}

int64_t DataArea(const LEGPROC* p, const LEGSTREAM& s) {
  return int64_t(s.offset) + int64_t(s.entries) * p->work.indexSize;
}

int64_t DirEntry(const LEGPROC* p, int k) { return p->work.dirStart + int64_t(k) * p->work.entrySize; }

bool InDirectory(const LEGPROC* p, int k) { return k >= 0 && p->work.dirCount > k; }

// The entry's name equals name, its NUL included.
bool NameIs(LEGPROC* p, int k, const char* name) {
  if (!LegSeek(p, DirEntry(p, k))) return false;
  for (size_t i = 0, n = std::strlen(name); i <= n; ++i)
    if (Byte(p) != static_cast<uint8_t>(name[i])) return false;
  return true;
}

// "WORK", four bytes that are not NUL, ".!LG" and NUL.
bool IsTextStreamName(LEGPROC* p, int k) {
  if (!LegSeek(p, DirEntry(p, k))) return false;
  uint8_t b[13];
  for (uint8_t& c : b) {
    int v = Byte(p);
    if (v < 0) return false;
    c = static_cast<uint8_t>(v);
  }
  if (std::memcmp(b, "WORK", 4) != 0 || std::memcmp(b + 8, ".!LG", 5) != 0) return false;
  for (int i = 4; i < 8; ++i)
    if (b[i] == 0) return false;
  return true;
}

LEGSTREAM ReadStream(LEGPROC* p, int k) {
  LEGSTREAM s;
  int64_t at = DirEntry(p, k);
  LegSeek(p, at + 26);
  s.offset = Int32(p);
  LegSeek(p, at + 34);
  s.length = Int32(p);
  LegSeek(p, at + 40);
  s.entries = Int16(p);
  return s;
}

// The fields of a page item the story search tests.
struct Item {
  int16_t kind = 0, word18 = 0, word66 = 0, stream = 0;
  bool IsText() const {
    return (kind == 1 || kind == 2) && word18 == -1 && stream != 0 && (word66 == 0 || word66 == 3);
  }
};

Item ReadItem(LEGPROC* p, int64_t at) {
  Item it;
  it.kind = Int16At(p, at + 10);
  it.word18 = Int16At(p, at + 18);
  it.word66 = Int16At(p, at + 66);
  it.stream = Int16At(p, at + 68);
  return it;
}

bool EndsInStream(const IndexEntry& e, const LEGSPOT& s) {
  return int64_t(e.offset) + e.length <= s.streamLength;
}

// Steps 6 to 10 of the story search for the text item found: the stream, its chain checked
// both ways, positioned at the head record's first byte.
int16_t EnterStory(LEGPROC* p, int64_t itemAt, int16_t streamIndex) {
  LEGSPOT& s = p->spot;
  LegSeek(p, itemAt + 70);
  if (Int32(p) != 0 || !IsTextStreamName(p, streamIndex)) return LEG_DAMAGED;
  LEGSTREAM st = ReadStream(p, streamIndex);
  s.streamOffset = st.offset;
  s.streamLength = st.length;
  s.streamEntries = st.entries;
  int64_t split = DataArea(p, st);
  // An offset the file cannot hold leaves the split where no text can be read.
  s.split = split >= 0 && split < LEG_NOSPLIT ? static_cast<int32_t>(split) : LEG_NOSPLIT;
  In(p)->split = s.split;

  // The first record in use from entry 1 on.
  int found = 1;
  IndexEntry e{};
  for (int64_t at = int64_t(st.offset) + p->work.indexSize;; ++found, at += LEG_INDEXENTRY) {
    if (found >= st.entries) return LEG_DAMAGED;
    e = ReadIndexAt(p, at);
    if (!e.Empty()) break;
  }
  if (!EndsInStream(e, s)) return LEG_DAMAGED;

  // Forward: each record names the one before it.
  int from = found, steps = 0;
  for (int i = e.next; i > 0;) {
    if (++steps > st.entries || i >= st.entries) return LEG_DAMAGED;
    IndexEntry f = ReadIndex(p, st, i);
    if (f.Empty() || !EndsInStream(f, s) || f.prev != from) return LEG_DAMAGED;
    from = i;
    i = f.next;
  }
  // Backward to the head: each record names the one after it.
  int cur = found;
  steps = 0;
  while (e.prev > 0) {
    int i = e.prev;
    if (++steps > st.entries || i >= st.entries) return LEG_DAMAGED;
    IndexEntry b = ReadIndex(p, st, i);
    if (b.Empty() || !EndsInStream(b, s) || b.next != cur) return LEG_DAMAGED;
    cur = i;
    e = b;
  }
  s.nextRecord = e.next;
  s.bytesRead = 0;
  s.textLength = e.textLength;
  LegSeek(p, int64_t(s.split) + e.offset + 8);
  return LEG_STORY;
}

// The record after the current one that holds text: positioned after its first byte, which
// is answered; -1 at the end of the chain.
int NextRecord(LEGPROC* p) {
  LEGSPOT& s = p->spot;
  LEGSTREAM st{s.streamOffset, s.streamLength, s.streamEntries};
  // The chain was checked when the story was entered; the bound only keeps a file that
  // changed since from looping.
  for (int steps = 0; s.nextRecord > 0 && s.nextRecord < st.entries && steps <= st.entries; ++steps) {
    IndexEntry e = ReadIndex(p, st, s.nextRecord);
    s.textLength = e.textLength;
    s.nextRecord = e.next;
    LegSeek(p, int64_t(s.split) + e.offset + 8);
    s.bytesRead = 0;
    if (s.textLength < 1) continue;
    s.bytesRead = 1;
    return BUFGETBYTE(In(p));
  }
  s.nextRecord = 0;
  return -1;
}

}  // namespace

bool LegSeek(LEGPROC* p, int64_t offset) {
  BUFWINDOWS* in = In(p);
  if (offset < 0 || offset > INT32_MAX) {
    // Past anything the file can hold: the next bytes read as the end of the input.
    BUFSEEK(in, 0, 2);
    return false;
  }
  return BUFSEEK(in, static_cast<int32_t>(offset), 0) == 0;
}

int LegGetTextByte(LEGPROC* p) {
  LEGSPOT& s = p->spot;
  if (s.bytesRead < s.textLength) {
    ++s.bytesRead;
    return BUFGETBYTE(In(p));
  }
  return NextRecord(p);
}

void LegPutBack(LEGPROC* p, int c) {
  BUFWINDOWS* in = In(p);
  if (c < 0 || in->remaining >= in->valid) return;
  ++in->remaining;
  --in->next;
  --p->spot.bytesRead;
}

int16_t LegNextStory(LEGPROC* p) {
  LEGSPOT& s = p->spot;
  LEGWORK& w = p->work;
  if (s.storyCounter < LEG_STYLES) ++s.storyCounter;
  if (s.storyCounter >= LEG_STYLES) return LEG_NOSTORY;

  Item cand;  // no text item yet
  int64_t candAt = 0;
  int pageSteps = 0, itemSteps = 0;
  for (;;) {
    if (s.nextItem == -1) {
      if (s.lastPage == -1) return LEG_NOSTORY;
      if (++pageSteps > w.pages.entries || s.pageIndex < 0 || s.pageIndex >= w.pages.entries)
        return LEG_DAMAGED;
      IndexEntry page = ReadIndex(p, w.pages, s.pageIndex);
      if (page.Empty()) return LEG_DAMAGED;
      int64_t base = DataArea(p, w.pages) + page.offset + 8;
      if (base > INT32_MAX) return LEG_DAMAGED;
      s.itemBase = static_cast<int32_t>(base);
      cand = ReadItem(p, base);
      int16_t nextPage = Int16At(p, base + 28);
      int16_t marker = Int16At(p, base + 30);
      if (marker != -1 && (nextPage < 0 || nextPage >= w.pages.entries)) return LEG_DAMAGED;
      s.pageIndex = nextPage;
      s.lastPage = marker;
      s.nextItem = Int16At(p, base + 34);
      s.itemCount = Int16At(p, base + 44);
      if (s.nextItem < -1 || s.itemCount <= s.nextItem) return LEG_DAMAGED;
      if (!InDirectory(p, cand.stream)) return LEG_DAMAGED;
      candAt = base;
      itemSteps = 0;
    }
    while (!cand.IsText() && s.nextItem != -1) {
      if (++itemSteps > s.itemCount) return LEG_DAMAGED;
      candAt = s.itemBase + int64_t(w.itemSize) * s.nextItem;
      cand = ReadItem(p, candAt);
      s.nextItem = Int16At(p, candAt + 30);
      if (s.nextItem < -1 || s.itemCount <= s.nextItem) return LEG_DAMAGED;
      if (!InDirectory(p, cand.stream)) return LEG_DAMAGED;
    }
    if (cand.IsText()) return EnterStory(p, candAt, cand.stream);
  }
}

bool LegHasStyle(const LEGPROC* p, int n) { return n >= 0 && n < LEG_STYLES && p->work.styleOffset[n] >= 0; }

void LegApplyStyle(LEGPROC* p) {
  LEGSPOT& s = p->spot;
  LEGWORK& w = p->work;
  w.applied = s.style;
  if (!LegHasStyle(p, s.style)) return;
  int32_t pos = BUFTELL(In(p));
  uint8_t c[240] = {};
  LegSeek(p, int64_t(w.stylesData) + w.styleOffset[s.style] + 8);
  for (uint8_t& b : c) {
    int v = Byte(p);
    b = v < 0 ? 0 : static_cast<uint8_t>(v);
  }
  auto word = [&c](int at) { return static_cast<int16_t>(c[at] | c[at + 1] << 8); };
  LEGSTYLEVALUES& v = w.sv;
  v.attrs = 0;
  if (word(29) >= 700) v.attrs |= LEGA_BOLD;
  if ((c[31] & 3) == 2) v.attrs |= LEGA_UNDERLINE;
  if ((c[31] & 3) == 3) v.attrs |= LEGA_DUNDERLINE;
  if (((c[31] >> 3) & 3) == 2) v.attrs |= LEGA_ITALIC;
  if (c[32] & 0x10) v.attrs |= LEGA_STRIKEOUT;
  v.height = static_cast<int16_t>(word(25) / 5);
  v.lineSpacing = static_cast<int16_t>(c[27] * 2);
  static const int16_t kAlign[] = {SOALIGN_LEFT, SOALIGN_RIGHT, SOALIGN_JUSTIFY, SOALIGN_CENTER};
  v.align = kAlign[(c[57] >> 4) & 3];
  v.spaceBefore = int32_t(word(61)) * 2;
  v.spaceAfter = int32_t(word(63)) * 2;
  v.leftIndent = word(65);
  v.rightIndent = word(67);
  v.firstIndent = word(69);
  v.font = c[33];
  int at = w.styleLength[s.style] == 239 ? 112 : 113;
  int n = 0;
  for (; n < LEG_MAXTABS; ++n, at += 4) {
    uint16_t pos16 = static_cast<uint16_t>(c[at] | c[at + 1] << 8);
    if (pos16 == 0) break;
    v.tabPos[n] = pos16;
    v.tabKind[n] = c[at + 2];
  }
  v.tabPos[n] = -1;
  v.tabKind[n] = 0;
  s.effective = static_cast<uint8_t>((s.mask & s.effective) | (~s.mask & v.attrs));
  LegSeek(p, pos);
}

int16_t LegOpen(LEGPROC* p) {
  LEGSPOT& s = p->spot;
  LEGWORK& w = p->work;
  BUFWINDOWS* in = In(p);
  in->windowSize = LEG_READSIZE;
  s.split = in->split = LEG_NOSPLIT;
  s.superDepth = s.subDepth = 0;
  s.toggles = s.mask = s.effective = 0;
  s.localAlign = SOALIGN_LEFT;
  s.localHeight = 24;  // in force from the start: text without a height code is 12 point

  LegSeek(p, 3);
  int kind = Byte(p);
  LegSeek(p, 7);
  int version = Byte(p);
  if (kind == 'E' && (version == '4' || version == '3')) {
    w.itemSize = 92;
  } else if (kind == 'V' && version == '5') {
    w.itemSize = 108;
  } else {
    return VWERR_NOTMINE;
  }

  w.dirStart = int32_t(WordAt(p, 13)) + 15;
  w.entrySize = WordAt(p, 15);
  w.indexSize = WordAt(p, 19);
  int16_t pagesDir = Int16At(p, 48);
  int16_t firstPage = Int16At(p, 50);  // the low half of a 32-bit index
  int16_t fontsDir = Int16At(p, 104);
  LegSeek(p, 220);
  s.localFont = static_cast<int16_t>(Byte(p) & 0xFF);
  w.fontOffsetsIndex = WordAt(p, 225);
  w.fontNamesIndex = WordAt(p, 231);
  LegSeek(p, 271);
  int headerStyle = Byte(p) & 0xFF;
  int16_t dirSize = Int16At(p, 510);
  if (w.entrySize == 0) return VWERR_NOTMINE;
  w.dirCount = int32_t(dirSize) / int32_t(w.entrySize);

  // The pages and the first story.
  if (!InDirectory(p, pagesDir) || !NameIs(p, pagesDir, kPages)) return VWERR_NOTMINE;
  w.pages = ReadStream(p, pagesDir);
  if (firstPage < 0 || w.pages.entries <= firstPage) return VWERR_NOTMINE;
  IndexEntry first = ReadIndex(p, w.pages, firstPage);
  if (first.Empty()) return VWERR_NOTMINE;
  int64_t item0 = DataArea(p, w.pages) + first.offset + 8;
  uint16_t layoutIndex = WordAt(p, item0);
  w.pageWidth = int32_t(WordAt(p, item0 + 6)) + 1;
  s.pageIndex = firstPage;
  s.lastPage = 0;
  s.nextItem = -1;
  s.storyCounter = -1;
  if (LegNextStory(p) != LEG_STORY) return VWERR_NOTMINE;
  int32_t storyStart = BUFTELL(in);
  w.leftMargin = w.rightMargin = 720;
  w.rightEdge = w.pageWidth - 720;

  if (!InDirectory(p, fontsDir) || !NameIs(p, fontsDir, kFonts)) return VWERR_NOTMINE;
  w.fonts = ReadStream(p, fontsDir);

  int stylesDir = 0;
  while (stylesDir < w.dirCount && !NameIs(p, stylesDir, kStyles)) ++stylesDir;
  if (stylesDir >= w.dirCount) return VWERR_NOTMINE;
  w.styles = ReadStream(p, stylesDir);
  int64_t stylesData = DataArea(p, w.styles);
  if (stylesData < 0 || stylesData > INT32_MAX) return VWERR_NOTMINE;
  w.stylesData = static_cast<int32_t>(stylesData);

  // The style sheet, its index read 16 entries at a time.
  for (int i = 0; i < LEG_STYLES; ++i) w.styleOffset[i] = -1;
  int defaultStyle = -1;
  for (int batch = 2; batch < w.styles.entries; batch += 16) {
    IndexEntry e[16];
    int n = w.styles.entries - batch < 16 ? w.styles.entries - batch : 16;
    ReadIndexRun(p, w.styles, batch, n, e);
    for (int k = 0; k < n; ++k) {
      if ((e[k].length == 240 || e[k].length == 239) && e[k].offset >= 0 && e[k].offset <= 0xFFFF) {
        LegSeek(p, int64_t(w.stylesData) + e[k].offset + 8);
        int number = Byte(p) & 0xFF;
        w.styleOffset[number] = e[k].offset;
        w.styleLength[number] = e[k].length;
        // The header's number counts only when a style has it: another would load nothing.
        if (defaultStyle < 0)
          defaultStyle = number;
        else if (headerStyle != 0 && LegHasStyle(p, headerStyle))
          defaultStyle = headerStyle;
      } else if (batch + k == layoutIndex && e[k].length == 95 && !e[k].Empty()) {
        int64_t at = int64_t(w.stylesData) + e[k].offset + 8;
        w.leftMargin = Int16At(p, at + 10);
        w.rightMargin = Int16At(p, at + 14);
        w.rightEdge = w.pageWidth - w.rightMargin;
      }
    }
  }
  if (defaultStyle < 0) return VWERR_NOTMINE;
  s.style = static_cast<uint8_t>(defaultStyle);

  // A style code at the very start of the text names the first paragraph's style.
  LegSeek(p, storyStart);
  int c = LegGetTextByte(p);
  if (c == 28) {
    int number = LegGetTextByte(p);
    LegGetTextByte(p);
    if (LegHasStyle(p, number)) s.style = static_cast<uint8_t>(number);
    LegGetTextByte(p);
  } else {
    LegPutBack(p, c);
  }
  LegApplyStyle(p);
  s.position = BUFTELL(in);
  return VWERR_OK;
}
