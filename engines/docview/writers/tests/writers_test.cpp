// The writers over hand-built chunks: each format byte for byte, the frame's range and start
// rule, status bits, out of memory, the copy's order and warnings.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "kit.h"

using namespace wrtest;

namespace {

// Builds the twelve default stops, 720 twips apart: \tx720 for i = 1 up to \tx8640 for i = 12. The
// line break belongs to the result, so kParaForms ends with one too.
std::string DefaultTabs() {
  std::string s;
  for (int i = 1; i <= 12; ++i) s += "\\tx" + std::to_string(720 * i) + " ";
  return s + "\r\n";
}
// The paragraph forms of untouched state. They are expected where the range reaches a paragraph or
// cell end, and missing where it stays inside a single paragraph.
const std::string kParaForms = "\\ql \\li0 \\ri0 \\fi0 \\sl000 \\sb0 \\sa0 " + DefaultTabs();

// The same twelve stops as DefaultTabs in the Ami ruler: the count 12, then a kind of 1 and a
// position for each stop. The size in the font tag is in twips, so 10 points give f200. The header
// comes back before every paragraph, which is why the tests reuse it.
std::string AmiDefaultHeader() {
  std::string s = "<:I0,0,0,0><:R1,12,";
  for (int i = 1; i <= 12; ++i) s += "1," + std::to_string(720 * i) + ",";
  return s + "><+@><:S+-1><:f200, Helv,>";
}
// Follows the last text of an Ami block. It ends with the font close and is counted in the length
// field; the zero byte behind it is not.
const char kAmiClosing[] = "<:f>\r\n>\r\n>\r\n";

// The Ami head's length field as a number.
unsigned AmiLength(const std::string& b, int bytes) {
  unsigned n = 0;
  // The field starts at b[1], low byte first, so the loop runs from the highest byte down: 0x10
  // 0x02 gives (0x02 << 8) | 0x10 = 528. The cast keeps a byte past 127 from being sign-extended
  // over the bits already gathered. The block must hold more than the given number of bytes.
  for (int i = bytes; i >= 1; --i) n = (n << 8) | static_cast<unsigned char>(b[i]);
  return n;
}

// "xxHiyy" / paragraph end / "zz": H at 2, the break at 6, z at 9.
WORD Hi(Section& s) { return s.Add(ChunkBuilder().Text("xxHiyy").Para().Text("zz").End()); }

}  // namespace

// ---- RTF --------------------------------------------------------------------------------------

TEST(WritersRtf, WordInsideAParagraphDropsTheHeader) {
  Section s;
  Hi(s);
  // The end is exclusive: offsets 2 and 3 are H and i. The break at 6 lies outside, so no
  // paragraph forms are expected between \pard and \plain.
  std::string b = s.Rtf({0, 2}, {0, 4});
  EXPECT_EQ(TextOf(b), std::string(kRtfHead) + "\\pard \\plain \\f0 \\fs20 Hi}");
  // Bytes returns the whole global block and not just its text, so this is the size of the first
  // RTF allocation.
  EXPECT_EQ(b.size(), 8192u);
  EXPECT_EQ(b.find_first_not_of('\0', TextOf(b).size()), std::string::npos) << "the tail is zero";
  EXPECT_EQ(s.job.status, WRS_RAN);
  EXPECT_STREQ(s.job.formatName, "Rich Text Format");
}

TEST(WritersRtf, RangeOverAParagraphEndKeepsTheHeader) {
  Section s;
  Hi(s);
  // The break takes offsets 6 to 8, so an end at 9 takes it in and still leaves out z. Reaching
  // the break is what brings the paragraph forms into the header.
  EXPECT_EQ(TextOf(s.Rtf({0, 2}, {0, 9})),
            std::string(kRtfHead) + "\\pard " + kParaForms + "\r\n\\plain \\f0 \\fs20 Hiyy\\par \r\n}");
}

TEST(WritersRtf, AttributesAndCharacters) {
  Section s;
  // Each attribute change writes \plain, font and size again and then whatever is still on, so the
  // four changes give \b, \b \dn6, \dn6 and nothing. The character 0xFF has to go through CharX
  // because a raw 0xFF byte opens a token. The hidden h and the zero byte leave no trace.
  s.Add(ChunkBuilder().Text("a").Attr(SOATTR_BOLD, true).Attr(SOATTR_SUBSCRIPT, true).Text("b")
            .Attr(SOATTR_BOLD, false).Attr(SOATTR_SUBSCRIPT, false)
            .Text("{\\}").Byte(0xE9).Byte(0xA9).CharX(0, 0xFF).CharX(SOCF_HIDDEN, 'h').Byte(0).End());
  std::string t = TextOf(s.Rtf({0, 0}, {0, 200}));
  EXPECT_NE(t.find("\\plain \\f0 \\fs20 a\\plain \\f0 \\fs20 \\b \\plain \\f0 \\fs20 \\b \\dn6 b"
                   "\\plain \\f0 \\fs20 \\dn6 \\plain \\f0 \\fs20 \\{\\\\\\}\\'E9\\'A9\\'FF}"),
            std::string::npos)
      << t;
  // Without the attributes content bit the control words go, the formats stay.
  s.job.options.contents &= ~WRC_ATTRS;
  t = TextOf(s.Rtf({0, 0}, {0, 200}));
  EXPECT_EQ(t.find("\\b "), std::string::npos);
}

TEST(WritersRtf, SpecialCharactersAndHardLineEnd) {
  Section s;
  ChunkBuilder c;
  // A bar goes before each special so that one writing nothing shows up as two bars in a row. The
  // hidden tab that follows the loop must add nothing between the last bar and x.
  for (BYTE k : {1, 3, 4, 6, 7, 8, 9, 10, 11, 2}) c.Text("|").Special(0, k);
  c.Special(SOCF_HIDDEN, SOSPECIAL_TAB).Text("x").Special(0, SOSPECIAL_HARDLINE).End();
  s.Add(c);
  std::string t = TextOf(s.Rtf({0, 0}, {0, 4000}));
  // The double bar is kind 4, which writes nothing until WRC_HARDPAGE is set and \page afterwards.
  // A hard line end gives both \line and \par.
  EXPECT_NE(t.find("|\\tab |\\-||\\~|\\_|\\chpgn |\\chdate |\\chtime |\\tab |x\\line \\par \r\n}"), std::string::npos) << t;
  s.job.options.contents |= WRC_HARDPAGE;
  EXPECT_NE(TextOf(s.Rtf({0, 0}, {0, 4000})).find("|\\page |"), std::string::npos);
}

