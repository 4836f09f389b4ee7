/*
 * Takes the place of the chunker's content routines and turns a reader's calls into records, each
 * with a log line and, where there are any, a copy of the bytes passed. A template makes one
 * routine per id with that id's own signature; it finds its RecordingRoutines object from the last
 * argument, user2, through a registry, has Describe log the call, and then gives the answer.
 * InstallInto has to run before the reader sends content, because it sets both the slots and the
 * user value that leads back here.
 */
#include "recording_routines.h"

#include <cstdio>
#include <cstring>
#include <tuple>
#include <utility>

namespace {

// Slot i belongs to the object whose token is kTokenBase + i, and a null slot is free for reuse.
// As a local static the vector is built on first use, even when that comes from another static
// object's constructor.
std::vector<RecordingRoutines*>& Registry() {
  static std::vector<RecordingRoutines*> r;
  return r;
}

// Tokens start well away from 0 so a reader that passes no user values is caught.
constexpr int32_t kTokenBase = 0x5100;

// Sizes of the records routines take by pointer, where the record has a fixed size.
constexpr size_t RecordSize(int id) {
  // Answering 0 means no fixed size is known; FIELD is then logged as "ptr" without its bytes.
  switch (id) {
    case SORTN_PUTTABSTOP: return 10;
    case SORTN_PUTDATACELL: return 26;
    case SORTN_PUTTEXTCELL: return 6;
    case SORTN_PUTCOLUMNINFO: return 46;
    case SORTN_PUTFIELDINFO: return 58;
    case SORTN_PUTBITMAPHEADER: return 20;
    case SORTN_PUTVECTORHEADER: return 20;
    case SORTN_PUTTABLECELLINFO: return 38;
    case SORTN_PUTGRAPHICOBJECT: return 388;
    case SORTN_POSITIONRECORD: return 12;
    case SORTN_LINERECORD: return 26;
    default: return 0;
  }
}

const char* Name(int id) {
  static const char* const names[] = {
      "",          "CHAR",         "CHARX",        "SPECIAL",     "ATTR",         "HEIGHT",
      "ALIGN",     "INDENTS",      "STARTTABS",    "ENDTABS",     "TAB",          "MARGINS",
      "SUBDOC",    "BREAK",        "DATACELL",     "TEXTCELL",    "MORETEXT",     "FIELD",
      "VARFIELD",  "MOREVARFIELD", "STARTCELLINFO", "STARTFIELDINFO", "COLUMNINFO", "FIELDINFO",
      "ENDCELLINFO", "ENDFIELDINFO", "SECTIONTYPE", "SECTIONNAME", "DATEBASE",    "BAILOUT",
      "TAGBEGIN",  "TAGEND",       "GETINFO",      "STRING",      "USERSAVE",     "USERRETRIEVE",
      "BITMAPHEADER", "STARTPALETTE", "PALETTE",   "ENDPALETTE",  "SCANLINE",     "STARTFONTTABLE",
      "FONT",      "ENDFONTTABLE", "FONTID",       "FONTNAME",    "SPACING",      "ARCHIVE",
      "STARTHDRINFO", "ENDHDRINFO", "HDRENTRY",    "VECTORHEADER", "VOBJECT",     "VATTR",
      "BEGINTABLE", "ENDTABLE",    "ROWFORMAT",    "CELLINFO",    "GRAPHIC",      "POSITION",
      "LINE"};
  // Names are looked up by id, with an unused entry at 0. The check stops the build on a missing
  // or extra name, but not on two in the wrong order.
  static_assert(sizeof names / sizeof names[0] == VWSORTN_MAX + 1);
  return id >= 1 && id <= VWSORTN_MAX ? names[id] : "?";
}

std::string Hex(const void* data, size_t n) {
  // By table, not a formatted print per byte: fuzz targets log millions of these.
  static const char kDigits[] = "0123456789ABCDEF";
  std::string s(2 * n, '0');
  const uint8_t* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < n; ++i) {
    s[2 * i] = kDigits[p[i] >> 4];
    s[2 * i + 1] = kDigits[p[i] & 15];
  }
  return s;
}

