// Enable spreadsheets made by the builder, through plxview and the sheet engine: decimal
// numbers with their formats, labels and sheets, as text, RTF and a picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ensbuilder.h"
#include "plxview_run.h"
#include "tempfiles.h"
#include "test_env.h"

namespace {

// Builds one small two-sheet file with EnsFile, writes it to a scratch directory and hands that
// path to plxview as a separate process for each command. The text run checks cell contents, the
// info run the format number and section count, and the rtf and png runs their exit status. The
// test skips when a needed module was not built.
TEST(EnsDocs, PlxviewShowsEachSheet) {
  for (const char* m : {"rdens.so", "sheetview.so"})
    if (!std::filesystem::exists(std::string(PLX_BIN_DIR) + "/" + m))
      GTEST_SKIP() << "the reader or the sheet engine is not built";
  ScopedTempDir dir;
  EnsFile e(0x32, 3);
  e.Sheets().Label(1, 1, "north").Number(2, 1, EnsFile::Decimal(1234, 0), 0x26, 2);
  // Decimal(5, 1) must come out as 0.5: the second argument moves the point one place left.
  e.Label(1, 2, "east").Number(1, 3, EnsFile::Decimal(5, 1), 0x04, 1);
  e.Label(1, 1, "second", 0, 1);
  std::string path = e.WriteFile(dir.path(), "B.SSF");
  PlxviewRun t = RunPlxview("text '" + path + "' 2>/dev/null");
  EXPECT_EQ(t.status, 0);
  for (const char* word : {"north", "$1,234.00", "east", "0.5"})
    EXPECT_NE(t.out.find(word), std::string::npos) << word << " in " << t.out;
  PlxviewRun info = RunPlxview("info '" + path + "' 2>/dev/null");
  EXPECT_NE(info.out.find("1406"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("sections: 2"), std::string::npos) << info.out;
  EXPECT_EQ(RunPlxview("rtf '" + path + "' -o '" + dir.path() + "/b.rtf' 2>/dev/null").status, 0);
  EXPECT_EQ(RunPlxview("png --section 1 '" + path + "' -o '" + dir.path() + "/b.png' 2>/dev/null").status, 0);
  EXPECT_TRUE(std::filesystem::exists(dir.path() + "/b.png"));
}

}  // namespace
