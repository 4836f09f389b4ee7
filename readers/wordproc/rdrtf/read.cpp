// The open check, groups, the font table and the main loop of a read.
#include <byterun.h>

#include <cstring>

#include "rdrtf.h"

namespace {

constexpr char kFormatName[] = "Microsoft Rich Text Format";

// The number a control word has when it is given without digits: toggles then mean "on".
constexpr int32_t kNoNumber = 1;

void SetName(VWOPENINFO* info) {
  std::memset(info->name, 0, sizeof info->name);
  std::strncpy(info->name, kFormatName, sizeof info->name - 1);
}

// Reads up to `target`; false at the end of input.
bool SkipTo(RTFPROC* p, int target) {
  for (;;) {
    int c = RtfGet(p);
    if (c < 0) return false;
    if (c == target) return true;
  }
}

// A saved position may come from anywhere: keep every index it holds inside its array.
void Sanitize(RTFSPOT& sp) {
  if (sp.depth >= RTF_STACKDEPTH) sp.depth = RTF_STACKDEPTH - 1;
  for (RTFSTATE& s : sp.stack)
    if (s.tabCount > RTF_MAXTABS) s.tabCount = RTF_MAXTABS;
}

RtfFlow OpenGroup(RTFPROC* p) {
  RTFSPOT& sp = p->spot;
  if (sp.depth < RTF_STACKDEPTH - 1) {
    sp.stack[sp.depth + 1] = sp.stack[sp.depth];
    ++sp.depth;
  } else if (sp.surplus < UINT32_MAX) {
    ++sp.surplus;
  }
  return RtfFlow::Go;
}

RtfFlow CloseGroup(RTFPROC* p) {
  RTFSPOT& sp = p->spot;
  if (sp.surplus) {
    --sp.surplus;
    return RtfFlow::Go;
  }
  if (--sp.depth < 0) return RtfEndOfInput(p);  // the document's outer group has closed
  RtfRestoreFormat(p, sp.stack[sp.depth], sp.stack[sp.depth + 1]);
  return RtfFlow::Go;
}

void PutChar(RTFPROC* p, int c) {
  if (c == 255) {
    RtfPut<SORTN_PUTCHARX>(p, uint16_t(255), uint16_t(SOCF_COUNT));
  } else {
    RtfPut<SORTN_PUTCHAR>(p, uint16_t(c));
  }
}

// A character that stands for itself: a byte of text or a hex escape. A hex escape never opens
// or closes a group nor starts a control word, whatever its value.
RtfFlow Literal(RTFPROC* p, int c) {
  switch (c) {
    case 0: case '\r': case '\n': break;
    case '\t': RtfPut<SORTN_PUTSPECIALCHARX>(p, uint16_t(SOSPECIAL_TAB), uint16_t(SOCF_COUNT)); break;
    default: PutChar(p, c); break;
  }
  return RtfFlow::Go;
}

RtfFlow Control(RTFPROC* p) {
  char word[RTF_WORDMAX + 1] = {};  // zero past the word: the table looks it up whole
  int32_t number = kNoNumber;
  int result = RtfReadControl(word, RTF_WORDMAX, &number, p);
  if (word[0] == '\'') return Literal(p, result);
  if (word[0]) {
    int index = RtfFindWord(word);
    if (index >= 0) {
      RtfFlow flow = RtfDoWord(p, index, number);
      if (flow != RtfFlow::Go) return flow;
    }
  }
  switch (result) {
    case RTFSYM_OPENBRACE: PutChar(p, '{'); break;
    case RTFSYM_CLOSEBRACE: PutChar(p, '}'); break;
    case RTFSYM_BACKSLASH: PutChar(p, '\\'); break;
    case RTFSYM_HARDHYPHEN:
      RtfPut<SORTN_PUTSPECIALCHARX>(p, uint16_t(SOSPECIAL_HARDHYPHEN), uint16_t(SOCF_COUNT));
      break;
    case RTFSYM_HARDSPACE:
      RtfPut<SORTN_PUTSPECIALCHARX>(p, uint16_t(SOSPECIAL_HARDSPACE), uint16_t(SOCF_COUNT));
      break;
    case RTFSYM_SKIPPED: return CloseGroup(p);
    default: break;
  }
  return RtfFlow::Go;
}

// Bytes that do not go to the chunker as themselves, for a byte or for sixteen at once.
constexpr auto kNotPlain = [](auto b) {
  return (b == 0) | (b == '\r') | (b == '\n') | (b == '\t') | (b == '{') | (b == '}') | (b == '\\') |
         (b == 255);
};
inline bool PlainByte(int c) { return !kNotPlain(c); }

// How many of the n bytes at s are plain, counted from the first.
int32_t PlainBytes(const BYTE* s, int32_t n) { return int32_t(ByteRun(s, n > 0 ? size_t(n) : 0, kNotPlain)); }

// The plain byte just taken, with the plain bytes buffered after it, in one call: the chunker
// stores a string exactly as its characters one by one.
void PlainRun(RTFPROC* p) {
  VXBUFFER* vx = &p->frame.stream;
  const BYTE* run = vx->next - 1;
  int32_t n = PlainBytes(run + 1, vx->count);
  vx->next += n;
  vx->count = int16_t(vx->count - n);
  RtfPut<SORTN_PUTSTRING>(p, reinterpret_cast<LPCSTR>(run), uint16_t(n + 1));
}

RtfFlow Step(RTFPROC* p, int c) {
  // Line ends between "{" and "\*" leave the star at the group's start.
  const bool afterOpen = p->work.starMidGroup == 0;
  if (c != '\r' && c != '\n') p->work.starMidGroup = c != '{';
  switch (c) {
    case -1: return RtfEndOfInput(p);
    case '{': return OpenGroup(p);
    case '}': return CloseGroup(p);
    case '\\': {
      p->work.starMidGroup = !afterOpen;
      RtfFlow flow = Control(p);
      p->work.starMidGroup = 1;
      return flow;
    }
    default:
      if (!PlainByte(c)) return Literal(p, c);
      PlainRun(p);
      return RtfFlow::Go;
  }
}

// ---- The font table ------------------------------------------------------------------------
// The scan counts braces; the table has ended at its closing brace or the end of input.
struct FontScan {
  RTFPROC* p;
  int depth = 1;
  bool ended = false;