std::string Quoted(const char* text, size_t n) {
  std::string s = "\"";
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // The quote and the backslash are escaped as well, so the closing quote cannot be mistaken: a
    // quote in the text comes out as \x22.
    if (c >= 32 && c < 127 && c != '"' && c != '\\') {
      s += static_cast<char>(c);
    } else {
      char b[8];
      std::snprintf(b, sizeof b, "\\x%02X", c);
      s += b;
    }
  }
  return s + "\"";
}

std::string Quoted(const char* text) { return text ? Quoted(text, std::strlen(text)) : "null"; }

// One argument as the log shows it.
template <class T>
std::string Arg(T v) {
  // Text is logged by content and must end in a zero byte. Other pointers show only whether they
  // are null, since an address would change from run to run and spoil comparisons.
  if constexpr (std::is_same_v<T, LPCSTR>) {
    return Quoted(v);
  } else if constexpr (std::is_pointer_v<T>) {
    return v ? "ptr" : "null";
  } else {
    return std::to_string(static_cast<long long>(v));
  }
}

uint16_t Word(const void* p, size_t at) {
  const uint8_t* b = static_cast<const uint8_t*>(p) + at;
  // Built byte by byte, low byte first, so p need not be aligned: the bytes 34 12 give 0x1234.
  return static_cast<uint16_t>(b[0] | b[1] << 8);
}

// The high word is widened to unsigned before the shift, so a set top bit does not overflow; four
// FF bytes give -1.
int32_t Long(const void* p, size_t at) { return static_cast<int32_t>(Word(p, at) | uint32_t(Word(p, at + 2)) << 16); }

