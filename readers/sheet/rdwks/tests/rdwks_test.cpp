// rdwks through its routine table with the recording routines: the open's checks, the header
// records of each variant, cell values and display fields, texts, headings and widths.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <chunker.h>

#include "rdwks.h"
#include "reader_driver.h"
#include "sheet.h"
#include "test_env.h"
#include "wksbuilder.h"

namespace {

// One delivered position: "." empty, "T<align>:<attributes>:text" or a data cell.
struct Out {
  std::string kind;  // "." "T" "D"
  // Holds the first piece plus every continuation piece, so a text sent in several calls compares
  // as one string.
  std::string text;
  uint16_t align = 0, attributes = 0;
  // Filled for "." and "D" only; a text cell leaves it zeroed, and its header is checked through
  // TextHeaders instead.
  CHCELL cell{};
};

// What one read delivered, gathered from the recorded calls. If the open is refused, only `open`
// is set and the rest stays empty.
struct Sheet {
  int16_t open = 0;
  std::vector<std::string> headings;
  std::vector<uint16_t> widths;
  int32_t dateBase = 0;
  // The whole logged text of the date base call, such as "DATEBASE 2415020 1". With several
  // sections the last call wins.
  std::string dateFlags;
  std::vector<Out> cells;  // in delivery order
  std::string breaks;      // end breaks seen
  std::string log;
};

class RdWksTest : public ::testing::Test {
 protected:
  // The band defaults to every column the section declares, as the chunker gives it.
  Sheet Read(const WksFile& w, int16_t id = FIID_123R2, uint16_t first = 0, uint16_t last = 0xFFFF) {
    return ReadBytes(w.Bytes(), id, first, last);
  }
  // Works in two passes. Section() first records the column declarations, which fix the band; only
  // then does ReadToEnd() fetch the cells. All recorded calls are then sorted into the Sheet by
  // id, in delivery order and across sections.
  Sheet ReadBytes(const std::string& bytes, int16_t id = FIID_123R2, uint16_t first = 0,
                  uint16_t last = 0xFFFF) {
    Sheet s;
    ReaderDriver d(VWGETRTNS);
    s.open = d.Open(ByteBuilder().Str(bytes).WriteFile(dir_.path(), "T.WK1"), id);
    if (s.open != VWERR_OK) return s;
    d.Section();
    uint16_t columns = 0;
    // The comparison adds 1 for each column declaration recorded so far, so this must run after
    // Section() and before ReadToEnd().
    for (const SortnRecord& c : d.Rec().Calls()) columns += c.id == SORTN_PUTCOLUMNINFO;
    // 0xFFFF stands for "up to the last declared column": two declared columns give the band 0 to
    // 1. An explicit `last` is passed on unchanged, even when it lies beyond the declared columns,
    // which BandsAndWidths relies on.
    d.Rec().SetColumns(first, last == 0xFFFF ? static_cast<uint16_t>(columns - 1) : last);
    d.ReadToEnd();
    for (const SortnRecord& c : d.Rec().Calls()) {
      if (c.id == SORTN_PUTCOLUMNINFO) {
        CHCOLUMNINFO info;
        std::memcpy(&info, c.data.data(), sizeof info);
        s.headings.push_back(info.heading);
        s.widths.push_back(info.width);
      } else if (c.id == SORTN_SETDATEBASE) {
        s.dateFlags = c.text;
      } else if (c.id == SORTN_PUTDATACELL) {
        Out o;
        std::memcpy(&o.cell, c.data.data(), sizeof o.cell);
        o.kind = o.cell.storage == CHST_EMPTY ? "." : "D";
        s.cells.push_back(o);
      } else if (c.id == SORTN_PUTTEXTCELL) {
        Out o;
        o.kind = "T";
        o.text.assign(c.data.begin(), c.data.end());
        s.cells.push_back(o);
      } else if (c.id == SORTN_PUTMORETEXT) {
        // A continuation carries no position of its own; it belongs to the latest cell, so a text
        // cell must have been recorded before it.
        s.cells.back().text.append(c.data.begin(), c.data.end());
      } else if (c.id == SORTN_PUTBREAK && c.text != "BREAK CELL") {
        // Cell breaks are filtered out above, leaving the section and file ends. Two sections give
        // "BREAK SECTION;BREAK EOF;".
        s.breaks += c.text + ";";
      }
    }
    // The separator must match the one TextHeaders splits on.
    s.log = d.Rec().Joined(" | ");
    return s;
  }
  ScopedTempDir dir_;
};

// Reads four bytes even for CHST_INT16 cells, so a 16-bit -1 passes only if the reader extended
// its sign through all 32 bits.
int32_t IntValue(const CHCELL& c) {
  int32_t v;
  std::memcpy(&v, c.value, 4);
  return v;
}

// One character per delivered position, row after row across the band. With two columns, "D..D" is
// a cell at row 0 column 0 and another at row 1 column 1.
std::string Kinds(const Sheet& s) {
  std::string k;
  for (const Out& o : s.cells) k += o.kind;
  return k;
}

// Header bytes of a text cell as logged: alignment and attributes.
std::string TextHeaders(const Sheet& s) {
  // Splits the log back into lines and, from each one starting with "TEXTCELL " (9 characters),
  // keeps the 12 hex digits that follow, which are six header bytes. The third byte varies with
  // the label prefix and the fifth with the attributes.
  std::string out;
  for (const std::string& line : [&] {
         std::vector<std::string> v;
         size_t a = 0;
         while (a < s.log.size()) {
           size_t b = s.log.find(" | ", a);
           if (b == std::string::npos) b = s.log.size();
           v.push_back(s.log.substr(a, b - a));
           // Steps over the three characters of the separator. After the last line this lands past
           // the end and stops the loop.
           a = b + 3;
         }
         return v;
       }())
    if (line.rfind("TEXTCELL ", 0) == 0) out += line.substr(9, 12) + ";";
  return out;
}

// The letters count in base 26 without a zero digit, so 26 is "AA" and not "BA". For 255, 255 / 26
// is 9 with 21 left over: the ninth letter I, then V.
TEST(SheetCommon, ColumnLetters) {
  const struct {
    int column;
    const char* letters;
  } cases[] = {{0, "A"}, {25, "Z"}, {26, "AA"}, {27, "AB"}, {51, "AZ"}, {52, "BA"}, {255, "IV"}};
  for (auto& c : cases) {
    char out[3];
    SheetColumnLetters(c.column, out);
    EXPECT_STREQ(out, c.letters) << c.column;
  }
}

// For the numeric formats the high digit picks the display and the low digit the decimals: 0x13 is
// exponential with 3. Under 0x7_ the low digit picks the kind of display instead, and a nonzero
// special can change the result: 0x71 becomes a date with 18 and a boolean with 30.
TEST(SheetCommon, LotusFormatMap) {
  const struct {
    BYTE format;
    int special;
    uint16_t display, flags, dateTime, decimals;
  } cases[] = {
      {0x02, 0, CHDT_FIXED, 0, 0, 2},          {0x13, 0, CHDT_EXPONENTIAL, 0, 0, 3},
      {0x22, 0, CHDT_CURRENCY, 9, 0, 2},       {0x31, 0, CHDT_PERCENT, 0, 0, 1},
      {0x40, 0, CHDT_FIXED, 9, 0, 0},          {0x55, 0, CHDT_GENERAL, 0, 0, 0},
      {0x72, 0, CHDT_DATE, 0x2200, 0x21, 0x650}, {0x77, 0, CHDT_TIME, 0, 12, 0x1000},
      {0x71, 18, CHDT_DATE, 0x4800, 0x21, 0x2D0}, {0x71, 30, CHDT_BOOLEAN, 0, 0, 0},
      {0x7E, 0, CHDT_GENERAL, 0, 0, 0},
  };
  for (auto& c : cases) {
    CHCELL cell = SheetCell(CHST_DOUBLE);
    SheetMapLotusFormat(&cell, c.format, c.special);
    // Packs both flag fields into one expected number, number flags low and date flags high:
    // 0x2200 means date flags 0x22 and no number flags.
    uint16_t flags = static_cast<uint16_t>(cell.numberFlags | cell.dateFlags << 8);
    EXPECT_EQ(cell.display, c.display) << std::hex << int(c.format) << " " << c.special;
    EXPECT_EQ(flags, c.flags) << std::hex << int(c.format);
    EXPECT_EQ(cell.dateTimeFlags, c.dateTime) << std::hex << int(c.format);
    EXPECT_EQ(cell.decimals, c.decimals) << std::hex << int(c.format);
  }
}

// Each case must fail in the open itself, before any section is read. The cases that start with
// WksFile() have a valid beginning record, so the refusal comes from the record after it.
TEST_F(RdWksTest, RefusedFiles) {
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"no beginning record", ByteBuilder().Le16(3).Le16(2).Le16(0x406).String()},
      {"beginning record too long", ByteBuilder().Le16(0).Le16(3).Le16(0x406).U8(0).String()},
      {"database beginning with a version", ByteBuilder().Le16(0x5420).Le16(2).Le16(1).String()},
      {"range record of 6 bytes", WksFile().Record(6, ByteBuilder().Le16(0).Le16(0).Le16(0)).Bytes()},
      {"negative range column", WksFile().Range(0xFFFF, 0, 3, 3).Bytes()},
      {"window width 300",
       WksFile().Record(7, ByteBuilder().Repeat(0, 6).Le16(300).Repeat(0, 23)).Bytes()},
  };
  for (auto& c : cases) EXPECT_EQ(ReadBytes(c.bytes).open, VWERR_BADFILE) << c.name;
}

