// The Ami Pro reader on documents made by the builder and on the sample, through its module's
// own entry points and the recording routines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <chunker.h>
#include <fileid.h>
#include <reader.h>

#include "amibuilder.h"
#include "rdami.h"
#include "bytebuilder.h"
#include "reader_doc.h"
#include "reader_driver.h"
#include "recording_routines.h"
#include "test_env.h"

namespace {

// One module serves every test here; the documents opened on it are separate.
const ReaderModule kReader(PLX_BIN_DIR "/RDAMI.DLL");

// A document held in memory and given to the reader under a fixed file name. The file id can be
// chosen, since one module answers for several kinds.
class Doc : public ReaderDoc {
 public:
  explicit Doc(const std::string& bytes, int16_t id = FIID_AMIPRO)
      : ReaderDoc(kReader, ByteBuilder().Str(bytes), "TEST.SAM", id) {}
  explicit Doc(const AmiBuilder& b, int16_t id = FIID_AMIPRO) : Doc(b.Bytes(), id) {}
};

// A body style without a face name and a layout without stops: applying the style sends
// nothing, so a case's log is what its text alone gives.
AmiBuilder Plain() {
  AmiBuilder b;
  // The margins 1440 and 10800 here are the ones kPreamble expects; change them together.
  b.Style("Body Text", {.face = ""}).Layout("Standard", 1440, 10800, {});
  return b;
}

// The calls sent before the first character of a Plain document. Body hands them to ReadBody, so
// its expected logs hold only what comes after them.
const std::vector<std::string> kPreamble = {"MARGINS 1440 10800", "INDENTS 0 0 0", "ALIGN 1",
                                            "SPACING 1 240 0 0", "STARTTABS", "ENDTABS", "HEIGHT 24"};

// The builder is taken by value, so the added text does not reach the caller's copy. A test that
// has put its text in the builder already passes an empty string.
std::string Body(const std::string& text, AmiBuilder b = Plain()) {
  Doc doc(b.Text(text));
  doc.Start();
  return ReadBody(doc, kPreamble);
}

// The whole log, preamble included, for tests about what styles and layouts send. Calls are joined
// with "; ", and the searches below rely on that separator.
std::string WholeLog(const AmiBuilder& b) {
  Doc doc(b);
  doc.Start();
  EXPECT_TRUE(doc.ReadToEnd());
  return doc.Rec().Joined("; ");
}

// The same document is opened under three file ids; only the name given back differs. The numbers
// at the end are written out so that a change to the module's answers shows here.
TEST(RdAmiOpen, NamesKindAndInformation) {
  const struct {
    int16_t id;
    const char* name;
  } cases[] = {{FIID_AMIPRO, "Ami Professional"}, {FIID_AMI, "Ami"}, {FIID_PROWRITEPLUS, "Professional Write PLUS"}};
  for (const auto& c : cases) {
    Doc doc(Plain().Text("x"), c.id);
    ASSERT_EQ(doc.Open(), VWERR_OK);
    EXPECT_STREQ(doc.Info().name, c.name);
    EXPECT_EQ(doc.Info().kind, VWKIND_WP);
    EXPECT_EQ(doc.Info().charset, VWCHARSET_ANSI);
  }
  Doc doc(Plain().Text("x"));
  ASSERT_EQ(doc.Open(), VWERR_OK);
  EXPECT_EQ(doc.Driver().InfoWord(VWINFO_SAVESIZE), 53);
  EXPECT_EQ(doc.Driver().InfoWord(VWINFO_IDCOUNT), 3);
  EXPECT_EQ(doc.Driver().InfoWord(VWINFO_IDS), 1057);
}

TEST(RdAmiOpen, RefusesEncryptedAndTruncatedFiles) {
  const struct {
    const char* name;
    std::string bytes;
    // The result of the open alone; no text is read in these cases. "[edoc]" on a line ended by CR
    // LF is what a header needs, while a layout or "[frmlay]" may be absent.
    int16_t result;
  } cases[] = {
      {"encrypted", "[encrypt]\r\n[edoc]\r\nx>\r\n", VWERR_PROTECTED},
      {"encrypt and more on the line", "[encrypt]xyz\r\n[edoc]\r\n", VWERR_PROTECTED},
      {"no [edoc] in the style pass", "[ver]\r\n\t4\r\n[tag]\r\n\tBody Text\r\n", VWERR_BADFILE},
      {"no [edoc] after a layout", "[ver]\r\n[lay]\r\n\tStandard\r\n\t[rght]\r\n\t\t1\r\n", VWERR_BADFILE},
      {"no [edoc] after a frame", "[ver]\r\n[frm]\r\n\t\t1\r\n", VWERR_BADFILE},
      {"empty file", "", VWERR_BADFILE},
      {"a bare LF ends no line", "[ver]\n[edoc]\nx", VWERR_BADFILE},
      {"[edoc] before any layout", "[ver]\r\n[edoc]\r\nx>\r\n", VWERR_OK},
      {"a frame before any layout and no [frmlay]", AmiBuilder().Frame({}).Text("x").Bytes(), VWERR_OK},
  };
  for (const auto& c : cases) {
    Doc doc(c.bytes);
    EXPECT_EQ(doc.Open(), c.result) << c.name;
  }
}

// A header whose "[edoc]" comes before any layout keeps the margins 1440 and 10800; the text
// starts right after "[edoc]".
TEST(RdAmiOpen, EdocBeforeAnyLayout) {
  // The text is "ab" and the file ends it with ">", so the log must show the full preamble, two
  // characters and the end.
  Doc doc(std::string("[ver]\r\n[edoc]\r\nab>\r\n"));
  doc.Start();
  ASSERT_TRUE(doc.ReadToEnd());
  EXPECT_EQ(doc.Rec().Joined("; "),
            "MARGINS 1440 10800; INDENTS 0 0 0; ALIGN 1; SPACING 1 240 0 0; STARTTABS; ENDTABS; "
            "HEIGHT 24; CHAR 97; CHAR 98; BREAK EOF");
}

// Each case is a document of its own, so no state passes from one to the next. Some of the values
// can be worked out: "</!>" is 33 + 64 = 97, "<*a>" is 97 - 32 = 65, and the size 240 in a font
// code comes out as HEIGHT 24, in half points.
TEST(RdAmiText, LineEndsCharactersAndCodes) {
  const struct {
    const char* name;
    // Held as a string and not a pointer because one case has a NUL inside its text. Its length is
    // given in the table, and the "b" after the NUL must not appear.
    std::string text;
    // A ruler stop is a pair of type and position. Type 16385 is 0x4001: the low part is the plain
    // type 1, and the high bit shows up as leader 45.
    const char* log;
  } cases[] = {
      {"a single line end inside a paragraph is dropped", "He\r\nwo\r\n\r\n",
       "CHAR 72; CHAR 101; CHAR 119; CHAR 111; BREAK PARA"},
      {"an empty line is an empty paragraph", "\r\na", "BREAK PARA; CHAR 97"},
      {"a CR without LF is dropped", "a\rb", "CHAR 97; CHAR 98"},
      {"tab", "\t", "SPECIAL 1 1"},
      {"@@ is @", "@@x", "CHAR 64; CHAR 120"},
      {"@ after content is a character", "a@b", "CHAR 97; CHAR 64; CHAR 98"},
      {"<< and >>", "<<>>", "CHAR 60; CHAR 62"},
      {"bold on, text, off; again while on gives nothing", "<+!>a<+!><-!>",
       "ATTR 2 1; CHAR 97; ATTR 2 0"},
      {"italic, superscript, all capitals", "<+\"><+&><++>", "ATTR 3 1; ATTR 11 1; ATTR 9 1"},
      {"<+ > goes plain", "<+#><+)><+ >", "ATTR 4 1; ATTR 5 1; ATTR 4 0; ATTR 5 0"},
      {"\\ i is e acute", "<\\i>", "CHAR 233"},
      {"\\ 0x7F is 255", "<\\\x7f>", "CHARX 255 1"},
      {"/ grave is a hard space", "</`>", "SPECIAL 6 1"},
      {"/ other adds 64", "</!>", "CHAR 97"},
      {"* * is a hard line", "<**>", "SPECIAL 5 1"},
      {"* 7 is an optional hyphen", "<*7>", "SPECIAL 3 1"},
      {"* other less 32", "<*a>", "CHAR 65"},
      {"; and one byte give >", "<;>", "CHAR 62"},
      {"[ and one byte give [", "<[>", "CHAR 91"},
      {"centred, and left at the paragraph's end", "<+B>a\r\n\r\nb",
       "ALIGN 3; CHAR 97; BREAK PARA; ALIGN 1; CHAR 98"},
      {"left clears the pending alignment", "<+A><+@>a\r\n\r\n", "ALIGN 2; ALIGN 1; CHAR 97; BREAK PARA"},
      {"indents", "<:I100,200,300,400>", "INDENTS 400 400 300"},
      {"spacing +-2", "<:S+-2>", "SPACING 2 360 0 0"},
      {"spacing +480", "<:S+480>", "SPACING 3 480 0 0"},
      {"spacing with no +", "<:S+-3><:S>", "SPACING 2 480 0 0; SPACING 1 240 0 0"},
      {"font size then the style's font", "<:f240>", "HEIGHT 24; FONTNAME 4113 \"\""},
      {"font by name", "<:f360,1Arial,0,0,0>x", "HEIGHT 36; FONTNAME 4113 \"Arial\"; CHAR 120"},
      {"font size, then no face", "<:f200,,x>", "HEIGHT 20"},
      {"date and page number", "<:D1,2><:P>", "SPECIAL 9 1; SPECIAL 8 1"},
      {"unknown codes are skipped, nested ones too", "<:x1<a>2>z<y>w<:F<b>>v", "CHAR 122; CHAR 119; CHAR 118"},
      {"note", "<:N5,<x>text>y", "CHAR 121"},
      {"<:> is nothing", "<:>a", "CHAR 97"},
      {"page break", "<+B><:S+-2><:p>",
       "ALIGN 3; SPACING 2 360 0 0; SPECIAL 4 2; ALIGN 1; SPACING 1 240 0 0"},
      {"ruler reset", "<:R>", "STARTTABS; TAB 1 0 32 2160; TAB 1 0 32 3600; TAB 1 0 32 5040; "
                              "TAB 1 0 32 6480; TAB 1 0 32 7920; ENDTABS"},
      {"ruler stops: types and leaders", "<:R1,4,2,100,3,200,4,300,16385,400>",
       "STARTTABS; TAB 3 0 32 100; TAB 2 0 32 200; TAB 4 46 32 300; TAB 1 0 45 400; ENDTABS"},
      {"a ruler code ends at another byte", "<:Rx", "CHAR 120"},
      {"a byte 0 ends the text", std::string("a\0b", 3), "CHAR 97"},
  };
  for (const auto& c : cases) EXPECT_EQ(Body(c.text), c.log) << c.name;
}

// A ruler holding more stops than the record keeps the first 30; the pairs after them are read
// and dropped, so what follows the code is text again.
TEST(RdAmiText, RulerWithMoreThanThirtyStops) {
  // The count says 37 and 37 pairs follow, at 100, 200 and so on to 3700, so the 30th stop is at
  // 3000 and the first dropped one at 3100.
  std::string code = "<:R1,37";
  for (int i = 1; i <= 37; i++) code += ",1," + std::to_string(i * 100);
  std::string log = Body(code + ">z");
  size_t stops = 0;
  // The blank after TAB keeps STARTTABS and ENDTABS out of the count. STARTTABS comes first, so a
  // stop has a separator before it.
  for (size_t at = log.find("; TAB "); at != std::string::npos; at = log.find("; TAB ", at + 1)) stops++;
  EXPECT_EQ(stops, 30u) << log;
  // ENDTABS directly after the stop at 3000, then the "z", shows that the seven extra pairs were
  // read and not taken as text.
  EXPECT_NE(log.find("TAB 1 0 32 3000; ENDTABS; CHAR 122"), std::string::npos) << log;
  EXPECT_EQ(log.find("3100"), std::string::npos);
}

TEST(RdAmiText, PageBreakWithLayoutName) {
  AmiBuilder b;
  b.Style("Body Text", {.face = ""}).Layout("Standard", 1440, 10800, {});
  b.Layout("Wide", 720, 11520, {{1, 1000}});
  // The name has 14 characters, the length to which a longer name in the text is cut.
  b.Layout("WideWideWideWi", 360, 9000, {});
  // The new layout is sent before the page break, so the page that follows already has it. The
  // "<x>" inside the code is skipped and does not become part of the name.
  EXPECT_EQ(Body("<:p<x>Wide>a", b), "MARGINS 720 11520; INDENTS 0 0 0; ALIGN 1; SPACING 1 240 0 0; STARTTABS; "
                                     "TAB 1 0 32 1000; ENDTABS; SPECIAL 4 2; CHAR 97");
  // A name of 20 characters keeps the first 14.
  EXPECT_EQ(Body("<:p<x>WideWideWideWideWide>a", b),
            "MARGINS 360 9000; INDENTS 0 0 0; ALIGN 1; SPACING 1 240 0 0; STARTTABS; ENDTABS; SPECIAL 4 2; CHAR 97");
}

TEST(RdAmiStyles, StylesFromTheOpenAndTheLazySearch) {
  AmiBuilder b;
  b.Style("Body Text", {.face = "Courier", .size = 200, .fontFlags = 0x4003});
  // The style font sizes are ten times the half points in the log: 360 gives HEIGHT 36. Indents
  // 100, 50 and 20 give 100 + 20 = 120 first and 100 + 50 = 150 last.
  b.Style("Heading", {.face = "Arial", .size = 360, .fontFlags = 0x1, .alignFlags = 4 | 0x10, .indentA = 100,
                      .indentB = 50, .indentC = 20, .spacingFlags = 0, .spacing = 300, .before = 40, .after = 60});
  // Differs from the first style only in the case of one letter, to show that names are compared
  // with case.
  b.Style("Body text", {.face = "Other"});
  b.Layout("Standard", 1440, 10800, {});
  // Four paragraphs: the body style, two styles named in the text, and a name that no style has.
  b.Text("a\r\n\r\n@Heading@b\r\n\r\n@Body text@c\r\n\r\n@Missing@d");
  std::string log = WholeLog(b);
  // BodyText: bold italic (first 0x01, 0x02), family 0x12, 20 half points.
  const char* body = "ATTR 2 1; ATTR 3 1; HEIGHT 20; FONTNAME 4114 \"Courier\"";
  // Only differences from the style before are sent. Both styles are bold, so there is no ATTR 2
  // here, while the italic of the body style is switched off.
  const char* heading =
      "ATTR 3 0; HEIGHT 36; FONTNAME 4113 \"Arial\"; INDENTS 120 100 150; ALIGN 3; SPACING 3 300 40 60";
  EXPECT_NE(log.find(std::string(body) + "; CHAR 97; BREAK PARA; " + heading + "; CHAR 98"), std::string::npos)
      << log;
  // "Body text" with a lower-case t is a style of its own.
  EXPECT_NE(log.find("FONTNAME 4113 \"Other\"; INDENTS 0 0 0; ALIGN 1; SPACING 1 240 0 0; CHAR 99"), std::string::npos)
      << log;
  // A name found nowhere changes nothing: the next paragraph keeps the last format.
  EXPECT_NE(log.find("BREAK PARA; CHAR 100"), std::string::npos) << log;
}

TEST(RdAmiStyles, AFortyFirstStyleIsReadButNotKept) {
  AmiBuilder b;
  b.Style("Body Text", {.face = ""});
  // With "Body Text" these make 41 styles. S38 is the 40th and the last one kept; S39 is the one
  // too many.
  for (int i = 0; i < 40; i++) b.Style("S" + std::to_string(i), {.face = "F" + std::to_string(i)});
  b.Layout("Standard", 1440, 10800, {});
  std::string text;
  for (int i = 0; i < 40; i++) text += "@S" + std::to_string(i) + "@x\r\n\r\n";
  std::string log = Body(text, b);
  // F38 and F39 stand on either side of the limit, so a limit that is off by one fails one of the
  // two checks.
  EXPECT_NE(log.find("FONTNAME 4113 \"F38\""), std::string::npos);
  EXPECT_EQ(log.find("FONTNAME 4113 \"F39\""), std::string::npos);
}

TEST(RdAmiStyles, NoStyleLoadedAtOpenSkipsNames) {
  AmiBuilder b;
  b.Style("Heading", {.face = "Arial"}).Layout("Standard", 1440, 10800, {});
  // There is no body style in this header, so the name in the text is passed over without a
  // search, and the Arial of the style does not appear.
  EXPECT_EQ(Body("@Heading@x", b), "CHAR 120");
}

// Every scan of a damaged header ends at the end of the input, and the lines are read with a
// terminated buffer.
TEST(RdAmiFaults, DamagedHeadersEnd) {
  const std::string head = "[ver]\r\n[tag]\r\n\tBody Text\r\n";
  const char* cases[] = {
      "[fnt]\r\n\tArial",           // face name to the end
      "[fnt]\r\n\tArial\r\n240",    // number to the end
      "[nfmt]\r\n1\r\n1\r\n1\r\n",  // characters below 14 to the end
      "[nfmt]\r\n1\r\n1\r\n1\r\n\t\t<",
      "[algn]\r\n",
      "[lay]",
  };
  // These headers have no "[edoc]", so the open must give up at the end of the input. A scan that
  // missed the end would hang here instead of failing.
  for (const char* tail : cases) {
    Doc doc(head + tail);
    EXPECT_EQ(doc.Open(), VWERR_BADFILE) << tail;
  }
  // A line cut by the end of the input compares as what it holds, not as a stale "[edoc]".
  Doc doc(std::string("[edoc]\r\n[ed"));
  // The "[edoc]" of the first line ends the header, so the cut "[ed" is only text after it.
  ASSERT_EQ(doc.Open(), VWERR_OK);
  Doc cut(std::string("[ver]\r\n[edoc]"));
  // The same word without its line end does not count, since the input stops before the line is
  // complete.
  EXPECT_EQ(cut.Open(), VWERR_BADFILE);
}

TEST(RdAmiFaults, LazySearchAndLayoutLookupEndAtTheEnd) {
  // Named styles and layouts that a header cut before its text never holds.
  AmiBuilder b = Plain();
  // The same missing style is named twice, so the search runs to the end of the header and has to
  // bring the stream back to the text more than once.
  b.Text("@Nowhere@a<:pNowhere>b\r\n\r\n@Nowhere@c");
  // The page break is still sent when its layout is not found; only the margins and stops are left
  // out.
  EXPECT_EQ(Body("", b), "CHAR 97; SPECIAL 4 2; CHAR 98; BREAK PARA; CHAR 99");
}

TEST(RdAmiSample, FactsOfTheSample) {
  std::string path = std::string(PLX_SAMPLES_DIR) + "/testAmiPro30.sam";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "sample absent";
  ReaderDriver d(kReader.GetRtns());
  // The sample is opened from its path through a plain driver, as Doc takes only bytes.
  ASSERT_EQ(d.Open(path, FIID_AMIPRO), VWERR_OK);
  d.Section();
  ASSERT_GT(d.ReadToEnd(), 0);
  std::vector<std::string> log = d.Rec().Log();
  std::string all = d.Rec().Joined("; ");
  // Its "Standard" layout.
  EXPECT_EQ(log[1], "MARGINS 1416 10488");
  // The first ruler code: its first 30 of 37 stops.
  size_t ruler = all.find("STARTTABS; TAB 1 0 32 282; TAB 1 0 32 846; TAB 1 0 32 1416;");
  ASSERT_NE(ruler, std::string::npos) << all;
  size_t rulerEnd = all.find("ENDTABS", ruler);
  std::string stops = all.substr(ruler, rulerEnd - ruler);
  // Thirty stops and the STARTTABS before them each end in a semicolon, which makes 31.
  EXPECT_EQ(std::count(stops.begin(), stops.end(), ';'), 31);
  // The 30th stop is at 16710, and the next one in the file, at 17274, must be dropped.
  EXPECT_NE(stops.find("TAB 1 0 32 16710; "), std::string::npos);
  EXPECT_EQ(stops.find("17274"), std::string::npos);
  EXPECT_NE(all.find("HEIGHT 24; FONTNAME 4113 \"Roman 10cpi\""), std::string::npos);
  std::string text = d.Rec().PlainText();
  const std::string sentence = "Sluwe Sjaantje sloeg de slome slager";
  // The line ends after the codes give empty paragraphs; "TOC 1" holds the sentence;
  // one "Body Text" paragraph holds it with a full stop 11 times, joined across line ends.
  std::string body;
  // The trailing blank belongs to the expected text: after the last full stop the paragraph ends
  // with one as well.
  for (int i = 0; i < 11; i++) body += sentence + ". ";
  EXPECT_EQ(text, "\n\n\n" + sentence + "\n\n" + body) << text;
  // The style of the second paragraph was read from the header when the text named it.
  const AMIPROC* p = VwProc<AMIPROC>(d.Proc());
  ASSERT_NE(p, nullptr);
  // One style comes from the open and the other from the search when the text named it. Names are
  // kept without their blanks, so "TOC 1" becomes "TOC1".
  ASSERT_EQ(p->work.styleCount, 2);
  EXPECT_STREQ(p->work.styles[p->work.bodyText].name, "BodyText");
  EXPECT_STREQ(p->work.styles[1].name, "TOC1");
}

}  // namespace

