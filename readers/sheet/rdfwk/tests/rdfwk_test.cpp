// rdfwk through its routine table with the recording routines: the frame walk, containers and
// listed frames, text codes and paragraph settings, sheet and database frames, and the
// damaged-file cases (missing ids, zero lengths, text that runs off its end or the file's).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <chunker.h>

#include "fwkbuilder.h"
#include "rdfwk.h"
#include "reader_driver.h"
#include "sheet_book.h"
#include "test_env.h"

namespace {

class RdFwkTest : public ::testing::Test {
 protected:
  // Opens and reads to the end; the joined log, or "open N" when the open fails.
  std::string Run(const FwkFile& w, std::initializer_list<int16_t> answers = {}, uint16_t first = 0,
                  uint16_t last = 999) {
    ReaderDriver d(VWGETRTNS);
    int16_t open = d.Open(w.WriteFile(dir_.path(), "T.FW3"), FIID_FRAMEWORK3);
    if (open != VWERR_OK) return "open " + std::to_string(open);
    d.Rec().SetColumns(first, last);
    d.Rec().AnswerBreaks(answers);
    d.Section();
    reads_ = d.ReadToEnd(1000);
    book_ = TakeSheetBook(d.Rec());
    return d.Rec().Joined();
  }
  ScopedTempDir dir_;
  int reads_ = 0;
  SheetBook book_;
};

std::string Lines(const std::string& log, const std::string& prefix) {
  std::string out;
  size_t at = 0;
  while (at < log.size()) {
    size_t end = log.find('\n', at);
    if (end == std::string::npos) end = log.size();
    std::string line = log.substr(at, end - at);
    if (line.rfind(prefix, 0) == 0) out += line + ";";
    at = end + 1;
  }
  return out;
}

std::string Sections(const std::string& log) { return Lines(log, "SECTION") + Lines(log, "BREAK S") + Lines(log, "BREAK E"); }

TEST_F(RdFwkTest, ContainerWithTextAndSheetFrames) {
  FwkFile w;
  w.Container(0x300, {0x302, 0x304}, FwkFrame().Named(0x3F0));
  w.TextFrame(0x302, "ab\tc" + FwkFile::Para(2, 60, 0x84, 5) + "d\te" + FwkFile::Page(4) + FwkFile::Attr(1) + "f" +
                         FwkFile::Hyphen() + FwkFile::Bold("B") + FwkFile::Attr(0) + FwkFile::Bold("C") + "\xFE\r",
              FwkFrame().Parent(0x300).Named(0x3F2));
  w.Sheet(0x304, 0x306, {0x308, 0x318}, FwkFrame().Parent(0x300).Named(0x3F4)).Columns(0x306, {10, 12});
  w.Row(0x308, {0x30A, 0x30B}).Cell(0x30A, 8, std::string("1") + '\0' + char(5) + char(1) + '\0' + "2");
  w.Row(0x318, {0x31A, 0x31C, 0x31E}).Cell(0x31A, 7, "left", 3).Cell(0x31C, 8, "9").Cell(0x31E, 7, "wide", 2);
  w.Name(0x3F0, "box").Name(0x3F2, "words").Name(0x3F4, "grid");
  std::string log = Run(w);
  // One section per child, named after it; the widened sheet again, without its name.
  EXPECT_EQ(Sections(log), "SECTIONTYPE 0;SECTIONNAME \"words\";SECTIONTYPE 1;SECTIONNAME \"grid\";SECTIONTYPE 1;"
                           "BREAK SECTION;BREAK SECTION;BREAK EOF;");
  // Text: tabs dropped without a tab setting; the paragraph code's settings after its break.
  EXPECT_NE(log.find("CHAR 99\nBREAK PARA\nINDENTS 288 720 0\nALIGN 2\nSTARTTABS\nTAB 1 0 0 720\n"), std::string::npos);
  // Right-aligned after the code: tab characters are dropped again.
  EXPECT_NE(log.find("CHAR 100\nCHAR 101\nSPECIAL 4 1\nATTR 2 1\nCHARX 45 2\n"), std::string::npos);
  EXPECT_NE(log.find("CHARX 32 2\nCHARX 52 2\nCHARX 32 2\n"), std::string::npos);
  // Code 7, bold code 10 while bold is on (no switching), then while it is off.
  EXPECT_NE(log.find("CHAR 102\nSPECIAL 3 2\nCHAR 66\nATTR 2 0\nATTR 2 1\nCHAR 67\nATTR 2 0\nCHARX 32 1\nCHAR 32\nBREAK PARA\n"),
            std::string::npos);
  ASSERT_EQ(book_.sections.size(), 3u);
  const SheetSection& grid = book_.sections[1];
  EXPECT_EQ(grid.widths, (std::vector<uint16_t>{10, 12}));
  EXPECT_EQ(grid.headings, (std::vector<std::string>{"A", "B"}));
  ASSERT_EQ(grid.Kinds(), "T.");
  EXPECT_EQ(grid.cells[0].text, "12");
  EXPECT_EQ(grid.cells[0].attributes, 1);  // the attribute code makes the number left-aligned
  EXPECT_EQ(grid.cells[0].alignment, 0);
  const SheetSection& wide = book_.sections[2];
  EXPECT_EQ(wide.widths, (std::vector<uint16_t>{10, 12, 12}));
  ASSERT_EQ(wide.Kinds(), "TTT");
  EXPECT_EQ(wide.cells[0].alignment, 1);
  EXPECT_EQ(wide.cells[1].alignment, 1);  // a number without alignment bits
  EXPECT_EQ(wide.cells[2].alignment, 2);
}

TEST_F(RdFwkTest, NestedContainersAndChildrenThatAreNoFrames) {
  FwkFile w;
  w.Container(0x500, {0x502, 0x510, 0x506});
  w.Container(0x502, {0x504}, FwkFrame().Parent(0x500));
  w.TextFrame(0x504, "inner\r", FwkFrame().Parent(0x502).Named(0x5F0));
  w.Row(0x510, {});  // listed, but no frame: passed over
  w.TextFrame(0x506, "outer\r", FwkFrame().Parent(0x500).Named(0x5F2));
  w.TextFrame(0x508, "after\r", FwkFrame().Named(0x5F4));
  w.TextFrame(0x50A, "stray\r", FwkFrame().Parent(0x777).Named(0x5F6));  // enclosed by no frame met
  w.Name(0x5F0, "in").Name(0x5F2, "out").Name(0x5F4, "next").Name(0x5F6, "stray");
  EXPECT_EQ(Lines(Run(w), "SECTIONNAME"), "SECTIONNAME \"in\";SECTIONNAME \"out\";SECTIONNAME \"next\";SECTIONNAME \"stray\";");
}

TEST_F(RdFwkTest, RecordReadOnRequest) {
  FwkFile w;
  w.Sheet(0x300, 0x302, {0x310, 0x320}, FwkFrame(), true).Columns(0x302, {8, 8});
  w.Row(0x310, {0x312, 0x314}).Cell(0x312, 7, "a").Cell(0x314, 7, "b");
  w.Row(0x320, {0x322, 0x325}).Cell(0x322, 7, "r1");
  ReaderDriver d(VWGETRTNS);
  ASSERT_EQ(d.Open(w.WriteFile(dir_.path(), "R.FW3"), FIID_FRAMEWORK3), VWERR_OK);
  d.Section();
  RDFWKSPOT spot;
  std::vector<uint8_t> saved = d.SaveSpot();
  std::memcpy(&spot, saved.data(), sizeof spot);
  d.Rec().Clear();
  d.Rec().AnswerBreaks({1});
  EXPECT_EQ(d.Rtns().VWSTREAMREADRECORD(d.File(), spot.recordPos, d.Proc()), 1);
  EXPECT_EQ(d.Rec().Joined(), "VARFIELD 7231 0\nVARFIELD null 0\nBREAK RECORD");
}

TEST_F(RdFwkTest, ParagraphSettings) {
  const struct {
    uint8_t alignFirst, right, flags;
    const char* indents;
    const char* align;
  } cases[] = {
      {0x84, 65, 0, "INDENTS 0 0 0", "ALIGN 2"},       // right, first line -31 counts as 0
      {0x7D, 65, 0, "INDENTS 0 0 0", "ALIGN 1"},       // left, 31 counts as 0
      {0x09, 60, 0, "INDENTS 0 720 288", "ALIGN 1"},   // left, first line 2; right indent 5
      {0x02, 60, 0x40, "INDENTS 0 0 0", "ALIGN 4"},    // flag bit 6: right indent 0
      {0x03, 65, 0x00, "INDENTS 0 0 0", "ALIGN 3"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.alignFirst);
    FwkFile w;
    w.TextFrame(0x300, "x\r", FwkFrame().AlignFirst(c.alignFirst).Indents(0, c.right).Flags(c.flags));
    std::string log = Run(w);
    EXPECT_EQ(Lines(log, "INDENTS"), std::string(c.indents) + ";");
    EXPECT_EQ(Lines(log, "ALIGN"), std::string(c.align) + ";");
  }
}

TEST_F(RdFwkTest, TabSettings) {
  const struct {
    uint8_t tab, right;
    std::vector<uint8_t> list;
    const char* stops;
    bool tabChar;
  } cases[] = {
      {255, 65, {}, "", false},
      {0x05, 65, {}, "720 1440 2160 2880 3600 4320 5040 5760 6480 7200 7920 8640 9360", true},
      // Interval stops end at the right edge: column 30 with a right margin at 30.
      {0x05, 30, {}, "720 1440 2160 2880 3600 4320", true},
      {0x41, 65, {4, 9}, "576 1296", true},
      {0x00, 65, {}, "", true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.tab);
    FwkFile w;
    FwkFrame f = FwkFrame().Tab(c.tab).Indents(0, c.right);
    if (!c.list.empty()) f.TabList(0x42, {1}).TabList(c.tab, c.list);
    w.TextFrame(0x300, "a\tb\r", f);
    std::string log = Run(w);
    std::string stops;
    for (size_t at = 0; (at = log.find("TAB 1 0 0 ", at)) != std::string::npos; at += 10)
      stops += (stops.empty() ? "" : " ") + log.substr(at + 10, log.find('\n', at) - at - 10);
    EXPECT_EQ(stops, c.stops);
    EXPECT_EQ(log.find("SPECIAL 1 1") != std::string::npos, c.tabChar);
  }
}

TEST_F(RdFwkTest, AttributeCodes) {
  FwkFile w;
  w.TextFrame(0x300, FwkFile::Attr(1) + "a" + FwkFile::Attr(3) + "b" + FwkFile::Attr(4) + "c" +
                         FwkFile::Attr(7, 0x85) + "d\r");
  EXPECT_EQ(Lines(Run(w), "ATTR"), "ATTR 2 1;ATTR 3 1;ATTR 2 0;ATTR 3 0;ATTR 4 1;ATTR 4 0;");
}

TEST_F(RdFwkTest, ListedFramesAndPassedOverBlocks) {
  FwkFile w;
  w.List(0x200, {3, 300});
  w.TextFrame(299, "hidden\r", FwkFrame(), 4);
  w.Raw(ByteBuilder().Le16(1).Le16(0x777).U8(0).U8(99).PadTo(16));  // an unknown kind
  w.TextFrame(300, "shown\r", FwkFrame().Named(0x3F0), 4);
  w.TextFrame(300, "again\r", FwkFrame(), 4);  // taken out of the list once shown
  w.Name(0x3F0, "never");
  std::string log = Run(w);
  EXPECT_EQ(Sections(log), "SECTIONTYPE 0;BREAK EOF;");  // a listed frame has no name
  EXPECT_EQ(log.find("hidden"), std::string::npos);
  EXPECT_NE(log.find("CHAR 115\nCHAR 104\nCHAR 111"), std::string::npos);
  EXPECT_EQ(log.find("CHAR 97\nCHAR 103"), std::string::npos);
}

TEST_F(RdFwkTest, ColumnHeadings) {
  FwkFile w;
  w.Sheet(0x300, 0x302, {}).Columns(0x302, {5, 7}, 703);
  Run(w);
  ASSERT_EQ(book_.sections.size(), 1u);
  const auto& h = book_.sections[0].headings;
  ASSERT_EQ(h.size(), 703u);
  EXPECT_EQ(h[0], "A");
  EXPECT_EQ(h[25], "Z");
  EXPECT_EQ(h[26], "AA");
  EXPECT_EQ(h[701], "ZZ");
  EXPECT_EQ(h[702], "AAA");
  EXPECT_EQ(book_.sections[0].widths[702], 7);  // beyond the stored widths: the last one
}

TEST_F(RdFwkTest, DatabaseFrame) {
  FwkFile w;
  w.Sheet(0x300, 0x302, {0x310, 0x320, 0x330}, FwkFrame().Named(0x3F0), true).Columns(0x302, {8, 11});
  w.Row(0x310, {0x312, 0x315, 0x316}).Cell(0x312, 7, "name", 3).Cell(0x316, 8, "age");
  w.Row(0x320, {0x322, 0x325, 0x324}).Cell(0x322, 7, "Ann").Cell(0x324, 8, "41");
  w.Row(0x330, {0x332}).Cell(0x332, 20, "not a cell");
  w.Name(0x3F0, "people");
  std::string log = Run(w);
  EXPECT_EQ(Sections(log), "SECTIONTYPE 2;SECTIONNAME \"people\";BREAK EOF;");
  EXPECT_EQ(Lines(log, "FIELDINFO").size(), 3 * (10u + 116 + 1));
  EXPECT_NE(log.find("FIELDINFO 3A00080000006E616D6500"), std::string::npos);  // width 8, "name"
  // Text fields; the name cell's alignment (right) last.
  EXPECT_NE(log.find("000C0000000000000000000100\n"), std::string::npos);
  EXPECT_EQ(Lines(log, "VARFIELD") + Lines(log, "FIELD ") + Lines(log, "BREAK R"),
            "VARFIELD 416E6E 0;VARFIELD null 0;VARFIELD 3431 0;VARFIELD null 0;VARFIELD null 0;"
            "FIELD null;BREAK RECORD;BREAK RECORD;");
}

TEST_F(RdFwkTest, DatabaseReturnsAtAnsweredRecordBreak) {
  FwkFile w;
  w.Sheet(0x300, 0x302, {0x310, 0x320, 0x330}, FwkFrame(), true).Columns(0x302, {8});
  w.Row(0x310, {0x312}).Cell(0x312, 7, "f");
  w.Row(0x320, {0x322}).Cell(0x322, 7, "r1");
  w.Row(0x330, {0x332}).Cell(0x332, 7, "r2");
  ReaderDriver d(VWGETRTNS);
  ASSERT_EQ(d.Open(w.WriteFile(dir_.path(), "D.FW3"), FIID_FRAMEWORK3), VWERR_OK);
  d.Section();
  d.Rec().AnswerBreaks({1});
  ASSERT_TRUE(d.Read());
  EXPECT_EQ(Lines(d.Rec().Joined(), "BREAK"), "BREAK RECORD;");
  RDFWKSPOT spot;
  std::vector<uint8_t> saved = d.SaveSpot();
  std::memcpy(&spot, saved.data(), sizeof spot);
  EXPECT_EQ(spot.index, 2);
  EXPECT_GT(spot.recordPos, 0);
  d.Rec().Clear();
  d.RestoreSpot(saved);
  ASSERT_TRUE(d.Read());
  EXPECT_EQ(Lines(d.Rec().Joined(), "VARFIELD") + Lines(d.Rec().Joined(), "BREAK"), "VARFIELD 7232 0;BREAK RECORD;BREAK EOF;");
}

// Faults of damaged files: each reads to its end in a few calls.
TEST_F(RdFwkTest, DamagedFiles) {
  const std::string big(700, 'n');
  struct Case {
    const char* what;
    FwkFile file;
    const char* sections;
  };
  std::vector<Case> cases;
  {
    FwkFile w;  // a child that is not there: the container is passed over, its name missing too
    w.Container(0x300, {0x999}).TextFrame(0x302, "t\r", FwkFrame().Named(0x998));
    cases.push_back({"missing id", w, "SECTIONTYPE 0;BREAK EOF;"});
  }
  {
    FwkFile w;  // a block of length 0 ends the blocks
    w.TextFrame(0x302, "t\r").Raw(ByteBuilder().Le16(0).Le16(0x304).U8(0).U8(0).PadTo(16));
    w.TextFrame(0x306, "u\r");
    cases.push_back({"length 0", w, "SECTIONTYPE 0;BREAK EOF;"});
  }
  {
    FwkFile w;  // a lookup that meets a length 0 stops there
    w.TextFrame(0x302, "t\r", FwkFrame().Named(0x306)).Raw(ByteBuilder().Le16(0).Le16(0).U8(0).U8(0).PadTo(16));
    w.Name(0x306, "after");
    cases.push_back({"lookup at length 0", w, "SECTIONTYPE 0;BREAK EOF;"});
  }
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Sections(Run(c.file)), c.sections);
    EXPECT_GT(reads_, 0);
  }
}

