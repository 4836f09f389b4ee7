// rdmm through its routine table, as the chunker drives it: the 3.6 block layout (its codes are
// the shared MultiMate text, tested with rdmm4).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <frame.h>

#include "mm36builder.h"
#include "mmbuilder.h"
#include "passcheck.h"
#include "reader_driver.h"
#include "test_env.h"

namespace {

// Builds small 3.6 documents, writes them to a scratch directory and compares the calls the reader
// makes with expected logs. The fixture's helpers do the opening and reading, and the last test
// instead rebuilds chunks from their saved places. The ruler defined here heads most pages,
// because a document whose first page lacks a format line is refused. Its columns count from 1 at
// the bracket and are 120 twips wide, so the stops at columns 5 and 11 come out as 600 and 1320,
// and the margin at 18 as 2160.
const std::string kRuler = MmFile::Format("1", "[---\xAF-----\xAF------]");

class RdMmTest : public ::testing::Test {
 protected:
  int16_t OpenStatus(Mm36File f, int16_t id = 1006) {
    ReaderDriver d(VWGETRTNS);
    return d.Open(f.WriteFile(dir_.path(), "TEST.DOC"), id);
  }
  // The calls of a whole reading after the first page's format line.
  std::string Body(Mm36File f) {
    return ReadBodyAfterFormats(VWGETRTNS, f.WriteFile(dir_.path(), "TEST.DOC"), 1006);
  }
  ScopedTempDir dir_;
};

TEST_F(RdMmTest, Pages) {
  const std::string longPage = kRuler + std::string(3 * Mm36File::kText, 'x');
  Mm36File loop;
  loop.Page(longPage).Page(kRuler + "z");
  // The third block of the page leads back to its first, so following the chain alone would never
  // reach the second page.
  loop.Successor(uint8_t(loop.FirstBlock(0) + 2), loop.FirstBlock(0));
  Mm36File past;
  past.Page(longPage).Page(kRuler + "z");
  // The chain breaks after the second block, at a block number this short file does not have.
  past.Successor(uint8_t(past.FirstBlock(0) + 1), 200);
  const struct {
    const char* name;
    Mm36File file;
    const char* tail;
  } cases[] = {
      // The paragraph format of 3.6 carries no spacing; the format line itself sends it.
      {"a paragraph across a page end is ended there", Mm36File().Page(kRuler + "ab").Page(kRuler + "cd"),
       "CHAR 97 | CHAR 98 | BREAK PARA | ALIGN 1 | HEIGHT 20 | SPACING 2 240 0 0 | MARGINS 0 2160 | "
       "INDENTS 120 0 120 | STARTTABS | TAB 1 46 0 600 | TAB 1 46 0 1320 | ENDTABS | CHAR 99 | CHAR 100 | BREAK EOF"},
      {"a page of several blocks", Mm36File().Page(kRuler + std::string(600, 'a') + "b"), "CHAR 97 | CHAR 98 | BREAK EOF"},
      {"mode 0x20: line drawing", Mm36File().Page(kRuler + "\xFF\x22\x06\x0C\xFF\x02" "A"),
       "CHAR 218 | CHAR 196 | CHAR 65 | BREAK EOF"},
      {"the page count ends the document", Mm36File().Page(kRuler + "a").Page("b").PageCount(1), "CHAR 97 | BREAK EOF"},
      {"line drawing runs to the page end", Mm36File().Page(kRuler + "\xFF\x22\x06").Page("\xFF\x02z"),
       "CHAR 122 | BREAK EOF"},
      {"a looping chain ends its page", loop, "CHAR 122 | BREAK EOF"},
      {"a block past the file ends its page", past, "CHAR 122 | BREAK EOF"},
  };
  for (const auto& c : cases) {
    std::string log = Body(c.file);
    // The size is tested first: with a log shorter than the tail the unsigned difference would
    // wrap and compare would throw.
    EXPECT_TRUE(log.size() >= strlen(c.tail) && log.compare(log.size() - strlen(c.tail), std::string::npos, c.tail) == 0)
        << c.name << ": " << log;
  }
}

TEST_F(RdMmTest, NotMine) {
  EXPECT_EQ(OpenStatus(Mm36File().Page("text")), VWERR_NOTMINE) << "no format line";
  EXPECT_EQ(OpenStatus(Mm36File()), VWERR_NOTMINE) << "no page";
  Mm36File badMap;
  badMap.Page(kRuler).Successor(255, 255);
  EXPECT_EQ(OpenStatus(badMap), VWERR_NOTMINE) << "map entry 255 of 255";
  EXPECT_EQ(OpenStatus(Mm36File().Page(kRuler)), VWERR_OK);
  EXPECT_EQ(OpenStatus(Mm36File().Advantage().Page(kRuler), 1007), VWERR_OK);
}

TEST_F(RdMmTest, ChunksUnderLaterFormatLinesRebuild) {
  Mm36File f;
  for (int i = 0; i < 4; ++i) {
    std::string t = kRuler;
    for (int k = 0; k < 30; ++k) {
      // Paragraphs 4 and 20 are preceded by one kind of format line, 12 and 28 by the other, so
      // the format in force keeps changing inside a page.
      if (k % 8 == 4) t += MmFile::Format(k % 16 == 4 ? "2" : "H", "[--\xAF---\xAF--]3  \xAE");
      t += "\xB2paragraph " + std::to_string(k) + (k % 3 ? "\x11" : "\xFE" "1.5") + "\xAE";
      if (k == 10 && i % 2) t += "\xD7\xAE" "header\xD7\xAE";
    }
    f.Page(t);
  }
  ReaderDriver d(VWGETRTNS);
  ASSERT_EQ(d.Open(f.WriteFile(dir_.path(), "TEST.DOC"), 1006), VWERR_OK);
  d.Section();
  for (size_t n : {1, 3, 7}) ExpectPassesRebuild(d, n);
}

}  // namespace
