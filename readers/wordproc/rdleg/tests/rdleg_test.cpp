// The Legacy and WordStar for Windows reader on documents made by the builder, through its
// module's entry points and the recording routines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <chunker.h>
#include <fileid.h>
#include <reader.h>

#include "legbuilder.h"
#include "reader_doc.h"
#include "reader_driver.h"
#include "spotcheck.h"
#include "test_env.h"

namespace {

const ReaderModule kReader(PLX_BIN_DIR "/RDLEG.DLL");

class Doc : public ReaderDoc {
 public:
  explicit Doc(const ByteBuilder& bytes, int16_t id = FIID_LEGACY) : ReaderDoc(kReader, bytes, "TEST.LEG", id) {}
  explicit Doc(const LegDoc& doc, int16_t id = FIID_LEGACY) : Doc(doc.Build(), id) {}
};

// A document of one style (number 1, 24 point) and one story on one page.
LegDoc OneStory(const LegText& text, char kind = 'E', char version = '4') {
  LegDoc d(kind, version);
  d.Style(LegStyle{}).Story("0001", text).Page(LegPage{.items = {LegItem{.story = "0001"}}});
  return d;
}

// What every read of such a document sends first.
const std::vector<std::string> kPreamble = {
    "MARGINS 1440 15840", "INDENTS 0 0 0", "STARTTABS", "ENDTABS", "ALIGN 1",
    "HEIGHT 24",          "SPACING 2 0 0 0", "FONTID 0",
};

std::string Body(const LegDoc& d) {
  Doc doc(d);
  return ReadBody(doc, kPreamble);
}
std::string Body(const LegText& text) { return Body(OneStory(text)); }

// The whole log of a read, joined.
std::string ReadAll(Doc& doc) {
  doc.Start();
  doc.ReadToEnd();
  return doc.Rec().Joined("; ");
}

TEST(RdLegOpen, HeaderVariants) {
  struct Case {
    char kind, version;
    int16_t id;
    int16_t result;
    const char* name;
  };
  for (Case c : {Case{'E', '4', FIID_LEGACY, VWERR_OK, "Legacy"},
                 Case{'E', '3', FIID_LEGACY, VWERR_OK, "Legacy"},
                 Case{'V', '5', FIID_WORDSTARWIN, VWERR_OK, "WordStar for Windows"},
                 Case{'E', '4', FIID_WORDSTARWIN, VWERR_OK, "WordStar for Windows"},
                 Case{'V', '5', 1000, VWERR_OK, "Legacy"},
                 Case{'E', '5', FIID_LEGACY, VWERR_NOTMINE, "Legacy"},
                 Case{'V', '4', FIID_WORDSTARWIN, VWERR_NOTMINE, "WordStar for Windows"},
                 Case{'X', '4', FIID_LEGACY, VWERR_NOTMINE, "Legacy"}}) {
    Doc doc(OneStory(LegText().Text("x"), c.kind, c.version), c.id);
    EXPECT_EQ(doc.Open(), c.result) << c.kind << c.version;
    EXPECT_STREQ(doc.Info().name, c.name) << c.kind << c.version;
    EXPECT_EQ(doc.Info().charset, VWCHARSET_ANSI);
  }
}

TEST(RdLegOpen, InformationAndExports) {
  Doc doc(OneStory(LegText().Text("x")));
  ASSERT_EQ(doc.Open(), VWERR_OK);
  EXPECT_EQ(doc.Driver().InfoWord(VWINFO_SAVESIZE), 64);
  EXPECT_EQ(doc.Driver().InfoWord(VWINFO_STATICSIZE), 32);
  EXPECT_EQ(doc.Driver().InfoWord(VWINFO_SPECLEVEL), 350);
  EXPECT_EQ(doc.Driver().InfoWord(VWINFO_IDCOUNT), 2);
  EXPECT_NE(kReader.Export(1), nullptr);  // VWBLOCKOPEN
}

// Structures the open refuses; each case damages one field of a good document.
TEST(RdLegOpen, DamagedContainersAreRefused) {
  LegDoc base = OneStory(LegText().Text("x"));
  base.Build();
  size_t item1 = base.ItemAt(0, 1), item0 = base.ItemAt(0, 0);
  size_t firstPage = base.IndexAt("PAGES.!LG", 1);
  struct Case {
    const char* what;
    size_t at;
    int bytes;
    uint32_t value;
  };
  std::vector<Case> cases = {
      {"entry size 0", 15, 2, 0},
      {"pages index -1", 48, 2, 0xFFFF},
      {"pages index past the directory", 48, 2, 9},
      {"pages index names fonts", 48, 2, 1},
      {"fonts index -2", 104, 2, 0xFFFE},
      {"fonts index names pages", 104, 2, 0},
      {"first page -1", 50, 4, 0xFFFFFFFF},
      {"first page past the index", 50, 4, 7},
      {"first page empty", firstPage + 2, 4, 0xFFFFFFFF},
      {"directory size negative", 510, 2, 0x8000},
      {"item stream -3", item1 + 68, 2, 0xFFFD},
      {"item stream past the directory", item1 + 68, 2, 40},
      {"first item -2", item0 + 34, 2, 0xFFFE},
      {"first item not below the count", item0 + 34, 2, 2},
      {"next item -5", item1 + 30, 2, 0xFFFB},
      {"text item that cannot be read", item1 + 70, 4, 1},
      {"next page past the index", item0 + 28, 2, 5},
      {"next page -4", item0 + 28, 2, 0xFFFC},
  };
  for (const Case& c : cases) {
    ByteBuilder b = base.Build();
    if (c.bytes == 2)
      b.PatchLe16(c.at, uint16_t(c.value));
    else
      b.PatchLe32(c.at, c.value);
    if (c.at == item0 + 28) b.PatchLe16(item0 + 30, 0);  // not the last page
    Doc doc(b);
    EXPECT_EQ(doc.Open(), VWERR_NOTMINE) << c.what;
  }
  Doc good(base);
  EXPECT_EQ(good.Open(), VWERR_OK);
}

TEST(RdLegOpen, StylesAndStoriesItNeeds) {
  LegText t = LegText().Text("x");
  // No style sheet, or one without styles.
  EXPECT_EQ(Doc(LegDoc().NoStyles().Story("0001", t).Page(LegPage{.items = {LegItem{.story = "0001"}}})).Open(),
            VWERR_NOTMINE);
  EXPECT_EQ(Doc(LegDoc().Story("0001", t).Page(LegPage{.items = {LegItem{.story = "0001"}}})).Open(), VWERR_NOTMINE);
  EXPECT_EQ(Doc(LegDoc().Style(LegStyle{.length = 200}).Story("0001", t).Page(LegPage{.items = {LegItem{.story = "0001"}}}))
                .Open(),
            VWERR_NOTMINE);
  // A style past offset 65535 is not used.
  EXPECT_EQ(Doc(LegDoc().StylePadding(70000).Style(LegStyle{}).Story("0001", t).Page(LegPage{.items = {LegItem{.story = "0001"}}}))
                .Open(),
            VWERR_NOTMINE);
  EXPECT_EQ(Doc(LegDoc().StylePadding(60000).Style(LegStyle{}).Story("0001", t).Page(LegPage{.items = {LegItem{.story = "0001"}}}))
                .Open(),
            VWERR_OK);
  // No page holds a text item: none at all, or none that counts as text.
  EXPECT_EQ(Doc(LegDoc().Style(LegStyle{}).Story("0001", t).Page(LegPage{}).Page(LegPage{})).Open(), VWERR_NOTMINE);
  for (LegItem it : {LegItem{.kind = 3, .story = "0001"}, LegItem{.word18 = 0, .story = "0001"},
                     LegItem{.word66 = 1, .story = "0001"}, LegItem{.story = ""}}) {
    EXPECT_EQ(Doc(LegDoc().Style(LegStyle{}).Story("0001", t).Page(LegPage{.items = {it}})).Open(), VWERR_NOTMINE);
  }
  // Kind 2 and word 66 of 3 are text too; a story may be on a later page.
  EXPECT_EQ(Body(LegDoc().Style(LegStyle{}).Story("0001", t).Page(LegPage{}).Page(
                LegPage{.items = {LegItem{.kind = 3}, LegItem{.kind = 2, .word66 = 3, .story = "0001"}}})),
            "CHAR 120");
}

TEST(RdLegText, CharactersAndCodes) {
  struct Case {
    LegText text;
    const char* log;
  };
  std::vector<Case> cases = {
      {LegText().Text("Az"), "CHAR 65; CHAR 122"},
      {LegText().Text("a").Para().Text("b"), "CHAR 97; BREAK PARA; CHAR 98"},
      {LegText().Code(17).Code(16), "BREAK PARA; BREAK PARA"},
      {LegText().Code(9).Code(10).Code(11).Tab().Code(18),
       "SPECIAL 7 1; SPECIAL 3 1; SPECIAL 3 1; SPECIAL 1 1; SPECIAL 4 1"},
      {LegText().Code(15, {2}).Code(15, {0}).Code(19).Code(20), "SPECIAL 6 1; CHAR 32; CHAR 44; CHAR 46"},
      {LegText().Code(0).Code(12).Code(29).Code(7, {65, 66, 67}).Code(8).Code(21, {65, 65, 65, 65, 65})
           .Code(22).Code(26).Code(24).Code(27).Code(31, {65, 65}).Text("k"),
       "CHAR 107"},
      {LegText().Font(3).Text("f"), "FONTID 3; CHAR 102"},
      {LegText().Height(200).Text("h").Height(4).Height(-30), "HEIGHT 40; CHAR 104; HEIGHT 48; HEIGHT 48"},
      {LegText().Italic(2).Text("i").Italic(2).Italic(0), "ATTR 3 1; CHAR 105; ATTR 3 0"},
      {LegText().Bold().Bold(255, 255).Bold(0, 7), "ATTR 2 1; ATTR 2 0; ATTR 2 1"},
      {LegText().Strike(1).Strike(0), "ATTR 12 1; ATTR 12 0"},
      {LegText().Underline(2).Underline(3).Underline(3).Underline(2).Underline(0),
       "ATTR 4 1; ATTR 4 0; ATTR 5 1; ATTR 5 0; ATTR 4 1; ATTR 4 0"},
      // Superscript nests: two on and one off leave it on.
      {LegText().Script(0).Script(0).Script(0x81).Text("s").Script(0x81).Script(0x81),
       "ATTR 11 1; CHAR 115; ATTR 11 0"},
      {LegText().Script(1).Script(0x80).Script(0x80).Script(7), "ATTR 10 1; ATTR 10 0"},
      {LegText().Align(3).Text("c").Align(1).Align(1).Align(9), "ALIGN 3; CHAR 99; ALIGN 2"},
      // Skipped groups, nested, with codes inside whose operands hold the closing codes.
      {LegText().Text("a").Group(25, LegText().Text("no").Code(1, {25}).Group(30, LegText().Group(25, LegText().Text("x"))))
           .Text("b"),
       "CHAR 97; CHAR 98"},
  };
  for (const Case& c : cases) EXPECT_EQ(Body(c.text), c.log) << c.log;
}

TEST(RdLegText, AlignmentBackToTheStyleWaitsForText) {
  LegDoc right = LegDoc();
  right.Style(LegStyle{.byte57 = 0x10});  // the style is right-aligned
  right.Story("0001", LegText().Align(3).Text("a").Align(4)).Page(LegPage{.items = {LegItem{.story = "0001"}}});
  Doc d1(right);
  std::string log = ReadAll(d1);
  // Nothing follows the code: the style's alignment is never sent. Text that follows sends it
  // once it has started the paragraph's text.
  EXPECT_NE(log.find("ALIGN 3; CHAR 97; BREAK EOF"), std::string::npos) << log;

  LegDoc more = LegDoc();
  more.Style(LegStyle{.byte57 = 0x10});
  more.Story("0001", LegText().Align(3).Text("a").Align(4).Text("b").Para().Align(3).Align(4).Para().Text("c"))
      .Page(LegPage{.items = {LegItem{.story = "0001"}}});
  Doc d2(more);
  log = ReadAll(d2);
  EXPECT_NE(log.find("ALIGN 3; CHAR 97; CHAR 98; ALIGN 2; BREAK PARA; ALIGN 3; BREAK PARA; ALIGN 2; CHAR 99"),
            std::string::npos)
      << log;
}

LegDoc TwoStyles(const LegText& text) {
  LegDoc d;
  d.Style(LegStyle{.number = 1});
  d.Style(LegStyle{.number = 7, .height = 100, .lineSpacing = 120, .weight = 700, .byte31 = 0x12, .font = 2,
                   .byte57 = 0x30, .before = 10, .after = 20, .left = 30, .right = 40, .first = 50,
                   .tabs = {{100, 0x12}, {200, 0x23}, {300, 0}, {400, 0x04}, {500, 0x11}}});
  d.Story("0001", text).Page(LegPage{.items = {LegItem{.story = "0001"}}});
  return d;
}

const char kStyle7[] =
    "INDENTS 60 80 100; STARTTABS; TAB 2 46 46 200; TAB 3 46 95 400; TAB 4 46 0 800; TAB 1 46 46 1000; "
    "ENDTABS; ALIGN 3; ATTR 2 1; ATTR 3 1; ATTR 4 1; FONTID 2; SPACING 2 240 20 40";

TEST(RdLegStyles, StyleCodesBeforeWithinAndAfterText) {
  // Before any character: at once.
  EXPECT_EQ(Body(TwoStyles(LegText().Text("a").Para().Style(7).Text("b"))),
            std::string("CHAR 97; BREAK PARA; ") + kStyle7 + "; CHAR 98");
  // Within a paragraph before any character (after a code that is no text).
  EXPECT_EQ(Body(TwoStyles(LegText().Text("a").Para().Font(1).Style(7).Text("b"))),
            std::string("CHAR 97; BREAK PARA; FONTID 1; ") + kStyle7 + "; CHAR 98");
  // After a character: at the next paragraph's start.
  EXPECT_EQ(Body(TwoStyles(LegText().Text("a").Style(7).Text("b").Para().Text("c"))),
            std::string("CHAR 97; CHAR 98; BREAK PARA; ") + kStyle7 + "; CHAR 99");
  // A style with no record, or the current one, changes nothing.
  EXPECT_EQ(Body(TwoStyles(LegText().Text("a").Style(9).Style(1).Text("b"))), "CHAR 97; CHAR 98");
}

TEST(RdLegStyles, StyleCodeAtTheStartAndHeaderDefault) {
  // A style code at the text's start is taken at open: the first read sends its formatting.
  Doc start(TwoStyles(LegText().Style(7).Text("b")));
  std::string log = ReadAll(start);
  EXPECT_EQ(log.find("MARGINS 1440 15840; INDENTS 60 80 100"), 0u) << log;
  EXPECT_NE(log.find("ALIGN 3; ATTR 2 1; ATTR 3 1; ATTR 4 1; HEIGHT 24; SPACING 2 240 20 40; FONTID 0; CHAR 98"),
            std::string::npos)
      << log;
  // Header byte 271 names the default style when a style has that number.
  Doc byHeader(TwoStyles(LegText().Text("b")).DefaultStyle(7));
  log = ReadAll(byHeader);
  EXPECT_EQ(log.find("MARGINS 1440 15840; INDENTS 60 80 100"), 0u) << log;
  Doc missing(TwoStyles(LegText().Text("b")).DefaultStyle(9));
  log = ReadAll(missing);
  EXPECT_EQ(log.find("MARGINS 1440 15840; INDENTS 0 0 0"), 0u) << log;
}

TEST(RdLegStyles, LocalAttributesSurviveAStyleChange) {
  // Bold taken over by a code keeps its bit from before the change to a bold style: it stays
  // on, and a second toggle turns it off although the style is bold. Italic and underline,
  // not taken over, follow the new style; back to the style, bold is the style's.
  EXPECT_EQ(Body(TwoStyles(LegText().Bold().Text("a").Para().Style(7).Text("b").Bold().Text("c").Bold(255, 255).Text("d"))),
            "ATTR 2 1; CHAR 97; BREAK PARA; INDENTS 60 80 100; STARTTABS; TAB 2 46 46 200; TAB 3 46 95 400; "
            "TAB 4 46 0 800; TAB 1 46 46 1000; ENDTABS; ALIGN 3; ATTR 3 1; ATTR 4 1; FONTID 2; "
            "SPACING 2 240 20 40; CHAR 98; ATTR 2 0; CHAR 99; ATTR 2 1; CHAR 100");
}

TEST(RdLegLayout, MarginsFromThePageLayout) {
  LegDoc d = OneStory(LegText().Text("x"));
  d.Layout(1000, 500).PageWidth(12240);
  Doc doc(d);
  EXPECT_EQ(ReadAll(doc).substr(0, 18), "MARGINS 2000 23480");
}

TEST(RdLegSection, FontTable) {
  struct Case {
    LegDoc doc;
    const char* log;
  };
  std::string long40(40, 'L');
  std::vector<Case> cases;
  cases.push_back({OneStory(LegText().Text("x")).Fonts({"Courier", long40, "Arial"}),
                   "FONT 0 1 \"Courier\"; FONT 1 1 \"LLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL\"; FONT 2 1 \"Arial\""});
  // An empty name takes no id; an offset of 0 after the first ends the list.
  cases.push_back({OneStory(LegText().Text("x")).FontRecords({0, 6, 7, 0, 14}, ByteBuilder().CStr("Roman").CStr("").CStr("Swiss").CStr("Late")),
                   "FONT 0 1 \"Roman\"; FONT 1 1 \"Swiss\""});
  // An offsets record shorter than its header has no fonts.
  cases.push_back({OneStory(LegText().Text("x")).Fonts({"Courier"}).FontOffsetsLength(4), ""});
  for (Case& c : cases) {
    Doc doc(c.doc);
    ASSERT_EQ(doc.Open(), VWERR_OK);
    doc.Driver().Section();
    std::string log = doc.Rec().Joined("; ");
    std::string want = std::string("SECTIONTYPE 0; STARTFONTTABLE; ") + c.log + (*c.log ? "; " : "") + "ENDFONTTABLE";
    EXPECT_EQ(log, want);
    // The section leaves the input where the text starts.
    doc.Rec().Clear();
    doc.Driver().ReadToEnd();
    EXPECT_EQ(doc.Rec().PlainText(), "x");
  }
}

TEST(RdLegStories, RecordsAndChains) {
  auto doc = [](std::vector<LegRecord> recs) {
    LegDoc d;
    d.Style(LegStyle{}).Story("0001", std::move(recs)).Page(LegPage{.items = {LegItem{.story = "0001"}}});
    return d;
  };
  // Empty records are passed over; a code's bytes run on into the next record.
  EXPECT_EQ(Body(doc({LegRecord{LegText().Text("a")}, LegRecord{LegText()}, LegRecord{LegText().Byte(2).Byte(200)},
                      LegRecord{LegText()}, LegRecord{LegText().Byte(0).Byte(0).Text("b")}})),
            "CHAR 97; HEIGHT 40; CHAR 98");
  // The chain in any order of entries, found from its first entry in use.
  EXPECT_EQ(Body(doc({LegRecord{LegText().Text("a"), 5}, LegRecord{LegText().Text("b"), 2}, LegRecord{LegText().Text("c"), 7}})),
            "CHAR 97; CHAR 98; CHAR 99");
  // A next index below 0 ends the chain.
  EXPECT_EQ(Body(doc({LegRecord{LegText().Text("a"), 0, SHRT_MIN, -3}, LegRecord{LegText().Text("b")}})), "CHAR 97");
  // A text length past the file ends the story at the end of the file.
  EXPECT_EQ(Body(doc({LegRecord{LegText().Text("a"), 0, SHRT_MIN, SHRT_MIN, 30000}})), "CHAR 97");
}

TEST(RdLegStories, PagesInOrderAndAtMost256Stories) {
  LegDoc d;
  d.Style(LegStyle{}).Story("0001", LegText().Text("a")).Story("0002", LegText().Text("b"));
  d.Page(LegPage{.items = {LegItem{.story = "0002"}, LegItem{.kind = 0}, LegItem{.story = "0001"}}});
  d.Page(LegPage{}).Page(LegPage{.items = {LegItem{.story = "0002"}}});
  EXPECT_EQ(Body(d), "CHAR 98; BREAK PARA; CHAR 97; BREAK PARA; CHAR 98");

  LegDoc many;
  many.Style(LegStyle{}).Story("0001", LegText().Text("s"));
  LegPage page;
  page.items.assign(300, LegItem{.story = "0001"});
  many.Page(page);
  Doc doc(many);
  doc.Start();
  ASSERT_TRUE(doc.ReadToEnd());
  std::string want;
  for (int i = 0; i < 256; ++i) want += i ? "\ns" : "s";
  EXPECT_EQ(doc.Rec().PlainText(), want);
  EXPECT_EQ(doc.Rec().LastBreak(), SOBREAK_EOF);
}

// Faults met while reading end it with bail-out 2; none hangs.
TEST(RdLegFaults, DamageWhileReadingBailsOut) {
  LegDoc base;
  base.Style(LegStyle{}).Story("0001", LegText().Text("a")).Story("0002", LegText().Text("b"));
  base.Page(LegPage{.items = {LegItem{.story = "0001"}}}).Page(LegPage{.items = {LegItem{.kind = 0}, LegItem{.story = "0002"}}});
  base.Build();
  size_t p2 = base.ItemAt(1, 0), p2i1 = base.ItemAt(1, 1), p2i2 = base.ItemAt(1, 2);
  size_t rec1 = base.IndexAt("WORK0002.!LG", 1);
  struct Case {
    const char* what;
    std::vector<std::pair<size_t, uint16_t>> patches;
  };
  std::vector<Case> cases = {
      {"page chain loop", {{p2 + 28, 2}, {p2 + 30, 0}, {p2i1 + 30, 0xFFFF}, {p2 + 34, 1}, {p2i1 + 10, 0}}},
      {"item chain loop", {{p2i1 + 30, 1}, {p2i1 + 10, 0}}},
      {"item number -2", {{p2i1 + 30, 0xFFFE}, {p2i1 + 10, 0}}},
      {"stream index -1", {{p2i1 + 68, 0xFFFF}}},
      {"record chain loop", {{rec1 + 14, 1}, {rec1 + 12, 1}}},
      {"record past the stream", {{rec1 + 6, 4000}}},
      {"no record in use", {{rec1 + 2, 0xFFFF}, {rec1 + 4, 0xFFFF}}},
      {"not a text stream", {{p2i2 + 68, 2}}},
      {"text item that cannot be read", {{p2i2 + 72, 1}}},
  };
  for (const Case& c : cases) {
    ByteBuilder b = base.Build();
    for (auto [at, v] : c.patches) b.PatchLe16(at, v);
    Doc doc(b);
    doc.Start();
    EXPECT_FALSE(doc.ReadToEnd()) << c.what;
    EXPECT_TRUE(doc.Driver().BailedOut()) << c.what;
    EXPECT_EQ(doc.Driver().BailOutCode(), 2) << c.what;
    EXPECT_EQ(doc.Rec().PlainText(), "a") << c.what;
  }
}

TEST(RdLegFaults, ChainLoopsAtOpenAreRefused) {
  LegDoc base = OneStory(LegText().Text("a"));
  base.Build();
  size_t rec1 = base.IndexAt("WORK0001.!LG", 1);
  size_t p1 = base.ItemAt(0, 0), i1 = base.ItemAt(0, 1);
  for (auto patches : std::vector<std::vector<std::pair<size_t, uint16_t>>>{
           {{rec1 + 14, 1}, {rec1 + 12, 1}},                              // a record names itself
           {{rec1 + 12, 1}},                                               // backwards onto itself
           {{i1 + 10, 0}, {i1 + 30, 1}},                                   // an item names itself
           {{i1 + 10, 0}, {p1 + 28, 1}, {p1 + 30, 0}}}) {                  // a page names itself
    ByteBuilder b = base.Build();
    for (auto [at, v] : patches) b.PatchLe16(at, v);
    EXPECT_EQ(Doc(b).Open(), VWERR_NOTMINE);
  }
}

TEST(RdLegFaults, DeepAndOpenGroupsEnd) {
  // Groups nested 24000 deep, over records of at most 32767 bytes.
  std::vector<LegRecord> records;
  for (int r = 0; r < 4; ++r) {
    LegText t;
    for (int i = 0; i < 6000; ++i) t.Code(i % 2 ? 30 : 25);
    records.push_back(LegRecord{t});
  }
  for (int r = 0; r < 4; ++r) {
    LegText t;
    for (int i = 6000; i-- > 0;) t.Code(i % 2 ? 30 : 25);
    records.push_back(LegRecord{t});
  }
  records.push_back(LegRecord{LegText().Text("z")});
  LegDoc deep;
  deep.Style(LegStyle{}).Story("0001", records).Page(LegPage{.items = {LegItem{.story = "0001"}}});
  EXPECT_EQ(Body(deep), "CHAR 122");
  EXPECT_EQ(Body(LegText().Text("a").Code(25).Code(30).Text("never closed")), "CHAR 97");
}

TEST(RdLegSpot, ReadsRebuildFromTheirSpots) {
  LegDoc d = TwoStyles(LegText());
  LegText t;
  for (int i = 0; i < 40; ++i) {
    if (i % 7 == 0) t.Style(i % 14 ? 7 : 1);
    t.Text("p" + std::to_string(i)).Bold().Script(0).Text("x");
    if (i % 5 == 0) t.Align(4);
    t.Para();
  }
  LegDoc many;
  many.Style(LegStyle{.number = 1}).Style(LegStyle{.number = 7, .weight = 700, .byte57 = 0x20});
  many.Story("0001", {LegRecord{t}, LegRecord{LegText().Text("tail")}}).Story("0002", t);
  many.Page(LegPage{.items = {LegItem{.story = "0001"}}}).Page(LegPage{.items = {LegItem{.story = "0002"}}});
  for (size_t breaks : {1, 2, 3}) {
    Doc doc(many);
    ASSERT_EQ(doc.Open(), VWERR_OK);
    doc.Driver().Section();
    EXPECT_EQ(ReplayDifference(doc.Driver(), breaks), "") << breaks;
  }
}

TEST(RdLegSpot, AttributesTakenOverKeepTheirBitAcrossARestart) {
  // Bold toggled off in a bold style stays off in a plain one (its bit is kept, and toggled):
  // a read resumed after the style change must find the kept bit in the spot.
  LegDoc d;
  d.Style(LegStyle{.number = 1}).Style(LegStyle{.number = 2, .weight = 700});
  d.Story("0001", LegText().Style(2).Bold().Text("a").Para().Style(1).Text("b").Para().Text("c").Para().Text("d"));
  d.Page(LegPage{.items = {LegItem{.story = "0001"}}});
  Doc straight(d);
  straight.Start();
  straight.ReadToEnd();
  std::vector<std::string> want = ContentOf(straight.Rec().Log(), {"CHAR", "ATTR", "BREAK"});
  EXPECT_EQ(JoinLog(want, 0, want.size()), "ATTR 2 1; ATTR 2 0; CHAR 97; BREAK PARA; CHAR 98; BREAK PARA; CHAR 99; BREAK PARA; CHAR 100; BREAK EOF");
  for (size_t stop : {1, 2, 3}) {
    Doc resumed(d);
    resumed.Start();
    std::vector<std::string> got = ContentOf(StopAndResume(resumed.Driver(), stop), {"CHAR", "ATTR 2 1", "BREAK"});
    std::vector<std::string> on = ContentOf(want, {"CHAR", "ATTR 2 1", "BREAK"});
    EXPECT_EQ(got, on) << stop;
  }
}

}  // namespace
