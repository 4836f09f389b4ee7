// The script reader: a test reader that plays a list of content events read from the viewed
// file, one per line, so the chunker and everything above it can be driven before and apart
// from real readers. Its spot is the index of the next event.
//
// Declarations (played by VWSTREAMSECTION while they come first in a section):
//   type N | name TEXT | fonttable | font ID FAMILY FACE | endfonttable | hdr ID NAME VALUE
//   datebase BASE FLAGS | cellinfo | colinfo WIDTH HEADING | bmpheader FLAGS W H TW TH BPP
//   palette | pal R G B | endpalette | vheader L T R B UNITSX UNITSY FLAGS BACKGROUND
// Content (played by VWSTREAMREAD; a font table there is read again by every rebuild):
//   text TEXT (one _SOPUTSTRING) | chars TEXT (one _SOPUTCHAR each) | char N | charx N FLAGS
//   special KIND FLAGS | attr A ON | height H | tag N | endtag | fontid N | fontname FAMILY FACE
//   align A | indents L R F | spacing K L B A | margins L R | tabs | tab TYPE CHAR LEADER POS
//   endtabs | tbegin | tend | rowfmt LEFT H RULE GAP ALIGN CELLS | cellfmt WIDTH
//   graphic FORMATID [SIZE] | usersave TEXT | userget INDEX | secmark | bail | utbail CODE | retype N
//   getinfo REQUEST
//   datacell STORAGE DISPLAY HEX | emptycell | textcell MORE TEXT | moretext MORE TEXT
//   scanline HEX | vobject ID HEX | vattr ID HEX
//   para | cell | row | subdoc | endsub | section | eof | break CODE
// Sheets, databases, archives, bitmaps and drawings (declarations first, then content):
//   fieldstart | fieldinfo TYPE TEXTLENGTH NAME
//   srow CELL... : one sheet row; each read asks _SOGETINFO(1) for its columns and sends just
//     those, each cell followed by SOBREAK_CELL (a cell the row lacks as an empty data cell).
//     A CELL is "-" (empty data cell), "d:STORAGE:HEX" (data cell), "t:TEXT|MORE|..." (a text
//     cell in pieces) or "x" (no cell call at all, only the break).
//   gensheet ROWS COLUMNS : ROWS generated rows in the same way (GeneratedCell below)
//   record FIELD... : one database record then SOBREAK_RECORD; a FIELD is "-" (null value),
//     "f:HEX" (fixed value) or "v:TEXT|MORE|..." (variable value in pieces)
//   arecord ID:HEX... : one archive record of items then SOBREAK_ARCHIVEITEM
//   line HEX : a scan line then SOBREAK_SCANLINE
//   genlines COUNT BYTES SEED : COUNT lines of BYTES bytes (GeneratedLineByte), each followed
//     by SOBREAK_SCANLINE
//   flatlines COUNT BYTES : as genlines, every byte of line k being k (cheap, for benchmarks)
//   genitems COUNT SIZE GROUP : COUNT vector items of SIZE data bytes, a SOBREAK_VECTORGROUP
//     after every GROUP items (0: none) | vgroup
//   rpalette | rpal R G B : the palette routines called while reading (they should do nothing)
//   bmpheader may take a seventh number, the header's size word
// A line "charset N" sets the character set (default ANSI); "refuse N" makes the open answer
// N; "deaf" makes the reader ignore break answers. Breaks that answer 1 end the read. Text
// arguments run to the end of the line; "\xNN" in them stands for a byte.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <chunker.h>
#include <utils.h>

#include "frame.h"
#include "script_cells.h"

