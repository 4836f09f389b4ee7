// rdami's reading primitives, the open, the style sheet and the page layouts. Every scan here
// ends at the end of the input with what it read: the header of a damaged file must not loop.
#include <cstring>

#include "rdami.h"

namespace {

// Opens the document and supplies the reading steps used on its header. StreamOpen refuses an
// encrypted file, notes the embedded objects, loads the two default styles and the page layout,
// gathers frames, tables and pictures, and records where the text starts after "[edoc]". Results
// go into the spot and work records that the functions share through AMIPROC. AmiFindStyle and
// AmiFindLayout look up names on demand and put the stream back where it was. The scanning helpers
// stop before a "[" or after a line end, so the next AmiReadLine gets a whole keyword line.
const char kKeywords[AMI_NOKEY][10] = {
    "[tag]",  "[fnt]",  "[algn]", "[lay]",  "[rght]",  "[lft]",   "[txt]",   "[elay]",
    "[frmlay]", "[nfmt]", "[frm]", "[tbl]", "[e]",     "[w]",     "[data]",  "[tble]",
    "[edoc]", "[hrght]", "[frght]", "[hlft]", "[flft]", "[spc]",   "[h]",     "[isd]",
};

const VWFORMATENTRY kFormats[] = {
    {FIID_AMIPRO, VWKIND_WP, "Ami Professional"},
    {FIID_AMI, VWKIND_WP, "Ami"},
    {FIID_PROWRITEPLUS, VWKIND_WP, "Professional Write PLUS"},
};

// The text of a number field; *end is set at "[" or the end of the input.
int32_t ReadNumberText(AMIPROC* p, bool lineBack, bool* end) {
  // Holds the ten characters at which the loop stops, plus the ending zero.
  char text[12];
  int n = 0;
  *end = false;
  // Blanks before the digits and characters that cannot belong to a number are passed over. A
  // comma, a line end or a blank after the digits ends the field, so "12 34" is read as 12 and
  // then 34. A '[' is put back and gives -1 even when digits came before it.
  for (;;) {
    int c = AmiGet(p);
    // The end of the input ends a number that has digits (the file's last value has no line
    // end after it).
    if (c < 0 && n > 0) break;
    if (c < 0 || c == '[') {
      AmiUnget(p, c);
      *end = true;
      return -1;
    }
    if (c == '\n') {
      if (lineBack) AmiUnget(p, c);
      break;
    }
    if (c == ',') break;
    if (c == '>') {
      AmiUnget(p, c);
      break;
    }
    if (c == ' ' && n > 0) break;
    if ((c >= '0' && c <= '9') || c == '-') {
      text[n++] = char(c);
      // The field is cut after ten characters; whatever follows is left for the next read.
      if (n == 10) break;
    }
  }
  text[n] = 0;
  return VWATOL(text);
}

void StyleDefaults(AMISTYLE* s) {
  std::memset(s, 0, sizeof *s);
  s->cf.height = 24;
  s->cf.family = 16;
  s->lineSpacing = 240;
  s->spacingKind = 1;
  s->align = 1;
}

// The buffer needs max + 1 bytes. Longer names are cut, but the line is still read to its end, so
// the stream stands at the next line.
void ReadName(AMIPROC* p, char* name, int max, bool skipBlanks) {
  // A layout name: the bytes up to CR without tabs (and blanks when asked), then the LF.
  int n = 0;
  for (;;) {
    int c = AmiGet(p);
    if (c < 0) break;
    if (c == '\r') {
      AmiGet(p);
      break;
    }
    if (c == '\t' || c == '\n' || (skipBlanks && c == ' ')) continue;
    if (n < max) name[n++] = char(c);
  }
  name[n] = 0;
}

// The page layout for a file without one: 1 inch margins on letter paper, a tab every inch
// from 1.5 inches on.
void DefaultLayout(AMIPROC* p) {
  AMIWORK& w = p->work;
  // Both margins are measured from the left edge of the page: letter paper is 12240 twips wide,
  // and 12240 - 1440 = 10800.
  w.layout.leftMargin = 1440;
  w.layout.rightMargin = 10800;
  p->spot.firstIndent = p->spot.leftIndent = p->spot.rightIndent = 0;
  std::memset(w.layout.tabs, 0, sizeof w.layout.tabs);
  AmiDefaultTabs(p);
  w.layout.tabCount = 5;
}

void ParaDefaults(AMIWORK& w) {
  w.align = 1;
  w.spacingKind = 1;
  w.lineSpacing = 240;
  w.spaceBefore = w.spaceAfter = 0;
}

// The embedded-object list whose offset the last ten bytes give.
void ReadObjectList(AMIPROC* p) {
  AMIWORK& w = p->work;
  // A file of ten bytes or fewer is read from its start. An offset that is not positive or lies
  // outside the file means there is no list.
  AmiSeek(p, w.fileSize > 10 ? w.fileSize - 10 : 0);
  int32_t at = AmiReadLong(p);
  if (at <= 0 || at >= w.fileSize) return;
  AmiSeek(p, at);
  char line[20];
  AmiReadLine(p, line, sizeof line);
  if (std::strncmp(line, "[Embedded]", 10) != 0) return;
  for (;;) {
    // Taken before the number is read, so the stored position is the start of the entry's line.
    int32_t pos = AmiTell(p);
    uint16_t number = uint16_t(AmiReadNumber(p));
    int c;
    do c = AmiGet(p);
    while (c >= 0 && c != '\n' && c != '.');
    // A line without a '.' ends the list, as does the end of the input.
    if (c != '.') return;
    // If the table cannot grow, the entries read so far are kept and the open goes on.
    if (w.objectCount == w.objectAlloc && !AmiGrowObjects(p)) return;
    w.objects[w.objectCount++] = {number, pos};
    if (!AmiReadLine(p, w.work, sizeof w.work)) return;
  }
}

int16_t StreamOpen(HFILE, int16_t formatId, LPCSTR, VWOPENINFO* info, HPROC proc) {
  AMIPROC* p = VwProc<AMIPROC>(proc);
  if (!p) return VWERR_NOMEMORY;
  AMISPOT& s = p->spot;
  AMIWORK& w = p->work;
  std::memset(&s, 0, sizeof s);
  std::memset(&w, 0, sizeof w);
  w.lastFrame = -1;
  w.loadedTable = -1;
  VXSEEK(AmiVx(p), 0, 2);
  w.fileSize = VXTELL(AmiVx(p));
  AmiSeek(p, 0);

  char line[20];
  AmiReadLine(p, line, sizeof line);
  // Tested first, before anything else in the file is interpreted.
  if (std::strncmp(line, "[encrypt]", 9) == 0) return VWERR_PROTECTED;

  ReadObjectList(p);
  AmiSeek(p, 0);
  if (info) {
    info->kind = VWKIND_WP;
    info->charset = VWCHARSET_ANSI;
    std::memset(info->name, 0, sizeof info->name);
    const char* name = formatId == FIID_AMI ? kFormats[1].name
                       : formatId == FIID_PROWRITEPLUS ? kFormats[2].name
                                                        : kFormats[0].name;
    std::strcpy(info->name, name);
  }

  ParaDefaults(w);
  w.layout.leftMargin = 1440;
  w.layout.rightMargin = 10800;
  for (AMISTYLE& st : w.styles) StyleDefaults(&st);
  // Style 0 has only its defaults at this point, so the current character format starts from those
  // and not from a style in the file.
  w.cf = w.styles[0].cf;

  // Style pass: only the two default styles are read now; the rest when the text names them.
  bool haveBody = false, haveTable = false;
  int key = AMI_NOKEY;
  for (;;) {
    if (!AmiReadLine(p, line, sizeof line)) return VWERR_BADFILE;
    key = AmiLookupKeyword(line);
    // The style section ends at the first layout, frame or text keyword; which one it was decides
    // how the page layout is set up below.
    if (key == AMIK_LAY || key == AMIK_EDOC || key == AMIK_FRM) break;
    if (key == AMIK_TAG) {
      char name[AMI_STYLENAME];
      AmiReadStyleName(p, name);
      if (!haveBody && std::strcmp(name, "BodyText") == 0) {
        haveBody = true;
        // The index is noted before AmiReadStyle, which stores the record there and then raises
        // styleCount.
        w.bodyText = w.styleCount;
        AmiReadStyle(p, name);
      } else if (!haveTable && std::strcmp(name, "TableText") == 0) {
        haveTable = true;
        w.tableText = w.styleCount;
        AmiReadStyle(p, name);
      }
    }
    // AmiReadStyle may already have stopped at the next keyword; the skip then puts its '['
    // straight back.
    if (key != AMI_NOKEY) AmiSkipToKeyword(p);
  }
  // Without a "TableText" style, tables use the body style's index, which is 0 when "BodyText" is
  // absent too.
  if (!haveTable) w.tableText = w.bodyText;

  if (key == AMIK_FRM) {
    AmiCollectFrame(p);
    for (;;) {
      if (!AmiReadLine(p, line, sizeof line)) return VWERR_BADFILE;
      int k = AmiLookupKeyword(line);
      if (k == AMIK_FRMLAY) break;
      if (k == AMIK_EDOC) {
        // Frames before any layout and no "[frmlay]": the text still starts here.
        DefaultLayout(p);
        w.textStart = AmiTell(p);
        w.openLayout = w.layout;
        return VWERR_OK;
      }
    }
  } else if (key == AMIK_LAY) {
    int c;
    // Passes the next bracketed keyword, whatever it is, and the rest of its line, so that the
    // stream stands at the layout's numbers. This first layout is loaded without looking at its
    // name.
    do c = AmiGet(p);
    while (c >= 0 && c != ']');
    do c = AmiGet(p);
    while (c >= 0 && c != '\n');
    s.layoutPos = w.firstLayoutPos = AmiTell(p);
    AmiReadLayout(p);
  } else {
    w.textStart = AmiTell(p);
    w.openLayout = w.layout;
    return VWERR_OK;
  }
  // The frame branch gets here once "[frmlay]" is found, with no page layout loaded so far.
  if (key != AMIK_LAY) DefaultLayout(p);

  // Header pass: the "Standard" layout, frames, tables and pictures, up to the text.
  bool standard = false;
  for (;;) {
    if (!AmiReadLine(p, line, sizeof line)) return VWERR_BADFILE;
    switch (AmiLookupKeyword(line)) {
      case AMIK_LAY: {
        char name[AMI_LAYOUTNAME];
        ReadName(p, name, 13, false);
        // The flag lasts until the next "[lay]", so right and left pages of "Standard" are both
        // read and the later one replaces the earlier.
        standard = std::strcmp(name, "Standard") == 0;
        AmiSkipToKeyword(p);
        break;
      }
      case AMIK_RGHT:
      case AMIK_LFT:
        if (standard) {
          s.layoutPos = AmiTell(p);
          AmiReadLayout(p);
        } else {
          AmiSkipToKeyword(p);
        }
        break;
      case AMIK_ELAY:
        break;
      case AMIK_FRMLAY:
        if (w.frameSinceFrmlay) {
          // Margins, indents and paragraph values return to their defaults; tab stops are left
          // alone, unlike in DefaultLayout.
          w.layout.leftMargin = 1440;
          w.layout.rightMargin = 10800;
          s.firstIndent = s.leftIndent = s.rightIndent = 0;
          ParaDefaults(w);
          w.frameSinceFrmlay = 0;
        }
        AmiSkipToKeyword(p);
        break;
      case AMIK_FRM:
        AmiCollectFrame(p);
        AmiSkipToKeyword(p);
        break;
      case AMIK_TBL:
        AmiRecordTable(p);
        break;
      case AMIK_ISD:
        AmiRecordPicture(p);
        AmiSkipToKeyword(p);
        break;
      case AMIK_EDOC:
        w.textStart = AmiTell(p);
        // Keeps a copy of the layout as it stands when the text begins, apart from the one in use.
        w.openLayout = w.layout;
        return VWERR_OK;
      default:
        AmiSkipToKeyword(p);
        break;
    }
  }
}

int16_t StreamSection(HFILE, HPROC proc) {
  AMIPROC* p = VwProc<AMIPROC>(proc);
  if (!p) return 0;
  AmiPut<SORTN_PUTSECTIONTYPE>(p, int16_t(CHSEC_WP));
  AmiAllocTables(p);
  return 0;
}

void StreamClose(HFILE, HPROC proc) {
  AMIPROC* p = VwProc<AMIPROC>(proc);
  if (p) AmiFreeBlocks(p);
}

}  // namespace

