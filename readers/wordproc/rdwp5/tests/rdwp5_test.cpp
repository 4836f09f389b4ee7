// The WordPerfect 5.x reader on byte images made by the builder, through its module's own
// entry points and the recording routines.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <chunker.h>
#include <fileid.h>
#include <reader.h>
#include <windows.h>

#include "bytebuilder.h"
#include "reader_doc.h"
#include "reader_driver.h"
#include "recording_routines.h"
#include "spotcheck.h"
#include "test_env.h"
#include "wpbuilder.h"
#include "peers.h"

namespace {

const ReaderModule kReader(PLX_BIN_DIR "/RDWP5.DLL");
void* Export(int ordinal) { return kReader.Export(ordinal); }
VWGETRTNSPROC GetRtns() { return kReader.GetRtns(); }

class Doc : public ReaderDoc {
 public:
  // Runs of characters are logged as the characters one by one, as the chunker stores them.
  explicit Doc(const ByteBuilder& bytes) : ReaderDoc(kReader, bytes, "TEST.WP5", FIID_WP51) {
    Rec().SplitStrings(true);
  }
  explicit Doc(const Wp5Doc& doc) : Doc(doc.Build()) {}
};

// What every read of a document that set nothing sends first.
const std::vector<std::string> kPreamble = {
    "HEIGHT 24", "FONTID 0", "ALIGN 1", "SPACING 1 240 0 0", "MARGINS 1440 10800", "INDENTS 0 0 0",
};

// The calls a body makes after the opening formatting and before the end break.
std::string Body(const Wp5Codes& codes) {
  Doc doc(Wp5Doc().Body(codes));
  return ReadBody(doc, kPreamble);
}

TEST(RdWp5Open, NamesKindAndProtection) {
  struct Case {
    int16_t id;
    const char* name;
  };
  for (Case c : {Case{FIID_WP50, "WordPerfect 5.0"}, Case{FIID_WP51, "WordPerfect 5.1"},
                 Case{1000, "WordPerfect 5.1"}}) {
    Doc doc(Wp5Doc().Body(Wp5Codes().Text("x")));
    ASSERT_EQ(doc.Open(c.id), VWERR_OK) << c.id;
    EXPECT_STREQ(doc.Driver().OpenInfo().name, c.name);
    EXPECT_EQ(doc.Driver().OpenInfo().kind, VWKIND_WP);
    EXPECT_EQ(doc.Driver().OpenInfo().charset, VWCHARSET_ANSI);
  }
  Doc locked(Wp5Doc().EncryptionKey(0x1234).Body(Wp5Codes().Text("x")));
  EXPECT_EQ(locked.Open(), VWERR_PROTECTED);
}

TEST(RdWp5Open, InformationAndExports) {
  Doc doc(Wp5Doc().Body(Wp5Codes().Text("x")));
  ASSERT_EQ(doc.Open(), VWERR_OK);
  EXPECT_EQ(doc.Driver().InfoWord(VWINFO_SPECLEVEL), 350);
  EXPECT_EQ(doc.Driver().InfoWord(VWINFO_STATICSIZE), 259);
  EXPECT_EQ(doc.Driver().InfoWord(VWINFO_IDCOUNT), 2);
  EXPECT_NE(Export(1), nullptr);  // VWBLOCKOPEN
  EXPECT_NE(Export(2), nullptr);  // GIVEROWINFORMATION
}

TEST(RdWp5Section, FontTableCutsFaceNames) {
  Doc doc(Wp5Doc()
              .Font("Times Roman (Bold) 12pt", 150)
              .Font(" Courier 10cpi")
              .Font("Helvetica (Italic)  Light")
              .Body(Wp5Codes().Text("x")));
  ASSERT_EQ(doc.Open(), VWERR_OK);
  doc.Driver().Section();
  EXPECT_EQ(doc.Rec().Joined("; "),
            "SECTIONTYPE 0; STARTFONTTABLE; FONT 0 1 \"Times Roman\"; FONT 1 1 \"Courier\"; "
            "FONT 2 1 \"Helvetica Light\"; ENDFONTTABLE");
  doc.Rec().Clear();
  doc.Driver().ReadToEnd();
  EXPECT_EQ(doc.Rec().Log().front(), "HEIGHT 30");  // the first font's size word / 5
}

TEST(RdWp5Codes, OneByteCodesAndFunctions) {
  struct Case {
    Wp5Codes codes;
    const char* log;
  };
  std::vector<Case> cases = {
      {Wp5Codes().Text("az"), "CHAR 97; CHAR 122"},
      {Wp5Codes().Text("-"), "SPECIAL 7 1"},
      {Wp5Codes().Byte(0x0A), "BREAK PARA"},
      {Wp5Codes().Byte(0x91).Byte(0x99), "BREAK PARA; BREAK PARA"},
      {Wp5Codes().Byte(0x0D).Byte(0x0B).Byte(0x94), "CHAR 32; CHAR 32; CHAR 32"},
      {Wp5Codes().Byte(0x0C), "SPECIAL 4 2; BREAK PARA"},
      {Wp5Codes().Byte(0xA0), "SPECIAL 6 1"},
      {Wp5Codes().Byte(0xA9).Byte(0xAB), "CHAR 45; CHAR 45"},
      {Wp5Codes().Byte(0xAC), "SPECIAL 3 1"},
      {Wp5Codes().Byte(0xB0), "SPECIAL 4 1"},
      {Wp5Codes().Byte(0x00).Byte(0x80).Byte(0x9F).Byte(0xC9).Byte(0xBF), ""},
      {Wp5Codes().ExtChar(1, 26), "CHAR 193"},
      {Wp5Codes().ExtChar(1, 95), "SPECIAL 2 1"},
      {Wp5Codes().ExtChar(4, 78).ExtChar(4, 50), "CHAR 185; CHAR 32"},
      {Wp5Codes().ExtChar(6, 39).ExtChar(6, 20).ExtChar(8, 25), "CHAR 215; CHAR 172; CHAR 181"},
      {Wp5Codes().ExtChar(3, 2).ExtChar(2, 0), "CHAR 127; SPECIAL 2 1"},
      {Wp5Codes().AttrOn(12).AttrOn(12).Text("b").AttrOff(12), "ATTR 2 1; CHAR 98; ATTR 2 0"},
      {Wp5Codes().AttrOn(14).AttrOn(11).AttrOn(13), "ATTR 4 1; ATTR 5 1; ATTR 12 1"},
      {Wp5Codes().AttrOn(5).AttrOn(6).AttrOn(15).AttrOn(10), "ATTR 11 1; ATTR 10 1; ATTR 6 1"},
      {Wp5Codes().AttrOn(0).AttrOn(4).AttrOff(0), "HEIGHT 48; HEIGHT 48; HEIGHT 14"},
      {Wp5Codes().Fixed(0xC5, {1, 2, 3}).Fixed(0xC7, {1, 2, 3, 4, 5}), ""},
      {Wp5Codes().Group(0xD4, 0, ByteBuilder().Repeat(7, 9)).Text("k"), "CHAR 107"},
      {Wp5Codes().DateField("1/2/3 7:8"), "SPECIAL 9 2; SPECIAL 10 2"},
      {Wp5Codes().Group(0xD8, 3, ByteBuilder().Le16(0)), "SPECIAL 8 2"},
      {Wp5Codes().FontChange(600, 2, 0x88), "HEIGHT 24; ATTR 2 1; ATTR 3 1; FONTID 2"},
      {Wp5Codes().AttrOn(12).FontChange(600, 2, 0x80), "ATTR 2 1; HEIGHT 24; FONTID 2"},
      // A 5.1 font change as a word processor writes it: the old pitch (120) comes where the
      // 5.0 form keeps the size, and the 12-point size (600) follows the font id.
      {Wp5Codes().Raw(std::string_view("\xD1\x01\x23\x00\x00\x58\x02\x78\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x20"
                                       "\x50\x00\x00\x01\x00\x01\x11\x01\x10\x00\x00\x00\x58\x02\x40\x23\x00\x01\xD1", 39)),
       "HEIGHT 24; FONTID 0"},
      {Wp5Codes().AttrOn(14).UnderlineMode(0).UnderlineMode(0), "ATTR 4 1; ATTR 4 0; ATTR 13 1"},
      {Wp5Codes().UnderlineMode(0).AttrOn(14), "ATTR 13 1"},
  };
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(Body(cases[i].codes), cases[i].log) << "case " << i;
}

TEST(RdWp5Codes, BadClosingBytesBailOut) {
  std::vector<Wp5Codes> bad = {
      Wp5Codes().Text("a").Byte(0xC3).Byte(12).Byte(0xC4),
      Wp5Codes().GroupWithLength(0xD4, 0, 4, ByteBuilder().Repeat(0, 3), 0xD5),
      Wp5Codes().GroupWithLength(0xD8, 0, 4, ByteBuilder().Repeat(0, 3), 0xD9),
      Wp5Codes().GroupWithLength(0xD4, 0, 0, ByteBuilder(), 0x41),
      Wp5Codes().Byte(0xD4).Byte(0).Le16Of(400).Text("short"),
  };
  for (size_t i = 0; i < bad.size(); ++i) {
    Doc doc(Wp5Doc().Body(bad[i]));
    doc.Start();
    EXPECT_FALSE(doc.Driver().Read()) << i;
    EXPECT_TRUE(doc.Driver().BailedOut()) << i;
    EXPECT_EQ(doc.Driver().BailOutCode(), 1) << i;
  }
}

TEST(RdWp5Format, MarginsSpacingAlignmentPage) {
  EXPECT_EQ(Body(Wp5Codes().Margins(2400, 1800)), "MARGINS 1440 10800; INDENTS 1440 720 1440");
  EXPECT_EQ(Body(Wp5Codes().LineHeight(0)), "SPACING 2 240 0 0");
  EXPECT_EQ(Body(Wp5Codes().LineHeight(300)), "SPACING 3 360 0 0");
  EXPECT_EQ(Body(Wp5Codes().Spacing(512)), "SPACING 2 480 0 0");
  EXPECT_EQ(Body(Wp5Codes().Justify(2).Justify(1).Justify(3).Justify(4).Justify(9)),
            "ALIGN 3; ALIGN 4; ALIGN 2; ALIGN 1; ALIGN 1");
  EXPECT_EQ(Body(Wp5Codes().PageWidth(8500)), "MARGINS 1440 8760; INDENTS 0 0 0");
}

TEST(RdWp5Format, CentredLineOnlyAtParagraphStart) {
  EXPECT_EQ(Body(Wp5Codes().Tab(0xE0, 0).Text("t").HardReturn().Text("u")),
            "ALIGN 3; CHAR 116; BREAK PARA; ALIGN 1; CHAR 117");
  EXPECT_EQ(Body(Wp5Codes().Tab(0x60, 0).Text("r")), "ALIGN 2; CHAR 114");
  EXPECT_EQ(Body(Wp5Codes().Text("t").Tab(0xE0, 0)), "CHAR 116");
}

TEST(RdWp5Format, TabsIndentsAndFirstLine) {
  EXPECT_EQ(Body(Wp5Codes().Tab(0, 2400).Text("x")), "SPECIAL 1 1; CHAR 120");
  // f & 0xC0 = 0x80: the first line starts at the position (less the inch of the page margin).
  EXPECT_EQ(Body(Wp5Codes().Tab(0x80, 3600)), "INDENTS 0 0 1440");
  // An indent at a paragraph start moves the first line and the rest; the paragraph end resets.
  EXPECT_EQ(Body(Wp5Codes().Indent(0, 600).Text("a").HardReturn()),
            "INDENTS 720 0 720; CHAR 97; BREAK PARA; INDENTS 0 0 0");
  EXPECT_EQ(Body(Wp5Codes().Indent(1, 600)), "INDENTS 720 720 720");
  EXPECT_EQ(Body(Wp5Codes().Text("a").Indent(0, 600)), "CHAR 97; SPECIAL 1 2; INDENTS 720 0 0");
}

TEST(RdWp5Tabs, EvenDefaultStopsAreTrimmed) {
  std::vector<std::pair<uint16_t, uint8_t>> stops;
  for (int i = 0; i < 40; ++i) stops.push_back({uint16_t(2400 + 600 * i), i == 10 ? 2 : 0});
  EXPECT_EQ(Body(Wp5Codes().TabSet(stops)),
            "STARTTABS; TAB 1 0 32 1440; TAB 1 0 32 2160; TAB 2 0 32 8640; ENDTABS");
  // Types: centre, decimal with a dot leader (the decimal character), right.
  EXPECT_EQ(Body(Wp5Codes().TabSet({{2400, 1}, {3000, 7}, {6000, 2}})),
            "STARTTABS; TAB 3 0 32 1440; TAB 4 46 46 2160; TAB 2 0 32 5760; ENDTABS");
}

TEST(RdWp5Tabs, LimitWordDropsStopsBelowIt) {
  std::vector<std::pair<uint16_t, uint8_t>> stops = {{1800, 0}, {3000, 0}, {6000, 0}};
  EXPECT_EQ(Body(Wp5Codes().TabSet(stops, 3600)), "STARTTABS; TAB 1 0 32 5760; ENDTABS");
  EXPECT_EQ(Body(Wp5Codes().TabSet(stops)),
            "STARTTABS; TAB 1 0 32 720; TAB 1 0 32 2160; TAB 1 0 32 5760; ENDTABS");
}

TEST(RdWp5Tabs, EveryReadSendsTheTabSetAgain) {
  Doc doc(Wp5Doc().Body(Wp5Codes().TabSet({{3000, 0}}).Text("a").HardReturn().Text("b")));
  doc.Start();
  doc.Rec().StopAtBreak(1);
  ASSERT_TRUE(doc.Driver().Read());
  doc.Rec().Clear();
  doc.Driver().ReadToEnd();
  EXPECT_EQ(JoinLog(doc.Rec().Log(), 0, 9),
            "HEIGHT 24; FONTID 0; ALIGN 1; STARTTABS; TAB 1 0 32 2160; ENDTABS; SPACING 1 240 0 0; "
            "MARGINS 1440 10800; INDENTS 0 0 0");
}

TEST(RdWp5Columns, ColumnBreaksTakeTheColumnsRightEdge) {
  // Two columns: right edges 5000 and 9000, used unconverted; the third break wraps to column 1.
  Wp5Codes c;
  c.ColumnDef(0x42, {{1440, 5000}, {6000, 9000}}).Byte(0x87).Indent(0, 0);
  c.Byte(0x8C).Indent(0, 0).Byte(0x8C).Indent(0, 0).Byte(0x8C).Indent(0, 0);
  EXPECT_EQ(Body(c),
            "INDENTS 0 3560 0; BREAK PARA; INDENTS 0 7560 0; BREAK PARA; INDENTS 0 3560 0; "
            "BREAK PARA; INDENTS 0 7560 0");
}

TEST(RdWp5Faults, ColumnCountZeroDividesNothing) {
  Wp5Codes c;
  c.ColumnDef(0x00, {}).Byte(0x87).Byte(0x8C).Text("a");
  EXPECT_EQ(Body(c), "BREAK PARA; CHAR 97");
  // No definition at all: the column codes change nothing.
  EXPECT_EQ(Body(Wp5Codes().Byte(0x87).Byte(0x8C).Indent(0, 0)), "BREAK PARA; INDENTS 0 0 0");
}

TEST(RdWp5Tables, SingleCellsThenRowFormat) {
  Wp5Codes c;
  c.TableDef({{1000}, {1000}, {1000}}).Row().Cell(0).Text("a").Cell(1).Text("b").Cell(2).Text("c");
  c.TableEnd().Text("z");
  std::string body = Body(c);
  EXPECT_EQ(body.substr(0, body.find("; CELLINFO")),
            "BEGINTABLE; INDENTS 0 0 0; CHAR 97; BREAK TABLECELL; CHAR 98; BREAK TABLECELL; CHAR 99; "
            "BREAK TABLECELL; ROWFORMAT 0 0 3 120 1 3");
  EXPECT_NE(body.find("BREAK TABLEROW; ENDTABLE; CHAR 122"), std::string::npos) << body;
}

TEST(RdWp5Tables, SpanningCellSendsOneBreakPerColumn) {
  Wp5Codes c;
  c.TableDef({{1000}, {1000}, {1000}}).Row().Cell(0, 3).Text("a").TableEnd();
  std::string body = Body(c);
  EXPECT_EQ(body.substr(0, body.find("; ROWFORMAT")),
            "BEGINTABLE; INDENTS 0 0 0; CHAR 97; BREAK TABLECELL; BREAK TABLECELL; BREAK TABLECELL");
}

TEST(RdWp5Tables, SecondRowClosesTheFirst) {
  Wp5Codes c;
  c.TableDef({{1000}, {2000}}).Row(600).Cell(0).Text("a").Cell(1).Text("b");
  c.Row(600).Cell(0).Text("c").Cell(1).Text("d").TableEnd();
  std::vector<std::string> log;
  {
    Doc doc(Wp5Doc().Body(c));
    doc.Start();
    doc.Driver().ReadToEnd();
    log = doc.Rec().Log();
  }
  int rows = 0, formats = 0, cells = 0;
  for (auto& l : log) {
    rows += l == "BREAK TABLEROW";
    formats += l.rfind("ROWFORMAT 0 720 3 120 1 2", 0) == 0;
    cells += l.rfind("CELLINFO", 0) == 0;
  }
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(formats, 2);
  EXPECT_EQ(cells, 4);
}

std::vector<std::string> CellInfos(const Wp5Codes& c) {
  Doc doc(Wp5Doc().Body(c));
  doc.Start();
  doc.Driver().ReadToEnd();
  std::vector<std::string> out;
  for (auto& l : doc.Rec().Log())
    if (l.rfind("CELLINFO ", 0) == 0) out.push_back(l.substr(9));
  return out;
}

TEST(RdWp5Tables, RowBordersAndMergeFlags) {
  // Column 0: top 1, left 2, bottom 2, right 1; a vertical merge in the second row.
  Wp5Codes c;
  c.TableDef({{1000}, {1000}}).Row(0, {0x0A11}).Cell(0).Text("a").Cell(1).Text("b");
  c.Row().Cell(0, 0x81).Text("c").Cell(1).Text("d").TableEnd();
  std::vector<std::string> cells = CellInfos(c);
  ASSERT_EQ(cells.size(), 4u);
  const std::string single = "15000000FF000000", doubled = "3F000000FF000200";
  EXPECT_EQ(cells[0], "B00400000000" + doubled + single + single + doubled);
  EXPECT_EQ(cells[2].substr(0, 8), "B0040400");  // bit 2: merged with the cell above
  EXPECT_EQ(cells[3].substr(0, 8), "B0040000");
}

TEST(RdWp5Tables, DecimalCellStartsWithItsOwnStop) {
  Wp5Codes c;
  c.TableDef({{1000, 0, 4}}).Row().Cell(0).Text("1.5").TableEnd();
  std::string body = Body(c);
  // 1200 wide, a gap of 120: 1200 - 60 - 24 x 20 - 72.
  EXPECT_EQ(body.substr(0, body.find("; CHAR 49")),
            "BEGINTABLE; INDENTS 0 0 0; STARTTABS; TAB 4 46 32 588; ENDTABS; SPECIAL 1 1");
}

TEST(RdWp5Tables, CellAttributesAndJustification) {
  Wp5Codes c;
  c.TableDef({{1000}, {1000}}).Row().Cell(0, 1, 3, 0x1000, 2).Text("a").Cell(1).Text("b").TableEnd();
  std::string body = Body(c);
  EXPECT_EQ(body.substr(0, body.find("; CELLINFO")),
            "BEGINTABLE; INDENTS 0 0 0; ALIGN 3; ATTR 2 1; CHAR 97; BREAK TABLECELL; ATTR 2 0; "
            "ALIGN 1; CHAR 98; BREAK TABLECELL; ROWFORMAT 0 0 3 120 1 2");
}

// The table content of a reading: breaks, rows, cells, characters and the table's ends.
// A hard page that a stop left owed is sent by the next read without the count ("SPECIAL 4 2"):
// as content it is the same page.
std::vector<std::string> SamePages(std::vector<std::string> log) {
  for (std::string& l : log)
    if (l == "SPECIAL 4 2") l = "SPECIAL 4 1";
  return log;
}

std::vector<std::string> TableContent(const std::vector<std::string>& log) {
  return SamePages(ContentOf(log, {"BREAK", "ROWFORMAT", "CELLINFO", "CHAR", "BEGINTABLE", "ENDTABLE", "SPECIAL 4"}));
}

// A read that ends at any break of a table, spanning cells and page rows included, loses
// nothing: the next read goes on with the same content as one reading without a stop.
TEST(RdWp5Tables, StoppingAtAnyBreakLosesNothing) {
  Wp5Codes c;
  c.TableDef({{1000}, {1000}, {1000}}).Row().Cell(0).Text("a").Cell(1, 2).Text("b");
  c.Row(0, {}, 0xDD, 3).Cell(0, 3).Text("c").Row().Cell(0).Text("d").Cell(1).Text("e").Cell(2).Text("f");
  c.TableEnd(0xDD).Text("z");
  std::vector<std::string> whole;
  {
    Doc doc(Wp5Doc().Body(c));
    doc.Start();
    doc.Driver().ReadToEnd();
    whole = TableContent(doc.Rec().Log());
  }
  ASSERT_GT(BreaksIn(whole), 10u);
  for (size_t n = 1; n < BreaksIn(whole); ++n) {
    Doc doc(Wp5Doc().Body(c));
    doc.Start();
    EXPECT_EQ(TableContent(StopAndResume(doc.Driver(), n)), whole) << "stopped at break " << n;
  }
}

TEST(RdWp5Tables, AStopOwesTheRowsHardPageAndKeepsTheColumns) {
  // A page row (DD 3): its row end owes the hard page when the read stops there; the next read
  // sends it first, uncounted, and the rows after it keep every cell's format.
  Wp5Codes c;
  c.TableDef({{1000}, {1000}}).Row().Cell(0).Text("a").Cell(1).Text("b");
  c.Row(0, {}, 0xDD, 3).Cell(0).Text("c").Cell(1).Text("d").TableEnd().Text("z");
  Doc doc(Wp5Doc().Body(c));
  doc.Start();
  doc.Rec().StopAtBreak(3);  // cell, cell, the row end before the page row
  doc.Driver().Read();
  std::vector<uint8_t> spot = doc.Driver().SaveSpot();
  doc.Rec().Clear();
  doc.Driver().Reopen();
  doc.Driver().RestoreSpot(spot);
  doc.Driver().ReadToEnd();
  std::vector<std::string> rest = ContentOf(doc.Rec().Log(), {"BREAK", "ROWFORMAT", "CHAR", "SPECIAL 4", "ENDTABLE"});
  ASSERT_GE(rest.size(), 6u);
  EXPECT_EQ(rest[0], "SPECIAL 4 2");
  EXPECT_EQ(rest[1], "CHAR 99");
  EXPECT_NE(std::find(rest.begin(), rest.end(), "ROWFORMAT 0 0 3 120 1 2"), rest.end()) << JoinLog(rest, 0, rest.size());
}

TEST(RdWp5Faults, TableColumnsClampedTo32) {
  std::vector<Wp5Codes::TableColumn> cols(40, Wp5Codes::TableColumn{500});
  std::vector<uint16_t> borders;
  for (int i = 0; i < 30; ++i) borders.push_back(0x0909);
  borders.push_back(0x8000 | 60);  // one entry over 60 columns
  borders.push_back(0x0909);
  Wp5Codes c;
  c.TableDef(cols).Row(0, borders).Cell(0).Text("a").Cell(200).Text("b").Row().TableEnd();
  std::string body = Body(c);
  EXPECT_NE(body.find("ROWFORMAT 0 0 3 120 1 32"), std::string::npos);
  EXPECT_NE(body.find("ENDTABLE"), std::string::npos);
}

TEST(RdWp5Faults, GraphicsTableHoldsTheLastPicturesEnd) {
  Wp5Codes::Box box;
  box.picture = 1;
  Doc doc(Wp5Doc().Picture("AAAA").Picture("BBBBBBB").Body(Wp5Codes().GraphicBox(box)));
  doc.Start();
  doc.Driver().ReadToEnd();
  const SortnRecord* g = nullptr;
  for (auto& r : doc.Rec().Calls())
    if (r.id == SORTN_PUTGRAPHICOBJECT) g = &r;
  ASSERT_NE(g, nullptr);
  CHGRAPHICOBJECT o;
  ASSERT_EQ(g->data.size(), sizeof o);
  std::memcpy(&o, g->data.data(), sizeof o);
  EXPECT_EQ(o.formatId, FIID_WPGB);
  EXPECT_EQ(+o.picture.length, 7);
  // The picture's bytes are where the offset says.
  std::string bytes = Wp5Doc().Picture("AAAA").Picture("BBBBBBB").Body(Wp5Codes().GraphicBox(box)).Build().String();
  EXPECT_EQ(bytes.substr(size_t(o.picture.offset), 7), "BBBBBBB");
}

TEST(RdWp5Boxes, ScaledBoxCropsHalfItsNaturalWidth) {
  Wp5Codes::Box box;
  box.scaleX = 200;
  box.scaleY = 100;
  box.naturalW = 1000;  // 1200 twips
  Doc doc(Wp5Doc().Picture("P").Body(Wp5Codes().BorderStyles(5, 0x1234).GraphicBox(box)));
  doc.Start();
  doc.Driver().ReadToEnd();
  CHGRAPHICOBJECT o{};
  bool seen = false;
  for (auto& r : doc.Rec().Calls())
    if (r.id == SORTN_PUTGRAPHICOBJECT) std::memcpy(&o, r.data.data(), sizeof o), seen = true;
  ASSERT_TRUE(seen);
  EXPECT_EQ(o.size, 388);
  EXPECT_EQ(o.crop[1], 600);  // left
  EXPECT_EQ(o.crop[3], 600);  // right
  EXPECT_EQ(o.crop[0], 0);
  EXPECT_EQ(o.naturalWidth, 2400);
  EXPECT_EQ(o.shownWidth, 1440);
  EXPECT_EQ(o.drawFlags, 3);
  EXPECT_EQ(+o.sources, DWORD(SOGO_PICTURE));
  // Figure borders 0x1234: left 1, right 2, top 3, bottom 4.
  EXPECT_EQ(o.borders[0].width, 21);
  EXPECT_EQ(o.borders[3].width, 63);
  EXPECT_EQ(o.borders[1].width, 21);
  EXPECT_EQ(o.borders[2].style, 0x20);
}

TEST(RdWp5Boxes, NamedBlockBecomesTheObjectSource) {
  Wp5Codes::Box box;
  box.name = "OLE7";
  box.useNamed = 1;
  Doc doc(Wp5Doc().Picture("P").NamedBlock("Obj 7", "DATA!").Body(Wp5Codes().GraphicBox(box)));
  doc.Start();
  doc.Driver().ReadToEnd();
  CHGRAPHICOBJECT o{};
  for (auto& r : doc.Rec().Calls())
    if (r.id == SORTN_PUTGRAPHICOBJECT) std::memcpy(&o, r.data.data(), sizeof o);
  EXPECT_EQ(+o.sources, DWORD(SOGO_PICTURE | SOGO_OLE));
  EXPECT_EQ(o.object.length, 5);
}

TEST(RdWp5Boxes, MissingPictureSendsNothingLinkedOneDoes) {
  Wp5Codes::Box box;
  box.picture = 3;
  EXPECT_EQ(Body(Wp5Codes().GraphicBox(box)), "");
  box.flags = 2;
  box.name = "C:\\ART\\LOGO.WPG";
  Doc doc(Wp5Doc().Body(Wp5Codes().GraphicBox(box)));
  doc.Start();
  doc.Driver().ReadToEnd();
  CHGRAPHICOBJECT o{};
  for (auto& r : doc.Rec().Calls())
    if (r.id == SORTN_PUTGRAPHICOBJECT) std::memcpy(&o, r.data.data(), sizeof o);
  EXPECT_EQ(o.picture.linked, 1);
  EXPECT_STREQ(o.picture.path, "C:\\ART\\LOGO.WPG");
  EXPECT_EQ(o.formatId, 0);
}

TEST(RdWp5Subdocs, TextBetweenStartAndEndFormattingBack) {
  Wp5Codes c;
  c.Margins(2400, 1200).Text("a").Subdoc(Wp5Codes().Text("n").Indent(0, 0)).Indent(0, 0).Text("b");
  EXPECT_EQ(Body(c),
            "MARGINS 1440 10800; INDENTS 1440 0 1440; CHAR 97; BREAK SUBDOCSTART; SUBDOC 4 0; "
            "CHAR 110; SPECIAL 1 2; INDENTS 0 0 0; BREAK SUBDOCEND; SPECIAL 1 2; INDENTS 1440 0 1440; CHAR 98");
}

TEST(RdWp5Faults, OverrunningGroupStillEndsTheSubdocument) {
  // The count says 3 bytes of text; a group inside runs 9 bytes past it.
  Wp5Codes c;
  c.Byte(0xD9).Byte(2).Le16Of(10).Byte(0).Le16Of(0);
  c.Text("n").Group(0xD4, 0, ByteBuilder().Repeat(0, 8)).Le16Of(0).Le16Of(0).Text("b");
  std::string body = Body(c);
  EXPECT_EQ(body, "BREAK SUBDOCSTART; SUBDOC 4 0; CHAR 110; BREAK SUBDOCEND; CHAR 98");
}

// The calls as the reader makes them, runs of characters unsplit.
std::string RunBody(const Wp5Doc& d) {
  Doc doc(d);
  doc.Rec().SplitStrings(false);
  return ReadBody(doc, kPreamble);
}

TEST(RdWp5Runs, PlainCharactersGoAsOneString) {
  struct Case {
    Wp5Codes codes;
    const char* calls;
  };
  const Case cases[] = {
      {Wp5Codes().Text("ab-cd"), "STRING \"ab\"; SPECIAL 7 1; STRING \"cd\""},
      {Wp5Codes().Text("x y").AttrOn(12).Text("z~").AttrOff(12), "STRING \"x y\"; ATTR 2 1; STRING \"z~\"; ATTR 2 0"},
      // Codes that give a character one by one end the run: soft return, extended character.
      {Wp5Codes().Text("a").SoftReturn().Text("b").ExtChar(1, 26).Text("c"),
       "STRING \"a\"; CHAR 32; STRING \"b\"; CHAR 193; STRING \"c\""},
      {Wp5Codes().Text("p").HardReturn().Text("q"), "STRING \"p\"; BREAK PARA; STRING \"q\""},
  };
  for (const Case& c : cases) EXPECT_EQ(RunBody(Wp5Doc().Body(c.codes)), c.calls);
}

TEST(RdWp5Runs, RunsLongerThanTheInputBufferAreCut) {
  std::string text(1500, 'w');
  std::string body = RunBody(Wp5Doc().Body(Wp5Codes().Text(text)));
  EXPECT_GE(std::count(body.begin(), body.end(), ';'), 2) << "one run per buffer at least";
  Doc split(Wp5Doc().Body(Wp5Codes().Text(text)));
  split.Start();
  ASSERT_TRUE(split.ReadToEnd());
  EXPECT_EQ(split.Rec().PlainText(), text);
}

TEST(RdWp5Runs, RunsEndAtEachCodeWhereverItLies) {
  struct Stop {
    uint8_t code;
    std::string calls;  // what it sends between the two runs
  };
  const Stop stops[] = {{0x2D, "SPECIAL 7 1"}, {0x0A, "BREAK PARA"}, {0xA0, "SPECIAL 6 1"},
                        {0x80, ""}, {0x1F, ""}, {0x7F, "CHAR 127"}};
  for (const Stop& stop : stops) {
    auto body = [&](size_t k) {
      return Body(Wp5Codes().Text(std::string(k, 'a')).Byte(stop.code).Text(std::string(20, 'b')));
    };
    std::vector<std::string> fails = CheckRunCuts(body, stop.calls);
    EXPECT_TRUE(fails.empty()) << fails.front();
  }
}

TEST(RdWp5Runs, SubdocumentRunStopsAtItsCount) {
  // The sub-document's tail words are plain bytes ("QRST"): its count, not the bytes, ends the
  // text, and the first tail byte is still read as a code inside it.
  Wp5Codes c;
  c.Byte(0xD9).Byte(2).Le16Of(3 + 3 + 4 + 1).Byte(0).Le16Of(0).Text("xyz").Text("QRST").Byte(0xD9);
  c.Text("after");
  EXPECT_EQ(RunBody(Wp5Doc().Body(c)),
            "BREAK SUBDOCSTART; SUBDOC 4 0; STRING \"xyzQ\"; BREAK SUBDOCEND; STRING \"after\"");
  // Text among the initial codes ends where they do, before the document's first byte.
  Wp5Doc d = Wp5Doc().InitialCodes(Wp5Codes().Text("init")).Body(Wp5Codes().Text("body"));
  EXPECT_EQ(RunBody(d), "STRING \"init\"; STRING \"body\"");
}

TEST(RdWp5Subdocs, InitialCodesComeFirst) {
  Doc doc(Wp5Doc().InitialCodes(Wp5Codes().Margins(2400, 1200).AttrOn(12)).Body(Wp5Codes().Text("d")));
  doc.Start();
  doc.Driver().ReadToEnd();
  std::vector<std::string> log = doc.Rec().Log();
  EXPECT_EQ(JoinLog(log, kPreamble.size(), log.size()),
            "MARGINS 1440 10800; INDENTS 1440 0 1440; ATTR 2 1; CHAR 100; BREAK EOF");
}

TEST(RdWp5Subdocs, HeaderKindReachesTheNextRead) {
  Doc doc(Wp5Doc().Body(Wp5Codes().Header(0, 3, "head").Text("a").HardReturn().Text("b")));
  doc.Start();
  doc.Rec().StopAtBreak(1);
  ASSERT_TRUE(doc.Driver().Read());
  doc.Rec().Clear();
  doc.Driver().ReadToEnd();
  EXPECT_EQ(doc.Rec().Log().front(), "SUBDOC 1 1");
}

TEST(RdWp5Faults, PacketsPastTheFileEndWithTheFile) {
  // A font list far longer than the file, a face pool, named blocks and pictures at offsets the
  // file cannot have: the scan ends and the text is read.
  ByteBuilder b;
  b.U8(0xFF).Str("WPC").Le32(0).U8(1).U8(10).U8(0).U8(1).Le16(0).Le16(0);
  b.Le16(0xFFFB).Le16(4).Le16(0).Le32(0);
  b.Le16(15).Le32(0xFFFFFFF0u).Le32(66);
  b.Le16(7).Le32(10).Le32(0x80000000u);
  b.Le16(21).Le32(10).Le32(0xFFFFFFFEu);
  b.Le16(8).Le32(2).Le32(0xFFFFFF00u);
  b.Le16(1).Repeat(0, 84);  // one font entry at 66
  b.PatchLe32(4, uint32_t(b.Size()));
  b.Str("ok");
  Doc doc(b);
  ASSERT_EQ(doc.Open(), VWERR_OK);
  doc.Driver().Section();
  EXPECT_EQ(doc.Rec().Joined("; "), "SECTIONTYPE 0; STARTFONTTABLE; FONT 0 1 \"\"; FONT 1 1 \"\"; ENDFONTTABLE");
  doc.Rec().Clear();
  EXPECT_GT(doc.Driver().ReadToEnd(), 0);
  EXPECT_EQ(doc.Rec().PlainText(), "ok");
}

TEST(RdWp5Faults, HugeBoxScalesStayInRange) {
  Wp5Codes::Box box;
  box.naturalW = 65535;
  box.scaleX = 32767;
  box.offX = 32767;
  Doc doc(Wp5Doc().Picture("P").Body(Wp5Codes().GraphicBox(box)));
  doc.Start();
  doc.Driver().ReadToEnd();
  CHGRAPHICOBJECT o{};
  for (auto& r : doc.Rec().Calls())
    if (r.id == SORTN_PUTGRAPHICOBJECT) std::memcpy(&o, r.data.data(), sizeof o);
  EXPECT_EQ(o.naturalWidth, int32_t(int64_t(78642) * 32767 / 100));
  EXPECT_EQ(o.crop[1], int32_t(int64_t(39320) * 32767 / 100 + (int64_t(78642) * 32767 / 100 - 78642) / 2));
}

// ---- Spot rebuilds and the sample ----------------------------------------------------------------

// Every short read of a long document, replayed from its spot on a new handle, makes the same
// calls as the first time.
TEST(RdWp5Spot, ReplayFromEverySpotGivesTheSameCalls) {
  for (size_t breaks : {1u, 3u, 7u}) {
    Doc doc(Wp5Doc().Font("Courier 10cpi").InitialCodes(Wp5Codes().Margins(1500, 1500)).Picture("PIC")
                .Body(Wp5LongBody(120)));
    ASSERT_EQ(doc.Open(), VWERR_OK);
    doc.Driver().Section();
    size_t passes = 0;
    EXPECT_EQ(ReplayDifference(doc.Driver(), breaks, &passes), "");
    EXPECT_GT(passes, 20u);
  }
}

std::vector<std::string> Content(const std::vector<std::string>& log) {
  return SamePages(ContentOf(log, {"CHAR", "SPECIAL", "BREAK", "ROWFORMAT", "CELLINFO", "GRAPHIC", "BEGINTABLE", "ENDTABLE"}));
}

// Stopping at any break of a long document and going on from the spot loses and repeats
// nothing.
TEST(RdWp5Spot, StoppingAtAnyBreakKeepsTheContent) {
  Wp5Doc d = Wp5Doc().InitialCodes(Wp5Codes().Margins(1500, 1500)).Picture("PIC").Body(Wp5LongBody(90));
  std::vector<std::string> whole;
  {
    Doc doc(d);
    doc.Start();
    doc.Driver().ReadToEnd();
    whole = Content(doc.Rec().Log());
  }
  for (size_t n = 1; n < BreaksIn(whole); ++n) {
    Doc doc(d);
    doc.Start();
    ASSERT_EQ(Content(StopAndResume(doc.Driver(), n)), whole) << "stopped at break " << n;
  }
}

// The words of a text: runs of letters, digits and bytes above 127.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::string w;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c >= 0x80) {
      w += char(c);
    } else if (!w.empty()) {
      words.push_back(w);
      w.clear();
    }
  }
  if (!w.empty()) words.push_back(w);
  return words;
}

