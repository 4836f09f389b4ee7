// Data cells to text: one table of cells and the text each shows.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <fileid.h>
#include <sheetview.h>

#include "sheet_builder.h"

namespace {

// For dates and times the decimals field carries the order of the parts instead of a count of
// decimals.
CHCELL Date(double v, WORD display, BYTE dateFlags, WORD dtFlags, WORD order) {
  CHCELL c = DoubleCell(v, display);
  c.dateFlags = dateFlags;
  c.dateTimeFlags = dtFlags;
  c.decimals = order;
  return c;
}

// Takes the raw bit pattern, so that NaN, infinity and denormals reach the formatter exactly as
// written.
CHCELL Bits64(uint64_t bits) {
  std::vector<BYTE> b(8);
  std::memcpy(b.data(), &bits, 8);
  return DataCell(CHST_DOUBLE, b);
}

// Raw bits again, in single precision: 0x40200000 is 1.25 * 2 = 2.5.
CHCELL Float(uint32_t bits) {
  std::vector<BYTE> b(4);
  std::memcpy(b.data(), &bits, 4);
  return DataCell(CHST_FLOAT, b);
}

// An 80-bit real: eight mantissa bytes with an explicit leading bit, then the sign and the
// exponent biased by 0x3FFF. Mantissa 0xA000000000000000 is 1.25 and exponent 0x4000 means 2^1,
// which gives 2.5.
CHCELL Real10(uint64_t mantissa, uint16_t signExp) {
  std::vector<BYTE> b(10);
  std::memcpy(b.data(), &mantissa, 8);
  std::memcpy(b.data() + 8, &signExp, 2);
  return DataCell(CHST_REAL10, b);
}

// The data bytes are not zero, so an empty text or "[Error]" must come from the storage kind
// alone.
CHCELL Storage(WORD storage) { return DataCell(storage, {1, 0, 0, 0}); }

// Each part has a three-bit slot number, month from bit 3, day from bit 6 and year from bit 9: 1
// << 3 | 2 << 6 | 3 << 9 = 0x0688. The weekday uses bits 0 to 2, as in 0x08D1, which puts weekday,
// month, day and year in slots 1 to 4.
const WORD kMDY = 0x0688;      // month slot 1, day slot 2, year slot 3
// The time's slot number starts at bit 12.
const WORD kTime1 = 0x1000;    // the time alone, slot 1
const double kJan2_1993 = 2448990;  // Julian day number
// A time of day is a fraction of a day: 47109 seconds of 86400, about 0.545.
const double kT130509 = (13 * 3600 + 5 * 60 + 9) / 86400.0;

struct Case {
  const char* name;
  CHCELL cell;
  const char* text;
  // Set only by the leap day rows. SODATE_1900LEAP is for files that count a 29 February 1900, a
  // day the calendar lacks. Day 2415079 stays 28 February, and from 2415080 on one day is taken
  // off: 2415080 shows 28 February again and 2415081 shows 1 March. Without the flag 2415080 is
  // already 1 March.
  WORD dateFlags = 0;  // the section's
};

// The table pairs neighbours on both sides of a rule. General keeps 0.00001 plain but shows
// 0.000001 in E notation. A double zero ignores the currency format, an integer zero does not.
// Booleans drop the fraction, so 0.4 is False, and look at the low 16 bits, so 65536 is False too.
// Values that cannot be a date or time, such as day 5 or -0.5, fall back to a plain number.
TEST(SheetFormat, EveryCellShowsItsText) {
  // Scale codes sit in the high four bits of the number flags: 0x10 divides by 100 (12345 gives
  // 123.45), 0x20 multiplies by 5000 (3 gives 15000) and 0x80 divides by 16 (3 gives 0.1875). For
  // times, 0.99999999 rounds up to 86400 seconds and shows hour 24 instead of wrapping to 0, while
  // 3725 is taken as seconds: 3600 + 2 * 60 + 5, or 1:02:05.
  const std::vector<Case> cases = {
      {"currency, thousands, parens", DoubleCell(-1234.5, CHDT_CURRENCY, 2, 0x09), "($1,234.50)"},
      {"red parens", DoubleCell(-5, CHDT_FIXED, 1, 0x04), "(5.0)"},
      {"double zero under currency", DoubleCell(0, CHDT_CURRENCY, 2), "0"},
      {"integer zero under currency", IntCell(0, CHDT_CURRENCY, 2), "$0.00"},
      {"general 123.45", DoubleCell(123.45), "123.45"},
      {"general 1.5e11", DoubleCell(1.5e11), "1.50E+11"},
      {"general 0.00001", DoubleCell(0.00001), "0.00001"},
      {"general 0.000001", DoubleCell(0.000001), "1.00E-06"},
      {"general negative", DoubleCell(-42), "-42"},
      {"general 1e200", DoubleCell(1e200), "1.00E+200"},
      {"percent", DoubleCell(0.125, CHDT_PERCENT, 1), "12.5%"},
      {"fixed -0.001", DoubleCell(-0.001, CHDT_FIXED, 2), "-0.00"},
      {"fixed 0.005 carries", DoubleCell(0.005, CHDT_FIXED, 2), "0.01"},
      {"fixed 9.996 carries out", DoubleCell(9.996, CHDT_FIXED, 2), "10.00"},
      {"fixed 0.95 no decimals", DoubleCell(0.95, CHDT_FIXED, 0), "1"},
      {"fixed too wide", DoubleCell(1e40, CHDT_FIXED, 2), "#######################################"},
      {"exponential", DoubleCell(12345.678, CHDT_EXPONENTIAL, 3), "1.235E+04"},
      {"exponential small", DoubleCell(0.00012, CHDT_EXPONENTIAL, 1), "1.2E-04"},
      {"thousands", IntCell(1234567, CHDT_GENERAL, 0, 0x08), "1,234,567"},
      {"thousands with decimals", DoubleCell(1234.5, CHDT_FIXED, 2, 0x08), "1,234.50"},
      {"unsigned 32-bit", DataCell(CHST_INT32, {0xFF, 0xFF, 0xFF, 0xFF}), "4294967295"},
      {"signed 32-bit", DataCell(CHST_INT16, {0xFF, 0xFF, 0xFF, 0xFF}), "-1"},
      {"scaled integer keeps its decimals", IntCell(12345, CHDT_GENERAL, 0, 0x10), "123.45"},
      {"scaled integer drops zeros", IntCell(12300, CHDT_GENERAL, 0, 0x10), "123"},
      {"scale 5000", IntCell(3, CHDT_GENERAL, 0, 0x20), "15000"},
      {"scale 1/16", IntCell(3, CHDT_FIXED, 4, 0x80), "0.1875"},
      {"scale code 11 is none", IntCell(7, CHDT_GENERAL, 0, 0xB0), "7"},
      {"float", Float(0x40200000), "2.5"},
      {"IEEE NaN", Bits64(0x7FF8000000000000ull), "IEEE NaN"},
      {"IEEE Infinity", Bits64(0xFFF0000000000000ull), "IEEE Infinity"},
      {"IEEE Denorm", Bits64(1), "IEEE Denorm"},
      {"float NaN", Float(0x7FC00000), "IEEE NaN"},
      {"float zero under percent", Float(0), "0"},
      {"REAL10 2.5", Real10(0xA000000000000000ull, 0x4000), "2.5"},
      {"REAL10 -0.75", Real10(0xC000000000000000ull, 0xBFFE), "-0.75"},
      {"REAL10 infinity", Real10(0, 0x7FFF), "IEEE Infinity"},
      {"REAL10 leading bit counts as NaN", Real10(0x8000000000000000ull, 0x7FFF), "IEEE NaN"},
      {"REAL10 unnormal", Real10(0x4000000000000000ull, 0x4000), "IEEE Bad"},
      {"BCD 123.45", DataCell(CHST_BCD, {0x44, 0, 0, 0, 0, 0x01, 0x23, 0x45}), "123.45"},
      {"BCD negative", DataCell(CHST_BCD, {0xC4, 0, 0, 0, 0, 0x01, 0x23, 0x45}), "-123.45"},
      {"BCD zero", DataCell(CHST_BCD, {0, 0x12}), "0"},
      {"empty", Storage(CHST_EMPTY), ""},
      {"error", Storage(CHST_ERROR), "[Error]"},
      {"storage 3", Storage(3), "[Error]"},
      {"storage 5", Storage(5), "[Error]"},
      {"storage 7", Storage(7), "[Error]"},
      {"storage 11", Storage(11), "[Error]"},
      {"display 9 is general", DoubleCell(1.5, 9), "1.5"},
      {"boolean double", DoubleCell(2.7, CHDT_BOOLEAN), "True"},
      {"boolean fraction", DoubleCell(0.4, CHDT_BOOLEAN), "False"},
      {"boolean low 16 bits", IntCell(65536, CHDT_BOOLEAN), "False"},
      {"boolean integer", IntCell(-1, CHDT_BOOLEAN), "True"},
      {"boolean BCD", DataCell(CHST_BCD, {0x46, 0, 0, 0, 0, 0, 0, 0x01}, CHDT_BOOLEAN), "True"},
      {"date m/d/yy", Date(kJan2_1993, CHDT_DATE, 0x41, 0x21, kMDY), " 1/2/93 "},
      {"date four-digit year", Date(kJan2_1993, CHDT_DATE, 0xC1, 0x21, kMDY), " 1/2/1993 "},
      {"date in 2001", Date(kJan2_1993 + 2984, CHDT_DATE, 0x41, 0x21, kMDY), " 3/5/2001 "},
      {"date dashes and dots", Date(kJan2_1993, CHDT_DATE, 0x42, 0x21, kMDY), " 1-2-93 "},
      {"date without year part", Date(kJan2_1993, CHDT_DATE, 0x44, 0x20, 0x0088), " 1.2 "},
      {"date names", Date(kJan2_1993, CHDT_DATE, 0x98, 0x60, 0x08D1), "Saturday January 2 1993 "},
      {"date short names", Date(kJan2_1993, CHDT_DATE, 0xA8, 0xA0, 0x08D1), "Sat Jan 2 1993 "},
      {"date Thursday", Date(kJan2_1993 + 5, CHDT_DATE, 0xA8, 0xA0, 0x08D1), "Thr Jan 7 1993 "},
      {"date and time", Date(kJan2_1993 + 0.5, CHDT_DATETIME, 0x41, 0x23, 0x4688), " 1/2/93 12:00 "},
      {"date before the calendar", Date(5, CHDT_DATE, 0x41, 0x21, kMDY), "5"},
      {"leap day 2415079", Date(2415079, CHDT_DATE, 0xC1, 0x21, kMDY), " 2/28/1900 ", SODATE_1900LEAP},
      {"leap day 2415080", Date(2415080, CHDT_DATE, 0xC1, 0x21, kMDY), " 2/28/1900 ", SODATE_1900LEAP},
      {"leap day 2415081", Date(2415081, CHDT_DATE, 0xC1, 0x21, kMDY), " 3/1/1900 ", SODATE_1900LEAP},
      {"no leap: 2415080", Date(2415080, CHDT_DATE, 0xC1, 0x21, kMDY), " 3/1/1900 "},
      {"noon am/pm", Date(0.5, CHDT_TIME, 0, 0x0A, kTime1), "12:00 pm "},
      {"midnight am/pm", Date(0, CHDT_TIME, 0, 0x0A, kTime1), "12:00 am "},
      {"end of day is hour 24", Date(0.99999999, CHDT_TIME, 0, 0x04, kTime1), "24:00:00 "},
      {"time h:mm", Date(kT130509, CHDT_TIME, 0, 0x02, kTime1), "13:05 "},
      {"time h:mm:ss", Date(kT130509, CHDT_TIME, 0, 0x04, kTime1), "13:05:09 "},
      {"time h:mm pm", Date(kT130509, CHDT_TIME, 0, 0x0A, kTime1), "1:05 pm "},
      {"time h:mm:ss pm", Date(kT130509, CHDT_TIME, 0, 0x0C, kTime1), "1:05:09 pm "},
      {"time letters", Date(kT130509, CHDT_TIME, 0, 0x12, kTime1), "13h05m "},
      {"time letters seconds", Date(kT130509, CHDT_TIME, 0, 0x14, kTime1), "13h05m09s "},
      {"time of no form", Date(kT130509, CHDT_TIME, 0, 0x06, kTime1), ""},
      {"time in seconds", Date(3725, CHDT_TIME, 0, 0x04, kTime1), "1:02:05 "},
      {"negative time", Date(-0.5, CHDT_TIME, 0, 0x04, kTime1), "-0.5"},
  };
  for (const Case& c : cases) {
    char out[100];
    // The buffer starts without a NUL, so the row that expects an empty text passes only if the
    // formatter writes the terminator itself.
    std::memset(out, 'x', sizeof out);
    // The date base is 0 here, so the date cells hold whole Julian day numbers.
    SSFORMATCELL(0, c.dateFlags, out, &c.cell);
    EXPECT_EQ(std::string(out), c.text) << c.name;
  }
}

TEST(SheetFormat, DateBaseIsAddedToTheSerial) {
  // Serial 1 with the base of 31 December 1899 is 1 January 1900.
  CHCELL c = Date(1, CHDT_DATE, 0xC1, 0x21, kMDY);
  char out[100];
  // 2415020 + 1 = 2415021, the Julian day number of 1 January 1900.
  SSFORMATCELL(2415020, 0, out, &c);
  EXPECT_STREQ(out, " 1/1/1900 ");
}

TEST(SheetFormat, RandomCellsStayInTheBuffer) {
  // A fixed seed gives the same cells on every run, so a failure can be repeated.
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245 + 12345; };
  for (int i = 0; i < 20000; i++) {
    CHCELL c;
    auto* p = reinterpret_cast<BYTE*>(&c);
    // The upper bits are used because the low bits of such a generator repeat after short periods.
    for (size_t k = 0; k < sizeof c; k++) p[k] = BYTE(next() >> 16);
    // Keeps storage within 0 to 11 and display within 0 to 9. Unreduced random words would nearly
    // all be unknown codes and seldom reach the real formatting paths.
    c.storage = WORD(c.storage % 12);
    c.display = WORD(c.display % 10);
    // Eight guard bytes follow the 100 that the formatter may use.
    char out[100 + 8];
    std::memset(out, 0x5A, sizeof out);
    SSFORMATCELL(next(), WORD(next() & 1), out, &c);
    ASSERT_LT(std::strlen(out), 100u);
    // A changed guard byte means a write past the 100 bytes, even when the text itself ends in
    // time.
    for (size_t k = 100; k < sizeof out; k++) ASSERT_EQ(out[k], 0x5A);
  }
}

