// rdgif through its routine table, as the chunker drives it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <chunker.h>

#include "bitmap_reader_test.h"

namespace {

// Image data in which every pixel is a code of its own, with clear codes often enough that the
// code size never grows; cut into sub-blocks of blockSize bytes so codes straddle them.
void PutImageData(ByteBuilder& b, const std::vector<uint8_t>& pixels, int minSize, size_t blockSize) {
  const int clear = 1 << minSize, size = minSize + 1;
  std::vector<uint8_t> bytes;
  uint32_t acc = 0;
  int bits = 0;
  auto code = [&](int c) {
    acc |= uint32_t(c) << bits;
    bits += size;
    while (bits >= 8) {
      bytes.push_back(uint8_t(acc));
      acc >>= 8;
      bits -= 8;
    }
  };
  for (size_t i = 0; i < pixels.size(); ++i) {
    if (i % (clear - 2) == 0) code(clear);
    code(pixels[i]);
  }
  code(clear + 1);
  if (bits) bytes.push_back(uint8_t(acc));
  b.U8(uint8_t(minSize));
  for (size_t at = 0; at < bytes.size(); at += blockSize) {
    size_t n = std::min(blockSize, bytes.size() - at);
    b.U8(uint8_t(n)).Bytes(bytes.data() + at, n);
  }
  b.U8(0);
}

ByteBuilder Screen(uint16_t w, uint16_t h, int globalBits) {
  ByteBuilder b;
  b.Str("GIF89a").Le16(w).Le16(h).U8(globalBits ? uint8_t(0x80 | (globalBits - 1)) : 0).U8(0).U8(0);
  for (int i = 0; i < (globalBits ? 1 << globalBits : 0); ++i) b.U8(uint8_t(i)).U8(uint8_t(2 * i)).U8(uint8_t(255 - i));
  return b;
}

void PutImage(ByteBuilder& b, uint16_t w, uint16_t h, const std::vector<uint8_t>& pixels, int minSize,
              bool interlaced = false, int localBits = 0, size_t blockSize = 255) {
  b.U8(',').Le16(0).Le16(0).Le16(w).Le16(h);
  b.U8(uint8_t((interlaced ? 0x40 : 0) | (localBits ? 0x80 | (localBits - 1) : 0)));
  for (int i = 0; i < (localBits ? 1 << localBits : 0); ++i) b.U8(uint8_t(100 + i)).U8(0).U8(0);
  PutImageData(b, pixels, minSize, blockSize);
}

std::vector<uint8_t> Ramp(size_t n, int mod) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = uint8_t((i * 7 + i / 5) % mod);
  return v;
}

class RdGifTest : public BitmapReaderTest {};

TEST_F(RdGifTest, Refused) {
  EXPECT_EQ(OpenAnswer(ByteBuilder().Str("GIX89a").Repeat(0, 20), 1503), VWERR_BADFILE);
  EXPECT_EQ(OpenAnswer(ByteBuilder().Str("GIF8"), 1503), VWERR_BADFILE);
  EXPECT_EQ(OpenAnswer(Screen(4, 4, 2).U8(';'), 1503), VWERR_NODATA);
  ByteBuilder comment = Screen(4, 4, 2);
  comment.Bytes({'!', 0xFE, 3, 'a', 'b', 'c', 0, ';'});
  EXPECT_EQ(OpenAnswer(comment, 1503), VWERR_NODATA);
  EXPECT_EQ(OpenAnswer(Screen(4, 4, 2).U8(';'), 1502), VWERR_NOTMINE);
}

TEST_F(RdGifTest, InterlacedRowsArriveInDisplayOrder) {
  // Ten rows stored as passes: 0 and 8, then 4, then 2 and 6, then the odd rows.
  std::vector<uint8_t> stored;
  for (int r : {0, 8, 4, 2, 6, 1, 3, 5, 7, 9}) stored.insert(stored.end(), 3, uint8_t(r));
  ByteBuilder b = Screen(3, 10, 4);
  PutImage(b, 3, 10, stored, 4, true);
  b.U8(';');
  std::vector<std::string> want;
  for (int r = 0; r < 10; ++r) want.push_back(HexOf({uint8_t(r << 4 | r), uint8_t(r << 4)}));
  EXPECT_EQ(Lines(b, 1503), want);
  CheckReplays(b, 1503, 1);
}