// The line and data of one call; the own arguments are all but the last two (user1, user2).
template <int Id, class Tuple, size_t... I>
void Describe(RecordingRoutines* r, const Tuple& args, std::index_sequence<I...>) {
  std::string text = Name(Id);
  // The branch is chosen at compile time because every id has its own argument tuple, and the
  // std::get calls of one branch need not compile for another id.
  if constexpr (Id == SORTN_PUTBREAK) {
    r->Add(Id, text + " " + SortnBreakName(std::get<0>(args)));
  } else if constexpr (Id == SORTN_PUTTABSTOP) {
    const void* t = std::get<0>(args);
    if (!t) return r->Add(Id, text + " null");
    r->Add(Id, text + " " + std::to_string(Word(t, 0)) + " " + std::to_string(Word(t, 2)) + " " +
                   std::to_string(Word(t, 4)) + " " + std::to_string(Long(t, 6)),
           t, 10);
  } else if constexpr (Id == SORTN_PUTTEXTCELL) {
    const void* h = std::get<0>(args);
    uint16_t len = std::get<1>(args);
    LPCSTR s = std::get<2>(args);
    std::string hdr = h ? Hex(h, 6) : "null";
    r->Add(Id, text + " " + hdr + " " + (s ? Quoted(s, len) : "null") + " " +
                   std::to_string(std::get<3>(args)),
           s, s ? len : 0);
  } else if constexpr (Id == SORTN_PUTMORETEXT) {
    uint16_t len = std::get<0>(args);
    LPCSTR s = std::get<1>(args);
    r->Add(Id, text + " " + (s ? Quoted(s, len) : "null") + " " + std::to_string(std::get<2>(args)),
           s, s ? len : 0);
  } else if constexpr (Id == SORTN_PUTVARFIELD || Id == SORTN_PUTMOREVARFIELD) {
    const void* d = std::get<0>(args);
    uint16_t len = std::get<1>(args);
    r->Add(Id, text + " " + (d ? Hex(d, len) : "null") + " " + std::to_string(std::get<2>(args)),
           d, d ? len : 0);
  } else if constexpr (Id == SORTN_PUTSTRING) {
    LPCSTR s = std::get<0>(args);
    uint16_t n = std::get<1>(args);
    // When splitting, "ab" is recorded as CHAR 97 and CHAR 98 with no STRING entry. The cast to
    // uint8_t keeps bytes above 127 from being logged as negative numbers.
    if (s && r->SplitsStrings()) {
      for (uint16_t i = 0; i < n; ++i)
        r->Add(SORTN_PUTCHAR, std::string(Name(SORTN_PUTCHAR)) + " " + std::to_string(uint8_t(s[i])));
      return;
    }
    r->Add(Id, text + " " + (s ? Quoted(s, n) : "null"), s, s ? n : 0);
  } else if constexpr (Id == SORTN_USERSAVEDATA) {
    const void* d = std::get<0>(args);
    r->Add(Id, text + " " + (d ? Hex(d, r->UserSize()) : "null"), d, d ? r->UserSize() : 0);
  } else if constexpr (Id == SORTN_PUTSCANLINEDATA) {
    const void* d = std::get<0>(args);
    // A scan line comes without a length, so its size is the one last set by a bitmap header or
    // SetScanLineBytes; until then it is 0 and no bytes are logged.
    size_t n = r->ScanLineBytes();
    r->Add(Id, text + " " + (d ? Hex(d, n) : "null"), d, d ? n : 0);
  } else if constexpr (Id == SORTN_PUTARCHIVEFIELD || Id == SORTN_VECTOROBJECT || Id == SORTN_VECTORATTR) {
    uint16_t id = std::get<0>(args);
    uint16_t len = std::get<1>(args);
    const void* d = std::get<2>(args);
    r->Add(Id, text + " " + std::to_string(id) + " " + (d ? Hex(d, len) : "null"), d, d ? len : 0);
  } else if constexpr (RecordSize(Id) != 0 || Id == SORTN_PUTFIELD) {
    const void* d = std::get<0>(args);
    size_t n = RecordSize(Id);
    if (Id == SORTN_PUTBITMAPHEADER && d) {
      // Later scan lines are logged by the width and depth the header gives.
      r->SetScanLineBytes((size_t(Word(d, 4)) * Word(d, 12) + 7) / 8);
    }
    r->Add(Id, text + " " + (d ? (n ? Hex(d, n) : "ptr") : "null"), d, d ? n : 0);
  } else {
    ((text += " " + Arg(std::get<I>(args))), ...);
    r->Add(Id, text);
  }
}

// Left undefined on purpose: only a routine type that matches the specialization below compiles,
// and from it Run takes its exact argument list.
template <int Id, class Proc>
struct Recorder;
template <int Id, class... A>
struct Recorder<Id, int16_t (*)(A...)> {
  static int16_t Run(A... a) {
    auto args = std::make_tuple(a...);
    RecordingRoutines* r = RecordingRoutines::FromUser(std::get<sizeof...(A) - 1>(args));
    // With an unknown user2 there is no object to log to, so the call answers 0 and leaves no
    // trace. This holds for BAILOUT too, which then does not throw.
    if (!r) return 0;
    // Logging comes before the answer, so a bail-out is already in the record when the exception
    // leaves.
    Describe<Id>(r, args, std::make_index_sequence<sizeof...(A) - 2>{});
    if constexpr (Id == SORTN_PUTBREAK) {
      return r->AnswerBreak(std::get<0>(args));
    } else if constexpr (Id == SORTN_BAILOUT) {
      // Throwing keeps control from returning to the reader after it gave up; whoever called the
      // reader has to catch SortnBailOut.
      throw SortnBailOut{std::get<0>(args)};
    } else if constexpr (Id == SORTN_GETINFO) {
      return r->GetInfo(std::get<0>(args), std::get<1>(args));
    } else if constexpr (Id == SORTN_USERSAVEDATA) {
      return r->UserSave(std::get<0>(args));
    } else if constexpr (Id == SORTN_USERRETRIEVEDATA) {
      return r->UserRetrieve(std::get<0>(args), std::get<1>(args));
    } else {
      return 0;
    }
  }
};