TEST_F(RdWksTest, ValuesAndStorage) {
  WksFile w;
  // The two NumberBits values are given as raw bits: all exponent bits set with a zero fraction is
  // infinity, and with a nonzero fraction it is not a number. Passing the latter as a double could
  // alter its bits on the way.
  w.Integer(0, 0, -1).Integer(1, 0, 32767).Number(2, 0, 2.5, 0x02)
      .NumberBits(3, 0, 0x7FF0000000000000ull).NumberBits(4, 0, 0x7FF0000000000001ull)
      .Formula(5, 0, 7.0, 0x01);
  Sheet s = Read(w);
  ASSERT_EQ(s.open, VWERR_OK);
  ASSERT_EQ(Kinds(s), "DDDDDD");
  // Signed integers keep their sign: -1 is not 65535 nor 4294967295.
  EXPECT_EQ(s.cells[0].cell.storage, CHST_INT16);
  EXPECT_EQ(IntValue(s.cells[0].cell), -1);
  EXPECT_EQ(IntValue(s.cells[1].cell), 32767);
  EXPECT_EQ(s.cells[2].cell.storage, CHST_DOUBLE);
  double v;
  std::memcpy(&v, s.cells[2].cell.value, 8);
  EXPECT_EQ(v, 2.5);
  EXPECT_EQ(s.cells[2].cell.display, CHDT_FIXED);
  EXPECT_EQ(s.cells[2].cell.decimals, 2);
  EXPECT_EQ(s.cells[2].cell.alignment, 1);
  EXPECT_EQ(s.cells[3].cell.storage, CHST_ERROR);  // infinity
  EXPECT_EQ(s.cells[4].cell.storage, CHST_ERROR);  // not a number
  EXPECT_EQ(s.cells[5].cell.storage, CHST_DOUBLE);
  EXPECT_EQ(s.breaks, "BREAK EOF;");
  EXPECT_EQ(s.dateFlags, "DATEBASE 2415020 1");
}

