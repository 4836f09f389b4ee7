// rdwork: open, the font table, and reading the text in 128-byte blocks cut at every run and
// block boundary.
#include "rdwork.h"

#include <cstring>

#include "../rdmsw/mswfonts.h"

namespace {

// WrkStreamOpen picks a name from here by position, 0 to 2, and the descriptor at the end states
// the count, so a change of order or length has to be made in all three places.
const VWFORMATENTRY kFormats[] = {
    {FIID_WORKS1, VWKIND_WP, "Microsoft Works 1.0"},
    {FIID_WORKS2, VWKIND_WP, "Microsoft Works 2.0"},
    {FIID_WINWORKSWP, VWKIND_WP, "Microsoft Works (Windows)"},
};

// NextPictureAt's answer when no picture is left. Real offsets are held below it, so the two can't
// be confused.
constexpr uint32_t kNoEnd = 0xFFFFFFFF;
// What NextBoundary found at the boundary. These are bits because a run can end exactly where
// another run or the text does.
enum : uint8_t { kTextEnd = 1, kPara = 2, kChar = 4 };

// Sends one call through the frame. The arguments go on with the types they have at the call,
// which is why callers cast literals to the width a routine takes.
template <int Id, class... Args>
int16_t Put(WRKPROC* p, Args... args) {
  return VwSortn<Id>(&p->frame, args...);
}

void DefaultChars(MSWCHARPROPS* c) {
  *c = MSWCHARPROPS{};
  // CharRun starts from these values, so a run without a record, or a record without a size, gives
  // size 24.
  c->size = 24;
}

void DefaultParas(WRKPARAPROPS* pp) {
  *pp = WRKPARAPROPS{};
  pp->line = 240;
}

// ---- Run cursors --------------------------------------------------------------------------------

int RunCount(const MSWRUNS& r) { return MswRunCount(r); }
uint32_t RunEnd(const MSWRUNS& r) { return MswRunEnd(r); }
// A page holds the run positions, one more than there are runs and 4 bytes each, then one record
// offset per run. With 3 runs the offsets are bytes 16, 17 and 18. 0 means that the run has no
// record, and is also the answer when there is no current run.
int RunProp(const MSWRUNS& r) { return r.cur < 0 ? 0 : r.page[4 * (RunCount(r) + 1) + r.cur]; }

// spotPage is passed by reference so that the page can be kept in the spot, from which the next
// read starts.
void PlaceRuns(WRKPROC* p, MSWRUNS& r, uint16_t& spotPage, uint32_t pos) {
  MswPlaceRuns(p->work.file, p->work.fileSize, r, spotPage, pos);
}
bool NextRun(WRKPROC* p, MSWRUNS& r, uint16_t& spotPage, uint32_t pos, bool* newPage) {
  return MswNextRun(p->work.file, p->work.fileSize, r, spotPage, pos, newPage);
}

// The current run's record: its count byte (cut at the page end), null when it has none.
const uint8_t* RunRecord(const MSWRUNS& r, int* count) {
  int off = RunProp(r);
  *count = 0;
  // Offset 0 means no record, and one at the page's last byte or beyond has no room for data after
  // its count.
  if (off == 0 || off >= WRK_PAGE - 1 || r.cur < 0) return nullptr;
  int c = r.page[off];
  // Keeps bytes 1 to c of the record inside the page: with 128-byte pages, a record at 120 that
  // claims 20 bytes is cut to 7.
  if (c > WRK_PAGE - 1 - off) c = WRK_PAGE - 1 - off;
  *count = c;
  return r.page + off;
}

// ---- Characters ---------------------------------------------------------------------------------

void SendCharProps(WRKPROC* p, const MSWCHARPROPS& n) { MswSendCharDiff(&p->frame, p->work.sentChars, n); }

void CharRun(WRKPROC* p) {
  MSWCHARPROPS n;
  DefaultChars(&n);
  int c;
  const uint8_t* rec = RunRecord(p->work.chars, &c);
  if (rec && c > 0) {
    // Each byte counts only when the record holds it; what it lacks reads as 0.
    uint8_t b[6] = {};
    // Copies at most six bytes into a zeroed array, so the tests below can look at any of them for
    // a record of any length.
    for (int k = 0; k < c && k < 6; ++k) b[k] = rec[1 + k];
    n.bold = b[0] & 1;
    n.italic = (b[0] >> 1) & 1;
    n.strike = (b[0] >> 2) & 1;
    n.special = (b[1] >> 1) & 1;
    // The second byte says which later fields count: 0x08 the font, 0x10 the size, 0x20 underline
    // and position. Font, size and position also need the record to reach their byte, or a missing
    // one would be taken as a real 0.
    if (c > 2 && (b[1] & 0x08)) n.font = b[2];
    if ((b[1] & 0x20) && (b[3] >> 5)) n.underline = 1;
    if (c > 4 && (b[1] & 0x10)) n.size = b[4];
    if (c > 5 && (b[1] & 0x20)) {
      // As a signed byte this is positive for superscript and negative for subscript; 0 is
      // neither.
      n.super = b[5] >= 1 && b[5] <= 127;
      n.sub = b[5] >= 128;
    }
  }
  SendCharProps(p, n);
}

// ---- Paragraphs ---------------------------------------------------------------------------------

void PutEmptyTabs(WRKPROC* p) {
  Put<SORTN_STARTTABSTOPS>(p);
  Put<SORTN_ENDTABSTOPS>(p);
}

void PutSpacing(WRKPROC* p, const WRKPARAPROPS& s) {
  // The sign of the line value picks the kind: 0 is automatic, 240 goes out as kind 2 with 240,
  // and -240 as kind 3 with 240.
  if (s.line == 0) Put<SORTN_PUTPARASPACING>(p, uint16_t(SOSPACING_AUTO), int32_t(0), s.before, s.after);
  else if (s.line > 0) Put<SORTN_PUTPARASPACING>(p, uint16_t(2), s.line, s.before, s.after);
  else Put<SORTN_PUTPARASPACING>(p, uint16_t(3), -s.line, s.before, s.after);
}

// The record's bytes 1 to c; beyond them 0.
struct ParaBytes {
  const uint8_t* rec;
  int c;
  int At(int i) const { return i >= 1 && i <= c ? rec[i] : 0; }
  // Little-endian and signed: 0x98, 0xFE gives -360.
  int16_t Word(int i) const { return int16_t(At(i) | At(i + 1) << 8); }
};

// A tab-stop operand at i: the stops are sent at once. The index after the operand.
int TabStops(WRKPROC* p, const ParaBytes& P, int i, WRKPARAPROPS& local) {
  // i enters on the operand's first byte, which is skipped. After the deletion part come a count
  // n, n position words and n type bytes. With the positions at 8 and n = 2, the types are at 12
  // and 13 and the result is 14.
  ++i;
  if (P.At(i++)) i += 2;
  int n = P.At(i++);
  int types = i + 2 * n;
  if (n > 0) {
    Put<SORTN_STARTTABSTOPS>(p);
    // Declared outside the loop on purpose: a type above 3 or a leader above 4 keeps the value of
    // the stop before it, or left and blank for the first.
    CHTABSTOP t{};
    t.type = CHTAB_LEFT;
    t.leader = ' ';
    for (int k = 0; k < n; ++k) {
      int type = P.At(types + k);
      switch (type & 7) {
        case 0: t.type = CHTAB_LEFT, t.alignChar = 0; break;
        case 1: t.type = CHTAB_CENTER, t.alignChar = 0; break;
        case 2: t.type = CHTAB_RIGHT, t.alignChar = 0; break;
        case 3: t.type = CHTAB_DECIMAL, t.alignChar = '.'; break;
        default: break;
      }
      static const char kLeaders[5] = {' ', '.', '-', '_', '='};
      if (((type >> 3) & 7) < 5) t.leader = uint16_t(kLeaders[(type >> 3) & 7]);
      t.position = uint16_t(P.Word(i + 2 * k));
      // Positions past the end of the record read as 0, so stops that a short record claims but
      // does not hold are not sent.
      if (t.position != 0) Put<SORTN_PUTTABSTOP>(p, static_cast<const CHTABSTOP*>(&t));
    }
    Put<SORTN_ENDTABSTOPS>(p);
  }
  local.tabCount = uint8_t(n);
  return types + n;
}

void ParaRun(WRKPROC* p) {
  WRKWORK& w = p->work;
  int off = w.paras.cur < 0 ? 0 : RunProp(w.paras);
  // The record's offset identifies the properties last sent, so a run that shares its record with
  // the one before sends nothing.
  if (off == w.sentParas.applied) return;
  WRKPARAPROPS local;
  DefaultParas(&local);
  int c;
  const uint8_t* rec = RunRecord(w.paras, &c);
  if (!rec) {
    // Without a record all defaults are sent outright instead of being compared with the last
    // paragraph.
    Put<SORTN_PUTPARAALIGN>(p, uint16_t(SOALIGN_LEFT));
    Put<SORTN_PUTPARASPACING>(p, uint16_t(SOSPACING_AUTO), int32_t(240), int32_t(0), int32_t(0));
    Put<SORTN_PUTPARAINDENTS>(p, int32_t(0), int32_t(0), int32_t(0));
    PutEmptyTabs(p);
  } else {
    ParaBytes P{rec, c};
    int i = 4;
    // Each case must step i over its operand, or the operand's bytes would be read as codes. Other
    // codes are taken to have none.
    while (i <= c) {
      int code = P.At(i++);
      switch (code) {
        case 2:
          // Drops whatever earlier codes in this record have set.
          DefaultParas(&local);
          ++i;
          break;
        case 5: local.align = uint8_t(P.At(i++)); break;
        case 7: case 8: case 9: case 10: case 11: case 12: case 13: ++i; break;
        // Tab stops go out during the walk, ahead of the alignment, indents and spacing, which
        // wait until all codes are read.
        case 15: i = TabStops(p, P, i, local); break;
        // Codes 17 to 19 add to the value so far, while 20 to 23 replace it: code 18 twice with
        // 720 gives 1440.
        case 17: local.right = int16_t(local.right + P.Word(i)), i += 2; break;
        case 18: local.left = int16_t(local.left + P.Word(i)), i += 2; break;
        case 19:
          local.left = int16_t(local.left + P.Word(i));
          local.right = int16_t(local.right + P.Word(i));
          i += 2;
          break;
        case 20: local.firstLine = P.Word(i), i += 2; break;
        case 21: local.line = P.Word(i), i += 2; break;
        case 22: local.before = P.Word(i), i += 2; break;
        case 23: local.after = P.Word(i), i += 2; break;
        default: break;
      }
    }
    WRKPARAPROPS& s = w.sentParas;
    // A value of 4 or more has no entry in kAlign and sends nothing.
    if (local.align != s.align && local.align < 4) {
      static const uint16_t kAlign[4] = {SOALIGN_LEFT, SOALIGN_CENTER, SOALIGN_RIGHT, SOALIGN_JUSTIFY};
      Put<SORTN_PUTPARAALIGN>(p, kAlign[local.align]);
    }
    // The third value is the first line's position, not its offset: left 720 and first line -360
    // send 360.
    if (local.left != s.left || local.firstLine != s.firstLine || local.right != s.right)
      Put<SORTN_PUTPARAINDENTS>(p, int32_t(local.left), int32_t(local.right),
                                int32_t(local.left) + local.firstLine);
    if (local.line != s.line || local.before != s.before || local.after != s.after) PutSpacing(p, local);
    // TabStops has already sent a list that isn't empty. An empty one is needed only to clear the
    // stops of the paragraph before.
    if (s.tabCount && !local.tabCount) PutEmptyTabs(p);
  }
  local.applied = off;
  w.sentParas = local;
}

// ---- Pictures -----------------------------------------------------------------------------------

// The file offset of the picture the next picture character sends; none past the last.
uint32_t NextPictureAt(WRKPROC* p) {
  WRKWORK& w = p->work;
  if (!w.pictureTable || p->spot.nextPicture >= w.pictureCount) return kNoEnd;
  uint8_t b[4];
  MswReadAt(w.file, w.pictureTable + 4 * p->spot.nextPicture, b, 4);
  // Added in 64 bits so that a large stored offset can't wrap round to a small one; the result is
  // then held one below kNoEnd.
  uint64_t at = uint64_t(FETCHDWORD(b)) + 256;
  return at >= kNoEnd ? kNoEnd - 1 : uint32_t(at);
}

void PutPicture(WRKPROC* p) {
  WRKWORK& w = p->work;
  uint8_t e[36];
  MswReadAt(w.file, w.pictureEntries + 36 * p->spot.nextPicture, e, sizeof e);
  // The index is part of the spot, so the next picture character takes the next entry even in a
  // later read.
  ++p->spot.nextPicture;
  CHGRAPHICOBJECT g;
  std::memset(&g, 0, sizeof g);
  g.size = sizeof g;
  for (CHBORDER& b : g.borders) b.style = 1;
  g.naturalWidth = FETCHWORD(e + 6);
  g.naturalHeight = FETCHWORD(e + 8);
  g.shownWidth = FETCHWORD(e + 10);
  g.shownHeight = FETCHWORD(e + 12);
  uint32_t length = FETCHDWORD(e + 14), data = FETCHDWORD(e + 18);
  uint8_t head[12];
  MswReadAt(w.file, data, head, sizeof head);
  // The data's first word decides: 0x0501 marks an OLE object, passed on whole. Otherwise 8
  // leading bytes are left out of the picture.
  if (FETCHWORD(head) == 0x0501) {
    g.sources = SOGO_OLE;
    g.object.offset = LONG(data);
    g.object.length = LONG(length);
  } else {
    g.sources = SOGO_PICTURE;
    g.picture.offset = LONG(data + 8);
    g.picture.length = LONG(length - 8);
    // A Windows metafile header begins with type 1 and a header size of 9 words. Other data keeps
    // format id 0.
    if (FETCHWORD(head + 8) == 1 && FETCHWORD(head + 10) == 9) g.formatId = FIID_METAFILEB;
  }
  Put<SORTN_PUTGRAPHICOBJECT>(p, static_cast<const CHGRAPHICOBJECT*>(&g));
}

// ---- Reading ------------------------------------------------------------------------------------

void PutSpecial(WRKPROC* p, int kind, int flags) { Put<SORTN_PUTSPECIALCHARX>(p, uint16_t(kind), uint16_t(flags)); }

// One text byte; false when a paragraph break answered 1.
bool PutByte(WRKPROC* p, int c) {
  bool special = p->work.sentChars.special;
  // Ordinary text is dealt with first. The range ends at 0xC3 because 0xC4 (196) is the hard
  // hyphen below.
  if (c >= 0x20 && c <= 0xC3) {
    Put<SORTN_PUTCHAR>(p, uint16_t(c));
    return true;
  }
  switch (c) {
    case 1:
    case 5:
    case 6:
      if (special) Put<SORTN_PUTCHAR>(p, uint16_t(0x20));
      else Put<SORTN_PUTCHARX>(p, uint16_t(c), uint16_t(7));
      return true;
    case 2:
    case 3:
    case 4:
      if (special) PutSpecial(p, c == 2 ? SOSPECIAL_PAGENUMBER : c == 3 ? SOSPECIAL_DATE : SOSPECIAL_TIME, 1);
      else Put<SORTN_PUTCHARX>(p, uint16_t(c), uint16_t(7));
      return true;
    case 7: {
      // The caller has already stepped past this byte, so this is the position after it. Character
      // 7 is a picture only once that position reaches the next picture's offset.
      uint32_t after = p->spot.blockPos + p->spot.blockOffset;
      uint32_t at = NextPictureAt(p);
      if (at != kNoEnd && after >= at) PutPicture(p);
      else Put<SORTN_PUTCHARX>(p, uint16_t(7), uint16_t(7));
      return true;
    }
    case 9:
      if (special) Put<SORTN_PUTCHAR>(p, uint16_t(9));
      else PutSpecial(p, SOSPECIAL_TAB, 1);
      return true;
    case 10: return Put<SORTN_PUTBREAK>(p, int16_t(SOBREAK_PARA), int32_t(0)) != 1;
    case 11: PutSpecial(p, SOSPECIAL_HARDLINE, 1); return true;
    case 12: PutSpecial(p, SOSPECIAL_HARDPAGE, 1); return true;
    // CR sends nothing, since the LF that ends the paragraph sends the break.
    case 13: return true;
    case 31: PutSpecial(p, SOSPECIAL_OPTHYPHEN, 1); return true;
    case 196: PutSpecial(p, SOSPECIAL_HARDHYPHEN, 1); return true;
    case 202: PutSpecial(p, SOSPECIAL_HARDSPACE, 1); return true;
    case 255: Put<SORTN_PUTCHARX>(p, uint16_t(255), uint16_t(1)); return true;
    default: Put<SORTN_PUTCHAR>(p, uint16_t(c)); return true;
  }
}

uint8_t NextBoundary(WRKWORK& w, uint32_t blockPos, uint32_t* b) {
  uint8_t flags = 0;
  *b = blockPos + WRK_PAGE;
  // Starts from the block's end, or the text's end if that is nearer; the run ends can then only
  // bring the boundary closer.
  if (*b > w.textEnd) *b = w.textEnd, flags = kTextEnd;
  uint32_t pe = RunEnd(w.paras);
  // kTextEnd may stay set when a paragraph run ends earlier, so the reading loop also compares the
  // position with the text's end.
  if (pe <= *b) *b = pe, flags |= kPara;
  uint32_t ce = RunEnd(w.chars);
  // A character run that ends first replaces the flags, as nothing else ends there. With a
  // paragraph run ending at 300 and a character run at 290, the boundary is 290 with kChar alone;
  // if both end at 300, both flags are set.
  if (ce < *b) *b = ce, flags = kChar;
  else if (ce == *b) flags |= kChar;
  return flags;
}

int16_t WrkStreamOpen(HFILE file, int16_t formatId, LPCSTR, VWOPENINFO* info, HPROC proc) {
  WRKPROC* p = VwProc<WRKPROC>(proc);
  if (!p) return VWERR_NOMEMORY;
  WRKWORK& w = p->work;
  std::memset(&w, 0, sizeof w);
  std::memset(&p->spot, 0, sizeof p->spot);
  if (info) {
    info->kind = VWKIND_WP;
    info->charset = VWCHARSET_PC;
    std::memset(info->name, 0, sizeof info->name);
    int k = formatId == FIID_WORKS1 ? 0 : formatId == FIID_WORKS2 ? 1 : 2;
    std::strcpy(info->name, kFormats[k].name);
  }
  w.file = file;
  p->frame.stream.handle = int16_t(file);
  // Has to follow the memset, since 0 would mean the first run of a page and not that none is
  // current.
  w.chars.cur = w.paras.cur = -1;
  w.chars.works = w.paras.works = 1;
  int32_t size = -1;
  if (VXBLOCKSEEK(file, 0, 2) == 0) size = VXBLOCKTELL(file);
  // If the seek or tell fails the size is 0, which makes the text empty below.
  w.fileSize = size > 0 ? uint32_t(size) : 0;

  uint8_t h[134];
  MswReadAt(file, 0, h, sizeof h);
  w.textStart = FETCHDWORD(h + 34);
  if (w.textStart > w.fileSize) w.textStart = w.fileSize;
  // The stored end is 2 past the text; a value below 2 or past the file is cut to the file.
  uint32_t end = FETCHDWORD(h + 38);
  // A stored end of 1002 gives 1000. The checks that follow keep textStart <= textEnd <= fileSize,
  // which the reading loop needs in order to stop.
  end = end < 2 ? 0 : end - 2;
  if (end > w.fileSize) end = w.fileSize;
  if (end < w.textStart) end = w.textStart;
  w.textEnd = end;
  p->spot.blockPos = w.textStart;

  auto firstPage = [&](uint32_t table, uint16_t tableSize) -> uint16_t {
    // The table holds n + 1 four-byte positions and then n two-byte page numbers, 4 + 6n bytes in
    // all. A size of 16 gives n = 2, and the first page number is at table + 12.
    uint32_t n = tableSize >= 4 ? (tableSize - 4u) / 6u : 0;
    uint8_t b[2];
    MswReadAt(file, table + 4 * (n + 1), b, 2);
    return FETCHWORD(b);
  };
  p->spot.charPage = firstPage(FETCHDWORD(h + 46), FETCHWORD(h + 50));
  p->spot.paraPage = firstPage(FETCHDWORD(h + 52), FETCHWORD(h + 56));
  w.fontTable = FETCHDWORD(h + 94);
  w.fontSize = FETCHWORD(h + 98);
  w.left = FETCHWORD(h + 104);
  w.width = int32_t(FETCHWORD(h + 110)) - FETCHWORD(h + 106) - FETCHWORD(h + 104);
  w.pictureTable = FETCHDWORD(h + 128);
  uint16_t picSize = FETCHWORD(h + 132);
  // n pictures take n + 1 four-byte offsets and n entries of 36 bytes, 4 + 40n in all. A size of
  // 84 gives 2 pictures, with the entries at table + 12.
  w.pictureCount = w.pictureTable && picSize >= 4 ? (picSize - 4u) / 40u : 0;
  w.pictureEntries = w.pictureTable + 4 * (w.pictureCount + 1);
  DefaultChars(&w.sentChars);
  DefaultParas(&w.sentParas);
  return VWERR_OK;
}

int16_t WrkStreamSection(HFILE, HPROC proc) {
  WRKPROC* p = VwProc<WRKPROC>(proc);
  if (!p) return 0;
  WRKWORK& w = p->work;
  Put<SORTN_PUTSECTIONTYPE>(p, int16_t(CHSEC_WP));
  Put<SORTN_STARTFONTTABLE>(p);
  if (w.fontSize == 0) {
    MswPutBuiltinFonts(&p->frame);
  } else {
    VXBUFFER* vx = &p->frame.stream;
    static const uint16_t kFamilies[8] = {0, SOFAMILY_ROMAN, SOFAMILY_SWISS, SOFAMILY_MODERN,
                                          SOFAMILY_SCRIPT, SOFAMILY_TECH, SOFAMILY_DONTCARE, SOFAMILY_DECOR};
    // Kept across entries: one whose family nibble is not 1 to 7 takes the family of the entry
    // before it.
    uint16_t family = SOFAMILY_DONTCARE;
    int32_t left = w.fontSize;
    if (VXSEEK(vx, int32_t(w.fontTable), 0) == 0) {
      while (left >= 3) {
        int id = VxGetByte(vx), fam = VxGetByte(vx), len = VxGetByte(vx);
        left -= 3;
        if (len < 0) break;
        int nib = (fam >> 4) & 0x0F;
        if (fam >= 0 && nib >= 1 && nib <= 7) family = kFamilies[nib];
        char name[WRK_FONTNAME + 1];
        int n = 0;
        // Reads the whole name even where only its first WRK_FONTNAME characters are kept, or the
        // next entry would start in the middle of this one.
        for (int k = 0; k < len && left > 0; ++k, --left) {
          int c = VxGetByte(vx);
          if (c < 0) {
            // At the end of the data this also ends the outer loop, after the font has been sent
            // with the part of its name that was read.
            left = 0;
            break;
          }
          if (n < WRK_FONTNAME) name[n++] = char(c);
        }
        name[n] = 0;
        Put<SORTN_PUTFONTTABLEENTRY>(p, int32_t(id & 0xFF), family, LPCSTR(name));
      }
    }
  }
  Put<SORTN_ENDFONTTABLE>(p);
  return 0;
}

int16_t WrkStreamRead(HFILE, HPROC proc) {
  WRKPROC* p = VwProc<WRKPROC>(proc);
  if (!p) return -1;
  WRKWORK& w = p->work;
  Put<SORTN_PUTMARGINS>(p, w.left, w.left + w.width);
  uint32_t offset = p->spot.blockOffset > WRK_PAGE ? WRK_PAGE : p->spot.blockOffset;
  uint32_t pos = p->spot.blockPos + offset;
  // Moves the block's start to the resume point: block 256 with offset 40 becomes 296 with offset
  // 0. Blocks are therefore not aligned to multiples of 128.
  p->spot.blockPos = pos;
  p->spot.blockOffset = 0;
  MswReadAt(w.file, pos, w.block, WRK_PAGE);
  PlaceRuns(p, w.chars, p->spot.charPage, pos);
  // Resetting to the defaults before the first character and paragraph steps makes each read state
  // its properties itself, whatever the previous read had sent.
  DefaultChars(&w.sentChars);
  CharRun(p);
  PlaceRuns(p, w.paras, p->spot.paraPage, pos);
  DefaultParas(&w.sentParas);
  ParaRun(p);
  uint32_t b;
  uint8_t flags = NextBoundary(w, p->spot.blockPos, &b);
  for (;;) {
    uint32_t stop = b > p->spot.blockPos ? b - p->spot.blockPos : 0;
    if (stop > WRK_PAGE) stop = WRK_PAGE;
    while (p->spot.blockOffset < stop) {
      int c = w.block[p->spot.blockOffset];
      // Stepped before the byte is sent: PutByte's picture test counts on it, and a read that
      // stops at a paragraph break resumes after that break.
      ++p->spot.blockOffset;
      if (!PutByte(p, c)) return 0;
    }
    uint32_t at = p->spot.blockPos + p->spot.blockOffset;
    // Checked before the run steps, so no properties are sent after the last character.
    if ((flags & kTextEnd) && at >= w.textEnd) {
      Put<SORTN_PUTBREAK>(p, int16_t(SOBREAK_EOF), int32_t(0));
      return -1;
    }
    bool newPage = false;
    if ((flags & kChar) && NextRun(p, w.chars, p->spot.charPage, at, &newPage)) CharRun(p);
    if (flags & kPara) {
      newPage = false;
      NextRun(p, w.paras, p->spot.paraPage, at, &newPage);
      // Record offsets count from the start of their page, so the same offset on a new page can be
      // another record. -1 matches no offset and makes ParaRun send it. Characters need no such
      // step, as CharRun has no early return by offset.
      if (newPage) w.sentParas.applied = -1;
      ParaRun(p);
    }
    // Comes after the run steps and before the next boundary, which is worked out from the new
    // blockPos.
    if (p->spot.blockOffset >= WRK_PAGE) {
      p->spot.blockPos += WRK_PAGE;
      p->spot.blockOffset = 0;
      MswReadAt(w.file, p->spot.blockPos, w.block, WRK_PAGE);
    }
    flags = NextBoundary(w, p->spot.blockPos, &b);
  }
}

int16_t WrkStreamTell(HFILE, HPROC) { return 0; }

int16_t WrkStreamSeek(HFILE file, HPROC proc) {
  WRKPROC* p = VwProc<WRKPROC>(proc);
  if (!p) return -1;
  // Only the file handle is renewed, in both places that hold it. The position needs nothing,
  // because WrkStreamRead takes it from the spot.
  p->work.file = file;
  p->frame.stream.handle = int16_t(file);
  return 0;
}

}  // namespace

// extern is needed because a const object at namespace scope is otherwise local to its source
// file. dynamicSize covers all that stands ahead of frame in WRKPROC, so moving a member across
// frame changes it.
extern const VWREADERDESC VwReaderDesc = {
    .spotSize = sizeof(WRKSPOT),
    .dynamicSize = offsetof(WRKPROC, frame),
    .procSize = sizeof(WRKPROC),
    .staticSize = 256,
    .filterLevel = VWFILTERLEVEL_350,
    .formats = kFormats,
    .formatCount = 3,
    .date = "Aug  2 1993",
    .time = "14:44:27",
    .streamOpen = WrkStreamOpen,
    .streamSection = WrkStreamSection,
    .streamRead = WrkStreamRead,
    .streamTell = WrkStreamTell,
    .streamSeek = WrkStreamSeek,
};
