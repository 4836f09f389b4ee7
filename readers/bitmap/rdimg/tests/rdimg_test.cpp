// rdimg through its routine table, as the chunker drives it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <chunker.h>

#include "bitmap_reader_test.h"

namespace {

// The header words (high byte first) and the items as given.
ByteBuilder Img(uint16_t planes, uint16_t patternLength, uint16_t width, uint16_t height,
                std::initializer_list<uint8_t> items, uint16_t headerWords = 8, uint16_t ninth = 0) {
  ByteBuilder b;
  b.Be16(1).Be16(headerWords).Be16(planes).Be16(patternLength).Be16(85).Be16(85).Be16(width).Be16(height);
  for (int w = 8; w < headerWords; ++w) b.Be16(w == 8 ? ninth : 0x1234);
  b.Bytes(items);
  return b;
}

class RdImgTest : public BitmapReaderTest {};

TEST_F(RdImgTest, MonochromeItems) {
  // Paper, ink, paper; then a literal and a pattern; every byte complemented.
  EXPECT_EQ(Lines(Img(1, 2, 24, 1, {0x01, 0x81, 0x01}), 1513), std::vector<std::string>{"FF00FF"});
  EXPECT_EQ(Lines(Img(1, 2, 64, 1, {0x00, 0x04, 0xAA, 0x55}), 1513), std::vector<std::string>{"55AA55AA55AA55AA"});
  EXPECT_EQ(Lines(Img(1, 2, 48, 1, {0x80, 0x02, 0x0F, 0xF0, 0x00, 0x02, 0xAA, 0x55}), 1513),
            std::vector<std::string>{"F00F55AA55AA"});
  // 10 pixels take 2 bytes; a run past the line is clipped and the next line starts afresh.
  EXPECT_EQ(Lines(Img(1, 2, 10, 2, {0x85, 0x80, 0x02, 0x12, 0x34}), 1513), (std::vector<std::string>{"0000", "EDCB"}));
  EXPECT_EQ(Header(Img(1, 2, 10, 2, {}), 1513), Hdr(CHBF_BILEVEL, 10, 2, 1));
}

TEST_F(RdImgTest, ReplicatedLines) {
  EXPECT_EQ(Lines(Img(1, 1, 8, 4, {0x00, 0x00, 0xFF, 0x03, 0x80, 0x01, 0x0F, 0x81}), 1513),
            (std::vector<std::string>{"F0", "F0", "F0", "00"}));
  // Copies past the height stop at it.
  EXPECT_EQ(Lines(Img(1, 1, 8, 2, {0x00, 0x00, 0xFF, 0x09, 0x81}), 1513), (std::vector<std::string>{"00", "00"}));
}

TEST_F(RdImgTest, FourPlanes) {
  // 10 pixels: every plane line is 2 file bytes. Pixel 0 has planes 0 and 2 set, pixel 9 none;
  // pixel values are the complement of the plane bits, so all clear shows entry 15, white.
  ByteBuilder b = Img(4, 1, 10, 2,
                      {0x80, 0x02, 0x80, 0x00, 0x02, 0x80, 0x02, 0x80, 0x00, 0x02,  // planes 0 to 3
                       0x82, 0x82, 0x82, 0x82});                                  // all ink
  EXPECT_EQ(Header(b, 1513), Hdr(CHBF_PALETTE, 10, 2, 4));
  EXPECT_EQ(Lines(b, 1513), (std::vector<std::string>{"AFFFFFFFFF", "0000000000"}));
  std::vector<std::string> palette = Calls(b, 1513, "PALETTE ");
  ASSERT_EQ(palette.size(), 16u);
  EXPECT_EQ(palette[0], "0 0 0");
  EXPECT_EQ(palette[1], "0 128 128");
  EXPECT_EQ(palette[8], "192 192 192");
  EXPECT_EQ(palette[14], "255 0 0");
  EXPECT_EQ(palette[15], "255 255 255");
  // Three planes in an eight-word header are read as four.
  EXPECT_EQ(Header(Img(3, 1, 10, 2, {}), 1513), Hdr(CHBF_PALETTE, 10, 2, 4));
}

TEST_F(RdImgTest, HeaderForms) {
  EXPECT_EQ(Header(Img(8, 1, 4, 1, {}, 9, 1), 1513), Hdr(CHBF_GREY, 4, 1, 8));
  EXPECT_TRUE(Calls(Img(8, 1, 4, 1, {0x04}, 9, 1), 1513, "PALETTE").empty());
  EXPECT_EQ(Header(Img(24, 1, 4, 1, {}, 9, 0), 1513), Hdr(0, 4, 1, 24));
  // A longer header is skipped whole.
  EXPECT_EQ(Lines(Img(1, 1, 8, 1, {0x80, 0x01, 0x3C}, 12), 1513), std::vector<std::string>{"C3"});
  EXPECT_EQ(OpenAnswer(Img(1, 513, 8, 1, {}), 1513), VWERR_BADFILE);
  EXPECT_EQ(OpenAnswer(Img(1, 1, 8, 1, {}, 7), 1513), VWERR_BADFILE);
  EXPECT_EQ(OpenAnswer(ByteBuilder().Be16(1).Be16(8), 1513), VWERR_BADFILE);
  EXPECT_EQ(OpenAnswer(Img(1, 1, 8, 1, {}), 1500), VWERR_NOTMINE);
}

TEST_F(RdImgTest, LinesPast65535Bits) {
  // 3000 pixels of 24 bits: a line of 9000 bytes and the extra one, in runs of 127.
  ByteBuilder b = Img(24, 1, 3000, 1, {}, 9, 0);
  for (int i = 0; i < 70; ++i) b.U8(0x7F);
  b.U8(0x80 | 111);
  std::vector<std::string> lines = Lines(b, 1513);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), 18000u);
  EXPECT_EQ(lines[0].substr(0, 2) + lines[0].substr(17998), "FF00");
}

TEST_F(RdImgTest, HeightZeroEndsAtOnce) {
  EXPECT_EQ(Calls(Img(1, 1, 8, 0, {0x81}), 1513, "BREAK "), std::vector<std::string>{"EOF"});
  EXPECT_TRUE(Lines(Img(1, 1, 8, 0, {0x81}), 1513).empty());
}

TEST_F(RdImgTest, ReplicationAcrossAChunkEnd) {
  ByteBuilder b = Img(4, 2, 20, 40, {});
  for (int y = 0; y < 40; y += 5) {
    b.Bytes({0x00, 0x00, 0xFF, 0x05});
    for (int k = 0; k < 4; ++k) b.Bytes({0x80, 0x01, uint8_t(y * 4 + k), 0x00, 0x01, 0xAA, uint8_t(k)});
  }
  CheckReplays(b, 1513, 1);
  CheckReplays(b, 1513, 3);
}

}  // namespace
