// plxview options: passing through the options dialog without touching a font keeps every font.
#include <gtest/gtest.h>
#include <windows.h>

#include <sstream>
#include <string>

#include "plxview_run.h"
#include "tempfiles.h"
#include "test_env.h"

namespace {

class PlxviewFontKeep : public ::testing::Test {
 protected:
  void SetUp() override {
    WritePrivateProfileString("VAREVIRAZ67", "userdir", dir_.path().c_str(), "PLX.INI");
  }
  void TearDown() override { WritePrivateProfileString("VAREVIRAZ67", "userdir", nullptr, "PLX.INI"); }
  ScopedTempDir dir_;
};

// The screen and print font lines of the options listing.
std::string Fonts(const std::string& out) {
  std::istringstream in(out);
  std::string line, kept;
  while (std::getline(in, line))
    if (line.rfind("font: ", 0) == 0 || line.rfind("print-font: ", 0) == 0) kept += line + "\n";
  return kept;
}

TEST_F(PlxviewFontKeep, ChangingAnotherOptionLeavesTheFontsAsTheyWere) {
  PlxviewRun before = RunPlxview("options 2>/dev/null");
  ASSERT_EQ(before.status, 0);
  ASSERT_NE(before.out.find("font: "), std::string::npos) << before.out;
  PlxviewRun set = RunPlxview("options --unknown hex 2>/dev/null");
  ASSERT_EQ(set.status, 0) << set.out;
  EXPECT_NE(set.out.find("unknown: hex"), std::string::npos) << set.out;
  EXPECT_EQ(Fonts(set.out), Fonts(before.out));
  EXPECT_EQ(Fonts(RunPlxview("options 2>/dev/null").out), Fonts(before.out));
}

// The document engine's options are listed whatever the unknown-file setting (its small document
// was once shown in hex after --unknown hex, and the clipboard lines and the mode were lost).
TEST_F(PlxviewFontKeep, TheDocumentOptionsAreListedWhenUnknownFilesShowAsHex) {
  PlxviewRun before = RunPlxview("options 2>/dev/null");
  ASSERT_EQ(before.status, 0);
  ASSERT_EQ(RunPlxview("options --unknown hex 2>/dev/null").status, 0);
  PlxviewRun after = RunPlxview("options 2>/dev/null");
  for (const char* key : {"clip-formats: ", "clip-font: ", "mode: normal"}) {
    EXPECT_NE(before.out.find(key), std::string::npos) << before.out;
    EXPECT_NE(after.out.find(key), std::string::npos) << after.out;
  }
}

}  // namespace
