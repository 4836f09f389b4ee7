// plxview over generated MultiMate 3.6 and Advantage II documents: identified, their words,
// attributes and paragraphs as text, RTF and found places; a page whose chain loops ends and the
// next follows.
#include <string>

#include <gtest/gtest.h>

#include "mm36builder.h"
#include "mmbuilder.h"
#include "plxview_run.h"
#include "tempfiles.h"
#include "test_env.h"

namespace {

const std::string kRuler = MmFile::Format("1", "[---\xAF-----\xAF------]");

TEST(PlxviewMultiMate36, TextRtfAndFind) {
  ScopedTempDir dir;
  for (bool advantage : {false, true}) {
    Mm36File f;
    if (advantage) f.Advantage();
    f.Page(kRuler + "First \xB2" "bold\xB2 words\xAE" "Second").Page(kRuler + "After the page\xAE");
    std::string path = f.WriteFile(dir.path(), advantage ? "ADV.DOC" : "DOC.DOC");
    ExpectTextRtfAndFind(path, dir.File("doc.rtf"), advantage ? "1007 " : "1006 MultiMate 3.6",
                         "First bold words\r\nSecond\r\nAfter the page\r\n", "page", "3:11: After the page\n");
  }
}

TEST(PlxviewMultiMate36, ALoopingChainEndsItsPage) {
  ScopedTempDir dir;
  Mm36File f;
  std::string t = kRuler;
  for (int i = 0; i < 3; ++i) t += std::string(500, char('a' + i)) + "\xAE";
  f.Page(t).Page(kRuler + "end\xAE");
  f.Successor(uint8_t(f.FirstBlock(0) + 2), f.FirstBlock(0));
  PlxviewRun text = RunPlxview("text " + f.WriteFile(dir.path(), "LOOP.DOC"));
  EXPECT_EQ(text.status, 0);
  EXPECT_NE(text.out.find("end\n"), std::string::npos);
}

}  // namespace