namespace {

#ifndef SCRIPT_SPOT_PAD
#define SCRIPT_SPOT_PAD 0
#endif

constexpr uint16_t kFormatId = 9901;
constexpr uint16_t kUserSize = 16;
// A line given to the chunker has room for the longest line any header can describe, whatever
// the script gives: the chunker reads as many bytes as the header's width says.
constexpr size_t kLineRoom = 0x10000;

struct Event {
  std::string op;
  std::vector<long> n;
  std::string text;
};

struct Script {
  std::vector<Event> events;
  bool deaf = false;  // break answers are ignored
};

#pragma pack(push, 1)
struct ScriptSpot {
  uint32_t index;
  uint32_t sub;      // inside a stepped event: its row, line or item
  uint16_t column;   // inside a sheet row: the next column
  BYTE pad[SCRIPT_SPOT_PAD + 1];
};
#pragma pack(pop)

struct ScriptProc {
  ScriptSpot spot;
  uint32_t section;  // the per-section block: the section's ordinal
  uint32_t sectionsSeen;
  Script* script;
  VWPROCFRAME frame;
};
static_assert(VwProcLayoutOk<ScriptProc>());

const VWFORMATENTRY kFormats[] = {{kFormatId, VWKIND_WP, "Chunker test script"}};

std::string Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); i++) {
    if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x') {
      out += static_cast<char>(strtol(s.substr(i + 2, 2).c_str(), nullptr, 16));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

bool TakesText(const std::string& op) {
  return op == "name" || op == "text" || op == "chars" || op == "usersave" || op == "srow" || op == "record" ||
         op == "arecord";
}

// Ops whose last argument is a text (after the given count of numbers).
int TextAfter(const std::string& op) {
  if (op == "font") return 2;
  if (op == "fontname") return 1;
  if (op == "hdr" || op == "colinfo" || op == "textcell" || op == "moretext" || op == "vobject" ||
      op == "vattr")
    return 1;
  if (op == "datacell" || op == "fieldinfo") return 2;
  if (op == "scanline") return 0;
  return -1;
}

Event Parse(const std::string& line) {
  Event e;
  size_t sp = line.find(' ');
  e.op = line.substr(0, sp);
  std::string rest = sp == std::string::npos ? "" : line.substr(sp + 1);
  if (TakesText(e.op)) {
    e.text = Unescape(rest);
    return e;
  }
  int numbers = TextAfter(e.op);
  const char* p = rest.c_str();
  int taken = 0;
  while (*p && (numbers < 0 || taken < numbers)) {
    while (*p == ' ') p++;
    if (!*p) break;
    char* end;
    long v = strtol(p, &end, 0);
    if (end == p) break;
    e.n.push_back(v);
    taken++;
    p = end;
  }
  if (numbers >= 0) {
    while (*p == ' ') p++;
    e.text = Unescape(p);
  }
  return e;
}

long N(const Event& e, size_t i) { return i < e.n.size() ? e.n[i] : 0; }

bool IsDeclaration(const std::string& op) {
  return op == "type" || op == "name" || op == "fonttable" || op == "font" || op == "endfonttable" ||
         op == "hdr" || op == "datebase" || op == "cellinfo" || op == "colinfo" || op == "bmpheader" ||
         op == "palette" || op == "pal" || op == "endpalette" || op == "vheader" || op == "fieldstart" ||
         op == "fieldinfo";
}

// "0a ff 3c" or "0aff3c": the bytes.
std::vector<BYTE> Hex(const std::string& t) {
  std::vector<BYTE> out;
  int half = -1;
  for (char c : t) {
    int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (v < 0) continue;
    if (half < 0) {
      half = v;
    } else {
      out.push_back(static_cast<BYTE>(half * 16 + v));
      half = -1;
    }
  }
  return out;
}

ScriptProc* P(HPROC h) { return VwProc<ScriptProc>(h); }

int16_t Open(HFILE file, int16_t formatId, LPCSTR, VWOPENINFO* info, HPROC h) {
  ScriptProc* p = P(h);
  if (!p || formatId != kFormatId) return VWERR_NOTMINE;
  std::string all;
  _llseek(file, 0, 0);
  char buf[4096];
  for (;;) {
    UINT got = _lread(file, buf, sizeof buf);
    if (got == static_cast<UINT>(HFILE_ERROR) || got == 0) break;
    all.append(buf, got);
  }
  auto* s = new Script;
  int charset = VWCHARSET_ANSI;
  int16_t refusal = 0;
  size_t at = 0;
  while (at < all.size()) {
    size_t nl = all.find('\n', at);
    std::string line = all.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
    at = nl == std::string::npos ? all.size() : nl + 1;
    if (line.empty() || line[0] == '#') continue;
    Event e = Parse(line);
    if (e.op == "charset") {
      charset = static_cast<int>(N(e, 0));
      continue;
    }
    if (e.op == "deaf") {
      s->deaf = true;
      continue;
    }
    if (e.op == "refuse") {
      refusal = static_cast<int16_t>(N(e, 0));
      continue;
    }
    s->events.push_back(e);
  }
  if (refusal < 0) {
    delete s;
    return refusal;
  }
  p->script = s;
  if (info) {
    info->kind = VWKIND_WP;
    info->charset = static_cast<int16_t>(charset);
    strcpy(info->name, kFormats[0].name);
  }
  return VWERR_OK;
}

void Close(HFILE, HPROC h) {
  ScriptProc* p = P(h);
  if (!p) return;
  delete p->script;
  p->script = nullptr;
}

template <int Id, class... A>
int16_t Call(ScriptProc* p, A... a) {
  return VwSortn<Id>(&p->frame, a...);
}

int16_t Section(HFILE, HPROC h) {
  ScriptProc* p = P(h);
  if (!p || !p->script) return 0;
  p->section = p->sectionsSeen++;
  auto& ev = p->script->events;
  while (p->spot.index < ev.size() && IsDeclaration(ev[p->spot.index].op)) {
    const Event& e = ev[p->spot.index++];
    if (e.op == "type") Call<SORTN_PUTSECTIONTYPE>(p, static_cast<int16_t>(N(e, 0)));
    else if (e.op == "name") Call<SORTN_PUTSECTIONNAME>(p, static_cast<LPCSTR>(e.text.c_str()));
    else if (e.op == "fonttable") Call<SORTN_STARTFONTTABLE>(p);
    else if (e.op == "font")
      Call<SORTN_PUTFONTTABLEENTRY>(p, static_cast<int32_t>(N(e, 0)), static_cast<uint16_t>(N(e, 1)),
                                    static_cast<LPCSTR>(e.text.c_str()));
    else if (e.op == "endfonttable") Call<SORTN_ENDFONTTABLE>(p);
    else if (e.op == "datebase") Call<SORTN_SETDATEBASE>(p, static_cast<int32_t>(N(e, 0)), static_cast<uint16_t>(N(e, 1)));
    else if (e.op == "cellinfo") Call<SORTN_STARTCELLINFO>(p);
    else if (e.op == "fieldstart") Call<SORTN_STARTFIELDINFO>(p);
    else if (e.op == "fieldinfo") {
      CHFIELDINFO f{};
      f.size = sizeof f;
      f.fieldType = static_cast<WORD>(N(e, 0));
      f.textLength = static_cast<WORD>(N(e, 1));
      strncpy(f.name, e.text.c_str(), sizeof f.name - 1);
      Call<SORTN_PUTFIELDINFO>(p, static_cast<const CHFIELDINFO*>(&f));
    }
    else if (e.op == "colinfo") {
      CHCOLUMNINFO c{};
      c.size = sizeof c;
      c.width = static_cast<WORD>(N(e, 0));
      strncpy(c.heading, e.text.c_str(), sizeof c.heading - 1);
      Call<SORTN_PUTCOLUMNINFO>(p, static_cast<const CHCOLUMNINFO*>(&c));
    } else if (e.op == "bmpheader") {
      CHBITMAPHEADER h{};
      h.size = sizeof h;
      h.flags = static_cast<WORD>(N(e, 0));
      h.width = static_cast<WORD>(N(e, 1));
      h.height = static_cast<WORD>(N(e, 2));
      h.tileWidth = static_cast<WORD>(N(e, 3));
      h.tileHeight = static_cast<WORD>(N(e, 4));
      h.bitsPerPixel = static_cast<WORD>(N(e, 5));
      h.planes = 1;
      // A seventh number gives the header's size word; bytes past the header are 0xEE.
      BYTE raw[256];
      memset(raw, 0xEE, sizeof raw);
      if (e.n.size() > 6) h.size = static_cast<WORD>(N(e, 6));
      memcpy(raw, &h, sizeof h);
      Call<SORTN_PUTBITMAPHEADER>(p, reinterpret_cast<const CHBITMAPHEADER*>(raw));
    } else if (e.op == "palette") Call<SORTN_STARTPALETTE>(p);
    else if (e.op == "pal")
      Call<SORTN_PUTPALETTEENTRY>(p, static_cast<uint16_t>(N(e, 0)), static_cast<uint16_t>(N(e, 1)),
                                  static_cast<uint16_t>(N(e, 2)));
    else if (e.op == "endpalette") Call<SORTN_ENDPALETTE>(p);
    else if (e.op == "vheader") {
      CHVECTORHEADER h{};
      h.size = sizeof h;
      for (int i = 0; i < 4; i++) h.bounds[i] = static_cast<int16_t>(N(e, i));
      h.unitsX = static_cast<WORD>(N(e, 4));
      h.unitsY = static_cast<WORD>(N(e, 5));
      h.vflags = static_cast<WORD>(N(e, 6));
      h.backgroundColour = static_cast<DWORD>(N(e, 7));
      Call<SORTN_PUTVECTORHEADER>(p, static_cast<const CHVECTORHEADER*>(&h));
    }
    else if (e.op == "hdr") {
      std::string t = e.text;
      size_t sp = t.find(' ');
      std::string name = t.substr(0, sp);
      std::string value = sp == std::string::npos ? "" : t.substr(sp + 1);
      Call<SORTN_PUTHDRENTRY>(p, static_cast<LPCSTR>(name.c_str()), static_cast<LPCSTR>(value.c_str()),
                              static_cast<uint16_t>(N(e, 0)));
    }
  }
  return 0;
}

int16_t Break(ScriptProc* p, int16_t code) { return Call<SORTN_PUTBREAK>(p, code, static_cast<int32_t>(0)); }

std::vector<std::string> Words(const std::string& t) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < t.size()) {
    size_t sp = t.find(' ', at);
    if (sp == std::string::npos) sp = t.size();
    if (sp > at) out.push_back(t.substr(at, sp - at));
    at = sp + 1;
  }
  return out;
}

