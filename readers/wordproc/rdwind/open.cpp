// Open (the file information block, the complex part, the bin tables), the style sheet with its
// built-in styles, the section's font table, close and the reader's description.
#include <algorithm>
#include <cstring>

#include "rdwind.h"

namespace {

// Loads a document's tables into a heap WWDOC that later reads draw on, sends the font table to
// the host, and frees the WWDOC at close. OpenDoc takes table offsets and lengths from fixed
// header positions, then builds the styles, the bins, the version 2 section table and the pieces.
// The file size has to be known first, because WwReadAt clamps every read to it. Styles are
// resolved once, base before derived, so reading only copies finished records. Refusals come back
// as negative codes, and WwStreamOpen then frees what was built.
const VWFORMATENTRY kFormats[] = {
    {FIID_WINWORD1, VWKIND_WP, "Word for Windows 1.0"},
    {FIID_WINWORD2, VWKIND_WP, "Word for Windows 2.0"},
};

// Little-endian values in a table held in memory; bytes past its end read as 0.
uint8_t B(const std::vector<uint8_t>& v, size_t at) { return at < v.size() ? v[at] : 0; }
uint16_t W(const std::vector<uint8_t>& v, size_t at) { return uint16_t(B(v, at) | B(v, at + 1) << 8); }
uint32_t D(const std::vector<uint8_t>& v, size_t at) { return W(v, at) | uint32_t(W(v, at + 2)) << 16; }

std::vector<uint8_t> ReadTable(WWPROC* p, uint32_t offset, uint32_t length) {
  // The length comes from the file, so it is capped at the file size before anything is allocated.
  // The vector then shrinks to the bytes really read, and its size tells callers how much of the
  // table exists.
  std::vector<uint8_t> v(std::min<uint32_t>(length, p->doc->fileSize));
  v.resize(WwReadAt(p, offset, v.data(), v.size()));
  return v;
}

uint16_t HeaderWord(WWPROC* p, uint32_t at) {
  // Bytes that cannot be read stay 0, so a header cut short yields zero offsets and lengths
  // instead of leftovers.
  uint8_t b[2] = {0, 0};
  WwReadAt(p, at, b, 2);
  return uint16_t(b[0] | b[1] << 8);
}
uint32_t HeaderDword(WWPROC* p, uint32_t at) { return HeaderWord(p, at) | uint32_t(HeaderWord(p, at + 2)) << 16; }

// A bin table: n + 1 end positions, then n page numbers; bin i ends at position i + 1.
std::vector<WWBIN> ReadBins(WWPROC* p, uint32_t offset, uint16_t length) {
  std::vector<uint8_t> t = ReadTable(p, offset, length);
  // Each bin takes six bytes, and one extra position leads the table. A length of 16 gives (16 -
  // 4) / 6 = 2 bins: their ends are at 4 and 8, their pages at 12 and 14.
  size_t n = length >= 4 ? (length - 4) / 6 : 0;
  std::vector<WWBIN> bins;
  for (size_t i = 0; i < n; ++i) bins.push_back({D(t, 4 * (i + 1)), W(t, 4 * (n + 1) + 2 * i)});
  return bins;
}

// Changes only what a built-in style sets over the base already in c and pp. Flags are ORed in, so
// inherited ones stay, and a code with no branch here keeps the base unchanged.
void ApplyBuiltIn(unsigned code, WWCHARPROPS& c, WWPARAPROPS& pp) {
  auto tabs = [&](WWTABSTOP a, WWTABSTOP b) {
    pp.tabs[0] = a, pp.tabs[1] = b;
    pp.tabCount = 2;
  };
  if (code == 0 || code == 222 || code == 240 || code == 241) {
    c.font = 2, c.size = 24;
  } else if (code == 224) {
    c.flagsB |= WWB_HIDDEN, c.flagsA |= WWA_BOLD, c.size = 20;
  } else if (code >= 225 && code <= 232) {
    // The indent falls as the code rises: 225 gives (233 - 225) * 720 = 5760 and 232 gives 720.
    pp.left = int16_t((233 - code) * 720), pp.right = 720;
    tabs({8280, 0x80}, {8640, 2});
  } else if (code >= 233 && code <= 239) {
    pp.left = int16_t((240 - code) * 360);
  } else if (code == 242 || code == 243) {
    tabs({4320, 1}, {8640, 2});
  } else if (code == 244) {
    c.size = 18, c.flagsB |= WWB_SUPERSCRIPT;
  } else if (code == 245) {
    c.size = 20;
  } else if (code >= 246 && code <= 250) {
    pp.left = 720, c.size = 20;
    c.flagsA |= code == 249 ? WWA_UNDERLINE : code == 250 ? WWA_BOLD : WWA_ITALIC;
  } else if (code == 251 || code == 252) {
    pp.left = 360, c.size = 24;
    c.flagsA |= code == 251 ? WWA_UNDERLINE : WWA_BOLD;
  } else if (code == 253) {
    pp.before = 120, c.flagsA |= WWA_BOLD, c.font = 2, c.size = 24;
  } else if (code == 254) {
    pp.before = 240, c.flagsA |= WWA_BOLD | WWA_UNDERLINE, c.font = 2, c.size = 24;
  } else if (code == 255) {
    pp.left = 720;
  }
}

// Fills one style from its base, then either the built-in table or the style's own exceptions. The
// tabs go to the pool last, after the recursion has added the base's.
void Resolve(WWPROC* p, unsigned i, int depth) {
  WWDOC& d = *p->doc;
  WWSTYLE& s = d.styles[i];
  if (s.resolved) return;
  // Marked before the recursion, so styles based on each other in a circle end. The inner call
  // finds the mark and uses the default character properties LoadStyleSheet stored.
  s.resolved = 1;
  const WWSTYLE* base = nullptr;
  if (s.base != WW_NOBASE && s.base < d.styles.size() && depth < 256) {
    Resolve(p, s.base, depth + 1);
    base = &d.styles[s.base];
  }
  WWCHARPROPS c = base ? base->chp : WwDefaultChp();
  WWPARAPROPS pp;
  if (base) WwStylePap(d, *base, &pp);
  // Built-in values apply only when both exceptions are absent. The subtraction wraps to a
  // one-byte code: with a standardCount of 34, index 0 is code 222 and index 33 is code 255.
  if (i < d.standardCount && s.chpx == 255 && s.papx == 255) {
    ApplyBuiltIn((i - d.standardCount) & 0xFF, c, pp);
  } else {
    // Exceptions work on the current records; the reading ones are kept aside meanwhile.
    WWCHARPROPS savedChp = d.chp;
    WWPARAPROPS savedPap = d.pap;
    uint8_t savedToggle = d.toggleStyle;
    bool savedReading = d.reading;
    d.reading = false;
    // Toggles read the base style's values here, or this style's own still-default ones when it
    // has no base.
    d.toggleStyle = base ? uint8_t(s.base) : uint8_t(i);
    if (s.chpx != 255) {
      size_t n = std::min<size_t>(B(d.sheet, s.chpx), 21);
      size_t have = s.chpx + 1 < d.sheet.size() ? std::min(n, d.sheet.size() - s.chpx - 1) : 0;
      WwApplyChpx(p, &c, d.sheet.data() + s.chpx + 1, have);
    }
    d.pap = pp;
    if (s.papx != 255) {
      size_t n = B(d.sheet, s.papx);
      // The length byte and seven more bytes come before the sprms. With papx 300 and n = 10 the
      // entry ends at 310, so the sprms are bytes 308 to 310.
      size_t from = size_t(s.papx) + 8;
      size_t to = std::min(size_t(s.papx) + 1 + n, d.sheet.size());
      if (n > 7 && from < to) WwApplySprms(p, d.sheet.data() + from, to - from);
    }
    // The result has to be taken before the next line puts the reader's own records back over it.
    pp = d.pap;
    d.chp = savedChp, d.pap = savedPap, d.toggleStyle = savedToggle, d.reading = savedReading;
  }
  s.chp = c;
  s.pap = pp;
  s.tabIndex = uint32_t(d.tabPool.size());
  d.tabPool.insert(d.tabPool.end(), pp.tabs, pp.tabs + pp.tabCount);
}

// The exception table at offset: each style's entry is a length byte and its bytes; 0xFF is an
// entry without bytes.
void WalkExceptions(WWDOC& d, size_t at, bool chpx) {
  // The table's leading word counts itself, so the entries run from at + 2 to at + length. Styles
  // left over when the entries run out get 255, the mark for no exception.
  size_t end = std::min<size_t>(at + W(d.sheet, at), d.sheet.size());
  size_t pos = at + 2;
  for (WWSTYLE& s : d.styles) {
    uint32_t& slot = chpx ? s.chpx : s.papx;
    if (pos >= end) {
      slot = 255;
      continue;
    }
    uint8_t len = d.sheet[pos];
    if (len == 0xFF) {
      slot = 255;
      pos += 1;
    } else {
      slot = uint32_t(pos);
      pos += 1 + len;
    }
  }
}

// Walks four consecutive tables: names, character exceptions, paragraph exceptions and bases. Each
// of the first three begins with a length that includes itself, so a names length of 40 at offset
// 2 puts the next table at 42. Bases and exception offsets must all be in place before the first
// Resolve, which may jump to any style.
bool LoadStyleSheet(WWPROC* p, uint32_t offset, uint16_t length) {
  WWDOC& d = *p->doc;
  d.sheet = ReadTable(p, offset, length);
  d.standardCount = W(d.sheet, 0);
  size_t names = 2;
  size_t chpx = names + W(d.sheet, names);
  size_t papx = chpx + W(d.sheet, chpx);
  size_t bases = papx + W(d.sheet, papx);
  // Style indexes are one byte wide: a count past 256 names nothing more.
  size_t n = std::min<size_t>(W(d.sheet, bases), 256);
  if (n == 0 || bases + 2 > d.sheet.size()) return false;
  d.styles.assign(n, WWSTYLE{});
  for (size_t i = 0; i < n; ++i) {
    uint8_t code = B(d.sheet, bases + 2 + 2 * i + 1);
    // Base codes are relative to standardCount: with 34 standard styles, code 0 becomes index 34
    // and code 255 becomes index 33.
    d.styles[i].base = code == WW_NOBASE ? WW_NOBASE : uint8_t((code + d.standardCount) & 0xFF);
    d.styles[i].chp = WwDefaultChp();
  }
  WalkExceptions(d, chpx, true);
  WalkExceptions(d, papx, false);
  for (size_t i = 0; i < n; ++i) Resolve(p, unsigned(i), 0);
  return true;
}

// The complex part: property lists (type 1) until the piece table (type 2). A walk that passes
// the part's length has found no piece table.
bool LoadComplexPart(WWPROC* p, uint32_t offset, uint16_t length) {
  WWDOC& d = *p->doc;
  d.complexPart = ReadTable(p, offset, length);
  const std::vector<uint8_t>& c = d.complexPart;
  size_t pos = 0;
  while (pos < c.size() && c[pos] == 1) {
    d.lists.push_back(uint32_t(pos + 1));
    pos += 3 + W(c, pos + 1);
  }
  if (pos >= c.size() || c[pos] != 2) return false;
  size_t bytes = std::min<size_t>(W(c, pos + 1), c.size() - std::min(c.size(), pos + 3));
  size_t table = pos + 3;
  // A piece takes a 4-byte position and an 8-byte descriptor, with one closing position. For 28
  // bytes n is 2: positions at 0, 4 and 8, descriptors at 12 and 20.
  size_t n = bytes >= 4 ? (bytes - 4) / 12 : 0;
  for (size_t i = 0; i < n; ++i) {
    uint32_t cp = D(c, table + 4 * i), next = D(c, table + 4 * (i + 1));
    size_t pd = table + 4 * (n + 1) + 8 * i;
    // A next position that is not greater makes the piece empty, where a plain subtraction would
    // wrap to a huge length.
    d.pieces.push_back({cp, next > cp ? next - cp : 0, D(c, pd + 2), W(c, pd + 6)});
  }
  d.mainPieces = d.pieces.size();
  for (size_t i = 1; i < d.pieces.size(); ++i) {
    // A piece that starts exactly where the main text ends is the first one past it, and reading
    // stops before it. Without such a piece all of them count as main text.
    if (d.pieces[i].cp == d.textLength) {
      d.mainPieces = i;
      break;
    }
  }
  return true;
}

void FreeDoc(WWPROC* p) {
  delete p->doc;
  p->doc = nullptr;
}

int16_t OpenDoc(HFILE file, int16_t formatId, VWOPENINFO* info, WWPROC* p) {
  p->file = file;
  p->doc = new (std::nothrow) WWDOC;
  if (!p->doc) return VWERR_NOMEMORY;
  WWDOC& d = *p->doc;
  d.version = formatId == FIID_WINWORD2 ? 2 : 1;
  if (info) {
    info->kind = VWKIND_WP;
    info->charset = VWCHARSET_ANSI;
    std::memset(info->name, 0, sizeof info->name);
    // The index relies on kFormats listing version 1 first and version 2 second.
    std::strcpy(info->name, kFormats[d.version - 1].name);
  }
  std::memset(&p->spot, 0, sizeof p->spot);
  // The spot names the section after the current one, since Run steps it back by one before
  // applying a section.
  p->spot.nextSection = 1;
  // A failed seek leaves the size 0, and every later read then returns nothing.
  if (VXBLOCKSEEK(file, 0, 2) == 0) d.fileSize = uint32_t(std::max<LONG>(VXBLOCKTELL(file), 0));

  if (HeaderWord(p, 11) & 1) return VWERR_PROTECTED;
  d.textStart = HeaderDword(p, 24);
  d.textLength = HeaderDword(p, 52);
  uint32_t cpart = HeaderDword(p, d.version == 2 ? 286 : 274);
  uint16_t cpartLength = HeaderWord(p, d.version == 2 ? 290 : 278);
  // A nonzero length is the only sign of a complex file; the offset alone is not consulted.
  d.complex = cpartLength != 0;

  uint32_t sheet = HeaderDword(p, 94);
  uint16_t sheetLength = HeaderWord(p, 98);
  if (sheetLength == 0 || !LoadStyleSheet(p, sheet, sheetLength)) return VWERR_BADFILE;
  d.fontTable = HeaderDword(p, 178);
  d.fontLength = HeaderWord(p, 182);
  d.charBins = ReadBins(p, HeaderDword(p, 160), HeaderWord(p, 164));
  d.paraBins = ReadBins(p, HeaderDword(p, 166), HeaderWord(p, 170));

  if (d.version == 1) {
    uint32_t dop = HeaderDword(p, 262);
    d.v1PageWidth = HeaderWord(p, dop + 12);
    d.v1Left = HeaderWord(p, dop + 16);
    d.v1Right = HeaderWord(p, dop + 20);
  } else {
    std::vector<uint8_t> t = ReadTable(p, HeaderDword(p, 124), HeaderWord(p, 128));
    // Ten bytes a section plus one extra position. A 24-byte table holds 2 sections, with ends at
    // 4 and 8 and record offsets at 14 and 20.
    size_t n = t.size() >= 4 ? (t.size() - 4) / 10 : 0;
    for (size_t i = 0; i < n; ++i) {
      d.sectionEnds.push_back(D(t, 4 * (i + 1)));
      d.sectionRecords.push_back(D(t, 4 * (n + 1) + 6 * i + 2));
    }
  }

  if (d.complex) {
    if (!LoadComplexPart(p, cpart, cpartLength)) return VWERR_BADFILE;
  } else {
    // A plain file becomes a single piece without a modifier, so the reading code needs only one
    // path.
    d.pieces.push_back({0, d.textLength, d.textStart, 0});
    d.mainPieces = 1;
  }
  p->spot.blockPos = d.pieces.empty() ? 0 : d.pieces[0].fc;
  return VWERR_OK;
}

int16_t WwStreamOpen(HFILE file, int16_t formatId, LPCSTR, VWOPENINFO* info, HPROC proc) {
  WWPROC* p = VwProc<WWPROC>(proc);
  if (!p) return VWERR_NOMEMORY;
  // The instance is new at every open: what its bytes hold before now is not ours to free.
  p->doc = nullptr;
  int16_t status = OpenDoc(file, formatId, info, p);
  if (status < 0) FreeDoc(p);  // a refused file is never closed
  return status;
}

int16_t WwStreamSection(HFILE file, HPROC proc) {
  WWPROC* p = VwProc<WWPROC>(proc);
  if (!p || !p->doc) return 0;
  p->file = file;
  WWDOC& d = *p->doc;
  WwPut<SORTN_PUTSECTIONTYPE>(p, int16_t(CHSEC_WP));
  WwPut<SORTN_STARTFONTTABLE>(p);
  int32_t id = 0;
  if (d.version == 1) {
    // Version 1 gets three fonts ahead of its table, taking ids 0 to 2, so the table's own entries
    // start at id 3.
    WwPut<SORTN_PUTFONTTABLEENTRY>(p, id++, uint16_t(SOFAMILY_ROMAN), LPCSTR("Tms Rmn"));
    WwPut<SORTN_PUTFONTTABLEENTRY>(p, id++, uint16_t(SOFAMILY_TECH), LPCSTR("Symbol"));
    WwPut<SORTN_PUTFONTTABLEENTRY>(p, id++, uint16_t(SOFAMILY_SWISS), LPCSTR("Helv"));
  }
  std::vector<uint8_t> t = d.fontLength >= 2 ? ReadTable(p, d.fontTable + 2, d.fontLength - 2) : std::vector<uint8_t>();
  size_t pos = 0;
  size_t remaining = t.size();
  const size_t head = d.version == 2 ? 3 : 2;
  while (remaining >= head) {
    uint8_t b = t[pos];
    uint16_t family = d.version == 2 ? W(t, pos + 1) : B(t, pos + 1);
    // The length byte counts the family bytes and the name but not itself. In version 2 a value of
    // 10 leaves 10 - 2 = 8 name bytes.
    size_t nameLength = b >= head - 1 ? b - (head - 1) : 0;
    if (nameLength > remaining - head) break;  // the entry runs past the table
    pos += head;
    remaining -= head;
    char name[21] = {};
    // Names are cut to 20 characters to keep the closing zero, while pos still moves over the full
    // name to reach the next entry.
    for (size_t k = 0; k < nameLength && k < 20; ++k) name[k] = char(t[pos + k]);
    pos += nameLength;
    remaining -= nameLength;
    // Version 2's second byte is the font's character set: it rides in the family word's
    // character-set bits, so its text reads as the characters it is.
    const uint16_t windows = uint16_t((family & 0xFF) | SOFAMILY_WINDOWS);
    const uint16_t word = family >> 8 ? SoFamilyWithCharset(windows, BYTE(family >> 8)) : windows;
    WwPut<SORTN_PUTFONTTABLEENTRY>(p, id++, word, LPCSTR(name));
  }
  WwPut<SORTN_ENDFONTTABLE>(p);
  return 0;
}

void WwStreamClose(HFILE, HPROC proc) {
  if (WWPROC* p = VwProc<WWPROC>(proc)) FreeDoc(p);
}

}  // namespace