template <int... Ids>
const VWSORTNPROC* RecordersFor(std::integer_sequence<int, Ids...>) {
  // The sequence starts at 0 and ids at 1, hence the + 1 and the null first entry, which let the
  // array be indexed by id. SortnErase brings the differing signatures to the one slot type.
  static const VWSORTNPROC byId[] = {
      nullptr, SortnErase<Ids + 1>(&Recorder<Ids + 1, SortnType<Ids + 1>>::Run)...};
  return byId;
}

}  // namespace

std::string SortnBreakName(int16_t code) {
  switch (code) {
    case 1: return "PARA";
    case 2: return "EOF";
    case 3: return "SECTION";
    case 4: return "CELL";
    case 5: return "RECORD";
    case 6: return "SUBDOCSTART";
    case 7: return "SUBDOCEND";
    case 8: return "SCANLINE";
    case 9: return "ARCHIVEITEM";
    case 10: return "VECTORGROUP";
    case 0x13: return "TABLEROW";
    case 0x14: return "TABLECELL";
    default: return std::to_string(code);
  }
}

RecordingRoutines::RecordingRoutines() {
  auto& reg = Registry();
  // The first free slot is taken, so the registry grows only to the largest number of objects
  // alive at once. A token can therefore return: a reader still holding a destroyed object's value
  // may log into a newer one.
  size_t i = 0;
  while (i < reg.size() && reg[i]) ++i;
  if (i == reg.size()) reg.push_back(nullptr);
  reg[i] = this;
  token_ = kTokenBase + static_cast<int32_t>(i);
}

// The slot is nulled rather than erased, since erasing would shift later objects away from their
// tokens.
RecordingRoutines::~RecordingRoutines() { Registry()[token_ - kTokenBase] = nullptr; }

RecordingRoutines* RecordingRoutines::FromUser(int32_t user2) {
  auto& reg = Registry();
  int32_t i = user2 - kTokenBase;
  // A user2 of 0 gives a negative index and so null, as does the token of a destroyed object whose
  // slot is still free.
  return i >= 0 && size_t(i) < reg.size() ? reg[i] : nullptr;
}

VWSORTNPROC RecordingRoutines::RoutineFor(int id) {
  if (id < 1 || id > VWSORTN_MAX) return nullptr;
  return RecordersFor(std::make_integer_sequence<int, VWSORTN_MAX>{})[id];
}

void RecordingRoutines::InstallInto(const VWRTNS& rtns, HPROC proc) {
  rtns.VWSETUSER(0, token_, proc);
  for (int id = 1; id <= VWSORTN_MAX; ++id) rtns.VWSETSORTN(static_cast<int16_t>(id), RoutineFor(id), proc);
}

void RecordingRoutines::AnswerBreaks(std::initializer_list<int16_t> answers) {
  // Appends to whatever is left of an earlier script, whereas StopAtBreak starts afresh.
  script_.insert(script_.end(), answers.begin(), answers.end());
}

void RecordingRoutines::StopAtBreak(size_t n) {
  script_.clear();
  if (n == 0) return;
  // For n = 3 the script becomes 0, 0, 1; the fourth break is left to the policy or the default.
  script_.insert(script_.end(), n - 1, 0);
  script_.push_back(1);
}

void RecordingRoutines::SetBreakPolicy(std::function<int16_t(int16_t)> policy) { policy_ = std::move(policy); }

void RecordingRoutines::SetColumns(uint16_t first, uint16_t last) {
  firstColumn_ = first;
  lastColumn_ = last;
}

std::vector<std::string> RecordingRoutines::Log() const {
  std::vector<std::string> out;
  out.reserve(calls_.size());
  for (const auto& c : calls_) out.push_back(c.text);
  return out;
}

