// rdsam: Samna documents, one word-processing section.
//
// The file is a set of 512-byte blocks listed by directories; in directory order they form a
// stream of 0xF5 records. A ruler record maps format numbers to rulers; each line of text is a
// record naming its format, its characters carrying attribute bytes or runs. A hard return ends
// a paragraph; other lines are joined with a space.
#include <algorithm>
#include <cstring>
#include <vector>

#include <chunker.h>
#include <frame.h>

#include "wpcommon.h"

namespace {

#define SAM_BLOCK 512
#define SAM_DIRSPAN 130048  // 254 blocks: a directory and the 253 it lists
#define SAM_ENTRIES 253
#define SAM_FORMATS 60
#define SAM_MAXSTOPS 30
#define SAM_COLUMN 144
#define SAM_BROKE 0x02  // a paragraph break was sent in the current line

const VWFORMATENTRY kFormats[] = {{1011, VWKIND_WP, "Samna"}};

constexpr uint8_t kHidden = 0x01, kBold = 0x40, kUnder = 0x20, kDUnder = 0x10, kSuper = 0x08, kSub = 0x04;
constexpr struct {
  uint8_t bit;
  uint16_t attr;
} kAttrs[] = {{kBold, SOATTR_BOLD},     {kSuper, SOATTR_SUPERSCRIPT}, {kSub, SOATTR_SUBSCRIPT},
              {kUnder, SOATTR_UNDERLINE}, {kDUnder, SOATTR_DUNDERLINE}};

#pragma pack(push, 1)
struct SAMSPOT {
  int32_t pos;
  int32_t lines;
  uint16_t entry;   // index of the next directory entry
  uint16_t offset;  // in the current block
  uint16_t flags;
  uint8_t right, left;
  uint8_t attrs;
  uint8_t first, indent;  // first-line and indent columns
  uint8_t spare[2];
  uint8_t started;
  uint16_t directory;  // the directory the next entry belongs to
};
#pragma pack(pop)
static_assert(sizeof(SAMSPOT) == 24);

struct SAMRULER {
  uint8_t exists;
  uint8_t left, right;
  uint8_t stops;
  uint8_t letter[SAM_MAXSTOPS], column[SAM_MAXSTOPS];
};

struct SAMWORK {
  int32_t loadedDirectory;  // -1 none
  uint16_t continues;
  int16_t entries[SAM_ENTRIES];
  uint8_t map[SAM_FORMATS];  // format number - 1 -> ruler number (1 to 60, 0 none)
  SAMRULER rulers[SAM_FORMATS];
  uint8_t firstLead;  // indent characters leading the paragraph's first line
  uint8_t firstLine;
};

struct RDSAMPROC {
  SAMSPOT spot;
  SAMWORK work;
  VWPROCFRAME frame;
};
static_assert(VwProcLayoutOk<RDSAMPROC>());

class Samna {
 public:
  explicit Samna(RDSAMPROC* p) : s_(p->spot), w_(p->work), f_(&p->frame), vx_(&p->frame.stream) {}

  int16_t Open();
  void Read();
  int16_t Seek();

 private:
  int Get();
  void NextBlock();
  bool LoadDirectory(uint16_t d);
  void ReadRulers(const std::vector<uint8_t>& data);
  // One record of any kind: its kind, or -1 at the end.
  int OneRecord(std::vector<uint8_t>* data);
  // The next record of one of the kinds the text needs: 1 a line, -1 the end.
  int Record(std::vector<uint8_t>* data);
  // Back to the stream's first block, the spot at its defaults.
  void Rewind();
  void RulersAt(int32_t pos);
  void Data(uint16_t length, std::vector<uint8_t>* data) {
    data->resize(length);
    for (auto& b : *data) b = uint8_t(std::max(Get(), 0));
  }
  void SetAttrs(uint8_t a);
  void PutTabs(const SAMRULER& r);
  // False when a break answered 1.
  bool Line(const std::vector<uint8_t>& data);
  void LineEnd(bool joined);

