// The RTF reader on small byte images, through its module's own entry points.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <chunker.h>
#include <reader.h>
#include <windows.h>

#include "bytebuilder.h"
#include "reader_doc.h"
#include "reader_driver.h"
#include "recording_routines.h"
#include "test_env.h"

namespace {

// rdrtf.so, loaded once for the test program.
const ReaderModule kReader(PLX_BIN_DIR "/RDRTF.DLL");
void* Export(int ordinal) { return kReader.Export(ordinal); }

// One document written to a file and opened by the reader, its content recorded.
class Doc : public ReaderDoc {
 public:
  // Runs of characters are logged as the characters one by one, as the chunker stores them.
  explicit Doc(const std::string& bytes) : ReaderDoc(kReader, ByteBuilder().Str(bytes), "TEST.RTF", 1028) {
    Rec().SplitStrings(true);
  }
};

// What every read sends first for a document that has set nothing.
const std::vector<std::string> kPreamble = {
    "MARGINS 1800 10440", "INDENTS 0 0 0", "ALIGN 1", "SPACING 1 240 0 0", "HEIGHT 24", "FONTID 0",
};

// The calls a document body makes between the opening formatting and the end break.
std::string Body(const std::string& body) {
  Doc doc("{\\rtf1\\ansi " + body + "}");
  return ReadBody(doc, kPreamble);
}

std::string Text(const std::string& rtf) {
  Doc doc(rtf);
  doc.Start();
  EXPECT_TRUE(doc.ReadToEnd());
  return doc.Rec().PlainText();
}

// ---- Open ------------------------------------------------------------------------------------

TEST(RdRtfOpen, AcceptsRtfAndSetsTheCharacterSet) {
  struct Case {
    const char* bytes;
    int16_t result;
    int16_t charset;
  } cases[] = {
      {"{\\rtf1\\ansi x}", VWERR_OK, VWCHARSET_ANSI},
      {"{\\rtf1\\pc x}", VWERR_OK, VWCHARSET_PC},
      {"{\\rtf1\\mac x}", VWERR_OK, VWCHARSET_MAC},
      {"{\\rtf\\ansi x}", VWERR_OK, VWCHARSET_ANSI},
      {"{\\RTF1\\ansi x}", VWERR_OK, VWCHARSET_ANSI},
      {"\r\n{\\rtf1\\ansi x}", VWERR_OK, VWCHARSET_ANSI},
      {"{\\rtf1 {\\fonttbl}}", VWERR_OK, VWCHARSET_ANSI},
      {"\\rtf1\\ansi x", VWERR_NOTMINE, 0},
      {"{\\rtfx\\ansi}", VWERR_NOTMINE, 0},
      {"{ \\rtf1\\ansi}", VWERR_NOTMINE, 0},
      {"{\\rtf1 text}", VWERR_NOTMINE, 0},
      {"{\\ansi\\rtf1}", VWERR_NOTMINE, 0},
      {"", VWERR_NOTMINE, 0},
      {"{\\rt", VWERR_NOTMINE, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    Doc doc(c.bytes);
    EXPECT_EQ(doc.Open(), c.result);
    EXPECT_EQ(doc.Info().kind, VWKIND_WP);
    EXPECT_STREQ(doc.Info().name, "Microsoft Rich Text Format");
    if (c.result == VWERR_OK) {
      EXPECT_EQ(doc.Info().charset, c.charset);
    }
  }
}

TEST(RdRtfOpen, ContentBeforeTheCharacterSetWordIsKept) {
  Doc doc("{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}}Hi\\par}");
  doc.Start();
  ASSERT_TRUE(doc.ReadToEnd());
  EXPECT_EQ(doc.Rec().PlainText(), "Hi\n");
  std::string log = doc.Rec().Joined("; ");
  EXPECT_NE(log.find("FONT 0 3 \"Arial\""), std::string::npos) << log;
}

TEST(RdRtfOpen, InformationAndExports) {
  Doc doc("{\\rtf1\\ansi}");
  uint16_t v = 0;
  ASSERT_EQ(doc.Driver().Rtns().VWGETINFO(&v, VWINFO_IDCOUNT, doc.Proc()), 1);
  EXPECT_EQ(v, 1);
  ASSERT_EQ(doc.Driver().Rtns().VWGETINFO(&v, VWINFO_IDS, doc.Proc()), 1);
  EXPECT_EQ(v, 1028);
  ASSERT_EQ(doc.Driver().Rtns().VWGETINFO(&v, VWINFO_STATICSIZE, doc.Proc()), 1);
  EXPECT_EQ(v, 664);
  ASSERT_EQ(doc.Driver().Rtns().VWGETINFO(&v, VWINFO_FILTERLEVEL, doc.Proc()), 1);
  EXPECT_EQ(v, 350);
  EXPECT_NE(Export(1), nullptr);  // GETNUM
  EXPECT_NE(Export(2), nullptr);  // VWBLOCKOPEN
  EXPECT_NE(Export(VWORD_STREAMREAD), nullptr);
}

TEST(RdRtfOpen, GetNumReadsDigitsIn16Bits) {
  Doc doc("{\\rtf1\\ansi 70000x}");
  doc.Start();
  auto getnum = reinterpret_cast<uint16_t (*)(HFILE, HPROC)>(Export(1));
  ASSERT_NE(getnum, nullptr);
  EXPECT_EQ(getnum(doc.File(), doc.Proc()), uint16_t(70000));
  EXPECT_EQ(getnum(doc.File(), doc.Proc()), 0);  // "x" is given back
  ASSERT_TRUE(doc.ReadToEnd());
  EXPECT_EQ(doc.Rec().PlainText(), "x");
}

// ---- Reading ---------------------------------------------------------------------------------

TEST(RdRtfRead, EveryReadBeginsWithTheFormattingInForce) {
  EXPECT_EQ(Body("a"), "CHAR 97");
}

TEST(RdRtfRead, ControlWords) {
  struct Case {
    const char* body;
    const char* calls;
  } cases[] = {
      {"\\b x\\b0 y", "ATTR 2 1; CHAR 120; ATTR 2 0; CHAR 121"},
      {"\\b\\b x", "ATTR 2 1; CHAR 120"},
      {"\\b0\\i0 x", "CHAR 120"},
      {"\\b1\\b0\\b-0", "ATTR 2 1; ATTR 2 0"},
      {"\\i\\outl\\shad\\scaps\\caps\\strike", "ATTR 3 1; ATTR 7 1; ATTR 8 1; ATTR 6 1; ATTR 9 1; ATTR 12 1"},
      {"\\ul\\uldb", "ATTR 4 1; ATTR 4 0; ATTR 5 1"},
      {"\\ulw\\ul0", "ATTR 13 1; ATTR 13 0"},
      {"\\uld\\ul0\\uld\\ulnone", "ATTR 14 1; ATTR 14 0; ATTR 14 1; ATTR 14 0"},
      {"\\up6 x\\up0 \\dn4\\dn0", "ATTR 11 1; CHAR 120; ATTR 11 0; ATTR 10 1; ATTR 10 0"},
      {"\\v hidden\\v0", "CHAR 104; CHAR 105; CHAR 100; CHAR 100; CHAR 101; CHAR 110"},
      {"\\fs20\\f2\\fs20\\f2\\cf3", "HEIGHT 20; FONTID 2"},
      {"\\fs24\\f0", ""},
      {"\\b\\fs30\\f1\\plain", "ATTR 2 1; HEIGHT 30; FONTID 1; ATTR 2 0; FONTID 0; HEIGHT 24"},
      {"\\plain", "HEIGHT 24"},
      {"\\li720\\fi-360", "INDENTS 720 0 720; INDENTS 720 0 360"},
      {"\\ri100", "INDENTS 0 100 0"},
      {"\\sl-240\\sl360", "SPACING 3 240 0 0; SPACING 1 360 0 0"},
      {"\\sb120\\sa60", "SPACING 1 240 120 0; SPACING 1 240 120 60"},
      {"\\qc\\qr\\qj\\ql\\ql", "ALIGN 3; ALIGN 2; ALIGN 4; ALIGN 1; ALIGN 1"},
      {"\\li10\\sb5\\qc\\tx100\\pard", "INDENTS 10 0 10; SPACING 1 240 5 0; ALIGN 3; INDENTS 0 0 0; "
                                      "SPACING 1 240 0 0; STARTTABS; ENDTABS; ALIGN 1"},
      {"\\pard", ""},
      {"\\tqr\\tldot\\tx5760\\par", "STARTTABS; TAB 2 0 46 5760; ENDTABS; BREAK PARA"},
      {"\\tqdec\\tlhyph\\tx100\\tqc\\tlul\\tx200\\tx300\\par",
       "STARTTABS; TAB 4 46 45 100; TAB 3 0 95 200; TAB 1 0 32 300; ENDTABS; BREAK PARA"},
      {"\\par\\par", "STARTTABS; ENDTABS; BREAK PARA; BREAK PARA"},
      {"\\PAR", "STARTTABS; ENDTABS; BREAK PARA"},
      {"\\\r\n", "STARTTABS; ENDTABS; BREAK PARA"},
      {"\\margl1000\\margr1800", "MARGINS 1000 10440; INDENTS 0 0 0; MARGINS 1000 10440; INDENTS 0 0 0"},
      {"\\tab\\line\\page\\sect\\column\\-\\chpgn\\chdate\\chtime",
       "SPECIAL 1 1; SPECIAL 5 1; SPECIAL 4 1; SPECIAL 4 1; SPECIAL 4 1; SPECIAL 3 1; SPECIAL 8 1; "
       "SPECIAL 9 1; SPECIAL 10 1"},
      {"\\~\\_", "SPECIAL 6 1; SPECIAL 7 1"},
      {"\\{\\}\\\\", "CHAR 123; CHAR 125; CHAR 92"},
      {"\\'41\\'e9", "CHAR 65; CHAR 233"},
      {"\\unknown12 x\\deftab720\\sectd\\cols2 y", "CHAR 120; CHAR 121"},
      {"\\stylesheet{\\s0 Normal;} x", ""},
      {"{\\stylesheet{\\s0 Normal;}}x", "CHAR 120"},
      {"a\tb\r\nc\xff", "CHAR 97; SPECIAL 1 1; CHAR 98; CHAR 99; CHARX 255 1"},
      {"\\par.x", "STARTTABS; ENDTABS; BREAK PARA; CHAR 46; CHAR 120"},
      {"\\trowd\\cellx1000\\cellx1000\\cellx2000\\li50\\intbl a\\cell b\\cell\\row",
       "INDENTS 50 0 50; CHAR 97; STARTTABS; ENDTABS; BREAK PARA; CHAR 98; BREAK PARA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(Body(c.body), c.calls);
  }
}

TEST(RdRtfRead, PlainTextGoesAsOneString) {
  struct Case {
    const char* body;
    const char* calls;
  };
  const Case cases[] = {
      {"ab; cd", "STRING \"ab; cd\""},
      {"x\\b y\\b0 z", "STRING \"x\"; ATTR 2 1; STRING \"y\"; ATTR 2 0; STRING \"z\""},
      // Tabs, line ends, 255 and hex escapes end a run.
      {"a\tb\r\nc\xff d\\'41e", "STRING \"a\"; SPECIAL 1 1; STRING \"b\"; STRING \"c\"; CHARX 255 1; "
                                   "STRING \" d\"; CHAR 65; STRING \"e\""},
      {"p\\par q", "STRING \"p\"; STARTTABS; ENDTABS; BREAK PARA; STRING \"q\""},
  };
  for (const Case& c : cases) {
    Doc doc(std::string("{\\rtf1\\ansi ") + c.body + "}");
    doc.Rec().SplitStrings(false);
    EXPECT_EQ(ReadBody(doc, kPreamble), c.calls) << c.body;
  }
}

TEST(RdRtfRead, RunsEndAtEachByteThatIsNotTextWhereverItLies) {
  struct Stop {
    std::string bytes;
    std::string calls;  // what it sends between the two runs
  };
  const Stop stops[] = {
      {"\t", "SPECIAL 1 1"}, {"\r", ""}, {"\n", ""}, {std::string(1, '\0'), ""},
      {"\xff", "CHARX 255 1"}, {"\\b ", "ATTR 2 1"}, {"{}", "ALIGN 1; INDENTS 0 0 0; SPACING 1 240 0 0"},
      // Control words that the buffer's end cuts anywhere: letters, number, ending byte.
      {"\\fs30 ", "HEIGHT 30"}, {"\\FS-30;", "HEIGHT 65506; CHAR 59"}, {"\\b;", "ATTR 2 1; CHAR 59"},
      {"\\unknownword\\fs12345678 ", "HEIGHT 54919"}, {"\\par\r\n", "STARTTABS; ENDTABS; BREAK PARA"},
  };
  for (const Stop& stop : stops) {
    auto body = [&](size_t k) { return Body(std::string(k, 'a') + stop.bytes + std::string(20, 'b')); };
    std::vector<std::string> fails = CheckRunCuts(body, stop.calls);
    EXPECT_TRUE(fails.empty()) << stop.bytes << ": " << fails.front();
  }
}

TEST(RdRtfRead, TheByteEndingAControlWordIsText) {
  // A blank ending a word belongs to it; any other byte is read as what it is.
  struct Case {
    const char* body;
    const char* text;
  } cases[] = {
      {"a\\b b", "ab"},           // a blank
      {"a\\b: b", "a: b"},        // punctuation
      {"a\\b0. b", "a. b"},       // punctuation after a number
      {"a\\b;b", "a;b"},
      {"a\\fs24 1b", "a1b"},      // a digit after the number and its blank
      {"a\\b\\i b", "ab"},        // a backslash
      {"a\\b{b}", "ab"},          // a brace opening a group
      {"{a\\b}b", "ab"},          // a brace closing one
      {"a\\b\rb", "ab"},          // CR and LF are no text anywhere
      {"a\\b\nb", "ab"},
      {"a\\b\r\nb", "ab"},
      {"caf\\u233?", "caf?"},      // the character for readers without Unicode
      {"caf\\u233 ?", "caf?"},
      {"Price\\b: 5\\b0. Done", "Price: 5. Done"},
      {"\\'e9!", "\xe9!"},        // symbols are as they were
      {"\\{x\\}y\\\\z\\~w", "{x}y\\zw"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(Text(std::string("{\\rtf1\\ansi ") + c.body + "}"), c.text);
  }
  // The end of the input straight after a word.
  EXPECT_EQ(Text("{\\rtf1\\ansi a\\b"), "a");
}

TEST(RdRtfRead, GroupEndRestoresTheStateBelow) {
  EXPECT_EQ(Body("a{\\b b}c"),
            "CHAR 97; ATTR 2 1; CHAR 98; ATTR 2 0; ALIGN 1; INDENTS 0 0 0; SPACING 1 240 0 0; CHAR 99");
  // Inside bold text a group that turns bold on again changes nothing at its end.
  EXPECT_EQ(Body("\\b{\\b x}y"),
            "ATTR 2 1; CHAR 120; ALIGN 1; INDENTS 0 0 0; SPACING 1 240 0 0; CHAR 121");
  EXPECT_EQ(Body("{\\fs20\\f3\\qc x}"),
            "HEIGHT 20; FONTID 3; ALIGN 3; CHAR 120; HEIGHT 24; FONTID 0; ALIGN 1; INDENTS 0 0 0; "
            "SPACING 1 240 0 0");
}

TEST(RdRtfRead, HexEscapesAreAlwaysLiteralCharacters) {
  // An escaped brace neither opens nor closes a group: bold ends at the real brace.
  EXPECT_EQ(Body("{\\b \\'7d\\'7bx}y"),
            "ATTR 2 1; CHAR 125; CHAR 123; CHAR 120; ATTR 2 0; ALIGN 1; INDENTS 0 0 0; "
            "SPACING 1 240 0 0; CHAR 121");
  // An escaped backslash does not start a control word.
  EXPECT_EQ(Text("{\\rtf1\\ansi \\'5cpar x}"), "\\par x");
  // An escaped closing brace at the outermost level does not end the document.
  EXPECT_EQ(Text("{\\rtf1\\ansi \\'7dmore}"), "}more");
  EXPECT_EQ(Body("\\'09\\'00\\'0d\\'ff"), "SPECIAL 1 1; CHARX 255 1");
}

TEST(RdRtfRead, DestinationsAreSkipped) {
  EXPECT_EQ(Text("{\\rtf1\\ansi {\\info{\\title T}{\\author A}}x{\\header H\\par}y"
                 "{\\*\\generator G;}z{\\pict\\wmetafile8 7b7d}{\\footnote n}{\\colortbl;\\red0;}!}"),
            "xyz!");
  // A destination at the outermost level takes the rest of the document with it.
  EXPECT_EQ(Text("{\\rtf1\\ansi a\\pict 7b}b"), "a");
  // "\*" closes its group normally: the formatting below comes back.
  EXPECT_EQ(Body("{\\b{\\*\\x y}z}"),
            "ATTR 2 1; ALIGN 1; INDENTS 0 0 0; SPACING 1 240 0 0; CHAR 122; ATTR 2 0; ALIGN 1; "
            "INDENTS 0 0 0; SPACING 1 240 0 0");
}

// The words that name one ANSI character give it: "d\rquote indexation" is one word.
TEST(RdRtfRead, SpecialCharacterWords) {
  EXPECT_EQ(Text("{\\rtf1\\ansi d\\rquote x\\lquote\\ldblquote\\rdblquote\\bullet\\endash\\emdash "
                 "a\\enspace b\\emspace c}"),
            "d\x92" "x\x91\x93\x94\x95\x96\x97" "a b c");
}

// Only "{\*" marks an ignorable destination; a "\*" later in a group keeps the group's text.
TEST(RdRtfRead, AStarInsideAGroupKeepsItsText) {
  EXPECT_EQ(Text("{\\rtf1\\ansi {\\loch\\f2\\*\\cs7 The quick brown fox}{\\*\\cs8 gone}{\r\n\\*\\x gone} end}"),
            "The quick brown fox end");
}

// \fcharset (or else \ansicpg) gives a font its character set, in bits 8-11 of its family.
TEST(RdRtfRead, FontCharacterSets) {
  EXPECT_EQ(Body("{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}{\\f1\\froman\\fcharset238 Times;}"
                 "{\\f2\\fnil\\fcharset0 Plain;}{\\f3\\fnil\\fcharset161 G;}}x"),
            "STARTFONTTABLE; FONT 0 771 \"Arial\"; FONT 1 514 \"Times\"; FONT 2 1 \"Plain\"; FONT 3 1025 \"G\"; "
            "ENDFONTTABLE; CHAR 120");
  EXPECT_EQ(Body("\\ansicpg1251{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fnil\\fcharset238 Times;}}x"),
            "STARTFONTTABLE; FONT 0 771 \"Arial\"; FONT 1 513 \"Times\"; ENDFONTTABLE; CHAR 120");
}

TEST(RdRtfRead, FontTable) {
  EXPECT_EQ(Body("{\\fonttbl{\\f1\\fswiss Arial;}{\\f2\\fscript Brush;}{\\f3\\froman\\fcharset0 Times New Roman;}"
                 "{\\f4\\fmodern Courier;}{\\f5\\fdecor Wing;}{\\f6\\ftech Symbol;}{\\f7\\fnil Any;}}x"),
            "STARTFONTTABLE; FONT 1 3 \"Arial\"; FONT 2 5 \"Brush\"; FONT 3 2 \"Times New Roman\"; "
            "FONT 4 4 \"Courier\"; FONT 5 6 \"Wing\"; FONT 6 1 \"Symbol\"; FONT 7 1 \"Any\"; ENDFONTTABLE; "
            "CHAR 120");
  // The older form without a group per entry.
  EXPECT_EQ(Body("{\\fonttbl\\f0\\froman Tms Rmn;\\f1\\fswiss Helv;}x"),
            "STARTFONTTABLE; FONT 0 2 \"Tms Rmn\"; FONT 1 3 \"Helv\"; ENDFONTTABLE; CHAR 120");
  // Entries as later programs write them: control words and groups around the name.
  EXPECT_EQ(Body("{\\fonttbl{\\f0\\fbidi \\froman\\fcharset0\\fprq2{\\*\\panose 02020603050405020304}"
                 "Times New Roman{\\*\\falt Tms};}}x"),
            "STARTFONTTABLE; FONT 0 1 \"Times New Roman\"; ENDFONTTABLE; CHAR 120");
  // The family word written straight before the next word, with the face after a group.
  EXPECT_EQ(Body("{\\fonttbl{\\f0\\froman\\fcharset0\\fprq2{\\*\\panose 02020603050405020304}Times New Roman;}"
                 "{\\f1\\fswiss\\fcharset0\\fprq2{\\*\\panose 020b0604020202020204}Arial;}"
                 "{\\f2\\fmodern\\fcharset0\\fprq1 Courier New{\\*\\falt Courier};}"
                 "{\\f3\\fnil\\fcharset2 Sym\\'62ol;}}x"),
            "STARTFONTTABLE; FONT 0 2 \"Times New Roman\"; FONT 1 3 \"Arial\"; FONT 2 4 \"Courier New\"; "
            "FONT 3 1793 \"Symbol\"; ENDFONTTABLE; CHAR 120");  // \fcharset2: the symbol set
  // An entry without ";" ends at its brace and does not swallow the next one.
  EXPECT_EQ(Body("{\\fonttbl{\\f0\\fswiss Arial}{\\f1\\froman Times;}}x"),
            "STARTFONTTABLE; FONT 0 3 \"Arial\"; FONT 1 2 \"Times\"; ENDFONTTABLE; CHAR 120");
}

TEST(RdRtfRead, EndOfInputInsideTheFontTableEndsTheDocument) {
  const char* cases[] = {
      "{\\rtf1\\ansi{\\fonttbl",
      "{\\rtf1\\ansi{\\fonttbl{",
      "{\\rtf1\\ansi{\\fonttbl{\\",
      "{\\rtf1\\ansi{\\fonttbl{\\f12",
      "{\\rtf1\\ansi{\\fonttbl{\\f0\\",
      "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswi",
      "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Ari",
      "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;",
  };
  for (const char* c : cases) {
    SCOPED_TRACE(c);
    Doc doc(c);
    doc.Start();
    ASSERT_TRUE(doc.ReadToEnd());
    std::vector<std::string> log = doc.Rec().Log();
    EXPECT_EQ(log.back(), "BREAK EOF");
    EXPECT_EQ(std::count(log.begin(), log.end(), "ENDFONTTABLE"), 1);
  }
}

std::string Nest(int levels, const std::string& inner) {
  return std::string(levels, '{') + inner + std::string(levels, '}');
}

TEST(RdRtfRead, DeepGroupsRestoreTheirFormatting) {
  // Groups many levels deep end as they began: the text after them is not bold.
  for (int levels : {6, 20, 31}) {
    SCOPED_TRACE(levels);
    std::string log = Body(Nest(levels, "\\b x") + "y");
    EXPECT_NE(log.find("ATTR 2 0"), std::string::npos) << log;
    EXPECT_EQ(log.substr(log.size() - 8), "CHAR 121");
  }
}

TEST(RdRtfRead, GroupsBeyondTheStackChangeTheDeepestStateOnly) {
  // 31 groups fill the stack; the 32nd is only counted, so its bold lasts to the end of the 31st.
  std::string log = Body(std::string(31, '{') + "{\\b x}y}z" + std::string(30, '}') + "w");
  EXPECT_NE(log.find("ATTR 2 1; CHAR 120; CHAR 121; ATTR 2 0;"), std::string::npos) << log;
  EXPECT_EQ(log.substr(log.size() - 8), "CHAR 119");
  // Far deeper nesting is followed by counting: every level closes, then the document goes on.
  EXPECT_EQ(Text("{\\rtf1\\ansi " + Nest(5000, "\\b x") + "y}"), "xy");
}

TEST(RdRtfRead, UnbalancedInputEnds) {
  EXPECT_EQ(Text("{\\rtf1\\ansi a}b}"), "a");
  EXPECT_EQ(Text("{\\rtf1\\ansi {{a"), "a");
  EXPECT_EQ(Text("{\\rtf1\\ansi a}}}}"), "a");
  EXPECT_EQ(Text("{\\rtf1\\ansi a\\"), "a");
  EXPECT_EQ(Text("{\\rtf1\\ansi a\\'"), "a");
  EXPECT_EQ(Text("{\\rtf1\\ansi a\\'4"), "a");
  EXPECT_EQ(Text("{\\rtf1\\ansi a\\b12"), "a");
  EXPECT_EQ(Text("{\\rtf1\\ansi a{\\*\\x"), "a");
}

TEST(RdRtfRead, EveryPrefixOfADocumentEndsOnce) {
  const std::string full =
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Tms Rmn;}{\\f1\\fswiss\\fcharset0 Arial;}}"
      "{\\colortbl;\\red255\\green0\\blue0;}{\\stylesheet{\\s0 Normal;}}\\margl1440\\margr1440"
      "\\pard\\qc\\li720\\fi-360\\tqr\\tldot\\tx5760 {\\b\\f1\\fs28 Title\\par}"
      "\\pard\\sl-300 Text \\'e9\\'7b\\{\\~x\\tab y{\\*\\bkmkstart b}\\line{\\footnote f}\\par"
      "\\trowd\\cellx1000\\cellx2000\\intbl a\\cell b\\cell\\row}";
  for (size_t n = 0; n <= full.size(); ++n) {
    SCOPED_TRACE(n);
    Doc doc(full.substr(0, n));
    if (doc.Open() != VWERR_OK) continue;
    doc.Driver().Section();
    ASSERT_TRUE(doc.ReadToEnd());
    std::vector<std::string> log = doc.Rec().Log();
    EXPECT_EQ(std::count(log.begin(), log.end(), "BREAK EOF"), 1);
  }
}

// ---- Saved positions -----------------------------------------------------------------------

std::string Lines(const std::vector<SortnRecord>& calls, size_t from = 0, size_t to = SIZE_MAX) {
  std::vector<std::string> lines;
  for (const SortnRecord& c : calls) lines.push_back(c.text);
  return JoinLog(lines, from, to);
}

// Puts the reader back at the spot each pass started from, on a new file handle and last pass
// first, and expects the same calls again.
void ExpectReplaysMatch(Doc& doc, const std::vector<ReaderPass>& passes) {
  ASSERT_TRUE(doc.Driver().Reopen());
  for (size_t i = passes.size(); i-- > 0;) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Lines(doc.Driver().Replay(passes[i]).calls), Lines(passes[i].calls));
  }
  for (size_t i = 0; i < passes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Lines(doc.Driver().Replay(passes[i]).calls), Lines(passes[i].calls));
  }
}

