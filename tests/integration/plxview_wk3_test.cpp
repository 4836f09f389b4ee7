// 1-2-3 Release 3 and 4 files made by the builder, through plxview and the sheet engine: each
// sheet is a section, and its labels, formatted numbers and string results come out as text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "plxview_run.h"
#include "tempfiles.h"
#include "test_env.h"
#include "wk3builder.h"

namespace {

// True only if every named module exists in the binary directory; an empty list gives true. The
// tests skip when it is false, so a partial build doesn't count as a failure.
bool Have(std::initializer_list<const char*> modules) {
  for (const char* m : modules)
    if (!std::filesystem::exists(std::string(PLX_BIN_DIR) + "/" + m)) return false;
  return true;
}

TEST(Wk3Docs, PlxviewShowsEachSheet) {
  if (!Have({"rdwk3.so", "sheetview.so"})) GTEST_SKIP() << "the reader or the sheet engine is not built";
  ScopedTempDir dir;
  // The version decides both the file's extension and the format number info must report: 0x1000
  // goes with B.WK3 and 1403, 0x1002 with B.WK4 and 1421.
  for (uint16_t version : {0x1000, 0x1002}) {
    SCOPED_TRACE(version);
    Wk3File w(1, 1, 2, version);
    // One format for each column of row 1 on the first sheet: 0x02 goes with 42.25, shown with two
    // decimals, and 0x21 with -3, shown as ($3.0).
    w.RowFormat(0, 1, {{0x02}, {0x21}});
    w.Label(0, 0, 0, "north").Label(0, 0, 1, "east").Number(0, 1, 0, 42.25).Number(0, 1, 1, -3);
    w.StringFormula(0, 2, 1, "west").Label(1, 0, 0, "second");
    std::string path = w.WriteFile(dir.path(), version == 0x1000 ? "B.WK3" : "B.WK4");
    PlxviewRun t = RunPlxview("text '" + path + "' 2>/dev/null");
    EXPECT_EQ(t.status, 0);
    for (const char* word : {"north", "east", "42.25", "($3.0)", "west"})
      EXPECT_NE(t.out.find(word), std::string::npos) << word << " in " << t.out;
    PlxviewRun info = RunPlxview("info '" + path + "' 2>/dev/null");
    EXPECT_NE(info.out.find("sections: 2"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find(version == 0x1000 ? "1403" : "1421"), std::string::npos) << info.out;
    // Sections count from 0, so this draws the second sheet, the one holding "second".
    PlxviewRun png = RunPlxview("png --section 1 '" + path + "' -o '" + dir.path() + "/b.png' 2>/dev/null");
    EXPECT_EQ(png.status, 0);
    EXPECT_TRUE(std::filesystem::exists(dir.path() + "/b.png"));
  }
}

TEST(Wk3Docs, PasswordGivesTheProtectedStatus) {
  if (!Have({"rdwk3.so", "sheetview.so"})) GTEST_SKIP() << "the reader or the sheet engine is not built";
  ScopedTempDir dir;
  Wk3File w;
  // The label is a marker: with both output streams captured below, its absence shows that no cell
  // text came out along with the refusal.
  w.Password().Label(0, 0, 0, "hidden");
  PlxviewRun t = RunPlxview("text '" + w.WriteFile(dir.path(), "P.WK3") + "' 2>&1");
  EXPECT_NE(t.status, 0);
  EXPECT_EQ(t.out.find("hidden"), std::string::npos) << t.out;
  EXPECT_NE(t.out.find("password protected"), std::string::npos) << t.out;
}

}  // namespace
