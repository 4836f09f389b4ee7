// The WordPerfect 6.0 reader on byte images made by the builder, through its module's own entry
// points and the recording routines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <chunker.h>
#include <fileid.h>
#include <reader.h>
#include <windows.h>

#include "bytebuilder.h"
#include "rdwp6.h"
#include "reader_doc.h"
#include "reader_driver.h"
#include "recording_routines.h"
#include "spotcheck.h"
#include "test_env.h"
#include "wpbuilder.h"

namespace {

const ReaderModule kReader(PLX_BIN_DIR "/RDWP6.DLL");

class Doc : public ReaderDoc {
 public:
  explicit Doc(const ByteBuilder& bytes) : ReaderDoc(kReader, bytes, "TEST.WPD", FIID_WP60) {}
  explicit Doc(const Wp6Doc& doc) : Doc(doc.Build()) {}
};

// The default tab stops: every 720 twips from 720 to 12240 (the stop at 0 is not sent).
std::vector<std::string> DefaultTabs() {
  std::vector<std::string> v = {"STARTTABS"};
  for (int x = 720; x <= 12240; x += 720) v.push_back("TAB 1 32 32 " + std::to_string(x));
  v.push_back("ENDTABS");
  return v;
}

// What every read of a document that set nothing sends first.
std::vector<std::string> Preamble() {
  std::vector<std::string> v = {"HEIGHT 24", "FONTID 0"};
  for (auto& t : DefaultTabs()) v.push_back(t);
  for (const char* s : {"ALIGN 1", "SPACING 0 240 0 0", "MARGINS 1440 10800", "INDENTS 0 0 0"}) v.push_back(s);
  return v;
}

// The whole log of a read, after the section.
std::string ReadAll(Wp6Doc& d, const Wp6Codes& codes) {
  Doc doc(d.Body(codes));
  doc.Start();
  doc.ReadToEnd();
  return doc.Rec().Joined("; ");
}

std::string Body(const Wp6Codes& codes) {
  Doc doc(Wp6Doc().Body(codes));
  return ReadBody(doc, Preamble());
}

// Lines of a log without the tab stops (which every read and several codes send whole).
std::string WithoutTabs(const std::string& log) {
  std::string out;
  size_t at = 0;
  while (at <= log.size()) {
    size_t end = log.find("; ", at);
    if (end == std::string::npos) end = log.size();
    std::string line = log.substr(at, end - at);
    if (line.rfind("TAB ", 0) != 0 && line != "STARTTABS" && line != "ENDTABS") out += (out.empty() ? "" : "; ") + line;
    at = end + 2;
  }
  return out;
}

TEST(RdWp6Open, NamesKindProtectionAndInformation) {
  Doc doc(Wp6Doc().Body(Wp6Codes().Text("x")));
  ASSERT_EQ(doc.Open(), VWERR_OK);
  EXPECT_STREQ(doc.Info().name, "WordPerfect 6.0");
  EXPECT_EQ(doc.Info().kind, VWKIND_WP);
  EXPECT_EQ(doc.Info().charset, VWCHARSET_ANSI);
  EXPECT_EQ(doc.Driver().InfoWord(VWINFO_SAVESIZE), 1840);
  EXPECT_EQ(doc.Driver().InfoWord(VWINFO_FILTERLEVEL), 360);
  EXPECT_EQ(doc.Driver().InfoWord(VWINFO_STATICSIZE), 1417);
  EXPECT_NE(kReader.Export(1), nullptr);
  EXPECT_NE(kReader.Export(2), nullptr);
  Doc other(Wp6Doc().Body(Wp6Codes().Text("x")));
  EXPECT_EQ(other.Open(FIID_WP51), VWERR_NOTMINE);
  Doc locked(Wp6Doc().EncryptionKey(0x1234).Body(Wp6Codes().Text("x")));
  EXPECT_EQ(locked.Open(), VWERR_PROTECTED);
}

TEST(RdWp6Section, FaceNames) {
  struct Case {
    const char* face;
    const char* name;
  };
  const Case cases[] = {
      {"Arial Bold Italic", "Arial"}, {"Univers 55", "Univers"},     {"", "Courier"},
      {"Times New Roman", "Times New Roman"}, {"Helvetica Narrow", "Helvetica Narrow"},
      {"Roman 10cpi", "Roman"},       {"Bold", "Bold"},              {"Brush Bold", "Brush Bold"},
  };
  for (const Case& c : cases) {
    char out[40];
    Wp6FaceName(c.face, std::strlen(c.face), out, sizeof out);
    EXPECT_STREQ(out, c.name) << c.face;
  }
}

TEST(RdWp6Section, FontListThenFontPacketsAndInitialFont) {
  Wp6Doc d;
  d.Font("Times New Roman").Font("Arial Bold", 200, 0x01);
  uint16_t own = d.FontPacket("Courier New", 0, 0x02);
  d.InitialFont(own, 3600 * 12 / 72);
  Doc doc(d.Body(Wp6Codes().Text("x")));
  ASSERT_EQ(doc.Open(), VWERR_OK);
  doc.Driver().Section();
  EXPECT_EQ(doc.Rec().Joined("; "),
            "SECTIONTYPE 0; STARTFONTTABLE; FONT 0 1 \"Times New Roman\"; FONT 1 1 \"Arial\"; "
            "FONT 2 1 \"Courier New\"; ENDFONTTABLE");
  doc.Rec().Clear();
  doc.Driver().ReadToEnd();
  // The initial font's outline style is switched on, at its size in half points.
  EXPECT_EQ(JoinLog(doc.Rec().Log(), 0, 3), "ATTR 7 1; HEIGHT 24; FONTID 2");
}

TEST(RdWp6Codes, CharactersAndOneByteCodes) {
  struct Case {
    Wp6Codes codes;
    const char* log;
  };
  std::vector<Case> cases = {
      {Wp6Codes().Text("az"), "CHAR 97; CHAR 122"},
      {Wp6Codes().Byte(0x01).Byte(0x20), "CHAR 229; CHAR 223"},
      {Wp6Codes().Byte(0x80).Byte(0x81).Byte(0x84).Byte(0x82), "CHAR 32; SPECIAL 6 1; SPECIAL 7 1; SPECIAL 3 1"},
      {Wp6Codes().Text("a").HardReturn(), "CHAR 97; BREAK PARA"},
      {Wp6Codes().Byte(0x00).Byte(0x90).Byte(0xBA), ""},
      {Wp6Codes().ExtChar(1, 26), "CHAR 193"},
      {Wp6Codes().ExtChar(1, 28).ExtChar(1, 29).ExtChar(1, 34).ExtChar(1, 35), "CHAR 194; CHAR 226; CHAR 197; CHAR 229"},
      // Outside ANSI: through a face of the character set that has the character (family bits
      // 8-11), or the view's mark for a character none has; never another font's look-alike.
      {Wp6Codes().ExtChar(1, 152), "FONTNAME 514 \"Times New Roman CE\"; CHAR 163; FONTID 0"},
      {Wp6Codes().ExtChar(8, 3), "FONTNAME 1799 \"Symbol\"; CHAR 98; FONTID 0"},
      {Wp6Codes().ExtChar(10, 32), "FONTNAME 770 \"Times New Roman CYR\"; CHAR 207; FONTID 0"},
      {Wp6Codes().ExtChar(4, 33).ExtChar(4, 3).ExtChar(4, 31), "CHAR 150; CHAR 149; CHAR 148"},
      {Wp6Codes().ExtChar(1, 100), "SPECIAL 2 1"},
      {Wp6Codes().ExtChar(0, 65).ExtChar(12, 3), "CHAR 65; SPECIAL 2 1"},
      {Wp6Codes().Hidden(true).Text("h").Hidden(false).Text("v"), "CHARX 104 6; CHAR 118"},
      {Wp6Codes().Group(0xD4, 0x55, ByteBuilder(), {}, 0x40).Group(0xD0, 0x04, ByteBuilder(), {}, 0x40), ""},
      {Wp6Codes().Undo(0).Text("gone").Undo(0).Text("too").Undo(1).Undo(1).Text("k"), "CHAR 107"},
  };
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(Body(cases[i].codes), cases[i].log) << "case " << i;
}

TEST(RdWp6Codes, AttributesAgainstTheFontAndSizes) {
  struct Case {
    Wp6Codes codes;
    const char* log;
  };
  std::vector<Case> cases = {
      {Wp6Codes().AttrOn(12).AttrOn(12).Text("b").AttrOff(12), "ATTR 2 1; CHAR 98; ATTR 2 0"},
      {Wp6Codes().AttrOn(5).AttrOn(6).AttrOn(11).AttrOn(13), "ATTR 11 1; ATTR 10 1; ATTR 5 1; ATTR 12 1"},
      {Wp6Codes().AttrOn(14), "ATTR 13 1"},
      {Wp6Codes().UnderlineMode(1).AttrOn(14).UnderlineMode(0), "ATTR 4 1; ATTR 4 0; ATTR 13 1"},
      {Wp6Codes().AttrOn(0).AttrOn(4).AttrOff(4).AttrOff(0), "HEIGHT 48; HEIGHT 48; HEIGHT 48; HEIGHT 24"},
      {Wp6Codes().AttrOn(1).AttrOff(1).AttrOn(3), "HEIGHT 36; HEIGHT 24; HEIGHT 19"},
      {Wp6Codes().AttrOn(0x8C).AttrOn(10), ""},
      {Wp6Codes().FontSize(3600 * 18 / 72), "HEIGHT 36"},
  };
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(Body(cases[i].codes), cases[i].log) << "case " << i;
  // Bold from a bold font: the attribute code changes the bit but sends nothing.
  Wp6Doc d;
  d.Font("Arial", 0, 0x10).Font("Times");
  std::string log = ReadAll(d, Wp6Codes().AttrOn(12).Text("b").Font(1).AttrOff(12).Font(0));
  EXPECT_NE(log.find("ATTR 2 1; HEIGHT 24; FONTID 0"), std::string::npos) << log;
  EXPECT_NE(log.find("CHAR 98; FONTID 1; ATTR 2 0; FONTID 0; ATTR 2 1; BREAK EOF"), std::string::npos) << log;
}

TEST(RdWp6Codes, HardPagesAndStyles) {
  EXPECT_EQ(Body(Wp6Codes().Text("a").HardPage().Text("b")), "CHAR 97; BREAK PARA; SPECIAL 4 2; CHAR 98");
  EXPECT_EQ(Body(Wp6Codes().StyleOn().Text("s").HardPage().Group(0xD0, 0x09, ByteBuilder()).HardReturn().StyleOff()),
            "BREAK PARA; CHAR 115; SPECIAL 4 2");
  // A chunk that ends at a hard page begins with the hard page character.
  Doc doc(Wp6Doc().Body(Wp6Codes().Text("a").HardPage().Text("b")));
  doc.Start();
  doc.Rec().StopAtBreak(1);
  ASSERT_TRUE(doc.Driver().Read());
  doc.Rec().Clear();
  doc.Driver().ReadToEnd();
  EXPECT_EQ(doc.Rec().Log().front(), "SPECIAL 4 2");
}

TEST(RdWp6Format, TabsIndentsAndAlignment) {
  struct Case {
    Wp6Codes codes;
    const char* log;
  };
  std::vector<Case> cases = {
      // Leading tabs go out with the paragraph's first content.
      {Wp6Codes().Tab().Tab().Text("x"), "SPECIAL 1 1; SPECIAL 1 1; CHAR 120"},
      {Wp6Codes().Text("x").Tab(), "CHAR 120; SPECIAL 1 1"},
      // A back tab with no leading tab: a hanging first line.
      {Wp6Codes().Tab().Tab().BackTab().Text("x"), "SPECIAL 1 1; CHAR 120"},
      {Wp6Codes().LeftIndent(1200).BackTab().Text("x"), "INDENTS 1440 0 1440; INDENTS 1440 0 720; CHAR 120"},
      {Wp6Codes().Indent().Text("x"), "INDENTS 720 0 720; CHAR 120"},
      {Wp6Codes().Center().Text("c").HardReturn().Text("n"), "ALIGN 3; CHAR 99; BREAK PARA; ALIGN 1; CHAR 110"},
      {Wp6Codes().Justify(2).Justify(9), "ALIGN 3; ALIGN 1"},
      {Wp6Codes().Spacing(98304), "SPACING 0 240 0 120"},
      {Wp6Codes().LineHeight(0).LineHeight(300), "SPACING 2 240 0 0; SPACING 3 360 0 0"},
      {Wp6Codes().LeftMargin(1200).LeftMargin(2400), "MARGINS 1440 10800; INDENTS 0 0 0; MARGINS 1440 10800; INDENTS 1440 0 1440"},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    std::string log = WithoutTabs(Body(cases[i].codes));
    EXPECT_EQ(log.substr(0, std::strlen(cases[i].log)), std::string(cases[i].log)) << "case " << i << ": " << log;
  }
}

TEST(RdWp6Format, TabSets) {
  // Relative to a base of one inch; the trailing left stops every 720 go, a lone left stop stays.
  EXPECT_EQ(Body(Wp6Codes().TabSet(0, 0, {{0, 2400}, {1, 3600}, {3, 4800}, {0, 5400}, {0, 6000}})),
            "STARTTABS; TAB 1 32 32 1440; TAB 3 32 32 2880; TAB 4 46 32 4320; ENDTABS");
  EXPECT_EQ(Body(Wp6Codes().TabSet(0, 0, {{0x10, 3600}})), "STARTTABS; TAB 1 32 46 2880; ENDTABS");
  // A repeat entry copies the stop before it.
  EXPECT_EQ(Body(Wp6Codes().TabSet(0, 0, {{2, 2400}, {0x82, 1200}})),
            "STARTTABS; TAB 2 32 32 1440; TAB 2 32 32 2880; TAB 2 32 32 4320; ENDTABS");
}

TEST(RdWp6Format, PositionAdvancesAndGraphicsLines) {
  EXPECT_EQ(Body(Wp6Codes()
                     .Group(0xD4, 0x04, ByteBuilder().U8(1).Le16(1200))
                     .Group(0xD4, 0x05, ByteBuilder().U8(1).Le16(2400))
                     .Group(0xD4, 0x05, ByteBuilder().U8(0).Le16(600))),
            "POSITION 01000000A005000000000000; POSITION 0200000000000000A0050000; "
            "POSITION 000000000000000000000000");
  // A line from the left edge, above the top margin: its sizes in twips, black at full shade.
  Wp6Doc d;
  uint16_t line = d.LineStyle(-8, 12);
  ByteBuilder l;
  l.Repeat(0, 14).Le16(16).Le16(5).Le16(100).Repeat(0, 2).Le16(200).Le16(300).Le16(400).Repeat(0, 20);
  std::string log = ReadAll(d, Wp6Codes().Group(0xDF, 0x03, l, {line}));
  EXPECT_NE(log.find("LINE 03000000D8FAFFFF0000000000000000FF0068010000E0010000"), std::string::npos) << log;
}

TEST(RdWp6Tables, RowsCellsSpansAndBorders) {
  Wp6Doc d;
  uint16_t line = d.LineStyle(-8, 12, 1, 2, 3);
  Wp6Codes c;
  c.TableDef({line}).TableBegin().Column(1000).Column(1000).Column(1000, 0, 5);
  c.RowGroup({}, {Wp6Codes::CellSub(0x85, {2, 2})}).Text("span").CellGroup({}, {}).Text("3").Row().Cell().Cell();
  c.TableEnd();
  std::string log = ReadAll(d, c);
  // The span of two columns ends with two cell breaks; a decimal cell starts with its stop.
  EXPECT_NE(log.find("CHAR 115; CHAR 112; CHAR 97; CHAR 110; BREAK TABLECELL; BREAK TABLECELL; STARTTABS; TAB 4 46 32 600; ENDTABS; SPECIAL 1 1"),
            std::string::npos) << log;
  EXPECT_NE(log.find("ROWFORMAT 0 240 1 72 1 3"), std::string::npos) << log;
  EXPECT_NE(log.find("BREAK TABLEROW; ENDTABLE"), std::string::npos) << log;
  // First row: the first cell spans right and down; second row: the cell continues upwards.
  Doc doc(d.Body(c));
  doc.Start();
  doc.ReadToEnd();
  std::vector<uint16_t> merges;
  for (auto& call : doc.Rec().Calls())
    if (call.id == SORTN_PUTTABLECELLINFO) merges.push_back(uint16_t(call.data[2] | call.data[3] << 8));
  ASSERT_EQ(merges.size(), 6u);
  EXPECT_EQ(merges[0], 0x2 | 0x8);
  EXPECT_EQ(merges[1], 0x1 | 0x8);
  EXPECT_EQ(merges[3] & 0xC, 0x4);
  // A side with no line of its own takes the table's line style.
  const auto& first = *std::find_if(doc.Rec().Calls().begin(), doc.Rec().Calls().end(),
                                    [](const SortnRecord& r) { return r.id == SORTN_PUTTABLECELLINFO; });
  EXPECT_EQ(first.data[6] | first.data[7] << 8, 12);  // the left border's width
  EXPECT_EQ(first.data[8], 0);  // in the cell's own colour, which its row code gave it
}

TEST(RdWp6Tables, OneRowAndAChunkEndingAtTheTableEnd) {
  Wp6Doc d;
  uint16_t bottom = d.LineStyle(-7, 40);
  uint16_t set = d.Border({bottom}, 0x08);
  Wp6Codes c;
  c.TableDef({set}).TableBegin().Column(1000).Row().Text("a").TableEnd().Text("b");
  std::string log = WithoutTabs(ReadAll(d, c));
  // The end sends the only row's format, its cell with the set's bottom line (double, 40 wide),
  // the row break and the table end.
  EXPECT_NE(log.find("BEGINTABLE; INDENTS 0 0 0; CHAR 97; BREAK TABLECELL; ROWFORMAT 0 240 1 72 1 1; CELLINFO "
                     "B004000000000000000000000100000000000000010000000000000001002800000000000200; "
                     "BREAK TABLEROW; ENDTABLE"),
            std::string::npos)
      << log;
  // Stopped at that break, the next read begins by ending the table.
  Doc doc(d.Body(c));
  doc.Start();
  doc.Rec().StopAtBreak(2);
  ASSERT_TRUE(doc.Driver().Read());
  EXPECT_EQ(doc.Rec().Log().back(), "BREAK TABLEROW");
  doc.Rec().Clear();
  doc.Driver().ReadToEnd();
  EXPECT_EQ(doc.Rec().Log().front(), "ENDTABLE");
}

TEST(RdWp6Boxes, EmbeddedOleLinkedAndSized) {
  Wp6Doc d;
  uint16_t style = d.BoxStyle(2400, 0, 2400, 1200);
  uint16_t pic = d.Packet(0x6F, Wp6Doc::Wpg2(0, 0, 2000, 1000));
  uint16_t ole = d.Packet(0x70, ByteBuilder().Repeat(7, 100));
  uint16_t parent = d.Parent(pic, ole);
  uint16_t name = d.LinkedName(std::string(80, 'N'));
  uint16_t scaled = d.BoxStyle(1200, 1200, 1000, 500, 200, 200);
  Doc doc(d.Body(Wp6Codes().Box({style, parent}).Box({style, name}).Box({scaled, parent}).Box({parent})));
  doc.Start();
  doc.ReadToEnd();
  std::vector<CHGRAPHICOBJECT> boxes;
  for (auto& call : doc.Rec().Calls()) {
    if (call.id != SORTN_PUTGRAPHICOBJECT) continue;
    CHGRAPHICOBJECT o;
    std::memcpy(&o, call.data.data(), sizeof o);
    boxes.push_back(o);
  }
  ASSERT_EQ(boxes.size(), 3u);  // one prefix id names too little for a box
  EXPECT_EQ(boxes[0].sources, DWORD(SOGO_PICTURE | SOGO_OLE));
  EXPECT_EQ(boxes[0].formatId, 1527);
  EXPECT_EQ(boxes[0].shownWidth, 2880);
  EXPECT_EQ(boxes[0].shownHeight, 1440);  // half the width, as the picture's bounding box
  EXPECT_EQ(boxes[0].object.length, 36);
  EXPECT_EQ(boxes[1].picture.linked, 1);
  EXPECT_EQ(boxes[1].formatId, 0);
  EXPECT_EQ(std::string(boxes[1].picture.path), std::string(60, 'N'));
  // 200 %: the natural width doubles and each side crops half of it.
  EXPECT_EQ(boxes[2].naturalWidth, Wp6Twips(2000));
  EXPECT_EQ(boxes[2].crop[1], Wp6Twips(500));
  EXPECT_EQ(boxes[2].crop[3], Wp6Twips(500));
}

TEST(RdWp6Faults, MalformedStreamsBailOut) {
  std::vector<Wp6Codes> bad = {
      Wp6Codes().Text("a").Byte(0xFF),
      Wp6Codes().Text("a").GroupWithLength(0xD4, 0x1A, 0, ByteBuilder(), 0xD4),
      Wp6Codes().Text("a").GroupWithLength(0xD4, 0x1A, 5, ByteBuilder(), 0xD4),
      Wp6Codes().Text("a").GroupWithLength(0xD4, 0x1A, 12, ByteBuilder().Repeat(0, 4), 0xD5),
      Wp6Codes().Text("a").Byte(0xF2).Byte(12).Byte(0xF3),
      Wp6Codes().Text("a").Byte(0xD4).Byte(0x1A).Byte(0x40),
  };
  for (size_t i = 0; i < bad.size(); ++i) {
    Doc doc(Wp6Doc().Body(bad[i]));
    doc.Start();
    EXPECT_FALSE(doc.ReadToEnd()) << "case " << i;
    EXPECT_TRUE(doc.Driver().BailedOut()) << "case " << i;
  }
}

// How many lines of a log begin with a key.
size_t CountOf(const std::string& log, const std::string& key) {
  size_t n = 0;
  for (size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1)) ++n;
  return n;
}