// Stops at 2160, 3600, 5040, 6480 and 7920 twips. The caller sets tabCount.
void AmiDefaultTabs(AMIPROC* p) {
  for (int i = 0; i < 5; i++) p->work.layout.tabs[i] = {1, 2160 + 1440 * i};
}

void AmiSeek(AMIPROC* p, int32_t offset) {
  // An offset that cannot be reached puts the stream at the end, so that reading stops there
  // instead of going on from the old place.
  if (offset < 0 || VXSEEK(AmiVx(p), offset, 0) != 0) VXSEEK(AmiVx(p), 0, 2);
}

// False means that the input ended, even if the buffer holds the start of a line. Tabs are
// dropped, and a line longer than the buffer is cut but read to its end.
bool AmiReadLine(AMIPROC* p, char* buffer, int length) {
  int n = 0;
  for (;;) {
    int c = AmiGet(p);
    if (c < 0) {
      buffer[n] = 0;
      return false;
    }
    if (c == '\r') {
      // Takes the LF that follows the CR.
      AmiGet(p);
      break;
    }
    if (c == '\t') continue;
    if (n < length - 1) buffer[n++] = char(c);
  }
  buffer[n] = 0;
  return true;
}

// The whole line has to match. The index returned is the AMIK_ value, so the table must keep the
// order of those constants.
int AmiLookupKeyword(const char* text) {
  for (int i = 0; i < AMI_NOKEY; i++)
    if (std::strcmp(text, kKeywords[i]) == 0) return i;
  return AMI_NOKEY;
}