size_t WwReadAt(WWPROC* p, uint32_t offset, void* out, size_t n) {
  uint32_t size = p->doc->fileSize;
  if (offset >= size || n == 0) return 0;
  n = std::min<size_t>(n, size - offset);
  if (VXBLOCKSEEK(p->file, LONG(offset), 0) != 0) return 0;
  size_t got = 0;
  while (got < n) {
    SHORT done = 0;
    // The host counts in a SHORT, so larger reads go in chunks of 0x4000 bytes. An error or an
    // empty chunk ends the loop, and the caller gets the count so far.
    SHORT want = SHORT(std::min<size_t>(n - got, 0x4000));
    if (VXBLOCKREAD(p->file, static_cast<uint8_t*>(out) + got, want, &done) != 0 || done <= 0) break;
    got += size_t(done);
  }
  return got;
}

WWCHARPROPS WwDefaultChp() { return WWCHARPROPS{0, 20, 0, 0, 0}; }

WWSTYLE* WwStyle(WWPROC* p, unsigned index) {
  WWDOC& d = *p->doc;
  if (index >= d.styles.size() || d.styles[index].base == 0xFF) index = d.standardCount;
  // The fallback index can itself lie outside a short sheet, so callers have to handle null.
  if (index >= d.styles.size()) return nullptr;
  Resolve(p, index, 0);
  return &d.styles[index];
}