// Read as the chunker reads when every paragraph fills a chunk: each read ends at its first
// break. Putting the reader back at the spot a read started from must give that read again,
// in any order.
TEST(RdRtfSpot, EveryReadFromASavedSpotIsTheSameAgain) {
  Doc doc(
      "{\\rtf1\\ansi\\margl1000 {\\b a\\par}\\margl2000\\margr3000 \\tqr\\par\\tx500 b\\par"
      "{\\i{\\fs30\\qc c\\par d}\\li99 e\\par}\\trowd\\cellx10\\intbl{\\f2 \\'7d\\cell}"
      "{{{{{{{\\ul x\\par}}}}}}}f}");
  doc.Start();
  std::vector<ReaderPass> passes = doc.Driver().ReadPasses(1);
  ASSERT_EQ(passes.size(), 8u);
  ASSERT_TRUE(doc.Rec().SawEnd());
  ExpectReplaysMatch(doc, passes);
  // The margins and the pending tab type come from the spot, not from the last ones read.
  EXPECT_EQ(Lines(passes[1].calls, 0, 1), "MARGINS 1000 10440");
  EXPECT_EQ(Lines(passes[2].calls, 0, 1), "MARGINS 2000 9240");
  EXPECT_EQ(Lines(passes[2].calls, 6), "CHAR 98; STARTTABS; TAB 2 0 32 500; ENDTABS; BREAK PARA");
  // Inside the group of "c" the spot holds its centring, height and italics.
  EXPECT_EQ(Lines(passes[4].calls, 0, 8),
            "MARGINS 2000 9240; INDENTS 0 0 0; ALIGN 3; SPACING 1 240 0 0; ATTR 3 1; HEIGHT 30; "
            "FONTID 0; CHAR 100");
}

