// A fixture for bitmap readers linked into their tests: writes a built file, runs the reader
// through the recording routines and picks out what a test compares.
//
//   class RdXxxTest : public BitmapReaderTest {};
//   EXPECT_EQ(Lines(b, FIID_XXX), (std::vector<std::string>{"0102", "0304"}));
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <reader.h>

#include "bytebuilder.h"
#include "reader_driver.h"
#include "test_env.h"

extern "C" int16_t VWGETRTNS(VWRTNS* rtns, uint16_t version);

class BitmapReaderTest : public ::testing::Test {
 protected:
  std::string Write(const ByteBuilder& b, const char* name = "PIC") { return b.WriteFile(dir_.path(), name); }
  // The open's answer alone.
  int16_t OpenAnswer(const ByteBuilder& b, int16_t id) {
    ReaderDriver d(VWGETRTNS);
    return d.Open(Write(b), id);
  }
  // Every call of the first section's declaration and the whole read, as logged.
  std::vector<std::string> Log(const ByteBuilder& b, int16_t id) {
    ReaderDriver d(VWGETRTNS);
    EXPECT_EQ(d.Open(Write(b), id), VWERR_OK);
    d.Section();
    EXPECT_GT(d.ReadToEnd(), 0);
    return d.Rec().Log();
  }
  // The logged calls that begin with prefix, the prefix taken off.
  std::vector<std::string> Calls(const ByteBuilder& b, int16_t id, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& l : Log(b, id)) {
      if (l.rfind(prefix, 0) == 0) out.push_back(l.substr(prefix.size()));
    }
    return out;
  }
  std::vector<std::string> Lines(const ByteBuilder& b, int16_t id) { return Calls(b, id, "SCANLINE "); }
  std::string Header(const ByteBuilder& b, int16_t id) {
    std::vector<std::string> h = Calls(b, id, "BITMAPHEADER ");
    return h.empty() ? "" : h[0];
  }
  // The header the reader should declare, as the log shows it (hex words).
  static std::string Hdr(uint16_t flags, uint16_t w, uint16_t h, uint16_t bits) {
    ByteBuilder b;
    b.Le16(20).Le16(flags).Le16(w).Le16(h).Le16(w).Le16(1).Le16(bits).Le16(1).Le16(0).Le16(0);
    return HexOf(b.Data());
  }
  static std::string HexOf(const std::vector<uint8_t>& bytes) {
    std::string s;
    for (uint8_t c : bytes) {
      char x[3];
      std::snprintf(x, sizeof x, "%02X", c);
      s += x;
    }
    return s;
  }
  // Reads the whole file with the answer 1 at every breaksPerRead-th break, then puts the reader
  // back at each read's spot, last first, and checks each read comes out the same.
  void CheckReplays(const ByteBuilder& b, int16_t id, size_t breaksPerRead) {
    ReaderDriver d(VWGETRTNS);
    ASSERT_EQ(d.Open(Write(b), id), VWERR_OK);
    d.Section();
    std::vector<ReaderPass> passes = d.ReadPasses(breaksPerRead);
    ASSERT_GT(passes.size(), 1u);
    ASSERT_TRUE(d.Rec().SawEnd());
    for (size_t i = passes.size(); i-- > 0;) {
      ReaderPass again = d.Replay(passes[i]);
      ASSERT_EQ(again.calls.size(), passes[i].calls.size()) << "pass " << i;
      for (size_t k = 0; k < again.calls.size(); ++k) {
        ASSERT_EQ(again.calls[k].text, passes[i].calls[k].text) << "pass " << i << " call " << k;
      }
    }
  }
  ScopedTempDir dir_;
};
