// plxview over generated MultiMate 4.0 documents: identified, their words, attributes and
// paragraphs as text, RTF and found places (a page end ends its paragraph); a page whose chain loops ends and the next follows.
#include <string>

#include <gtest/gtest.h>

#include "mmbuilder.h"
#include "plxview_run.h"
#include "tempfiles.h"
#include "test_env.h"

namespace {

const std::string kRuler = MmFile::Format("1", "[---\xAF-----\xAF------]");

TEST(PlxviewMultiMate, TextRtfAndFind) {
  ScopedTempDir dir;
  MmFile f;
  f.Page(kRuler + "First \xB2" "bold\xB2 words\xAE" "Second").Page(kRuler + "After the page\xAE");
  std::string path = f.WriteFile(dir.path(), "DOC.DOC");
  ExpectTextRtfAndFind(path, dir.File("doc.rtf"), "1039 MultiMate 4.0",
                       "First bold words\r\nSecond\r\nAfter the page\r\n", "page", "3:11: After the page\n");
}

TEST(PlxviewMultiMate, ALoopingChainEndsItsPage) {
  ScopedTempDir dir;
  MmFile f;
  std::string t = kRuler;
  for (int i = 0; i < 3; ++i) t += std::string(500, char('a' + i)) + "\xAE";
  f.Page(t).Page(kRuler + "end\xAE");
  f.Successor(uint16_t(f.FirstBlock(0) + 2), f.FirstBlock(0));
  PlxviewRun text = RunPlxview("text " + f.WriteFile(dir.path(), "LOOP.DOC"));
  EXPECT_EQ(text.status, 0);
  EXPECT_NE(text.out.find("end\n"), std::string::npos);
}

}  // namespace
