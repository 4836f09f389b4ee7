// The Word for Windows reader on documents made by the builder, through its module's own entry
// points and the recording routines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <chunker.h>
#include <fileid.h>
#include <reader.h>
#include <windows.h>

#include "bytebuilder.h"
#include "passcheck.h"
#include "reader_doc.h"
#include "reader_driver.h"
#include "recording_routines.h"
#include "test_env.h"
#include "wwbuilder.h"

namespace {

// The module is loaded from the build's bin directory, and this one instance serves every Doc
// below. PLX_BIN_DIR has to expand to a string literal, because it is joined to the file name by
// literal concatenation.
const ReaderModule kReader(PLX_BIN_DIR "/RDWIND.DLL");

// Ties a document's bytes to the shared module under a fixed file name. The format id is passed
// separately from the bytes and nothing here compares the two, so a test that builds a version 1
// document must also pass the matching id.
class Doc : public ReaderDoc {
 public:
  Doc(const ByteBuilder& bytes, int16_t id) : ReaderDoc(kReader, bytes, "TEST.DOC", id) {}
  // Builds the bytes first and hands them to the other constructor. The default id is version 2's,
  // the version most tests use; version 1 tests name their id.
  explicit Doc(const WwDoc& doc, int16_t id = FIID_WINWORD2) : Doc(doc.Build(), id) {}
};

// The log with runs of printable characters joined into one TEXT "..." entry.
std::string Compact(const std::vector<std::string>& log, size_t from, size_t to) {
  std::vector<std::string> out;
  std::string text;
  // Closes the pending text run. An empty run adds nothing, so two non-text calls in a row never
  // get a TEXT "" entry between them.
  auto flush = [&] {
    if (!text.empty()) out.push_back("TEXT \"" + text + "\"");
    text.clear();
  };
  for (size_t i = from; i < to; ++i) {
    const std::string& l = log[i];
    // The space in the prefix matters: CHARX entries start with the same four letters but must
    // stay separate entries with their own arguments.
    if (l.rfind("CHAR ", 0) == 0) {
      int c = std::stoi(l.substr(5));
      // Only codes 32 to 126 are joined. CHAR 97, CHAR 98, BREAK PARA becomes TEXT "ab"; BREAK
      // PARA, while a code such as 200 ends the run and stays visible as its own CHAR entry.
      if (c >= 32 && c < 127) {
        text += char(c);
        continue;
      }
    }
    flush();
    out.push_back(l);
  }
  // Text that reaches the end of the range has no later entry to close it, so it is flushed here.
  flush();
  return JoinLog(out, 0, out.size());
}

// The calls of a whole read after its margins and before the end break, less the height and
// font every read sends after its first paragraph and character steps.
std::string Body(const WwDoc& d, int16_t id = FIID_WINWORD2, const std::string& margins = "MARGINS 1440 10800") {
  Doc doc(d, id);
  doc.Start();
  EXPECT_TRUE(doc.ReadToEnd());
  std::vector<std::string> log = doc.Rec().Log();
  // The shortest whole read is margins, height, font and end break, four entries, which then gives
  // an empty body. Anything shorter returns "?", which no case expects, and keeps front() and
  // back() away from an empty log.
  if (log.size() < 4) return "?";
  // Each Body call therefore also checks the margins and the end break, even where a test compares
  // only the text in between.
  EXPECT_EQ(log.front(), margins);
  EXPECT_EQ(log.back(), "BREAK EOF");
  for (size_t i = 1; i + 1 < log.size(); ++i) {
    // Stops at the first CHAR or CHARX, since a height and font sent after text has begun are real
    // property changes and must stay in the result.
    if (log[i].rfind("CHAR", 0) == 0) break;
    if (log[i].rfind("HEIGHT ", 0) == 0 && log[i + 1].rfind("FONTID ", 0) == 0) {
      // Only the first adjacent pair goes. A style that sets both still shows one pair, which is
      // why the heading 254 case expects HEIGHT 24; FONTID 2 before its text.
      log.erase(log.begin() + long(i), log.begin() + long(i) + 2);
      break;
    }
  }
  return Compact(log, 1, log.size() - 1);
}

// ---- Open -------------------------------------------------------------------------------------

TEST(RdWindOpen, NamesKindAndInformation) {
  struct Case {
    int version;
    int16_t id;
    const char* name;
  };
  // The third case opens a version 1 document under id 1000, which is neither of the two named
  // ids, and expects the version 1.0 name and a successful open.
  for (Case c : {Case{2, FIID_WINWORD2, "Word for Windows 2.0"}, Case{1, FIID_WINWORD1, "Word for Windows 1.0"},
                 Case{1, 1000, "Word for Windows 1.0"}}) {
    Doc doc(WwDoc(c.version).Text("x").Para(), c.id);
    ASSERT_EQ(doc.Open(), VWERR_OK) << c.id;
    EXPECT_STREQ(doc.Info().name, c.name);
    EXPECT_EQ(doc.Info().kind, VWKIND_WP);
    EXPECT_EQ(doc.Info().charset, VWCHARSET_ANSI);
    // These three values are checked for each id in the loop, so they must not vary with the
    // version that was opened.
    EXPECT_EQ(doc.Driver().InfoWord(VWINFO_SAVESIZE), 18);
    EXPECT_EQ(doc.Driver().InfoWord(VWINFO_STATICSIZE), 74);
    EXPECT_EQ(doc.Driver().InfoWord(VWINFO_IDCOUNT), 2);
  }
  EXPECT_NE(kReader.Export(1), nullptr);  // VWBLOCKOPEN
}

TEST(RdWindOpen, RefusesEncryptedStylelessAndPiecelessFiles) {
  // Encryption has an error code of its own, while a missing style sheet counts as a bad file, so
  // the two refusals can be told apart.
  EXPECT_EQ(Doc(WwDoc().Encrypted().Text("x").Para()).Open(), VWERR_PROTECTED);
  EXPECT_EQ(Doc(WwDoc().NoStyles().Text("x").Para()).Open(), VWERR_BADFILE);
  // A complex part of property lists only: the walk ends at the part's end, with no pieces.
  WwDoc fast;
  fast.Text("abc").Para().Pieces({1});
  WwDoc::Layout where;
  ByteBuilder b = fast.Build(&where);
  // The damage goes into a copy, because the intact bytes are opened at the end as the control.
  ByteBuilder cut = b;
  // Puts the part's file offset together from three bytes, lowest first. The fourth byte is left
  // out, which holds for offsets below 16 MB, far above what this small document needs.
  uint32_t part = uint32_t(cut.Data()[286] | cut.Data()[287] << 8 | cut.Data()[288] << 16);
  cut.At(part).U8(1);  // type 2 becomes a property list running past the part
  EXPECT_EQ(Doc(cut, FIID_WINWORD2).Open(), VWERR_BADFILE);
  // The same bytes without the one changed byte must open, which shows that the refusal above
  // comes from that byte alone.
  EXPECT_EQ(Doc(b, FIID_WINWORD2).Open(), VWERR_OK);
}

// ---- Section and fonts ------------------------------------------------------------------------

TEST(RdWindSection, FontTables) {
  struct Case {
    int version;
    std::vector<std::string> fonts;
  };
  const std::string longName = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcd";  // 30 characters, cut to 20
  // Version 2 lists just the document's fonts, from number 0. Version 1 puts three built-in fonts
  // first, so the document's own start at 3. The family byte 0x22 appears as 4130, which is
  // 0x1022.
  for (Case c : {Case{2, {"FONT 0 4130 \"Times New Roman\"", "FONT 1 4130 \"ABCDEFGHIJKLMNOPQRST\""}},
                 Case{1, {"FONT 0 2 \"Tms Rmn\"", "FONT 1 7 \"Symbol\"", "FONT 2 3 \"Helv\"",
                          "FONT 3 4130 \"Times New Roman\"", "FONT 4 4130 \"ABCDEFGHIJKLMNOPQRST\""}}}) {
    Doc doc(WwDoc(c.version).Font("Times New Roman", 0x22).Font(longName, 0x22).Text("x").Para(),
            c.version == 2 ? FIID_WINWORD2 : FIID_WINWORD1);
    ASSERT_EQ(doc.Open(), VWERR_OK);
    doc.Driver().Section();
    std::vector<std::string> want = {"SECTIONTYPE 0", "STARTFONTTABLE"};
    want.insert(want.end(), c.fonts.begin(), c.fonts.end());
    want.push_back("ENDFONTTABLE");
    // The whole log is compared, so an extra, missing or reordered call between the section type
    // and the end of the font table fails too.
    EXPECT_EQ(doc.Rec().Log(), want) << c.version;
  }
  // Version 2's second byte is the character set: Cyrillic (204) and Symbol (2) go in the
  // family's character-set bits (8-11).
  Doc doc(WwDoc(2).Font("Arial", 0xCC22).Font("Symbol", 0x0252).Text("x").Para(), FIID_WINWORD2);
  ASSERT_EQ(doc.Open(), VWERR_OK);
  doc.Driver().Section();
  // 4898 is 0x1322: the low byte 0x22 is the first byte of the font entry and the 3 in bits 8-11
  // stands for character set 204. 5970 is 0x1752, with low byte 0x52 and 7 for character set 2.
  EXPECT_EQ(doc.Rec().Log(), (std::vector<std::string>{"SECTIONTYPE 0", "STARTFONTTABLE", "FONT 0 4898 \"Arial\"",
                                                       "FONT 1 5970 \"Symbol\"", "ENDFONTTABLE"}));
}

TEST(RdWindSection, VersionOneMarginsAndVersionTwoSections) {
  // MARGINS carries the left margin and the position of the right edge, not the right margin:
  // 12240 - 1800 = 10440.
  EXPECT_EQ(Body(WwDoc(1).Margins(12240, 1800, 1800).Text("x").Para(), FIID_WINWORD1, "MARGINS 1800 10440"),
            "TEXT \"x\"");
  // Two sections: the second sets 720 margins on a 12240 page, from its first character.
  WwDoc d(2);
  // A paragraph mark takes two characters, CR and LF, so "ab" and its mark end at 4 and the second
  // section ends at 8.
  d.Text("ab").Para().Text("cd").Para();
  // The operands are little-endian words: 0xD0, 0x02 is 720 and 0xD0, 0x2F is 12240. The second
  // section's right edge is thus 12240 - 720 = 11520. The first has no modifiers and keeps the
  // 1440 and 10800 that Body checks by default.
  d.Section(4, {}).Section(8, {141, 0xD0, 0x02, 142, 0xD0, 0x02, 139, 0xD0, 0x2F});
  EXPECT_EQ(Body(d), "TEXT \"ab\"; BREAK PARA; MARGINS 720 11520; TEXT \"cd\"");
}

// ---- Styles and character runs ----------------------------------------------------------------

TEST(RdWindStyles, BuiltInExceptionAndBaseStyles) {
  struct Case {
    const char* what;
    WwDoc doc;
    std::string body;
  };
  std::vector<Case> cases;
  // Heading code 254, built in: space before 240, bold and underline, font 2, size 24.
  cases.push_back({"heading 254", WwDoc().Text("H").Para(254),
                   "SPACING 2 240 240 0; ATTR 2 1; ATTR 4 1; HEIGHT 24; FONTID 2; TEXT \"H\""});
  // A style with an exception that sets italic and left indent 720.
  cases.push_back({"own exceptions", WwDoc().Style(3, WwChpxV2::Italic(), {17, 0xD0, 0x02}).Text("s").Para(3),
                   "INDENTS 720 0 720; ATTR 3 1; TEXT \"s\""});
  // No exceptions of its own (0xFF entries): exactly its base's properties.
  cases.push_back({"base only",
                   WwDoc().Style(3, WwChpxV2::Bold(), {}).Style(4, {}, {}, 3, false, false).Text("b").Para(4),
                   "ATTR 2 1; TEXT \"b\""});
  // In the expected strings ATTR 2 is bold, 3 italic and 4 underline. INDENTS gives left, right
  // and first-line position, so a left indent of 720 alone reads 720 0 720, because the first line
  // moves with it.
  for (Case& c : cases) EXPECT_EQ(Body(c.doc), c.body) << c.what;
}

TEST(RdWindRuns, CharacterExceptionsOfBothVersions) {
  struct Case {
    const char* what;
    int version;
    WwBytes chpx;
    std::string calls;
  };
  // Each exception is the raw bytes put on the middle run. In the 3-byte size case the flag for a
  // size is set but the bytes end before any size value, so bold alone may come through.
  const Case cases[] = {
      {"v2 bold italic", 2, {0x03}, "ATTR 2 1; ATTR 3 1"},
      {"v2 size", 2, WwChpxV2::Size(28), "HEIGHT 28"},
      {"v2 font", 2, WwChpxV2::Font(1), "FONTID 1"},
      {"v2 double underline", 2, WwChpxV2::Underline(3), "ATTR 5 1"},
      {"v2 size bit, 3 bytes", 2, {0x01, 0x00, 0x04}, "ATTR 2 1"},
      {"v1 bold", 1, WwChpxV1::Bold(), "ATTR 2 1"},
      {"v1 font 1", 1, WwChpxV1::Font(1), "FONTID 1"},
      {"v1 size", 1, WwChpxV1::Size(30), "HEIGHT 30"},
  };
  for (const Case& c : cases) {
    WwDoc d(c.version);
    // The exception sits between two plain runs, so the calls in front of "b" are exactly the
    // change from plain text to it.
    d.Text("a").Text("b", c.chpx).Text("c").Para();
    std::string body = Body(d, c.version == 2 ? FIID_WINWORD2 : FIID_WINWORD1);
    // The 8 is the length of TEXT "b". What follows it, the return to plain text for "c", is not
    // compared here.
    EXPECT_EQ(body.substr(0, body.find("TEXT \"b\"") + 8), "TEXT \"a\"; " + c.calls + "; TEXT \"b\"") << c.what;
  }
}

// ---- Property modifiers -----------------------------------------------------------------------

TEST(RdWindModifiers, ParagraphModifierCases) {
  struct Case {
    const char* what;
    WwBytes style;  // style 1's paragraph modifiers (the paragraph uses style 1)
    WwBytes styleChpx;
    // The paragraph's own modifiers, applied after those of its style; an empty calls string means
    // that the result sends nothing before the text.
    WwBytes sprms;
    std::string calls;  // what the paragraph step and character step send
  };
  // Toggle value 0x80 keeps the style's setting and 0x81 inverts it. Code 18 adds to the left
  // indent: 0xF830 is -2000, and 720 - 2000 stops at 0, so no indent is sent. Line spacing 0xFF10
  // is -240, sent as kind 3 with 240. In the hanging case the left indent is 720 and the first
  // line -360, so the first line starts at 360; the list inserts stops at 360 and 1440, and the
  // one at 720 comes from the indent itself.
  const Case cases[] = {
      {"toggle 0x81 on a bold style", {}, WwChpxV2::Bold(), {60, 0x81}, ""},
      {"toggle 0x80 on a bold style", {}, WwChpxV2::Bold(), {60, 0x80}, "ATTR 2 1"},
      {"toggle 0x80 on a plain style", {}, {}, {60, 0x80}, ""},
      {"toggle 0x01 plain", {}, {}, {61, 0x01}, "ATTR 3 1"},
      {"code 18 below 0", {17, 0xD0, 0x02}, {}, {18, 0x30, 0xF8}, ""},
      {"code 18 adds", {17, 0xD0, 0x02}, {}, {18, 0xD0, 0x02}, "INDENTS 1440 0 1440"},
      {"underline 1", {}, {}, {69, 1}, "ATTR 4 1"},
      {"underline 0 after double", {}, {}, {69, 3, 69, 0}, ""},
      {"alignment", {}, {}, {5, 3}, "ALIGN 4"},
      {"line spacing exact", {}, {}, {20, 0x10, 0xFF}, "SPACING 3 240 0 0"},
      {"tab change: delete 1440, insert centre 2880",
       {15, 0, 0, 2, 0xD0, 0x02, 0xA0, 0x05, 0, 0},
       {},
       {15, 0, 1, 0xA0, 0x05, 1, 0x40, 0x0B, 1},
       "STARTTABS; TAB 1 32 32 720; TAB 3 32 32 2880; ENDTABS"},
      {"bar tab never added", {}, {}, {15, 0, 0, 2, 0xD0, 0x02, 0xA0, 0x05, 0, 4},
       "STARTTABS; TAB 1 32 32 720; ENDTABS"},
      {"implicit hanging stop",
       {},
       {},
       {17, 0xD0, 0x02, 19, 0x98, 0xFE, 15, 0, 0, 2, 0x68, 0x01, 0xA0, 0x05, 0, 0},
       "INDENTS 720 0 360; STARTTABS; TAB 1 32 32 360; TAB 1 32 32 720; TAB 1 32 32 1440; ENDTABS"},
      {"majority reset to the style", {}, WwChpxV2::Bold(), {60, 0, 78, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       "ATTR 2 1"},
      {"a cell with one decimal stop begins with a tab", {}, {}, {24, 1, 15, 0, 0, 1, 0xA0, 0x05, 3},
       "BEGINTABLE; STARTTABS; TAB 4 46 32 1440; ENDTABS; SPECIAL 1 1"},
      {"codes 166 and up take no operand", {}, {}, {200, 5, 2}, "ALIGN 2"},
      {"a list ending inside an operand", {}, {}, {5, 2, 16}, "ALIGN 2"},
  };
  for (const Case& c : cases) {
    WwDoc d;
    // Style 1 is redefined for each case, so the paragraph starts from exactly the style modifiers
    // listed and the built-in styles play no part.
    d.Style(1, c.styleChpx, c.style).Text("x").Para(1, c.sprms);
    std::string got = Body(d);
    // Only the calls ahead of the first text are compared. An empty expectation therefore requires
    // TEXT to be the very first entry, which catches a property sent without need.
    EXPECT_EQ(got.substr(0, got.find("TEXT")), c.calls.empty() ? "" : c.calls + "; ") << c.what;
  }
}

// A table: two cells and a row mark whose paragraph defines the row.
WwDoc TableDoc(WwBytes rowSprms) {
  WwDoc d;
  // Each cell is a paragraph that ends in character 7 instead of CR LF, with modifier 24 marking
  // it as part of a table.
  d.Text("a").Para(0, {24, 1}, "\x07").Text("b").Para(0, {24, 1}, "\x07");
  // The row mark has no text. Modifier 25 sets it apart from a cell, and the modifiers under test
  // are appended here because the row's last paragraph carries its layout.
  WwBytes row = {24, 1, 25, 1};
  row.insert(row.end(), rowSprms.begin(), rowSprms.end());
  // The plain paragraph after the row lets a test see the table being closed before ordinary text
  // goes on.
  d.Para(0, row, "\x07").Text("after").Para();
  return d;
}

// A table definition (code 152) of cells with these boundaries.
WwBytes Define(std::vector<int16_t> bounds, uint8_t cells) {
  // Layout: code, a length word, the cell count, then the boundaries as little-endian words. The
  // count is a separate argument, so a test can declare more cells than it gives boundaries for; a
  // regular row of n cells has n + 1 boundaries.
  WwBytes x = {152, 0, 0, cells};
  // The cast to unsigned before the shift keeps negative boundaries well defined: -100 is stored
  // as 0x9C, 0xFF.
  for (int16_t b : bounds) x.push_back(uint8_t(b)), x.push_back(uint8_t(uint16_t(b) >> 8));
  // The length counts everything after the code byte, its own two bytes included. Define({0,
  // 1000}, 1) is 8 bytes long, so it stores 7.
  uint16_t total = uint16_t(x.size() - 1);
  x[1] = uint8_t(total), x[2] = uint8_t(total >> 8);
  return x;
}

// The ROWFORMAT and CELLINFO widths of a read.
std::string RowCalls(const WwDoc& d) {
  std::string body = Body(d), out;
  size_t at = 0;
  // Takes each row from its ROWFORMAT up to the row break; the results of several rows are joined
  // with " | ". Without a row break, end is npos, the rest of the body is taken and the next
  // search finds nothing.
  while ((at = body.find("ROWFORMAT", at)) != std::string::npos) {
    size_t end = body.find("; BREAK TABLEROW", at);
    std::string part = body.substr(at, end - at);
    // Cell records: keep their first word (the width).
    std::string compact;
    size_t pos = 0;
    while (pos < part.size()) {
      size_t semi = part.find("; ", pos);
      std::string item = part.substr(pos, semi == std::string::npos ? std::string::npos : semi - pos);
      if (item.rfind("CELLINFO ", 0) == 0) {
        std::string hex = item.substr(9);
        // The record is logged as hex digits in byte order, so the width has its low byte first:
        // E803 is 0x03E8, or 1000.
        unsigned lo = std::stoul(hex.substr(0, 2), nullptr, 16), hi = std::stoul(hex.substr(2, 2), nullptr, 16);
        // The third byte holds the merge marks and is shown after a slash only when it is not 0,
        // as in CELL 100/2.
        unsigned merge = std::stoul(hex.substr(4, 2), nullptr, 16);
        item = "CELL " + std::to_string(lo | hi << 8) + (merge ? "/" + std::to_string(merge) : "");
      }
      compact += (compact.empty() ? "" : "; ") + item;
      if (semi == std::string::npos) break;
      pos = semi + 2;
    }
    out += (out.empty() ? "" : " | ") + compact;
    at = end;
  }
  return out;
}

TEST(RdWindTables, RowsCellsAndTheirModifiers) {
  struct Case {
    const char* what;
    WwBytes sprms;
    std::string row;
  };
  // A cell's width is the distance between its boundaries, so a left edge of -100 and a boundary
  // at 1000 give 1100. The last ROWFORMAT number is the cell count after all modifiers: inserting
  // one cell into two gives 3, and deleting from cell 1 up to a limit of 200 leaves 1. A merge
  // over cells 0 and 1 marks the first with 2 and the second with 1, and both keep their widths.
  const Case cases[] = {
      {"widths from boundaries", Define({0, 1000, 3000, 4500}, 3),
       "ROWFORMAT 0 0 1 0 1 3; CELL 1000; CELL 2000; CELL 1500"},
      {"height -400 exactly", [] { WwBytes x = Define({0, 1000}, 1); x.insert(x.end(), {153, 0x70, 0xFE}); return x; }(),
       "ROWFORMAT 0 400 3 0 1 1; CELL 1000"},
      {"centred, gap, left edge", [] { WwBytes x = Define({-100, 1000}, 1); x.insert(x.end(), {146, 1, 0, 148, 50, 0}); return x; }(),
       "ROWFORMAT -100 0 1 50 3 1; CELL 1100"},
      {"insert moves cells up", [] { WwBytes x = Define({0, 100, 300}, 2); x.insert(x.end(), {158, 0, 1, 0x32, 0}); return x; }(),
       "ROWFORMAT 0 0 1 0 1 3; CELL 50; CELL 100; CELL 200"},
      {"delete with a limit past the count", [] { WwBytes x = Define({0, 100, 300}, 2); x.insert(x.end(), {159, 1, 200}); return x; }(),
       "ROWFORMAT 0 0 1 0 1 1; CELL 100"},
      {"merged cells", [] { WwBytes x = Define({0, 100, 300, 600}, 3); x.insert(x.end(), {161, 0, 2}); return x; }(),
       "ROWFORMAT 0 0 1 0 1 3; CELL 100/2; CELL 200/1; CELL 300"},
  };
  for (const Case& c : cases) EXPECT_EQ(RowCalls(TableDoc(c.sprms)), c.row) << c.what;
}

TEST(RdWindTables, CellAndRowBreaksAndTheTableEnd) {
  std::string body = Body(TableDoc(Define({0, 1000, 2000}, 2)));
  EXPECT_EQ(body.substr(0, body.find("ROWFORMAT")), "BEGINTABLE; TEXT \"a\"; BREAK TABLECELL; TEXT \"b\"; BREAK TABLECELL; ");
  // The order matters: the row has to be closed before the table, and the table before the next
  // paragraph's text. The body is printed on failure because find alone tells nothing.
  EXPECT_NE(body.find("BREAK TABLEROW; ENDTABLE; TEXT \"after\""), std::string::npos) << body;
}

// ---- Text ---------------------------------------------------------------------------------------

TEST(RdWindText, CharacterCases) {
  struct Case {
    const char* what;
    WwDoc doc;
    std::string body;
  };
  std::vector<Case> cases;
  // The final paragraph mark sends no BREAK PARA; the end break that Body strips takes its place.
  cases.push_back({"last paragraph mark is the end", WwDoc().Text("one").Para().Text("two").Para(),
                   "TEXT \"one\"; BREAK PARA; TEXT \"two\""});
  cases.push_back({"lone CR and LF give nothing", WwDoc().Text("a\rb\nc").Para(), "TEXT \"abc\""});
  {
    WwDoc d;
    // The x characters fill offsets 0 to 126, which puts the two halves of the mark on either side
    // of a 128-byte block edge. They must still give one paragraph break.
    d.Text(std::string(127, 'x')).Para().Text("y").Para();  // CR at 127, LF opens the next block
    cases.push_back({"CR LF across blocks", d, "TEXT \"" + std::string(127, 'x') + "\"; BREAK PARA; TEXT \"y\""});
  }
  // The hidden letters h and z vanish, but the tab between them is sent with flags 7, where a
  // visible tab has flags 1.
  cases.push_back({"hidden text, its tab kept", WwDoc().Text("a").Text("h\tz", WwChpxV2::Hidden()).Text("b").Para(),
                   "TEXT \"a\"; SPECIAL 1 7; TEXT \"b\""});
  // The literal is split after some escapes because a hex escape takes in every hex digit that
  // follows: "\x0Bc" would be read as one character, not as 0x0B and c.
  cases.push_back({"specials", WwDoc().Text("a\tb\x0B" "c\x1E" "d\x1F" "e\xA0" "f").Para(),
                   "TEXT \"a\"; SPECIAL 1 1; TEXT \"b\"; SPECIAL 5 1; TEXT \"c\"; SPECIAL 7 1; TEXT \"d\"; "
                   "SPECIAL 3 1; TEXT \"e\"; SPECIAL 6 1; TEXT \"f\""});
  cases.push_back({"page break", WwDoc().Text("a\x0C" "b").Para(), "TEXT \"a\"; SPECIAL 4 1; TEXT \"b\""});
  {
    WwDoc d;
    // Characters 0x13, 0x14 and 0x15 open the field, separate instruction from result, and close
    // it. The symbol is sent when the field closes, hence after the result text x, and FONTID 0
    // then returns to the run's font.
    d.SpecialChar('\x13').Text("SYMBOL 183 \\f \"Symbol\"").SpecialChar('\x14').Text("x").SpecialChar('\x15').Para();
    cases.push_back({"SYMBOL with a face", d, "TEXT \"x\"; FONTNAME 4097 \"Symbol\"; CHARX 183 2; FONTID 0"});
  }
  {
    WwDoc d;
    // With no face in the instruction the font name sent is SYMBOL itself, and a field without a
    // separator must still be evaluated when it closes.
    d.SpecialChar('\x13').Text("SYMBOL 65").SpecialChar('\x15').Para();
    cases.push_back({"SYMBOL without a face", d, "FONTNAME 4103 \"SYMBOL\"; CHARX 65 2; FONTID 0"});
  }
  {
    // The quote searches stay inside the collected instruction.
    WwDoc d;
    d.SpecialChar('\x13').Text("SYMBOL \"").SpecialChar('\x15').Para();
    cases.push_back({"SYMBOL without a number", d, ""});
  }
  for (Case& c : cases) EXPECT_EQ(Body(c.doc), c.body) << c.what;
}

// ---- Pictures -----------------------------------------------------------------------------------

CHGRAPHICOBJECT FirstGraphic(const WwDoc& d, size_t* count = nullptr) {
  Doc doc(d);
  doc.Start();
  EXPECT_TRUE(doc.ReadToEnd());
  // Starts out zeroed, so a document without a picture returns a record whose size is 0.
  CHGRAPHICOBJECT g{};
  size_t n = 0;
  for (const SortnRecord& r : doc.Rec().Calls()) {
    if (r.id != SORTN_PUTGRAPHICOBJECT) continue;
    // Each picture call is counted, but only the first is copied, and only if its data is exactly
    // the size of the structure. A record of another size leaves g zeroed, so the field checks
    // fail instead of reading short data.
    if (n++ == 0 && r.data.size() == sizeof g) std::memcpy(&g, r.data.data(), sizeof g);
  }
  if (count) *count = n;
  return g;
}

TEST(RdWindPictures, MetafileLinkedAndCropped) {
  WwPicture meta;
  // The scale is in thousandths and applies after cropping: (1440 - 100 - 200) * 500 / 1000 = 570.
  // The builder's crop[1] and crop[3] are expected as crop[0] and crop[2], since the two
  // structures order the sides differently.
  meta.goalHeight = 1440, meta.scaleY = 500, meta.crop[1] = 100, meta.crop[3] = 200;
  size_t n = 0;
  CHGRAPHICOBJECT g = FirstGraphic(WwDoc().Text("a").Picture(meta).Para(), &n);
  EXPECT_EQ(n, 1u);
  EXPECT_EQ(g.size, 388);
  EXPECT_EQ(g.sources, uint32_t(SOGO_PICTURE));
  EXPECT_EQ(g.formatId, FIID_METAFILEB);
  EXPECT_EQ(g.shownHeight, 570);
  EXPECT_EQ(g.crop[0], 100);
  EXPECT_EQ(g.crop[2], 200);
  EXPECT_EQ(g.picture.length, 16);

  WwPicture linked;
  // Mode 98 makes the picture a link: the reader must pass on the path and mark the picture as
  // linked.
  linked.mode = 98;
  linked.link = "C:\\ART\\LOGO.BMP";
  g = FirstGraphic(WwDoc().Picture(linked).Para());
  EXPECT_EQ(g.formatId, 1501);
  EXPECT_EQ(g.picture.linked, 1);
  EXPECT_STREQ(g.picture.path, "C:\\ART\\LOGO.BMP");
  EXPECT_EQ(g.borders[0].width, 15);
}

TEST(RdWindPictures, ASpecialCharacterWithoutAPictureSendsNone) {
  WwPicture meta;
  size_t n = 0;
  // The last character is marked special like a picture's but has no picture attached. Only the
  // count matters here, so the returned record is dropped.
  FirstGraphic(WwDoc().Picture(meta).Text("b").SpecialChar('\x01').Para(), &n);
  EXPECT_EQ(n, 1u);
}

TEST(RdWindPictures, ScalingModifierLeavesTheFontAlone) {
  // Code 95 from the picture's piece: its first word is not a font; the scales halve the picture.
  WwPicture meta;
  WwDoc d;
  d.Text("ab").Picture(meta).Text("cd").Para();
  // The pieces are "ab", the picture character and the rest, so piece 1 is the picture alone.
  // After the length 14 come the word 5 and the two scales, 0xF4, 0x01 being 500 each.
  d.Pieces({2, 3}).PropertyList({95, 14, 5, 0, 0xF4, 0x01, 0xF4, 0x01, 0, 0, 0, 0, 0, 0, 0, 0}).PiecePrm(1, WwDoc::ListPrm(0));
  CHGRAPHICOBJECT g = FirstGraphic(d);
  EXPECT_EQ(g.shownHeight, 720);
  EXPECT_EQ(g.shownWidth, 720);
  // FONTID 5 would appear if the operand's first word were taken for a font number.
  EXPECT_EQ(Body(d).find("FONTID 5"), std::string::npos);
}

// ---- Fast-saved documents -------------------------------------------------------------------------

WwDoc Styled() {
  WwDoc d;
  d.Style(1, WwChpxV2::Bold(), {17, 0xD0, 0x02});
  // Styles alternate, every seventh paragraph gets its own alignment and each has an italic run in
  // the middle, so a cut at almost any place lands near some property change.
  for (int i = 0; i < 40; ++i) {
    d.Text("Line " + std::to_string(i) + " with ").Text("italic", WwChpxV2::Italic()).Text(" words.");
    d.Para(i % 2 ? 1 : 0, i % 7 == 0 ? WwBytes{5, 2} : WwBytes{});
  }
  return d;
}

TEST(RdWindFastSaved, PiecesGiveThePlainDocumentsCalls) {
  // The document saved in one go sets the expectation; however the text is cut or its pieces
  // reordered in the file, the calls must come out the same.
  std::string plain = Body(Styled());
  struct Case {
    const char* what;
    std::vector<uint32_t> cuts;
    bool inOrder;
  };
  std::vector<uint32_t> many;
  // A step of 11 against paragraphs of 27 or 28 characters puts at least two cuts in every
  // paragraph.
  for (uint32_t c = 5; c < Styled().TextLength(); c += 11) many.push_back(c);  // past 32 pieces
  const Case cases[] = {
      {"two pieces out of order", {50}, false},
      {"pieces cut inside paragraph marks", {27, 28, 200, 201}, false},
      {"contiguous pieces", {10, 20, 30, 300}, true},
      {"many pieces", many, false},
  };
  for (const Case& c : cases) {
    WwDoc d = Styled();
    d.Pieces(c.cuts, c.inOrder);
    EXPECT_EQ(Body(d), plain) << c.what;
  }
}

TEST(RdWindFastSaved, PieceModifiers) {
  // A single modifier (size 28) on the second piece, a property list (bold) on the third.
  WwDoc d;
  d.Text("aaaa").Text("bbbb").Text("cccc").Para();
  // The pieces are "aaaa", "bbbb" and "cccc" with the mark. Size 28 belongs to the middle piece
  // only, so the third returns to HEIGHT 20.
  d.Pieces({4, 8}, false).PiecePrm(1, WwDoc::SinglePrm(74, 28)).PropertyList({60, 1}).PiecePrm(2, WwDoc::ListPrm(0));
    // The list is the paragraph's (its mark is in the third piece): every piece is bold.
  EXPECT_EQ(Body(d), "ATTR 2 1; TEXT \"aaaa\"; HEIGHT 28; TEXT \"bbbb\"; HEIGHT 20; TEXT \"cccc\"");
  WwDoc zero;
  // A size of 0 is ignored, so no HEIGHT is sent and the two pieces read as one run.
  zero.Text("aaaa").Text("bbbb").Para().Pieces({4}).PiecePrm(1, WwDoc::SinglePrm(74, 0));
  EXPECT_EQ(Body(zero), "TEXT \"aaaabbbb\"");
}

TEST(RdWindFastSaved, StylePermutationRenamesItsOwnParagraphsStyleOnly) {
  // Three paragraphs of style 1 (bold), one a piece each; the middle piece's list permutes style
  // 1 into 2 (italic). The later paragraph keeps style 1, and so does every read that starts
  // after the middle one.
  WwDoc d;
  d.Style(1, WwChpxV2::Bold(), {}).Style(2, WwChpxV2::Italic(), {});
  d.Text("one").Para(1).Text("two").Para(1).Text("six").Para(1);
  // Each paragraph is three letters and a two-character mark, so cuts at 5 and 10 give every
  // paragraph a piece of its own.
  d.Pieces({5, 10}, true).PropertyList({3, 2, 2, 1}).PiecePrm(1, WwDoc::ListPrm(0));
  EXPECT_EQ(Body(d), "ATTR 2 1; TEXT \"one\"; BREAK PARA; ATTR 2 0; ATTR 3 1; TEXT \"two\"; BREAK PARA; "
                     "ATTR 2 1; ATTR 3 0; TEXT \"six\"");
  Doc doc(d);
  ASSERT_EQ(doc.Open(), VWERR_OK);
  doc.Driver().Section();
  // Body has covered one straight read; this covers reads that begin partway, where the renamed
  // style must not carry over into the last paragraph.
  ExpectPassesRebuild(doc.Driver(), 1);
}

TEST(RdWindFastSaved, ReadsResumeInAnyPiece) {
  std::vector<uint32_t> cuts;
  WwDoc d = Styled();
  for (uint32_t c = 3; c < d.TextLength(); c += 17) cuts.push_back(c);
  d.Pieces(cuts);
  Doc doc(d);
  ASSERT_EQ(doc.Open(), VWERR_OK);
  doc.Driver().Section();
  std::vector<ReaderPass> passes = doc.Driver().ReadPasses(1);
  // Makes sure the replays below have enough to do: with only a few passes, hardly any piece would
  // be resumed in.
  ASSERT_GT(passes.size(), 30u);
  for (const ReaderPass& pass : passes) {
    ReaderPass again = doc.Driver().Replay(pass);
    // The counts must agree first, because the loop below uses one index for both lists.
    ASSERT_EQ(again.calls.size(), pass.calls.size());
    for (size_t i = 0; i < pass.calls.size(); ++i) EXPECT_EQ(again.calls[i].text, pass.calls[i].text);
  }
}

// ---- Damage ---------------------------------------------------------------------------------------

TEST(RdWindDamage, PagesAndLengthsAreBounded) {
  struct Case {
    const char* what;
    void (*damage)(ByteBuilder& b, const WwDoc::Layout& where);
  };
  // The run count is the last byte of a 512-byte page, hence offset 511. A count of 255 calls for
  // far more positions than the page can hold.
  const Case cases[] = {
      {"run count 255", [](ByteBuilder& b, const WwDoc::Layout& w) { b.At(w.charPages[0] + 511).U8(255); }},
      {"paragraph run count 255", [](ByteBuilder& b, const WwDoc::Layout& w) { b.At(w.paraPages[0] + 511).U8(255); }},
      {"exception at the page's end",
       [](ByteBuilder& b, const WwDoc::Layout& w) {
         b.At(w.charPages[0] + 4 * 4 + 1).U8(255);
         b.At(w.paraPages[0] + 8 + 0).U8(254);
         b.At(w.paraPages[0] + 508).U8(200);
       }},
      {"text length past the file", [](ByteBuilder& b, const WwDoc::Layout&) { b.PatchLe32(52, 0x7FFFFFF0); }},
      {"text start past the file", [](ByteBuilder& b, const WwDoc::Layout&) { b.PatchLe32(24, 0x7FFFFFF0); }},
      {"bin tables gone", [](ByteBuilder& b, const WwDoc::Layout&) { b.PatchLe16(164, 0).PatchLe16(170, 0); }},
      {"cut short", [](ByteBuilder& b, const WwDoc::Layout& w) { b.Resize(w.charPages[0] + 100); }},
  };
  for (const Case& c : cases) {
    WwDoc d;
    d.Text("ab").Text("cd", WwChpxV2::Bold()).Text("ef").Para(0, {5, 1}).Text("gh").Para();
    WwDoc::Layout where;
    ByteBuilder b = d.Build(&where);
    c.damage(b, where);
    Doc doc(b, FIID_WINWORD2);
    // Refusing the file at open is an acceptable answer to damage. A file that does open has to be
    // read through to its end break.
    if (doc.Open() != VWERR_OK) continue;
    doc.Driver().Section();
    EXPECT_GT(doc.Driver().ReadToEnd(1000), 0) << c.what;
    EXPECT_TRUE(doc.Rec().SawEnd()) << c.what;
  }
}

TEST(RdWindDamage, TableModifiersStayInsideTheRow) {
  // 255 cells declared (boundaries for all of them), inserts and deletes far past 32.
  std::vector<int16_t> bounds;
  for (int i = 0; i <= 60; ++i) bounds.push_back(int16_t(i * 10));
  WwBytes big = Define(bounds, 255);
  // The extras start at or reach past the row limit: inserts at cells 0 and 31, deletes from 200
  // and twice from 0, and a width change up to 255.
  for (WwBytes extra : {WwBytes{}, WwBytes{158, 0, 250, 5, 0}, WwBytes{158, 31, 255, 5, 0}, WwBytes{159, 200, 255},
                        WwBytes{159, 0, 255, 159, 0, 255}, WwBytes{160, 0, 255, 5, 0}, WwBytes{155, 0xC8, 0}}) {
    WwBytes sprms = big;
    sprms.insert(sprms.end(), extra.begin(), extra.end());
    std::string row = RowCalls(TableDoc(sprms));
    size_t cells = 0;
    // The trailing space limits the count to the shortened cell entries that RowCalls writes.
    for (size_t at = 0; (at = row.find("CELL ", at)) != std::string::npos; ++at) ++cells;
    EXPECT_LE(cells, 32u);
  }
}

}  // namespace
