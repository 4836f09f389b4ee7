// First Choice spreadsheets made by the builder, through plxview and the sheet engine: column
// titles in row 0, row titles in column 0, numbers and pool texts, as text, RTF and a picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fcsbuilder.h"
#include "plxview_run.h"
#include "tempfiles.h"
#include "test_env.h"

namespace {

TEST(FcsDocs, PlxviewShowsTitlesAndCells) {
  for (const char* m : {"rdfcs.so", "sheetview.so"})
    if (!std::filesystem::exists(std::string(PLX_BIN_DIR) + "/" + m))
      GTEST_SKIP() << "the reader or the sheet engine is not built";
  ScopedTempDir dir;
  FcsFile f(2, 20);
  f.ColumnTitle(1, {"Unit", "cost"}).ColumnTitle(2, {"Stock"}).RowTitle(1, {"May"}).RowTitle(17, {"Late"});
  f.Number(1, 1, 1234.5, 0x08 | 0x04, 2).Text(2, 1, "north").Number(2, 17, 0.25, 0x02, 0);
  std::string path = f.WriteFile(dir.path(), "B.FCS");
  PlxviewRun t = RunPlxview("text '" + path + "' 2>/dev/null");
  EXPECT_EQ(t.status, 0);
  for (const char* word : {"Unit cost", "Stock", "May", "$1,234.50", "north", "Late", "25%"})
    EXPECT_NE(t.out.find(word), std::string::npos) << word << " in " << t.out;
  PlxviewRun info = RunPlxview("info '" + path + "' 2>/dev/null");
  EXPECT_NE(info.out.find("1414"), std::string::npos) << info.out;
  EXPECT_EQ(RunPlxview("rtf '" + path + "' -o '" + dir.path() + "/b.rtf' 2>/dev/null").status, 0);
  EXPECT_EQ(RunPlxview("png '" + path + "' -o '" + dir.path() + "/b.png' 2>/dev/null").status, 0);
  EXPECT_TRUE(std::filesystem::exists(dir.path() + "/b.png"));
}

}  // namespace