TEST(WritersRtf, ParagraphFormsTabsAndLeaders) {
  Section s;
  // The leader 200 is none of the three known characters and comes out as \tldot. The first line
  // indent is written relative to the left one: 1080 - 720 gives \fi360.
  s.Add(ChunkBuilder()
            .Tabs({{CHTAB_LEFT, 0, '.', 1440}, {CHTAB_RIGHT, 0, '_', 2880}, {CHTAB_DECIMAL, ',', '-', 4320},
                   {CHTAB_CENTER, 0, 200, 5000}})
            .Align(SOALIGN_CENTER).Indents(720, 360, 1080).Spacing(2, 480, 120, 240)
            .Text("a").Para().End());
  std::string t = TextOf(s.Rtf({0, 0}, {0, 4000}));
  std::string tabs = "\\tldot\\tx1440 \\tqr\\tlul\\tx2880 \\tqdec\\tlhyph\\tx4320 \\tqc\\tldot\\tx5000 ";
  // Default stops resume at the first multiple of 720 behind the last set stop, here 5040 after
  // 5000, and run for sixteen stops up to 15840. With the four set ones that makes twenty.
  for (LONG p = 5040; tabs.size() < 2000 && p <= 5040 + 720 * 15; p += 720) tabs += "\\tx" + std::to_string(p) + " ";
  // The header carries the state at the start; each token then writes its own form.
  EXPECT_NE(t.find("\\pard \\ql \\li0 \\ri0 \\fi0 \\sl000 \\sb0 \\sa0 " + DefaultTabs() + "\r\n\\plain \\f0 \\fs20 "
                   "\\pard \\ql \\li0 \\ri0 \\fi0 \\sl000 \\sb0 \\sa0 " + tabs + "\r\n\r\n"
                   "\\qc \\li720 \\ri360 \\fi360 \\sl480 \\sb120 \\sa240 a\\par \r\n}"),
            std::string::npos)
      << t;
}

TEST(WritersRtf, SectionFontsOnlyWithTheFaceBit) {
  Section s;
  // RTF font numbers follow the order of this table and not the ids: id 9 becomes \f1. The
  // writer's own TmsRmn is appended behind the last entry, so the style sheet moves to \f5. In a
  // Windows family byte the high half decides: 0x31 gives \fmodern, while 0x62 has no matching
  // family and gives \fnil.
  s.Fonts({{7, {SOFAMILY_ROMAN, "Tms Rmn"}}, {9, {SOFAMILY_WINDOWS | 0x31, "Courier"}}, {11, {SOFAMILY_TECH, "Symbol"}},
           {12, {SOFAMILY_DONTCARE, "Odd"}}, {13, {SOFAMILY_WINDOWS | 0x62, "Fancy"}}});
  // Id 99 is not in the font table and falls back to \f0.
  s.Add(ChunkBuilder().FontId(9).Text("a").FontId(99).Text("b").End());
  EXPECT_EQ(TextOf(s.Rtf({0, 0}, {0, 200})),
            "{\\rtf1 \\ansi \\deff0 \r\n{\\fonttbl\\f0\\froman Tms Rmn;\r\n\\f1\\fmodern Courier;\r\n"
            "\\f2\\ftech Symbol;\r\n\\f3\\fnil Odd;\r\n\\f4\\fnil Fancy;\r\n\\f5\\fnil TmsRmn;\r\n}\r\n"
            "{\\stylesheet{\\s0\\f5\\fs21\\lv0 Normal;}}\\pard \\plain \\f0 \\fs20 \\f1 a\\f0 b}");
  // Without the face bit the section's fonts are ignored altogether: the fixed two-entry font
  // table returns and the font changes in the text vanish.
  s.job.options.contents &= ~WRC_FACE;
  EXPECT_EQ(TextOf(s.Rtf({0, 0}, {0, 200})), std::string(kRtfHead) + "\\pard \\plain \\f0 \\fs20 ab}");
}

TEST(WritersRtf, FaceNamesAndControlBytesAreEscaped) {
  Section s;
  // A semicolon ends a name in the RTF font table, and braces would unbalance the group, so inside
  // a face name they are written in hexadecimal. In body text a brace takes a backslash instead.
  s.Fonts({{7, {SOFAMILY_ROMAN, "A;B{c}\\d"}}});
  // RTF readers skip bare line breaks, so the bytes 0x0A and 0x0D survive only as hexadecimal
  // escapes.
  s.Add(ChunkBuilder().FontId(7).Text("x").Byte(0x0A).Byte(0x0D).Byte(0x01).Text("y").End());
  std::string t = TextOf(s.Rtf({0, 0}, {0, 200}));
  EXPECT_NE(t.find("\\f0\\froman A\\'3BB\\'7Bc\\'7D\\'5Cd;\r\n"), std::string::npos) << t;
  EXPECT_NE(t.find("x\\'0A\\'0D\\'01y"), std::string::npos) << t;
}