// The reader's text as the recording routines collected it, ANSI characters as UTF-8.
std::string ReaderText(const RecordingRoutines& rec) {
  std::string s;
  for (const SortnRecord& c : rec.Calls()) {
    if (c.id == SORTN_PUTCHAR || c.id == SORTN_PUTCHARX) {
      unsigned v = unsigned(std::stoi(c.text.substr(c.text.find(' ') + 1)));
      if (v < 0x80) {
        s += char(v);
      } else {
        s += char(0xC0 | v >> 6);
        s += char(0x80 | (v & 0x3F));
      }
    } else if (c.id == SORTN_PUTSPECIALCHARX) {
      int kind = std::stoi(c.text.substr(c.text.find(' ') + 1));
      if (kind == SOSPECIAL_HARDHYPHEN) s += '-';
      if (kind == SOSPECIAL_TAB || kind == SOSPECIAL_HARDSPACE) s += ' ';
    } else if (c.id == SORTN_PUTBREAK && c.text != "BREAK EOF") {
      s += '\n';
    }
  }
  return s;
}

TEST(RdWp5Sample, SameWordsAsWpd2text) {
  std::string sample = std::string(PLX_SAMPLES_DIR) + "/testWordPerfect_51_52.doc";
  if (FILE* f = std::fopen(sample.c_str(), "rb")) {
    std::fclose(f);
  } else {
    GTEST_SKIP() << "sample absent: testWordPerfect_51_52.doc";
  }
  PLX_REQUIRE_TOOLS("wpd2text");
  std::string expected;
  if (FILE* p = popen(("wpd2text '" + sample + "' 2>/dev/null").c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) expected.append(buf, n);
    pclose(p);
  }
  ASSERT_FALSE(expected.empty());
  ReaderDriver d(GetRtns());
  d.Rec().SplitStrings(true);
  ASSERT_EQ(d.Open(sample, FIID_WP51), VWERR_OK);
  d.Section();
  ASSERT_GT(d.ReadToEnd(), 0);
  std::vector<std::string> want = Words(expected), got = Words(ReaderText(d.Rec()));
  EXPECT_GT(want.size(), 10u);
  EXPECT_EQ(got, want);
}

}  // namespace
