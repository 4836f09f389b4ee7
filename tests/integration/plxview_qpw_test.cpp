// Quattro Pro for Windows notebooks made by the builder, through plxview and the sheet engine:
// each sheet is a section under its name, and its cells come out as text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "plxview_run.h"
#include "qpwbuilder.h"
#include "tempfiles.h"
#include "test_env.h"

namespace {

// Builds one notebook with two sheets, then runs it through the text, info and png commands, which
// all read the same file. A second, password-protected notebook must fail with a message instead
// of showing its text. The reader and the sheet engine must both be built, or the test is skipped.
TEST(QpwDocs, PlxviewShowsEachSheet) {
  for (const char* m : {"rdqpw.so", "sheetview.so"})
    if (!std::filesystem::exists(std::string(PLX_BIN_DIR) + "/" + m))
      GTEST_SKIP() << "the reader or the sheet engine is not built";
  ScopedTempDir dir;
  QpwFile q;
  q.Style(0x12, 0, 0).Style(0x72, 0, 0).UserFormat(2, "0.000");
  q.BeginSheet(0, "Sales").Dimension(0, 0, 1, 2);
  // The cell arguments are column, then row, so these three fill column 0 from row 0 to row 2.
  q.Label(0, 0, "north").Number(0, 1, 42.25, 1).Integer(0, 2, -7);
  q.Label(1, 0, "east").StringFormula(1, 1, "west").Number(1, 2, 1.5, 2);
  q.EndSheet();
  q.BeginSheet(27).Dimension(0, 0, 0, 0).Label(0, 0, "second").EndSheet();
  std::string path = q.WriteFile(dir.path(), "B.WB1");
  PlxviewRun t = RunPlxview("text '" + path + "' 2>/dev/null");
  EXPECT_EQ(t.status, 0);
  // The 1.5 must come out as 1.500, with the three decimals of the user format 0.000.
  for (const char* word : {"north", "east", "42.25", "-7", "west", "1.500"})
    EXPECT_NE(t.out.find(word), std::string::npos) << word << " in " << t.out;
  PlxviewRun info = RunPlxview("info '" + path + "' 2>/dev/null");
  EXPECT_NE(info.out.find("1420"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("\"Sales\""), std::string::npos) << info.out;
  // A sheet begun without a name is named by its index in letters, counted from zero: 25 is Z, 26
  // is AA, 27 is AB.
  EXPECT_NE(info.out.find("\"Sheet AB\""), std::string::npos) << info.out;
  PlxviewRun png = RunPlxview("png --section 1 '" + path + "' -o '" + dir.path() + "/b.png' 2>/dev/null");
  EXPECT_EQ(png.status, 0);
  EXPECT_TRUE(std::filesystem::exists(dir.path() + "/b.png"));
  QpwFile locked;
  locked.Password().BeginSheet(0).Dimension(0, 0, 0, 0).Label(0, 0, "hidden").EndSheet();
  // Here 2>&1 keeps the error stream, since the message is part of the check.
  PlxviewRun p = RunPlxview("text '" + locked.WriteFile(dir.path(), "P.WB1") + "' 2>&1");
  EXPECT_NE(p.status, 0);
  EXPECT_NE(p.out.find("password protected"), std::string::npos) << p.out;
}

}  // namespace
