// rdqa through its routine table, as the chunker drives it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <chunker.h>

#include "qabuilder.h"
#include "rdqa.h"
#include "passcheck.h"
#include "reader_driver.h"
#include "test_env.h"

namespace {

// Builds small Q&A Write documents in memory, writes them to a temporary directory and runs them
// through the reader's routine table, comparing the calls it makes with expected logs. The
// table-driven cases use Body, which opens, starts the section and does one read. The window,
// index and restart tests drive ReaderDriver themselves, because they need the instance record or
// several passes. Restart tests record passes first and then replay them from their spots, so a
// field missing from the spot shows up as a differing call.
class RdQaTest : public ::testing::Test {
 protected:
  std::string Write(const QaDoc& doc) { return doc.WriteFile(dir_.path(), "TEST.QA"); }
  // The calls of one whole reading after the opening state (through the alignment).
  std::string Body(const QaDoc& doc) {
    ReaderDriver d(VWGETRTNS);
    EXPECT_EQ(d.Open(Write(doc), 1040), VWERR_OK);
    d.Section();
    // Drops what the section call logged, so the log holds the calls of the read alone; LogAfter
    // then cuts off the read's own opening state up to ALIGN.
    d.Rec().Clear();
    EXPECT_TRUE(d.Read());
    return LogAfter(d.Rec().Log(), "ALIGN");
  }
  ScopedTempDir dir_;
};

TEST_F(RdQaTest, LinesAndCodes) {
  // Indents are columns of 144 twips on a base of 1440. For 0x21 with 2 and 5 that gives 1440 +
  // 288 = 1728 and 1440 + 720 = 2160. With both arguments zero the first-line column is 10, so
  // nine of the twelve spaces go and three CHAR 32 remain. Literals are split after a code where
  // the next letter is a hex digit, which would otherwise join the escape, and strings holding a
  // zero byte need an explicit length.
  const struct {
    const char* name;
    QaDoc doc;
    const char* log;
  } cases[] = {
      {"lines join until a paragraph code", QaDoc().Line("ab").Line("c\xFF\x01").Line("d"),
       "CHAR 97 | CHAR 98 | CHAR 99 | INDENTS 1440 0 1440 | BREAK PARA | CHAR 100 | BREAK EOF"},
      {"line flags switch attributes on", QaDoc().Line("a").Line("b", 0x21),
       "CHAR 97 | ATTR 2 1 | ATTR 3 1 | CHAR 98 | BREAK EOF"},
      {"attribute codes", QaDoc().Line("\xFF\x80" "a\xFF\x90\xFF\x86" "b\xFF\x96"),
       "ATTR 2 1 | CHAR 97 | ATTR 2 0 | ATTR 12 1 | CHAR 98 | ATTR 12 0 | BREAK EOF"},
      {"fonts, spacing, page, soft hyphen", QaDoc().Line("\xFF\x8A\xFF\x25" "2x\xFF\x40\xFF\x04"),
       "FONTID 3 | SPACING 3 480 0 0 | SPECIAL 4 1 | SPECIAL 3 1 | BREAK EOF"},
      {"a centred paragraph, then left without a code",
       QaDoc().Line("\xFF\x41   c\xFF\x01").Line("d\xFF\x01"),
       "ALIGN 3 | CHAR 99 | INDENTS 1440 0 1440 | BREAK PARA | ALIGN 1 | CHAR 100 | BREAK PARA | BREAK EOF"},
      {"0x21 skips the spaces of the first-line indent",
       QaDoc().Line(std::string("\xFF\x21\x02\x05") + "       x\xFF\x01"),
       "CHAR 120 | INDENTS 1728 0 2160 | BREAK PARA | BREAK EOF"},
      {"at most first - 1 spaces are skipped", QaDoc().Line(std::string("\xFF\x21\x00\x00", 4) + std::string(12, ' ') + "x"),
       "CHAR 32 | CHAR 32 | CHAR 32 | CHAR 120 | BREAK EOF"},
      {"right indent", QaDoc().Line(std::string("\xFF\x23\x05\x00", 4) + "y\xFF\x01"),
       "CHAR 121 | INDENTS 1440 720 1440 | BREAK PARA | BREAK EOF"},
      {"other low codes skip two bytes", QaDoc().Line("\xFF\x10zzq"), "CHAR 113 | BREAK EOF"},
      {"a line past the end of the file ends the document", QaDoc().Line("a").Count(5), "CHAR 97 | BREAK EOF"},
  };
  for (const auto& c : cases) EXPECT_EQ(Body(c.doc), c.log) << c.name;
}

TEST_F(RdQaTest, A120LineDocumentIsReadThroughThreeWindows) {
  QaDoc doc;
  std::string want;
  for (int i = 0; i < 120; ++i) {
    std::string t = "line " + std::to_string(i);
    doc.Line(t + "\xFF\x01");
    want += t + "\n";
  }
  ReaderDriver d(VWGETRTNS);
  ASSERT_EQ(d.Open(Write(doc), 1040), VWERR_OK);
  ASSERT_GT(d.ReadToEnd(), 0);
  EXPECT_EQ(d.Rec().PlainText(), want);
  const RDQAPROC* p = VwProc<RDQAPROC>(d.Proc());
  EXPECT_EQ(p->windowFirst, 100);
  EXPECT_EQ(p->windowCount, 20);
}

// More lines than a 16-bit index counts: every one is read, then the document ends.
TEST_F(RdQaTest, LineIndicesAreNotCutTo16Bits) {
  QaDoc doc;
  for (int i = 0; i < 70000; ++i) doc.Line(i % 1000 == 999 ? "z" : "a");
  ReaderDriver d(VWGETRTNS);
  ASSERT_EQ(d.Open(Write(doc), 1040), VWERR_OK);
  ASSERT_GT(d.ReadToEnd(), 0);
  std::string text = d.Rec().PlainText();
  EXPECT_EQ(text.size(), 70000u);
  EXPECT_EQ(text.substr(69998), "az");
  EXPECT_EQ(d.Rec().LastBreak(), SOBREAK_EOF);
}

TEST_F(RdQaTest, AChunkStartingInsideALineResumesWithTheRest) {
  QaDoc doc;
  doc.Line("ab\xFF\x01" "cd").Line("ef", 0x01).Line("\xFF\x01" "gh");
  ReaderDriver d(VWGETRTNS);
  ASSERT_EQ(d.Open(Write(doc), 1040), VWERR_OK);
  std::vector<ReaderPass> passes = d.ReadPasses(1);
  ASSERT_EQ(passes.size(), 3u);
  ASSERT_TRUE(d.Reopen());
  // Replays last to first on a reopened instance, so a pass cannot lean on what the pass before it
  // left behind. The decrement inside the condition lets the unsigned index reach 0 without
  // wrapping.
  for (size_t i = passes.size(); i-- > 0;) {
    ReaderPass again = d.Replay(passes[i]);
    ASSERT_EQ(again.calls.size(), passes[i].calls.size()) << i;
    for (size_t k = 0; k < again.calls.size(); ++k) EXPECT_EQ(again.calls[k].text, passes[i].calls[k].text) << i;
  }
  std::string second;
  for (const auto& c : passes[1].calls) second += c.text + " | ";
  EXPECT_NE(second.find("CHAR 99 | CHAR 100 | ATTR 2 1 | CHAR 101 | CHAR 102 | BREAK PARA"), std::string::npos) << second;
}

TEST_F(RdQaTest, EveryPassRebuildsTheSameFromItsSpot) {
  QaDoc doc;
  for (int i = 0; i < 130; ++i) {
    // The different divisors make attributes, indents, centring, line flags and paragraph ends
    // fall together in changing combinations, and 130 lines also carry the replay across window
    // borders.
    std::string t = "w" + std::to_string(i);
    if (i % 3 == 0) t += "\xFF\x80";
    if (i % 4 == 0) t += "\xFF\x90";
    if (i % 5 == 0) t += std::string("\xFF\x21\x03\x01") + "  ";
    if (i % 7 == 0) t += "\xFF\x41 ";
    if (i % 2 == 0) t += "\xFF\x01";
    doc.Line(t, uint8_t(i % 6 == 0 ? 0x22 : 0), int8_t(i % 3), int8_t(i % 4));
  }
  // Changing the step moves the pass borders, so the spots are taken at other places in the same
  // document.
  for (size_t every : {1u, 2u, 3u}) {
    ReaderDriver d(VWGETRTNS);
    ASSERT_EQ(d.Open(Write(doc), 1040), VWERR_OK);
    ExpectPassesRebuild(d, every);
  }
}

TEST_F(RdQaTest, OpenChecksTheSignatureAndTheFirstLine) {
  ReaderDriver ok(VWGETRTNS);
  ASSERT_EQ(ok.Open(Write(QaDoc().Line("a").Margins(100, 5, 15, 500)), 1040), VWERR_OK);
  EXPECT_STREQ(ok.OpenInfo().name, "Q&A Write");
  EXPECT_EQ(ok.OpenInfo().kind, VWKIND_WP);
  const RDQAPROC* p = VwProc<RDQAPROC>(ok.Proc());
  EXPECT_EQ(p->leftMargin, 2);
  EXPECT_EQ(p->rightMargin, 42);
  ok.Section();
  EXPECT_EQ(ok.Rec().Joined(), "SECTIONTYPE 0");
  // A missing signature, a first line (3) beyond the single line present, and an empty file must
  // each be refused as not this reader's format, not reported as some other error.
  const struct {
    const char* name;
    std::string bytes;
  } bad[] = {{"no WP", ByteBuilder().Str("\x89PNG not a document").String()},
             {"first line past the count", QaDoc().Line("a").FirstLine(3).Bytes().String()},
             {"empty", ""}};
  for (const auto& b : bad) {
    ReaderDriver d(VWGETRTNS);
    EXPECT_EQ(d.Open(ByteBuilder().Str(b.bytes).WriteFile(dir_.path(), "BAD.QA"), 1040), VWERR_NOTMINE) << b.name;
  }
}

}  // namespace