int16_t AmiReadNumber(AMIPROC* p) {
  bool end;
  // Values above 32767 come out negative, 40000 as -25536; a caller that casts the result to
  // uint16_t gets 40000 back.
  return int16_t(ReadNumberText(p, false, &end));
}

// Leaves the LF unread, so the caller can still tell that the line has ended.
int16_t AmiReadNumberLine(AMIPROC* p) {
  bool end;
  return int16_t(ReadNumberText(p, true, &end));
}

int32_t AmiReadLong(AMIPROC* p) {
  bool end;
  return ReadNumberText(p, false, &end);
}

// Control bytes below 14, line ends among them, are skipped. A '<' starts a four-byte form whose
// prefix shifts the character: with a backslash and 'D' it gives 68 + 128 = 196. The end of the
// input gives 0.
int AmiReadChar(AMIPROC* p) {
  int c;
  do c = AmiGet(p);
  while (c >= 0 && c < 14);
  if (c != '<') return c < 0 ? 0 : c;
  int prefix = AmiGet(p);
  int ch = AmiGet(p);
  AmiGet(p);
  if (ch < 0) return 0;
  switch (prefix) {
    case '/': return (ch + 64) & 0xFF;
    case '\\': return (ch + 128) & 0xFF;
    case '*': return (ch - 32) & 0xFF;
    default: return ch;
  }
}

