// plxview over a generated WordStar 2000 document: identified by its signature, its paragraphs
// counted from the end of the header, its words as text, RTF and found places.
#include <string>

#include <gtest/gtest.h>

#include "plxview_run.h"
#include "tempfiles.h"
#include "test_env.h"
#include "ws2builder.h"

namespace {

TEST(PlxviewWordStar2000, TextRtfAndFind) {
  ScopedTempDir dir;
  Ws2Text t;
  t.Signature().Text("\r\n").Body().Text("First ").Bold().Text("bold").Bold().Text(" words").Soft().Text(" wrapped\r\n");
  t.Code(20).Text("Indented").Code(26).Text("a note").Code(26).Text("\r\n").Code(71).Text("After the page\r\n");
  std::string path = t.WriteFile(dir.path(), "DOC.WS2");
  EXPECT_NE(RunPlxview("id " + path).out.find("1004 Wordstar 2000"), std::string::npos);
  PlxviewRun text = RunPlxview("text " + path);
  EXPECT_EQ(text.status, 0);
  EXPECT_EQ(text.out, "First bold words wrapped\nIndented\nAfter the page\n");
  EXPECT_EQ(RunPlxview("rtf " + path + " -o " + dir.File("doc.rtf")).status, 0);
  EXPECT_NE(RunShell("cat " + dir.File("doc.rtf")).out.find("\\b bold"), std::string::npos);
  EXPECT_EQ(RunPlxview("find " + path + " Indented").out.substr(0, 4), "2:1:");
}

}  // namespace