  SAMSPOT& s_;
  SAMWORK& w_;
  VWPROCFRAME* f_;
  VXBUFFER* vx_;
  bool atEnd_ = false;
};

bool Samna::LoadDirectory(uint16_t d) {
  if (w_.loadedDirectory == d) return true;
  w_.loadedDirectory = -1;
  if (VXSEEK(vx_, int32_t(d) * SAM_DIRSPAN, 0) != 0) return false;
  VxGetByte(vx_), VxGetByte(vx_);
  int lo = VxGetByte(vx_), hi = VxGetByte(vx_);
  if (lo < 0 || hi < 0) return false;
  w_.continues = uint16_t(lo | hi << 8);
  VxGetByte(vx_), VxGetByte(vx_);
  for (auto& e : w_.entries) {
    lo = VxGetByte(vx_), hi = VxGetByte(vx_);
    e = lo < 0 || hi < 0 ? 0 : int16_t(lo | hi << 8);
  }
  w_.loadedDirectory = d;
  return true;
}

void Samna::NextBlock() {
  // Directories lie ever further on in the file: a chain of them ends with the file. When no
  // further block is listed, reading goes on where it is.
  int32_t here = VXTELL(vx_);
  for (;;) {
    if (s_.entry >= SAM_ENTRIES) {
      if (w_.continues != 1 || !LoadDirectory(uint16_t(s_.directory + 1))) break;
      ++s_.directory;
      s_.entry = 0;
    }
    if (!LoadDirectory(s_.directory)) break;
    int16_t block = w_.entries[s_.entry++];
    if (block > 0) {
      VXSEEK(vx_, int32_t(block) * SAM_BLOCK, 0);
      return;
    }
  }
  VXSEEK(vx_, here, 0);
}

int Samna::Get() {
  int c = VxGetByte(vx_);
  if (c < 0) {
    atEnd_ = true;
    return c;
  }
  if (++s_.offset >= SAM_BLOCK) {
    NextBlock();
    s_.offset = 0;
  }
  return c;
}

void Samna::ReadRulers(const std::vector<uint8_t>& data) {
  size_t at = 0;
  for (int i = 0; i < SAM_FORMATS; ++i) w_.map[i] = at < data.size() ? data[at++] : 0;
  at += 96;
  for (auto& r : w_.rulers) r = SAMRULER{};
  for (int n = 0; n < SAM_FORMATS && at + 4 < data.size(); ++n) {
    SAMRULER& r = w_.rulers[n];
    unsigned d = data[at] | data[at + 1] << 8;
    at += 2;
    size_t end = at + 2 * size_t(d);
    if (d) {
      r.exists = 1;
      r.left = 0, r.right = 75;
      bool left = false, right = false;
      for (size_t p = at + 12; p + 1 < end && p + 1 < data.size(); p += 2) {
        uint8_t letter = data[p], column = data[p + 1];
        if (letter == 'L') {
          if (!left) r.left = column, left = true;
        } else if (letter == 'R') {
          if (!right) r.right = column, right = true;
        } else if (r.stops < SAM_MAXSTOPS) {
          r.letter[r.stops] = letter;
          r.column[r.stops++] = column;
        }
      }
    }
    at = end;
  }
}

int Samna::OneRecord(std::vector<uint8_t>* data) {
  for (;;) {
    int c = Get();
    if (c < 0) return -1;
    if (c != 0xF5) continue;
    int kind = Get();
    int lo = Get(), hi = Get();
    if (atEnd_ || kind == 0xFF) return -1;
    uint16_t length = uint16_t(lo | hi << 8);
    Data(length, data);
    if (atEnd_) return -1;
    if (kind == 0xFE) s_.started = 1;
    else if (kind == 3) ReadRulers(*data);
    return kind;
  }
}

int Samna::Record(std::vector<uint8_t>* data) {
  for (;;) {
    int kind = OneRecord(data);
    if (kind < 0) return -1;
    if (kind == 1 && s_.started) return 1;
  }
}

void Samna::Rewind() {
  std::memset(&s_, 0, sizeof s_);
  s_.right = 75;
  if (LoadDirectory(0)) NextBlock();
}

void Samna::RulersAt(int32_t pos) {
  // The rulers live outside the spot, so a seek finds those the reading had at the spot: the
  // ones read ahead at open (up to the first line), then every ruler record before the spot.
  // Without this a chunk rebuilt after later rulers were read, or in a fresh instance, differs.
  std::memset(w_.map, 0, sizeof w_.map);
  for (auto& r : w_.rulers) r = SAMRULER{};
  Rewind();
  bool passed = VXTELL(vx_) == pos;
  std::vector<uint8_t> data;
  for (;;) {
    int kind = OneRecord(&data);
    if (kind < 0) return;
    passed = passed || VXTELL(vx_) == pos;
    if (kind == 1 && s_.started) break;
  }
  while (!passed) {
    if (OneRecord(&data) < 0) return;
    passed = VXTELL(vx_) == pos;
  }
}

void Samna::SetAttrs(uint8_t a) {
  if (a & kHidden) return;
  for (const auto& k : kAttrs) {
    bool on = s_.attrs & k.bit;
    if (a == 0 ? on : ((a & k.bit) && !on)) {
      s_.attrs ^= k.bit;
      VwSortn<SORTN_PUTCHARATTR>(f_, k.attr, uint16_t(on ? 0 : 1));
    }
  }
}

void Samna::PutTabs(const SAMRULER& r) {
  VwSortn<SORTN_STARTTABSTOPS>(f_);
  for (int i = 0; i < r.stops; ++i) {
    CHTABSTOP t{};
    bool decimal = r.letter[i] == 'N';
    t.type = decimal ? CHTAB_DECIMAL : CHTAB_LEFT;
    t.alignChar = decimal ? '.' : 0;
    t.position = int32_t(r.column[i]) * SAM_COLUMN;
    VwSortn<SORTN_PUTTABSTOP>(f_, static_cast<const CHTABSTOP*>(&t));
  }
  VwSortn<SORTN_ENDTABSTOPS>(f_);
}

bool Samna::Line(const std::vector<uint8_t>& data) {
  int format = data.empty() ? 0 : data[0];
  // A format number outside the map names no ruler.
  if (format >= 1 && format <= SAM_FORMATS) {
    int n = w_.map[format - 1];
    if (n >= 1 && n <= SAM_FORMATS && w_.rulers[n - 1].exists) {
      const SAMRULER& r = w_.rulers[n - 1];
      PutTabs(r);
      if (r.left != s_.left || r.right != s_.right) {
        s_.left = r.left, s_.right = r.right;
        VwSortn<SORTN_PUTMARGINS>(f_, int32_t(s_.left) * SAM_COLUMN, int32_t(s_.right) * SAM_COLUMN);
        VwSortn<SORTN_PUTPARAINDENTS>(f_, int32_t(s_.left) * SAM_COLUMN, int32_t(0), int32_t(s_.left) * SAM_COLUMN);
      }
    }
  }
  // The characters, the attribute byte in force for each (-1 none) and whether it is applied
  // there (a pair's byte, or a run's first character).
  std::vector<uint8_t> chars;
  std::vector<int> attrs;
  std::vector<uint8_t> apply;
  int mode = data.size() > 13 ? data[13] : 0;
  if (mode == 0) {
    int pairs = int(data.size()) / 2 - 8;
    for (int i = 0; i < pairs && 14 + 2 * size_t(i) + 1 < data.size(); ++i) {
      chars.push_back(data[14 + 2 * i]);
      attrs.push_back(data[15 + 2 * i]);
      apply.push_back(1);
    }
  } else if (data.size() >= 16) {
    size_t n = data[14] | data[15] << 8;
    size_t at = 16;
    for (size_t i = 0; i < n && at < data.size(); ++i, ++at) {
      if (i < 200) chars.push_back(data[at]);
    }
    attrs.assign(chars.size(), -1);
    apply.assign(chars.size(), 0);
    for (size_t c = 0; at + 1 < data.size() && c < chars.size(); at += 2) {
      int a = data[at], count = data[at + 1];
      if (count == 0) break;
      apply[c] = 1;
      for (int k = 0; k < count && c < chars.size(); ++k) attrs[c++] = a;
    }
  }
  int remaining = int(chars.size());
  int column = s_.left, lastD0 = -1;
  bool atStart = true, joinable = true, lastSpace = false;
  uint8_t lead = 0;
  for (int i = 0; i < remaining && i < int(chars.size()); ++i) {
    int a = attrs[i];
    if (apply[i]) SetAttrs(uint8_t(a));
    bool hidden = a >= 0 && (a & kHidden);
    uint8_t c = chars[i];
    if (atStart && c != 0xAF && c != 0xFA && c != 0x9F) atStart = false;
    bool space = false;
    switch (c) {
      case 0x00: case 0x01: case '^': case 0xD1: case 0x20:
        VwSortn<SORTN_PUTCHAR>(f_, uint16_t(0x20));
        space = true;
        break;
      case 0x11: {
        uint8_t first = uint8_t(std::min(s_.left + w_.firstLead, 255));
        uint8_t indent = uint8_t(std::min(s_.left + lead, 255));
        if (first != s_.first || indent != s_.indent) {
          s_.first = first, s_.indent = indent;
          VwSortn<SORTN_PUTPARAINDENTS>(f_, int32_t(indent) * SAM_COLUMN, int32_t(0), int32_t(first) * SAM_COLUMN);
        }
        w_.firstLine = 1;
        s_.flags |= SAM_BROKE;
        if (VwSortn<SORTN_PUTBREAK>(f_, int16_t(SOBREAK_PARA), int32_t(0)) == 1) return false;
        break;
      }
      case 0x1A: VwSortn<SORTN_PUTSPECIALCHARX>(f_, uint16_t(SOSPECIAL_TAB), uint16_t(1)); break;
      case '#': VwSortn<SORTN_PUTSPECIALCHARX>(f_, uint16_t(SOSPECIAL_PAGENUMBER), uint16_t(1)); break;
      case 0xF9: VwSortn<SORTN_PUTSPECIALCHARX>(f_, uint16_t(SOSPECIAL_HARDSPACE), uint16_t(1)); break;
      case 0xAF:
      case 0xFA:
        if (atStart) {
          ++lead;
          if (w_.firstLine) ++w_.firstLead;
        }
        break;
      case 0xD0:
        VwSortn<SORTN_PUTCHAR>(f_, uint16_t(0x20));
        space = true;
        if (lastD0 < 0) remaining -= 4;
        if (lastD0 < 0 || column != lastD0 + 1) remaining -= 4;
        lastD0 = column;
        break;
      case 0xC4:
        // A word broken at the line's end: the line is not joined by a space.
        VwSortn<SORTN_PUTSPECIALCHARX>(f_, uint16_t(SOSPECIAL_OPTHYPHEN), uint16_t(1));
        joinable = false;
        break;
      case 0x1B: case 0x9F: break;
      default:
        if (!hidden) VwSortn<SORTN_PUTCHAR>(f_, uint16_t(c));
        break;
    }
    lastSpace = space;
    ++column;
  }
  LineEnd(joinable && !lastSpace);
  return true;
}

void Samna::LineEnd(bool joined) {
  if (s_.flags & SAM_BROKE) {
    s_.flags &= uint16_t(~SAM_BROKE);
    w_.firstLead = 0;
  } else {
    if (joined) VwSortn<SORTN_PUTCHAR>(f_, uint16_t(0x20));
    w_.firstLine = 0;
  }
  ++s_.lines;
}

void Samna::Read() {
  WPPUTATTRS(f_, s_.attrs, kWpAttrsSamna);
  VwSortn<SORTN_PUTPARAINDENTS>(f_, int32_t(s_.indent) * SAM_COLUMN, int32_t(0), int32_t(s_.first) * SAM_COLUMN);
  w_.firstLine = 1;
  w_.firstLead = 0;
  // A chunk that began at a break inside a line ends that line first.
  if (s_.flags & SAM_BROKE) LineEnd(false);
  w_.firstLine = 1;
  std::vector<uint8_t> data;
  while (Record(&data) == 1) {
    if (!Line(data)) return;
  }
  VwSortn<SORTN_PUTBREAK>(f_, int16_t(SOBREAK_EOF), int32_t(0));
}

int16_t Samna::Open() {
  std::memset(&w_, 0, sizeof w_);
  w_.loadedDirectory = -1;
  w_.firstLine = 1;
  Rewind();
  s_.pos = VXTELL(vx_);
  // The rulers ahead of the text, so that a chunk rebuilt in a fresh instance knows them.
  SAMSPOT start = s_;
  std::vector<uint8_t> data;
  Record(&data);
  s_ = start;
  atEnd_ = false;
  LoadDirectory(0);
  VXSEEK(vx_, s_.pos, 0);
  return VWERR_OK;
}

int16_t Samna::Seek() {
  SAMSPOT spot = s_;
  RulersAt(spot.pos);
  s_ = spot;
  atEnd_ = false;
  if (!LoadDirectory(s_.directory)) return -1;
  s_.offset = uint16_t(s_.pos % SAM_BLOCK);
  return VXSEEK(vx_, s_.pos, 0) == 0 ? 0 : -1;
}

int16_t SamStreamOpen(HFILE file, int16_t, LPCSTR, VWOPENINFO* info, HPROC proc) {
  RDSAMPROC* p = VwProc<RDSAMPROC>(proc);
  if (!p) return VWERR_NOMEMORY;
  WpOpenInfo(info, kFormats[0].name);
  p->frame.stream.handle = static_cast<int16_t>(file);
  return Samna(p).Open();
}

int16_t SamStreamRead(HFILE file, HPROC proc) {
  RDSAMPROC* p = VwProc<RDSAMPROC>(proc);
  if (!p) return 0;
  p->frame.stream.handle = static_cast<int16_t>(file);
  Samna(p).Read();
  return 0;
}

int16_t SamStreamSeek(HFILE file, HPROC proc) {
  RDSAMPROC* p = VwProc<RDSAMPROC>(proc);
  if (!p) return -1;
  p->frame.stream.handle = static_cast<int16_t>(file);
  return Samna(p).Seek();
}

}  // namespace

extern const VWREADERDESC VwReaderDesc = {
    .spotSize = sizeof(SAMSPOT),
    .dynamicSize = offsetof(RDSAMPROC, frame),
    .procSize = sizeof(RDSAMPROC),
    .staticSize = 0,
    .filterLevel = VWFILTERLEVEL_350,
    .formats = kFormats,
    .formatCount = 1,
    .streamOpen = SamStreamOpen,
    .streamSection = WpStreamSection,
    .streamRead = SamStreamRead,
    .streamSeek = SamStreamSeek,
};
