// rdtiff through its routine table, on files written by the TIFF builder.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <chunker.h>

#include "bitmap_reader_log.h"
#include "bytebuilder.h"
#include "rdtiff.h"
#include "reader_driver.h"
#include "test_env.h"
#include "tiffbuilder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// LZW codes of data as TIFF writers make them: a clear code first and whenever the table fills.
Bytes LzwEncode(const Bytes& data) {
  Bytes out;
  uint64_t acc = 0;
  int bits = 0, width = 9;
  auto emit = [&](uint32_t code) {
    acc = acc << width | code;
    bits += width;
    while (bits >= 8) out.push_back(uint8_t(acc >> (bits - 8))), bits -= 8;
  };
  std::map<uint32_t, uint32_t> table;
  uint32_t next = 258;
  emit(256);
  int64_t prefix = -1;
  for (uint8_t c : data) {
    if (prefix < 0) {
      prefix = c;
      continue;
    }
    uint32_t key = uint32_t(prefix) << 8 | c;
    auto it = table.find(key);
    if (it != table.end()) {
      prefix = it->second;
      continue;
    }
    emit(uint32_t(prefix));
    table[key] = next++;
    if (next == 4094) {
      emit(256);
      table.clear();
      next = 258;
      width = 9;
    } else if (next > (1u << width) - 1) {
      ++width;
    }
    prefix = c;
  }
  if (prefix >= 0) emit(uint32_t(prefix));
  emit(257);
  if (bits) out.push_back(uint8_t(acc << (8 - bits)));
  return out;
}

class RdTiffTest : public ::testing::Test {
 protected:
  std::string Write(const ByteBuilder& b, const char* name = "A.TIF") { return b.WriteFile(dir_.path(), name); }
  // The calls that begin with one of the prefixes, the file read to its end.
  std::vector<std::string> Log(const ByteBuilder& b, const std::vector<std::string>& prefixes, int16_t id = 1501) {
    ReaderDriver d(VWGETRTNS);
    EXPECT_EQ(d.Open(Write(b), id), VWERR_OK);
    d.Section();
    d.ReadToEnd();
    return LogStarting(d.Rec(), prefixes);
  }
  std::vector<std::string> Lines(const ByteBuilder& b, int16_t id = 1501) {
    std::vector<std::string> lines;
    for (const std::string& l : Log(b, {"SCANLINE "}, id)) lines.push_back(l.substr(9));
    return lines;
  }
  ScopedTempDir dir_;
};

std::string Hdr(uint16_t flags, uint16_t w, uint16_t h, uint16_t tileHeight, uint16_t bits) {
  return BitmapHeaderCall(flags, w, h, tileHeight, bits);
}