void AmiSkipToKeyword(AMIPROC* p) {
  int c;
  do c = AmiGet(p);
  while (c >= 0 && c != '[');
  // Put back so that AmiReadLine sees the keyword with its bracket.
  AmiUnget(p, c);
}

void AmiSkipLine(AMIPROC* p) {
  int c;
  do c = AmiGet(p);
  while (c >= 0 && c != '\n');
}

void AmiReadStyleName(AMIPROC* p, char* name, int end) {
  int n = 0;
  for (;;) {
    int c = AmiGet(p);
    if (c < 0 || c == end) break;
    // Blanks and bytes outside printable ASCII are left out, so "Body Text" is stored as
    // "BodyText", the form the comparisons use.
    if (c >= 0x21 && c <= 0x7E && n < AMI_STYLENAME - 1) name[n++] = char(c);
  }
  name[n] = 0;
}

// Expects the stream just after the style's name. It ends after the "[nfmt]" block or at the
// keyword of another section, and keeps defaults for blocks that are absent.
void AmiReadStyle(AMIPROC* p, const char* name) {
  AMIWORK& w = p->work;
  // A style beyond the last record is read into a scratch record and dropped.
  AMISTYLE scratch;
  bool kept = w.styleCount < AMI_MAXSTYLES;
  AMISTYLE* s = kept ? &w.styles[w.styleCount] : &scratch;
  StyleDefaults(s);
  // The record was zeroed by StyleDefaults, so a name cut at this length still ends in 0.
  std::strncpy(s->name, name, AMI_STYLENAME - 1);
  char line[20];
  for (;;) {
    int32_t at = AmiTell(p);
    if (!AmiReadLine(p, line, sizeof line)) break;
    int key = AmiLookupKeyword(line);
    if (key == AMIK_FNT) {
      int n = 0;
      for (;;) {
        int c = AmiGet(p);
        if (c < 0 || c == '\n') break;
        if (c >= 0x20 && n < AMI_FACENAME - 1) s->cf.face[n++] = char(c);
      }
      // The name line ends in CR, which is below 0x20.
      s->cf.face[n] = 0;
      // Twips to half points: 240 becomes 24.
      s->cf.height = uint16_t(AmiReadNumber(p) / 10);
      AmiReadLong(p);
      uint16_t flags = uint16_t(AmiReadNumber(p));
      s->cf.family = (flags & 0x4000) ? 0x12 : 0x11;
      static const uint16_t kFlagAttr[10] = {AMIA_BOLD,       AMIA_ITALIC,    AMIA_UNDERLINE, AMIA_WUNDERLINE,
                                             AMIA_CAPS,       AMIA_SMALLCAPS, AMIA_DUNDERLINE, AMIA_STRIKEOUT,
                                             AMIA_SUPERSCRIPT, AMIA_SUBSCRIPT};
      uint16_t attr = 0;
      // Bit i selects entry i: flags of 5 give bold and underline. The result is then split over
      // two bytes, low half first.
      for (int i = 0; i < 10; i++)
        if (flags & (1u << i)) attr |= kFlagAttr[i];
      s->cf.attr = uint8_t(attr);
      s->cf.attr2 = uint8_t(attr >> 8);
    } else if (key == AMIK_ALGN) {
      uint16_t flags = uint16_t(AmiReadNumber(p));
      AmiReadNumber(p);
      int32_t a = AmiReadNumber(p), b = AmiReadNumber(p), c = AmiReadNumber(p);
      // Only one of the three bits may be set to choose 2, 3 or 4; a mixture falls to the default
      // of 1.
      switch (flags & 0x0E) {
        case 2: s->align = 2; break;
        case 4: s->align = 3; break;
        case 8: s->align = 4; break;
        default: s->align = 1; break;
      }
      // Both indents build on a: with a = 360, b = 0 and c = 720 the left indent is 1080 and the
      // first line starts at 360.
      s->leftIndent = a + c;
      s->firstIndent = a + b;
      s->rightIndent = (flags & 0x10) ? a : 0;
    } else if (key == AMIK_SPC) {
      uint16_t flags = uint16_t(AmiReadNumber(p));
      uint16_t v = uint16_t(AmiReadNumber(p));
      AmiReadNumber(p);
      s->spaceBefore = uint16_t(AmiReadNumber(p));
      s->spaceAfter = uint16_t(AmiReadNumber(p));
      // The lowest set bit wins; with none of the three, the spacing is the number given in the
      // block.
      if (flags & 1) s->lineSpacing = 240, s->spacingKind = 1;
      else if (flags & 2) s->lineSpacing = 360, s->spacingKind = 2;
      else if (flags & 4) s->lineSpacing = 480, s->spacingKind = 2;
      else s->lineSpacing = v, s->spacingKind = 3;
    } else if (key == AMIK_NFMT) {
      s->numFlags = uint16_t(AmiReadNumber(p));
      s->numKind = uint8_t(AmiReadNumber(p));
      AmiReadNumber(p);
      for (int i = 0; i < 3; i++) {
        s->numChars[i] = uint8_t(AmiReadChar(p));
        AmiSkipLine(p);
      }
      break;
    } else if (key == AMIK_TAG || key == AMIK_EDOC || key == AMIK_LAY || key == AMIK_FRM) {
      // A definition cut short: the section it ran into is read by the caller.
      AmiSeek(p, at);
      break;
    }
  }
  if (kept) w.styleCount++;
}

