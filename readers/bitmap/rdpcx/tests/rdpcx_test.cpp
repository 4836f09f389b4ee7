// rdpcx through its routine table, as the chunker drives it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <chunker.h>

#include "bitmap_reader_test.h"

namespace {

// Tests that write small PCX files byte by byte and check what rdpcx answers at open and which
// header, palette and lines it delivers. A test describes its picture in a PcxLayout, mostly
// through Layout(), changes single fields, and Pcx() turns that and the coded image data into a
// file. The expected lines are hex strings of the delivered bytes, so padding that the reader
// drops does not appear in them. Format id 1502 opens PCX files and 5002 snapshots.
struct PcxLayout {
  uint8_t version = 5, bits = 8, planes = 1;
  uint16_t xmin = 0, ymin = 0, xmax = 0, ymax = 0, bytesPerLine = 0, paletteInfo = 1;
  std::vector<uint8_t> headerPalette;  // up to 48 bytes
};

// Field order is the file layout: the palette starts at byte 16, the plane count sits at 65 and
// the image data begins at 128. A headerPalette above 48 bytes would push the later fields out of
// place.
ByteBuilder Pcx(const PcxLayout& l, const std::vector<uint8_t>& data) {
  ByteBuilder b;
  b.U8(10).U8(l.version).U8(1).U8(l.bits).Le16(l.xmin).Le16(l.ymin).Le16(l.xmax).Le16(l.ymax).Le16(72).Le16(72);
  b.Bytes(l.headerPalette.data(), l.headerPalette.size()).PadTo(64).U8(0).U8(l.planes).Le16(l.bytesPerLine);
  b.Le16(l.paletteInfo).PadTo(128);
  b.Bytes(data.data(), data.size());
  return b;
}

// The window's limits are inclusive, so a width of 4 is stored as xmax 3. The width and height
// must be at least 1, as 0 would wrap to 65535.
PcxLayout Layout(uint8_t bits, uint8_t planes, uint16_t width, uint16_t height, uint16_t bytesPerLine) {
  PcxLayout l;
  l.bits = bits, l.planes = planes, l.xmax = uint16_t(width - 1), l.ymax = uint16_t(height - 1);
  l.bytesPerLine = bytesPerLine;
  return l;
}

class RdPcxTest : public BitmapReaderTest {};

// Sizes are checked at open: 17 one-bit pixels need 3 bytes where the line has 2. The last case
// opens although its 4 data bytes are fewer than the 12 of one line, so missing image data is no
// reason to refuse.
TEST_F(RdPcxTest, Refused) {
  const struct {
    const char* name;
    PcxLayout layout;
    int16_t answer;
  } cases[] = {
      {"xmax below xmin", [] { PcxLayout l = Layout(8, 1, 4, 1, 4); l.xmin = 10, l.xmax = 3; return l; }(), VWERR_BADFILE},
      {"ymax below ymin", [] { PcxLayout l = Layout(8, 1, 4, 1, 4); l.ymin = 10, l.ymax = 3; return l; }(), VWERR_BADFILE},
      {"width past the bytes per line", Layout(8, 1, 9, 1, 8), VWERR_BADFILE},
      {"1-bit width past the bytes per line", Layout(1, 4, 17, 1, 2), VWERR_BADFILE},
      {"16 bits in two planes", Layout(8, 2, 4, 1, 4), VWERR_BADFILE},
      {"16 bits in four planes", Layout(4, 4, 4, 1, 2), VWERR_BADFILE},
      {"32 bits", Layout(8, 4, 4, 1, 4), VWERR_BADFILE},
      {"no bytes per line", Layout(8, 1, 4, 1, 0), VWERR_BADFILE},
      {"an odd 24-bit width", Layout(8, 3, 3, 1, 4), VWERR_OK},
  };
  for (const auto& c : cases) EXPECT_EQ(OpenAnswer(Pcx(c.layout, {1, 2, 3, 4}), 1502), c.answer) << c.name;
  ByteBuilder notPcx = Pcx(Layout(8, 1, 4, 1, 4), {});
  notPcx.At(0).U8(11);
  EXPECT_EQ(OpenAnswer(notPcx, 1502), VWERR_NOTMINE);
  EXPECT_EQ(OpenAnswer(ByteBuilder().Str("SX").Le16(1).Le16(1).Le16(1).U8(8).U8(1).Repeat(0, 9), 5002), VWERR_NOTMINE);
  EXPECT_EQ(OpenAnswer(Pcx(Layout(8, 1, 4, 1, 4), {}), 1600), VWERR_NOTMINE);
}

// C2 C3 also shows that the byte after a count is data even when it looks like a count itself: it
// gives two bytes of C3.
TEST_F(RdPcxTest, RunsAreCutAtTheLineEnd) {
  // C5 07: five bytes of 7. The run of 9 passes the 6-byte line and is cut there; the next line
  // starts with the next code.
  EXPECT_EQ(Lines(Pcx(Layout(8, 1, 6, 2, 6), {0xC5, 7, 0xC9, 1, 0xC2, 0xC3, 4, 5, 6, 7}), 1502),
            (std::vector<std::string>{"070707070701", "C3C304050607"}));
}

// The fourth byte of each plane is padding and is dropped; pixel 0 takes the first byte of each
// plane, 10 20 30.
TEST_F(RdPcxTest, TwentyFourBitsAreThreePlanesInterleaved) {
  // Width 3 in lines of 4 bytes per plane: red, green and blue planes.
  ByteBuilder b = Pcx(Layout(8, 3, 3, 1, 4), {0x10, 0x11, 0x12, 0x00, 0x20, 0x21, 0x22, 0x00, 0x30, 0x31, 0x32, 0x00});
  EXPECT_EQ(Header(b, 1502), Hdr(CHBF_RGBORDER, 3, 1, 24));
  EXPECT_EQ(Lines(b, 1502), std::vector<std::string>{"102030112131122232"});
}

// Pixel 0 is 1 + 8 = 9. Pixel 9 is the 0x40 bit in the second byte of plane 1, giving 2. The 80
// bytes are below C0, so they stand for themselves.
TEST_F(RdPcxTest, PlanesAreJoinedPlaneZeroLowest) {
  // Four 1-bit planes, 10 pixels: pixel 0 has planes 0 and 3, pixel 9 plane 1.
  PcxLayout l = Layout(1, 4, 10, 1, 2);
  for (int i = 0; i < 48; ++i) l.headerPalette.push_back(uint8_t(i));
  ByteBuilder b = Pcx(l, {0x80, 0x00, 0x00, 0x40, 0x00, 0x00, 0x80, 0x00});
  EXPECT_EQ(Header(b, 1502), Hdr(CHBF_PALETTE, 10, 1, 4));
  EXPECT_EQ(Lines(b, 1502), std::vector<std::string>{"9000000002"});
  std::vector<std::string> palette = Calls(b, 1502, "PALETTE ");
  ASSERT_EQ(palette.size(), 16u);
  EXPECT_EQ(palette[1], "3 4 5");
}

// Version 3 must ignore the header's palette: the nines put there may not show up in the colours
// sent.
TEST_F(RdPcxTest, PaletteSources) {
  PcxLayout v3 = Layout(1, 4, 8, 1, 1);
  v3.version = 3;
  v3.headerPalette.assign(48, 9);
  std::vector<std::string> fixed = Calls(Pcx(v3, {0, 0, 0, 0}), 1502, "PALETTE ");
  ASSERT_EQ(fixed.size(), 16u);
  EXPECT_EQ(fixed[1], "128 0 0");
  EXPECT_EQ(fixed[8], "192 192 192");
  EXPECT_EQ(fixed[15], "255 255 255");

  // The 256 colours follow the image data behind a byte of 12.
  ByteBuilder trailer = Pcx(Layout(8, 1, 2, 1, 2), {1, 2});
  trailer.U8(12);
  for (int i = 0; i < 256; ++i) trailer.U8(uint8_t(i)).U8(0).U8(uint8_t(255 - i));
  std::vector<std::string> tail = Calls(trailer, 1502, "PALETTE ");
  ASSERT_EQ(tail.size(), 256u);
  EXPECT_EQ(tail[2], "2 0 253");

  // An 8-bit snapshot: raw lines and the fixed 256 colours.
  ByteBuilder snap;
  // The lines are 4 bytes for 3 pixels, so the 9 ending each one must not be delivered.
  snap.Str("SS").Le16(3).Le16(2).Le16(4).U8(8).U8(1).Repeat(0, 8).Bytes({1, 2, 3, 9, 4, 5, 6, 9});
  EXPECT_EQ(Lines(snap, 5002), (std::vector<std::string>{"010203", "040506"}));
  std::vector<std::string> fixed256 = Calls(snap, 5002, "PALETTE ");
  ASSERT_EQ(fixed256.size(), 256u);
  EXPECT_EQ(fixed256[7], "192 192 192");
  EXPECT_EQ(fixed256[10], "13 13 13");
  EXPECT_EQ(fixed256[28], "51 0 0");
  EXPECT_EQ(fixed256[248], "128 128 128");
  EXPECT_EQ(fixed256[255], "255 255 255");
}

TEST_F(RdPcxTest, OneBitKeepsItsTwoColoursUnlessBlackAndWhite) {
  PcxLayout two = Layout(1, 1, 8, 1, 2);
  two.headerPalette = {191, 0, 64, 64, 0, 191};
  EXPECT_EQ(Header(Pcx(two, {0xF0, 0}), 1502), Hdr(CHBF_PALETTE, 8, 1, 1));
  EXPECT_EQ(Calls(Pcx(two, {0xF0, 0}), 1502, "PALETTE "), (std::vector<std::string>{"191 0 64", "64 0 191"}));
  // A paletteInfo of 2 makes an 8-bit picture grey, and then no palette is sent.
  PcxLayout grey = Layout(8, 1, 2, 1, 2);
  grey.paletteInfo = 2;
  EXPECT_EQ(Header(Pcx(grey, {1, 2}), 1502), Hdr(CHBF_GREY, 2, 1, 8));
  EXPECT_TRUE(Calls(Pcx(grey, {1, 2}), 1502, "PALETTE").empty());
  PcxLayout bw = two;
  bw.headerPalette = {0, 0, 0, 255, 255, 255};
  EXPECT_EQ(Header(Pcx(bw, {0xF0, 0}), 1502), Hdr(CHBF_BILEVEL, 8, 1, 1));
}

// The data ends inside the second line: its first two bytes are kept, and the height still gives a
// third line.
TEST_F(RdPcxTest, TruncatedLinesShowZero) {
  EXPECT_EQ(Lines(Pcx(Layout(8, 1, 4, 3, 4), {0xC4, 7, 1, 2}), 1502),
            (std::vector<std::string>{"07070707", "01020000", "00000000"}));
}

TEST_F(RdPcxTest, EveryReadRebuildsTheSameFromItsSpot) {
  ByteBuilder data;
  for (int y = 0; y < 40; ++y) data.Bytes({0xC3, uint8_t(y), 1, 2, 3, 0xC1, 0xFF, 4});
  CheckReplays(Pcx(Layout(8, 1, 9, 40, 9), data.Data()), 1502, 3);
}

}  // namespace
