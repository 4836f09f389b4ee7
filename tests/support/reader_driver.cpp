/*
 * Drives a reader through its table of routines and records the calls it makes. Open must succeed
 * before Section, and Section comes before the first read and again after a section break.
 * ReadPasses cuts a document into reads and keeps the state before each; Replay restores that
 * state and reads again, so ReplayDifference can compare the two logs. A bail-out thrown during a
 * section or a read becomes a flag that lasts until Close.
 */
#include "reader_driver.h"

#include <chunker.h>

#include <memory>

namespace {

// The chunker's answers on a first pass cut into reads of n breaks: 1 at the n-th break of the
// read, at a section break and at the end; 0 otherwise.
std::function<int16_t(int16_t)> PassPolicy(size_t n) {
  // Copies of the std::function share this count, so they go on counting together. With n = 3 the
  // answers are 0, 0, 1, unless code 2 or 3 comes earlier.
  auto count = std::make_shared<size_t>(0);
  return [count, n](int16_t code) -> int16_t {
    return ++*count >= n || code == 2 || code == 3 ? 1 : 0;
  };
}

}  // namespace

ReaderDriver::ReaderDriver(VWGETRTNSPROC getRtns, uint16_t version) {
  if (getRtns) getRtns(&rtns_, version);
}

ReaderDriver::~ReaderDriver() { Close(); }

int16_t ReaderDriver::Open(const std::string& path, int16_t formatId) {
  // Releases the former document and clears its bail-out flag. After an early return below, the
  // next Open or the destructor closes what was left open.
  Close();
  path_ = path;
  file_ = _lopen(path.c_str(), OF_READ | OF_SHARE_DENY_WRITE);
  if (file_ == HFILE_ERROR) return VWERR_NOEXTRAFILE;
  proc_ = rtns_.VWALLOCPROC ? rtns_.VWALLOCPROC() : 0;
  if (!proc_) return VWERR_NOMEMORY;
  size_t cut = path.find_last_of("/\\");
  std::string dir = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
  std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
  rtns_.VWLOCALUP(file_, dir.empty() ? nullptr : dir.c_str(), proc_);
  info_ = VWOPENINFO{};
  int16_t rc = rtns_.VWSTREAMOPEN(file_, formatId, name.c_str(), &info_, proc_);
  rec_.SetUserSize(InfoWord(VWINFO_USERSIZE));
  rec_.InstallInto(rtns_, proc_);
  return rc;
}

void ReaderDriver::Section() {
  try {
    rtns_.VWSTREAMSECTION(file_, proc_);
  } catch (const SortnBailOut& b) {
    bailedOut_ = true;
    bailOutCode_ = b.code;
  }
  // Emptied first, so a section without data does not keep the block of the one before.
  sectionBlock_.clear();
  if (uint16_t size = rtns_.VWGETSECTIONDATA ? InfoWord(VWINFO_SECTIONSIZE) : 0) {
    sectionBlock_.resize(size);
    rtns_.VWGETSECTIONDATA(sectionBlock_.data(), proc_);
  }
}

bool ReaderDriver::Read() {
  try {
    rtns_.VWSTREAMREAD(file_, proc_);
    return true;
  } catch (const SortnBailOut& b) {
    bailedOut_ = true;
    bailOutCode_ = b.code;
    return false;
  }
}

int ReaderDriver::ReadToEnd(int maxReads) {
  for (int n = 1; n <= maxReads; ++n) {
    if (!Read()) return -1;
    if (rec_.SawEnd()) return n;
    if (rec_.LastBreak() == 3) Section();
  }
  return -1;
}

std::vector<ReaderPass> ReaderDriver::ReadPasses(size_t breaksPerRead, int maxReads, size_t maxCalls) {
  std::vector<ReaderPass> passes;
  if (breaksPerRead == 0) breaksPerRead = 1;
  size_t calls = 0;
  // The call limit is checked between reads, so the last pass may take the total past maxCalls.
  for (int n = 0; n < maxReads && calls < maxCalls && !rec_.SawEnd() && !bailedOut_; ++n) {
    ReaderPass pass;
    // Spot, scan line width and section block are taken before the read, because Replay has to
    // start where this pass started.
    pass.spot = SaveSpot();
    pass.scanLineBytes = rec_.ScanLineBytes();
    pass.section = sectionBlock_;
    rec_.Clear();
    rec_.StopAtBreak(0);
    rec_.SetBreakPolicy(PassPolicy(breaksPerRead));
    Read();
    pass.calls = rec_.Calls();
    calls += pass.calls.size();
    pass.breaks = rec_.BreakCount();
    bool ended = rec_.SawEnd();
    bool newSection = rec_.LastBreak() == 3;
    passes.push_back(std::move(pass));
    if (ended) break;
    if (newSection) Section();
  }
  rec_.SetBreakPolicy(nullptr);
  return passes;
}