TEST(RdWp6Faults, PrefixIdsPastTheIndexNameNothing) {
  Wp6Doc d;
  d.Font("Times").Font("Arial");
  uint16_t style = d.BoxStyle(1200, 1200, 1200, 1200);
  std::string log = ReadAll(d, Wp6Codes().Font(1, 0, {999}).Box({style, 999}).Text("x"));
  EXPECT_NE(log.find("FONTID 1"), std::string::npos) << log;  // the font number stands
  EXPECT_EQ(log.find("GRAPHIC"), std::string::npos) << log;   // no content packet
  EXPECT_NE(log.find("CHAR 120"), std::string::npos);
}

TEST(RdWp6Faults, SpansAndCellsStayInsideTheRow) {
  // A span of 127 columns in a row of two ends two cells, and the next cell is the last one.
  Wp6Codes c;
  c.TableDef({999}).TableBegin().Column(1000).Column(1000);
  c.RowGroup({999, 998, 997, 996, 995}, {Wp6Codes::CellSub(0x85, {127, 3})}).Text("x").Cell().Text("y");
  for (int i = 0; i < 70; ++i) c.Cell();
  c.TableEnd().Text("after");
  std::string log = Body(c);
  EXPECT_EQ(log.find("BREAK TABLECELL; BREAK TABLECELL; CHAR 121"), log.find("BREAK TABLECELL")) << log;
  EXPECT_NE(log.find("ROWFORMAT 0 240 1 72 1 2"), std::string::npos) << log;
  EXPECT_EQ(CountOf(log, "CELLINFO"), 2u);
  EXPECT_NE(log.find("CHAR 97; CHAR 102"), std::string::npos);
  // A 65th column definition has no effect.
  Wp6Codes wide;
  wide.TableDef().TableBegin();
  for (int i = 0; i < 70; ++i) wide.Column(100);
  wide.Row().Text("z").TableEnd();
  log = Body(wide);
  EXPECT_NE(log.find("ROWFORMAT 0 240 1 72 1 64"), std::string::npos) << log;
  EXPECT_EQ(CountOf(log, "CELLINFO"), 64u);
}