TEST_F(RdWksTest, TextCells) {
  std::string lics = "\xE9t\xE9";   // e acute in the international set
  std::string longText(300, 'x');  // cut to 254 characters, sent in 128-byte pieces
  // The version matters: 0x404 is one of those that translate bytes from 0x80 up, which the
  // accented label needs.
  WksFile w(0x404);
  w.Label(0, 0, "left").Label(1, 0, "right", '"').Label(2, 0, "mid", '^').Label(3, 0, "-", '\\')
      .Label(4, 0, lics).Label(5, 0, longText).StringFormula(6, 0).String(6, 0, "result");
  Sheet s = Read(w);
  ASSERT_EQ(Kinds(s), "TTTTTTT");
  EXPECT_EQ(s.cells[0].text, "left");
  // 0x82 is e acute in the PC character set, the charset the reader reports.
  EXPECT_EQ(s.cells[4].text, "\x82t\x82");
  // The 254 characters arrive as 128 and then 126, joined again by ReadBytes.
  EXPECT_EQ(s.cells[5].text, std::string(254, 'x'));
  // The formula record and the string record after it make one text cell, not two.
  EXPECT_EQ(s.cells[6].text, "result");
  EXPECT_EQ(TextHeaders(s), "060000000000;060001000000;060002000000;060003000000;060000000000;"
                            "060000000000;060000000000;");
  EXPECT_NE(s.log.find("MORETEXT"), std::string::npos);
}

