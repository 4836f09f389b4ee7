// rdbmp through its routine table, as the chunker drives it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <chunker.h>

#include "bytebuilder.h"
#include "dibbuilder.h"
#include "rdbmp.h"
#include "reader_driver.h"
#include "test_env.h"

namespace {

// Entry i has i in each of its three colour bytes, so an 8-bit pixel's value can be read straight
// off the output: index 7 expands to 070707 in the icon test. This holds up to n = 256; a larger i
// would carry into the next byte.
std::vector<uint32_t> Grey(int n) {
  std::vector<uint32_t> p;
  for (int i = 0; i < n; ++i) p.push_back(uint32_t(i * 0x010101));
  return p;
}

// Depths of 8 bits or less get a full palette of 1 << bits greys, deeper ones none. A negative
// height makes a top-down bitmap. The caller supplies data with its row padding, so a 24-bit row
// of one pixel is passed as 4 bytes.
DibLayout Dib(int32_t width, int32_t height, uint16_t bits, std::vector<uint8_t> data, uint32_t compression = 0) {
  DibLayout d;
  d.width = width, d.height = height, d.bits = bits, d.compression = compression, d.data = std::move(data);
  if (bits <= 8) d.palette = Grey(1 << bits);
  return d;
}

class RdBmpTest : public ::testing::Test {
 protected:
  // The default name means a second call in one test uses the same path; tests that keep several
  // readers alive can pass different names.
  std::string Write(const ByteBuilder& b, const char* name = "A.BMP") { return b.WriteFile(dir_.path(), name); }
  // The scan lines (hex) of the first section, in arrival order.
  std::vector<std::string> Lines(const ByteBuilder& b, int16_t id = 1500) {
    ReaderDriver d(VWGETRTNS);
    EXPECT_EQ(d.Open(Write(b), id), VWERR_OK);
    d.Section();
    // The section's own calls are dropped here, so the log holds just what reading adds.
    d.Rec().Clear();
    EXPECT_GT(d.ReadToEnd(), 0);
    std::vector<std::string> lines;
    for (const std::string& l : d.Rec().Log()) {
      // The match is anchored at position 0, which keeps "BREAK SCANLINE" entries out of the
      // result.
      if (l.rfind("SCANLINE ", 0) == 0) lines.push_back(l.substr(9));
    }
    return lines;
  }
  std::string Header(const ByteBuilder& b, int16_t id = 1500) {
    ReaderDriver d(VWGETRTNS);
    EXPECT_EQ(d.Open(Write(b), id), VWERR_OK);
    d.Section();
    for (const std::string& l : d.Rec().Log()) {
      if (l.rfind("BITMAPHEADER ", 0) == 0) return l.substr(13);
    }
    // Without a header in the log the result is empty, which no Hdr string equals, so the caller's
    // comparison fails.
    return "";
  }
  ScopedTempDir dir_;
};

// size, flags, width, height, tile width, tile height, bits, planes, resolutions: as hex words.
std::string Hdr(uint16_t flags, uint16_t w, uint16_t h, uint16_t bits) {
  // Ten 16-bit words make the 20 bytes that the first word states. Words are written low byte
  // first, so the string starts with 1400. The tile is as wide as the picture and one row high.
  ByteBuilder b;
  b.Le16(20).Le16(flags).Le16(w).Le16(h).Le16(w).Le16(1).Le16(bits).Le16(1).Le16(0).Le16(0);
  std::string s;
  for (uint8_t c : b.Data()) {
    char x[3];
    std::snprintf(x, sizeof x, "%02X", c);
    s += x;
  }
  return s;
}

TEST_F(RdBmpTest, FormatsAndOpenInfo) {
  ReaderDriver d(VWGETRTNS);
  ASSERT_EQ(d.Open(Write(DibFile(Dib(1, 1, 24, {1, 2, 3, 0}))), 1514), VWERR_OK);
  EXPECT_EQ(d.OpenInfo().kind, VWKIND_BITMAP);
  EXPECT_EQ(d.OpenInfo().charset, VWCHARSET_ANSI);
  EXPECT_STREQ(d.OpenInfo().name, "OS/2 Bitmap");
  // The packed RDBMPSPOT adds up to 4 + 2 + 2 + 1 + 2 + 2 = 13 bytes. The literal pins the saved
  // size, so a new spot field has to change it here as well as in RDBMP_SAVESIZE.
  EXPECT_EQ(d.InfoWord(VWINFO_SAVESIZE), 13);
  EXPECT_EQ(d.InfoWord(VWINFO_IDCOUNT), 7);
  EXPECT_EQ(d.InfoWord(VWINFO_SECTIONSIZE), sizeof(RDBMPSECTION));
  d.Section();
  // The whole log is compared, so this also checks that a 24-bit bitmap sends no palette entries.
  EXPECT_EQ(d.Rec().Joined(" | "), "SECTIONTYPE 4 | BITMAPHEADER " + Hdr(CHBF_BOTTOMUP, 1, 1, 24));
}

TEST_F(RdBmpTest, HeadersTakenAndRefused) {
  const struct {
    const char* name;
    uint32_t headerSize;
    uint16_t bits;
    uint32_t compression;
    int32_t width, height;
    int16_t answer;
  } cases[] = {
      {"OS/2 1.x", 12, 8, 0, 3, 2, VWERR_OK},
      {"Windows 3", 40, 4, 0, 3, 2, VWERR_OK},
      {"52 bytes", 52, 8, 0, 3, 2, VWERR_OK},
      {"56 bytes", 56, 24, 0, 3, 2, VWERR_OK},
      {"OS/2 2.x", 64, 1, 0, 3, 2, VWERR_OK},
      {"108 bytes", 108, 16, 0, 3, 2, VWERR_OK},
      {"124 bytes", 124, 32, 0, 3, 2, VWERR_OK},
      {"top-down", 40, 8, 0, 3, -2, VWERR_OK},
      {"header of 20 bytes", 20, 8, 0, 3, 2, VWERR_BADFILE},
      {"2 bits", 40, 2, 0, 3, 2, VWERR_BADFILE},
      {"16 bits in 12 bytes", 12, 16, 0, 3, 2, VWERR_BADFILE},
      {"8-bit codes on 4 bits", 40, 4, 1, 3, 2, VWERR_BADFILE},
      {"4-bit codes on 8 bits", 40, 8, 2, 3, 2, VWERR_BADFILE},
      {"compression 4", 40, 24, 4, 3, 2, VWERR_BADFILE},
      {"run length top-down", 40, 8, 1, 3, -2, VWERR_BADFILE},
      {"width 0", 40, 8, 0, 0, 2, VWERR_BADFILE},
      {"height 0", 40, 8, 0, 3, 0, VWERR_BADFILE},
      {"width past 65535", 40, 8, 0, 70000, 1, VWERR_BADFILE},
      {"far more picture than file", 40, 24, 0, 20000, 20000, VWERR_BADFILE},
  };
  for (const auto& c : cases) {
    // 64 bytes are enough for each of the 3 x 2 layouts, the largest being 2 rows of 12 bytes at
    // 32 bits. The 20000 x 20000 case claims about 1.2 billion bytes against the same 64.
    DibLayout d = Dib(c.width, c.height, c.bits, std::vector<uint8_t>(64, 0), c.compression);
    d.headerSize = c.headerSize;
    if (c.bits > 8) d.palette.clear();
    ReaderDriver r(VWGETRTNS);
    EXPECT_EQ(r.Open(Write(DibFile(d)), 1500), c.answer) << c.name;
  }
  ReaderDriver r(VWGETRTNS);
  // The bitmap itself is well formed; the unknown id alone must give VWERR_NOTMINE, as distinct
  // from VWERR_BADFILE for a damaged file.
  EXPECT_EQ(r.Open(Write(DibFile(Dib(1, 1, 8, {0, 0, 0, 0}))), 1600), VWERR_NOTMINE);
}

TEST_F(RdBmpTest, TopDownRowsArriveTopFirst) {
  // The sign of the height shows up only in the flags: both headers report 2 rows, and the
  // negative one lacks CHBF_BOTTOMUP.
  EXPECT_EQ(Header(DibFile(Dib(4, -2, 8, {1, 2, 3, 4, 5, 6, 7, 8}))), Hdr(CHBF_PALETTE, 4, 2, 8));
  EXPECT_EQ(Header(DibFile(Dib(4, 2, 8, {1, 2, 3, 4, 5, 6, 7, 8}))), Hdr(CHBF_BOTTOMUP | CHBF_PALETTE, 4, 2, 8));
}

TEST_F(RdBmpTest, ColoursUsedAboveTheDepthAreClamped) {
  DibLayout d = Dib(2, 1, 4, {0x12, 0, 0, 0});
  // Four bits can address 16 colours, so a count of 300 must come out as 16 PALETTE calls.
  d.coloursUsed = 300;
  d.palette = Grey(16);
  ReaderDriver r(VWGETRTNS);
  ASSERT_EQ(r.Open(Write(DibFile(d)), 1500), VWERR_OK);
  r.Section();
  int entries = 0;
  for (const std::string& l : r.Rec().Log()) entries += l.rfind("PALETTE ", 0) == 0;
  EXPECT_EQ(entries, 16);
}

// In the cut case a run of 255 fills the 4 columns, and the literal shows 1 to 4 while all 40 of
// its bytes are consumed. In the 4-bit literal, 5 pixels take 3 bytes and EE pads them to an even
// count, so the next code is 1, AB, giving the A. After the delta past the corner, the code 1, 1
// must not show.
TEST_F(RdBmpTest, RunLengthRows) {
  const struct {
    const char* name;
    int width, height, bits;
    std::vector<uint8_t> codes;
    std::vector<std::string> lines;  // arrival order: bottom row first
  } cases[] = {
      // Three pixels of 5, then 4 right and 2 down: the rest of this row and the next are 0,
      // the row after that is 0 up to column 7 before decoding goes on.
      {"8-bit delta", 8, 4, 8, {3, 5, 0, 2, 4, 2, 1, 9, 0, 0, 2, 6, 0, 1},
       {"0505050000000000", "0000000000000000", "0000000000000009", "0606000000000000"}},
      {"4-bit literal of 5 pixels and its pad byte", 6, 1, 4, {0, 5, 0x12, 0x34, 0x50, 0xEE, 1, 0xAB, 0, 1}, {"12345A"}},
      {"4-bit run alternates its nibbles", 5, 1, 4, {5, 0x1F, 0, 1}, {"1F1F10"}},
      {"runs past the width are cut", 4, 2, 8, {255, 7, 0, 0, 0, 40, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                                               17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35,
                                               36, 37, 38, 39, 40, 0, 1},
       {"07070707", "01020304"}},
      {"a delta past the corner ends the picture", 4, 3, 8, {2, 9, 0, 2, 200, 200, 1, 1}, {"09090000", "00000000", "00000000"}},
      {"codes that stop early", 4, 2, 8, {2, 9}, {"09090000", "00000000"}},
  };
  for (const auto& c : cases) {
    DibLayout d = Dib(c.width, c.height, uint16_t(c.bits), c.codes, c.bits == 8 ? 1 : 2);
    // Each case expects exactly height lines, even where the codes end early: rows never reached
    // arrive as zeros.
    EXPECT_EQ(Lines(DibFile(d)), c.lines) << c.name;
  }
}

TEST_F(RdBmpTest, RowsWiderThan4096Bytes) {
  // 1366 pixels take 4098 bytes, padded to 4100, so one stored row crosses the 4096-byte mark.
  std::vector<uint8_t> rows(4100 * 2);
  // A period of 251 does not divide 4096, so bytes fetched 4096 too early or too late differ from
  // the right ones.
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = uint8_t(i % 251);
  std::vector<std::string> lines = Lines(DibFile(Dib(1366, 2, 24, rows)));
  ASSERT_EQ(lines.size(), 2u);
  std::string second;
  // The second row starts after the first one's two pad bytes, and its own two are left out
  // because they are not delivered.
  for (size_t i = 4100; i < 4100 + 1366 * 3; ++i) {
    char x[3];
    std::snprintf(x, sizeof x, "%02X", rows[i]);
    second += x;
  }
  EXPECT_EQ(lines[1], second);
}

TEST_F(RdBmpTest, BitFieldsAreSentAs24Bits) {
  // 5-6-5: pure red, pure green, pure blue, and one step of each.
  DibLayout d = Dib(4, 1, 16, {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0x21, 0x08}, 3);
  d.fields = {0xF800, 0x07E0, 0x001F};
  EXPECT_EQ(Header(DibFile(d)), Hdr(CHBF_BOTTOMUP, 4, 1, 24));
  // Output is blue, green, red, so F800 becomes 0000FF. The last pixel, 0821, has 1 in each field:
  // one step of 5 bits scales to 08 and one step of 6 bits to 04, hence 080408.
  EXPECT_EQ(Lines(DibFile(d)), std::vector<std::string>{"0000FF00FF00FF0000080408"});
}

TEST_F(RdBmpTest, TruncatedRowsReadAsZero) {
  ByteBuilder b = DibFile(Dib(4, 3, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  // Six of the twelve pixel bytes remain: row two keeps 05 06 and is filled up with zeros, and row
  // three is all zeros. The file must still open.
  b.Resize(b.Size() - 6);
  EXPECT_EQ(Lines(b), (std::vector<std::string>{"01020304", "05060000", "00000000"}));
}

TEST_F(RdBmpTest, IconImagesAreSectionsWithMasksOnWhite) {
  // 16 x 2 at 1 bit: rows of 2 bytes pad to 4; the mask too. Masked pixels show white.
  IconImage one;
  one.dib = Dib(16, 2, 1, {0xF0, 0x0F, 0, 0, 0xFF, 0xFF, 0, 0});
  one.dib.palette = {0x000000, 0x0000FF};
  one.mask = {0x80, 0x01, 0, 0, 0x00, 0x00, 0, 0};
  IconImage two;
  two.dib = Dib(2, 1, 8, {7, 200, 0, 0});
  // 0x40 masks the second pixel, so its index 200 must not show and white is expected instead.
  two.mask = {0x40, 0, 0, 0};
  ReaderDriver d(VWGETRTNS);
  ASSERT_EQ(d.Open(Write(IconFile({one, two}), "A.ICO"), 1515), VWERR_OK);
  d.Section();
  // Section is called once, yet the log must go on to the second image's header: reading to the
  // end crosses the section break.
  ASSERT_GT(d.ReadToEnd(), 0);
  std::vector<std::string> lines;
  for (const std::string& l : d.Rec().Log()) {
    // "BREAK S" takes in both scanline and section breaks; the other calls are left out of the
    // comparison.
    if (l.rfind("SCANLINE ", 0) == 0 || l.rfind("BITMAPHEADER ", 0) == 0 || l.rfind("BREAK S", 0) == 0) lines.push_back(l);
  }
  std::string blue = "FF0000", black = "000000", white = "FFFFFF";
  std::string row0 = white, row1;
  // F0 0F sets columns 0 to 3 and 12 to 15, which take palette entry 1, blue. Mask bytes 80 01
  // then cover columns 0 and 15 with white.
  for (int x = 1; x < 16; ++x) row0 += (x < 4 || x >= 12) ? blue : black;
  // A pixel is six hex digits, so column 15 starts at digit 90.
  row0.replace(15 * 6, 6, white);
  for (int x = 0; x < 16; ++x) row1 += blue;
  EXPECT_EQ(lines, (std::vector<std::string>{"BITMAPHEADER " + Hdr(CHBF_BOTTOMUP, 16, 2, 24), "SCANLINE " + row0,
                                             "BREAK SCANLINE", "SCANLINE " + row1, "BREAK SECTION",
                                             "BITMAPHEADER " + Hdr(CHBF_BOTTOMUP, 2, 1, 24), "SCANLINE 070707" + white}));
}

TEST_F(RdBmpTest, IconsRefused) {
  IconImage rle;
  rle.dib = Dib(2, 1, 8, {1, 1, 0, 1}, 1);
  ReaderDriver a(VWGETRTNS);
  EXPECT_EQ(a.Open(Write(IconFile({rle}), "A.ICO"), 1515), VWERR_BADFILE);
  ReaderDriver b(VWGETRTNS);
  // A valid directory with a count of zero is VWERR_NODATA, not a bad file.
  EXPECT_EQ(b.Open(Write(ByteBuilder().Le16(0).Le16(1).Le16(0), "B.ICO"), 1515), VWERR_NODATA);
  ByteBuilder png = IconFile({IconImage{Dib(2, 1, 8, {1, 1, 0, 0}), {0, 0, 0, 0}}});
  // The directory takes 6 bytes plus 16 for its one entry, so the image starts at byte 22; the PNG
  // signature replaces the start of its bitmap header.
  png.At(22).Bytes({0x89, 'P', 'N', 'G'});
  ReaderDriver c(VWGETRTNS);
  EXPECT_EQ(c.Open(Write(png, "C.ICO"), 1516), VWERR_BADFILE);
}

TEST_F(RdBmpTest, IconDirectoryNamingOneImageOverAndOver) {
  // Entries that all name the same 256 x 256 image: a few are shown, hundreds are more picture
  // than the file could hold.
  IconImage big{Dib(256, 256, 1, {}), {}};
  const ByteBuilder one = IconFile({big});
  auto copies = [&](uint16_t n) {
    ByteBuilder b;
    b.Le16(0).Le16(1).Le16(n);
    // The last 4 bytes of each 16-byte entry are its image position. All are set to the end of the
    // directory, 6 + 16n, which is 38 for two entries.
    for (uint16_t i = 0; i < n; ++i) b.Bytes(one.Data().data() + 6, 12).Le32(6 + 16u * n);
    return b.Bytes(one.Data().data() + 22, one.Size() - 22);
  };
  for (auto [n, result] : {std::pair<uint16_t, int16_t>{1, VWERR_OK}, {2, VWERR_OK}, {200, VWERR_BADFILE}}) {
    ReaderDriver d(VWGETRTNS);
    EXPECT_EQ(d.Open(Write(copies(n), "A.ICO"), 1515), result) << n;
  }
  // Two sections alike but for their image index: a pass of the first, replayed once the
  // reader stands in the second, starts from the first's section block.
  ReaderDriver d(VWGETRTNS);
  ASSERT_EQ(d.Open(Write(copies(2), "B.ICO"), 1515), VWERR_OK);
  d.Section();
  std::vector<ReaderPass> passes = d.ReadPasses(64);  // four a section
  ASSERT_EQ(passes.size(), 8u);
  // Going backwards, the first section's passes are replayed after the second's. The test sits in
  // the loop condition because i is unsigned and could never fall below zero.
  for (size_t i = passes.size(); i-- > 0;) {
    ReaderPass again = d.Replay(passes[i]);
    ASSERT_EQ(again.calls.size(), passes[i].calls.size()) << i;
    for (size_t k = 0; k < again.calls.size(); ++k) EXPECT_EQ(again.calls[k].text, passes[i].calls[k].text);
  }
}

TEST_F(RdBmpTest, CorelDraw2BitmapIsOneSmallerTopFirst) {
  ByteBuilder b;
  // The header at 40 gives 101 x 51 with 14 bytes a row and rows from byte 100. One less each way
  // is 100 x 50, so a line delivers 13 bytes and the fourteenth is dropped.
  b.At(28).Le32(40).At(42).Le16(0).Le16(101).Le16(51).Le16(14).U8(1).U8(1).Le32(100).At(100);
  for (int y = 0; y < 50; ++y) b.Repeat(uint8_t(y), 14);
  EXPECT_EQ(Header(b, 1520), Hdr(CHBF_BILEVEL, 100, 50, 1));
  std::vector<std::string> lines = Lines(b, 1520);
  ASSERT_EQ(lines.size(), 50u);
  EXPECT_EQ(lines[0], "00000000000000000000000000");
  EXPECT_EQ(lines[49], "31313131313131313131313131");
}

TEST_F(RdBmpTest, WordBitmapKeepsItsRowBytes) {
  ByteBuilder b;
  b.Le32(0).Le16(30).At(14).Le16(0).Le16(9).Le16(2).Le16(4).U8(1).U8(1).Le32(0).At(30);
  // Nine pixels need 2 bytes but rows are stored 4 bytes apart; EE marks the surplus, which must
  // be skipped and never delivered.
  b.Bytes({0xAA, 0x80, 0xEE, 0xEE, 0x55, 0x00, 0xEE, 0xEE});
  EXPECT_EQ(Lines(b, 5003), (std::vector<std::string>{"AA80", "5500"}));
}

TEST_F(RdBmpTest, CorelDraw3FindsItsBitmapChunk) {
  ByteBuilder bmp = DibFile(Dib(2, 1, 8, {4, 5, 0, 0}));
  ByteBuilder riff;
  riff.Str("RIFF").Le32(0).Str("CDR3").Str("LIST").Le32(8).Str("doc ").Le32(0);
  // The page list states a size of 0 and the 3-byte junk chunk has no pad byte after it, yet the
  // chunk behind them must be found.
  riff.Str("LIST").Le32(0).Str("page").Str("junk").Le32(3).Bytes({1, 2, 3});
  // The chunk holds a complete bitmap file, whose row position counts from its own start and not
  // from the start of the outer file.
  riff.Str("imhd").Le32(uint32_t(bmp.Size())).Append(bmp);
  EXPECT_EQ(Lines(riff, 1521), std::vector<std::string>{"0405"});
  ReaderDriver d(VWGETRTNS);
  EXPECT_EQ(d.Open(Write(ByteBuilder().Str("RIFX").Le32(0)), 1521), VWERR_NOTMINE);
  ReaderDriver e(VWGETRTNS);
  EXPECT_EQ(e.Open(Write(ByteBuilder().Str("RIFF").Le32(0).Str("CDR3").Str("LIST").Le32(4).Str("page")), 1521),
            VWERR_NOTMINE);
}

TEST_F(RdBmpTest, EveryPassRebuildsTheSameFromItsSpot) {
  ByteBuilder codes;
  for (int y = 0; y < 60; ++y) {
    if (y % 7 == 3) {
      codes.Bytes({0, 2, 3, 2});
    } else {
      // A run of 5, a literal of 3 with its pad byte, then end of line: 8 of 9 columns, leaving
      // one to be filled.
      codes.Bytes({5, uint8_t(y), 0, 3, 1, 2, 3, 0, 0, 0});
    }
  }
  ReaderDriver d(VWGETRTNS);
  ASSERT_EQ(d.Open(Write(DibFile(Dib(9, 80, 8, codes.Data(), 1))), 1500), VWERR_OK);
  d.Section();
  // With three rows a pass, the delta met in row 11 lands in row 13, so a pass ends while it is
  // pending and the spot must carry it. The codes stop before row 80, so late passes hold zero
  // rows.
  std::vector<ReaderPass> passes = d.ReadPasses(3);
  ASSERT_GT(passes.size(), 20u);
  ASSERT_TRUE(d.Rec().SawEnd());
  ASSERT_TRUE(d.Reopen());
  // After reopening, the last pass goes first, so no replay can lean on rows decoded just before
  // it.
  for (size_t i = passes.size(); i-- > 0;) {
    ReaderPass again = d.Replay(passes[i]);
    ASSERT_EQ(again.calls.size(), passes[i].calls.size()) << "pass " << i;
    for (size_t k = 0; k < again.calls.size(); ++k) {
      ASSERT_EQ(again.calls[k].text, passes[i].calls[k].text) << "pass " << i << " call " << k;
    }
  }
}

}  // namespace

namespace {

// A first row beyond any seek's reach reads as zero, however the file was left before.
TEST_F(RdBmpTest, RowsOutOfSeekReachReadAsZero) {
  for (uint32_t compression : {0u, 1u}) {
    ByteBuilder b = DibFile(Dib(4, 3, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, compression));
    // Byte 10 holds the position of the first row. 0x436 is 14 + 40 + 1024, the true position
    // behind a 256-colour palette, so a reader that lost the top bit would deliver real pixels
    // instead of zeros.
    b.PatchLe32(10, 0x80000436);
    ReaderDriver d(VWGETRTNS);
    ASSERT_EQ(d.Open(Write(b), 1500), VWERR_OK);
    d.Section();
    std::vector<ReaderPass> passes = d.ReadPasses(1);
    ASSERT_EQ(passes.size(), 3u);
    ASSERT_TRUE(d.Reopen());
    for (size_t i = passes.size(); i-- > 0;) {
      ReaderPass again = d.Replay(passes[i]);
      ASSERT_EQ(again.calls.size(), passes[i].calls.size());
      EXPECT_EQ(again.calls[0].text, "SCANLINE 00000000") << compression;
      EXPECT_EQ(again.calls[0].text, passes[i].calls[0].text);
    }
  }
}

}  // namespace