TEST_F(RdTiffTest, OpenInfoAndRefusals) {
  TiffPage p = TiffPage::Image(8, 1, 1, 0);
  p.strips = {{0x0F}};
  ReaderDriver d(VWGETRTNS);
  ASSERT_EQ(d.Open(Write(TiffFile({p})), 1501), VWERR_OK);
  EXPECT_EQ(d.OpenInfo().kind, VWKIND_BITMAP);
  EXPECT_EQ(d.OpenInfo().charset, VWCHARSET_PC);
  EXPECT_STREQ(d.OpenInfo().name, "TIFF");
  EXPECT_EQ(d.InfoWord(VWINFO_SAVESIZE), sizeof(RDTIFFSPOT));
  EXPECT_EQ(d.InfoWord(VWINFO_IDCOUNT), 2);

  const struct {
    const char* name;
    std::function<void(ByteBuilder&)> change;
    int16_t answer;
  } starts[] = {
      {"version 43 opens", [](ByteBuilder& b) { b.PatchLe16(2, 43); }, VWERR_OK},
      {"another start", [](ByteBuilder& b) { b.PatchLe16(0, 0x5858); }, VWERR_NOTMINE},
      {"a first directory past the end", [](ByteBuilder& b) { b.PatchLe32(4, 0x100000); }, VWERR_BADFILE},
  };
  for (const auto& c : starts) {
    ByteBuilder b = TiffFile({p});
    c.change(b);
    ReaderDriver r(VWGETRTNS);
    EXPECT_EQ(r.Open(Write(b), 1504), c.answer) << c.name;
  }
  EXPECT_EQ(Lines(TiffFile({p}, true), 1504), std::vector<std::string>{"0F"});

  const struct {
    const char* name;
    TiffPage page;
    int16_t answer;
  } images[] = {
      {"6 bits", TiffPage::Image(8, 1, 6, 1), VWERR_BADFILE},
      {"2 bits", TiffPage::Image(8, 1, 2, 1), VWERR_OK},
      {"16 bits", TiffPage::Image(8, 1, 16, 1), VWERR_OK},
      {"photometric 4", TiffPage::Image(8, 1, 1, 4), VWERR_BADFILE},
      {"compression 7", TiffPage::Image(8, 1, 8, 1, 7), VWERR_BADFILE},
      {"predictor 3", TiffPage::Image(8, 1, 8, 1, 5).Tag(317, 3, {3}), VWERR_BADFILE},
      {"predictor 2 on 4 bits", TiffPage::Image(8, 1, 4, 1, 5).Tag(317, 3, {2}), VWERR_BADFILE},
      {"palette without a map", TiffPage::Image(8, 1, 4, 3), VWERR_BADFILE},
      {"palette of 16 bits", TiffPage::Image(8, 1, 16, 3).Tag(320, 3, std::vector<uint32_t>(3 * 65536, 0)),
       VWERR_BADFILE},
      {"an unknown SSHORT tag reads", TiffPage::Image(8, 1, 1, 1).Tag(400, 8, {5}), VWERR_OK},
      {"ImageWidth as SSHORT", [] {
         TiffPage q;
         q.Tag(256, 8, {8}).Tag(257, 3, {1});
         return q;
       }(), VWERR_BADFILE},
      {"2-D coding 4097 bytes wide", TiffPage::Image(32776, 1, 1, 0, 4), VWERR_BADFILE},
      {"2-D coding 4096 bytes wide", TiffPage::Image(32768, 1, 1, 0, 4), VWERR_OK},
  };
  for (auto c : images) {
    c.page.strips = {Bytes(8, 0)};
    ReaderDriver r(VWGETRTNS);
    EXPECT_EQ(r.Open(Write(TiffFile({c.page})), 1501), c.answer) << c.name;
  }
}

TEST_F(RdTiffTest, FlagsFollowThePhotometricAlone) {
  const struct {
    uint32_t bits, spp, photometric, compression;
    uint16_t flags, outBits;
  } cases[] = {
      {1, 1, 0, 1, CHBF_BILEVEL | CHBF_WHITEZERO, 1}, {1, 1, 1, 1, CHBF_BILEVEL, 1},
      {1, 1, 0, 3, CHBF_BILEVEL | CHBF_WHITEZERO, 1}, {1, 1, 1, 3, CHBF_BILEVEL, 1},
      {1, 1, 1, 4, CHBF_BILEVEL, 1},                  {1, 1, 1, 2, CHBF_BILEVEL, 1},
      {8, 1, 0, 1, CHBF_GREY | CHBF_WHITEZERO, 8},    {4, 1, 1, 1, CHBF_GREY, 4},
      {2, 1, 1, 1, CHBF_GREY, 4},                     {8, 3, 2, 1, CHBF_RGBORDER, 24},
      {16, 4, 2, 1, CHBF_RGBORDER, 24},               {16, 2, 1, 1, CHBF_GREY, 8},
  };
  for (const auto& c : cases) {
    TiffPage p = TiffPage::Image(8, 2, c.bits, c.photometric, c.compression).Tag(277, 3, {c.spp});
    p.strips = {Bytes(200, 0)};
    std::vector<std::string> h = Log(TiffFile({p}), {"BITMAPHEADER "});
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h[0], Hdr(c.flags, 8, 2, 1, c.outBits))
        << c.bits << " bits " << c.spp << " samples, photometric " << c.photometric << " compression " << c.compression;
  }
}