void WwStylePap(const WWDOC& d, const WWSTYLE& s, WWPARAPROPS* out) {
  *out = s.pap;
  size_t n = std::min<size_t>(s.pap.tabCount, WW_MAXTABS);
  // A run of tabs that does not fit in the pool is dropped whole.
  if (s.tabIndex + n > d.tabPool.size()) n = 0;
  std::copy(d.tabPool.begin() + s.tabIndex, d.tabPool.begin() + s.tabIndex + n, out->tabs);
  out->tabCount = uint8_t(n);
}

// A const at namespace scope has internal linkage by default; extern lets the descriptor be found
// from outside.
extern const VWREADERDESC VwReaderDesc = {
    .spotSize = sizeof(CHSPOT),
    .dynamicSize = offsetof(WWPROC, frame),
    .procSize = sizeof(WWPROC),
    .staticSize = 74,
    .filterLevel = VWFILTERLEVEL_350,
    .formats = kFormats,
    .formatCount = 2,
    .date = "Aug  2 1993",
    .time = "14:59:38",
    .streamOpen = WwStreamOpen,
    .streamSection = WwStreamSection,
    .streamRead = WwStreamRead,
    .streamTell = WwStreamTell,
    .streamSeek = WwStreamSeek,
    .streamClose = WwStreamClose,
};