// Every byte value in runs long enough that the block grows inside them: specials escaped,
// control bytes and bytes past 127 in hexadecimal, NUL dropped; the block's tail stays zero.
TEST(WritersRtf, EveryCharacterInLongRunsAcrossTheBlocksGrowth) {
  Section s;
  std::string expected;
  for (int chunk = 0; chunk < 3; ++chunk) {
    ChunkBuilder b;
    for (int i = 0; i < 1200; ++i) {
      // 7 has no factor in common with 256, so any 256 steps in a row meet every byte value, and
      // 1200 steps go round more than four times. Adding the chunk number shifts the start: chunk
      // 1 begins 1, 8, 15.
      const int c = (i * 7 + chunk) % 256;
      if (c == 0xFF) continue;  // the token escape
      b.Byte(BYTE(c));
      // The zeroed buffer keeps e a terminated string when only e[0] is set below. The zero byte
      // has already gone into the chunk by now, so skipping it here means that the writer has to
      // drop it.
      char e[8] = {};
      if (c == 0) continue;
      if (c == '\\' || c == '{' || c == '}') std::snprintf(e, sizeof e, "\\%c", c);
      else if (c >= 0x80 || c < 0x20) std::snprintf(e, sizeof e, "\\'%02X", c);
      else e[0] = char(c);
      expected += e;
    }
    s.Add(b.End());
  }
  const std::string block = s.Rtf({0, 0}, {2, 4000});
  const std::string t = TextOf(block);
  // Proves that the text outgrew the first block of 8192 bytes; without that the test would not
  // reach the growth at all.
  EXPECT_GT(t.size(), 8192u);
  // The first \fs20 ends the header, since the style sheet in the head says \fs21. The 6 added
  // below is the length of this search string.
  const size_t at = t.find("\\fs20 ");
  ASSERT_NE(at, std::string::npos);
  std::string body = t.substr(at + 6);
  // Each chunk starts with the character formatting again.
  const std::string again = "\\plain \\f0 \\fs20 ";
  for (size_t p; (p = body.find(again)) != std::string::npos;) body.erase(p, again.size());
  const std::string want = expected + "}";
  size_t differ = 0;
  while (differ < body.size() && differ < want.size() && body[differ] == want[differ]) ++differ;
  // The strings run to thousands of characters, so a failure prints 24 characters of each,
  // starting eight before the first difference, instead of both in full.
  EXPECT_TRUE(body == want) << "from " << differ << ": " << body.substr(differ > 8 ? differ - 8 : 0, 24) << " | "
                            << want.substr(differ > 8 ? differ - 8 : 0, 24);
  EXPECT_EQ(block.find_first_not_of('\0', t.size()), std::string::npos) << "the tail is zero";
}

TEST(WritersRtf, HeightOnlyWithTheSizeBit) {
  Section s;
  s.Add(ChunkBuilder().Height(24).Text("a").Height(30).Text("b").End());
  // The first height change lies before the range, so it is already part of the opening \fs24. The
  // second lies inside and is written where it stands. Heights are in half points.
  EXPECT_NE(TextOf(s.Rtf({0, 4}, {0, 200})).find("\\pard \\plain \\f0 \\fs24 a\\fs30 b}"), std::string::npos);
  s.job.options.contents &= ~WRC_SIZE;
  EXPECT_NE(TextOf(s.Rtf({0, 4}, {0, 200})).find("\\pard \\plain \\f0 \\fs20 ab}"), std::string::npos);
}

namespace {

CHCELLFORMAT Cell(WORD width, WORD merge = 0, WORD shading = 0) {
  // Everything not passed in is zero, borders included, so a cell gets just the borders that a
  // test sets afterwards.
  CHCELLFORMAT c{};
  c.width = width;
  c.mergeFlags = merge;
  c.shading = shading;
  return c;
}

// One table of two rows sharing a row format of three cells; text a b c / d e f.
void TwoRowTable(Section& s) {
  CHROWFORMAT r{};
  r.gap = 108;
  r.align = SOALIGN_LEFT;
  // Both rows use this one record, since Table below is given a single row format. The writer is
  // then expected to define the row once and not repeat \trowd for the second.
  r.rowCount = 2;
  r.height = 400;
  r.heightRule = 3;
  CHCELLFORMAT c0 = Cell(1440, 0, 7), c1 = Cell(1440), c2 = Cell(1440, 1);
  // How the first value becomes \brdrw depends on the line: 90 gives 30 with \brdrdb, 120 gives 60
  // with \brdrth, and 30 stays 30 with \brdrdot. The left border of the third cell does not appear
  // in kRowDef.
  c0.borderBottom = CHBORDER{90, {0, 0, 0, 0}, 2};
  c1.borderTop = CHBORDER{120, {0, 0, 0, 0}, 0};
  c2.borderLeft = CHBORDER{20, {0, 0, 0, 0}, 1};
  c2.borderRight = CHBORDER{30, {0, 0, 0, 0}, 0x30};
  s.Table({{r, {c0, c1, c2}}});
  // TABLE 0-5, a 6, CELL 7, b 10, CELL 11, c 14, CELL 15, ROW 18, d 21, ... ROW 33, TABLEEND 36, z 38.
  s.Add(ChunkBuilder().TableBegin(0).Text("a").Break(CHBREAK_TABLECELL).Text("b").Break(CHBREAK_TABLECELL)
            .Text("c").Break(CHBREAK_TABLECELL).Break(CHBREAK_TABLEROW).Text("d").Break(CHBREAK_TABLECELL)
            .Text("e").Break(CHBREAK_TABLECELL).Text("f").Break(CHBREAK_TABLECELL).Break(CHBREAK_TABLEROW)
            .TableEnd().Text("z").Para().End());
}

// \cellx is the right edge of a cell and not its width, so three widths of 1440 add up to 1440,
// 2880 and 4320.
const char kRowDef[] =
    "\\trowd \\trgaph108 \\trql \\trleft0 \\trrh400"
    "\\clshdng274 \\clbrdrb\\brdrdb \\brdrw30 \\cellx1440 "
    "\\clbrdrt\\brdrs \\brdrth \\brdrw60 \\cellx2880 "
    "\\clmrg\\clbrdrr\\brdrsh \\brdrdot \\brdrw30 \\cellx4320 ";

}  // namespace

TEST(WritersRtf, SelectionFromTheSecondCellWithBreaks) {
  Section s;
  TwoRowTable(s);
  // The range starts at b, in the second cell, so an empty \cell stands in for a and b keeps its
  // column. It ends just behind the row break at 18 to 20, which leaves the next row opened by
  // \intbl but without text.
  EXPECT_EQ(TextOf(s.Rtf({0, 10}, {0, 21})),
            std::string(kRtfHead) + "\\pard " + kParaForms + kRowDef + "\\intbl \\cell \r\n" +
                "\\plain \\f0 \\fs20 b\\cell \r\nc\\cell \r\n\\row \r\n\\intbl }");
}