TEST_F(RdTiffTest, SamplesAreConverted) {
  const struct {
    const char* name;
    TiffPage page;
    Bytes data;
    bool big;
    std::string line;
  } cases[] = {
      // 0..3 widen to the 16 greys 0, 5, 10, 15.
      {"2-bit grey", TiffPage::Image(4, 1, 2, 1), {0x1B}, false, "05AF"},
      {"2-bit palette keeps its indices", TiffPage::Image(4, 1, 2, 3).Tag(320, 3, std::vector<uint32_t>(12, 0)),
       {0x1B}, false, "0123"},
      {"16-bit grey keeps the high byte", TiffPage::Image(2, 1, 16, 1), {0x34, 0x12, 0xFF, 0xAB}, false, "12AB"},
      {"16-bit grey, big-endian", TiffPage::Image(2, 1, 16, 1), {0x12, 0x34, 0xAB, 0xFF}, true, "12AB"},
      {"RGB with alpha drops the alpha", TiffPage::Image(2, 1, 8, 2).Tag(277, 3, {4}),
       {1, 2, 3, 9, 4, 5, 6, 9}, false, "010203040506"},
  };
  for (const auto& c : cases) {
    TiffPage p = c.page;
    p.strips = {c.data};
    EXPECT_EQ(Lines(TiffFile({p}, c.big)), std::vector<std::string>{c.line}) << c.name;
  }
}

TEST_F(RdTiffTest, RowsPastSixtyFourKilobytes) {
  // 20000 pixels of 16-bit grey and alpha: 80000 stored bytes a row, 20000 delivered.
  TiffPage p = TiffPage::Image(20000, 2, 16, 1).Tag(277, 3, {2});
  Bytes data(160000);
  for (size_t i = 0; i < data.size(); i += 4) data[i + 1] = uint8_t(i / 4), data[i + 3] = 0xEE;
  p.strips = {data};
  std::vector<std::string> lines = Lines(TiffFile({p}));
  ASSERT_EQ(lines.size(), 2u);
  ASSERT_EQ(lines[0].size(), 40000u);
  EXPECT_EQ(lines[0].substr(0, 8), "00010203");
  EXPECT_EQ(lines[1].substr(lines[1].size() - 4), "3E3F");  // pixel 39999 of the strip: 0x9C3F
}

TEST_F(RdTiffTest, PaletteFromTheMapAsFarAsItReaches) {
  // 4 bits: 16 entries from the red, green and blue thirds of the map.
  std::vector<uint32_t> map(48);
  for (uint32_t i = 0; i < 16; ++i) map[i] = i * 257, map[16 + i] = 0xFFFF, map[32 + i] = 0x8000;
  TiffPage p = TiffPage::Image(2, 1, 4, 3).Tag(320, 3, map);
  p.strips = {{0x1F}};
  std::vector<std::string> entries = Log(TiffFile({p}), {"PALETTE "});
  ASSERT_EQ(entries.size(), 16u);
  EXPECT_EQ(entries[0], "PALETTE 0 255 127");
  EXPECT_EQ(entries[15], "PALETTE 15 255 127");
  // An 8-bit image whose map holds 2 entries: 2 sent, nothing read past it.
  TiffPage q = TiffPage::Image(2, 1, 8, 3).Tag(320, 3, {0xFFFF, 0, 0, 0xFFFF, 0, 0});
  q.strips = {{0, 1}};
  EXPECT_EQ(Log(TiffFile({q}), {"PALETTE "}), (std::vector<std::string>{"PALETTE 255 0 0", "PALETTE 0 255 0"}));
}

TEST_F(RdTiffTest, ImagesInDepthFirstOrder) {
  // The image names SubIFDs A, B, C and chains N: image, C, B, A, N.
  std::vector<TiffPage> pages;
  for (uint8_t v : {0x10, 0xAA, 0xBB, 0xCC, 0xEE}) {
    TiffPage p = TiffPage::Image(8, 1, 8, 1);
    p.Tag(256, 3, {1});
    p.tags.erase(p.tags.begin());
    p.strips = {{v}};
    pages.push_back(p);
  }
  pages[0].subIfds = {1, 2, 3};
  pages[0].next = 4;
  std::vector<std::string> log = Log(TiffFile(pages), {"SCANLINE ", "BREAK SECTION", "BREAK EOF"});
  EXPECT_EQ(log, (std::vector<std::string>{"SCANLINE 10", "BREAK SECTION", "SCANLINE CC", "BREAK SECTION",
                                           "SCANLINE BB", "BREAK SECTION", "SCANLINE AA", "BREAK SECTION",
                                           "SCANLINE EE", "BREAK EOF"}));
  // Twenty SubIFDs: nineteen wait on the stack, the twentieth is dropped.
  std::vector<TiffPage> many(21, pages[1]);
  for (int i = 1; i <= 20; ++i) many[size_t(i)].strips = {{uint8_t(i)}}, many[0].subIfds.push_back(i);
  std::vector<std::string> lines = Lines(TiffFile(many));
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_EQ(lines[1], "13");  // the nineteenth, pushed last
  EXPECT_EQ(lines[19], "01");
  // A chain that comes back to itself ends.
  TiffPage loop = pages[1];
  loop.next = 0;
  EXPECT_LE(Lines(TiffFile({loop})).size(), 4096u);
}

