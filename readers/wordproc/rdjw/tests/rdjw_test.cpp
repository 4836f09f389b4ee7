// rdjw through its routine table, as the chunker drives it.
#include <gtest/gtest.h>

#include <string>

#include <frame.h>

#include "jwbuilder.h"
#include "passcheck.h"
#include "reader_driver.h"
#include "test_env.h"

namespace {

using R = JwFile::Rec;

// Builds small documents with JwFile, runs them through ReaderDriver and compares the recorded
// calls, joined into one string, with the expected ones. Open has to succeed before Section, and
// Section has to run before reading, which is the order Log keeps. Body drops the formatting at
// the start so that a case lists just its text calls. The remaining tests cover split blocks, tab
// stops, styles, looping links, rejected files and rebuilding chunks from their spots.
JwFile Doc(std::string_view text, const std::vector<R>& records, uint8_t first) {
  JwFile f;
  f.Style(1, {}).Text(text, records, first);
  return f;
}

class RdJwTest : public ::testing::Test {
 protected:
  int16_t OpenStatus(JwFile f) {
    ReaderDriver d(VWGETRTNS);
    return d.Open(f.WriteFile(dir_.path(), "TEST.JW"), 1066);
  }
  // The recorder is cleared after Open, so the string starts with Section's calls, joined by " |
  // ".
  std::string Log(JwFile f) {
    ReaderDriver d(VWGETRTNS);
    EXPECT_EQ(d.Open(f.WriteFile(dir_.path(), "TEST.JW"), 1066), VWERR_OK);
    d.Rec().Clear();
    d.Section();
    EXPECT_GT(d.ReadToEnd(1000), 0);
    std::string s;
    for (const auto& l : d.Rec().Log()) s += (s.empty() ? "" : " | ") + l;
    return s;
  }
  // The calls after the read's opening paragraph format.
  std::string Body(JwFile f) {
    std::string log = Log(f);
    size_t at = log.find("ENDTABS | ");
    // 10 is the length of "ENDTABS | ". The first match is used, so formats sent for later
    // paragraphs stay in the result.
    return at == std::string::npos ? log : log.substr(at + 10);
  }
  ScopedTempDir dir_;
};

// In these records the second number is how many characters follow: {34, 1, 1} switches bold on
// for one character. A last argument of 0 to Doc makes the records apply from the first character.
TEST_F(RdJwTest, Text) {
  const struct {
    const char* name;
    JwFile file;
    std::string log;
  } cases[] = {
      {"a run of 133 letters and an escaped 0xEE", Doc(std::string(133, 'A') + "\xEE", {}, 134),
       [] {
         std::string s;
         for (int i = 0; i < 133; ++i) s += "CHAR 65 | ";
         return s + "CHAR 238 | BREAK EOF";
       }()},
      {"13 ends a paragraph", Doc("ab\rc", {}, 4), "CHAR 97 | CHAR 98 | BREAK PARA | CHAR 99 | BREAK EOF"},
      {"attributes, fonts and heights", Doc("abcd", {{34, 1, 1}, {35, 1, 1}, {37, 1, 120}, {34, 1, 0}}, 0),
       "ATTR 2 1 | CHAR 97 | ATTR 3 1 | CHAR 98 | FONTID 120 | HEIGHT 24 | CHAR 99 | ATTR 2 0 | CHAR 100 | BREAK EOF"},
      {"super- and subscript", Doc("abc", {{41, 1, 1}, {41, 1, -1}, {41, 1, 0}}, 0),
       "ATTR 11 1 | CHAR 97 | ATTR 11 0 | ATTR 10 1 | CHAR 98 | ATTR 10 0 | CHAR 99 | BREAK EOF"},
      {"specials", Doc("", {{16, 0, 0}, {22, 0, 0}, {23, 0, 0}, {26, 0, 0}, {42, 0, 0}}, 0),
       "SPECIAL 4 1 | SPECIAL 7 1 | SPECIAL 3 1 | SPECIAL 6 1 | SPECIAL 1 1 | BREAK EOF"},
      {"a field 5 after a record with parameter 7 is a date", Doc("\x05\x05", {{5, 1, 7}, {5, 1, 2}}, 0),
       "SPECIAL 9 1 | SPECIAL 8 1 | BREAK EOF"},
      {"code 0 with 0xAA takes its parameter as the count", Doc("abc", {{0, 0xAA, 2}, {15, 1, 0}}, 0),
       "CHAR 97 | CHAR 98 | BREAK PARA | CHAR 99 | BREAK EOF"},
  };
  for (const auto& c : cases) EXPECT_EQ(Body(c.file), c.log) << c.name;
}

TEST_F(RdJwTest, BlocksAndRunsSplitOverBlocks) {
  // 703 characters exceed both the 512-byte buffer and a one-byte count, so the run has to
  // continue over a refill and the 0xAA form is needed. The split records add up to the same
  // total, 600 + 103.
  std::string text = std::string(700, 'x') + "end";
  std::string one = Body(Doc(text, {}, 0).Text(text, {{0, 0xAA, 703}}, 0));
  JwFile split;
  split.Style(1, {}).Text(text, {{0, 0xAA, 600}, {0, 0xAA, 103}}, 0).Split(3, 2);
  EXPECT_EQ(Body(split), one);
  EXPECT_NE(one.find("CHAR 100 | BREAK EOF"), std::string::npos);
}

TEST_F(RdJwTest, TabStops) {
  JwFile::StyleData s;
  s.tabs = {JwFile::Tab(0, 0, 1000), JwFile::Tab(3, 1, 2000), JwFile::Tab(1, 2, 1500), JwFile::Tab(2, 0, 3000)};
  JwFile f;
  // The last stop is at 3000, so default stops begin at the next multiple of 2000, which is 4000.
  f.TabInterval(2000).Style(1, s).Text("a", {}, 1);
  std::string log = Log(f);
  EXPECT_NE(log.find("STARTTABS | TAB 1 46 0 1000 | TAB 4 46 46 2000 | TAB 2 46 0 3000 | TAB 1 46 0 4000 | "
                     "TAB 1 46 0 6000 | TAB 1 46 0 8000 | ENDTABS"),
            std::string::npos)
      << "a stop out of order is dropped; default stops continue after the last: " << log;
  // An interval of 0 or less could never advance to the right edge, so no default stops may come
  // out.
  for (int16_t interval : {int16_t(0), int16_t(-4), int16_t(-32000)}) {
    JwFile g;
    g.TabInterval(interval).Style(1, {}).Text("a", {}, 1);
    EXPECT_NE(Log(g).find("STARTTABS | ENDTABS"), std::string::npos) << interval;
  }
  JwFile tiny;
  tiny.TabInterval(1).Style(1, {}).Text("a", {}, 1);
  std::string t = Log(tiny);
  size_t stops = 0;
  for (size_t at = t.find("TAB 1"); at != std::string::npos; at = t.find("TAB 1", at + 1)) ++stops;
  // The style has no stops of its own, so every match is a default stop, and an interval of 1 runs
  // into the limit of 100.
  EXPECT_EQ(stops, 100u);
}

TEST_F(RdJwTest, StylesAndFonts) {
  JwFile::StyleData centred;
  centred.align = 1, centred.left = 720, centred.first = -360, centred.right = 144, centred.before = 2, centred.spacing = 3;
  JwFile f;
  // The 2 characters before the record are "a" and the paragraph end, so style 2 is named before
  // "b" and must format that paragraph. The first line is at 720 - 360 = 360, spacing is 3 * 120 =
  // 360 and space before is 2 * 60 = 120.
  f.Font("Helv", 0x22).Font("Courier", 0x31).Style(1, {}).Style(2, centred).Text("a\rb", {{0x40, 2, 2}}, 2);
  std::string log = Log(f);
  EXPECT_NE(log.find("STARTFONTTABLE | FONT 0 4130 \"Helv\" | FONT 1 4145 \"Courier\" | ENDFONTTABLE"), std::string::npos) << log;
  EXPECT_NE(log.find("BREAK PARA | INDENTS 720 144 360 | ALIGN 3 | SPACING 2 360 120 0"), std::string::npos) << log;
  JwFile old;
  old.Version(0).Style(1, {}).Text("old", {}, 3);
  EXPECT_NE(Log(old).find("CHAR 111 | CHAR 108 | CHAR 100 | BREAK EOF"), std::string::npos)
      << "a file without a font table is read without one";
}

TEST_F(RdJwTest, LoopingChainsEnd) {
  JwFile styles;
  // Open walks the whole run of style blocks, so this loop is met there and must end at the step
  // limit without failing the file.
  styles.Style(1, {}).Style(2, {}).Text("a", {}, 1).Loop(3, 1);
  EXPECT_EQ(OpenStatus(styles), VWERR_OK);
  JwFile text;
  // Here the loop is met after opening, when text and format blocks are looked up, and reading
  // still has to reach an end.
  text.Style(1, {}).Text("abc", {}, 3).Loop(4, 2);
  ReaderDriver d(VWGETRTNS);
  ASSERT_EQ(d.Open(text.WriteFile(dir_.path(), "LOOP.JW"), 1066), VWERR_OK);
  d.Section();
  EXPECT_GT(d.ReadToEnd(1000), 0);
}

TEST_F(RdJwTest, NotMine) {
  EXPECT_EQ(OpenStatus(Doc("a", {}, 1)), VWERR_OK);
  // 8 is the highest version accepted.
  EXPECT_EQ(OpenStatus(Doc("a", {}, 1).Version(9)), VWERR_NOTMINE);
  // Without a style block numbered 1 the file is refused, even though it has text.
  JwFile noStyle;
  noStyle.Text("a", {}, 1);
  EXPECT_EQ(OpenStatus(noStyle), VWERR_NOTMINE);
}

TEST_F(RdJwTest, ChunksInsideRunsRebuild) {
  std::string text;
  std::vector<R> records;
  for (int i = 0; i < 60; ++i) {
    // Every third paragraph is a run of 300 equal letters, so chunks can start inside a run. The
    // changing attributes and styles make a rebuild depend on the state in the spot as well as on
    // the position.
    std::string para = std::string(i % 3 ? 40 : 300, char('a' + i % 26)) + "\r";
    text += para;
    records.push_back({uint8_t(34 + i % 3), 0, int16_t(i % 2)});
    records.push_back({0, 0xAA, int16_t(para.size())});
    if (i % 9 == 4) records.push_back({0x40, 0, int16_t(1 + i % 2)});
  }
  JwFile f;
  f.Style(1, {}).Style(2, {}).Text(text, records, 0).Split(4, 3);
  ReaderDriver d(VWGETRTNS);
  ASSERT_EQ(d.Open(f.WriteFile(dir_.path(), "TEST.JW"), 1066), VWERR_OK);
  d.Section();
  for (size_t n : {1, 3, 7}) ExpectPassesRebuild(d, n);
}

}  // namespace
