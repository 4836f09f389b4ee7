// The Word for DOS and Write reader on byte images made by the builder, through its module's
// own entry points and the recording routines.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <chunker.h>
#include <fileid.h>
#include <reader.h>

#include "mswbuilder.h"
#include "rdmsw.h"
#include "reader_doc.h"
#include "recording_routines.h"
#include "spotcheck.h"
#include "test_env.h"

namespace {

// Loads the reader module once for the tests below, which open built byte images under a chosen
// file id and compare the recorded calls as lines of text or as structs. Font tables are read with
// Open and then Driver().Section(). Body text is read with Start and then ReadToEnd, which Log
// wraps. Style sheets must lie in the document's own folder before that read begins. Where restart
// matters, reads are broken off and replayed from their spots.
const ReaderModule kReader(PLX_BIN_DIR "/RDMSW.DLL");

class Doc : public ReaderDoc {
 public:
  Doc(const MswDoc& doc, int16_t id = FIID_WORD5, const char* name = "TEST.DOC")
      : ReaderDoc(kReader, doc.Build(), name, id) {}
  // Style sheet tests write into this folder, which can be asked for only once the document object
  // exists.
  std::string Dir() const { return std::filesystem::path(Path()).parent_path().string(); }
};

// What every read of a document that sets nothing sends first.
const std::vector<std::string> kPreamble = {"MARGINS 1440 10080", "HEIGHT 24", "FONTID 0"};

// The result begins after the preamble, so this suits only documents whose first read sends
// exactly those three lines. Tests that change margins, height or the first font use Log instead.
std::string Body(const MswDoc& m, int16_t id = FIID_WORD5) {
  Doc doc(m, id);
  return ReadBody(doc, kPreamble);
}

std::string Log(ReaderDoc& doc) {
  doc.Start();
  EXPECT_TRUE(doc.ReadToEnd());
  return doc.Rec().Joined("; ");
}

template <class T>
std::vector<T> Records(RecordingRoutines& rec, int id) {
  std::vector<T> out;
  for (const SortnRecord& r : rec.Calls()) {
    // The size test keeps the copy below within the record and drops a record of the same id that
    // holds some other struct.
    if (r.id != id || r.data.size() != sizeof(T)) continue;
    T v;
    // The record is a plain run of bytes with no promise of alignment for T, so it is copied and
    // not cast. T must be trivially copyable.
    std::memcpy(&v, r.data.data(), sizeof v);
    out.push_back(v);
  }
  return out;
}

TEST(RdMswOpen, NamesCharsetsAndProtection) {
  struct Case {
    int16_t id;
    const char* name;
    int16_t charset;
  };
  // The same document is opened under each id, so the name and character set expected here follow
  // from the id and not from the contents.
  for (Case c : {Case{FIID_WORD4, "Microsoft Word 4", VWCHARSET_PC},
                 Case{FIID_WINWRITE, "Microsoft Windows Write", VWCHARSET_ANSI},
                 Case{FIID_WORD5, "Microsoft Word 5", VWCHARSET_PC},
                 Case{FIID_WORD6, "Microsoft Word 6", VWCHARSET_PC}}) {
    Doc doc(MswDoc().Text("x"), c.id);
    ASSERT_EQ(doc.Open(), VWERR_OK) << c.id;
    EXPECT_STREQ(doc.Info().name, c.name);
    EXPECT_EQ(doc.Info().kind, VWKIND_WP);
    EXPECT_EQ(doc.Info().charset, c.charset);
  }
  // Protection stops only the Word 6 open here; the Word 5 document with the same mark opens
  // normally.
  Doc locked(MswDoc(MswDoc::Word6).Protected().Text("x"), FIID_WORD6);
  EXPECT_EQ(locked.Open(), VWERR_PROTECTED);
  Doc word5(MswDoc(MswDoc::Word5).Protected().Text("x"), FIID_WORD5);
  EXPECT_EQ(word5.Open(), VWERR_OK);
  EXPECT_EQ(word5.Driver().InfoWord(VWINFO_SAVESIZE), 14);
  EXPECT_EQ(word5.Driver().InfoWord(VWINFO_STATICSIZE), 256);
  EXPECT_EQ(word5.Driver().InfoWord(VWINFO_IDCOUNT), 4);
}

TEST(RdMswFonts, BuiltInWriteAndWord6Tables) {
  Doc word4(MswDoc().Text("x"), FIID_WORD4);
  ASSERT_EQ(word4.Open(), VWERR_OK);
  word4.Driver().Section();
  std::vector<std::string> log = word4.Rec().Log();
  // The 67 lines are SECTIONTYPE, STARTFONTTABLE, 64 fonts and ENDFONTTABLE. Font n therefore
  // stands at index 2 + n, and the last one, 63, at index 65.
  ASSERT_EQ(log.size(), 67u);
  EXPECT_EQ(log[2 + 2], "FONT 2 4 \"elite\"");
  EXPECT_EQ(log[2 + 8], "FONT 8 3 \"helvetica\"");
  EXPECT_EQ(log[2 + 63], "FONT 63 7 \"\"");

  // A size word of 0xFFFF continues at the next 128-byte boundary.
  Doc write(MswDoc(MswDoc::Write).WriteFont("Arial", 0x20).WriteFontPageEnd().WriteFont("Courier New", 0x30).Text("x"),
            FIID_WINWRITE);
  ASSERT_EQ(write.Open(), VWERR_OK);
  write.Driver().Section();
  // The family bytes 0x20 and 0x30 appear as 32 and 48. Numbering runs on across the page end, so
  // Courier New is font 1 and the continuation word takes no number.
  EXPECT_EQ(write.Rec().Joined("; "),
            "SECTIONTYPE 0; STARTFONTTABLE; FONT 0 32 \"Arial\"; FONT 1 48 \"Courier New\"; ENDFONTTABLE");

  // Underscores become spaces and the digits at the end are dropped, while the leading 7 of the
  // second name stays. Font numbers keep their gap: 0 and then 5.
  Doc word6(MswDoc(MswDoc::Word6).Word6Font(0, "Times_New_Roman12").Word6Font(5, "7Lines").Text("x"), FIID_WORD6);
  ASSERT_EQ(word6.Open(), VWERR_OK);
  word6.Driver().Section();
  EXPECT_EQ(word6.Rec().Joined("; "),
            "SECTIONTYPE 0; STARTFONTTABLE; FONT 0 1 \"Times New Roman\"; FONT 5 1 \"7Lines\"; ENDFONTTABLE");
}

TEST(RdMswFonts, DamagedWriteTableEndsAndNamesAreCut) {
  // A table of 3 entries whose continuation lies past the end of the file.
  ByteBuilder b = MswDoc(MswDoc::Write).WriteFont("Arial", 0x20).Text("x").Build();
  // The header holds the font table's page number in bytes 28 and 29, low byte first, and a page
  // is 128 bytes.
  uint16_t fontPage = uint16_t(b.Data()[28] | b.Data()[29] << 8);
  size_t at = size_t(fontPage) * 128;
  // The count at the start of the table now claims 3 entries. The Arial entry fills the 9 bytes
  // after it, so the next size word is at offset 11. It is set to 0xFFFF, and the file is cut at
  // offset 13, just behind it. Only Arial can be read, and the table must still be closed with
  // ENDFONTTABLE.
  b.PatchLe16(at, 3).PatchLe16(at + 2 + 9, 0xFFFF).Resize(at + 2 + 11);
  ReaderDoc doc(kReader, b, "BAD.WRI", FIID_WINWRITE);
  ASSERT_EQ(doc.Open(), VWERR_OK);
  doc.Driver().Section();
  EXPECT_EQ(doc.Rec().Joined("; "), "SECTIONTYPE 0; STARTFONTTABLE; FONT 0 32 \"Arial\"; ENDFONTTABLE");

  // A name longer than the name buffer is cut to it.
  std::string huge(1500, 'n');
  Doc big(MswDoc(MswDoc::Word6).Word6Font(1, huge).Text("x"), FIID_WORD6);
  ASSERT_EQ(big.Open(), VWERR_OK);
  big.Driver().Section();
  // Exactly four lines are expected, and this must hold before index 2 is used. The overlong name
  // yields one font and does not spill into a second.
  ASSERT_EQ(big.Rec().Log().size(), 4u);
  EXPECT_EQ(big.Rec().Log()[2], "FONT 1 1 \"" + std::string(MSW_FONTNAME, 'n') + "\"");
}

TEST(RdMswText, ControlBytesPerVersion) {
  struct Case {
    std::string text;
    int16_t id;
    const char* log;
  };
  // Byte 0x0E is a plain character in Word 4 and Write but gives the same break as 0x0C in Word 5
  // and 6. The five bytes from 0x00 to 0x1E produce nothing; their string is built with an
  // explicit length because it starts with a zero byte. In the row that follows, eight bytes give
  // eight calls in order, so 0x0F gives CHAR 32 and 0xC4 gives SPECIAL 7.
  std::vector<Case> cases = {
      {"\x0C", FIID_WORD4, "SPECIAL 4 1"},
      {"\x0C", FIID_WINWRITE, "SPECIAL 4 1"},
      {"\x0C", FIID_WORD5, "SPECIAL 4 1"},
      {"\x0C", FIID_WORD6, "SPECIAL 4 1"},
      {"\x0E", FIID_WORD4, "CHAR 14"},
      {"\x0E", FIID_WINWRITE, "CHAR 14"},
      {"\x0E", FIID_WORD5, "SPECIAL 4 1"},
      {"\x0E", FIID_WORD6, "SPECIAL 4 1"},
      {"a\tb", FIID_WORD5, "CHAR 97; SPECIAL 1 1; CHAR 98"},
      {std::string("\x00\x06\x0D\x10\x1E", 5), FIID_WORD5, ""},
      {"\x01\x04\x0B\x0F\x1F\xC4\xFF\xE9", FIID_WORD5,
       "CHARX 1 1; CHARX 4 1; SPECIAL 5 1; CHAR 32; SPECIAL 3 1; SPECIAL 7 1; SPECIAL 6 1; CHAR 233"},
      {"a\nb", FIID_WORD5, "CHAR 97; BREAK PARA; CHAR 98"},
  };
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(Body(MswDoc().Text(cases[i].text), cases[i].id), cases[i].log) << "case " << i;
  // Special characters: page number, date, time, and the special forms of 15 and 196.
  EXPECT_EQ(Body(MswDoc().Chars(MswChars().Size(24).Special()).Text("\x01\x02\x03\x0F\xC4")),
            "SPECIAL 8 1; SPECIAL 9 1; SPECIAL 10 1; CHAR 45; CHAR 196");
}

TEST(RdMswChars, PropertiesAndDifferences) {
  MswDoc m;
  // Only differences from the previous run are sent. Between a and b bold and size 20 stay, so
  // neither ATTR 2 nor HEIGHT comes again, while italic and underline are switched off.
  m.Chars(MswChars().Bold().Italic().Font(3).Size(20).Underline()).Text("a");
  m.Chars(MswChars().Bold().Size(20).Strike().Position(6)).Text("b");
  // Position 250 is -6 as a signed byte, so it switches on ATTR 10, where the 6 of the run before
  // gave ATTR 11.
  m.Chars(MswChars().Size(24).SmallCaps().Position(250)).Text("c");
  // An empty record returns to the defaults. Size 24 is already in force, so only ATTR 6 and ATTR
  // 10 are switched off.
  m.Chars({}).Text("d");
  Doc doc(m);
  EXPECT_EQ(Log(doc),
            "MARGINS 1440 10080; ATTR 2 1; ATTR 3 1; ATTR 4 1; HEIGHT 20; FONTID 3; CHAR 97; "
            "ATTR 3 0; ATTR 12 1; ATTR 4 0; ATTR 11 1; FONTID 0; CHAR 98; "
            "ATTR 2 0; ATTR 12 0; ATTR 6 1; ATTR 10 1; ATTR 11 0; HEIGHT 24; CHAR 99; "
            "ATTR 6 0; ATTR 10 0; CHAR 100; BREAK EOF");
  // Word 6 special characters take their font from byte 4.
  Doc w6(MswDoc(MswDoc::Word6).Chars(MswChars().Size(24).Special().SpecialFont(9)).Text("x"), FIID_WORD6);
  EXPECT_EQ(Log(w6), "MARGINS 1440 10080; HEIGHT 24; FONTID 9; CHAR 120; BREAK EOF");
}

TEST(RdMswChars, HiddenTextAndHiddenParagraphMarks) {
  MswDoc m;
  // Hidden text keeps its characters but marks them with 7 in place of 1. The hidden paragraph
  // mark gives no call at all, so the only BREAK PARA comes from the last, visible one.
  m.Text("a").Chars(MswChars().Size(24).Hidden()).Text("h\n\t").Chars({}).Text("\n");
  EXPECT_EQ(Body(m), "CHAR 97; CHARX 104 7; SPECIAL 1 7; BREAK PARA");
}

TEST(RdMswPictures, HiddenPictureReferences) {
  struct Case {
    const char* ref;
    const char* path;
    int32_t width, height;
  };
  // Sizes are inches at 1440 twips: 2.5 gives 3600 and 1 gives 1440. The exact product for 1.23456
  // is about 1777.8, so 1776 pins the reader's own integer arithmetic and not the nearest twip. A
  // number too large gives 0 without harming the height after it, a missing size gives 0, and
  // paths come out in lower case.
  for (Case c : {Case{".G.LOGO.PCX;2.5;1", "logo.pcx", 3600, 1440}, Case{".g.a.pcx;1.23456;0", "a.pcx", 1776, 0},
                 Case{".g.NOSIZE", "nosize", 0, 0}, Case{".g.x;99999999999.5;2", "x", 0, 2880}}) {
    MswDoc m;
    m.Chars(MswChars().Size(24).Hidden()).Text(c.ref).Chars({}).Text("\nafter");
    Doc doc(m);
    Log(doc);
    auto g = Records<CHGRAPHICOBJECT>(doc.Rec(), SORTN_PUTGRAPHICOBJECT);
    ASSERT_EQ(g.size(), 1u) << c.ref;
    EXPECT_STREQ(g[0].picture.path, c.path);
    EXPECT_EQ(g[0].picture.linked, 1);
    EXPECT_EQ(g[0].sources, DWORD(SOGO_PICTURE));
    EXPECT_EQ(g[0].formatId, 0);
    EXPECT_EQ(g[0].naturalWidth, c.width) << c.ref;
    EXPECT_EQ(g[0].shownHeight, c.height) << c.ref;
    // The paragraph mark after the reference is still hidden: no paragraph break.
    EXPECT_EQ(doc.Rec().PlainText().substr(doc.Rec().PlainText().size() - 5), "after");
  }
  // The second argument is the text's length and the third the character that ends a number. The
  // value 2147483647 fits 32 bits by itself but not once multiplied by 1440, and gives 0.
  EXPECT_EQ(MswInchesToTwips("1.23456", 7, ';'), 1776);
  EXPECT_EQ(MswInchesToTwips("2147483647", 10, ';'), 0);
}

TEST(RdMswPictures, WritePictureParagraphs) {
  MswDoc m(MswDoc::Write);
  m.Text("a\n").WritePicture(136, 2000, 1000, 500, 500, std::string(60, 'm'));
  m.WritePicture(228, 800, 400, 1000, 1000, std::string(30, 'o'));
  m.WritePicture(99, 800, 400, 1000, 1000, std::string(10, 'z')).Text("b\n");
  Doc doc(m, FIID_WINWRITE);
  std::string log = Log(doc);
  auto g = Records<CHGRAPHICOBJECT>(doc.Rec(), SORTN_PUTGRAPHICOBJECT);
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(g[0].sources, DWORD(SOGO_PICTURE));
  EXPECT_EQ(g[0].formatId, FIID_METAFILEB);
  EXPECT_EQ(g[0].naturalWidth, 2000);
  // The scale is in thousandths: 2000 * 500 / 1000 is 1000 wide, and 1000 * 500 / 1000 is 500
  // high. The natural width stays unscaled.
  EXPECT_EQ(g[0].shownWidth, 1000);
  EXPECT_EQ(g[0].shownHeight, 500);
  // Text starts at byte 128, "a\n" takes 2 bytes and the picture's header 40. Offset and length
  // cover the data alone, without the header.
  EXPECT_EQ(g[0].picture.offset, 128 + 2 + 40);
  EXPECT_EQ(g[0].picture.length, 60);
  EXPECT_EQ(g[1].sources, DWORD(SOGO_OLE));
  // The first picture paragraph takes 100 bytes, 40 of header and 60 of data, and the second has
  // its own 40-byte header.
  EXPECT_EQ(g[1].object.offset, 128 + 2 + 100 + 40);
  EXPECT_EQ(g[1].object.length, 30);
  EXPECT_EQ(g[1].shownWidth, 800);
  // The third kind is skipped without output; the text after it follows.
  EXPECT_EQ(doc.Rec().PlainText(), "a\n\n\nb\n");
  EXPECT_EQ(ReplayDifference(doc.Driver(), 1), "");
}

TEST(RdMswParas, IndentsSpacingAlignmentTabs) {
  MswDoc m;
  // The first line is sent as an absolute position: 720 - 360 is 360. A negative line height turns
  // into its absolute value, 240, with spacing type 1.
  m.Para(MswPara().Align(1).Right(360).Left(720).First(-360).Line(-240).Before(120).After(60)).Text("a\n");
  // Here the first line would be at 100 - 200, which is negative, so 0 is sent. A positive line
  // height keeps its value with type 3. Of the two tabs of kind 4, only the one at 1400 comes out,
  // as type 1.
  m.Para(MswPara().Align(3).Left(100).First(-200).Line(300).Tab(500, 1, 1).Tab(900, 3, 2).Tab(1000, 4).Tab(1400, 4))
      .Text("b\n");
  // A paragraph without a record must undo what the one before it set. The empty STARTTABS and
  // ENDTABS pair clears its tabs, and spacing returns to 240.
  m.Para({}).Text("c\n");
  Doc doc(m);
  EXPECT_EQ(Log(doc),
            "MARGINS 1440 10080; INDENTS 720 360 360; SPACING 1 240 120 60; ALIGN 3; HEIGHT 24; FONTID 0; "
            "CHAR 97; BREAK PARA; "
            "STARTTABS; TAB 3 0 46 500; TAB 4 46 45 900; TAB 1 0 32 1400; ENDTABS; "
            "INDENTS 100 0 0; SPACING 3 300 0 0; ALIGN 4; CHAR 98; BREAK PARA; "
            "INDENTS 0 0 0; SPACING 3 240 0 0; ALIGN 1; STARTTABS; ENDTABS; CHAR 99; BREAK PARA; BREAK EOF");
}

TEST(RdMswStyles, StyleSheetBesideTheDocument) {
  // Style 30 (the paragraphs without a record) indents and makes its text bold; style 5 centres
  // and gives what a paragraph's own record leaves 0.
  MswStyleSheet sty;
  sty.Style(30, MswChars().Bold().Size(24), MswPara().Left(720));
  sty.Style(5, MswChars().Italic().Size(24), MswPara().Align(1).Left(1440).Right(200));
  MswDoc m;
  // Only the last part of the stored path counts: the sheet is found beside the document, and
  // under a name in lower case.
  m.StyleSheetName("C:\\WORD\\NORMAL.STY").Text("a\n").Para(MswPara().Style(5).Right(100)).Text("b\n");
  Doc doc(m);
  sty.Build().WriteFile(doc.Dir(), "normal.sty");
  // The second paragraph's own right indent of 100 wins over the style's 200, while its left
  // indent of 0 is filled with the style's 1440. Going from style 30 to style 5 switches bold off
  // and italic on.
  EXPECT_EQ(Log(doc),
            "MARGINS 1440 10080; INDENTS 720 0 720; ATTR 2 1; HEIGHT 24; FONTID 0; CHAR 97; BREAK PARA; "
            "INDENTS 1440 100 1440; ALIGN 3; ATTR 2 0; ATTR 3 1; CHAR 98; BREAK PARA; BREAK EOF");

  // Without the file, no styles.
  Doc alone(m);
  EXPECT_EQ(Log(alone),
            "MARGINS 1440 10080; HEIGHT 24; FONTID 0; CHAR 97; BREAK PARA; INDENTS 0 100 0; CHAR 98; "
            "BREAK PARA; BREAK EOF");
}

TEST(RdMswStyles, TheFirstEntryOfACodeIsItsRecord) {
  // Entries 0 and 2 both define style 30; entry 1 (the run ending at 224 is entry 2's) is style 4.
  MswStyleSheet sty;
  sty.Style(30, MswChars().Bold().Size(24), {}).Style(4, {}, {}).Style(30, MswChars().Italic().Size(24), {});
  MswDoc m;
  m.StyleSheetName("TWICE.STY").Text("a");
  Doc doc(m);
  sty.Build().WriteFile(doc.Dir(), "TWICE.STY");
  // Bold without italic shows that entry 0 was used and that the later entry for style 30 did not
  // replace it.
  EXPECT_EQ(Log(doc), "MARGINS 1440 10080; ATTR 2 1; HEIGHT 24; FONTID 0; CHAR 97; BREAK EOF");
}

TEST(RdMswStyles, NeverFromTheCurrentDirectory) {
  ScopedTempDir elsewhere;
  MswStyleSheet sty;
  sty.Style(30, MswChars().Bold().Size(24), MswPara().Left(720));
  sty.Build().WriteFile(elsewhere.path(), "NORMAL.STY");
  Doc doc(MswDoc().StyleSheetName("NORMAL.STY").Text("a"));
  std::string here = std::filesystem::current_path().string();
  // The current directory belongs to the whole process, so it is put back before the expectation
  // and before the temporary folder that holds it is removed.
  std::filesystem::current_path(elsewhere.path());
  std::string log = Log(doc);
  std::filesystem::current_path(here);
  // Neither the 720 indent nor bold appears, so the sheet in the current directory was not read.
  EXPECT_EQ(log, "MARGINS 1440 10080; HEIGHT 24; FONTID 0; CHAR 97; BREAK EOF");
}

TEST(RdMswStyles, RunsBeforeTheFirstEntryAreIgnored) {
  MswStyleSheet sty;
  sty.RawCharRun(140, MswChars().Bold().Size(24)).Style(30, MswChars().Italic().Size(24), {});
  MswDoc m;
  m.StyleSheetName("DAMAGED.STY").Text("a");
  Doc doc(m);
  sty.Build().WriteFile(doc.Dir(), "DAMAGED.STY");
  // The stray run ending at 140 is bold and the style's own record is italic. ATTR 3 without ATTR
  // 2 shows that only the style's record was taken.
  EXPECT_EQ(Log(doc), "MARGINS 1440 10080; ATTR 3 1; HEIGHT 24; FONTID 0; CHAR 97; BREAK EOF");
}

TEST(RdMswSections, MarginsFromTheSectionTable) {
  MswDoc m;
  // A section gives its end in the text, its left margin and its text width. The first sends 1000
  // and 1000 + 5000; the second has width 0, and its right edge is placed 1440 beyond the left, at
  // 3440. The change comes at position 4, so the new margins precede the first paragraph mark.
  m.Section(4, 1000, 5000).Section(9, 2000, 0).Text("abcd\nefg\n");
  Doc doc(m);
  EXPECT_EQ(Log(doc),
            "MARGINS 1000 6000; HEIGHT 24; FONTID 0; CHAR 97; CHAR 98; CHAR 99; CHAR 100; "
            "MARGINS 2000 3440; BREAK PARA; CHAR 101; CHAR 102; CHAR 103; BREAK PARA; BREAK EOF");
}

MswPara Cell(uint16_t ordinal, bool end) {
  MswPara p;
  // All table tests share these row values, so their ROWFORMAT lines differ only in the last
  // number, the count of cells.
  p.InTable().RowLeft(100).RowHeight(-80).BorderColours(0).CellWidth(1500).Ordinal(ordinal).Gap(200)
      .BorderWidths(0xFF).RowAlign(1).Borders(0x0F);
  if (end) p.CellEnd();
  return p;
}

TEST(RdMswTables, RowsCellsAndBorders) {
  MswDoc m(MswDoc::Word6);
  // No record marks the end of a row: an ordinal that falls back to 0 starts the next one. The
  // paragraph outside the table then closes both the row and the table.
  m.Para(Cell(0, true)).Text("a\n").Para(Cell(1, true)).Text("b\n");
  m.Para(Cell(0, true)).Text("c\n").Para(Cell(1, true)).Text("d\n").Para({}).Text("e\n");
  Doc doc(m, FIID_WORD6);
  std::string log = Log(doc);
  // The row's format follows its cells and precedes its row break, since the cell count is known
  // only then.
  EXPECT_EQ(ContentOf(doc.Rec().Log(), {"BEGINTABLE", "ENDTABLE", "ROWFORMAT", "BREAK"}),
            (std::vector<std::string>{"BEGINTABLE", "BREAK TABLECELL", "BREAK TABLECELL", "ROWFORMAT 100 0 1 100 3 2",
                                      "BREAK TABLEROW", "BREAK TABLECELL", "BREAK TABLECELL",
                                      "ROWFORMAT 100 0 1 100 3 2", "BREAK TABLEROW", "ENDTABLE", "BREAK PARA",
                                      "BREAK EOF"}));
  auto cells = Records<CHCELLFORMAT>(doc.Rec(), SORTN_PUTTABLECELLINFO);
  ASSERT_EQ(cells.size(), 4u);
  for (const CHBORDER& b : {cells[0].borderLeft, cells[0].borderRight, cells[0].borderTop, cells[0].borderBottom}) {
    EXPECT_EQ(b.width, 60);
    EXPECT_EQ(b.style, 0);
    EXPECT_EQ(b.colour[0] | b.colour[1] | b.colour[2], 0);
  }
  EXPECT_EQ(cells[0].width, 1500);

  // A side whose width field is 2 is 45 twips, double; colour code 1 is red.
  MswDoc two(MswDoc::Word6);
  two.Para(Cell(0, true).BorderWidths(0x02).BorderColours(1)).Text("a\n").Para({}).Text("b\n");
  Doc d2(two, FIID_WORD6);
  Log(d2);
  auto c2 = Records<CHCELLFORMAT>(d2.Rec(), SORTN_PUTTABLECELLINFO);
  ASSERT_EQ(c2.size(), 1u);
  EXPECT_EQ(c2[0].borderTop.width, 45);
  EXPECT_EQ(c2[0].borderTop.style, 2);
  EXPECT_EQ(c2[0].borderTop.colour[0], 255);
  // Each side has a two-bit width field, and the values seen here fit 15 * (field + 1) twips: 0
  // gives 15, 2 gives 45 and 3 gives 60. In 0x02 only the top side's field is set, so the left
  // side has the smallest width.
  EXPECT_EQ(c2[0].borderLeft.width, 15);
}

TEST(RdMswTables, FiftyOneCellsStayInTheTable) {
  MswDoc m(MswDoc::Word5);
  for (int i = 0; i < 51; ++i) m.Para(Cell(uint16_t(i), true)).Text("c\n");
  m.Para({}).Text("x\n");
  Doc doc(m, FIID_WORD5);
  Log(doc);
  auto rows = ContentOf(doc.Rec().Log(), {"ROWFORMAT"});
  // The row is capped at 50 cells. The 51st neither raises the count nor opens a second row.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], "ROWFORMAT 100 0 1 100 3 50");
  // The row break answered 1: the table end comes first in the next read, with no 51st cell.
  Doc stopped(m, FIID_WORD5);
  stopped.Start();
  // Answering 1 to the row break ends the read there, with the table still open, so the next read
  // has to resume between the row break and the table end.
  stopped.Rec().SetBreakPolicy([](int16_t code) { return int16_t(code == SOBREAK_TABLEROW || code == SOBREAK_EOF); });
  ASSERT_TRUE(stopped.Driver().Read());
  // Clearing the record makes index 0 the first call of the second read.
  stopped.Rec().Clear();
  stopped.Rec().SetBreakPolicy([](int16_t code) { return int16_t(code == SOBREAK_EOF); });
  stopped.Driver().Read();
  EXPECT_EQ(stopped.Rec().Log()[0], "ENDTABLE");
}

TEST(RdMswTables, TabsOfATableParagraphStopAt64Bytes) {
  MswPara p = Cell(0, true);
  // A tab takes 4 bytes, so 17 need 68 and only 16 fit into 64.
  for (int i = 0; i < 17; ++i) p.Tab(int16_t(100 * (i + 1)));
  MswDoc m(MswDoc::Word5);
  m.Para(p).Text("a\n").Para({}).Text("b\n");
  Doc doc(m, FIID_WORD5);
  Log(doc);
  // The space in the filter keeps the STARTTABS and ENDTABS lines out of the count.
  EXPECT_EQ(ContentOf(doc.Rec().Log(), {"TAB "}).size(), 16u);
}

TEST(RdMswDamage, RunListsThatCannotBeWalked) {
  // A run count above what a page holds, run ends that go backwards, pages past the end of the
  // file, a text end past the file: the text end still comes.
  std::vector<ByteBuilder> docs;
  {
    ByteBuilder b = MswDoc().Chars(MswChars().Bold()).Text("ab").Chars({}).Text("cd").Build();
    // The text starts at 128 and is 4 bytes long. Rounded up to a whole page, 259 / 128 is 2, so
    // the character page starts at 256. Its last byte, at offset 127, holds the run count that is
    // overwritten next.
    size_t charPage = 128 * ((b.Size() > 0 ? 128 + 4 + 127 : 0) / 128);
    b.At(charPage + 127).U8(200);
    docs.push_back(b);
  }
  // The first run ends at 129 and the second at 128, so a walk that relies on rising ends would
  // not advance.
  docs.push_back(MswDoc().RawCharRun(129, MswChars().Bold()).RawCharRun(128, MswChars().Italic()).Text("abc").Build());
  {
    ByteBuilder b = MswDoc().Text("abcdef").Build();
    b.PatchLe16(18, 40000);  // paragraph pages far past the end of the file
    docs.push_back(b);
  }
  {
    ByteBuilder b = MswDoc().Text("abcdef").Build();
    b.PatchLe32(14, 0xFFFFFFF0u);
    docs.push_back(b);
  }
  for (size_t i = 0; i < docs.size(); ++i) {
    ReaderDoc doc(kReader, docs[i], "BAD.DOC", FIID_WORD5);
    doc.Start();
    // Only termination is checked: the reads succeed and the end is seen. How much text survives
    // the damage is not compared.
    EXPECT_GT(doc.Driver().ReadToEnd(1000), 0) << i;
    EXPECT_TRUE(doc.Rec().SawEnd()) << i;
  }
}

TEST(RdMswRestart, ShortReadsReplayFromTheirSpots) {
  MswDoc m(MswDoc::Word6);
  for (int i = 0; i < 40; ++i) {
    m.Chars(i % 3 ? MswBytes(MswChars().Bold().Size(22)) : MswBytes{});
    m.Para(i % 4 ? MswBytes(MswPara().Left(int16_t(i * 10)).Tab(300)) : MswBytes{}).Text("paragraph text\n");
    if (i % 7 == 3) m.Para(Cell(0, true)).Text("c1\n").Para(Cell(1, true)).Text("c2\n").Para(Cell(0, true)).Text("c3\n");
  }
  // An empty string means that the replay found no difference. The three break counts cut the
  // reads at different places, so the saved spots fall in text, between paragraphs with and
  // without records, and around the six small tables.
  for (size_t breaks : {1, 2, 5}) {
    Doc doc(m, FIID_WORD6);
    ASSERT_EQ(doc.Open(), VWERR_OK);
    doc.Driver().Section();
    EXPECT_EQ(ReplayDifference(doc.Driver(), breaks), "") << breaks;
  }
}

}  // namespace

