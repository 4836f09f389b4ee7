// Checks the word-processor readers' tests share: a call log from a marker on, and every read
// of a document rebuilt from its spot.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader_driver.h"

// The log lines after the first one that starts with marker (the last call of the opening state
// every read sends), joined by " | ".
inline std::string LogAfter(const std::vector<std::string>& log, const char* marker) {
  size_t i = 0;
  while (i < log.size() && log[i].rfind(marker, 0) != 0) ++i;
  std::string s;
  for (size_t k = i + 1; k < log.size(); ++k) s += (s.empty() ? "" : " | ") + log[k];
  return s;
}

// The calls of a whole reading of file after the read's opening format and the first format
// that follows it (each ends with ENDTABS), joined by " | ".
inline std::string ReadBodyAfterFormats(VWGETRTNSPROC rtns, const std::string& file, int16_t id) {
  ReaderDriver d(rtns);
  EXPECT_EQ(d.Open(file, id), VWERR_OK);
  d.Section();
  d.Rec().Clear();
  d.ReadToEnd(1000);
  std::string log = LogAfter(d.Rec().Log(), "ENDTABS");
  size_t at = log.find("ENDTABS | ");
  return at == std::string::npos ? log : log.substr(at + 10);
}

// Reads the opened driver's whole input as the chunker's first pass does, a break answered 1
// every breaksPerRead breaks; then puts the reader back at each pass's spot, last to first, on a
// new handle: each must show again what it showed (its strings may be cut elsewhere). Answers
// the passes.
inline std::vector<ReaderPass> ExpectPassesRebuild(ReaderDriver& d, size_t breaksPerRead) {
  std::vector<ReaderPass> passes = d.ReadPasses(breaksPerRead);
  EXPECT_TRUE(d.Rec().SawEnd());
  std::string difference = ReplayDifference(d, passes);
  EXPECT_TRUE(difference.empty()) << difference;
  return passes;
}
