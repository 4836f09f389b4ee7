// rdpict through its routine table, on pictures written by a small PICT builder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <chunker.h>

#include "bitmap_reader_log.h"
#include "bytebuilder.h"
#include "rdpict.h"
#include "reader_driver.h"
#include "test_env.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Rect {
  int16_t top, left, bottom, right;
};

void PutRect(ByteBuilder& b, Rect r) {
  b.Be16(uint16_t(r.top)).Be16(uint16_t(r.left)).Be16(uint16_t(r.bottom)).Be16(uint16_t(r.right));
}

// A row as PackBits literal runs behind its byte count (a word when rowBytes is above 250).
void PackedRow(ByteBuilder& b, const Bytes& row, uint16_t rowBytes, size_t item = 1) {
  ByteBuilder runs;
  size_t items = row.size() / item;
  for (size_t i = 0; i < items; i += 128) {
    size_t n = std::min<size_t>(128, items - i);
    runs.U8(uint8_t(n - 1)).Bytes(row.data() + i * item, n * item);
  }
  if (rowBytes > 250) b.Be16(uint16_t(runs.Size()));
  else b.U8(uint8_t(runs.Size()));
  b.Append(runs);
}

// An indexed PixMap record (0x98 or 0x90) with its colour table and rows.
ByteBuilder IndexedRecord(uint16_t op, uint16_t rowBytes, Rect bounds, uint16_t pixelSize, uint16_t ctSize,
                          const std::vector<Bytes>& rows, uint16_t packType = 0) {
  ByteBuilder b;
  b.Be16(op).Be16(uint16_t(rowBytes | 0x8000));
  PutRect(b, bounds);
  b.Be16(0).Be16(packType).Be32(0).Be32(72u << 16).Be32(72u << 16).Be16(0).Be16(pixelSize).Be16(1).Be16(pixelSize);
  b.Be32(0).Be32(0).Be32(0);
  b.Be32(0).Be16(0).Be16(ctSize);
  for (uint16_t i = 0; i <= ctSize; ++i) b.Be16(i).Be16(uint16_t(i * 0x1111)).Be16(0xFFFF).Be16(uint16_t(0xFFFF - i * 0x1111));
  PutRect(b, bounds), PutRect(b, bounds);
  b.Be16(0);
  for (const Bytes& r : rows) {
    if (op == 0x98 && rowBytes >= 8) PackedRow(b, r, rowBytes);
    else b.Bytes(r.data(), r.size());
  }
  return b;
}

// A direct PixMap record (0x9A).
ByteBuilder DirectRecord(uint16_t rowBytes, Rect bounds, uint16_t packType, uint16_t pixelSize, uint16_t cmpCount,
                         const std::vector<Bytes>& rows) {
  ByteBuilder b;
  b.Be16(0x9A).Be32(0xFF).Be16(uint16_t(rowBytes | 0x8000));
  PutRect(b, bounds);
  b.Be16(0).Be16(packType).Be32(0).Be32(0).Be32(0).Be16(16).Be16(pixelSize).Be16(cmpCount).Be16(8);
  b.Be32(0).Be32(0).Be32(0);
  PutRect(b, bounds), PutRect(b, bounds);
  b.Be16(0);
  for (const Bytes& r : rows) {
    if (packType == 3) PackedRow(b, r, rowBytes, 2);
    else if (packType == 4) PackedRow(b, r, rowBytes);
    else b.Bytes(r.data(), r.size());
  }
  return b;
}

// A version 2 picture: the 512-byte header (behind a MacBinary header when asked), the frame,
// the version opcodes, the records and the end.
ByteBuilder Picture(Rect frame, const std::vector<ByteBuilder>& records, bool macBinary = false) {
  ByteBuilder b;
  if (macBinary) b.PadTo(65).Str("PICTxxxx").PadTo(128);
  b.PadTo(b.Size() + 512);
  b.Be16(0);
  PutRect(b, frame);
  b.Be16(0x0011).Be16(0x02FF).Be16(0x0C00).Repeat(0, 24).Be16(0x001E);
  for (const ByteBuilder& r : records) {
    b.Append(r);
    b.Align(2);
  }
  b.Be16(0x00FF);
  return b;
}