TEST(WritersRtf, SelectionInsideOneCellClosesTheRow) {
  Section s;
  TwoRowTable(s);
  // No break lies in the range, so there is no row definition, yet the row is completed: one \cell
  // closes b, the second stands for the untouched third cell, then comes \row.
  EXPECT_EQ(TextOf(s.Rtf({0, 10}, {0, 11})), std::string(kRtfHead) + "\\pard \\plain \\f0 \\fs20 b\\cell \\cell \\row \r\n}");
}

TEST(WritersRtf, TableFromItsBeginningAndChunkStartingInsideIt) {
  Section s;
  TwoRowTable(s);
  // The paragraph break behind z takes 39 to 41, so an end at 42 covers the whole document.
  std::string t = TextOf(s.Rtf({0, 0}, {0, 42}));
  EXPECT_NE(t.find(std::string("\\pard ") + kParaForms + "\r\n\\plain \\f0 \\fs20 " + kRowDef + "\\intbl a\\cell \r\n"),
            std::string::npos)
      << t;
  EXPECT_NE(t.find("\\row \r\n\\intbl d"), std::string::npos) << "the second row shares the format";
  // \intbl holds until \pard, so the table's end resets the paragraph and writes its forms again
  // before z.
  EXPECT_NE(t.find("\\pard \r\n" + kParaForms + "\r\nz\\par \r\n}"), std::string::npos) << t;

  // A chunk that starts in row 1, cell 2 of the table: the header opens the cell.
  Section c;
  TwoRowTable(c);
  c.Add(ChunkBuilder().Text("f").Break(CHBREAK_TABLECELL).Break(CHBREAK_TABLEROW).TableEnd().End());
  // This chunk has no table token of its own; its place comes from the chunk table alone.
  // StartsInTable must follow Add, because it sizes its entries by the chunks present. Cell 2 is
  // the third, so the header writes two empty \cell before f.
  c.StartsInTable(1, 0, 1, 2);
  EXPECT_NE(TextOf(c.Rtf({1, 0}, {1, 3})).find(kParaForms + kRowDef + "\\intbl \\cell \\cell \r\n\\plain \\f0 \\fs20 f"),
            std::string::npos);
}

TEST(WritersRtf, ContentsBitsShapeTheRowDefinition) {
  Section s;
  TwoRowTable(s);
  s.job.options.contents = WRC_ATTRS;
  std::string t = TextOf(s.Rtf({0, 0}, {0, 42}));
  // With the attributes bit alone, \trgaph is followed directly by the first cell: row alignment,
  // left edge and height drop out, as do the paragraph forms.
  EXPECT_NE(t.find("\\trowd \\trgaph108 \\clshdng274 "), std::string::npos) << t;
  EXPECT_EQ(t.find("\\ql"), std::string::npos);
}

TEST(WritersRtf, GraphicObjectsAreReportedOnlyInsideTheRange) {
  Section s;
  // A graphic token takes six bytes. The range 6 to 8 lies between both; an end at 9 takes in just
  // the first byte of the second token, and that is enough to report it. The status starts afresh
  // with each run.
  s.Add(ChunkBuilder().Graphic(0).Text("ab").Graphic(1).Text("c").End());  // a at 6, the second at 8
  s.Rtf({0, 6}, {0, 8});
  EXPECT_EQ(s.job.status, WRS_RAN);
  s.Rtf({0, 6}, {0, 9});
  EXPECT_EQ(s.job.status, WRS_RAN | WRS_GRAPHIC);
}

// ---- Ami Text family ------------------------------------------------------------------------

TEST(WritersAmi, WordInsideAParagraph) {
  Section s;
  Hi(s);
  std::string b = s.Ami({0, 2}, {0, 4});
  std::string body = AmiDefaultHeader() + "Hi" + kAmiClosing;
  // An assertion that stops the test, because the lines below index into the block.
  ASSERT_GE(b.size(), 3 + body.size() + 1);
  EXPECT_EQ(b[0], '\x01');
  EXPECT_EQ(b.substr(3, body.size()), body);
  EXPECT_EQ(b[3 + body.size()], '\0');
  // The length counts from the leading byte: one byte, two length bytes and the body. The
  // terminating zero is left out.
  EXPECT_EQ(AmiLength(b, 2), 3 + body.size());
  EXPECT_EQ(b.size(), 1024u);
  EXPECT_STREQ(s.job.formatName, "Ami Text Format");

  std::string p = s.Ami({0, 2}, {0, 4}, WRAMI_PWP);
  // This format has a four-byte length field, so the body starts at 5 instead of 3.
  EXPECT_EQ(p.substr(5, body.size()), body);
  EXPECT_EQ(AmiLength(p, 4), 5 + body.size());
  EXPECT_EQ(s.Ami({0, 2}, {0, 4}, WRAMI_AMI12).substr(3, body.size()), body);
  EXPECT_STREQ(s.job.formatName, "Am\xED Text Format");
}

TEST(WritersAmi, CharacterEncoding) {
  Section s;
  s.Add(ChunkBuilder().Text("<>[A").Byte(0x09).Byte(0xE9).Byte(0x93).CharX(0, 0).Byte(0x7F).Byte(0xBF).Byte(0xC0).End());
  std::string b = s.Ami({0, 0}, {0, 200});
  EXPECT_NE(b.find("<<<;><[>A<*)><\\i></S><* >\x7f</\x7f><\\@>"), std::string::npos) << b;
}

TEST(WritersAmi, BoldAcrossAParagraphBreak) {
  Section s;
  s.Add(ChunkBuilder().Attr(SOATTR_BOLD, true).Text("ab").Para().Text("cd").End());  // a at 4
  std::string b = s.Ami({0, 4}, {0, 200});
  std::string h = AmiDefaultHeader();
  // Bold was switched on before the range, so it opens right behind the header. It is closed at
  // the paragraph end and opened again after the second header. The search for the end starts at 3
  // because the length bytes may hold a zero.
  EXPECT_EQ(b.substr(3, b.find('\0', 3) - 3), h + "<+!>ab<-!><:f>\r\n\r\n" + h + "<+!>cd<-!>" + kAmiClosing);
}