  int Get() {
    int c = RtfGet(p);
    if (c < 0) ended = true;
    else if (c == '{') ++depth;
    else if (c == '}' && --depth == 0) ended = true;
    return c;
  }
};

uint16_t Family(const char* word) {
  switch (word[0] ? word[1] : 0) {
    case 'd': return SOFAMILY_DECOR;
    case 'm': return SOFAMILY_MODERN;
    case 'r': return SOFAMILY_ROMAN;
    case 's':
      if (word[2] == 'c') return SOFAMILY_SCRIPT;
      if (word[2] == 'y') return SOFAMILY_TECH;
      return SOFAMILY_SWISS;
    default: return SOFAMILY_DONTCARE;
  }
}

// The words that name a font's family; every other word of an entry (\fcharset, \fprq ...)
// says nothing about it.
bool IsFamilyWord(const char* word) {
  static const char* const kWords[] = {"fnil", "froman", "fswiss", "fmodern", "fscript", "fdecor", "ftech", "fbidi"};
  for (const char* w : kWords)
    if (std::strcmp(word, w) == 0) return true;
  return false;
}

// One entry of the table: "\f<number>", its family word, and the text up to ";" as its face.
// Current writers put more into an entry (\fcharset0\fprq2{\*\panose ...}{\*\falt ...}):
// control words and groups inside it are not part of the face.
struct FontEntry {
  bool open = false;
  int depth = 0;  // brace depth of the entry's text
  int32_t id = 0;
  uint16_t family = SOFAMILY_DONTCARE;
  bool familySet = false;
  int charset = -1;  // \fcharset, -1 when not given
  int len = 0;
};

void PutEntry(RTFPROC* p, FontEntry& e) {
  if (!e.open) return;
  p->work.name[e.len] = '\0';
  // The font's character set, so its bytes are read as the characters they are.
  const int charset = e.charset >= 0 ? e.charset : p->work.codePageCharset;
  const uint16_t family = charset > 0 ? SoFamilyWithCharset(e.family, BYTE(charset)) : e.family;
  RtfPut<SORTN_PUTFONTTABLEENTRY>(p, e.id, family, static_cast<LPCSTR>(p->work.name));
  e = FontEntry{};
}

void AddFaceByte(RTFPROC* p, FontEntry& e, int c) {
  if (e.open && c > 0 && e.len < RTF_NAMEMAX) p->work.name[e.len++] = static_cast<char>(c);
}

// Skips a group inside an entry: up to where the depth is back to the entry's.
void SkipInner(FontScan& s, int depth) {
  while (!s.ended && s.depth > depth) {
    int c = s.Get();
    if (c == '\\' && RtfGet(s.p) < 0) s.ended = true;
  }
}

}  // namespace