// A version 1 picture with one bitmap record.
ByteBuilder PictureV1(Rect frame, uint8_t op, uint16_t rowBytes, Rect bounds, const std::vector<Bytes>& rows) {
  ByteBuilder b;
  b.PadTo(512).Be16(0);
  PutRect(b, frame);
  b.Bytes({0x11, 0x01, 0xA0, 0x00, 0x82, op}).Be16(rowBytes);
  PutRect(b, bounds), PutRect(b, bounds), PutRect(b, bounds);
  b.Be16(0);
  for (const Bytes& r : rows) {
    if (op == 0x98 && rowBytes >= 8) PackedRow(b, r, rowBytes);
    else b.Bytes(r.data(), r.size());
  }
  b.U8(0xFF);
  return b;
}

class RdPictTest : public ::testing::Test {
 protected:
  std::string Write(const ByteBuilder& b) { return b.WriteFile(dir_.path(), "A.PCT"); }
  std::vector<std::string> Log(const ByteBuilder& b, const std::vector<std::string>& prefixes, int16_t id = 1506) {
    ReaderDriver d(VWGETRTNS);
    EXPECT_EQ(d.Open(Write(b), id), VWERR_OK);
    d.Section();
    d.ReadToEnd();
    std::vector<std::string> out = LogStarting(d.Rec(), prefixes);
    if (d.BailedOut()) out.push_back("BAILED");
    return out;
  }
  std::vector<std::string> Lines(const ByteBuilder& b, int16_t id = 1506) {
    std::vector<std::string> lines;
    for (const std::string& l : Log(b, {"SCANLINE ", "BAILED"}, id)) lines.push_back(l.rfind("SCAN", 0) ? l : l.substr(9));
    return lines;
  }
  ScopedTempDir dir_;
};

std::string Hdr(uint16_t flags, uint16_t w, uint16_t h, uint16_t bits, uint16_t res) {
  return BitmapHeaderCall(flags, w, h, 1, bits, res);
}

TEST_F(RdPictTest, OpenInfoAndRefusals) {
  Rect r{0, 0, 1, 8};
  ByteBuilder good = Picture(r, {IndexedRecord(0x98, 8, r, 8, 1, {Bytes(8, 1)})});
  ReaderDriver d(VWGETRTNS);
  ASSERT_EQ(d.Open(Write(good), 1506), VWERR_OK);
  EXPECT_STREQ(d.OpenInfo().name, "Macintosh PICT");
  EXPECT_EQ(d.OpenInfo().charset, VWCHARSET_ANSI);
  EXPECT_EQ(d.InfoWord(VWINFO_SAVESIZE), sizeof(RDPICTSPOT));
  const struct {
    const char* name;
    ByteBuilder file;
    int16_t id, answer;
  } cases[] = {
      {"another format id", good, 1500, VWERR_NOTMINE},
      {"no bitmap", Picture(r, {}), 1506, VWERR_VERSION},
      {"pixel size 3", Picture(r, {IndexedRecord(0x98, 8, r, 3, 1, {Bytes(8, 1)})}), 1506, VWERR_VERSION},
      {"an empty frame", Picture({0, 0, 0, 8}, {IndexedRecord(0x98, 8, r, 8, 1, {Bytes(8, 1)})}), 1506, VWERR_BADFILE},
      {"empty bounds", Picture(r, {IndexedRecord(0x98, 8, {0, 4, 1, 4}, 8, 1, {Bytes(8, 1)})}), 1506, VWERR_BADFILE},
      {"a pattern that ends the walk", [&] {
         ByteBuilder p = Picture(r, {});
         p.Resize(p.Size() - 2).Be16(0x12).Be16(1).Append(IndexedRecord(0x98, 8, r, 8, 1, {Bytes(8, 1)})).Be16(0xFF);
         return p;
       }(), 1506, VWERR_VERSION},
  };
  for (const auto& c : cases) {
    ReaderDriver e(VWGETRTNS);
    EXPECT_EQ(e.Open(Write(c.file), c.id), c.answer) << c.name;
  }
}