void AmiReadLayout(AMIPROC* p) {
  AMIWORK& w = p->work;
  AMISPOT& s = p->spot;
  // These fourteen values are not used, but must be read to reach the ruler count.
  for (int i = 0; i < 14; i++) AmiReadNumber(p);
  // Set when no ruler from the text is in force: only then do the layout's own stops replace those
  // in the record. The margins are taken in both cases.
  bool keepTabs = !(s.flags & AMIF_RULER);
  if (keepTabs) w.layout.tabCount = 0;
  int rulers = AmiReadNumber(p);
  for (int r = 0; r < rulers && r < AMI_MAXRULERS; r++) {
    int count;
    if (r == 0) {
      w.layout.leftMargin = uint16_t(AmiReadNumber(p));
      w.layout.rightMargin = uint16_t(AmiReadNumber(p));
      count = AmiReadNumber(p);
    } else {
      AmiReadNumber(p);
      AmiReadNumber(p);
      count = AmiReadNumber(p);
    }
    // A ruler may hold more stops than the record: the extra pairs are read and dropped, so the
    // values after them are read in their place.
    for (int i = 0; i < count; i++) {
      uint16_t word = uint16_t(AmiReadNumber(p));
      int32_t pos = AmiReadNumber(p);
      if (r == 0 && keepTabs && i < AMI_MAXTABS) w.layout.tabs[i] = {word, pos};
    }
    // A count of -1, from a missing number, becomes 0, and a large one is held to the size of the
    // array.
    if (r == 0 && keepTabs) w.layout.tabCount = uint8_t(count < 0 ? 0 : count > AMI_MAXTABS ? AMI_MAXTABS : count);
  }
  s.leftIndent = 0;
}