// Numbers too wide for their room, measured a character a unit: General rounds to the digits
// that fit, then E notation, then fills; other formats fill at once, with the family's fill.
TEST(SheetFormat, NumbersFitTheirRoomAsTheirProgramShowsThem) {
  // One unit a character makes each room a character count. 12345678901 has 11 digits: "1.23E+10"
  // just fills a room of 8, "1E+10" a room of 5, and in 4 nothing fits, so the fill appears.
  // -46.75 in a room of 4 cannot keep a decimal, as "-46.8" takes five, and becomes "-47".
  auto measure = [](const std::string& t) { return LONG(t.size()); };
  const struct {
    int16_t formatId;
    CHCELL cell;
    LONG room;
    const char* shown;
  } cases[] = {
      {FIID_123R2, DoubleCell(0.14963475091262), 20, "0.14963475091262"},  // fits
      {FIID_123R2, DoubleCell(0.14963475091262), 6, "0.1496"},
      {FIID_123R2, DoubleCell(2.5), 2, "3"},
      {FIID_123R2, DoubleCell(-46.75), 4, "-47"},
      {FIID_123R2, DoubleCell(12345678901.0), 8, "1.23E+10"},
      {FIID_123R2, DoubleCell(12345678901.0), 5, "1E+10"},
      {FIID_123R2, DoubleCell(12345678901.0), 4, "****"},
      {FIID_QUATTROPRO, DoubleCell(1234567.891, CHDT_FIXED, 2), 6, "******"},
      {FIID_EXCEL4, DoubleCell(1234567.891, CHDT_FIXED, 2), 6, "######"},
      {FIID_EXCEL4, DoubleCell(12345678901.0), 3, "###"},
      {FIID_EXCEL4, Date(35249, CHDT_DATE, 0xC1, 0x21, kMDY), 2, "##"},
      {FIID_EXCEL4, DataCell(CHST_ERROR, {}), 2, "[Error]"},  // not a number: kept, and clipped
  };
  for (const auto& c : cases) {
    SSINFO ss{};
    // The file format decides the fill character, '#' for Excel and '*' for the others.
    ss.header.formatId = c.formatId;
    // Makes serial 35249 a real date, day 2450269. Its text is wider than two units, and a date is
    // filled at once, never rounded like a General number.
    ss.dateBase = 2415020;
    EXPECT_EQ(SsFitCell(&ss, &c.cell, c.room, measure), c.shown) << c.shown;
  }
}

}  // namespace