// The tab stops a block of one read sends, from its first STARTTABS (or its last) to ENDTABS.
std::string TabBlock(const std::vector<std::string>& log, bool last) {
  size_t from = log.size();
  for (size_t i = 0; i < log.size(); ++i)
    if (log[i] == "STARTTABS" && (last || from == log.size())) from = i;
  std::string out;
  for (size_t i = from; i < log.size() && log[i] != "ENDTABS"; ++i) out += log[i] + "; ";
  return out;
}

TEST(RdWp6Faults, TabSetsReadOnlyWhatIsHeldAndWholeAfterAStop) {
  // A count beyond the entries the group holds reads the entries there are.
  EXPECT_EQ(Body(Wp6Codes().TabSet(0, 0, {{0, 2400}}, 200).Text("x")),
            "STARTTABS; TAB 1 32 32 1440; ENDTABS; CHAR 120");
  // 60 entries (184 bytes): the read after a chunk boundary sends the same 50 stops.
  std::vector<std::pair<uint8_t, uint16_t>> entries;
  for (int i = 0; i < 60; ++i) entries.push_back({uint8_t(i % 2), uint16_t(600 * (i + 3))});
  Doc doc(Wp6Doc().Body(Wp6Codes().TabSet(0, 0, entries).Text("a").HardReturn().Text("b")));
  doc.Start();
  doc.Rec().StopAtBreak(1);
  ASSERT_TRUE(doc.Driver().Read());
  std::string first = TabBlock(doc.Rec().Log(), true);
  doc.Rec().Clear();
  doc.Driver().ReadToEnd();
  std::string again = TabBlock(doc.Rec().Log(), false);
  EXPECT_EQ(again, first);
  EXPECT_EQ(CountOf(first, "TAB "), 50u);
}

