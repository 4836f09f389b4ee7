// Sheets saved as RTF through plxview, then read back by our own RTF reader: every cell's text
// the plain-text copy shows is in the RTF's text.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "plxview_run.h"
#include "tempfiles.h"
#include "test_env.h"

namespace fs = std::filesystem;

namespace {

bool Built(const char* module) { return fs::exists(std::string(PLX_BIN_DIR) + "/" + module); }

// The non-empty TAB-separated fields of a plain-text copy.
std::vector<std::string> Cells(const std::string& text) {
  std::vector<std::string> out;
  std::string field;
  for (char c : text) {
    if (c == '\t' || c == '\r' || c == '\n') {
      if (!field.empty()) out.push_back(field);
      field.clear();
    } else {
      field += c;
    }
  }
  if (!field.empty()) out.push_back(field);
  return out;
}

TEST(SheetRtfSave, SamplesReadBackCellForCell) {
  if (!Built("rdwks.so") || !Built("sheetview.so") || !Built("rdrtf.so")) GTEST_SKIP() << "reader or engine not built";
  ScopedTempDir dir;
  int seen = 0;
  for (const char* s : {"PF.WK1", "testLotus123.wks"}) {
    std::string path = std::string(PLX_SAMPLES_DIR) + "/" + s;
    if (!fs::exists(path)) continue;
    seen++;
    std::string rtf = dir.path() + "/" + s + ".rtf";
    PlxviewRun saved = RunPlxview("rtf '" + path + "' -o '" + rtf + "' 2>&1");
    ASSERT_EQ(saved.status, 0) << s << ": " << saved.out;
    ASSERT_TRUE(fs::exists(rtf)) << s;
    PlxviewRun sheet = RunPlxview("text '" + path + "' 2>/dev/null");
    PlxviewRun back = RunPlxview("text '" + rtf + "' 2>/dev/null");
    ASSERT_EQ(back.status, 0) << s;
    std::vector<std::string> cells = Cells(sheet.out);
    EXPECT_FALSE(cells.empty()) << s;
    size_t at = 0;
    // In order: the table keeps rows and columns as the sheet has them.
    for (const std::string& cell : cells) {
      size_t found = back.out.find(cell, at);
      ASSERT_NE(found, std::string::npos) << s << ": " << cell;
      at = found + cell.size();
    }
  }
  if (!seen) GTEST_SKIP() << "no sheet samples";
}

}  // namespace