TEST_F(RdTiffTest, EachDirectoryShownOnce) {
  // Chains and SubIFDs that lead back to a directory already shown: each image once, in order.
  auto page = [](uint8_t v) {
    TiffPage p = TiffPage::Image(1, 1, 8, 1);
    p.strips = {{v}};
    return p;
  };
  struct Case {
    const char* what;
    std::vector<int> next;                 // per page, -1 none
    std::vector<std::vector<int>> subIfds;  // per page
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"itself", {0}, {{}}, {"01"}},
      {"two pages round", {1, 0}, {{}, {}}, {"01", "02"}},
      {"three pages round to the second", {1, 2, 1}, {{}, {}, {}}, {"01", "02", "03"}},
      {"a SubIFD naming its parent", {-1, -1}, {{1}, {0, 1}}, {"01", "02"}},
  };
  for (const Case& c : cases) {
    std::vector<TiffPage> pages;
    for (size_t i = 0; i < c.next.size(); ++i) {
      pages.push_back(page(uint8_t(i + 1)));
      pages.back().next = c.next[i];
      pages.back().subIfds = c.subIfds[i];
    }
    EXPECT_EQ(Lines(TiffFile(pages)), c.lines) << c.what;
  }
}

TEST_F(RdTiffTest, StripsWithoutCountsOrRows) {
  // No StripByteCounts: each strip reaches to the next; RowsPerStrip 0 is one strip.
  TiffPage p = TiffPage::Image(2, 2, 8, 1, 32773).Tag(278, 3, {1});
  p.strips = {{0xFF, 0x07}, {0x01, 0x08, 0x09}};
  p.counts = false;
  EXPECT_EQ(Lines(TiffFile({p})), (std::vector<std::string>{"0707", "0809"}));
  TiffPage one = TiffPage::Image(2, 3, 8, 1).Tag(278, 3, {0});
  one.strips = {{1, 2, 3, 4, 5, 6}};
  EXPECT_EQ(Lines(TiffFile({one})), (std::vector<std::string>{"0102", "0304", "0506"}));
  // A third strip not listed: its rows are white.
  TiffPage short2 = TiffPage::Image(2, 3, 8, 1).Tag(278, 3, {1});
  short2.strips = {{1, 2}, {3, 4}};
  EXPECT_EQ(Lines(TiffFile({short2})), (std::vector<std::string>{"0102", "0304", "FFFF"}));
}

TEST_F(RdTiffTest, LzwStripsAndThePredictor) {
  // 40 KB of one byte: strings far longer than 255 bytes.
  Bytes blank(40000, 0x5A);
  TiffPage p = TiffPage::Image(400, 100, 8, 1, 5);
  p.strips = {LzwEncode(blank)};
  std::vector<std::string> lines = Lines(TiffFile({p}));
  ASSERT_EQ(lines.size(), 100u);
  std::string row;
  for (int i = 0; i < 400; ++i) row += "5A";
  for (const std::string& l : lines) ASSERT_EQ(l, row);
  // Codes that go wrong after the first row: the rows after the error are cleared.
  Bytes broken = LzwEncode({1, 2, 3, 4, 5, 6});
  broken.resize(3);  // Clear and 0x01 whole; then one more literal (7) and a code not yet made
  broken.push_back(0xFF), broken.push_back(0xFF), broken.push_back(0xFF);
  TiffPage bad = TiffPage::Image(2, 3, 8, 1, 5);
  bad.strips = {broken};
  EXPECT_EQ(Lines(TiffFile({bad})), (std::vector<std::string>{"0107", "0000", "0000"}));
  // Horizontal differencing on RGB: 10 20 30 1 1 1 is 10 20 30 11 21 31.
  TiffPage rgb = TiffPage::Image(2, 1, 8, 2, 5).Tag(277, 3, {3}).Tag(317, 3, {2});
  rgb.strips = {LzwEncode({0x10, 0x20, 0x30, 1, 1, 1})};
  EXPECT_EQ(Lines(TiffFile({rgb})), std::vector<std::string>{"102030112131"});
}