RtfFlow RtfCloseDestination(RTFPROC* p) {
  RTFSPOT& sp = p->spot;
  if (sp.surplus) {
    --sp.surplus;
    return RtfFlow::Go;
  }
  if (--sp.depth < 0) return RtfEndOfInput(p);
  return RtfFlow::Go;
}

RtfFlow RtfFontTable(RTFPROC* p) {
  RtfPut<SORTN_STARTFONTTABLE>(p);
  p->work.starMidGroup = 0;  // every "\*" of the table opens a group of its own
  FontScan s{p};
  FontEntry e;
  while (!s.ended) {
    int c = s.Get();
    if (c < 0) break;
    if (c == '{') {
      if (e.open) SkipInner(s, e.depth);
      continue;
    }
    if (c == '}') {
      if (s.depth < e.depth) PutEntry(p, e);  // an entry without ";"
      continue;
    }
    if (c == '\\') {
      char word[RTF_WORDMAX + 1];
      int32_t number = 0;
      int r = RtfReadControl(word, RTF_WORDMAX, &number, p);
      if (r == RTFSYM_SKIPPED) {
        // "\*" took the rest of its group and the group's "}".
        if (--s.depth <= 0) s.ended = true;
        if (s.depth < e.depth) PutEntry(p, e);
      } else if (std::strcmp(word, "f") == 0 && !e.open) {
        e.open = true;
        e.depth = s.depth;
        e.id = number;
      } else if (e.open && std::strcmp(word, "fcharse") == 0) {
        e.charset = int(uint16_t(number)) & 0xFF;
      } else if (e.open && !e.familySet && IsFamilyWord(word)) {
        e.family = Family(word);
        e.familySet = true;
      } else if (word[0] == '\'') {
        AddFaceByte(p, e, r);
      } else if (r == RTFSYM_OPENBRACE || r == RTFSYM_CLOSEBRACE || r == RTFSYM_BACKSLASH) {
        AddFaceByte(p, e, -r);
      }
      continue;
    }
    if (!e.open || c == '\r' || c == '\n') continue;
    if (c == ';') {
      PutEntry(p, e);
      continue;
    }
    AddFaceByte(p, e, c);
  }
  PutEntry(p, e);
  RtfPut<SORTN_ENDFONTTABLE>(p);
  return RtfCloseDestination(p);
}