namespace {

// A document with one table in frame 3, which is why the texts below use "<:t3>". Height 300,
// width 1440 and gap 100 give rows of 300 with a half gap of 50 and cells of 1540 wherever a case
// sets nothing else.
AmiBuilder TableDoc(int rows, int cols, const std::string& cells, const std::string& text,
                    const std::vector<std::vector<int>>& widths = {}, const std::vector<std::vector<int>>& heights = {}) {
  AmiBuilder b = Plain();
  b.Frame({.id = 3}).Table(rows, cols, 300, 1440, 100, 0, widths, heights, cells);
  b.Text(text);
  return b;
}


// A CELLINFO line as "CELL width merge left/right/top/bottom", each border width:style.
std::string Decoded(const std::string& log) {
  // Text between the cell records is copied unchanged, so the result can be compared with a whole
  // log.
  std::string out;
  size_t at = 0;
  for (;;) {
    size_t c = log.find("CELLINFO ", at);
    out += log.substr(at, c == std::string::npos ? std::string::npos : c - at);
    if (c == std::string::npos) return out;
    // A record is 38 bytes, or 76 hex digits: the width at byte 0, the merge bits at 2, and four
    // borders of 8 bytes each from byte 6.
    std::string hex = log.substr(c + 9, 76);
    // Words are stored low byte first, so the second pair of digits goes in front: "0406" is read
    // as 0x0604, which is 1540.
    auto word = [&](int byte) { return std::stoi(hex.substr(byte * 2 + 2, 2) + hex.substr(byte * 2, 2), nullptr, 16); };
    out += "CELL " + std::to_string(word(0)) + " " + std::to_string(word(2));
    for (int b = 0; b < 4; b++)
      out += (b ? "/" : " ") + std::to_string(word(6 + 8 * b)) + ":" + std::to_string(word(6 + 8 * b + 6));
    at = c + 9 + 76;
  }
}

using B = AmiBuilder;

TEST(RdAmiTables, CellsRowsAndBreaks) {
  // A cell whose border word is 0 has type 0 on its four sides, and AmiBorder gives that width 0
  // and style 1.
  const std::string none = "0:1/0:1/0:1/0:1";
  const struct {
    const char* name;
    int rows, cols;
    // Built from cell lines: row, column, flags, rows down, columns across, border word and text.
    // A null text makes a cell without any, which still gets its break.
    std::string cells;
    // Rows of index, width and gap, and of index and height. An index outside the table, such as
    // column 5 of 2, must change nothing.
    std::vector<std::vector<int>> widths, heights;
    // An empty log means that the code starts no table. The calls for the word "after" are added
    // below, so each case also checks that reading returns to the place behind the table code.
    std::string log;
  } cases[] = {
      {"2 x 2 with an empty cell", 2, 2,
       B::CellLine(0, 0, 0, 1, 1, 0, "a") + B::CellLine(0, 1, 0, 1, 1, 0, "b") + B::CellLine(1, 0, 0, 1, 1, 0, nullptr) +
           B::CellLine(1, 1, 0, 1, 1, 0, "d"),
       {}, {},
       "BEGINTABLE; CHAR 97; BREAK TABLECELL; CHAR 98; ROWFORMAT 0 300 3 50 1 2; CELL 1540 0 " + none +
           "; CELL 1540 0 " + none + "; BREAK TABLECELL; BREAK TABLEROW; BREAK TABLECELL; CHAR 100; "
           "ROWFORMAT 0 300 3 50 1 2; CELL 1540 0 " + none + "; CELL 1540 0 " + none +
           "; BREAK TABLECELL; BREAK TABLEROW; ENDTABLE"},
      {"a span over three columns", 1, 3, B::CellLine(0, 0, 0x100, 1, 3, 0x4321, "s"), {}, {},
       // The covered cells have no text, so their cell breaks follow at once.
       "BEGINTABLE; CHAR 115; BREAK TABLECELL; BREAK TABLECELL; ROWFORMAT 0 300 3 50 1 3; "
       "CELL 1540 2 10:0/20:0/40:0/80:0; CELL 1540 3 0:1/0:1/40:0/80:0; CELL 1540 1 0:1/20:0/40:0/80:0; "
       "BREAK TABLECELL; BREAK TABLEROW; ENDTABLE"},
      {"a vertical merge: the covered cell has no text", 2, 1,
       B::CellLine(0, 0, 0x100, 2, 1, 0x4321, "v") + B::CellLine(1, 0, 0, 1, 1, 0, "hidden"), {}, {},
       "BEGINTABLE; CHAR 118; ROWFORMAT 0 300 3 50 1 1; CELL 1540 8 10:0/20:0/40:0/80:0; BREAK TABLECELL; "
       "BREAK TABLEROW; ROWFORMAT 0 300 3 50 1 1; CELL 1540 4 0:1/0:1/0:1/0:1; BREAK TABLECELL; BREAK TABLEROW; "
       "ENDTABLE"},
      {"border nibbles: every line type", 1, 4,
       B::CellLine(0, 0, 0, 1, 1, 0x4321, "a") + B::CellLine(0, 1, 0, 1, 1, 0x8765, "b") +
           B::CellLine(0, 2, 0, 1, 1, 0xCBA9, "c") + B::CellLine(0, 3, 0x8000, 1, 1, 0x000D, "d"),
       {}, {},
       "BEGINTABLE; CHAR 97; BREAK TABLECELL; CHAR 98; BREAK TABLECELL; CHAR 99; BREAK TABLECELL; CHAR 100; "
       "ROWFORMAT 0 300 3 50 1 4; CELL 1540 0 10:0/20:0/40:0/80:0; CELL 1540 0 120:0/160:0/240:0/60:2; "
       "CELL 1540 0 120:2/60:2/120:2/120:2; CELL 1540 0 " + none + "; BREAK TABLECELL; BREAK TABLEROW; ENDTABLE"},
      {"widths, gaps and heights; lines outside the table are ignored", 2, 2,
       B::CellLine(0, 0, 0, 1, 1, 0, "a") + B::CellLine(1, 1, 0, 1, 1, 0, "b"), {{0, 2000, 200}, {5, 1, 1}},
       {{1, 900}, {7, 1}},
       "BEGINTABLE; CHAR 97; BREAK TABLECELL; ROWFORMAT 0 300 3 100 1 2; CELL 2200 0 " + none + "; CELL 1540 0 " + none +
           "; BREAK TABLECELL; BREAK TABLEROW; BREAK TABLECELL; CHAR 98; ROWFORMAT 0 900 3 100 1 2; CELL 2200 0 " +
           none + "; CELL 1540 0 " + none + "; BREAK TABLECELL; BREAK TABLEROW; ENDTABLE"},
      {"an empty table ends after its rows", 1, 2, "", {}, {},
       "BEGINTABLE; BREAK TABLECELL; ROWFORMAT 0 300 3 50 1 2; CELL 1540 0 " + none + "; CELL 1540 0 " + none +
           "; BREAK TABLECELL; BREAK TABLEROW; ENDTABLE"},
      {"a table without columns is no table", 2, 0, "", {}, {}, ""},
      {"negative counts are no table", -2, -3, "", {}, {}, ""},
      {"a table code inside a cell is no table", 1, 1, B::CellLine(0, 0, 0, 1, 1, 0, "<:t3>\r\nin"), {}, {},
       "BEGINTABLE; CHAR 105; CHAR 110; ROWFORMAT 0 300 3 50 1 1; CELL 1540 0 " + none +
           "; BREAK TABLECELL; BREAK TABLEROW; ENDTABLE"},
  };
  for (const auto& c : cases) {
    std::string log = Decoded(Body("<:t3>\r\nafter", TableDoc(c.rows, c.cols, c.cells, "", c.widths, c.heights)));
    // These are the letters of "after". When the table is refused they must be the whole log,
    // without even a BEGINTABLE.
    std::string want = c.log.empty() ? "CHAR 97; CHAR 102; CHAR 116; CHAR 101; CHAR 114"
                                     : c.log + "; CHAR 97; CHAR 102; CHAR 116; CHAR 101; CHAR 114";
    EXPECT_EQ(log, want) << c.name;
  }
}

// The "x" before the code makes the paragraph break come before BEGINTABLE. Inside the table the
// "Table Text" style takes over, and its Arial is sent ahead of the first cell's text.
TEST(RdAmiTables, ParagraphBeforeTheTableAndTableText) {
  AmiBuilder b;
  b.Style("Body Text", {.face = ""}).Style("Table Text", {.face = "Arial"}).Layout("Standard", 1440, 10800, {});
  // The cell holds two paragraphs: the single line end joins "a" and "b", and the empty line
  // separates "c". The last table flag, 1, turns the third value of ROWFORMAT from 3 into 2.
  b.Frame({.id = 3}).Table(1, 1, 300, 1440, 100, 1, {}, {}, B::CellLine(0, 0, 0, 1, 1, 0, "a\r\nb\r\n\r\nc"));
  EXPECT_EQ(Decoded(Body("x<:t3>\r\ny", b)),
            "CHAR 120; BREAK PARA; BEGINTABLE; FONTNAME 4113 \"Arial\"; CHAR 97; CHAR 98; BREAK PARA; CHAR 99; "
            "ROWFORMAT 0 300 2 50 1 1; CELL 1540 0 0:1/0:1/0:1/0:1; BREAK TABLECELL; BREAK TABLEROW; ENDTABLE; "
            "CHAR 121");
}

// A table larger than the open saw (its "[tbl]" follows no table frame) grows the arrays; a frame
// id that names no frame is no table.
TEST(RdAmiFaults, TablesTheOpenDidNotSee) {
  AmiBuilder b = Plain();
  // Flag 1 is not that of a table frame, so the open does not record this table, and the frame's
  // position stays at its own record.
  b.Frame({.id = 3, .flags = 1}).Table(1, 1, 300, 1440, 0, 0, {}, {}, "");
  b.Frame({.id = 4}).Table(1, 1, 300, 1440, 0, 0, {}, {}, B::CellLine(0, 0, 0, 1, 1, 0, "a"));
  // Frame 3 is a picture frame: its table is read from the frame's own values.
  std::string log = Body("<:t4>\r\n<:t9>\r\n<:t3>\r\nz", b);
  // The first 25 characters, up to the start of ROWFORMAT, are enough to show that the proper
  // table was read first.
  EXPECT_EQ(log.substr(0, 25), "BEGINTABLE; CHAR 97; ROWF") << log;
  EXPECT_NE(log.find("ENDTABLE"), std::string::npos);
  EXPECT_NE(log.find("CHAR 122"), std::string::npos) << log;
}

// Reads that stop at every other break, inside cells and between rows, rebuild the same from
// their spots; some of them start inside the table.
TEST(RdAmiTables, ChunksThatStartInsideATable) {
  std::string cells;
  for (int r = 0; r < 6; r++) {
    // An empty line inside the cell gives a paragraph break there, so some reads stop in the
    // middle of a cell.
    cells += B::CellLine(r, 0, 0, 1, 1, 0, "a\r\n\r\nb");
    // Odd rows have a span over columns 1 and 2; even rows leave column 1 empty and have a number
    // in column 2. Stops so fall on covered, empty and number cells.
    if (r % 2) cells += B::CellLine(r, 1, 0x100, 1, 2, 0x11, "wide");
    else cells += B::CellLine(r, 2, 0, 1, 1, 0, "12.50");
  }
  AmiBuilder b = TableDoc(6, 3, cells, "x\r\n\r\ny<:t3>\r\nafter\r\n\r\nend");
  Doc doc(b);
  ReaderDriver& d = doc.Driver();
  ASSERT_EQ(doc.Open(), VWERR_OK);
  d.Section();
  // Each pass stops at its second break and keeps the calls it made and the spot it started from.
  std::vector<ReaderPass> passes = d.ReadPasses(2);
  ASSERT_TRUE(d.Rec().SawEnd());
  // Stopping changes nothing in what is read: a read that stopped inside a cell goes on there.
  Doc whole(b);
  whole.Start();
  ASSERT_TRUE(whole.ReadToEnd());
  // (Every read sends its page layout first: only the text, breaks and table calls count.)
  auto counts = [](const std::string& t) {
    for (const char* k : {"CHAR", "BREAK", "BEGINTABLE", "ENDTABLE", "ROWFORMAT", "CELLINFO"})
      if (t.rfind(k, 0) == 0) return true;
    return false;
  };
  std::string stopped, read;
  for (const ReaderPass& pass : passes)
    for (const SortnRecord& call : pass.calls)
      if (counts(call.text)) stopped += call.text + "; ";
  for (const std::string& t : whole.Rec().Log())
    if (counts(t)) read += t + "; ";
  // Calls lost or sent twice at a stop, such as a cell or row break, show up as a difference here.
  EXPECT_EQ(stopped, read);
  int inside = 0;
  for (const ReaderPass& pass : passes) {
    AMISPOT spot;
    ASSERT_GE(pass.spot.size(), sizeof spot);
    // The reader's spot is at the front of the saved bytes. It is copied out because those bytes
    // need not be aligned for the struct.
    std::memcpy(&spot, pass.spot.data(), sizeof spot);
    // A nonzero return position means that the spot was saved while a table was being read.
    if (spot.tableReturn) inside++;
  }
  // Guards the test itself: without passes that start inside the table the replay below would
  // prove little.
  EXPECT_GT(inside, 3);
  ASSERT_TRUE(d.Reopen());
  // Replaying from last to first means that a pass cannot lean on what the pass before it left in
  // the reader; it must load the table again from its spot.
  for (size_t i = passes.size(); i-- > 0;) {
    ReaderPass again = d.Replay(passes[i]);
    // The counts are asserted first, as the loop below uses one index for both lists.
    ASSERT_EQ(again.calls.size(), passes[i].calls.size()) << "pass " << i;
    for (size_t k = 0; k < again.calls.size(); ++k)
      ASSERT_EQ(again.calls[k].text, passes[i].calls[k].text) << "pass " << i << " call " << k;
  }
}

// The texts go through AmiPutNumber, with the kind and flags taken from the "TableText" style.
// Those that are no numbers must come out unchanged, with no character lost or doubled at the
// start.
TEST(RdAmiTables, NumberCells) {
  const struct {
    const char* name;
    // Flag 0x100 puts the symbol before the digits, 0x20 the minus after them, and 0x40 adds
    // brackets; 0x60 is the last two together.
    int kind, flags;
    std::string text;
    const char* shown;
  } cases[] = {
      {"kind 1 drops trailing zeros", 1, 0, "1.500", "1.5"},
      {"kind 1 drops a bare point", 1, 0, "12.000", "12"},
      {"kind 3, symbol first, minus", 3, 0x100, "-12.50", "-$12.50"},
      {"kind 3, symbol after", 3, 0, "7", "7$"},
      {"kind 3 with the symbol written", 3, 0x100, "$7", "$7"},
      {"minus in brackets", 1, 0x60, "-3", "(3-)"},
      {"kind 4 adds a percent", 4, 0, "50", "50%"},
      {"two points are no number", 1, 0, "1.2.3", "1.2.3"},
      {"a letter makes it text", 1, 0, "1.50 kg", "1.50 kg"},
      {"kind 2 is never a number", 2, 0, "1.500", "1.500"},
  };
  for (const auto& c : cases) {
    AmiBuilder b;
    b.Style("Body Text", {.face = ""}).Style("TableText", {.face = "", .numFlags = c.flags, .numKind = c.kind});
    b.Layout("Standard", 1440, 10800, {});
    b.Frame({.id = 3}).Table(1, 1, 300, 1440, 0, 0, {}, {}, B::CellLine(0, 0, 0, 1, 1, 0, c.text.c_str()));
    Doc doc(b.Text("<:t3>\r\n"));
    doc.Start();
    ASSERT_TRUE(doc.ReadToEnd());
    // The plain text is compared, so breaks and formats around the cell do not matter here.
    EXPECT_EQ(doc.Rec().PlainText(), c.shown) << c.name;
  }
}

}  // namespace

