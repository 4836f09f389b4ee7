// plxview over generated Enable word-processor documents: identified, their lines joined into
// paragraphs with attributes as text, RTF and found places; a newer version is refused.
#include <string>

#include <gtest/gtest.h>

#include "enbuilder.h"
#include "plxview_run.h"
#include "tempfiles.h"
#include "test_env.h"

namespace {

TEST(PlxviewEnable, TextRtfAndFind) {
  ScopedTempDir dir;
  EnableFile f;
  f.Ruler("L----T----R").Line(0x02, "First \xF8\x04" "bold").Line(0x04, std::string("\xF8\x00 words", 8)).Line(0x04, "Second").End();
  std::string path = f.WriteFile(dir.path(), "DOC.WPF");
  ExpectTextRtfAndFind(path, dir.File("doc.rtf"), "1046 ",
                       "First bold words\r\nSecond\r\n", "Second", "2:1: Second\n");
}

TEST(PlxviewEnable, ANewerVersionIsRefused) {
  ScopedTempDir dir;
  PlxviewRun text = RunPlxview("text " + EnableFile().Version(0x50).Line(0x04, "a").End().WriteFile(dir.path(), "NEW.WPF") + " 2>&1");
  EXPECT_NE(text.status, 0);
  EXPECT_NE(text.out.find("This version of the file format is not supported"), std::string::npos) << text.out;
}

}  // namespace