std::vector<std::string> Pieces(const std::string& t) {
  std::vector<std::string> out;
  size_t at = 0;
  for (;;) {
    size_t bar = t.find('|', at);
    out.push_back(Unescape(t.substr(at, bar == std::string::npos ? std::string::npos : bar - at)));
    if (bar == std::string::npos) break;
    at = bar + 1;
  }
  return out;
}

void PlayCell(ScriptProc* p, const std::string& form) {
  if (form == "x") return;
  if (form.size() > 2 && form[0] == 'd' && form[1] == ':') {
    size_t colon = form.find(':', 2);
    CHCELL c{};
    c.size = sizeof c;
    c.storage = static_cast<WORD>(strtol(form.substr(2, colon - 2).c_str(), nullptr, 0));
    std::vector<BYTE> v = colon == std::string::npos ? std::vector<BYTE>{} : Hex(form.substr(colon + 1));
    if (!v.empty()) memcpy(c.value, v.data(), std::min(v.size(), sizeof c.value));
    Call<SORTN_PUTDATACELL>(p, static_cast<const CHCELL*>(&c));
  } else if (form.size() >= 2 && form[0] == 't' && form[1] == ':') {
    std::vector<std::string> parts = Pieces(form.substr(2));
    CHTEXTCELLHDR h{sizeof(CHTEXTCELLHDR), 0, 0};
    for (size_t i = 0; i < parts.size(); i++) {
      uint16_t more = i + 1 < parts.size() ? 1 : 0;
      if (i == 0)
        Call<SORTN_PUTTEXTCELL>(p, static_cast<const CHTEXTCELLHDR*>(&h), static_cast<uint16_t>(parts[i].size()),
                                static_cast<LPCSTR>(parts[i].data()), more);
      else
        Call<SORTN_PUTMORETEXT>(p, static_cast<uint16_t>(parts[i].size()), static_cast<LPCSTR>(parts[i].data()), more);
    }
  } else {
    Call<SORTN_PUTDATACELL>(p, static_cast<const CHCELL*>(nullptr));
  }
}