std::string RecordingRoutines::Joined(const char* separator) const {
  std::string s;
  for (size_t i = 0; i < calls_.size(); ++i) {
    if (i) s += separator;
    s += calls_[i].text;
  }
  return s;
}

std::string RecordingRoutines::PlainText() const {
  std::string s;
  for (const auto& c : calls_) {
    switch (c.id) {
      case SORTN_PUTCHAR:
      case SORTN_PUTCHARX:
        // The code is read back from the log line: "CHAR 65" is cut after the space and gives 'A'.
        // The cast keeps only the low byte.
        s += static_cast<char>(std::stoi(c.text.substr(c.text.find(' ') + 1)));
        break;
      // Taken from the copied bytes, because the log line holds the run quoted and escaped.
      case SORTN_PUTSTRING: s.append(c.data.begin(), c.data.end()); break;
      case SORTN_PUTSPECIALCHARX: {
        int kind = std::stoi(c.text.substr(c.text.find(' ') + 1));
        if (kind == 1) s += '\t';   // tab
        if (kind == 4) s += '\f';   // hard page
        break;
      }
      case SORTN_PUTBREAK:
        if (c.text == "BREAK PARA") s += '\n';
        break;
    }
  }
  return s;
}

void RecordingRoutines::Clear() {
  // Only the recording is reset. The script, policy, columns, scan line width and saved user
  // records stay, so indexes handed out by UserSave remain valid.
  calls_.clear();
  breaks_ = 0;
  sawEnd_ = false;
  lastBreak_ = 0;
}

void RecordingRoutines::Add(int id, std::string text, const void* data, size_t n) {
  SortnRecord rec{id, std::move(text), {}};
  // The bytes are copied because the pointer is the caller's and may not outlive the call.
  if (data && n) rec.data.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + n);
  calls_.push_back(std::move(rec));
}

int16_t RecordingRoutines::AnswerBreak(int16_t code) {
  ++breaks_;
  lastBreak_ = code;
  if (code == 2) sawEnd_ = true;
  // Each break uses up one scripted answer whatever its code, so a scripted 0 also overrides the
  // default 1 for an end or section break. With 0, 1 queued, the third break is the first to reach
  // the policy.
  if (!script_.empty()) {
    int16_t a = script_.front();
    script_.pop_front();
    return a;
  }
  if (policy_) return policy_(code);
  return code == 2 || code == 3 ? 1 : 0;
}

int16_t RecordingRoutines::GetInfo(int16_t request, void* out) {
  // Any other request leaves out untouched and gets a nonzero answer, for example 1 for request 2.
  if (request != 1) return static_cast<int16_t>(request - 1);
  if (out) {
    // The range is two 16-bit values, first at offset 0 and last at offset 2; memcpy asks no
    // alignment of out.
    std::memcpy(out, &firstColumn_, 2);
    std::memcpy(static_cast<char*>(out) + 2, &lastColumn_, 2);
  }
  return 0;
}

int16_t RecordingRoutines::UserSave(const void* record) {
  // The size is 0 until SetUserSize is called, and until then every save answers -1.
  if (!record || !userSize_) return -1;
  const uint8_t* p = static_cast<const uint8_t*>(record);
  userRecords_.emplace_back(p, p + userSize_);
  // The answer is the index of the record just stored, 0 for the first, and is what UserRetrieve
  // expects.
  return static_cast<int16_t>(userRecords_.size() - 1);
}

int16_t RecordingRoutines::UserRetrieve(int16_t index, void* dest) {
  if (index < 0 || size_t(index) >= userRecords_.size() || !dest) return 1;
  // The length is the one the record was saved with, even if SetUserSize has changed since, so
  // dest needs room for that many bytes.
  std::memcpy(dest, userRecords_[index].data(), userRecords_[index].size());
  return 0;
}