namespace {

// The fields of a GRAPHIC line that a picture sets.
std::string Graphic(const std::string& log) {
  // Takes the first picture in the log, or "none" when there is none, which is what the cases
  // without output expect.
  size_t at = log.find("GRAPHIC ");
  if (at == std::string::npos) return "none";
  // The 388 bytes of the record are read by their offsets, so a change to its layout has to be
  // followed in the numbers below.
  std::string hex = log.substr(at + 8, 776);
  auto byte = [&](int i) { return std::stoul(hex.substr(i * 2, 2), nullptr, 16); };
  auto word = [&](int i) { return int(byte(i) | byte(i + 1) << 8); };
  // The two words are joined unsigned and then made signed, so that a negative crop such as -1440
  // is printed as one.
  auto lng = [&](int i) { return int32_t(uint32_t(word(i)) | uint32_t(word(i + 2)) << 16); };
  // Sizes are printed height first: a frame 5760 wide and 2880 high appears as 2880x5760.
  std::string s = "fmt " + std::to_string(word(10)) + " src " + std::to_string(lng(6)) + " nat " +
                  std::to_string(lng(12)) + "x" + std::to_string(lng(16)) + " crop";
  for (int i = 0; i < 4; i++) s += " " + std::to_string(lng(20 + 4 * i));
  s += " shown " + std::to_string(lng(36)) + "x" + std::to_string(lng(40)) + " borders";
  for (int i = 0; i < 4; i++) s += " " + std::to_string(word(44 + 8 * i)) + ":" + std::to_string(word(50 + 8 * i));
  s += " A " + std::to_string(lng(226)) + "," + std::to_string(lng(230)) + " B " + std::to_string(lng(380)) + "," +
       std::to_string(lng(384));
  // The path is printed only for a linked picture, and is read up to its NUL.
  if (word(80)) {
    s += " link ";
    for (int i = 82; byte(i); i++) s += char(byte(i));
  }
  return s;
}

// Each case has one frame, one picture and one object line. The object is found by number and the
// frame by the id in the text, so either can be made to miss.
TEST(RdAmiPictures, ObjectsFramesAndCrops) {
  const struct {
    const char* name;
    AmiFrameDef frame;
    // The picture's flags, size and offsets. In the crop case the offset 2880 of 11520, on a frame
    // 5760 wide, gives 5760 * 2880 / 11520 = 1440, printed as the second crop with a minus.
    int flags, width, height, ox, oy;
    // Number, name, two pairs of offset and length, and a link path. Zero offsets give a picture
    // only when a path follows.
    std::string object;
    const char* shown;
  } cases[] = {
      {"bmp: format 1500, source A at the first two values", {.id = 5, .flags = 1, .objectNumber = 2}, 0, 5760, 2880, 0, 0,
       "2,pic.bmp,100,200,0,0,", "fmt 1500 src 1 nat 2880x5760 crop 0 0 0 0 shown 2880x5760 borders 0:0 0:0 0:0 0:0 A 100,200 B 0,0"},
      {"wmf", {.id = 5, .flags = 1, .objectNumber = 2}, 0, 5760, 2880, 0, 0, "2,pic.WMF,100,200,0,0,",
       "fmt 5000 src 1 nat 2880x5760 crop 0 0 0 0 shown 2880x5760 borders 0:0 0:0 0:0 0:0 A 100,200 B 0,0"},
      {"tgf: format 0", {.id = 5, .flags = 1, .objectNumber = 2}, 0, 5760, 2880, 0, 0, "2,pic.tgf,100,200,0,0,",
       "fmt 0 src 1 nat 2880x5760 crop 0 0 0 0 shown 2880x5760 borders 0:0 0:0 0:0 0:0 A 100,200 B 0,0"},
      {"ole with two ranges: flags 3, the stream first, the picture last", {.id = 5, .flags = 2, .objectNumber = 2}, 0,
       5760, 2880, 0, 0, "2,obj.ole,100,200,300,400,",
       "fmt 5002 src 3 nat 2880x5760 crop 0 0 0 0 shown 2880x5760 borders 0:0 0:0 0:0 0:0 A 300,400 B 100,200"},
      {"20 twips narrower than its frame: the frame's width, no right crop", {.id = 5, .flags = 1, .objectNumber = 2}, 0,
       5740, 2880, 0, 0, "2,pic.bmp,100,200,0,0,",
       "fmt 1500 src 1 nat 2880x5760 crop 0 0 0 0 shown 2880x5760 borders 0:0 0:0 0:0 0:0 A 100,200 B 0,0"},
      {"crops from the offsets", {.id = 5, .flags = 1, .objectNumber = 2, .p = 1, .q = 1}, 0, 11520, 5760, 2880, 1440,
       "2,pic.bmp,100,200,0,0,",
       "fmt 1500 src 1 nat 2880x5760 crop 720 -1440 720 4320 shown 2880x5760 borders 0:0 0:0 0:0 0:0 A 100,200 B 0,0"},
      {"all borders", {.id = 5, .flags = 1, .lineFlags = 1, .lineType = 9, .objectNumber = 2}, 0, 5760, 2880, 0, 0,
       "2,pic.pcx,100,200,0,0,",
       "fmt 1502 src 1 nat 2880x5760 crop 0 0 0 0 shown 2880x5760 borders 120:2 120:2 120:2 120:2 A 100,200 B 0,0"},
      {"left and right borders", {.id = 5, .flags = 1, .lineFlags = 0x06, .lineType = 2, .objectNumber = 2}, 0, 5760,
       2880, 0, 0, "2,pic.sdw,100,200,0,0,",
       "fmt 1511 src 1 nat 2880x5760 crop 0 0 0 0 shown 2880x5760 borders 20:0 0:0 0:0 20:0 A 100,200 B 0,0"},
      {"a linked picture", {.id = 5, .flags = 1, .objectNumber = 2}, 0, 5760, 2880, 0, 0, "2,pic.pcx,0,0,0,0,C:\\PIC.PCX",
       "fmt 0 src 1 nat 2880x5760 crop 0 0 0 0 shown 2880x5760 borders 0:0 0:0 0:0 0:0 A 0,0 B 0,0 link C:\\PIC.PCX"},
      {"no size: the frame's, with the offsets cropped", {.id = 5, .flags = 1, .objectNumber = 2}, 0x10, 0, 0, 576, 0,
       "2,pic.bmp,100,200,0,0,",
       "fmt 1500 src 1 nat 2880x5760 crop 0 -576 0 576 shown 2880x5760 borders 0:0 0:0 0:0 0:0 A 100,200 B 0,0"},
      {"no offsets and no link path: nothing", {.id = 5, .flags = 1, .objectNumber = 2}, 0, 5760, 2880, 0, 0,
       "2,pic.bmp,0,0,0,0,", "none"},
      {"no dot in the object line: nothing", {.id = 5, .flags = 1, .objectNumber = 2}, 0, 5760, 2880, 0, 0,
       "2,picbmp,100,200,0,0,", "none"},
      {"an object number the list lacks: nothing", {.id = 5, .flags = 1, .objectNumber = 3}, 0, 5760, 2880, 0, 0,
       "2,pic.bmp,100,200,0,0,", "none"},
      {"a frame id no frame has: nothing", {.id = 6, .flags = 1, .objectNumber = 2}, 0, 5760, 2880, 0, 0,
       "2,pic.bmp,100,200,0,0,", "none"},
  };
  for (const auto& c : cases) {
    AmiBuilder b = Plain();
    b.Frame(c.frame).Picture(c.flags, c.width, c.height, c.ox, c.oy);
    b.ObjectList("\t" + c.object + "\r\n");
    // The code names frame 5 in every case, so the case whose frame has id 6 must send no picture.
    // The letters on both sides show where reading goes on.
    b.Text("a<:A5,0>b");
    std::string log = Body("", b);
    EXPECT_EQ(Graphic(log), c.shown) << c.name;
    // The text goes on after the picture.
    EXPECT_NE(log.find("CHAR 97"), std::string::npos) << c.name;
    EXPECT_NE(log.find("CHAR 98"), std::string::npos) << c.name;
  }
}

}  // namespace