void PlayField(ScriptProc* p, const std::string& form) {
  if (form.size() >= 2 && form[0] == 'f' && form[1] == ':') {
    std::vector<BYTE> v = Hex(form.substr(2));
    v.resize(v.size() + 256);  // a field's size comes from its type: never read past the value
    Call<SORTN_PUTFIELD>(p, static_cast<const void*>(v.data()));
  } else if (form.size() >= 2 && form[0] == 'v' && form[1] == ':') {
    std::vector<std::string> parts = Pieces(form.substr(2));
    for (size_t i = 0; i < parts.size(); i++) {
      uint16_t more = i + 1 < parts.size() ? 1 : 0;
      if (i == 0)
        Call<SORTN_PUTVARFIELD>(p, static_cast<const void*>(parts[i].data()), static_cast<uint16_t>(parts[i].size()), more);
      else
        Call<SORTN_PUTMOREVARFIELD>(p, static_cast<const void*>(parts[i].data()), static_cast<uint16_t>(parts[i].size()),
                                    more);
    }
  } else {
    Call<SORTN_PUTFIELD>(p, static_cast<const void*>(nullptr));
  }
}

// The columns a sheet read delivers: asked once per read, as sheet readers do.
struct Range {
  bool asked = false;
  uint16_t first = 0, last = 0;
};

