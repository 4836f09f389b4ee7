// Spot checks shared by the WordPerfect readers' tests: replays of every short read, and reads
// stopped at a break then resumed from the spot on a new handle.
#pragma once

#include <string>
#include <vector>

#include "reader_driver.h"

// Reads the opened document in reads of `breaks` breaks, then replays each from its spot on a
// new handle, last first: "" when every replay makes the same calls, else the first difference.
inline std::string ReplayDifference(ReaderDriver& d, size_t breaks, size_t* passCount = nullptr) {
  std::vector<ReaderPass> passes = d.ReadPasses(breaks);
  if (passCount) *passCount = passes.size();
  if (d.BailedOut()) return "bailed out";
  if (!d.Reopen()) return "cannot reopen";
  for (size_t i = passes.size(); i-- > 0;) {
    ReaderPass again = d.Replay(passes[i]);
    if (again.calls.size() != passes[i].calls.size()) return "pass " + std::to_string(i) + ": call count";
    for (size_t k = 0; k < again.calls.size(); ++k)
      if (again.calls[k].text != passes[i].calls[k].text)
        return "pass " + std::to_string(i) + " call " + std::to_string(k) + ": " + again.calls[k].text;
  }
  return "";
}

// ReplayDifference over a file of its own: opened by the reader as formatId, its section declared.
inline std::string ReplayDifferenceOf(VWGETRTNSPROC getRtns, const std::string& path, int16_t formatId, size_t breaks,
                                      size_t* passCount = nullptr) {
  ReaderDriver d(getRtns);
  if (d.Open(path, formatId) != VWERR_OK) return "not opened";
  d.Section();
  return ReplayDifference(d, breaks, passCount);
}

// The lines of a log that begin with one of the keys: the content a stop must not change,
// whatever formatting each read sends first.
inline std::vector<std::string> ContentOf(const std::vector<std::string>& log,
                                          std::initializer_list<const char*> keys) {
  std::vector<std::string> out;
  for (const std::string& l : log)
    for (const char* k : keys)
      if (l.rfind(k, 0) == 0) out.push_back(l);
  return out;
}

// On an opened document: one read that stops at the n-th break, then the rest read from its
// spot on a new handle. The log of both.
inline std::vector<std::string> StopAndResume(ReaderDriver& d, size_t n) {
  d.Rec().StopAtBreak(n);
  d.Read();
  std::vector<uint8_t> spot = d.SaveSpot();
  std::vector<std::string> log = d.Rec().Log();
  d.Rec().Clear();
  d.Reopen();
  d.RestoreSpot(spot);
  d.ReadToEnd();
  for (auto& l : d.Rec().Log()) log.push_back(l);
  return log;
}

inline size_t BreaksIn(const std::vector<std::string>& log) {
  size_t n = 0;
  for (auto& l : log) n += l.rfind("BREAK", 0) == 0;
  return n;
}
