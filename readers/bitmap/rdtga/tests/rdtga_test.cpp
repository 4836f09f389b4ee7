// rdtga through its routine table, as the chunker drives it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <chunker.h>

#include "bitmap_reader_test.h"

namespace {

struct TgaLayout {
  uint8_t type = 2, mapType = 0, mapEntrySize = 0, depth = 24, descriptor = 0x20;
  uint16_t mapFirst = 0, mapLength = 0, width = 1, height = 1;
  std::string id;
};

// The 18-byte header and the identification field; the map and pixels follow as the test adds them.
ByteBuilder Tga(const TgaLayout& l) {
  ByteBuilder b;
  b.U8(uint8_t(l.id.size())).U8(l.mapType).U8(l.type).Le16(l.mapFirst).Le16(l.mapLength).U8(l.mapEntrySize);
  b.Le16(0).Le16(0).Le16(l.width).Le16(l.height).U8(l.depth).U8(l.descriptor).Str(l.id);
  return b;
}

TgaLayout Layout(uint8_t type, uint8_t depth, uint16_t width, uint16_t height) {
  TgaLayout l;
  l.type = type, l.depth = depth, l.width = width, l.height = height;
  return l;
}

class RdTgaTest : public BitmapReaderTest {};

TEST_F(RdTgaTest, Refused) {
  const struct {
    const char* name;
    TgaLayout layout;
    int16_t answer;
  } cases[] = {
      {"mapped 16 bits", Layout(1, 16, 2, 2), VWERR_BADFILE},
      {"grey 16 bits", Layout(3, 16, 2, 2), VWERR_BADFILE},
      {"true colour 8 bits", Layout(2, 8, 2, 2), VWERR_BADFILE},
      {"true colour 40 bits", Layout(10, 40, 2, 2), VWERR_BADFILE},
      {"no image data", Layout(0, 8, 2, 2), VWERR_NODATA},
      {"type 5", Layout(5, 8, 2, 2), VWERR_NODATA},
      {"width 0", Layout(2, 24, 0, 2), VWERR_NODATA},
      {"height 0", Layout(2, 24, 2, 0), VWERR_NODATA},
      {"15 bits", Layout(2, 15, 2, 2), VWERR_OK},
  };
  for (const auto& c : cases) EXPECT_EQ(OpenAnswer(Tga(c.layout).Repeat(0, 64), 1512), c.answer) << c.name;
  EXPECT_EQ(OpenAnswer(ByteBuilder().Repeat(0, 10), 1512), VWERR_BADFILE);
  EXPECT_EQ(OpenAnswer(Tga(Layout(2, 24, 1, 1)).Repeat(0, 3), 1600), VWERR_NOTMINE);
}

TEST_F(RdTgaTest, LineOrderFollowsTheDescriptor) {
  TgaLayout top = Layout(3, 8, 2, 2);
  EXPECT_EQ(Header(Tga(top).Bytes({1, 2, 3, 4}), 1512), Hdr(CHBF_GREY, 2, 2, 8));
  TgaLayout bottom = top;
  bottom.descriptor = 0;
  EXPECT_EQ(Header(Tga(bottom).Bytes({1, 2, 3, 4}), 1512), Hdr(CHBF_GREY | CHBF_BOTTOMUP, 2, 2, 8));
}

TEST_F(RdTgaTest, ColourMapFromItsFirstIndexAfterTheIdentification) {
  // A 26-byte identification, then 16 entries of 24 bits from index 16: 0 to 15 are white.
  TgaLayout l = Layout(1, 8, 2, 1);
  l.id = std::string(26, 'x');
  l.mapType = 1, l.mapFirst = 16, l.mapLength = 16, l.mapEntrySize = 24;
  ByteBuilder b = Tga(l);
  for (int i = 0; i < 16; ++i) b.U8(uint8_t(i)).U8(0x40).U8(uint8_t(200 + i));  // blue, green, red
  b.Bytes({16, 31});
  std::vector<std::string> palette = Calls(b, 1512, "PALETTE ");
  ASSERT_EQ(palette.size(), 32u);
  EXPECT_EQ(palette[0], "255 255 255");
  EXPECT_EQ(palette[15], "255 255 255");
  EXPECT_EQ(palette[16], "200 64 0");
  EXPECT_EQ(palette[31], "215 64 15");
  EXPECT_EQ(Lines(b, 1512), std::vector<std::string>{"101F"});
}

TEST_F(RdTgaTest, SixteenBitValues) {
  // A map entry 0x7C00 is red; a pixel 0x001F is blue (sent blue first); 15 bits read as 16.
  TgaLayout mapped = Layout(1, 8, 1, 1);
  mapped.mapType = 1, mapped.mapLength = 1, mapped.mapEntrySize = 15;
  EXPECT_EQ(Calls(Tga(mapped).Le16(0x7C00).U8(0), 1512, "PALETTE "), std::vector<std::string>{"255 0 0"});
  EXPECT_EQ(Lines(Tga(Layout(2, 15, 3, 1)).Le16(0x001F).Le16(0x8000 | 5 << 5).Le16(3 << 10), 1512),
            std::vector<std::string>{"FF0000002900000018"});
  // 32 bits lose their fourth byte; a colour map of a true-colour image is skipped, no palette.
  TgaLayout alpha = Layout(2, 32, 2, 1);
  alpha.mapType = 1, alpha.mapLength = 2, alpha.mapEntrySize = 24;
  ByteBuilder b = Tga(alpha).Repeat(0x77, 6).Bytes({1, 2, 3, 4, 5, 6, 7, 8});
  EXPECT_EQ(Lines(b, 1512), std::vector<std::string>{"010203050607"});
  EXPECT_TRUE(Calls(b, 1512, "PALETTE").empty());
}

TEST_F(RdTgaTest, PacketsRunOnAcrossLines) {
  // A run 0x83 of one pixel gives four; a raw packet 0x02 is followed by three pixels. The run
  // of 4 in lines of 3 goes on into the second line.
  ByteBuilder b = Tga(Layout(10, 24, 3, 3)).Bytes({0x83, 1, 2, 3, 0x02, 4, 4, 4, 5, 5, 5, 6, 6, 6, 0x81, 9, 9, 9});
  EXPECT_EQ(Lines(b, 1512), (std::vector<std::string>{"010203010203010203", "010203040404050505", "060606090909090909"}));
}

TEST_F(RdTgaTest, LinesWiderThan8192Bytes) {
  ByteBuilder b = Tga(Layout(10, 24, 3000, 2));
  for (int i = 0; i < 2 * 3000 / 128; ++i) b.U8(0xFF).Bytes({uint8_t(i), 0, 0});
  b.U8(0x80 | 111).Bytes({7, 7, 7});  // 46 runs of 128, then the last 112 pixels
  std::vector<std::string> lines = Lines(b, 1512);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].size(), 3000u * 6);
  EXPECT_EQ(lines[1].substr(lines[1].size() - 6), "070707");
}

TEST_F(RdTgaTest, AChunkMayStartInsideAPacket) {
  ByteBuilder b = Tga(Layout(10, 24, 5, 30));
  for (int i = 0; i < 30; ++i) b.U8(0x86).Bytes({uint8_t(i), 1, 2}).U8(0x01).Bytes({3, 4, 5, 6, 7, uint8_t(i)});
  b.Repeat(0, 100);
  CheckReplays(b, 1512, 1);
  CheckReplays(b, 1512, 4);
}

}  // namespace