TEST_F(RdPictTest, IndexedPixMaps) {
  Rect r{0, 0, 2, 8};
  // Width from the bounds: rows of 10 bytes, 8 pixels shown.
  ByteBuilder eight = Picture(r, {IndexedRecord(0x98, 10, r, 8, 255, {Bytes(10, 7), {1, 2, 3, 4, 5, 6, 7, 8, 9, 9}})});
  EXPECT_EQ(Log(eight, {"BITMAPHEADER "}), std::vector<std::string>{Hdr(CHBF_PALETTE, 8, 2, 8, 72)});
  EXPECT_EQ(Lines(eight), (std::vector<std::string>{"0707070707070707", "0102030405060708"}));
  // Behind a MacBinary header, the same.
  EXPECT_EQ(Lines(Picture(r, {IndexedRecord(0x98, 10, r, 8, 255, {Bytes(10, 7), {1, 2, 3, 4, 5, 6, 7, 8, 9, 9}})}, true)),
            (std::vector<std::string>{"0707070707070707", "0102030405060708"}));
  // 2-bit pixels come as 4-bit ones; the palette has its 4 entries.
  ByteBuilder two = Picture({0, 0, 1, 8}, {IndexedRecord(0x98, 8, {0, 0, 1, 8}, 2, 3, {{0x1B, 0xE4, 0, 0, 0, 0, 0, 0}})});
  EXPECT_EQ(Log(two, {"BITMAPHEADER ", "PALETTE ", "SCANLINE "}),
            (std::vector<std::string>{Hdr(CHBF_PALETTE, 8, 1, 4, 72), "PALETTE 0 255 255", "PALETTE 17 255 238",
                                      "PALETTE 34 255 221", "PALETTE 51 255 204", "SCANLINE 01233210"}));
  // A colour table of 6 entries on 1 bit: 2 sent.
  ByteBuilder one = Picture({0, 0, 1, 8}, {IndexedRecord(0x90, 4, {0, 0, 1, 8}, 1, 5, {{0xA5, 0, 0, 0}})});
  EXPECT_EQ(Log(one, {"PALETTE ", "SCANLINE "}),
            (std::vector<std::string>{"PALETTE 0 255 255", "PALETTE 17 255 238", "SCANLINE A5"}));
}

TEST_F(RdPictTest, VersionOneBitmaps) {
  Rect r{0, 0, 2, 16};
  ByteBuilder unpacked = PictureV1(r, 0x90, 4, r, {{0xF0, 0x0F, 0xAA, 0xAA}, {0x01, 0x80, 0, 0}});
  EXPECT_EQ(Log(unpacked, {"BITMAPHEADER "}, 1510),
            std::vector<std::string>{Hdr(CHBF_BILEVEL | CHBF_WHITEZERO, 16, 2, 1, 72)});
  EXPECT_EQ(Lines(unpacked, 1510), (std::vector<std::string>{"F00F", "0180"}));
  ByteBuilder packed = PictureV1(r, 0x98, 8, r, {Bytes(8, 0x3C), {1, 2, 3, 4, 5, 6, 7, 8}});
  EXPECT_EQ(Lines(packed, 1510), (std::vector<std::string>{"3C3C", "0102"}));
}