ReaderPass ReaderDriver::Replay(const ReaderPass& pass) {
  // A pass of an earlier section starts from that section's block, as a rebuild does.
  if (!pass.section.empty() && rtns_.VWSETSECTIONDATA) rtns_.VWSETSECTIONDATA(pass.section.data(), proc_);
  RestoreSpot(pass.spot);
  // Scan lines are logged at the width of the pass's own section, whatever was declared since.
  rec_.SetScanLineBytes(pass.scanLineBytes);
  rec_.Clear();
  rec_.StopAtBreak(0);
  // Uses the breaks the pass had, not the number asked for: a pass asked for 10 but cut by a
  // section break at its 4th is replayed with 4.
  rec_.SetBreakPolicy(PassPolicy(pass.breaks));
  Read();
  rec_.SetBreakPolicy(nullptr);
  return ReaderPass{pass.spot, rec_.Calls(), rec_.BreakCount(), pass.scanLineBytes, pass.section};
}

std::vector<uint8_t> ReaderDriver::SaveSpot() {
  std::vector<uint8_t> spot(InfoWord(VWINFO_SAVESIZE));
  // The reader notes its position before its data is copied out; RestoreSpot goes the other way,
  // data first, then the seek.
  rtns_.VWSTREAMTELL(file_, proc_);
  rtns_.VWGETDATA(spot.data(), proc_);
  return spot;
}

void ReaderDriver::RestoreSpot(const std::vector<uint8_t>& spot) {
  rtns_.VWSETDATA(spot.data(), proc_);
  rtns_.VWSTREAMSEEK(file_, proc_);
}

bool ReaderDriver::Reopen() {
  HFILE f = _lopen(path_.c_str(), OF_READ | OF_SHARE_DENY_WRITE);
  if (f == HFILE_ERROR) return false;
  // The old handle is closed only once the new one is open, so a failure leaves the driver as it
  // was. proc_ is kept across the change.
  if (file_ != HFILE_ERROR) _lclose(file_);
  file_ = f;
  return true;
}

void ReaderDriver::Close() {
  // VWSTREAMCLOSE takes both the file and the proc, so it runs before either is released.
  if (proc_) {
    if (rtns_.VWSTREAMCLOSE) rtns_.VWSTREAMCLOSE(file_, proc_);
    if (rtns_.VWFREEPROC) rtns_.VWFREEPROC(proc_);
    proc_ = 0;
  }
  if (file_ != HFILE_ERROR) {
    _lclose(file_);
    file_ = HFILE_ERROR;
  }
  bailedOut_ = false;
  bailOutCode_ = 0;
}

uint16_t ReaderDriver::InfoWord(int16_t kind) {
  uint8_t out[4] = {};
  if (!rtns_.VWGETINFO || !rtns_.VWGETINFO(out, kind, proc_)) return 0;
  // The low word, little-endian: bytes 0x34 0x12 give 0x1234.
  return static_cast<uint16_t>(out[0] | out[1] << 8);
}

// Merges neighbouring character and string calls into one entry, so the same text split
// differently still compares equal: "CHAR 72" and then a string holding byte 105 give "TEXT 72
// 105". Any other call ends the run.
std::vector<std::string> PassContent(const std::vector<SortnRecord>& calls) {
  std::vector<std::string> out;
  bool inText = false;
  for (const SortnRecord& c : calls) {
    if (c.id != SORTN_PUTCHAR && c.id != SORTN_PUTSTRING) {
      out.push_back(c.text);
      inText = false;
      continue;
    }
    if (!inText) out.push_back("TEXT");
    inText = true;
    if (c.id == SORTN_PUTCHAR) {
      out.back() += c.text.substr(4);  // "CHAR n": the code, after its space
    } else {
      for (uint8_t b : c.data) out.back() += " " + std::to_string(b);
    }
  }
  return out;
}

std::string ReplayDifference(ReaderDriver& d, const std::vector<ReaderPass>& passes) {
  if (d.BailedOut()) return "";
  if (!d.Reopen()) return "the file did not open again";
  // Going from the last pass to the first, a replay cannot simply carry on from the one before it;
  // it depends on its saved state.
  for (size_t i = passes.size(); i-- > 0;) {
    ReaderPass again = d.Replay(passes[i]);
    if (d.BailedOut()) return "pass " + std::to_string(i) + ": the replay bailed out";
    std::vector<std::string> a = PassContent(again.calls), b = PassContent(passes[i].calls);
    if (a == b) continue;
    size_t k = 0;
    while (k < a.size() && k < b.size() && a[k] == b[k]) ++k;
    auto at = [](const std::vector<std::string>& v, size_t k) { return k < v.size() ? v[k] : std::string("(end)"); };
    return "pass " + std::to_string(i) + " entry " + std::to_string(k) + ": " + at(a, k) + ", first " + at(b, k);
  }
  return "";
}

std::string ReadAndReplayDifference(VWGETRTNSPROC getRtns, const std::string& path, int16_t formatId,
                                    size_t breaksPerRead, int maxReads, size_t maxCalls, size_t sheetCalls) {
  ReaderDriver d(getRtns);
  // A document that does not open gives the same empty answer as one whose replays match.
  if (d.Open(path, formatId) != VWERR_OK) return "";
  d.Section();
  for (const SortnRecord& c : d.Rec().Calls()) {
    if (c.id == SORTN_PUTSECTIONTYPE && c.text == "SECTIONTYPE " + std::to_string(CHSEC_SHEET)) {
      d.Rec().SetColumns(0, 7);
      // A sheet section is held to sheetCalls in place of the caller's maxCalls.
      maxCalls = sheetCalls;
    }
  }
  std::vector<ReaderPass> passes = d.ReadPasses(breaksPerRead, maxReads, maxCalls);
  return ReplayDifference(d, passes);
}
