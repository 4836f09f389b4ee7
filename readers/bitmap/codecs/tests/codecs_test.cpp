// The strip decoders on small coded inputs whose pixels are known.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fileid.h>

#include "ccitt.h"
#include "lzw.h"

namespace {

// Bits written as text ("1000 0011"), packed top bit first.
std::vector<uint8_t> Bits(const std::string& text) {
  std::vector<uint8_t> out;
  int n = 0;
  for (char c : text) {
    // Blanks are skipped without counting in n, so the grouping in the text never shifts the
    // packing. Unused low bits of the last byte stay zero: the 15 bits "0111 0000111 0111" give 70
    // EE.
    if (c != '0' && c != '1') continue;
    if (n % 8 == 0) out.push_back(0);
    if (c == '1') out.back() |= uint8_t(0x80 >> (n % 8));
    ++n;
  }
  return out;
}

// Two upper-case digits per byte, so expected strings in the tables must use upper case too.
std::string Hex(const std::vector<uint8_t>& v) {
  std::string s;
  char x[3];
  for (uint8_t c : v) std::snprintf(x, sizeof x, "%02X", c), s += x;
  return s;
}

class Ccitt : public ::testing::Test {
 protected:
  void SetUp() override { CcittBuildTables(&t_); }
  CCITTTABLES t_;
};

TEST(BitReversal, TableOfFileid) {
  uint8_t table[256];
  ASSERT_EQ(BITREVERSETABLE(table), 0);
  // Mirrored bit for bit: 0x83 is 1000 0011, which read backwards is 1100 0001, 0xC1.
  EXPECT_EQ(table[0x01], 0x80);
  EXPECT_EQ(table[0x83], 0xC1);
  EXPECT_EQ(table[0xFF], 0xFF);
}

TEST_F(Ccitt, EveryCodeHasItsOwnLookupEntries) {
  // A code's entries are all its own: a clash would have overwritten some.
  for (int colour = 0; colour < 2; ++colour) {
    const uint16_t* codes = colour ? kCcittBlackCodes : kCcittWhiteCodes;
    const uint8_t* lengths = colour ? kCcittBlackLengths : kCcittWhiteLengths;
    const uint8_t* lookup = colour ? t_.black : t_.white;
    int filled = 0;
    for (int i = 0; i < 104; ++i) {
      // The lookup is indexed by 13 bits with the code at the top, so a code owns one entry for
      // each value of the bits below it. White 3 is 1000, four bits: it starts at 8 << 9 = 4096
      // and fills 512 entries.
      uint32_t from = uint32_t(codes[i]) << (13 - lengths[i]);
      for (uint32_t k = 0; k < (1u << (13 - lengths[i])); ++k) ASSERT_EQ(lookup[from + k], i) << colour << " " << i;
      filled += 1 << (13 - lengths[i]);
    }
    int empty = 0;
    // 255 marks an entry without a code; it cannot be mistaken for an index, as these end at 103.
    // The sum then shows that no entry holds a value outside both groups.
    for (int k = 0; k < 8192; ++k) empty += lookup[k] == 255;
    EXPECT_EQ(filled + empty, 8192);
  }
}

TEST_F(Ccitt, OneDimensionalLines) {
  // Lines start in white, and black pixels are one bits: three white and five black give 0001
  // 1111, 1F. endBit counts coded bits only, without the padding Bits adds, and is checked just
  // for the lines that succeed.
  const struct {
    const char* name;
    const char* bits;
    uint32_t width;
    int16_t answer;
    const char* pixels;
    uint32_t endBit;
  } cases[] = {
      {"white 3, black 5", "1000 0011", 8, 0, "1F", 8},
      {"white 1728 is a make-up code and run 0", "010011011 00110101", 1728, 0, "", 17},
      {"black run across bytes", "0111 0000111 0111", 16, 0, "3FFC", 15},  // w2 b12 w2
      {"no such code", "0000 0000 0000 0", 8, 34, "00", 0},
      {"a run past the width", "1011 11", 3, 35, "00", 0},
      {"cut short", "1000", 8, 36, "00", 0},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> data = Bits(c.bits);
    std::vector<uint8_t> line((c.width + 7) / 8, 0);
    CCITTINPUT in{data.data(), uint32_t(data.size()), 0, 0};
    EXPECT_EQ(CCITTDECODELINE(t_, in, line.data(), c.width, true, kCcittTiffAnswers), c.answer) << c.name;
    if (c.answer == 0) {
      EXPECT_EQ(in.byte * 8 + in.bit, c.endBit) << c.name;
      if (*c.pixels) {
        EXPECT_EQ(Hex(line), c.pixels) << c.name;
      } else {
        // An empty pixels string stands for an all-white line, which saves writing 432 zeros for
        // the 216 bytes of the 1728-pixel case.
        EXPECT_EQ(Hex(line), std::string(line.size() * 2, '0')) << c.name;
      }
    }
  }
  // The fax reader's answers, and parsing without writing.
  std::vector<uint8_t> data = Bits("1000 0011"), line(1, 0);
  CCITTINPUT in{data.data(), 1, 0, 0};
  // The same bits gave 1F above; with writing off the line must stay zero while the codes are
  // still accepted.
  EXPECT_EQ(CCITTDECODELINE(t_, in, line.data(), 8, false, kCcittFaxAnswers), 0);
  EXPECT_EQ(line[0], 0);
  std::vector<uint8_t> white4 = Bits("1011 0000");
  CCITTINPUT bad{white4.data(), 1, 0, 0};
  // White 4 does not fit in 3 pixels. The answer table passed in picks the number reported: 201
  // here, 35 with the TIFF answers.
  EXPECT_EQ(CCITTDECODELINE(t_, bad, line.data(), 3, true, kCcittFaxAnswers), 201);
}

TEST_F(Ccitt, EndOfLineSearch) {
  // The mark is eleven zeros and a one. Answer 1 means found at the position, 2 found further on,
  // 0 not found. endBit lies just past the one, or still at the start when there is no mark.
  const struct {
    const char* name;
    const char* bits;
    bool fill;
    int16_t answer;
    uint32_t endBit;
  } cases[] = {
      {"at the position", "0000 0000 0001 1111", false, 1, 12},
      {"after four fill bits", "0000 0000 0000 0001", false, 2, 16},
      {"after fill bits, taken as at the position", "0000 0000 0000 0001", true, 1, 16},
      {"after coded bits", "1010 0000 0000 0001", true, 2, 16},
      {"none", "1111 0000 0000 0110 0000", false, 0, 0},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> data = Bits(c.bits);
    CCITTINPUT in{data.data(), uint32_t(data.size()), 0, 0};
    EXPECT_EQ(CCITTFINDEOL(in, uint32_t(data.size()), c.fill), c.answer) << c.name;
    EXPECT_EQ(in.byte * 8 + in.bit, c.endBit) << c.name;
  }
}

TEST_F(Ccitt, TwoDimensionalLines) {
  // The reference 3C changes colour at pixels 2 and 6. In "one right, one left", 011 moves the
  // first change to 3 and 010 the second to 5, leaving pixels 3 and 4 black: 0001 1000, 18. In the
  // last case only the first end of line is consumed, hence endBit 12.
  const struct {
    const char* name;
    const char* reference;  // hex bytes
    const char* bits;
    uint32_t width;
    const char* pixels;
    uint32_t endBit;
    uint16_t endOfData;
  } cases[] = {
      {"all white on all white is one bit", "00", "1", 8, "00", 1, 0},
      {"vertical codes follow the reference", "3C", "1 1 1", 8, "3C", 3, 0},
      {"one right, one left", "3C", "011 010 1", 8, "18", 7, 0},
      // Pass to b2 (pixel 6) in white, then white 0 black 2 by horizontal coding.
      {"pass keeps the colour", "3C", "0001 001 00110101 11", 8, "03", 17, 0},
      {"horizontal runs", "00", "001 0111 10 1", 8, "38", 10, 0},
      {"end of data after an end of line", "00", "0000 0000 0001 0000 0000 0001", 8, "00", 12, 1},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> ref;
    for (size_t i = 0; c.reference[i]; i += 2) ref.push_back(uint8_t(std::stoi(std::string(c.reference + i, 2), nullptr, 16)));
    std::vector<uint8_t> data = Bits(c.bits), line(ref.size(), 0);
    CCITTINPUT in{data.data(), uint32_t(data.size()), 0, 0};
    uint16_t end = 0;
    EXPECT_EQ(CCITTDECODE2DLINE(&end, t_, in, line.data(), c.width, ref.data(), kCcittTiffAnswers), 0) << c.name;
    EXPECT_EQ(Hex(line), c.pixels) << c.name;
    EXPECT_EQ(in.byte * 8 + in.bit, c.endBit) << c.name;
    EXPECT_EQ(end, c.endOfData) << c.name;
  }
}

TEST_F(Ccitt, IgnoredCodesStopAtTheDataEnd) {
  // Nothing but zero bytes: codes of no meaning, then the end of the data.
  std::vector<uint8_t> zeros(64, 0), line(8, 0), ref(8, 0);
  CCITTINPUT in{zeros.data(), uint32_t(zeros.size()), 0, 0};
  uint16_t end = 0;
  // 512 zero bits never complete an end of line, so only the data size can stop the loop; the
  // answer is the one for data cut short.
  EXPECT_EQ(CCITTDECODE2DLINE(&end, t_, in, line.data(), 64, ref.data(), kCcittTiffAnswers), 36);
}

// Codes of `width` bits, packed most significant first.
std::vector<uint8_t> LzwCodes(const std::vector<std::pair<uint32_t, int>>& codes) {
  std::vector<uint8_t> out;
  uint64_t acc = 0;
  int n = 0;
  for (auto [code, width] : codes) {
    // Bits already sent stay above the low n and are dropped by the cast to a byte. Fewer than 8
    // are left over between codes, so 64 bits leave ample room.
    acc = acc << width | code;
    n += width;
    while (n >= 8) out.push_back(uint8_t(acc >> (n - 8))), n -= 8;
  }
  if (n) out.push_back(uint8_t(acc << (8 - n)));
  return out;
}

TEST(Lzw, Strips) {
  // 256 clears the table, 257 ends the data and 258 is the first entry made. After 65 and 66 it
  // holds "AB". Used straight after 65 it is still being made, so it means the previous string
  // plus its own first byte, "AA".
  const struct {
    const char* name;
    std::vector<std::pair<uint32_t, int>> codes;
    const char* bytes;
  } cases[] = {
      {"Clear, 65, 66, 258, EOI", {{256, 9}, {65, 9}, {66, 9}, {258, 9}, {257, 9}}, "41424142"},
      {"a code equal to the next entry", {{256, 9}, {65, 9}, {258, 9}, {257, 9}}, "414141"},
      {"no Clear first", {{65, 9}, {66, 9}, {257, 9}}, ""},
      {"a code not yet made ends it", {{256, 9}, {65, 9}, {300, 9}, {66, 9}}, "41"},
  };
  for (const auto& c : cases) {
    LZWSTATE s;
    LZWSETUP(s);
    std::vector<uint8_t> data = LzwCodes(c.codes), out(16, 0);
    uint32_t n = LZWDECODESTRIP(s, data.data(), uint32_t(data.size()), out.data(), uint32_t(out.size()));
    // The buffer is larger than any expected result, so the comparison covers the returned count
    // as well as the bytes.
    out.resize(n);
    EXPECT_EQ(Hex(out), c.bytes) << c.name;
  }
}

TEST(Lzw, WidthGrowsOneCodeEarlyAndLongRunsKeepTheirLength) {
  // Clear, then 254 codes of 9 bits building ever longer runs of 'A', the 255th of 10 bits:
  // strings of more than 255 bytes.
  std::vector<std::pair<uint32_t, int>> codes = {{256, 9}, {65, 9}};
  uint32_t expected = 1;
  for (uint32_t next = 258; codes.size() < 255; ++next) {
    codes.push_back({next, 9});
    // Each code names the entry just being made, one byte longer than the string before: 258 gives
    // 2 bytes, 510 gives 254. With the first single byte and the 255 of code 511, the total is
    // 32640.
    expected += next - 256;
  }
  // The 255th code after the clear, the next entry (511), at 10 bits.
  codes.push_back({511, 10});
  expected += 511 - 256;
  codes.push_back({257, 10});
  LZWSTATE s;
  LZWSETUP(s);
  std::vector<uint8_t> data = LzwCodes(codes), out(expected + 10, 0);
  EXPECT_EQ(LZWDECODESTRIP(s, data.data(), uint32_t(data.size()), out.data(), uint32_t(out.size())), expected);
  for (uint32_t i = 0; i < expected; ++i) ASSERT_EQ(out[i], 'A') << i;
  // The ten spare bytes show that decoding stopped at the end code.
  EXPECT_EQ(out[expected], 0);
}

TEST(PackBits, Rows) {
  // 0xFE repeats the next byte 257 - 254 = 3 times, 0x80 does nothing, and 0x02 copies the three
  // bytes after it.
  std::vector<uint8_t> data = {0xFE, 0x41, 0x80, 0x02, 0x42, 0x43, 0x44};
  std::vector<uint8_t> out(6, 0);
  EXPECT_EQ(PACKBITSDECODESTRIP(data.data(), uint32_t(data.size()), out.data(), 6, 1), 0);
  EXPECT_EQ(Hex(out), "414141424344");
  // A literal run past the row's end is cut; its remaining bytes are the next row's controls.
  std::vector<uint8_t> cut = {0x03, 1, 2, 3, 0x00, 9, 0x00, 7};
  std::vector<uint8_t> rows(6, 0);
  PACKBITSDECODESTRIP(cut.data(), uint32_t(cut.size()), rows.data(), 3, 2);
  // 0x03 asks for four bytes but the row has room for three, so the 0x00 after them becomes a
  // control that copies the 9. The second row's last byte has no data and stays 0.
  EXPECT_EQ(Hex(rows), "010203090700");
  // Data that ends early leaves the rest as it was.
  std::vector<uint8_t> early = {0xFD, 5};
  // 0xFD repeats the 5 four times, exactly one row. The EE filling makes an untouched second row
  // distinguishable from one that was cleared.
  std::vector<uint8_t> two(8, 0xEE);
  PACKBITSDECODESTRIP(early.data(), uint32_t(early.size()), two.data(), 4, 2);
  EXPECT_EQ(Hex(two), "05050505EEEEEEEE");
}

}  // namespace
