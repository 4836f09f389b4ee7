// PFS: Plan worksheets made by the builder, through plxview and the sheet engine: the
// worksheet title in the corner, column and row titles, formatted numbers and a line row.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "plxview_run.h"
#include "pplbuilder.h"
#include "tempfiles.h"
#include "test_env.h"

namespace {

TEST(PplDocs, PlxviewShowsTitlesAndCells) {
  for (const char* m : {"rdppl.so", "sheetview.so"})
    if (!std::filesystem::exists(std::string(PLX_BIN_DIR) + "/" + m))
      GTEST_SKIP() << "the reader or the sheet engine is not built";
  ScopedTempDir dir;
  PplFile p;
  p.WorksheetTitle("Budget").RowTitle(1, "Rent").RowTitle(2, "", 0x1000).RowTitle(3, "Food");
  p.Column(1, 0, "Jan").Column(2, 0, "Feb");
  p.Format(1, 1, 0, 0x0102).Number(1, 1, 0, 1234.5).Number(1, 3, 0, 80).Text(2, 1, 0, "north");
  std::string path = p.WriteFile(dir.path(), "B.PLN");
  PlxviewRun t = RunPlxview("text '" + path + "' 2>/dev/null");
  EXPECT_EQ(t.status, 0);
  for (const char* word : {"Budget", "Jan", "Feb", "Rent", "$1,234.50", "north", "Food", "80"})
    EXPECT_NE(t.out.find(word), std::string::npos) << word << " in " << t.out;
  PlxviewRun info = RunPlxview("info '" + path + "' 2>/dev/null");
  EXPECT_NE(info.out.find("1413"), std::string::npos) << info.out;
  EXPECT_EQ(RunPlxview("rtf '" + path + "' -o '" + dir.path() + "/b.rtf' 2>/dev/null").status, 0);
  EXPECT_EQ(RunPlxview("png '" + path + "' -o '" + dir.path() + "/b.png' 2>/dev/null").status, 0);
  EXPECT_TRUE(std::filesystem::exists(dir.path() + "/b.png"));
}

}  // namespace