TEST_F(RdGifTest, DepthsAndPalettes) {
  // 2 colour bits are delivered at 4 bits per pixel, two pixels a byte.
  ByteBuilder four = Screen(5, 1, 2);
  PutImage(four, 5, 1, {0, 1, 2, 3, 1}, 2);
  EXPECT_EQ(Header(four, 1503), Hdr(CHBF_PALETTE, 5, 1, 4));
  EXPECT_EQ(Lines(four, 1503), std::vector<std::string>{"012310"});
  EXPECT_EQ(Calls(four, 1503, "PALETTE ").size(), 4u);
  // A local table of 16 in a file whose global table has 256: the local one is sent.
  ByteBuilder local = Screen(2, 1, 8);
  PutImage(local, 2, 1, {15, 3}, 4, false, 4);
  std::vector<std::string> palette = Calls(local, 1503, "PALETTE ");
  ASSERT_EQ(palette.size(), 16u);
  EXPECT_EQ(palette[3], "103 0 0");
  EXPECT_EQ(Lines(local, 1503), std::vector<std::string>{"F3"});
  // No colour table at all: 8-bit grey.
  ByteBuilder grey = Screen(2, 1, 0);
  PutImage(grey, 2, 1, {1, 2}, 2);
  EXPECT_EQ(Header(grey, 1503), Hdr(CHBF_GREY, 2, 1, 8));
  EXPECT_TRUE(Calls(grey, 1503, "PALETTE").empty());
}

TEST_F(RdGifTest, CodesAcrossSubBlocksAndNoTrailer) {
  std::vector<uint8_t> pixels = Ramp(7 * 9, 16);
  ByteBuilder small = Screen(7, 9, 4), big = Screen(7, 9, 4);
  PutImage(small, 7, 9, pixels, 4, false, 0, 3);  // no trailer after it
  PutImage(big, 7, 9, pixels, 4, false, 0, 255);
  big.U8(';');
  EXPECT_EQ(Lines(small, 1503), Lines(big, 1503));
  EXPECT_EQ(Calls(small, 1503, "BREAK ").back(), "EOF");
}

TEST_F(RdGifTest, EveryImageIsASection) {
  ByteBuilder b = Screen(4, 2, 8);
  PutImage(b, 4, 2, Ramp(8, 200), 8);
  b.Bytes({'!', 0xFE, 5, 'h', 'e', 'l', 'l', 'o', 0});
  b.Bytes({'!', 0xF9, 4, 0, 0, 0, 0, 0});
  PutImage(b, 3, 3, Ramp(9, 4), 2, true, 2);  // a different width and depth
  b.U8(';');
  std::vector<std::string> log = Log(b, 1503);
  std::vector<std::string> shape;
  for (const std::string& l : log) {
    if (l.rfind("BITMAPHEADER", 0) == 0 || l == "BREAK SECTION" || l == "BREAK EOF") shape.push_back(l);
  }
  EXPECT_EQ(shape, (std::vector<std::string>{"BITMAPHEADER " + Hdr(CHBF_PALETTE, 4, 2, 8), "BREAK SECTION",
                                              "BITMAPHEADER " + Hdr(CHBF_PALETTE, 3, 3, 4), "BREAK EOF"}));
  CheckReplays(b, 1503, 1);
  CheckReplays(b, 1503, 2);
}

TEST_F(RdGifTest, PutBackInsideATallImage) {
  // Spots far behind the decoder: it resumes from what it kept of its earlier state.
  for (bool interlaced : {false, true}) {
    ByteBuilder b = Screen(5, 700, 8);
    PutImage(b, 5, 700, Ramp(5 * 700, 200), 8, interlaced);
    b.U8(';');
    CheckReplays(b, 1503, 7);
  }
}

TEST_F(RdGifTest, RowsWiderThan4096) {
  std::vector<uint8_t> pixels = Ramp(5000 * 2, 250);
  ByteBuilder b = Screen(5000, 2, 8);
  PutImage(b, 5000, 2, pixels, 8);
  std::vector<std::string> lines = Lines(b, 1503);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], HexOf(std::vector<uint8_t>(pixels.begin() + 5000, pixels.end())));
}

TEST_F(RdGifTest, TruncatedDataShowsColourZero) {
  ByteBuilder b = Screen(4, 3, 2);
  PutImage(b, 4, 3, Ramp(12, 4), 2);
  b.Resize(b.Size() - 4);
  std::vector<std::string> lines = Lines(b, 1503);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2], "0000");
}

}  // namespace
