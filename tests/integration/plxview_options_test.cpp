// plxview options: the view's options set through its dialogs and read back by a fresh run.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "plxview_run.h"
#include "tempfiles.h"
#include "test_env.h"

namespace {

// The view keeps its chain file in a directory of this test's own, not beside the binary.
class PlxviewOptions : public ::testing::Test {
 protected:
  void SetUp() override {
    WritePrivateProfileString("VAREVIRAZ67", "userdir", dir_.path().c_str(), "PLX.INI");
  }
  void TearDown() override { WritePrivateProfileString("VAREVIRAZ67", "userdir", nullptr, "PLX.INI"); }
  static std::string Line(const std::string& out, const std::string& key) {
    size_t at = out.find(key + ": ");
    if (at == std::string::npos) return "";
    size_t end = out.find('\n', at);
    return out.substr(at + key.size() + 2, end - at - key.size() - 2);
  }
  ScopedTempDir dir_;
};

TEST_F(PlxviewOptions, SetThroughTheDialogsAndKept) {
  PlxviewRun before = RunPlxview("options 2>/dev/null");
  ASSERT_EQ(before.status, 0);
  EXPECT_EQ(Line(before.out, "unknown"), "text");
  EXPECT_EQ(Line(before.out, "header"), "on");
  EXPECT_EQ(Line(before.out, "margins"), "0.50in 0.50in 0.50in 0.50in");

  PlxviewRun set = RunPlxview("options --unknown hex --font Arial,14 --header off --margins 1080,720,360,2160 2>/dev/null");
  ASSERT_EQ(set.status, 0) << set.out;
  PlxviewRun after = RunPlxview("options 2>/dev/null");
  EXPECT_EQ(Line(after.out, "unknown"), "hex");
  EXPECT_EQ(Line(after.out, "font"), "Arial,14");
  EXPECT_EQ(Line(after.out, "header"), "off");
  EXPECT_EQ(Line(after.out, "margins"), "0.75in 0.50in 0.25in 1.50in");
  EXPECT_EQ(after.out, set.out);
}

TEST_F(PlxviewOptions, BadValueSavesNothing) {
  PlxviewRun before = RunPlxview("options 2>/dev/null");
  ASSERT_EQ(before.status, 0);
  const char* bad[] = {
      "--unknown maybe",
      "--font Arial",
      "--font NoSuchFace,10",
      "--margins 100,720,720,720",            // between quarter-inch steps
      "--margins 360,720,720",                // three of four
      "--margins 30000,720,720,720",          // past the page
      "--header off --font NoSuchFace,10",    // the print dialog's change is put back
  };
  for (const char* args : bad) {
    PlxviewRun r = RunPlxview(std::string("options ") + args + " 2>/dev/null");
    EXPECT_EQ(r.status, 1) << args;
    EXPECT_EQ(RunPlxview("options 2>/dev/null").out, before.out) << args;
  }
}

}  // namespace