TEST(WritersAmi, AttributeTagsInOrder) {
  Section s;
  ChunkBuilder c;
  c.Text("x");
  for (BYTE a : {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}) c.Attr(a, true);
  c.Text("y");
  s.Add(c.End());
  std::string b = s.Ami({0, 0}, {0, 400});
  // Thirteen attributes give nine tags, as some kinds have none of their own. Nothing in the chunk
  // switches them off, so the closing tags come from the end of the text, in opening order and not
  // reversed.
  EXPECT_NE(b.find("x<+!><+\"><+#><+)><+(><++><+'><+&><+$>y<-!><-\"><-#><-)><-(><-+><-'><-&><-$><:f>"), std::string::npos) << b;
}

TEST(WritersAmi, TabStopCodesAndParagraphState) {
  Section s;
  s.Add(ChunkBuilder().Tabs({{CHTAB_LEFT, 0, '.', 1440}, {CHTAB_LEFT, 0, '_', 2880}, {CHTAB_LEFT, 0, '-', 4320},
                             {CHTAB_RIGHT, 0, 32, 40000}})
            .Indents(-100, 360, 720).Align(SOALIGN_JUSTIFY).Spacing(3, 300, 0, 0).Text("a").End());
  std::string b = s.Ami({0, 0}, {0, 400});
  // The leader sits in the top two bits of a signed 16-bit stop kind: 0x8001 is -32767, 0xC001 is
  // -16383 and 0x4001 is 16385. Positions wrap the same way: 40000 - 65536 = -25536, and the next
  // default stop, 40320, gives -25216. The negative left indent is written as 0.
  EXPECT_NE(b.find("<:I0,720,0,360><:R1,20,-32767,1440,-16383,2880,16385,4320,3,-25536,1,-25216,"), std::string::npos) << b;
  EXPECT_NE(b.find("><+C><:S+300><:f200, Helv,>a"), std::string::npos) << b;
}

TEST(WritersAmi, SpecialsFontsAndFieldTags) {
  Section s;
  s.Fonts({{9, {SOFAMILY_WINDOWS | 0x31, "Courier"}}, {10, {SOFAMILY_SWISS, "Arial"}}});
  ChunkBuilder c;
  c.Text("a");
  for (BYTE k : {1, 4, 6, 7, 8, 9, 10, 3}) c.Special(0, k).Text("|");
  // Id 77 is unknown and falls back to Helv, while the height set before it stays. Each change of
  // face or size writes a complete font tag, hence the two tags ahead of b.
  c.FontId(9).Height(24).Text("b").FontId(10).FontId(77).Special(0, SOSPECIAL_HARDLINE).Text("c").End();
  s.Add(c);
  s.job.options.contents |= WRC_HARDPAGE;
  std::string b = s.Ami({0, 0}, {0, 1000});
  // The character before a face is its family byte plus 0x20: 0x31 gives Q. The hard space goes
  // through the ordinary encoding of 0xA0, where 0xA0 - 0x40 is the backquote.
  EXPECT_NE(b.find("a\t|<:p>|</`>|<*7>|<:P10,0,>|<:Da>|<:b<* >>||<:f200,QCourier,><:f240,QCourier,>b<:f240,@Arial,>"
                   "<:f240, Helv,><:f>\r\n\r\n"),
            std::string::npos)
      << b;
}

TEST(WritersAmi, TablesWarnOnlyInAmiText) {
  Section s;
  s.Add(ChunkBuilder().Text("x").TableBegin(0).Text("a").Break(CHBREAK_TABLECELL).Text("b").Break(CHBREAK_TABLECELL)
            .Break(CHBREAK_TABLEROW).TableEnd().End());
  std::string b = s.Ami({0, 0}, {0, 400});
  EXPECT_EQ(s.job.status, WRS_RAN | WRS_TABLE);
  // The table is flattened: each cell ends in a tab and the row in a paragraph end.
  EXPECT_NE(b.find("xa\tb\t<:f>\r\n\r\n"), std::string::npos) << b;
  s.Ami({0, 0}, {0, 400}, WRAMI_AMI12);
  EXPECT_EQ(s.job.status, WRS_RAN);
  s.Ami({0, 0}, {0, 400}, WRAMI_PWP);
  EXPECT_EQ(s.job.status, WRS_RAN);
  s.Ami({0, 1}, {0, 400});  // the table begins at 1: still at the start point
  EXPECT_EQ(s.job.status, WRS_RAN | WRS_TABLE);
  s.Ami({0, 7}, {0, 400});  // behind it
  EXPECT_EQ(s.job.status, WRS_RAN);
}

TEST(WritersAmi, LengthFieldOfABlockPast64K) {
  Section s;
  // 80000 letters are more than a two-byte length can hold. That field must then stop at 0xFFFF
  // instead of wrapping round, while the four-byte one gives the true length.
  for (int i = 0; i < 20; ++i) s.Add(ChunkBuilder().Text(std::string(4000, 'a')).End());
  std::string b = s.Ami({0, 0}, {19, 4000});
  EXPECT_GE(b.size(), 65536u);
  EXPECT_EQ(AmiLength(b, 2), 0xFFFFu);
  std::string p = s.Ami({0, 0}, {19, 4000}, WRAMI_PWP);
  unsigned n = AmiLength(p, 4);
  EXPECT_GT(n, 80000u);
  ASSERT_LT(n, p.size());
  EXPECT_EQ(p[n], '\0');
  EXPECT_EQ(p.substr(n - strlen(kAmiClosing), strlen(kAmiClosing)), kAmiClosing);
  EXPECT_EQ(p.size() % 1024, 0u);
}

// ---- WordStar for Windows and Legacy ----------------------------------------------------------

TEST(WritersWs, WordInsideAParagraph) {
  Section s;
  Hi(s);
  std::string b = s.Ws({0, 2}, {0, 4});
  // The point size is in tenths, so 10 points give PT100. The Legacy form differs here by having
  // no face tag.
  EXPECT_EQ(TextOf(b), "<AL0><FNHelv><PT100>Hi");
  EXPECT_EQ(b.size(), 1024u);
  EXPECT_STREQ(s.job.formatName, "WSWin Text");
  EXPECT_EQ(TextOf(s.Ws({0, 2}, {0, 4}, WRWS_LEGACY)), "<AL0><PT100>Hi");
  EXPECT_STREQ(s.job.formatName, "Legacy Text");
}

