// SuperCalc 5 files made by the builder, through plxview and the sheet engine: text, RTF and
// a picture of each sheet, with the formats the sheet, column and row records give.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "plxview_run.h"
#include "sc5builder.h"
#include "tempfiles.h"
#include "test_env.h"

namespace {

// Builds a workbook of two sheets and checks its cells as text, its section count, its RTF and a
// picture of one section. Number formats come from the records around the cells, so the text must
// show formatted values, not the stored ones. It is skipped unless both the reader and the sheet
// engine are built.
TEST(Sc5Docs, PlxviewShowsEachSheet) {
  for (const char* m : {"rdsc5.so", "sheetview.so"})
    if (!std::filesystem::exists(std::string(PLX_BIN_DIR) + "/" + m))
      GTEST_SKIP() << "the reader or the sheet engine is not built";
  ScopedTempDir dir;
  Sc5File s(2, 3, 2);
  s.BeginSheet().SheetFormat(10, 1, 0x01).Column(1, 14, 0x20, 0);
  // The 42.25 sits in column 1, whose record carries a format, and shows as $42.25.
  s.Row(0).Label(0, "north").Number(1, 42.25).Text(2, "west");
  // The 0.5 takes its format from the row, as column 0 has no record, and shows as 50.00%.
  s.Row(1, 0x27).Number(0, 0.5).Label(1, "east").EndSheet();
  s.BeginSheet().Row(0).Label(0, "second").EndSheet();
  std::string path = s.WriteFile(dir.path(), "B.CAL");
  PlxviewRun t = RunPlxview("text '" + path + "' 2>/dev/null");
  EXPECT_EQ(t.status, 0);
  for (const char* word : {"north", "$42.25", "west", "50.00%", "east"})
    EXPECT_NE(t.out.find(word), std::string::npos) << word << " in " << t.out;
  PlxviewRun info = RunPlxview("info '" + path + "' 2>/dev/null");
  EXPECT_NE(info.out.find("1410"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("sections: 2"), std::string::npos) << info.out;
  std::string rtf = dir.path() + "/b.rtf";
  EXPECT_EQ(RunPlxview("rtf '" + path + "' -o '" + rtf + "' 2>/dev/null").status, 0);
  std::ifstream in(rtf);
  std::stringstream body;
  body << in.rdbuf();
  // With a start position of 0, rfind can match only at the very beginning, so this checks the
  // prefix.
  EXPECT_EQ(body.str().rfind("{\\rtf1", 0), 0u);
  EXPECT_NE(body.str().find("north"), std::string::npos);
  PlxviewRun png = RunPlxview("png --section 1 '" + path + "' -o '" + dir.path() + "/b.png' 2>/dev/null");
  EXPECT_EQ(png.status, 0);
  EXPECT_TRUE(std::filesystem::exists(dir.path() + "/b.png"));
}

}  // namespace
