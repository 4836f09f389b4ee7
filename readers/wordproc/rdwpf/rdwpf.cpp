// The open, the start-of-read formatting and the code stream of a WordPerfect 4.2 document.
#include <cstring>

#include "rdwpf.h"

namespace {

const VWFORMATENTRY kFormats[] = {{FIID_WP42, VWKIND_WP, "WordPerfect 4"}};

enum class Flow { Go, Stop, End };

template <int Id, class... Args>
int16_t Put(WPFPROC* p, Args... args) {
  return VwSortn<Id>(&p->frame, args...);
}
int Get(WPFPROC* p) { return VxGetByte(&p->frame.stream); }
int32_t Col(int b) { return int32_t(b < 0 ? 0 : b) * WPF_COLUMN; }

void PutSpecial(WPFPROC* p, int kind, int flags) {
  Put<SORTN_PUTSPECIALCHARX>(p, uint16_t(kind), uint16_t(flags));
}
void PutAttr(WPFPROC* p, int attr, bool on) {
  Put<SORTN_PUTCHARATTR>(p, uint16_t(attr), uint16_t(on ? 1 : 0));
}

uint16_t UnderlineAttr(int mode) {
  switch (mode & 3) {
    case 0: return SOATTR_WUNDERLINE;
    case 2: return SOATTR_UNDERLINE;
    default: return SOATTR_DUNDERLINE;
  }
}

void Defaults(WPFFORMAT* f) {
  std::memset(f, 0, sizeof *f);
  f->leftMargin = 1440;
  f->rightMargin = 10800;
  f->lineHeight = 240;
  f->lineSpacing = 2;
  f->fontSize = 24;
  f->decimalChar = '.';
}

void PutIndents(WPFPROC* p) {
  const WPFFORMAT& s = p->spot.fmt;
  Put<SORTN_PUTPARAINDENTS>(p, s.leftIndent, s.rightIndent, s.firstIndent);
}
void PutMargins(WPFPROC* p) {
  Put<SORTN_PUTMARGINS>(p, p->spot.fmt.leftMargin, p->spot.fmt.rightMargin);
}
void PutSpacing(WPFPROC* p) {
  const WPFFORMAT& s = p->spot.fmt;
  int16_t line = int16_t(uint32_t(s.lineHeight) * s.lineSpacing / 2);
  Put<SORTN_PUTPARASPACING>(p, uint16_t(3), int32_t(line), int32_t(0), int32_t(0));
}
void PutTabs(WPFPROC* p) {
  Put<SORTN_STARTTABSTOPS>(p);
  for (const CHTABSTOP& t : p->spot.fmt.tabs)
    if (t.position > 0) Put<SORTN_PUTTABSTOP>(p, &t);
  Put<SORTN_ENDTABSTOPS>(p);
}
void ClearIndents(WPFPROC* p) {
  WPFFORMAT& s = p->spot.fmt;
  if (s.leftIndent || s.rightIndent || s.firstIndent) {
    s.leftIndent = s.rightIndent = s.firstIndent = 0;
    Put<SORTN_PUTPARAINDENTS>(p, int32_t(0), int32_t(0), int32_t(0));
  }
}

void ParaReset(WPFPROC* p) {
  ClearIndents(p);
  if (p->work.alignOverride) {
    p->work.alignOverride = 0;
    Put<SORTN_PUTPARAALIGN>(p, uint16_t(SOALIGN_LEFT));
  }
  p->work.tabsInPara = 0;
}

// After a character: a pending superscript or subscript covers only that one.
void PendingCheck(WPFPROC* p) {
  WPFFORMAT& s = p->spot.fmt;
  if (!s.scriptPending) return;
  PutAttr(p, s.scriptPending == 1 ? SOATTR_SUBSCRIPT : SOATTR_SUPERSCRIPT, false);
  s.scriptPending = 0;
}

void Char(WPFPROC* p, int c) {
  Put<SORTN_PUTCHAR>(p, uint16_t(c));
  PendingCheck(p);
}

void Toggle(WPFPROC* p, uint8_t& flag, bool on, int attr) {
  if ((flag != 0) == on) return;
  flag = on;
  PutAttr(p, attr, on);
}

Flow Break(WPFPROC* p, int code) {
  return Put<SORTN_PUTBREAK>(p, int16_t(code), int32_t(0)) == 1 ? Flow::Stop : Flow::Go;
}

// Skips bytes up to and including the next `target` (or to the end of the input).
void SkipPast(WPFPROC* p, int target) {
  for (;;) {
    int c = Get(p);
    if (c < 0 || c == target) return;
  }
}
void Skip(WPFPROC* p, int n) {
  while (n-- > 0) Get(p);
}

bool Closing(WPFPROC* p, int code) {
  if (Get(p) == code) return true;
  Put<SORTN_BAILOUT>(p, int16_t(1));
  return false;
}

bool SubdocOpen(const WPFPROC* p, int kind) { return (p->spot.fmt.subdoc >> kind) & 1; }

// Opens a sub-document of a kind: the formatting in force is kept, in that kind's own copy, to
// come back to at its end.
void BeginSubdoc(WPFPROC* p, int kind) {
  WPFSPOT& sp = p->spot;
  sp.backup[kind] = sp.fmt;
  sp.fmt.subdoc = uint8_t(sp.fmt.subdoc | 1 << kind);
}
// Ends the open sub-document of that kind; an end without its start is ignored.
Flow EndSubdoc(WPFPROC* p, int kind) {
  WPFSPOT& sp = p->spot;
  if (!SubdocOpen(p, kind)) return Flow::Go;
  sp.fmt = sp.backup[kind];
  return Break(p, SOBREAK_SUBDOCEND);
}
Flow StartBreak(WPFPROC* p) {
  if (Break(p, SOBREAK_SUBDOCSTART) == Flow::Stop) return Flow::Stop;
  Put<SORTN_SUBDOCINFO>(p, p->spot.fmt.hdrKind, p->spot.fmt.hdrOccurrence);
  return Flow::Go;
}

// F1: the tab stops from a 256-column bitmap and their type nibbles.
void TabSet(WPFPROC* p, const uint8_t* bitmap, const uint8_t* types) {
  WPFFORMAT& s = p->spot.fmt;
  CHTABSTOP* tabs = s.tabs;
  int filled = 0, nibble = 0;
  for (int k = 0; k < 256 && filled < WPF_MAXTABS && nibble < 40; ++k) {
    if (!(bitmap[k / 8] & (0x80 >> (k % 8)))) continue;
    CHTABSTOP& t = tabs[filled++];
    t.alignChar = 0;
    t.position = int32_t(k) * WPF_COLUMN - s.leftMargin;
    uint8_t b = types[nibble / 2];
    uint8_t n = (nibble % 2 == 0) ? b >> 4 : b & 0xF;
    ++nibble;
    switch (n) {
      case 0: t.type = CHTAB_LEFT, t.leader = 0; break;
      case 1: t.type = CHTAB_CENTER, t.leader = 0; break;
      case 2: t.type = CHTAB_RIGHT, t.leader = 0; break;
      case 3: t.type = CHTAB_DECIMAL, t.leader = 0, t.alignChar = s.decimalChar; break;
      case 4: t.type = CHTAB_LEFT, t.leader = '.'; break;
      case 6: t.type = CHTAB_RIGHT, t.leader = '.'; break;
      case 7: t.type = CHTAB_DECIMAL, t.leader = '.', t.alignChar = s.decimalChar; break;
      default: break;  // type and leader stay as they were
    }
  }
  for (int i = filled; i < WPF_MAXTABS; ++i) tabs[i].position = 0;
  // Evenly spaced default stops say nothing: only the first two of a run 720 apart stay.
  int last = WPF_MAXTABS - 1;
  while (last >= 0 && tabs[last].position == 0) --last;
  for (int i = last; i > 1 && tabs[i].position - tabs[i - 1].position == 720; --i)
    if (tabs[i].type == CHTAB_LEFT) tabs[i].position = 0;
  PutTabs(p);
}

// Parameter bytes of the functions that are only skipped (a closing byte follows); 0 for the
// ones handled apart.
int SkippedParams(int c) {
  switch (c) {
    case 0xC5: case 0xC7: case 0xD0: case 0xD6: case 0xE4: case 0xF0: return 4;
    case 0xC6: case 0xCE: case 0xD3: case 0xD4: case 0xD9: case 0xDB: case 0xDE: case 0xEC: return 2;
    case 0xC8: return 6;
    case 0xC9: return 40;
    case 0xCA: case 0xCD: case 0xCF: case 0xE7: case 0xE8: return 1;
    case 0xDD: return 22;
    case 0xE3: return 148;
    case 0xE5: return 21;
    case 0xE6: return 9;
    case 0xEB: return 30;
    case 0xEE: return 42;
    case 0xEF: return 16;
    case 0xF3: return 98;
    default: return 0;
  }
}

Flow Function(WPFPROC* p, int c) {
  WPFFORMAT& s = p->spot.fmt;
  WPFWORK& w = p->work;
  auto close = [&]() { return Closing(p, c) ? Flow::Go : Flow::End; };
  switch (c) {
    case 0xC0: {
      Skip(p, 2);
      int l = Get(p), r = Get(p);
      if (!Closing(p, c)) return Flow::End;
      s.leftMargin = Col(l);
      s.rightMargin = Col(r);
      PutMargins(p);
      ClearIndents(p);
      return Flow::Go;
    }
    case 0xC1: {
      Skip(p, 1);
      int n = Get(p);
      if (!Closing(p, c)) return Flow::End;
      s.lineSpacing = uint16_t(n < 0 ? 0 : n);
      PutSpacing(p);
      return Flow::Go;
    }
    case 0xC2: {
      int n = Get(p);
      if (!Closing(p, c)) return Flow::End;
      s.firstIndent -= Col(n);
      PutIndents(p);
      return Flow::Go;
    }
    case 0xC3: {
      int n = Get(p);
      Skip(p, 2);
      if (!Closing(p, c)) return Flow::End;
      if (n != 1) {
        Put<SORTN_PUTPARAALIGN>(p, uint16_t(SOALIGN_CENTER));
        w.alignOverride = 1;
      }
      return Flow::Go;
    }
    case 0xC4: {
      int n = Get(p);
      Skip(p, 2);
      if (!Closing(p, c)) return Flow::End;
      if (n == 10) {
        Put<SORTN_PUTPARAALIGN>(p, uint16_t(SOALIGN_RIGHT));
        w.alignOverride = 1;
      } else {
        ++w.tabsInPara;
        PutSpecial(p, SOSPECIAL_TAB, 2);
      }
      return Flow::Go;
    }
    case 0xCB: {
      Skip(p, 2);
      int pitch = Get(p);
      Skip(p, 1);
      if (!Closing(p, c)) return Flow::End;
      if (pitch & 0x80) pitch = 256 - pitch;
      // A pitch of 0 gives no size: the one in force stays.
      if (pitch > 0) s.fontSize = uint16_t(240 / pitch);
      Put<SORTN_PUTCHARHEIGHT>(p, s.fontSize);
      return Flow::Go;
    }
    case 0xCC: {
      Skip(p, 1);
      int n = Get(p);
      if (!Closing(p, c)) return Flow::End;
      s.leftIndent = s.firstIndent = Col(n) - s.leftMargin;
      PutIndents(p);
      return Flow::Go;
    }
    case 0xD1: {
      Skip(p, 4);
      int n = Get(p);
      if (n == 255) {
        SkipPast(p, 0xD1);
        return Flow::Go;
      }
      int r = Get(p);
      if (SubdocOpen(p, WPFSUB_D1)) return Flow::Go;  // no nesting within one kind
      BeginSubdoc(p, WPFSUB_D1);
      s.leftMargin = Col(n);
      s.rightMargin = Col(r);
      s.hdrKind = 1, s.hdrOccurrence = 3;
      s.leftIndent = s.rightIndent = s.firstIndent = 0;
      return StartBreak(p);
    }
    case 0xD2:
    case 0xE2: {
      if (SubdocOpen(p, WPFSUB_D2)) return EndSubdoc(p, WPFSUB_D2);
      SkipPast(p, 0xFF);
      int l = Get(p), r = Get(p);
      BeginSubdoc(p, WPFSUB_D2);
      s.leftMargin = Col(l);
      s.rightMargin = Col(r);
      s.hdrKind = 3, s.hdrOccurrence = 255;
      s.leftIndent = s.rightIndent = s.firstIndent = 0;
      return StartBreak(p);
    }
    case 0xD5: {
      Skip(p, 1);
      int n = Get(p);
      if (!Closing(p, c)) return Flow::End;
      // Zero lines per inch gives no height: the one in force stays.
      if (n > 0) s.lineHeight = uint16_t(1440 / n);
      PutSpacing(p);
      return Flow::Go;
    }
    case 0xD7: case 0xDC: case 0xDF: case 0xE9: case 0xEA: case 0xED:
      SkipPast(p, c);
      return Flow::Go;
    case 0xD8: {
      Skip(p, 1);
      int ch = Get(p);
      if (!Closing(p, c)) return Flow::End;
      s.decimalChar = uint8_t(ch);
      bool changed = false;
      for (int i = 0; i < WPF_MAXTABS; ++i) {
        CHTABSTOP& t = s.tabs[i];
        if (t.type == CHTAB_DECIMAL && t.position && i > w.tabsInPara && t.alignChar != s.decimalChar) {
          t.alignChar = s.decimalChar;
          changed = true;
        }
      }
      if (changed) PutTabs(p);
      return Flow::Go;
    }
    case 0xDA: {
      Skip(p, 1);
      int u = Get(p);
      if (!Closing(p, c)) return Flow::End;
      uint8_t m = uint8_t(u & 3);
      if (s.underline && m != s.underlineMode) {
        PutAttr(p, UnderlineAttr(s.underlineMode), false);
        PutAttr(p, UnderlineAttr(m), true);
      }
      s.underlineMode = m;
      return Flow::Go;
    }
    case 0xE0: {
      int r = Get(p);
      int n = Get(p);
      if (!Closing(p, c)) return Flow::End;
      if (r == 0) {
        s.leftIndent = s.firstIndent = s.firstIndent + Col(n);
        s.rightIndent += Col(n);
      } else {
        s.leftIndent = Col(n) - s.leftMargin;
        s.rightIndent = s.rightMargin - Col(r);
      }
      PutIndents(p);
      return Flow::Go;
    }
    case 0xE1: {
      int ch = Get(p);
      if (!Closing(p, c)) return Flow::End;
      if (ch == 255)
        Put<SORTN_PUTCHARX>(p, uint16_t(0xFF), uint16_t(SOCF_COUNT));
      else
        Put<SORTN_PUTCHAR>(p, uint16_t(ch));
      PendingCheck(p);
      return Flow::Go;
    }
    case 0xF1: {
      uint8_t bitmap[32], types[20];
      Skip(p, 52);
      for (uint8_t& b : bitmap) b = uint8_t(Get(p));
      for (uint8_t& b : types) b = uint8_t(Get(p));
      if (!Closing(p, c)) return Flow::End;
      TabSet(p, bitmap, types);
      return Flow::Go;
    }
    case 0xF2: {
      if (SubdocOpen(p, WPFSUB_F2)) return EndSubdoc(p, WPFSUB_F2);
      Skip(p, 4);
      BeginSubdoc(p, WPFSUB_F2);
      s.hdrKind = 4, s.hdrOccurrence = 0;
      return StartBreak(p);
    }
    case 0xFF:
      Skip(p, 3);
      return EndSubdoc(p, WPFSUB_D1);
    default: {
      int n = SkippedParams(c);
      Skip(p, n);
      return close();
    }
  }
}

Flow Code(WPFPROC* p, int c) {
  WPFFORMAT& s = p->spot.fmt;
  WPFWORK& w = p->work;
  if (c >= 0x20 && c <= 0x7F) {
    if (c == 0x2D)
      PutSpecial(p, SOSPECIAL_HARDHYPHEN, 2);
    else
      Char(p, c);
    return Flow::Go;
  }
  switch (c) {
    case 0x09: case 0x89:
      ++w.tabsInPara;
      PutSpecial(p, SOSPECIAL_TAB, SOCF_COUNT);
      return Flow::Go;
    case 0x0A: case 0x88: case 0x8C: case 0xAF:
      if (Break(p, SOBREAK_PARA) == Flow::Stop) return Flow::Stop;
      ParaReset(p);
      return Flow::Go;
    case 0x0B: case 0x0D: Char(p, 0x20); return Flow::Go;
    case 0x0C: case 0xB0:
      PutSpecial(p, SOSPECIAL_HARDPAGE, SOCF_COUNT);
      w.tabsInPara = 0;
      return Flow::Go;
    case 0x92: Toggle(p, s.strikeout, true, SOATTR_STRIKEOUT); return Flow::Go;
    case 0x93: Toggle(p, s.strikeout, false, SOATTR_STRIKEOUT); return Flow::Go;
    case 0x94: Toggle(p, s.underline, true, UnderlineAttr(s.underlineMode)); return Flow::Go;
    case 0x95: Toggle(p, s.underline, false, UnderlineAttr(s.underlineMode)); return Flow::Go;
    case 0x9D: Toggle(p, s.bold, true, SOATTR_BOLD); return Flow::Go;
    case 0x9C: Toggle(p, s.bold, false, SOATTR_BOLD); return Flow::Go;
    case 0xA0:
      PutSpecial(p, SOSPECIAL_HARDSPACE, SOCF_COUNT);
      PendingCheck(p);
      return Flow::Go;
    case 0xA9: Char(p, 0x2D); return Flow::Go;
    case 0xAA: case 0xAB: Put<SORTN_PUTCHAR>(p, uint16_t(0x2D)); return Flow::Go;
    case 0xAC: case 0xAD: case 0xAE: PutSpecial(p, SOSPECIAL_OPTHYPHEN, SOCF_COUNT); return Flow::Go;
    case 0xBC:
      s.scriptPending = 2;
      PutAttr(p, SOATTR_SUPERSCRIPT, true);
      return Flow::Go;
    case 0xBD:
      s.scriptPending = 1;
      PutAttr(p, SOATTR_SUBSCRIPT, true);
      return Flow::Go;
    default:
      if ((c >= 0xC0 && c <= 0xF3) || c == 0xFF) return Function(p, c);
      return Flow::Go;  // other codes below 0xC0, and 0xF4 to 0xFE
  }
}

int16_t WpfStreamOpen(HFILE, int16_t, LPCSTR, VWOPENINFO* info, HPROC proc) {
  WPFPROC* p = VwProc<WPFPROC>(proc);
  if (!p) return VWERR_NOMEMORY;
  if (info) {
    info->kind = VWKIND_WP;
    info->charset = VWCHARSET_PC;
    std::memset(info->name, 0, sizeof info->name);
    std::strcpy(info->name, kFormats[0].name);
  }
  std::memset(&p->spot, 0, sizeof p->spot);
  Defaults(&p->spot.fmt);
  p->work = WPFWORK{};
  return VWERR_OK;
}

int16_t WpfStreamSection(HFILE, HPROC proc) {
  if (WPFPROC* p = VwProc<WPFPROC>(proc)) Put<SORTN_PUTSECTIONTYPE>(p, int16_t(CHSEC_WP));
  return 0;
}

int16_t WpfStreamRead(HFILE, HPROC proc) {
  WPFPROC* p = VwProc<WPFPROC>(proc);
  if (!p) return -1;
  WPFFORMAT& s = p->spot.fmt;
  p->work.tabsInPara = 0;
  p->work.alignOverride = 0;
  if (s.hdrKind) Put<SORTN_SUBDOCINFO>(p, s.hdrKind, s.hdrOccurrence);
  if (s.bold) PutAttr(p, SOATTR_BOLD, true);
  if (s.strikeout) PutAttr(p, SOATTR_STRIKEOUT, true);
  if (s.underline) PutAttr(p, UnderlineAttr(s.underlineMode), true);
  // A raise owed to the next character is in force too when a read begins between them.
  if (s.scriptPending) PutAttr(p, s.scriptPending == 1 ? SOATTR_SUBSCRIPT : SOATTR_SUPERSCRIPT, true);
  Put<SORTN_PUTCHARHEIGHT>(p, s.fontSize);
  ParaReset(p);
  Put<SORTN_PUTPARAALIGN>(p, uint16_t(SOALIGN_LEFT));
  PutTabs(p);
  PutMargins(p);
  PutIndents(p);
  PutSpacing(p);
  for (;;) {
    int c = Get(p);
    if (c < 0) {
      Break(p, SOBREAK_EOF);
      return -1;
    }
    Flow f = Code(p, c);
    if (f == Flow::Stop) return 0;
    if (f == Flow::End) return -1;
  }
}

}  // namespace

extern const VWREADERDESC VwReaderDesc = {
    .spotSize = sizeof(WPFSPOT),
    .dynamicSize = offsetof(WPFPROC, frame),
    .procSize = sizeof(WPFPROC),
    .staticSize = 0,
    .filterLevel = VWFILTERLEVEL_350,
    .formats = kFormats,
    .formatCount = 1,
    .date = "Aug  2 1993",
    .time = "14:46:47",
    .streamOpen = WpfStreamOpen,
    .streamSection = WpfStreamSection,
    .streamRead = WpfStreamRead,
};