void AmiReadRuler(AMIPROC* p) {
  AMIWORK& w = p->work;
  w.layout.tabCount = 0;
  int rulers = AmiReadNumber(p);
  for (int r = 0; r < rulers && r < AMI_MAXRULERS; r++) {
    int count = AmiReadNumber(p);
    if (r == 0) {
      // Once this flag is set, AmiReadLayout leaves the stops read here in place. Without a first
      // ruler the flags stay as they are and the stop list is empty.
      p->spot.flags = uint8_t((p->spot.flags | AMIF_RULER) & ~AMIF_DEFTABS);
      w.layout.tabCount = uint8_t(count < 0 ? 0 : count > AMI_MAXTABS ? AMI_MAXTABS : count);
    }
    for (int i = 0; i < count; i++) {
      uint16_t word = uint16_t(AmiReadNumber(p));
      int32_t pos = AmiReadNumber(p);
      if (r == 0 && i < AMI_MAXTABS) w.layout.tabs[i] = {word, pos};
    }
  }
}

void AmiFindLayout(AMIPROC* p, const char* name) {
  AMIWORK& w = p->work;
  // Position 0 means that the open found no layout ahead of the frames and text.
  if (w.firstLayoutPos == 0) return;
  int32_t back = AmiTell(p);
  AmiSeek(p, w.firstLayoutPos);
  char line[20];
  while (AmiReadLine(p, line, sizeof line)) {
    int key = AmiLookupKeyword(line);
    if (key == AMIK_EDOC) break;
    if (key != AMIK_LAY) continue;
    char got[AMI_LAYOUTNAME];
    // Blanks are left out of the name read, so the name searched for must come without them.
    ReadName(p, got, 14, true);
    if (std::strcmp(got, name) != 0) continue;
    while (AmiReadLine(p, line, sizeof line)) {
      key = AmiLookupKeyword(line);
      // The first page side found in the layout is the one loaded; if "[elay]" comes first, the
      // present layout stays.
      if (key == AMIK_RGHT || key == AMIK_LFT) {
        p->spot.layoutPos = AmiTell(p);
        AmiReadLayout(p);
        break;
      }
      if (key == AMIK_ELAY) break;
    }
    break;
  }
  AmiSeek(p, back);
}

