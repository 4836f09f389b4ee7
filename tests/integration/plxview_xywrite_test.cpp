// plxview over a generated XyWrite document: identified, its words, attributes and paragraphs as
// text, RTF and found places; headers stay out of the text.
#include <string>

#include <gtest/gtest.h>

#include "plxview_run.h"
#include "tempfiles.h"
#include "test_env.h"
#include "xybuilder.h"

namespace {

TEST(PlxviewXyWrite, TextRtfAndFind) {
  ScopedTempDir dir;
  XyText t;
  t.Cmd("LM10").Cmd("IP5,0").Text("First ").Cmd("MDBO").Text("bold").Cmd("MDNM").Text(" words").Para();
  t.Open("RHA a header").Close().Cmd("TS10,20R").Text("Second\tline").Para().Cmd("PG").Text("After the page").Para();
  std::string path = t.WriteFile(dir.path(), "DOC.XY");
  EXPECT_NE(RunPlxview("id " + path).out.find("1033 XyWrite / Nota Bene"), std::string::npos);
  PlxviewRun text = RunPlxview("text " + path);
  EXPECT_EQ(text.status, 0);
  EXPECT_EQ(text.out, "First bold words\nSecond\tline\nAfter the page\n");
  EXPECT_EQ(RunPlxview("rtf " + path + " -o " + dir.File("doc.rtf")).status, 0);
  std::string rtf = RunShell("cat " + dir.File("doc.rtf")).out;
  EXPECT_NE(rtf.find("\\b bold"), std::string::npos);
  EXPECT_NE(rtf.find("\\li1440"), std::string::npos);
  EXPECT_EQ(RunPlxview("find " + path + " page").out, "3:11: After the page\n");
}

}  // namespace