bool IsStepped(const std::string& op) {
  return op == "srow" || op == "gensheet" || op == "genlines" || op == "flatlines" || op == "genitems";
}

// Moves the spot past one step of a stepped event of `count` steps.
void NextStep(ScriptProc* p, uint32_t count) {
  if (++p->spot.sub >= count) {
    p->spot.index++;
    p->spot.sub = 0;
  }
}

// Plays a stepped event from the spot on; true when a break answered 1.
bool PlayStepped(ScriptProc* p, const Event& e, Range& range) {
  const std::string& op = e.op;
  bool deaf = p->script->deaf;
  if (op == "srow" || op == "gensheet") {
    if (!range.asked) {
      uint16_t r[2] = {0, 0};
      Call<SORTN_GETINFO>(p, static_cast<int16_t>(1), static_cast<void*>(r));
      range = Range{true, r[0], r[1]};
    }
    std::vector<std::string> cells;
    uint32_t rows = 1;
    if (op == "srow") cells = Words(e.text);
    else rows = static_cast<uint32_t>(N(e, 0));
    if (rows == 0) {
      p->spot.index++;
      return false;
    }
    uint32_t index = p->spot.index;
    while (p->spot.index == index && p->spot.sub < rows) {
      uint32_t row = p->spot.sub;
      uint16_t c = std::max(p->spot.column, range.first);
      for (;;) {
        if (c > range.last || range.last < range.first) {
          p->spot.column = range.first;
          NextStep(p, rows);
          break;
        }
        std::string form = op == "srow" ? (c < cells.size() ? cells[c] : "-") : GeneratedCell(row, c, static_cast<uint32_t>(N(e, 1)));
        PlayCell(p, form);
        // The spot moves past the cell before its break.
        if (c == range.last) {
          p->spot.column = range.first;
          NextStep(p, rows);
        } else {
          p->spot.column = static_cast<uint16_t>(c + 1);
        }
        if (Break(p, SOBREAK_CELL) == 1 && !deaf) return true;
        if (c == range.last) break;
        c++;
      }
    }
    return false;
  }
  uint32_t count = static_cast<uint32_t>(N(e, 0));
  if (count == 0) {
    p->spot.index++;
    return false;
  }
  if (op == "genlines" || op == "flatlines") {
    uint32_t bytes = static_cast<uint32_t>(N(e, 1));
    uint32_t seed = static_cast<uint32_t>(N(e, 2));
    std::vector<BYTE> line(std::max<uint32_t>(bytes, kLineRoom));
    uint32_t index = p->spot.index;
    while (p->spot.index == index) {
      uint32_t k = p->spot.sub;
      if (op == "flatlines") memset(line.data(), static_cast<int>(k), bytes);
      else for (uint32_t x = 0; x < bytes; x++) line[x] = GeneratedLineByte(seed, k, x);
      Call<SORTN_PUTSCANLINEDATA>(p, static_cast<const BYTE*>(line.data()));
      NextStep(p, count);
      if (Break(p, SOBREAK_SCANLINE) == 1 && !deaf) return true;
    }
    return false;
  }
  // genitems
  uint32_t size = static_cast<uint32_t>(N(e, 1));
  uint32_t group = static_cast<uint32_t>(N(e, 2));
  std::vector<BYTE> data(size + 1);
  uint32_t index = p->spot.index;
  while (p->spot.index == index) {
    uint32_t k = p->spot.sub;
    for (uint32_t x = 0; x < size; x++) data[x] = static_cast<BYTE>(k + x);
    uint16_t id = static_cast<uint16_t>(0x300 + k % 8);
    if (k % 3 == 0)
      Call<SORTN_VECTORATTR>(p, static_cast<uint16_t>(0x100 + k % 8), static_cast<uint16_t>(size), static_cast<const void*>(data.data()));
    else
      Call<SORTN_VECTOROBJECT>(p, id, static_cast<uint16_t>(size), static_cast<const void*>(data.data()));
    NextStep(p, count);
    if (group && (k + 1) % group == 0 && Break(p, SOBREAK_VECTORGROUP) == 1 && !deaf) return true;
  }
  return false;
}