TEST_F(RdFwkTest, LongNamesAndCellTextsAreCut) {
  FwkFile w;
  w.Sheet(0x300, 0x302, {0x310}, FwkFrame().Named(0x3F0)).Columns(0x302, {8});
  w.Row(0x310, {0x312}).Cell(0x312, 7, std::string(600, 'c'));
  w.Name(0x3F0, std::string(600, 'n'));
  std::string log = Run(w);
  EXPECT_NE(log.find("SECTIONNAME \"" + std::string(499, 'n') + "\""), std::string::npos);
  ASSERT_EQ(book_.sections.size(), 1u);
  EXPECT_EQ(book_.sections[0].cells.at(0).text, std::string(499, 'c'));
}

TEST_F(RdFwkTest, TextEnds) {
  const struct {
    const char* what;
    std::string text;
    int cut;  // bytes of the text the frame's length leaves out
    const char* plain;
  } cases[] = {
      {"end of file inside the text", "abcdefg\r", -1, "abc\n"},
      {"text end before a byte", "abcdef\r", 4, "abc\n"},
      {"text end inside a code", "ab" + FwkFile::Para() + "cd\r", 5, "ab\n"},
      {"code 1 at the end", "ab" + FwkFile::Para(), 0, "ab\n"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    FwkFile w;
    w.TextFrame(0x300, c.text);
    std::string bytes = w.Bytes();
    size_t head = 16;  // the text length word of the first block
    uint16_t length = uint16_t(c.text.size() - (c.cut > 0 ? c.cut : 0));
    bytes[head + 6] = char(length & 0xFF);
    bytes[head + 7] = char(length >> 8);
    if (c.cut < 0) bytes.resize(head + 89 + 3);  // the file ends after "abc"
    ByteBuilder b;
    b.Str(bytes);
    ReaderDriver d(VWGETRTNS);
    ASSERT_EQ(d.Open(b.WriteFile(dir_.path(), "E.FW3"), FIID_FRAMEWORK3), VWERR_OK);
    d.Section();
    EXPECT_GT(d.ReadToEnd(50), 0);
    EXPECT_EQ(d.Rec().PlainText(), c.plain);
    EXPECT_TRUE(d.Rec().SawEnd());
  }
}

TEST_F(RdFwkTest, ParagraphBreakAnsweredAtTheFrameEnd) {
  FwkFile w;
  w.TextFrame(0x300, "one" + FwkFile::Para()).TextFrame(0x302, "two\r");
  ReaderDriver d(VWGETRTNS);
  ASSERT_EQ(d.Open(w.WriteFile(dir_.path(), "P.FW3"), FIID_FRAMEWORK3), VWERR_OK);
  d.Section();
  d.Rec().AnswerBreaks({1});
  ASSERT_TRUE(d.Read());
  std::vector<uint8_t> spot = d.SaveSpot();
  d.Rec().Clear();
  d.RestoreSpot(spot);
  ASSERT_TRUE(d.Read());
  // The finished frame is not read again: its section ends at once.
  EXPECT_EQ(d.Rec().Joined(), "BREAK SECTION");
}

TEST_F(RdFwkTest, OpenAnswers) {
  FwkFile none;
  none.Row(0x300, {});
  EXPECT_EQ(Run(none), "open " + std::to_string(VWERR_NODATA));
  FwkFile w;
  w.TextFrame(0x300, "x\r");
  ReaderDriver d(VWGETRTNS);
  std::string path = w.WriteFile(dir_.path(), "N.FW3");
  ASSERT_EQ(d.Open(path, FIID_FRAMEWORK3), VWERR_OK);
  EXPECT_EQ(std::string(d.OpenInfo().name), "Framework III ");
  EXPECT_EQ(d.OpenInfo().kind, VWKIND_DATABASE);
  EXPECT_EQ(d.InfoWord(VWINFO_SAVESIZE), 40);
  EXPECT_EQ(d.InfoWord(VWINFO_SECTIONSIZE), 701);
  EXPECT_EQ(d.Rtns().VWSTREAMOPEN(d.File(), FIID_FRAMEWORK3, "N.FW3", nullptr, d.Proc()), VWERR_OK);
}

}  // namespace
