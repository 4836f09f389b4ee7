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
  ExpectTextRtfAndFind(path, dir.File("doc.rtf"), "1066 JustWrite 1.0",
                       "First bold words\r\nSecond\r\n", "Second", "2:1: Second\n");
}

}  // namespace