namespace {

// Every fuzz seed, read in short reads and rebuilt from each read's spot, gives the same calls.
TEST(RdAmiRestart, SeedsRebuildFromEverySpot) {
  std::string dir = PLX_SOURCE_DIR "/readers/wordproc/rdami/fuzz/seeds";
  int tried = 0;
  for (auto& e : std::filesystem::directory_iterator(dir)) {
    // Stopping at every break, every second one and so on up to every fifth puts the stops at
    // different places in the same file.
    for (size_t every = 1; every <= 5; every++) {
      ReaderDriver d(kReader.GetRtns());
      // A seed the reader refuses is left out altogether, as another stop distance would not open
      // it either.
      if (d.Open(e.path().string(), FIID_AMIPRO) != VWERR_OK) break;
      tried++;
      d.Section();
      std::vector<ReaderPass> passes = d.ReadPasses(every, 20000);
      ASSERT_TRUE(d.Rec().SawEnd()) << e.path();
      ASSERT_TRUE(d.Reopen());
      // Last to first again, so that a spot has to be enough by itself to rebuild its read.
      for (size_t i = passes.size(); i-- > 0;) {
        ReaderPass again = d.Replay(passes[i]);
        ASSERT_EQ(again.calls.size(), passes[i].calls.size()) << e.path() << " every " << every << " pass " << i;
        for (size_t k = 0; k < again.calls.size(); ++k)
          ASSERT_EQ(again.calls[k].text, passes[i].calls[k].text) << e.path() << " every " << every << " pass " << i;
      }
    }
  }
  // A seed that opens counts five times, so this needs at least three of them. It also fails when
  // the folder holds too little to test.
  EXPECT_GT(tried, 10);
}

}  // namespace

