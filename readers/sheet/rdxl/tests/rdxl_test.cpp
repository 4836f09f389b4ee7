// rdxl through its routine table with the recording routines: the open's refusals, headings,
// widths and date base, and each cell kind with its display fields.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <chunker.h>

#include "rdxl.h"
#include "reader_driver.h"
#include "test_env.h"
#include "xlbuilder.h"

namespace {

struct Out {
  std::string kind;  // "." empty, "T" text, "D" data
  std::string text;
  CHCELL cell{};
};

struct Sheet {
  int16_t open = 0;
  std::vector<std::string> headings;
  std::vector<uint16_t> widths;
  std::string dateBase;
  std::vector<Out> cells;
  std::string breaks;
  std::string log;
};

class RdXlTest : public ::testing::Test {
 protected:
  Sheet Read(const std::string& bytes, int16_t id = FIID_EXCEL4) {
    Sheet s;
    ReaderDriver d(VWGETRTNS);
    s.open = d.Open(ByteBuilder().Str(bytes).WriteFile(dir_.path(), "T.XLS"), id);
    if (s.open != VWERR_OK) return s;
    d.Section();
    uint16_t columns = 0;
    for (const SortnRecord& c : d.Rec().Calls()) columns += c.id == SORTN_PUTCOLUMNINFO;
    d.Rec().SetColumns(0, static_cast<uint16_t>(columns - 1));
    d.ReadToEnd();
    for (const SortnRecord& c : d.Rec().Calls()) {
      if (c.id == SORTN_PUTCOLUMNINFO) {
        CHCOLUMNINFO info;
        std::memcpy(&info, c.data.data(), sizeof info);
        s.headings.push_back(info.heading);
        s.widths.push_back(info.width);
      } else if (c.id == SORTN_SETDATEBASE) {
        s.dateBase = c.text;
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
        s.cells.back().text.append(c.data.begin(), c.data.end());
      } else if (c.id == SORTN_PUTBREAK && c.text != "BREAK CELL") {
        s.breaks += c.text + ";";
      }
    }
    s.log = d.Rec().Joined(" | ");
    return s;
  }
  ScopedTempDir dir_;
};

int32_t IntValue(const CHCELL& c) {
  int32_t v;
  std::memcpy(&v, c.value, 4);
  return v;
}

std::string Kinds(const Sheet& s) {
  std::string k;
  for (const Out& o : s.cells) k += o.kind;
  return k;
}

TEST_F(RdXlTest, OpenRefusals) {
  const struct {
    const char* what;
    std::string bytes;
    int16_t want;
  } cases[] = {
      {"chart, not a worksheet", XlFile(3, 0x20).Dimensions(0, 1, 0, 1).Blank(0, 0).Bytes(),
       VWERR_BADFILE},
      {"empty extent", XlFile(3).Dimensions(0, 0, 0, 0).Blank(0, 0).Bytes(), VWERR_NODATA},
      {"password", XlFile(4).Record(0x2F, ByteBuilder().Le16(0)).Blank(0, 0).Bytes(),
       VWERR_PROTECTED},
      {"no beginning record", std::string("\x03\x02\x00\x00", 4), VWERR_BADFILE},
      {"cut before the cells", XlFile(4).Dimensions(0, 1, 0, 1).Bytes(false), VWERR_BADFILE},
  };
  for (auto& c : cases) EXPECT_EQ(Read(c.bytes).open, c.want) << c.what;
}

TEST_F(RdXlTest, HeadingsWidthsAndDateBase) {
  XlFile x(3);
  x.Dimensions(0, 1, 0, 4).Record(0x0F, ByteBuilder().Le16(0)).Record(0x22, ByteBuilder().Le16(1));
  x.Record(0x55, ByteBuilder().Le16(7)).ColumnWidth(1, 2, 12 * 256 + 0x90).Blank(0, 0);
  Sheet s = Read(x.Bytes(), FIID_EXCEL3);
  ASSERT_EQ(s.open, VWERR_OK);
  EXPECT_EQ(s.headings, (std::vector<std::string>{"1", "2", "3", "4"}));
  EXPECT_EQ(s.widths, (std::vector<uint16_t>{7, 13, 13, 7}));
  // 1904 system: serial 0 is 1 January 1904, with no leap-day correction.
  EXPECT_NE(s.dateBase.find("2416481"), std::string::npos) << s.dateBase;
  EXPECT_EQ(s.dateBase.find("LEAP"), std::string::npos) << s.dateBase;
  Sheet plain = Read(XlFile(2).Dimensions(0, 1, 0, 2).Blank(0, 0).Bytes(), FIID_EXCEL2);
  EXPECT_EQ(plain.headings, (std::vector<std::string>{"A", "B"}));
  EXPECT_NE(plain.dateBase.find("2415020"), std::string::npos) << plain.dateBase;
}

TEST_F(RdXlTest, CellKinds) {
  const uint8_t boolResult[8] = {1, 0, 1, 0, 0, 0, 0xFF, 0xFF};
  const uint8_t errResult[8] = {2, 0, 7, 0, 0, 0, 0xFF, 0xFF};
  XlFile x(4);
  x.Dimensions(0, 1, 0, 8);
  x.Rk(0, 0, 0xFFFFFFFE | 0);        // signed integer -1
  x.Rk(0, 1, (1u << 2) | 3);          // integer 1, divided by 100
  x.BoolErr(0, 2, 1, 0);              // TRUE
  x.BoolErr(0, 3, 7, 1);              // an error
  x.Formula(0, 4, boolResult);
  x.Formula(0, 5, errResult);
  x.Integer(0, 6, 60000);
  x.Label(0, 7, std::string(200, 'x'));
  Sheet s = Read(x.Bytes());
  ASSERT_EQ(s.open, VWERR_OK);
  ASSERT_EQ(Kinds(s), "DDDDDDDT");
  EXPECT_EQ(s.cells[0].cell.storage, CHST_INT16);
  EXPECT_EQ(IntValue(s.cells[0].cell), -1);
  EXPECT_EQ(IntValue(s.cells[1].cell), 1);
  EXPECT_TRUE(s.cells[1].cell.numberFlags & 0x10);
  EXPECT_EQ(s.cells[2].cell.display, CHDT_BOOLEAN);
  EXPECT_EQ(IntValue(s.cells[2].cell), 1);
  EXPECT_EQ(s.cells[3].cell.storage, CHST_ERROR);
  EXPECT_EQ(s.cells[4].cell.display, CHDT_BOOLEAN);
  EXPECT_EQ(s.cells[5].cell.storage, CHST_ERROR);
  EXPECT_EQ(IntValue(s.cells[6].cell), 60000);
  EXPECT_EQ(s.cells[7].text, std::string(200, 'x'));
  EXPECT_EQ(s.breaks, "BREAK EOF;");
}

TEST_F(RdXlTest, XfFormatsAndAlignment) {
  // Version 3: format 14 is a date (12 after the shift), 12 is none (fixed, 2 decimals).
  XlFile x(3);
  x.Dimensions(0, 1, 0, 3).Font(0).Font(1).Xf(1, 14, 2).Xf(0, 12, 0);
  x.Number(0, 0, 3.0, 0).Number(0, 1, 3.0, 1).Number(0, 2, 3.0, 999);  // 999: outside the table
  Sheet s = Read(x.Bytes(), FIID_EXCEL3);
  ASSERT_EQ(Kinds(s), "DDD");
  EXPECT_EQ(s.cells[0].cell.display, CHDT_DATE);
  EXPECT_EQ(s.cells[0].cell.alignment, 2);
  EXPECT_EQ(s.cells[0].cell.attributes, 1);
  EXPECT_EQ(s.cells[1].cell.display, CHDT_FIXED);
  EXPECT_EQ(s.cells[1].cell.decimals, 2);
  EXPECT_EQ(s.cells[2].cell.display, CHDT_DATE);  // XF 0
}

TEST_F(RdXlTest, StringResults) {
  const uint8_t str[8] = {0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
  for (int version : {2, 3, 4}) {
    SCOPED_TRACE(version);
    XlFile x(version);
    x.Dimensions(0, 1, 0, 3);
    x.Formula(0, 0, str).Record(0x221, ByteBuilder().Le32(0)).StringResult("past array");
    x.Formula(0, 1, str);  // no string record: an empty text cell
    x.Label(0, 2, "after");
    Sheet s = Read(x.Bytes(), version == 2 ? FIID_EXCEL2 : version == 3 ? FIID_EXCEL3 : FIID_EXCEL4);
    ASSERT_EQ(Kinds(s), "TTT");
    EXPECT_EQ(s.cells[0].text, "past array");
    EXPECT_EQ(s.cells[1].text, "");
    EXPECT_EQ(s.cells[2].text, "after");
  }
}

TEST_F(RdXlTest, FaultyOrderAndShortData) {
  // A cell behind the walk is dropped and the walk goes on; cut data still ends the sheet.
  XlFile x(4);
  x.Dimensions(0, 2, 0, 2).Integer(1, 0, 5).Integer(0, 1, 6).Integer(1, 1, 7);
  Sheet s = Read(x.Bytes());
  ASSERT_EQ(Kinds(s), "..DD");
  EXPECT_EQ(IntValue(s.cells[2].cell), 5);
  EXPECT_EQ(IntValue(s.cells[3].cell), 7);
  std::string cut = x.Bytes(false);
  cut.resize(cut.size() - 3);
  Sheet c = Read(cut);
  EXPECT_EQ(c.breaks, "BREAK EOF;");
}

}  // namespace

namespace {

// The parts of the shared format grammar that only the Excel formats use: the zero section's
// text and the formats it cannot read.
TEST(XlFormatGrammar, ZeroSectionsAndUnreadableFormats) {
  const struct {
    const char* text;
    bool readable, zeroLiteral;
    const char* zeroText;
  } cases[] = {
      {"_(* #,##0_);_(* (#,##0);_(* \"--\"_);_(@_)", true, true, " -- "},
      {"0.00;-0.00;\"nil\"", true, true, "nil"},
      {"0.00;-0.00;0", true, false, ""},
      {"# ?/?", false, false, ""},
      {"@", false, false, ""},
      {"[Red]d-mmm", true, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    SHEETUSERFORMAT e;
    SheetParseUserFormat(c.text, &e);
    EXPECT_EQ(e.readable, c.readable);
    EXPECT_EQ(e.zeroLiteral, c.zeroLiteral);
    EXPECT_STREQ(e.zeroText, c.zeroText);
  }
  SHEETUSERFORMAT red;
  SheetParseUserFormat("[Red]d-mmm", &red);
  EXPECT_EQ(red.display, CHDT_DATE);  // the colour's letters are no day
  EXPECT_EQ(red.dateTime, 0x20);
}

}  // namespace
