// The WordPerfect 4.2 scan: scoring, the PC and Macintosh forms, forbidden codes, and the bound
// on how much it reads.
#include <fileid.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "fitest.h"
#include "images.h"

namespace {

// Gives the scan's own answer, without the pattern table: 1023 for the PC form, 1035 for the
// Macintosh form, 0 for a rejected file.
int Scan(const ByteBuilder& image) {
  ImageStream is(image);
  return FiWp42Scan(is.Stream());
}

ByteBuilder Codes(const std::string& hex) { return Image("0:" + hex); }

// Callers end s with a space so that the hex bytes of neighbouring copies stay apart.
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// A length-framed block: BE length, body, BE length again.
std::string Framed(int length) {
  // Four groups of two digits and a space take 12 characters, 13 with the NUL.
  char len[16];
  std::snprintf(len, sizeof len, "%02X %02X %02X %02X ", length >> 24 & 0xFF, length >> 16 & 0xFF,
                length >> 8 & 0xFF, length & 0xFF);
  // Framed(3) gives 00 00 00 03 41 41 41 00 00 00 03.
  return len + Repeat("41 ", length) + len;
}

// A file needs a score of 6. A 192 code adds 2, so three are enough and two are not. PC 201 adds 5
// and the 192 after it makes 7. Once 6 is reached the scan stops, so a forbidden 246 behind the
// third code is not read.
TEST(FileIdWp42Scan, Scoring) {
  struct Case {
    const char* what;
    ByteBuilder image;
    int id;
  };
  const std::string pc192 = "C0 01 02 03 04 C0 ";
  // After four bytes the scan meets 05 where the PC form has the closing C0, so it reads three
  // more bytes and then expects C0.
  const std::string mac192 = "C0 01 02 03 04 05 06 07 08 C0 ";
  const Case cases[] = {
      {"plain text", Image().Str("Just some text, nothing more.\r\n"), 0},
      {"three PC 192 codes", Codes(pc192 + pc192 + pc192), 1023},
      {"two PC 192 codes score 4", Codes(pc192 + pc192), 0},
      {"text around the codes", Image().Str("abc").Hex("3:C0 01 02 03 04 C0 C0 01 02 03 04 C0 "
                                                               "C0 01 02 03 04 C0 61"), 1023},
      {"three Macintosh 192 codes", Codes(mac192 + mac192 + mac192), 1035},
      {"Macintosh and PC forms together", Codes(mac192 + pc192 + pc192 + pc192), 0},
      {"210 opens a pair, the next closes it", Codes("D2 01 02 FF 03 04 41 D2"), 1023},
      {"210 pair with a Macintosh code first", Codes(mac192 + "D2 01 02 FF 03 04 D2"), 0},
      {"a forbidden 246", Codes(pc192 + "F6 " + pc192 + pc192), 0},
      {"a forbidden 246 after the score is reached", Codes(pc192 + pc192 + pc192 + "F6"), 1023},
      {"a malformed 192", Codes("C0 01 02 03 04 41 42 43 44 45"), 0},
      {"190 and 191 are nothing", Codes("BE BF BE " + pc192 + pc192 + pc192), 1023},
      {"framed 201 is Macintosh and scores 10", Codes("C9 " + Framed(3)), 1035},
      {"framed 201 then a PC code", Codes("41 C9 " + Framed(3) + "C0 01 02 03 04 C0"), 1035},
      {"PC 201 scores 5", Codes("C9 " + Repeat("20 ", 40) + "C9 " + pc192), 1023},
      {"run to the code 234", Codes("EA 41 42 43 EA " + pc192 + pc192), 1023},
      {"220 then 11 adds 2", Codes("DC 41 DC 0B " + pc192), 1023},
      {"framed 245 scores 10, Macintosh", Codes("F5 " + Framed(2)), 1035},
      {"245 without a frame", Codes("F5 00 00 00 00"), 0},
      {"244 after a PC code fails", Codes(pc192 + "F4 01 02 F4"), 0},
      {"226 pair", Codes("E2 01 02 03 04 05 FF 01 02 E2"), 1023},
      {"226 y below x", Codes("E2 01 02 03 04 05 FF 05 02"), 0},
      {"233 looks for its closing byte", Codes("E9 01 02 03 04 05 06 41 41 E9 " + pc192 + pc192), 1023},
      {"233 without a closing byte", Codes("E9 01 02 03 04 05 06 41 41 41"), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Scan(c.image), c.id);
  }
}

TEST(FileIdWp42Scan, BudgetEndsTheScan) {
  // Codes beyond 3072 text positions are never looked at.
  ByteBuilder late;
  // The 3072 letters use up the whole budget, so the loop ends just before the first code. In the
  // second image the codes start at 3000 and bring the position to 3018, still inside it.
  late.Repeat(0x41, 3072).Hex("3072:C0 01 02 03 04 C0 C0 01 02 03 04 C0 C0 01 02 03 04 C0");
  EXPECT_EQ(Scan(late), 0);
  ByteBuilder early;
  early.Repeat(0x41, 3000).Hex("3000:C0 01 02 03 04 C0 C0 01 02 03 04 C0 C0 01 02 03 04 C0");
  EXPECT_EQ(Scan(early), 1023);
}

// Single-byte codes and the closing-byte search of 233 add nothing to the budget: the scan stops
// after 64 KB read anyway, well before the end of a large file.
TEST(FileIdWp42Scan, ReadingIsCapped) {
  for (uint8_t code : {0xBE, 0xBF}) {
    ByteBuilder image;
    // The three codes fill the last 18 bytes, 199982 to 199999. They would score 6 if the scan got
    // that far, so a result of 0 shows that the cap stopped it.
    image.Repeat(code, 200000).Hex("199982:C0 01 02 03 04 C0 C0 01 02 03 04 C0 C0 01 02 03 04 C0");
    ImageStream is(image);
    EXPECT_EQ(FiWp42Scan(is.Stream()), 0);
    EXPECT_LE(is.Stream().Tell(), 64 * 1024 + 1);
  }
  ByteBuilder search;
  search.Hex("0:E9 01 02 03 04 05 06").Resize(200000, 0x41).Hex("199999:E9");
  ImageStream is(search);
  EXPECT_EQ(FiWp42Scan(is.Stream()), 0);
  // This check is the one that proves the cap: a search that ran to the closing byte at 199999
  // would score only 2 and also return 0.
  EXPECT_LE(is.Stream().Tell(), 64 * 1024 + 1);
}

// Pattern 134 takes documents the scan rejects.
TEST(FileIdWp42Scan, FromLineDocuments) {
  // All these bytes lie below 0xBC, so the scan sees plain text and scores nothing.
  EXPECT_EQ(IdentifyImage(Image("0:9D 46 72 6F 6D 3A 20 41")), 1023);
}

}  // namespace