namespace {

// A line cut by the end of the input is terminated where it ends, not left with what the buffer
// held before.
TEST(RdAmiFaults, LineReaderTerminatesAtTheEnd) {
  Doc doc(std::string("[edoc]\r\n>\r\nab"));
  ASSERT_EQ(doc.Open(), VWERR_OK);
  AMIPROC* p = VwProc<AMIPROC>(doc.Proc());
  ASSERT_NE(p, nullptr);
  // "[edoc]" and its line end take bytes 0 to 7, and ">" with its own line end 8 to 10, so the
  // unfinished last line starts at 11.
  AmiSeek(p, 11);
  char line[20];
  // The filling makes a missing terminator visible: without one the comparison below would find an
  // X after "ab".
  std::memset(line, 'X', sizeof line);
  // The result is false because no line end was found, yet the characters read up to there are in
  // the buffer.
  EXPECT_FALSE(AmiReadLine(p, line, sizeof line));
  EXPECT_STREQ(line, "ab");
  // A full buffer keeps length - 1 characters and the NUL.
  AmiSeek(p, 0);
  char shortLine[4];
  // A line too long for the buffer is cut but is still a line, so the result is true.
  EXPECT_TRUE(AmiReadLine(p, shortLine, sizeof shortLine));
  EXPECT_STREQ(shortLine, "[ed");
}

// A layout named by a page break whose section never gives its margins, and a style found by the
// lazy search whose definition never ends, read to the end of the file and stop there.
TEST(RdAmiFaults, LookupsThatRunToTheEnd) {
  AmiBuilder b = Plain();
  // The section has a name but no margins, so the lookup finds "Wide" and then runs on in search
  // of them.
  b.Raw("[lay]\r\n\tWide\r\n");
  // The definition stops after the face and size, so reading the rest of the style also meets the
  // end of the file.
  b.Raw("[tag]\r\n\tOpen\r\n\t[fnt]\r\n\t\tArial\r\n\t\t360\r\n");
  b.Text("<:p<x>Wide>a\r\n\r\n@Open@b");
  Doc doc(b.Bytes(false));
  doc.Start();
  // Both lookups must come back to the text; if one left the stream at the end, the "a" or the "b"
  // would be missing below.
  ASSERT_TRUE(doc.ReadToEnd());
  // (The text has no closing ">", so the tail's digits are text too.)
  EXPECT_EQ(doc.Rec().PlainText(), "\fa\nb         0");
}

}  // namespace