int16_t Read(HFILE, HPROC h) {
  ScriptProc* p = P(h);
  if (!p || !p->script) return 0;
  auto& ev = p->script->events;
  Range range;
  while (p->spot.index < ev.size()) {
    if (IsStepped(ev[p->spot.index].op)) {
      if (PlayStepped(p, ev[p->spot.index], range) && !p->script->deaf) return 0;
      continue;
    }
    // The index moves past an event before it is played, so a spot taken while the event runs
    // resumes after it.
    const Event& e = ev[p->spot.index++];
    const std::string& op = e.op;
    uint16_t a = static_cast<uint16_t>(N(e, 0)), b = static_cast<uint16_t>(N(e, 1));
    int16_t answer = 0;
    if (op == "text") Call<SORTN_PUTSTRING>(p, static_cast<LPCSTR>(e.text.data()), static_cast<uint16_t>(e.text.size()));
    else if (op == "chars")
      for (unsigned char c : e.text) Call<SORTN_PUTCHAR>(p, static_cast<uint16_t>(c));
    else if (op == "char") Call<SORTN_PUTCHAR>(p, a);
    else if (op == "charx") Call<SORTN_PUTCHARX>(p, a, b);
    else if (op == "special") Call<SORTN_PUTSPECIALCHARX>(p, a, b);
    else if (op == "attr") Call<SORTN_PUTCHARATTR>(p, a, b);
    else if (op == "height") Call<SORTN_PUTCHARHEIGHT>(p, a);
    else if (op == "tag") Call<SORTN_TAGBEGIN>(p, static_cast<int32_t>(N(e, 0)));
    else if (op == "endtag") Call<SORTN_TAGEND>(p);
    else if (op == "fontid") Call<SORTN_PUTCHARFONTBYID>(p, static_cast<int32_t>(N(e, 0)));
    else if (op == "fontname") Call<SORTN_PUTCHARFONTBYNAME>(p, a, static_cast<LPCSTR>(e.text.c_str()));
    else if (op == "fonttable") Call<SORTN_STARTFONTTABLE>(p);
    else if (op == "font")
      Call<SORTN_PUTFONTTABLEENTRY>(p, static_cast<int32_t>(N(e, 0)), b, static_cast<LPCSTR>(e.text.c_str()));
    else if (op == "endfonttable") Call<SORTN_ENDFONTTABLE>(p);
    else if (op == "align") Call<SORTN_PUTPARAALIGN>(p, a);
    else if (op == "indents")
      Call<SORTN_PUTPARAINDENTS>(p, static_cast<int32_t>(N(e, 0)), static_cast<int32_t>(N(e, 1)),
                                 static_cast<int32_t>(N(e, 2)));
    else if (op == "spacing")
      Call<SORTN_PUTPARASPACING>(p, a, static_cast<int32_t>(N(e, 1)), static_cast<int32_t>(N(e, 2)),
                                 static_cast<int32_t>(N(e, 3)));
    else if (op == "margins") Call<SORTN_PUTMARGINS>(p, static_cast<int32_t>(N(e, 0)), static_cast<int32_t>(N(e, 1)));
    else if (op == "tabs") Call<SORTN_STARTTABSTOPS>(p);
    else if (op == "tab") {
      CHTABSTOP t{static_cast<WORD>(N(e, 0)), static_cast<WORD>(N(e, 1)), static_cast<WORD>(N(e, 2)),
                  static_cast<LONG>(N(e, 3))};
      Call<SORTN_PUTTABSTOP>(p, static_cast<const CHTABSTOP*>(&t));
    } else if (op == "endtabs") Call<SORTN_ENDTABSTOPS>(p);
    else if (op == "tbegin") Call<SORTN_BEGINTABLE>(p);
    else if (op == "tend") Call<SORTN_ENDTABLE>(p);
    else if (op == "rowfmt")
      Call<SORTN_PUTTABLEROWFORMAT>(p, static_cast<int32_t>(N(e, 0)), static_cast<uint16_t>(N(e, 1)),
                                    static_cast<uint16_t>(N(e, 2)), static_cast<uint16_t>(N(e, 3)),
                                    static_cast<uint16_t>(N(e, 4)), static_cast<uint16_t>(N(e, 5)));
    else if (op == "cellfmt") {
      CHCELLFORMAT c{};
      c.width = a;
      c.shading = b;
      Call<SORTN_PUTTABLECELLINFO>(p, static_cast<const CHCELLFORMAT*>(&c));
    } else if (op == "graphic") {
      CHGRAPHICOBJECT g{};
      g.size = e.n.size() > 1 ? b : sizeof(CHGRAPHICOBJECT);
      g.sources = SOGO_PICTURE;
      g.formatId = a;
      g.picture.offset = static_cast<LONG>(p->spot.index);
      Call<SORTN_PUTGRAPHICOBJECT>(p, static_cast<const CHGRAPHICOBJECT*>(&g));
    } else if (op == "usersave") {
      char rec[kUserSize] = {};
      strncpy(rec, e.text.c_str(), sizeof rec - 1);
      int16_t idx = Call<SORTN_USERSAVEDATA>(p, static_cast<const void*>(rec));
      Call<SORTN_PUTCHAR>(p, static_cast<uint16_t>(idx < 0 ? '-' : '0' + idx % 10));
    } else if (op == "userget") {
      char rec[kUserSize + 1] = {};
      if (Call<SORTN_USERRETRIEVEDATA>(p, static_cast<int16_t>(N(e, 0)), static_cast<void*>(rec)) == 0)
        Call<SORTN_PUTSTRING>(p, static_cast<LPCSTR>(rec), static_cast<uint16_t>(strlen(rec)));
      else
        Call<SORTN_PUTCHAR>(p, static_cast<uint16_t>('!'));
    } else if (op == "secmark") Call<SORTN_PUTCHAR>(p, static_cast<uint16_t>('A' + p->section % 26));
    else if (op == "bail") Call<SORTN_BAILOUT>(p, static_cast<int16_t>(0));
    else if (op == "utbail") _UTBAILOUT(static_cast<int>(N(e, 0)));  // as the layers below a reader fail
    else if (op == "retype") Call<SORTN_PUTSECTIONTYPE>(p, static_cast<int16_t>(N(e, 0)));
    else if (op == "getinfo") {
      // The answer as a digit, then the four output bytes as the request left them, in hex.
      char out[5] = "wxyz";
      int16_t r = Call<SORTN_GETINFO>(p, static_cast<int16_t>(N(e, 0)), static_cast<void*>(out));
      Call<SORTN_PUTCHAR>(p, static_cast<uint16_t>('0' + r % 10));
      for (int i = 0; i < 4; i++) {
        char hex[3];
        snprintf(hex, sizeof hex, "%02x", static_cast<BYTE>(out[i]));
        Call<SORTN_PUTCHAR>(p, static_cast<uint16_t>(hex[0]));
        Call<SORTN_PUTCHAR>(p, static_cast<uint16_t>(hex[1]));
      }
    }
    else if (op == "datacell") {
      CHCELL c{};
      c.size = sizeof c;
      c.storage = a;
      c.display = b;
      std::vector<BYTE> v = Hex(e.text);
      if (!v.empty()) memcpy(c.value, v.data(), v.size() < sizeof c.value ? v.size() : sizeof c.value);
      Call<SORTN_PUTDATACELL>(p, static_cast<const CHCELL*>(&c));
    } else if (op == "emptycell") Call<SORTN_PUTDATACELL>(p, static_cast<const CHCELL*>(nullptr));
    else if (op == "textcell") {
      CHTEXTCELLHDR h{sizeof(CHTEXTCELLHDR), 0, 0};
      Call<SORTN_PUTTEXTCELL>(p, static_cast<const CHTEXTCELLHDR*>(&h), static_cast<uint16_t>(e.text.size()),
                              static_cast<LPCSTR>(e.text.data()), a);
    } else if (op == "moretext")
      Call<SORTN_PUTMORETEXT>(p, static_cast<uint16_t>(e.text.size()), static_cast<LPCSTR>(e.text.data()), a);
    else if (op == "scanline") {
      std::vector<BYTE> line = Hex(e.text);
      line.resize(std::max(line.size(), kLineRoom));
      Call<SORTN_PUTSCANLINEDATA>(p, static_cast<const BYTE*>(line.data()));
    } else if (op == "vobject" || op == "vattr") {
      std::vector<BYTE> data = Hex(e.text);
      if (op == "vobject")
        Call<SORTN_VECTOROBJECT>(p, a, static_cast<uint16_t>(data.size()), static_cast<const void*>(data.data()));
      else
        Call<SORTN_VECTORATTR>(p, a, static_cast<uint16_t>(data.size()), static_cast<const void*>(data.data()));
    }
    else if (op == "para") answer = Break(p, SOBREAK_PARA);
    else if (op == "cell") answer = Break(p, SOBREAK_TABLECELL);
    else if (op == "row") answer = Break(p, SOBREAK_TABLEROW);
    else if (op == "subdoc") answer = Break(p, SOBREAK_SUBDOCSTART);
    else if (op == "endsub") answer = Break(p, SOBREAK_SUBDOCEND);
    else if (op == "section") answer = Break(p, SOBREAK_SECTION);
    else if (op == "eof") answer = Break(p, SOBREAK_EOF);
    else if (op == "break") answer = Break(p, static_cast<int16_t>(N(e, 0)));
    else if (op == "vgroup") answer = Break(p, SOBREAK_VECTORGROUP);
    else if (op == "rpal") Call<SORTN_PUTPALETTEENTRY>(p, a, b, static_cast<uint16_t>(N(e, 2)));
    else if (op == "rpalette") Call<SORTN_STARTPALETTE>(p);
    else if (op == "record") {
      for (const std::string& f : Words(e.text)) PlayField(p, f);
      answer = Break(p, SOBREAK_RECORD);
    } else if (op == "arecord") {
      for (const std::string& item : Words(e.text)) {
        size_t colon = item.find(':');
        uint16_t id = static_cast<uint16_t>(strtol(item.substr(0, colon).c_str(), nullptr, 0));
        std::vector<BYTE> data = colon == std::string::npos ? std::vector<BYTE>{} : Hex(item.substr(colon + 1));
        data.push_back(0);
        Call<SORTN_PUTARCHIVEFIELD>(p, id, static_cast<uint16_t>(data.size() - 1), static_cast<const void*>(data.data()));
      }
      answer = Break(p, SOBREAK_ARCHIVEITEM);
    } else if (op == "line") {
      std::vector<BYTE> line = Hex(e.text);
      line.resize(std::max(line.size(), kLineRoom));
      Call<SORTN_PUTSCANLINEDATA>(p, static_cast<const BYTE*>(line.data()));
      answer = Break(p, SOBREAK_SCANLINE);
    }
    if (answer == 1 && !p->script->deaf) return 0;
  }
  return 0;
}

int16_t Tell(HFILE, HPROC) { return 0; }  // the spot is always current
int16_t Seek(HFILE, HPROC) { return 0; }

}  // namespace

const VWREADERDESC VwReaderDesc = [] {
  VWREADERDESC d{};
  d.spotSize = sizeof(ScriptSpot);
  d.dynamicSize = offsetof(ScriptProc, frame);
  d.procSize = sizeof(ScriptProc);
  d.formats = kFormats;
  d.formatCount = 1;
  d.userSize = kUserSize;
  d.sectionSize = sizeof(uint32_t);
  d.sectionOffset = offsetof(ScriptProc, section);
  d.streamOpen = Open;
  d.streamSection = Section;
  d.streamRead = Read;
  d.streamTell = Tell;
  d.streamSeek = Seek;
  d.streamClose = Close;
  return d;
}();

PLX_EXPORT_TABLE = {VW_FRAME_EXPORTS, PLX_EXPORT_END};