TEST(WritersWs, UnderlineKindsSwapAndBoldAcrossChunks) {
  Section s;
  s.Add(ChunkBuilder().Attr(SOATTR_UNDERLINE, true).Text("a").Attr(SOATTR_UNDERLINE, false).Attr(SOATTR_DUNDERLINE, true)
            .Text("b").Attr(SOATTR_DUNDERLINE, false).Attr(SOATTR_UNDERLINE, true).Text("c").Attr(SOATTR_UNDERLINE, false)
            .Text("d").Attr(SOATTR_BOLD, true).Text("e").End());
  s.Add(ChunkBuilder().Text("f").Attr(SOATTR_BOLD, true).Text("g").End());
  // The first underline is closed before the other kind opens. Attributes do not carry over into
  // the next chunk: bold ends before f, although no token switches it off, and needs a new one for
  // g.
  EXPECT_EQ(TextOf(s.Ws({0, 0}, {1, 100})),
            "<AL0><FNHelv><PT100><UL2>a<UL0><UL3>b<UL0><UL2>c<UL0>d<FW700>e<FW-1>f<FW700>g<FW-1>");
}

TEST(WritersWs, TagsAndSpecials) {
  Section s;
  s.Fonts({{9, {SOFAMILY_MODERN, "Courier"}}});
  ChunkBuilder c;
  c.Text("<").Byte(0xE9).Attr(SOATTR_ITALIC, true).Attr(SOATTR_SUBSCRIPT, true).Attr(SOATTR_SUPERSCRIPT, true)
      .Text("a").Attr(SOATTR_ITALIC, false).Attr(SOATTR_SUBSCRIPT, false).Attr(SOATTR_SUPERSCRIPT, false)
      .FontId(9).Height(24).Align(SOALIGN_CENTER);
  for (BYTE k : {1, 4, 5, 6, 7, 8, 9, 10}) c.Special(0, k).Text("|");
  c.Break(CHBREAK_TABLECELL).Para().Graphic(0).Text("z").End();
  s.Add(c);
  s.job.options.contents |= WRC_HARDPAGE;
  // An opening angle bracket is doubled, but 0xE9 passes unchanged. Kinds 9 and 10 write nothing.
  // The graphic adds no text and shows up in the status alone.
  EXPECT_EQ(TextOf(s.Ws({0, 0}, {0, 1000})),
            "<AL0><FNHelv><PT100><<\xE9<IT2><SS1><SS0>a<IT0><SS128><SS129><FNCourier><PT120><AL3>"
            "\t|<:p>|\r\n\r\n|<FS2>|<BH>|<ANPage;0>|||\t\r\n\r\nz");
  EXPECT_EQ(s.job.status, WRS_RAN | WRS_GRAPHIC);
  // The Legacy form drops the face tags and also the page break, even though WRC_HARDPAGE is set.
  EXPECT_EQ(TextOf(s.Ws({0, 0}, {0, 1000}, WRWS_LEGACY)),
            "<AL0><PT100><<\xE9<IT2><SS1><SS0>a<IT0><SS128><SS129><PT120><AL3>"
            "\t||\r\n\r\n|<FS2>|<BH>|<ANPage;0>|||\t\r\n\r\nz");
}

// ---- Plain text -------------------------------------------------------------------------------

TEST(WritersText, ParagraphsTablesAndSpecials) {
  Section s;
  s.Add(ChunkBuilder().Text("ab").Para().Text("cd").Para().End());  // c at 5, the second break at 7
  // The second break starts at 7, so this range ends right before it and the text has no closing
  // line end.
  EXPECT_EQ(TextOf(s.Text({0, 0}, {0, 7})), "ab\r\ncd");
  EXPECT_EQ(TextOf(s.Text({0, 0}, {0, 10})), "ab\r\ncd\r\n");
  EXPECT_STREQ(s.job.formatName, "Text");

  Section t;
  t.Add(ChunkBuilder().TableBegin(0).Text("a").Break(CHBREAK_TABLECELL).Text("b").Break(CHBREAK_TABLECELL)
            .Break(CHBREAK_TABLEROW).Text("c").Break(CHBREAK_TABLECELL).Break(CHBREAK_TABLEROW).TableEnd()
            .Text("x").Special(0, SOSPECIAL_HARDSPACE).Text("y").Special(0, SOSPECIAL_HARDHYPHEN).Special(0, SOSPECIAL_HARDPAGE)
            .Special(0, SOSPECIAL_PAGENUMBER).Special(SOCF_HIDDEN, SOSPECIAL_TAB).CharX(SOCF_HIDDEN, 'h').CharX(0, 'q')
            .Special(0, SOSPECIAL_TAB2).Special(0, SOSPECIAL_HARDLINE).Text("z").End());
  std::string b = t.Text({0, 0}, {0, 4000});
  // A hard space, a hard hyphen and a page break inside a paragraph keep the words apart as
  // the view shows them; a page break at a line's start adds no line.
  EXPECT_EQ(TextOf(b), "a\tb\t\r\nc\t\r\nx\xA0y-\r\nq\t\r\nz");
  EXPECT_EQ(b.size(), 8192u);
}

TEST(WritersText, ZeroBytesAreDroppedWhereverTheyStand) {
  Section s;
  // Past 4096 bytes of text the block grows in the middle of the run.
  s.Add(ChunkBuilder().Byte(0).Text("ab").Byte(0).Byte(0).Text("cd").Byte(0).Para().Byte(0).Text(std::string(3000, 'e')).End());
  s.Add(ChunkBuilder().Text(std::string(1500, 'f')).Byte(0).Text("g").Byte(0).End());
  const std::string t = TextOf(s.Text({0, 0}, {1, 0xFFFF}));
  // 4 letters, 2 bytes of line end, 3000 + 1500 and the final g make 4507.
  EXPECT_EQ(t.size(), 4507u);
  EXPECT_TRUE(t == "abcd\r\n" + std::string(3000, 'e') + std::string(1500, 'f') + "g");
}

TEST(WritersText, AGraphicAloneGivesAnEmptyText) {
  Section s;
  s.Add(ChunkBuilder().Text("a").Graphic(0).Text("b").End());
  // The graphic takes offsets 1 to 6, so the range holds nothing else. An empty block is still
  // offered, which keeps this apart from a writer that failed.
  std::string b = s.Text({0, 1}, {0, 7});
  EXPECT_EQ(b.size(), 8192u);
  EXPECT_EQ(TextOf(b), "");
  EXPECT_EQ(s.job.status, WRS_RAN | WRS_GRAPHIC);
}

