// Excel 2 to 4 files made by the builder, through plxview and the sheet engine: the labels,
// numbers and string results each version holds come out as text, and numbers under the file's
// own formats as LibreOffice shows them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "peers.h"
#include "plxview_run.h"
#include "sheet_grid.h"
#include "tempfiles.h"
#include "test_env.h"
#include "xlbuilder.h"

namespace {

TEST(XlDocs, PlxviewShowsTheCells) {
  for (const char* m : {"rdxl.so", "sheetview.so"})
    if (!std::filesystem::exists(std::string(PLX_BIN_DIR) + "/" + m))
      GTEST_SKIP() << "the Excel reader or the sheet engine is not built";
  ScopedTempDir dir;
  const uint8_t str[8] = {0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
  for (int version : {2, 3, 4}) {
    SCOPED_TRACE(version);
    XlFile x(version);
    x.Dimensions(0, 3, 0, 3);
    x.Label(0, 0, "north").Label(0, 1, "east").Integer(1, 0, 42);
    x.Formula(1, 1, str).StringResult("west");
    if (version > 2) x.Rk(2, 0, (static_cast<uint32_t>(-7) << 2) | 2);
    PlxviewRun r = RunPlxview("text '" + x.WriteFile(dir.path(), "B" + std::to_string(version) + ".XLS") +
                              "' 2>/dev/null");
    EXPECT_EQ(r.status, 0);
    for (const char* word : {"north", "east", "42", "west"})
      EXPECT_NE(r.out.find(word), std::string::npos) << word << " in " << r.out;
    if (version > 2) {
      EXPECT_NE(r.out.find("-7"), std::string::npos) << r.out;
    }
  }
}

// The file's own FORMAT records (after the built-in ones) decide what its numbers show.
TEST(XlDocs, OwnFormatsShowAsLibreOfficeShowsThem) {
  for (const char* m : {"rdxl.so", "sheetview.so"})
    if (!std::filesystem::exists(std::string(PLX_BIN_DIR) + "/" + m))
      GTEST_SKIP() << "the Excel reader or the sheet engine is not built";
  const std::string accounting = "_(* #,##0_);_(* (#,##0);_(* \"--\"_);_(@_)";
  const struct {
    const char* format;
    double value;
    const char* shown;
  } kCases[] = {
      {"#,##0", 815057, "815,057"},
      {"#,##0_);(#,##0)", -2, "(2)"},
      {"#,##0_);(#,##0)", 1234.4, "1,234"},
      {accounting.c_str(), 0, "--"},
      {accounting.c_str(), -5, "(5)"},
      {"0.0%", 0.125, "12.5%"},
      {"0.000", 2.0 / 3, "0.667"},
      {"d-mmm-yy", 35249, "3-Jul-96"},
      {"mmmm d, yyyy", 35249, "July 3 1996"},  // a date has one separator between its parts
      {"# ?/?", 1.5, "1.50"},  // fractions are not read: fixed with 2 decimals, as before
  };
  const int kBuiltIn[] = {21, 23, 27};  // built-in formats of versions 2, 3 and 4
  ScopedTempDir dir;
  for (int version : {2, 3, 4}) {
    SCOPED_TRACE(version);
    XlFile x(version);
    const int count = int(sizeof kCases / sizeof kCases[0]);
    x.Dimensions(0, uint16_t(count), 0, 1);
    if (version > 2) x.Font(0);
    for (int i = 0; i < kBuiltIn[version - 2]; ++i) x.Format(i ? "0.00" : "General", uint16_t(i));
    for (int i = 0; i < count; ++i) {
      x.Format(kCases[i].format, uint16_t(kBuiltIn[version - 2] + i));
      if (version > 2) x.Xf(0, uint8_t(kBuiltIn[version - 2] + i), 0);
    }
    for (int i = 0; i < count; ++i)
      x.Number(uint16_t(i), 0, kCases[i].value, version == 2 ? uint16_t(kBuiltIn[0] + i) : uint16_t(i));
    std::string path = x.WriteFile(dir.path(), "F" + std::to_string(version) + ".XLS");
    PlxviewRun r = RunPlxview("text '" + path + "' 2>/dev/null");
    ASSERT_EQ(r.status, 0);
    SheetGrid ours = GridFromText(r.out);
    for (int i = 0; i < count; ++i) EXPECT_EQ(GridAt(ours, i, 0), kCases[i].shown) << kCases[i].format;
    // LibreOffice shows the dates and the zero section of version 2 files as plain numbers.
    if (OfficeCommand().empty() || version == 2) continue;
    std::string csv = SofficeConvert(path, "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true",
                                     dir.File("lo" + std::to_string(version)));
    if (csv.empty()) continue;  // not every version opens there
    SheetGrid theirs = GridFromCsv(ReadTextFile(csv));
    for (int i = 0; i < count; ++i) {
      if (std::string(kCases[i].format) == "# ?/?") continue;  // shown as a fraction there
      EXPECT_TRUE(SameShown(GridAt(ours, i, 0), GridAt(theirs, i, 0)))
          << kCases[i].format << ": '" << GridAt(ours, i, 0) << "' | '" << GridAt(theirs, i, 0) << "'";
    }
  }
}

}  // namespace