TEST_F(RdPictTest, DirectPixMaps) {
  Rect r{0, 0, 1, 3};
  // 16-bit pixels: 0x7FFF is F8 F8 F8; red, green and blue in the top bits.
  ByteBuilder sixteen = Picture(r, {DirectRecord(8, {0, 0, 1, 4}, 3, 16, 3, {{0x7F, 0xFF, 0x7C, 0x00, 0x00, 0x1F, 0, 0}})});
  EXPECT_EQ(Log(sixteen, {"BITMAPHEADER "}), std::vector<std::string>{Hdr(CHBF_RGBORDER, 4, 1, 24, 0)});
  EXPECT_EQ(Lines(sixteen), std::vector<std::string>{"F8F8F8F800000000F8000000"});
  // 32 bits in three planes (packType 4): red, green, blue bytes.
  ByteBuilder planes = Picture(r, {DirectRecord(12, r, 4, 32, 3, {{1, 2, 3, 4, 5, 6, 7, 8, 9}})});
  EXPECT_EQ(Lines(planes), std::vector<std::string>{"010407020508030609"});
  // With an alpha plane first (four components), the alpha is passed over.
  ByteBuilder alpha = Picture(r, {DirectRecord(12, r, 4, 32, 4, {{0xFF, 0xFF, 0xFF, 1, 2, 3, 4, 5, 6, 7, 8, 9}})});
  EXPECT_EQ(Lines(alpha), std::vector<std::string>{"010407020508030609"});
  // Unpacked triplets.
  ByteBuilder triplets = Picture(r, {DirectRecord(12, r, 2, 32, 3, {{1, 2, 3, 4, 5, 6, 7, 8, 9}})});
  EXPECT_EQ(Lines(triplets), std::vector<std::string>{"010203040506070809"});
}

TEST_F(RdPictTest, BandsAndBlankRows) {
  Rect frame{0, 0, 4, 8};
  ByteBuilder arc;
  arc.Be16(0x60).Repeat(0, 12);
  ByteBuilder a = IndexedRecord(0x98, 8, {0, 0, 2, 8}, 8, 1, {Bytes(8, 1), Bytes(8, 2)});
  ByteBuilder b = IndexedRecord(0x98, 8, {2, 0, 4, 8}, 8, 1, {Bytes(8, 3), Bytes(8, 4)});
  const std::string r1 = "0101010101010101", r2 = "0202020202020202", r3 = "0303030303030303",
                    r4 = "0404040404040404";
  EXPECT_EQ(Lines(Picture(frame, {arc, a, b})), (std::vector<std::string>{r1, r2, r3, r4}));
  // The second band of another kind: the rest is blank.
  ByteBuilder other = DirectRecord(8, {2, 0, 4, 2}, 1, 32, 3, {Bytes(8, 9), Bytes(8, 9)});
  const std::string blank(16, '0');
  EXPECT_EQ(Lines(Picture(frame, {a, other})), (std::vector<std::string>{r1, r2, blank, blank}));
  // A frame taller than the bitmap.
  EXPECT_EQ(Lines(Picture({0, 0, 5, 8}, {a})), (std::vector<std::string>{r1, r2, blank, blank, blank}));
  // A row count beyond what a row can hold: the file is corrupt.
  ByteBuilder bad = Picture({0, 0, 1, 8}, {IndexedRecord(0x98, 8, {0, 0, 1, 8}, 8, 1, {})});
  bad.Resize(bad.Size() - 2).U8(200).Repeat(0, 200).Be16(0xFF);
  EXPECT_EQ(Lines(bad), std::vector<std::string>{"BAILED"});
}

TEST_F(RdPictTest, EveryPassRebuildsTheSameFromItsSpot) {
  // Two bands, then blank rows to the frame's height: a rebuild of a blank chunk stays blank,
  // one of an earlier chunk does not.
  std::vector<Bytes> rows1, rows2;
  for (int i = 0; i < 30; ++i) rows1.push_back(Bytes(300, uint8_t(i))), rows2.push_back(Bytes(300, uint8_t(100 + i)));
  Rect frame{0, 0, 90, 300};
  ByteBuilder file = Picture(frame, {IndexedRecord(0x98, 300, {0, 0, 30, 300}, 8, 255, rows1),
                                     IndexedRecord(0x98, 300, {30, 0, 60, 300}, 8, 255, rows2)});
  ReaderDriver d(VWGETRTNS);
  ASSERT_EQ(d.Open(Write(file), 1506), VWERR_OK);
  d.Section();
  std::vector<ReaderPass> passes = d.ReadPasses(4);
  ASSERT_GT(passes.size(), 20u);
  ASSERT_TRUE(d.Rec().SawEnd());
  ExpectReplaysEqual(d, passes);
}

}  // namespace