// ---- The frame ------------------------------------------------------------------------------

TEST(WritersFrame, RangesAcrossChunks) {
  Section s;
  s.Add(ChunkBuilder().Text("abc").End());
  s.Add(ChunkBuilder().Text("def").End());
  s.Add(ChunkBuilder().Text("ghi").Break(CHBREAK_EOF).Text("never").End());
  EXPECT_EQ(TextOf(s.Text({0, 1}, {2, 2})), "bcdefgh");
  EXPECT_EQ(TextOf(s.Text({0, 0}, {1, 0})), "abc") << "an end at offset 0 adds nothing of that chunk";
  EXPECT_EQ(TextOf(s.Text({1, 3}, {2, 4000})), "ghi") << "nothing after the end of input";
  EXPECT_EQ(TextOf(s.Text({0, 2}, {0, 2})), "");
  EXPECT_EQ(TextOf(s.Text({0, 0}, {5, 100})), "abcdefghi") << "chunks that are not there add nothing";
}

TEST(WritersFrame, MalformedChunksEndTheirWalk) {
  Section s;
  // No token has the kind 0x33, and its length is unknown, so the rest of this chunk is given up
  // and cd is lost. The next chunk is still read.
  s.Add(ChunkBuilder().Text("ab").Byte(0xFF).Byte(0x33).Text("cd").End());
  // The tab count of 0xFFFF runs far past the chunk; the walk has to stop there and keep ef.
  s.Add(ChunkBuilder().Text("ef").Byte(0xFF).Byte(CHT_TABSTOPS).Byte(0xFF).Byte(0xFF).End());
  EXPECT_EQ(TextOf(s.Text({0, 0}, {1, 4000})), "abef");
  EXPECT_EQ(TextOf(s.Rtf({0, 0}, {1, 4000})).substr(sizeof kRtfHead - 1), "\\pard \\plain \\f0 \\fs20 ab\\plain \\f0 \\fs20 ef}");
}

TEST(WritersFrame, OutOfMemoryFirstBlockAndGrowth) {
  Section s;
  for (int i = 0; i < 4; ++i) s.Add(ChunkBuilder().Text(std::string(3000, 'x')).End());
  {
    // Below the 8192 bytes of the first RTF block, so the very first allocation fails. A ceiling
    // of 8192 lets that one through and fails the growth, since 12000 characters are due. In
    // neither case does a partial text come back.
    ScopedAllocCeiling ceiling(4000);
    EXPECT_EQ(WrWriteRtf(&s.job, {0, 0}, {3, 4000}, FALSE), HGLOBAL(0));
    EXPECT_EQ(s.job.status, WRS_NOMEMORY);
    ceiling.Set(8192);
    EXPECT_EQ(WrWriteRtf(&s.job, {0, 0}, {3, 4000}, FALSE), HGLOBAL(0));
    EXPECT_EQ(s.job.status, WRS_NOMEMORY);
    EXPECT_EQ(s.Ami({0, 0}, {3, 4000}), "") << "nothing reaches the clipboard";
    EXPECT_EQ(s.job.status, WRS_NOMEMORY);
    EXPECT_EQ(s.Text({0, 0}, {3, 4000}), "");
    EXPECT_EQ(s.job.status, WRS_NOMEMORY);
  }
  EXPECT_EQ(TextOf(s.Text({0, 0}, {3, 4000})).size(), 12000u);
  EXPECT_EQ(s.job.status, WRS_RAN);
}

TEST(WritersFrame, BlocksGrowByTheirSteps) {
  Section s;
  for (int i = 0; i < 3; ++i) s.Add(ChunkBuilder().Text(std::string(3000, 'x')).End());
  // Plain text grows once the text passes 4096 bytes: 8192, then 16384 at 4097.
  EXPECT_EQ(s.Text({0, 0}, {1, 1097}).size(), 8192u);
  // The range holds 3000 + 1098 = 4098 characters, one more than the line above, and that single
  // character doubles the block.
  EXPECT_EQ(s.Text({0, 0}, {1, 1098}).size(), 16384u);
  EXPECT_EQ(s.Ws({0, 0}, {0, 2000}).size(), 3072u);  // 1024, 2048 past 512 bytes, 3072 past 1536
}

// ---- Copy -------------------------------------------------------------------------------------

namespace {

std::vector<std::string> Formats() {
  std::vector<std::string> names;
  OpenClipboard(0);
  // The clipboard lists formats in the order they were placed, and 0 both starts and ends the
  // walk. Predefined formats other than CF_TEXT have no registered name, so they are left out of
  // the list.
  for (UINT f = EnumClipboardFormats(0); f; f = EnumClipboardFormats(f)) {
    char buf[64] = {};
    if (f == CF_TEXT) names.push_back("CF_TEXT");
    else if (GetClipboardFormatName(f, buf, sizeof buf)) names.push_back(buf);
  }
  CloseClipboard();
  return names;
}

const char kGraphicsText[] =
    "The selected graphic objects have not been placed on the clipboard.  Graphic objects can be opened by "
    "double clicking on the graphic.";

}  // namespace

TEST(WritersCopy, OffersEveryChosenFormatInOrder) {
  Section s;
  Hi(s);
  Boxes boxes;
  s.job.options.formats = 0x7F;
  WrCopy(&s.job, {0, 4}, {0, 2});  // the ends in either order
  EXPECT_EQ(Formats(), (std::vector<std::string>{"Rich Text Format", "Ami Text Format", "Am\xED Text Format",
                                                  "ProWrite Plus Text Format", "WSWin Text", "Legacy Text", "CF_TEXT"}));
  EXPECT_TRUE(boxes.shown().empty());
  OpenClipboard(0);
  EXPECT_EQ(TextOf(Bytes(GetClipboardData(CF_TEXT))), "Hi");
  CloseClipboard();
  EXPECT_EQ(GetOpenClipboardWindow(), HWND(0));

  s.job.options.copyTextOnly = TRUE;
  WrCopy(&s.job, {0, 2}, {0, 4});
  EXPECT_EQ(Formats(), (std::vector<std::string>{"CF_TEXT"}));
  // A copy of the text alone gives it even when the user's chosen formats leave it out.
  s.job.options.formats = WRFMT_RTF;
  WrCopy(&s.job, {0, 2}, {0, 4});
  EXPECT_EQ(Formats(), (std::vector<std::string>{"CF_TEXT"}));
  s.job.options.copyTextOnly = FALSE;
  s.job.options.formats = 0;
  // With no format chosen the copy still empties the clipboard: the text from the copy before is
  // gone.
  WrCopy(&s.job, {0, 2}, {0, 4});
  EXPECT_TRUE(Formats().empty());
  EXPECT_TRUE(boxes.shown().empty());
}