TEST_F(RdWksTest, InternationalTranslationFollowsTheVersion) {
  // Only versions 0x404 to 0x406 translate; other files keep their bytes.
  for (uint16_t version : {0x404, 0x406, 0x400, 0x5120}) {
    WksFile w(version);
    // Version 0x5120 files carry a length byte before each label, so the builder must write one
    // for that case alone.
    w.LengthBytes(version == 0x5120).Label(0, 0, "\x9A");
    Sheet s = Read(w);
    ASSERT_EQ(Kinds(s), "T") << version;
    bool translated = version == 0x404 || version == 0x406;
    EXPECT_EQ(s.cells[0].text, translated ? "\xF9" : "\x9A") << version;
  }
}

TEST_F(RdWksTest, CellsFromRow100GiveEmptyRowsBeforeThem) {
  WksFile w;
  w.Integer(0, 2, 1).Integer(1, 3, 2);
  Sheet s = Read(w, FIID_123R2);
  // Two columns: rows 0 and 1 empty, then the two cells with the empties between.
  EXPECT_EQ(Kinds(s), "....D..D");
  EXPECT_EQ(s.headings, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(s.widths, (std::vector<uint16_t>{9, 9}));
}

TEST_F(RdWksTest, BandsAndWidths) {
  WksFile w;
  // In the band 1 to 2, row 0 loses both its cells, which sit in columns 0 and 3, and gives "..".
  // Row 1 keeps column 1 and is filled up to "D.".
  w.Width(1, 200).Integer(0, 0, 1).Integer(3, 0, 2).Integer(1, 1, 3);
  Sheet band = Read(w, FIID_123R2, 1, 2);
  EXPECT_EQ(Kinds(band), "..D.");  // row 0 has nothing in the band; row 1 is completed
  // A band past the last declared column delivers no positions at all, yet the file end must still
  // come and the widths of all four columns are still declared.
  Sheet beyond = Read(w, FIID_123R2, 10, 20);
  EXPECT_EQ(Kinds(beyond), "");
  EXPECT_EQ(beyond.breaks, "BREAK EOF;");
  EXPECT_EQ(beyond.widths, (std::vector<uint16_t>{9, 200, 9, 9}));
}

TEST_F(RdWksTest, WindowRecordGivesDefaultFormatAndWidth) {
  // A long window record: default format byte 0x03 (fixed, 3 decimals) and width 14.
  ByteBuilder window;
  // The format byte sits at offset 20 and the width word at 22; the padding brings the record to
  // 0x90 bytes, long enough to count as a window record.
  window.Repeat(0, 20).U8(0x03).U8(0).Le16(14).Repeat(0, 0x90 - 24);
  WksFile w;
  // Formats 0xFF and 0x7F take the window's default, while 0x21 keeps its own currency format. In
  // the label, 0x19 becomes a space, 0x14 vanishes, and 0x97 vanishes together with the character
  // after it. The literal is split because "\x19b" would read as a single escape.
  w.Record(50, window).Number(0, 0, 1.0, 0xFF).Number(1, 0, 1.0, 0x7F).Number(2, 0, 1.0, 0x21)
      .Label(3, 0, std::string("a\x19" "b\x14" "c\x97" "xd"));
  Sheet s = Read(w);
  ASSERT_EQ(Kinds(s), "DDDT");
  EXPECT_EQ(s.cells[0].cell.decimals, 3);
  EXPECT_EQ(s.cells[1].cell.decimals, 3);
  EXPECT_EQ(s.cells[2].cell.display, CHDT_CURRENCY);
  EXPECT_EQ(s.cells[3].text, "a bcd");  // control codes filtered
  EXPECT_EQ(s.widths[0], 14);
}

TEST_F(RdWksTest, WorksCellFormatRecords) {
  // 0x5405 after the beginning record; a 0x5402 record after each cell.
  WksFile w;
  w.Record(0x5405, ByteBuilder().Le16(0));
  // A format record applies to the cell record just before it, so the order of these calls
  // matters. The class sits from bit 5 and its detail from bit 10: here class 2 with 3 decimals.
  w.Number(0, 0, 1.0).WorksFormat(0x2000 | 0x10 | (2 << 5) | (3 << 10));  // bold italic, currency 3
  w.Number(1, 0, 1.0).WorksFormat((5 << 5) | (1 << 10));                   // boolean
  w.Number(2, 0, 1.0).WorksFormat((6 << 5) | (2 << 10));                   // date, special 16
  // The same class as the boolean above; only the detail, 3 instead of 1, makes it a time. The
  // integer 5 must then read back as 0.
  w.Integer(3, 0, 5).WorksFormat((5 << 5) | (3 << 10));                    // time: value cleared
  w.Label(4, 0, "u").WorksFormat(0x4000);
  Sheet s = Read(w, FIID_WORKSSS);
  ASSERT_EQ(Kinds(s), "DDDDT");
  EXPECT_EQ(s.cells[0].cell.attributes, 3);
  EXPECT_EQ(s.cells[0].cell.display, CHDT_CURRENCY);
  EXPECT_EQ(s.cells[0].cell.decimals, 3);
  EXPECT_EQ(s.cells[1].cell.display, CHDT_BOOLEAN);
  EXPECT_EQ(s.cells[2].cell.display, CHDT_DATE);
  EXPECT_EQ(s.cells[2].cell.decimals, 0x408);
  EXPECT_EQ(s.cells[3].cell.display, CHDT_TIME);
  EXPECT_EQ(IntValue(s.cells[3].cell), 0);
  EXPECT_EQ(TextHeaders(s), "060000000400;");
  EXPECT_EQ(s.widths[0], 10);
}

TEST_F(RdWksTest, DatabaseRangeNamesHeadColumns) {
  WksFile w(0, 0x5420);
  // Column 2 gets no name, so its heading falls back to the letter "C".
  w.Name("Name", 0).Name("City", 1).Name("Zip", 3);
  w.Label(0, 0, "a").Label(1, 0, "b").Label(2, 0, "c").Label(3, 0, "d");
  // The label written after this record would open a second row; exactly four "T" show that
  // reading stopped here.
  w.Record(0x5417, ByteBuilder());
  w.Label(0, 1, "after the end");
  Sheet s = Read(w, FIID_WORKSDB);
  ASSERT_EQ(s.open, VWERR_OK);
  EXPECT_EQ(s.headings, (std::vector<std::string>{"Name", "City", "C", "Zip"}));
  EXPECT_EQ(Kinds(s), "TTTT");
}

TEST_F(RdWksTest, ColumnMajorFile) {
  WksFile w(0x5120);
  w.LengthBytes();
  // Written column by column, as this variant stores them, but delivered by row: "D." for row 0,
  // ".T" for row 1, "DD" for row 2. Index 4 is therefore row 2, column 0.
  w.Integer(0, 0, 1).Integer(0, 2, 2).Label(1, 1, "x").Integer(1, 2, 3);
  Sheet s = Read(w, FIID_QUATTROPRO);
  ASSERT_EQ(s.open, VWERR_OK);
  EXPECT_EQ(Kinds(s), "D..TDD");
  EXPECT_EQ(IntValue(s.cells[4].cell), 2);
  EXPECT_EQ(s.dateFlags, "DATEBASE 2415020 1");
}

TEST_F(RdWksTest, PackedSheets) {
  // 0xF3 word 0, then a split for 3 columns (2 column bits): sheet 1's columns are 4 + c.
  WksFile w;
  w.Record(0xF3, ByteBuilder().Le16(0)).Record(95, ByteBuilder().U8(11).Le16(3).Repeat(0, 18));
  // With 2 column bits, word 5 splits into sheet 1 (5 >> 2) and column 1 (5 & 3).
  w.Integer(0, 0, 1).Integer(4 + 1, 0, 2);
  Sheet s = Read(w, FIID_QUATTROPRO);
  ASSERT_EQ(s.open, VWERR_OK);
  EXPECT_EQ(s.breaks, "BREAK SECTION;BREAK EOF;");
  EXPECT_EQ(s.headings.size(), 4u);  // both sections as wide as the widest sheet
  EXPECT_EQ(Kinds(s), "D." ".D");
  EXPECT_EQ(s.dateFlags, "DATEBASE 2415020 1");

  // A split record with no columns is ignored: the default split stays.
  WksFile z;
  z.Record(0xF3, ByteBuilder().Le16(0)).Record(95, ByteBuilder().U8(11).Le16(0).Repeat(0, 18));
  // Under the default split, word 5 is simply column 5 of the only sheet, hence six headings and
  // no section break.
  z.Integer(0, 0, 1).Integer(5, 0, 2);
  Sheet t = Read(z, FIID_QUATTROPRO);
  EXPECT_EQ(t.breaks, "BREAK EOF;");
  EXPECT_EQ(t.headings.size(), 6u);
}

TEST_F(RdWksTest, FormatNamesAndSizes) {
  const struct {
    int16_t id;
    const char* name;
  } cases[] = {{FIID_123R2, "Lotus 1-2-3 Release 2"},
               {FIID_WINWORKSDB, "MS Works/Win Database"},
               {FIID_EXCEL2, "Generic WKS format"}};  // not one of the reader's: the generic name
  // One file serves all the ids: the name follows the id passed to the open, not the contents.
  std::string path = WksFile().Integer(0, 0, 1).WriteFile(dir_.path(), "N.WK1");
  for (auto& c : cases) {
    ReaderDriver d(VWGETRTNS);
    ASSERT_EQ(d.Open(path, c.id), VWERR_OK);
    EXPECT_STREQ(d.OpenInfo().name, c.name);
    EXPECT_EQ(d.OpenInfo().charset, VWCHARSET_PC);
    EXPECT_EQ(d.InfoWord(VWINFO_SAVESIZE), RDWKS_SAVESIZE);
    EXPECT_EQ(d.InfoWord(VWINFO_STATICSIZE), 128);
  }
}

TEST_F(RdWksTest, WidthRecordsOfKind96) {
  // Type-96 width records (byte 8, column, width) start a width run like type-8 ones.
  WksFile w;
  // Column 1 has no record and must keep the default 9 between its two neighbours.
  w.Record(96, ByteBuilder().U8(8).Le16(0).U8(20)).Record(96, ByteBuilder().U8(8).Le16(2).U8(3));
  w.Integer(2, 0, 1);
  Sheet s = Read(w);
  EXPECT_EQ(s.widths, (std::vector<uint16_t>{20, 9, 3}));
}

TEST_F(RdWksTest, TruncatedFilesShowWhatWasRead) {
  WksFile w;
  w.Integer(0, 0, 1).Label(1, 0, "abcdef").Integer(0, 1, 2);
  std::string full = w.Bytes();
  // Six bytes are the complete beginning record: type, length and version word. From there every
  // cut is tried, so the file ends between records, inside a record's header and inside its data.
  for (size_t n = 6; n < full.size(); ++n) {
    Sheet s = ReadBytes(full.substr(0, n));
    ASSERT_EQ(s.open, VWERR_OK) << n;
    EXPECT_EQ(s.breaks, "BREAK EOF;") << n;
  }
}

}  // namespace