TEST(RdWp6Spot, ReplaysMatchAtEveryBreak) {
  Wp6Doc d;
  d.Font("Times New Roman").Font("Arial");
  for (size_t breaks : {1u, 3u, 7u}) {
    Doc again(d.Body(Wp6LongBody(60)));
    ASSERT_EQ(again.Open(), VWERR_OK);
    again.Driver().Section();
    EXPECT_EQ(ReplayDifference(again.Driver(), breaks), "") << breaks;
  }
}

}  // namespace

namespace {

// The sample: a centred bold heading at 18 points over body text at 12, in the face "Roman".
TEST(RdWp6Sample, HeadingBodyAndFace) {
  std::string sample = std::string(PLX_SAMPLES_DIR) + "/testWordPerfect_6_61.wpd";
  if (!std::filesystem::exists(sample)) GTEST_SKIP() << "sample absent";
  ReaderDriver d(kReader.GetRtns());
  ASSERT_EQ(d.Open(sample, FIID_WP60), VWERR_OK);
  d.Section();
  d.ReadToEnd();
  std::string log = d.Rec().Joined("; ");
  EXPECT_NE(log.find("FONT 0 1 \"Roman\""), std::string::npos);  // "Roman 10cpi", cut at the digit
  EXPECT_NE(log.find("ATTR 2 1; HEIGHT 36; FONTID 0; ALIGN 3; CHAR 83"), std::string::npos);
  EXPECT_NE(log.find("BREAK PARA; ALIGN 1; ATTR 2 0; HEIGHT 24; CHAR 83"), std::string::npos);
}

}  // namespace