TEST(RdRtfSpot, TheSampleRebuildsFromEverySpot) {
  std::string bytes = ReadSampleBytes("testRTF.rtf");
  if (bytes.empty()) GTEST_SKIP() << "sample absent: " << SamplePath("testRTF.rtf");
  for (size_t breaksPerRead : {1, 2}) {
    SCOPED_TRACE(breaksPerRead);
    Doc doc(bytes);
    doc.Start();
    std::vector<ReaderPass> passes = doc.Driver().ReadPasses(breaksPerRead);
    ASSERT_TRUE(doc.Rec().SawEnd());
    ASSERT_GT(passes.size(), 1u);
    ExpectReplaysMatch(doc, passes);
  }
}

// ---- The sample ----------------------------------------------------------------------------

TEST(RdRtfSample, ReadsToItsText) {
  std::string bytes = ReadSampleBytes("testRTF.rtf");
  if (bytes.empty()) GTEST_SKIP() << "sample absent: " << SamplePath("testRTF.rtf");
  Doc doc(bytes);
  doc.Start();
  EXPECT_EQ(doc.Info().charset, VWCHARSET_ANSI);
  ASSERT_TRUE(doc.ReadToEnd());
  std::string text = doc.Rec().PlainText();
  EXPECT_EQ(text.substr(0, 38), "\nSluwe Sjaantje sloeg de slome slager\n") << text;
  size_t count = 0;
  for (size_t at = 0; (at = text.find("Sluwe Sjaantje sloeg de slome slager. ", at)) != std::string::npos; ++at) ++count;
  EXPECT_EQ(count, 11u);
  std::string log = doc.Rec().Joined("; ");
  EXPECT_NE(log.find("STARTFONTTABLE; FONT 0 2 \"Roman 10cpi\"; ENDFONTTABLE"), std::string::npos);
  EXPECT_NE(log.find("MARGINS 1416 10824"), std::string::npos);
  EXPECT_NE(log.find("ALIGN 3"), std::string::npos);
}

}  // namespace