// Gives the index of the style, loading it from the file on first use, or -1 when it is absent or
// the table is full. The tests in memory come first because the scan below starts at the top of
// the file.
int AmiFindStyle(AMIPROC* p, const char* name) {
  AMIWORK& w = p->work;
  for (int i = 0; i < w.styleCount; i++)
    if (std::strcmp(w.styles[i].name, name) == 0) return i;
  if (w.styleCount >= AMI_MAXSTYLES) return -1;
  for (int i = 0; i < w.missedCount && i < AMI_MISSED; i++)
    if (std::strcmp(w.missed[i], name) == 0) return -1;
  int32_t back = AmiTell(p);
  AmiSeek(p, 0);
  int found = -1;
  char line[20];
  while (AmiReadLine(p, line, sizeof line)) {
    int key = AmiLookupKeyword(line);
    if (key == AMIK_EDOC) break;
    if (key != AMIK_TAG) continue;
    char got[AMI_STYLENAME];
    AmiReadStyleName(p, got);
    if (std::strcmp(got, name) == 0) {
      found = w.styleCount;
      AmiReadStyle(p, got);
      break;
    }
    AmiSkipToKeyword(p);
  }
  // Remembers the failed name to spare another scan. The count runs on past AMI_MISSED and the
  // remainder replaces the oldest entry, which is why the search above has two limits.
  if (found < 0) std::strcpy(w.missed[w.missedCount++ % AMI_MISSED], name);
  AmiSeek(p, back);
  return found;
}

// Reads past the '>' that closes depth open brackets. From depth 1, "a<b>c>" goes to 2, 1 and 0
// and stops after the last one. A doubled '<' is a literal character and does not count. The
// result is 0 at the end of the input too.
int16_t AmiBracketBoy(AMIPROC* p, int depth) {
  for (;;) {
    int c = AmiGet(p);
    if (c < 0) return 0;
    if (c == '<') {
      int next = AmiGet(p);
      if (next != '<') {
        // Put back because it may itself be the closing '>'.
        AmiUnget(p, next);
        depth++;
      }
    } else if (c == '>') {
      if (--depth <= 0) return 0;
    }
  }
}

extern "C" int16_t BRACKETBOY(HFILE, int16_t depth, HPROC proc) {
  AMIPROC* p = VwProc<AMIPROC>(proc);
  return p ? AmiBracketBoy(p, depth) : 0;
}

extern const VWREADERDESC VwReaderDesc = {
    .spotSize = AMI_SAVESIZE,
    .dynamicSize = offsetof(AMIPROC, frame),
    .procSize = sizeof(AMIPROC),
    .staticSize = 240,
    .filterLevel = VWFILTERLEVEL_350,
    .formats = kFormats,
    .formatCount = 3,
    .streamOpen = StreamOpen,
    .streamSection = StreamSection,
    .streamRead = AmiStreamRead,
    .streamClose = StreamClose,
};