int16_t RtfStreamOpen(HFILE, int16_t, LPCSTR, VWOPENINFO* info, HPROC proc) {
  RTFPROC* p = VwProc<RTFPROC>(proc);
  if (!p) return VWERR_NOTMINE;
  if (info) {
    info->kind = VWKIND_WP;
    SetName(info);
  }
  char word[RTF_WORDMAX + 1];
  int32_t number = 0;
  if (!SkipTo(p, '{') || RtfGet(p) != '\\') return VWERR_NOTMINE;
  if (RtfReadControl(word, RTF_WORDMAX, &number, p) != 0 || std::strcmp(word, "rtf") != 0)
    return VWERR_NOTMINE;
  // The character set word follows; anything else found first is content and is read again.
  VXBUFFER* vx = &p->frame.stream;
  int32_t afterRtf = VXTELL(vx);
  if (!SkipTo(p, '\\')) return VWERR_NOTMINE;
  int result = RtfReadControl(word, RTF_WORDMAX, &number, p);
  int16_t charset = VWCHARSET_ANSI;
  if (result == 0 && std::strcmp(word, "mac") == 0) {
    charset = VWCHARSET_MAC;
  } else if (result == 0 && std::strcmp(word, "pc") == 0) {
    charset = VWCHARSET_PC;
  } else if (result != 0 || (std::strcmp(word, "ansi") != 0 && std::strcmp(word, "pca") != 0)) {
    VXSEEK(vx, afterRtf, 0);
  }
  if (info) info->charset = charset;

  RTFSPOT& sp = p->spot;
  std::memset(&sp, 0, sizeof sp);
  RtfInitState(&sp.stack[0]);
  sp.leftMargin = 1800;
  sp.rightEdge = 10440;
  sp.tabType = CHTAB_LEFT;
  sp.tabLeader = 0;
  sp.position = VXTELL(vx);
  return VWERR_OK;
}

int16_t RtfStreamSection(HFILE, HPROC proc) {
  RTFPROC* p = VwProc<RTFPROC>(proc);
  if (p) RtfPut<SORTN_PUTSECTIONTYPE>(p, int16_t(CHSEC_WP));
  return 0;
}

// Every read begins by sending the whole formatting in force, because the chunk it fills may
// be rebuilt on its own.
int16_t RtfStreamRead(HFILE, HPROC proc) {
  RTFPROC* p = VwProc<RTFPROC>(proc);
  if (!p) return -1;
  Sanitize(p->spot);
  if (p->spot.depth < 0) return RtfEndOfInput(p) == RtfFlow::End ? -1 : 0;
  p->work.tabsPending = 1;
  p->work.starMidGroup = 1;
  const RTFSTATE& s = RtfCur(p);
  RtfPut<SORTN_PUTMARGINS>(p, p->spot.leftMargin, p->spot.rightEdge);
  RtfPutIndents(p, s);
  RtfPut<SORTN_PUTPARAALIGN>(p, uint16_t(s.align));
  RtfPutSpacing(p, s);
  RtfPutCharFormat(p, s.chars);
  for (;;) {
    RtfFlow flow = Step(p, RtfGet(p));
    if (flow == RtfFlow::Stop) return 0;
    if (flow == RtfFlow::End) return -1;
  }
}

// What the frame needs to know of this reader.
namespace {

const VWFORMATENTRY kFormats[] = {
    {FIID_RTF, VWKIND_WP, "Microsoft Rich Text Format"},
};

}  // namespace

const VWREADERDESC VwReaderDesc = {
    .spotSize = sizeof(RTFSPOT),
    .dynamicSize = offsetof(RTFPROC, frame),
    .procSize = sizeof(RTFPROC),
    .staticSize = 664,
    .filterLevel = VWFILTERLEVEL_350,
    .formats = kFormats,
    .formatCount = 1,
    .userSize = 0,
    .sectionSize = 0,
    .sectionOffset = 0,
    .date = nullptr,
    .time = nullptr,
    .streamOpen = RtfStreamOpen,
    .streamSection = RtfStreamSection,
    .streamRead = RtfStreamRead,
    .streamTell = nullptr,
    .streamSeek = nullptr,
    .streamClose = nullptr,
    .streamReadRecord = nullptr,
    .doSpecial = nullptr,
    .getSectionData = nullptr,
    .setSectionData = nullptr,
};
