// Sheets saved as RTF through plxview, then read back by our own RTF reader, by pandoc and by
// LibreOffice: every cell's text the plain-text copy shows is in the RTF, at its grid position
// for the other programs.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "peers.h"
#include "plxview_run.h"
#include "sheet_grid.h"
#include "wksbuilder.h"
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

// pandoc and LibreOffice find every cell of the saved RTF in its row and column.
TEST(SheetRtfSave, PandocAndLibreOfficeReadItCellForCell) {
  if (!Built("rdwks.so") || !Built("sheetview.so")) GTEST_SKIP() << "reader or engine not built";
  PLX_REQUIRE_TOOLS("pandoc");
  if (OfficeCommand().empty()) PLX_REQUIRE_TOOLS("soffice");
  ScopedTempDir dir;
  WksFile w;
  w.Label(0, 0, "{a\\b}").Label(2, 0, "right").Integer(1, 1, 42).Number(2, 2, 1.5, 0x02);
  std::vector<std::string> files = {w.WriteFile(dir.path(), "BUILT.WK1")};
  for (const char* s : {"PF.WK1", "testLotus123.wks", "KSBASE.WQ1"})
    if (fs::exists(SamplePath(s))) files.push_back(SamplePath(s));
  for (const std::string& path : files) {
    const std::string name = fs::path(path).filename().string();
    std::string rtf = dir.File(name + ".rtf");
    ASSERT_EQ(RunPlxview("rtf '" + path + "' -o '" + rtf + "' 2>/dev/null").status, 0) << name;
    SheetGrid ours = GridFromText(RunPlxview("text '" + path + "' 2>/dev/null").out);
    ASSERT_FALSE(ours.empty()) << name;
    PlxviewRun html = RunShell("timeout 60 pandoc -f rtf -t html '" + rtf + "'");
    ASSERT_EQ(html.status, 0) << name << ": pandoc failed or hung";
    std::string outdir = dir.File(name + ".lo");
    // Opened as a text document: its table, converted to HTML.
    std::string table = SofficeConvert(rtf, "html", outdir);
    ASSERT_FALSE(table.empty()) << name << ": LibreOffice wrote nothing";
    for (const auto& [peer, grid] : {std::pair<const char*, SheetGrid>{"pandoc", GridFromHtml(html.out)},
                                     {"LibreOffice", GridFromHtml(ReadTextFile(table))}}) {
      GridComparison c = CompareGrids(ours, grid);
      EXPECT_GT(c.cells, 0) << name << " " << peer;
      std::string misses;
      for (const std::string& m : c.misses) misses += "\n  " + m;
      EXPECT_EQ(c.matched, c.cells) << name << " read by " << peer << misses;
    }
  }
}

}  // namespace
