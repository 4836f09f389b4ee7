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
      "--clip-formats text,bogus",
      "--mode fast",
      "--header off --clip-font NoSuchFace,10",
  };
  for (const char* args : bad) {
    PlxviewRun r = RunPlxview(std::string("options ") + args + " 2>/dev/null");
    EXPECT_EQ(r.status, 1) << args;
    EXPECT_EQ(RunPlxview("options 2>/dev/null").out, before.out) << args;
  }
}

TEST_F(PlxviewOptions, ClipboardOptionsAndModeReachTheEngine) {
  std::string doc = dir_.File("doc.txt");
  {
    FILE* f = std::fopen(doc.c_str(), "wb");
    std::fputs("Hello there\r\n", f);
    std::fclose(f);
  }
  PlxviewRun before = RunPlxview("options 2>/dev/null");
  EXPECT_EQ(Line(before.out, "clip-formats"), "text,rtf,ami");
  EXPECT_EQ(Line(before.out, "clip-contents"), "attributes,size,face,indents,spacing,tabs");
  EXPECT_EQ(Line(before.out, "mode"), "normal");
  ASSERT_EQ(RunPlxview("options --clip-formats text,ami12 --clip-contents none --mode draft 2>/dev/null").status, 0);
  PlxviewRun after = RunPlxview("options 2>/dev/null");
  EXPECT_EQ(Line(after.out, "clip-formats"), "text,ami12");
  EXPECT_EQ(Line(after.out, "clip-contents"), "none");
  EXPECT_EQ(Line(after.out, "mode"), "draft");
  // copy writes what the options name: plain text and Ami 1.2, no RTF.
  std::string out = dir_.File("copy");
  PlxviewRun copy = RunPlxview("copy " + doc + " -o " + out + " 2>/dev/null");
  ASSERT_EQ(copy.status, 0);
  EXPECT_NE(copy.out.find("text.txt"), std::string::npos) << copy.out;
  EXPECT_NE(copy.out.find("/Am__Text_Format.txt"), std::string::npos) << copy.out;  // "Amí Text Format"
  EXPECT_EQ(copy.out.find("Rich_Text_Format"), std::string::npos) << copy.out;
  // png --mode is for its run only.
  ASSERT_EQ(RunPlxview("png " + doc + " --mode preview -o " + dir_.File("p.png") + " 2>/dev/null").status, 0);
  EXPECT_EQ(Line(RunPlxview("options 2>/dev/null").out, "mode"), "draft");
  EXPECT_EQ(RunPlxview("png " + doc + " --mode sideways -o " + dir_.File("q.png") + " 2>/dev/null").status, 1);
}

}  // namespace

namespace {

TEST_F(PlxviewOptions, ReadersAsTheInformationDialogShowsThem) {
  PlxviewRun r = RunPlxview("readers 2>/dev/null");
  ASSERT_EQ(r.status, 0);
  // Each reader: its file name, one line per format id it serves, then its details.
  size_t at = r.out.find("RDASC.DLL\n");
  ASSERT_NE(at, std::string::npos) << r.out;
  size_t ids = r.out.find('\n', at) + 1;
  EXPECT_NE(r.out.substr(ids, r.out.find('\n', ids) - ids).find(" [4000]"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  [Spec Level 3.50]  [Filter Level 3.50] ["), std::string::npos) << r.out;
  PlxviewRun rebuilt = RunPlxview("readers --rebuild 2>/dev/null");
  EXPECT_EQ(rebuilt.status, 0);
  EXPECT_EQ(rebuilt.out, r.out);
  EXPECT_EQ(RunPlxview("readers --all 2>/dev/null").status, 1);
}

}  // namespace
