// plxview over generated Samna documents: identified, their lines joined into paragraphs with
// attributes as text, RTF and found places.
#include <string>

#include <gtest/gtest.h>

#include "plxview_run.h"
#include "sambuilder.h"
#include "tempfiles.h"
#include "test_env.h"

namespace {

// Builds two documents: one checks identification, the joining of lines and find, the other that a
// bold attribute reaches the RTF.
TEST(PlxviewSamna, TextRtfAndFind) {
  ScopedTempDir dir;
  SamnaFile f;
  f.Rulers({{1, 1}}, {{0, 70, "T\x0A"}}).Start();
  // A line without \x11 runs on into the next, joined by a space, so three lines give two
  // paragraphs.
  f.Line(1, "First bold").Line(1, "words\x11", "").Line(1, "Second\x11").End();
  std::string path = f.PerDirectory(1).WriteFile(dir.path(), "DOC.SAM");
  PlxviewRun id = RunPlxview("id " + path);
  EXPECT_NE(id.out.find("1011 Samna"), std::string::npos) << id.out;
  PlxviewRun text = RunPlxview("text " + path);
  EXPECT_EQ(text.status, 0);
  EXPECT_EQ(text.out, "First bold words\nSecond\n");
  SamnaFile g;
  // The attribute bytes match the text by position: 0x40 at 2 to 5 covers "bold". The length 7 is
  // needed because the string starts with a zero byte.
  g.Start().Line(0, "a bold word\x11", std::string("\0\0\x40\x40\x40\x40\0", 7)).End();
  std::string bold = g.WriteFile(dir.path(), "BOLD.SAM");
  EXPECT_EQ(RunPlxview("rtf " + bold + " -o " + dir.File("doc.rtf")).status, 0);
  EXPECT_NE(RunShell("cat " + dir.File("doc.rtf")).out.find("\\b bold"), std::string::npos);
  EXPECT_EQ(RunPlxview("find " + path + " Second").out, "2:1: Second\n");
}

}  // namespace