TEST_F(RdTiffTest, CcittRows) {
  // Compression 2: each row a Modified Huffman line starting on a byte.
  // white 3 black 5 = 1000 0011; white 8 = 10011 and fill.
  TiffPage rle = TiffPage::Image(8, 2, 1, 0, 2);
  rle.strips = {{0x83, 0x98}};
  EXPECT_EQ(Lines(TiffFile({rle})), (std::vector<std::string>{"1F", "00"}));
  // G4: a black line (horizontal: white 0, black 8), then the end-of-data mark; the rows after
  // it are 0.
  // 001 00110101 000101 | 000000000001 000000000001
  TiffPage g4 = TiffPage::Image(8, 4, 1, 0, 4);
  g4.strips = {{0x26, 0xA2, 0x80, 0x08, 0x00, 0x80}};
  EXPECT_EQ(Lines(TiffFile({g4})), (std::vector<std::string>{"FF", "00", "00", "00"}));
  // The same cut after the first line: the rest of the strip is white.
  g4.strips = {{0x26, 0xA2, 0x80}};
  EXPECT_EQ(Lines(TiffFile({g4})), (std::vector<std::string>{"FF", "00", "00", "00"}));
  // A bad code: the file is corrupt.
  TiffPage bad = TiffPage::Image(8, 2, 1, 0, 2);
  bad.strips = {{0x00, 0x00, 0x00}};
  ReaderDriver d(VWGETRTNS);
  ASSERT_EQ(d.Open(Write(TiffFile({bad})), 1501), VWERR_OK);
  d.Section();
  EXPECT_EQ(d.ReadToEnd(), -1);
  EXPECT_TRUE(d.BailedOut());
}

TEST_F(RdTiffTest, EpsPreview) {
  TiffPage p = TiffPage::Image(8, 1, 1, 1);
  p.strips = {{0x3C}};
  ByteBuilder tiff = TiffFile({p});
  ByteBuilder eps;
  eps.Bytes({0xC5, 0xD0, 0xD3, 0xC6}).Le32(32).Le32(10).Le32(0).Le32(0).Le32(42).Le32(uint32_t(tiff.Size()));
  eps.Le16(0xFFFF).PadTo(32).Str("%!PS-Adobe").Append(tiff);
  EXPECT_EQ(Lines(eps, 1504), std::vector<std::string>{"3C"});
  ByteBuilder none = eps;
  none.PatchLe32(20, 0);
  ReaderDriver d(VWGETRTNS);
  EXPECT_EQ(d.Open(Write(none), 1504), VWERR_NOTMINE);
}

TEST_F(RdTiffTest, EveryPassRebuildsTheSameFromItsSpot) {
  // G3 2-D rows across strips, then a second image in between.
  TiffPage p = TiffPage::Image(8, 6, 1, 0, 3).Tag(292, 4, {1}).Tag(278, 3, {3});
  // Each strip: EOL 1 (1-D) white 3 black 5, EOL 0 (2-D) V0 V0, EOL 0 (2-D) V0 V0.
  // 000000000001 1 1000 0011 000000000001 0 11 000000000001 0 11
  Bytes strip = {0x00, 0x1C, 0x18, 0x00, 0xB0, 0x01, 0x60};
  p.strips = {strip, strip};
  TiffPage q = TiffPage::Image(8, 3, 1, 1);
  q.strips = {{1, 2, 3}};
  p.next = 1;
  EXPECT_EQ(Lines(TiffFile({p, q})), (std::vector<std::string>{"1F", "1F", "1F", "1F", "1F", "1F", "01", "02", "03"}));
  ReaderDriver d(VWGETRTNS);
  ASSERT_EQ(d.Open(Write(TiffFile({p, q})), 1501), VWERR_OK);
  d.Section();
  std::vector<ReaderPass> passes = d.ReadPasses(1);
  ASSERT_GT(passes.size(), 8u);
  ExpectReplaysEqual(d, passes);
}

}  // namespace
