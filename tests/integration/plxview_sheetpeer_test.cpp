// Real sheets through plxview beside LibreOffice's and wks2csv's reading of the same files, cell by
// cell at grid positions: every cell shows what the peer shows (numbers to the precision the
// coarser of the two shows, dates by day).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "peers.h"
#include "plxview_run.h"
#include "sheet_grid.h"
#include "tempfiles.h"
#include "test_env.h"

namespace fs = std::filesystem;

namespace {

// LibreOffice's CSV of the cells as shown.
constexpr const char* kShownCsv = "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true";

struct PeerCase {
  const char* sample;
  bool wks2csv;  // the worksheet tools read it
};
const PeerCase kCases[] = {{"PF.WK1", true}, {"testLotus123.wks", true}, {"KSBASE.WQ1", true}};

// A number cell holding an infinity (how these files store NA) shows "[Error]"; LibreOffice shows
// nothing there and wks2csv "nan". No other disagreement is accepted.
bool NotANumberCell(const std::string& ours, const std::string& theirs) {
  return ours == "[Error]" && (theirs.empty() || theirs == "nan");
}

std::string Report(const GridComparison& c) {
  std::string s = std::to_string(c.matched) + " of " + std::to_string(c.cells) + " cells agree, " +
                  std::to_string(c.excused) + " not-a-number cells";
  for (const std::string& m : c.misses) s += "\n  " + m;
  return s;
}

TEST(SheetPeers, SamplesShowWhatLibreOfficeAndWks2csvShow) {
  if (!fs::exists(std::string(PLX_BIN_DIR) + "/rdwks.so")) GTEST_SKIP() << "the worksheet reader is not built";
  PLX_REQUIRE_TOOLS("wks2csv");
  if (OfficeCommand().empty()) PLX_REQUIRE_TOOLS("soffice");
  ScopedTempDir dir;
  int tried = 0;
  for (const PeerCase& p : kCases) {
    const std::string path = SamplePath(p.sample);
    if (!fs::exists(path)) continue;
    tried++;
    PlxviewRun text = RunPlxview("text '" + path + "' 2>/dev/null");
    ASSERT_EQ(text.status, 0) << p.sample;
    SheetGrid ours = GridFromText(text.out);
    std::string csv = SofficeConvert(path, kShownCsv, dir.File(std::string(p.sample) + ".lo"));
    ASSERT_FALSE(csv.empty()) << p.sample << ": LibreOffice wrote nothing";
    GridComparison lo = CompareGrids(ours, GridFromCsv(ReadTextFile(csv)), NotANumberCell);
    EXPECT_GT(lo.cells, 0) << p.sample;
    EXPECT_EQ(lo.matched + lo.excused, lo.cells) << p.sample << " beside LibreOffice: " << Report(lo);
    EXPECT_GE(lo.matched * 100, lo.cells * 99) << p.sample << " beside LibreOffice: " << Report(lo);
    if (p.wks2csv) {
      PlxviewRun w = RunShell("wks2csv '" + path + "' 2>/dev/null");
      ASSERT_EQ(w.status, 0) << p.sample;
      SheetGrid theirs = GridFromCsv(w.out);
      if (!theirs.empty()) theirs.erase(theirs.begin());  // its own "Col1,Col2..." heading line
      GridComparison c = CompareGrids(ours, theirs, NotANumberCell);
      EXPECT_GT(c.cells, 0) << p.sample;
      EXPECT_EQ(c.matched + c.excused, c.cells) << p.sample << " beside wks2csv: " << Report(c);
      EXPECT_GE(c.matched * 100, c.cells * 99) << p.sample << " beside wks2csv: " << Report(c);
    }
  }
  if (!tried) GTEST_SKIP() << "sheet samples absent";
}

}  // namespace
