// plxview text, rtf, png and find over Legacy and WordStar for Windows documents written by the
// byte builder, and the messages a user gets for a file that is none and for a damaged one.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "legbuilder.h"
#include "plxview_run.h"
#include "test_env.h"

namespace fs = std::filesystem;

namespace {

bool Built(const char* module) { return fs::exists(std::string(PLX_BIN_DIR) + "/" + module); }

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Two stories on two pages, with a font, a bold style and a superscript.
LegDoc Document(char kind, char version) {
  LegDoc d(kind, version);
  d.Fonts({"Courier New", "Arial"}).Style(LegStyle{.number = 1, .font = 1});
  d.Style(LegStyle{.number = 2, .height = 280, .weight = 700});
  d.Story("0001", LegText().Text("First paragraph").Para().Style(2).Height(300).Text("Bold heading").Para().Text("E = mc").Script(0).Text("2"));
  d.Story("0002", {LegRecord{LegText().Text("Second ")}, LegRecord{LegText().Text("story")}});
  d.Page(LegPage{.items = {LegItem{.story = "0001"}}}).Page(LegPage{.items = {LegItem{.story = "0002"}}});
  return d;
}

class PlxviewLegacy : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    if (!Built("rdleg.so") || !Built("docview.so") || !Built("filterhub.so")) GTEST_SKIP() << "the reader or docview is not built";
    bool wswin = GetParam() == 1064;
    doc_ = Document(wswin ? 'V' : 'E', wswin ? '5' : '4');
    file_ = doc_.WriteFile(dir_.path(), wswin ? "doc.wsw" : "doc.leg");
  }
  ScopedTempDir dir_;
  LegDoc doc_;
  std::string file_;
};

TEST_P(PlxviewLegacy, IdentifiedAndShownAsText) {
  PlxviewRun id = RunPlxview("id " + file_ + " 2>/dev/null");
  EXPECT_NE(id.out.find(std::to_string(GetParam())), std::string::npos) << id.out;
  PlxviewRun t = RunPlxview("text " + file_ + " 2>/dev/null");
  ASSERT_EQ(t.status, 0);
  EXPECT_EQ(t.out, "First paragraph\nBold heading\nE = mc2\nSecond story\n");
}

TEST_P(PlxviewLegacy, FindRtfAndPng) {
  PlxviewRun f = RunPlxview("find " + file_ + " story 2>/dev/null");
  EXPECT_EQ(f.status, 0);
  EXPECT_NE(f.out.find("Second story"), std::string::npos) << f.out;
  ASSERT_EQ(RunPlxview("rtf " + file_ + " -o " + dir_.File("out.rtf") + " 2>/dev/null").status, 0);
  std::string rtf = Slurp(dir_.File("out.rtf"));
  EXPECT_NE(rtf.find("Arial"), std::string::npos);
  EXPECT_NE(rtf.find("\\b "), std::string::npos);
  EXPECT_NE(rtf.find("\\up"), std::string::npos);
  EXPECT_NE(rtf.find("\\fs60"), std::string::npos);
  ASSERT_EQ(RunPlxview("png " + file_ + " -o " + dir_.File("out.png") + " 2>/dev/null").status, 0);
  EXPECT_GT(fs::file_size(dir_.File("out.png")), 100u);
}

TEST_P(PlxviewLegacy, RefusedAndDamagedFiles) {
  // A container without its style sheet is none of these documents.
  ByteBuilder b = doc_.Build();
  b.PatchLe16(15, 0);  // a directory entry size of 0
  std::string refused = b.WriteFile(dir_.path(), "refused.leg");
  PlxviewRun r = RunPlxview("text " + refused + " 2>&1");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.out.find("Unable to view this file"), std::string::npos) << r.out;
  // The second page's item names itself: damage met while reading.
  b = doc_.Build();
  b.PatchLe16(doc_.ItemAt(1, 1) + 10, 0).PatchLe16(doc_.ItemAt(1, 1) + 30, 1);
  std::string damaged = b.WriteFile(dir_.path(), "damaged.leg");
  r = RunPlxview("text " + damaged + " 2>&1");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.out.find("View window has encountered a corrupt file"), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Formats, PlxviewLegacy, ::testing::Values(1062, 1064));

}  // namespace
