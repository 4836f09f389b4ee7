// Framework III documents made by the builder, through plxview: one section per frame, a text
// frame shown by the document engine, a sheet frame by the sheet engine, a database frame with
// the view's own message; identification finds the format.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fwkbuilder.h"
#include "plxview_run.h"
#include "tempfiles.h"
#include "test_env.h"

namespace {

std::string Build(const std::string& dir) {
  FwkFile w;
  w.Container(0x300, {0x302, 0x304});
  w.TextFrame(0x302, "Quarterly" + FwkFile::Para() + "report text\r", FwkFrame().Parent(0x300).Named(0x3F2));
  w.Sheet(0x304, 0x306, {0x308}, FwkFrame().Parent(0x300).Named(0x3F4)).Columns(0x306, {10, 12});
  w.Row(0x308, {0x30A, 0x30C}).Cell(0x30A, 7, "north").Cell(0x30C, 8, "1234");
  w.Name(0x3F2, "memo").Name(0x3F4, "figures");
  w.Sheet(0x400, 0x402, {0x410, 0x420}, FwkFrame().Named(0x3F6), true).Columns(0x402, {8});
  w.Row(0x410, {0x412}).Cell(0x412, 7, "name").Row(0x420, {0x422}).Cell(0x422, 7, "Ann");
  w.Name(0x3F6, "people");
  return w.WriteFile(dir, "DOC.FW3");
}

TEST(FwkDocs, PlxviewShowsEachFrame) {
  for (const char* m : {"rdfwk.so", "sheetview.so", "docview.so"})
    if (!std::filesystem::exists(std::string(PLX_BIN_DIR) + "/" + m))
      GTEST_SKIP() << "the reader or an engine is not built";
  ScopedTempDir dir;
  std::string path = Build(dir.path());
  PlxviewRun info = RunPlxview("info '" + path + "' 2>/dev/null");
  EXPECT_NE(info.out.find("1203"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("sections: 3"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("\"memo\""), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("\"people\""), std::string::npos) << info.out;
  // The text command takes the first section: the text frame.
  PlxviewRun text = RunPlxview("text '" + path + "' 2>/dev/null");
  EXPECT_EQ(text.status, 0);
  EXPECT_NE(text.out.find("Quarterly"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("report text"), std::string::npos) << text.out;
  EXPECT_EQ(text.out.find("north"), std::string::npos) << text.out;
  for (int s : {0, 1, 2}) {
    SCOPED_TRACE(s);
    std::string png = dir.path() + "/s" + std::to_string(s) + ".png";
    PlxviewRun r = RunPlxview("png --section " + std::to_string(s) + " '" + path + "' -o '" + png + "' 2>&1");
    // No engine shows a database section: the view shows its own status text, and says so.
    EXPECT_EQ(r.status, s == 2 ? 3 : 0) << r.out;
    EXPECT_TRUE(std::filesystem::exists(png));
  }
  EXPECT_EQ(RunPlxview("rtf '" + path + "' -o '" + dir.path() + "/d.rtf' 2>/dev/null").status, 0);
  // Another frame by --section: the sheet frame's cells, as text, RTF and a find.
  PlxviewRun sheet = RunPlxview("text --section 1 '" + path + "' 2>/dev/null");
  EXPECT_EQ(sheet.status, 0);
  EXPECT_NE(sheet.out.find("north"), std::string::npos) << sheet.out;
  EXPECT_NE(sheet.out.find("1234"), std::string::npos) << sheet.out;
  EXPECT_EQ(sheet.out.find("Quarterly"), std::string::npos) << sheet.out;
  ASSERT_EQ(RunPlxview("rtf '" + path + "' --section 1 -o '" + dir.path() + "/s.rtf' 2>/dev/null").status, 0);
  PlxviewRun back = RunPlxview("text '" + dir.path() + "/s.rtf' 2>/dev/null");
  EXPECT_NE(back.out.find("north"), std::string::npos) << back.out;
  EXPECT_EQ(RunPlxview("find --section 1 '" + path + "' 1234 2>/dev/null").status, 0);
  EXPECT_EQ(RunPlxview("find '" + path + "' 1234 2>/dev/null").status, 4);
  // A section past the last shows the last (here the database frame, which no engine shows);
  // a bad number is a usage error.
  EXPECT_EQ(RunPlxview("text --section 9 '" + path + "' 2>/dev/null").status, 3);
  for (const char* bad : {"-1", "x", ""})
    EXPECT_EQ(RunPlxview(std::string("text --section '") + bad + "' '" + path + "' 2>/dev/null").status, 1) << bad;
}

}  // namespace
