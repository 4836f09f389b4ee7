// rdfax through its routine table, on pages coded by a small Group 3 writer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <chunker.h>

#include "bitmap_reader_log.h"
#include "bytebuilder.h"
#include "ccitt.h"
#include "rdfax.h"
#include "reader_driver.h"
#include "test_env.h"

namespace {

// Group 3 one-dimensional coding, written most significant bit first and reversed per byte at
// the end, as fax files store it.
class FaxWriter {
 public:
  FaxWriter& Bits(uint32_t code, int length) {
    for (int i = length - 1; i >= 0; --i) bits_.push_back((code >> i) & 1);
    return *this;
  }
  FaxWriter& Eol() { return Bits(1, 12); }
  FaxWriter& Fill() {
    while ((bits_.size() + 12) % 8) bits_.push_back(0);
    return *this;
  }
  // One coded line of runs, white first.
  FaxWriter& Line(const std::vector<uint32_t>& runs) {
    bool black = false;
    for (uint32_t run : runs) {
      const uint16_t* codes = black ? kCcittBlackCodes : kCcittWhiteCodes;
      const uint8_t* lengths = black ? kCcittBlackLengths : kCcittWhiteLengths;
      while (run >= 2560) Bits(codes[103], lengths[103]), run -= 2560;
      if (run >= 64) Bits(codes[63 + run / 64], lengths[63 + run / 64]), run %= 64;
      Bits(codes[run], lengths[run]);
      black = !black;
    }
    return *this;
  }
  FaxWriter& Rtc() {
    for (int i = 0; i < 6; ++i) Eol();
    return *this;
  }
  ByteBuilder File(const std::vector<uint8_t>& before = {}) const {
    ByteBuilder b;
    b.Bytes(before.data(), before.size());
    for (size_t i = 0; i < bits_.size(); i += 8) {
      uint8_t v = 0;
      for (size_t k = 0; k < 8; ++k)
        if (i + k < bits_.size() && bits_[i + k]) v |= uint8_t(1 << k);  // least significant first
      b.U8(v);
    }
    return b;
  }

 private:
  std::vector<int> bits_;
};

class RdFaxTest : public ::testing::Test {
 protected:
  std::string Write(const ByteBuilder& b) { return b.WriteFile(dir_.path(), "A.G3"); }
  // The header and the scan lines, or the bail-out.
  std::vector<std::string> Read(const ByteBuilder& b) {
    ReaderDriver d(VWGETRTNS);
    EXPECT_EQ(d.Open(Write(b), 1505), VWERR_OK);
    d.Section();
    if (d.BailedOut()) return {"BAILOUT"};
    d.ReadToEnd();
    return LogStarting(d.Rec(), {"BITMAPHEADER ", "SCANLINE "});
  }
  ScopedTempDir dir_;
};

std::string Header(uint16_t width, uint16_t height) {
  return BitmapHeaderCall(CHBF_BILEVEL | CHBF_WHITEZERO, width, height, 1, 1);
}

// A line of the given width: white `left`, black `black`, white to the end; as hex.
std::string Pixels(uint32_t width, uint32_t left, uint32_t black) {
  std::vector<uint8_t> line((width + 7) / 8, 0);
  for (uint32_t x = left; x < left + black; ++x) line[x / 8] |= uint8_t(0x80 >> (x % 8));
  std::string s;
  char h[3];
  for (uint8_t c : line) std::snprintf(h, sizeof h, "%02X", c), s += h;
  return "SCANLINE " + s;
}

TEST_F(RdFaxTest, OpenInfo) {
  ReaderDriver d(VWGETRTNS);
  ASSERT_EQ(d.Open(Write(FaxWriter().Eol().Line({1728}).Rtc().File()), 1505), VWERR_OK);
  EXPECT_EQ(d.OpenInfo().kind, VWKIND_BITMAP);
  EXPECT_STREQ(d.OpenInfo().name, "CCITT Group 3");
  EXPECT_EQ(d.InfoWord(VWINFO_SAVESIZE), 22);
  EXPECT_EQ(d.InfoWord(VWINFO_IDCOUNT), 1);
}

TEST_F(RdFaxTest, Pages) {
  const uint32_t w = 1728;
  const std::string white = Pixels(w, 0, 0), bar = Pixels(w, 100, 300), dot = Pixels(w, 1727, 1);
  FaxWriter three;
  three.Eol().Line({w}).Eol().Line({100, 300, w - 400}).Eol().Line({1727, 1});
  const struct {
    const char* name;
    ByteBuilder file;
    std::vector<std::string> expected;
  } cases[] = {
      {"three lines and RTC", FaxWriter(three).Rtc().File(), {Header(w, 3), white, bar, dot}},
      {"without RTC", FaxWriter(three).File(), {Header(w, 3), white, bar, dot}},
      // Fill bits before every code, RTC too: no extra white lines.
      {"fill bits", [&] {
         FaxWriter f;
         f.Fill().Eol().Line({w}).Fill().Eol().Line({100, 300, w - 400});
         for (int i = 0; i < 6; ++i) f.Fill().Eol();
         return f.File();
       }(), {Header(w, 2), white, bar}},
      {"garbage first", FaxWriter(three).Rtc().File({0xFF, 0x13, 0x77, 0xFF, 0xFF}), {Header(w, 3), white, bar, dot}},
      // A bad code in the middle line: shown up to the error, the next line read from its EOL.
      {"a bad line", [&] {
         FaxWriter f;
         f.Eol().Line({w}).Eol().Line({100, 300}).Bits(0, 13).Eol().Line({1727, 1}).Rtc();
         return f.File();
       }(), {Header(w, 3), white, bar, dot}},
      {"2048 wide", FaxWriter().Eol().Line({2048}).Eol().Line({0, 2048}).Rtc().File(),
       {Header(2048, 2), Pixels(2048, 0, 0), Pixels(2048, 0, 2048)}},
      {"nothing decodes", ByteBuilder().Repeat(0xFF, 2000), {"BAILOUT"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Read(c.file), c.expected) << c.name;
}

TEST_F(RdFaxTest, EveryPassRebuildsTheSameFromItsSpot) {
  // Enough lines that the window slides several times.
  FaxWriter f;
  for (uint32_t i = 0; i < 900; ++i) f.Eol().Line({i % 1700, 1 + i % 20, 1728 - i % 1700 - 1 - i % 20});
  f.Rtc();
  ReaderDriver d(VWGETRTNS);
  ASSERT_EQ(d.Open(Write(f.File()), 1505), VWERR_OK);
  d.Section();
  std::vector<ReaderPass> passes = d.ReadPasses(7);
  ASSERT_GT(passes.size(), 100u);
  ASSERT_TRUE(d.Rec().SawEnd());
  ExpectReplaysEqual(d, passes);
}

}  // namespace
