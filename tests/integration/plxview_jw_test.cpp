// plxview over generated JustWrite documents: identified, their words, attributes and
// paragraphs as text, RTF and found places.
#include <string>

#include <gtest/gtest.h>

#include "jwbuilder.h"
#include "plxview_run.h"
#include "tempfiles.h"
#include "test_env.h"

namespace {

TEST(PlxviewJustWrite, TextRtfAndFind) {
  ScopedTempDir dir;
  JwFile f;
  f.Font("Helv", 0x22).Style(1, {}).Text("First bold words\rSecond\r", {{34, 4, 1}, {34, 19, 0}}, 6);
  std::string path = f.WriteFile(dir.path(), "DOC.JW");
  PlxviewRun id = RunPlxview("id " + path);
  EXPECT_NE(id.out.find("1066 JustWrite 1.0"), std::string::npos) << id.out;
  PlxviewRun text = RunPlxview("text " + path);
  EXPECT_EQ(text.status, 0);
  EXPECT_EQ(text.out, "First bold words\r\nSecond\r\n");
  EXPECT_EQ(RunPlxview("rtf " + path + " -o " + dir.File("doc.rtf")).status, 0);
  EXPECT_NE(RunShell("cat " + dir.File("doc.rtf")).out.find("\\b bold"), std::string::npos);
  EXPECT_EQ(RunPlxview("find " + path + " Second").out, "2:1: Second\n");
}

}  // namespace