namespace {

TEST(RdMswSample, WriteSampleAsWrite) {
  std::string sample = std::string(PLX_SAMPLES_DIR) + "/testWindowsWrite.wri";
  if (!std::filesystem::exists(sample)) GTEST_SKIP() << "sample absent: testWindowsWrite.wri";
  ReaderDriver d(kReader.GetRtns());
  ASSERT_EQ(d.Open(sample, FIID_WINWRITE), VWERR_OK);
  d.Section();
  ASSERT_GT(d.ReadToEnd(), 0);
  std::vector<std::string> log = d.Rec().Log();
  EXPECT_EQ(log[3], "MARGINS 1416 10488");
  auto tabs = ContentOf(log, {"TAB "});
  ASSERT_GE(tabs.size(), 3u);
  EXPECT_EQ(tabs[0], "TAB 1 0 32 282");
  EXPECT_EQ(tabs[1], "TAB 1 0 32 846");
  EXPECT_EQ(tabs[2], "TAB 1 0 32 1416");
  // The heading is bold; the contents entry after it is hidden.
  std::string visible, hidden;
  bool bold = false, boldHeading = false;
  for (const SortnRecord& r : d.Rec().Calls()) {
    if (r.text == "ATTR 2 1") bold = true;
    if (r.text == "ATTR 2 0") bold = false;
    if (r.id == SORTN_PUTCHAR) {
      // The code follows the five characters of "CHAR ", and stoi stops at the first character
      // that is no digit.
      visible += char(std::stoi(r.text.substr(5)));
      // The heading is 36 characters long, so the bold state is sampled at its last letter, before
      // a later ATTR 2 0 can change it.
      if (visible.size() == 36) boldHeading = bold;
    }
    // A last argument of 7 marks hidden text. The length test guards the two-character suffix and
    // lets through even a one-digit code, since "CHARX 9 7" has nine characters.
    if (r.id == SORTN_PUTCHARX && r.text.size() > 8 && r.text.substr(r.text.size() - 2) == " 7")
      hidden += char(std::stoi(r.text.substr(6)));
  }
  EXPECT_TRUE(boldHeading);
  EXPECT_EQ(hidden.substr(0, 3), ".c.");
  EXPECT_EQ(visible.substr(0, 36), "Sluwe Sjaantje sloeg de slome slager");
}

}  // namespace
