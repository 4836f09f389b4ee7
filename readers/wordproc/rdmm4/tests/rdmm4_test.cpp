// rdmm4 through its routine table, as the chunker drives it.
#include <gtest/gtest.h>

#include <string>

#include <frame.h>

#include "mmbuilder.h"
#include "passcheck.h"
#include "reader_driver.h"
#include "test_env.h"

namespace {

// Feeds the 4.0 reader small built documents and checks the calls it makes. Most tests go through
// Body, which drops the opening formats and leaves the text's own calls to compare, in full or by
// a search for the telling part. The last test keeps one driver open and rebuilds passes from
// their saved places. The ruler below is needed at the head of a first page, since Open looks for
// its 0xB3. With 120 twips to a column, its stops at columns 5 and 11 appear in the logs as 600
// and 1320.
const std::string kRuler = MmFile::Format("1", "[---\xAF-----\xAF------]");

class RdMm4Test : public ::testing::Test {
 protected:
  int16_t OpenStatus(MmFile f) {
    // A new driver for every file keeps the state of one opening out of the next.
    ReaderDriver d(VWGETRTNS);
    return d.Open(f.WriteFile(dir_.path(), "TEST.DOC"), 1039);
  }
  // The calls of a whole reading after the first page's format line (the read's opening format,
  // then the page's own).
  std::string Body(MmFile f) {
    return ReadBodyAfterFormats(VWGETRTNS, f.WriteFile(dir_.path(), "TEST.DOC"), 1039);
  }
  // Puts the ruler before the text, so a case in the table holds nothing but the codes it is
  // about.
  std::string Body(const std::string& page) { return Body(MmFile().Page(kRuler + page)); }
  ScopedTempDir dir_;
};

TEST_F(RdMm4Test, Codes) {
  // Literals are split after some codes because a hex escape takes in every hex digit that
  // follows: "\xE6" "065" in one piece would be a single oversized escape. In that case 065 gives
  // character 65, while the 7 after the second 0xE6 is too low to be sent and x is read as text.
  const struct {
    const char* name;
    std::string text;
    const char* log;
  } cases[] = {
      {"0xAE ends a paragraph", "a\xAE" "b", "CHAR 97 | BREAK PARA | ALIGN 1 | HEIGHT 20 | CHAR 98 | BREAK EOF"},
      {"bold, strike-out, shadow, double underline", "\xB2\xC5\xC7\x17x\xB2",
       "ATTR 2 1 | ATTR 12 1 | ATTR 8 1 | ATTR 5 1 | CHAR 120 | ATTR 2 0 | BREAK EOF"},
      {"0x18 starts superscript; a second changes nothing; the paragraph end ends it", "\x18" "a\x18" "b\xAE",
       "ATTR 11 1 | CHAR 97 | CHAR 98 | ATTR 11 0 | BREAK PARA | ALIGN 1 | HEIGHT 20 | BREAK EOF"},
      {"0x18 under subscript only ends it", "\x19" "a\x18" "b",
       "ATTR 10 1 | CHAR 97 | ATTR 10 0 | CHAR 98 | BREAK EOF"},
      {"hidden text", "\x13\xAE" "h\xAF\x13" "v", "CHARX 104 7 | SPECIAL 1 7 | CHAR 118 | BREAK EOF"},
      {"character by code", "\xE6" "065\xE6" "7x", "CHAR 65 | CHAR 120 | BREAK EOF"},
      {"hard space and soft hyphen", "\xED\xF7", "SPECIAL 6 1 | SPECIAL 3 1 | BREAK EOF"},
      {"mode 0x20: line drawing", "\xFF\x22\x06\x0C\x3F\xFF\x02" "A",
       "CHAR 218 | CHAR 196 | CHAR 206 | CHAR 65 | BREAK EOF"},
      {"mode 0x01: underline on, 0x02: off", "\xFF\x01" "u\xFF\x02", "ATTR 4 1 | CHAR 117 | ATTR 4 0 | BREAK EOF"},
      {"mode 0x10 skips text", "\xFF\x12" "xabc\xFF\x02" "d", "CHAR 100 | BREAK EOF"},
      {"centring", "\x1D" "c\xAE" "d", "ALIGN 3 | CHAR 99 | BREAK PARA | ALIGN 1 | HEIGHT 20 | CHAR 100 | BREAK EOF"},
      {"font and pitch", "\x9E" "3x\x9E" "B", "FONTID 3 | HEIGHT 28 | CHAR 120 | BREAK EOF"},
      {"codes that send nothing", "\x0D\x0F\x7F\xC3\xEB\xEF" "a", "CHAR 97 | BREAK EOF"},
  };
  // The whole log is compared, so a call too many fails the case as well as a missing one.
  for (const auto& c : cases) EXPECT_EQ(Body(c.text), c.log) << c.name;
}

TEST_F(RdMm4Test, DecimalTabMarksItsStop) {
  std::string log = Body("\xFE" "123.45\xAE" "x");
  // The stop at 600 comes back with type 4, decimal, and the other keeps type 1. Here the marked
  // stops follow the paragraph break.
  EXPECT_NE(log.find("SPECIAL 1 1 | CHAR 49 | CHAR 50 | CHAR 51 | CHAR 46 | CHAR 52 | CHAR 53 | BREAK PARA | "
                     "STARTTABS | TAB 4 46 0 600 | TAB 1 46 0 1320 | ENDTABS"),
            std::string::npos)
      << log;
}

TEST_F(RdMm4Test, PagesAndHeaders) {
  // The two page count cases test both limits in PageExists: a count of 1 hides a second page that
  // the table does list, and with 60000 the page table has to end the document.
  const struct {
    const char* name;
    MmFile file;
    const char* log;
  } cases[] = {
      {"a paragraph across a page end is ended there", MmFile().Page(kRuler + "ab").Page(kRuler + "cd"),
       "CHAR 97 | CHAR 98 | BREAK PARA | ALIGN 1 | HEIGHT 20 | SPACING 2 240 0 0 | MARGINS 0 2160 | SPACING 2 240 0 0 | "
       "INDENTS 120 0 120 | STARTTABS | TAB 1 46 0 600 | TAB 1 46 0 1320 | ENDTABS | CHAR 99 | CHAR 100 | BREAK EOF"},
      {"0xC1 is a hard page", MmFile().Page(kRuler + "a\xC1").Page("b"),
       "CHAR 97 | SPECIAL 4 1 | BREAK PARA | ALIGN 1 | HEIGHT 20 | CHAR 98 | BREAK EOF"},
      {"a header is a sub-document", MmFile().Page(kRuler + "\xD7\xAEh\xD7\xAEt"),
       "HEIGHT 20 | BREAK SUBDOCSTART | SUBDOC 1 3 | ALIGN 1 | HEIGHT 20 | CHAR 104 | BREAK SUBDOCEND | ALIGN 1 | "
       "HEIGHT 20 | CHAR 116 | BREAK EOF"},
      {"the page count ends the document", MmFile().Page(kRuler + "a").Page("b").PageCount(1), "CHAR 97 | BREAK EOF"},
      {"a page count past the page table's entries", MmFile().Page(kRuler + "a").Page("b").PageCount(60000),
       "CHAR 97 | BREAK PARA | ALIGN 1 | HEIGHT 20 | CHAR 98 | BREAK EOF"},
  };
  for (const auto& c : cases) EXPECT_EQ(Body(c.file), c.log) << c.name;
}

TEST_F(RdMm4Test, EveryBlockOfALongPageIsRead) {
  std::string text = kRuler;
  // Fourteen runs of kText bytes, one letter to a run, from 'a' to 'n' (97 to 110). The ruler
  // pushes the text beyond fourteen blocks, and the z shows that the next page is still found
  // after the chain.
  for (int i = 0; i < 14; ++i) text += std::string(MmFile::kText - 1, 'a' + i) + "\xAE";
  std::string log = Body(MmFile().Page(text).Page("z"));
  EXPECT_NE(log.find("CHAR 110"), std::string::npos) << "the 14th block's text";
  EXPECT_NE(log.find("CHAR 122 | BREAK EOF"), std::string::npos);
}

TEST_F(RdMm4Test, BrokenChainsEndTheirPage) {
  const std::string text = kRuler + std::string(3 * MmFile::kText, 'x');
  MmFile loop;
  loop.Page(text).Page("z");
  // The third block points back to the first; Looped has to end the page.
  loop.Successor(uint16_t(loop.FirstBlock(0) + 2), loop.FirstBlock(0));
  MmFile far;
  far.Page(text).Page("z");
  // 9700 is beyond the 38 * 255 = 9690 blocks that the kept map blocks can describe.
  far.Successor(uint16_t(far.FirstBlock(0) + 1), 9700);
  MmFile lines;
  // Line drawing is still on when the first page ends, and the second page begins with the code
  // that ends it.
  lines.Page(kRuler + "\xFF\x22\x06").Page("\xFF\x02z");
  for (MmFile* f : {&loop, &far, &lines}) {
    std::string log = Body(*f);
    EXPECT_NE(log.find("CHAR 122 | BREAK EOF"), std::string::npos) << (f == &loop ? "a loop" : f == &far ? "a block past the map" : "line drawing up to the page end");
  }
}

TEST_F(RdMm4Test, NotMine) {
  MmFile noFormat;
  noFormat.Page("text");
  EXPECT_EQ(OpenStatus(noFormat), VWERR_NOTMINE);
  // The file has no page, so there is no first block with a format line for Open to accept.
  EXPECT_EQ(OpenStatus(MmFile()), VWERR_NOTMINE);
  EXPECT_EQ(OpenStatus(MmFile().Page(kRuler)), VWERR_OK);
}

TEST_F(RdMm4Test, ChunksUnderLaterFormatLinesRebuild) {
  MmFile f;
  for (int i = 0; i < 4; ++i) {
    std::string t = kRuler;
    for (int k = 0; k < 30; ++k) {
      // The spacing code changes between format lines, and their stops differ from the ruler's, so
      // a pass rebuilt with the wrong format in force gives different calls.
      if (k % 8 == 4) t += MmFile::Format(k % 16 == 4 ? "2" : "H", "[--\xAF---\xAF--]3  \xAE");
      t += "\xB2paragraph " + std::to_string(k) + (k % 3 ? "\x11" : "\xFE" "1.5") + "\xAE";
    }
    f.Page(t);
  }
  ReaderDriver d(VWGETRTNS);
  ASSERT_EQ(d.Open(f.WriteFile(dir_.path(), "TEST.DOC"), 1039), VWERR_OK);
  d.Section();
  for (size_t n : {1, 3, 7}) ExpectPassesRebuild(d, n);
}

}  // namespace