TEST(WritersCopy, TheGraphicsWarningComesOncePerCopy) {
  Section s;
  s.Add(ChunkBuilder().Text("a").Graphic(0).Text("b").End());
  Boxes boxes;
  s.job.options.formats = WRFMT_RTF | WRFMT_AMI | WRFMT_TEXT;
  WrCopy(&s.job, {0, 0}, {0, 100});
  // All three formats meet the graphic, but one box appears, under the name of the first that ran.
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_TRUE(boxes.shown()[0].clipboardFree) << "warnings come after the clipboard is closed";
  EXPECT_EQ(boxes.shown()[0].caption, "Format: Rich Text Format");
  EXPECT_EQ(boxes.shown()[0].text, kGraphicsText);
  EXPECT_EQ(boxes.shown()[0].style, UINT(MB_ICONSTOP | MB_OK));
}

TEST(WritersCopy, TablesWarnForAmiTextAfterTheGraphics) {
  Section s;
  s.Add(ChunkBuilder().TableBegin(0).Text("a").Break(CHBREAK_TABLECELL).Break(CHBREAK_TABLEROW).TableEnd().Graphic(0).End());
  Boxes boxes;
  s.job.options.formats = WRFMT_AMI;
  WrCopy(&s.job, {0, 0}, {0, 100});
  ASSERT_EQ(boxes.shown().size(), 2u);
  EXPECT_EQ(boxes.shown()[0].text, kGraphicsText);
  EXPECT_EQ(boxes.shown()[1].caption, "Format: Ami Text Format");
  EXPECT_EQ(boxes.shown()[1].text,
            "The Ami Text clipboard format does not support tables.  It is recommended that AmiPro 3.x users choose "
            "the RTF clipboard format for this purpose. This requires that the RTF filter is installed in AmiPro.");
  // The list of boxes is static and goes on filling until it is cleared, so the second copy needs
  // a fresh start.
  boxes.shown().clear();
  s.job.options.formats = WRFMT_AMI12 | WRFMT_PWP;
  // The table's tokens end at 14 and the graphic begins at 15, so this end leaves it out.
  WrCopy(&s.job, {0, 0}, {0, 15});  // the table without the graphic
  EXPECT_TRUE(boxes.shown().empty());
}

TEST(WritersCopy, AFormatOutOfMemoryIsLeftOutAndTheOthersRun) {
  Section s;
  Hi(s);
  Boxes boxes;
  s.job.options.formats = WRFMT_RTF | WRFMT_AMI | WRFMT_TEXT;
  // RTF and plain text ask for 8192 bytes at first and fail; Ami Text starts with 1024 and fits.
  wr::SetAllocCeiling(2000);
  WrCopy(&s.job, {0, 0}, {0, 6});
  // Lifted before the assertions, since ASSERT_EQ below may leave the test early and the ceiling
  // would then stay on for the tests that follow.
  wr::SetAllocCeiling(0);
  EXPECT_EQ(Formats(), (std::vector<std::string>{"Ami Text Format"}));
  ASSERT_EQ(boxes.shown().size(), 2u);
  EXPECT_EQ(boxes.shown()[0].caption, "Format: Rich Text Format");
  EXPECT_EQ(boxes.shown()[0].text, "Not enough memory to copy selection.");
  EXPECT_EQ(boxes.shown()[1].caption, "Format: Text");
  EXPECT_TRUE(boxes.shown()[0].clipboardFree && boxes.shown()[1].clipboardFree);
}

TEST(WritersCopy, NothingWhenTheClipboardIsBusy) {
  Section s;
  Hi(s);
  s.job.options.formats = WRFMT_TEXT;
  WrCopy(&s.job, {0, 0}, {0, 6});
  ASSERT_TRUE(OpenClipboard(0));
  // A value that no run would leave, to show that the copy did not even start a writer.
  s.job.status = 77;
  WrCopy(&s.job, {0, 2}, {0, 4});
  EXPECT_EQ(s.job.status, 77);
  EXPECT_EQ(TextOf(Bytes(GetClipboardData(CF_TEXT))), "xxHiyy");
  CloseClipboard();
}

TEST(WritersOptions, FromTheEngineOptionBlock) {
  // The block starts with its own size. The chosen formats are at 2, the contents at 4, the face
  // at 6, the point size at 38 and the text metrics at 92.
  BYTE block[123] = {};
  block[0] = 123;
  block[2] = 0x41;                      // plain text and Legacy
  block[4] = 0x05;                      // attributes and face
  // Twelve bytes are the eleven letters and the terminating zero.
  memcpy(block + 6, "Courier New", 12);
  block[38] = 12;
  block[92 + 23] = 0x31;                // TEXTMETRIC pitch and family
  WROPTIONS o;
  WrDefaultOptions(&o);
  EXPECT_EQ(o.formats, 7);
  EXPECT_EQ(o.contents, 0x3F);
  EXPECT_STREQ(o.face, "Helv");
  EXPECT_EQ(o.pointSize, 10);
  // Set before the call to show that the block leaves this option alone, while it replaces the
  // formats and contents outright.
  o.copyTextOnly = TRUE;
  WrOptionsFromBlock(block, sizeof block, &o);
  EXPECT_EQ(o.formats, 0x41);
  EXPECT_EQ(o.contents, 0x05);
  EXPECT_STREQ(o.face, "Courier New");
  EXPECT_EQ(o.pointSize, 12);
  EXPECT_EQ(o.pitchAndFamily, 0x31);
  EXPECT_TRUE(o.copyTextOnly);
}
