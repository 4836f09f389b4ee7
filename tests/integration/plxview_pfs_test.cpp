// plxview over generated PFS: Write and First Choice documents: identified, their lines
// rebuilt into paragraphs as text, RTF and found places; a file failing its signature is refused.
#include <string>

#include <gtest/gtest.h>

#include "pfsbuilder.h"
#include "plxview_run.h"
#include "tempfiles.h"
#include "test_env.h"

namespace {

TEST(PlxviewPfs, TextRtfAndFind) {
  ScopedTempDir dir;
  std::string line(50, 'w');
  const struct {
    PfsDoc::Variant v;
    const char* id;
    std::string text;
  } docs[] = {{PfsDoc::kWriteB, "1013", "\rFirst \xE2\x02\xEF\x02" "ld words " + line + "\rwrapped\r*NEW PAGE*After the page\r\x0E"},
              {PfsDoc::kFirstChoice2, "1017", "First \xE2\x02\xEF\x02" "ld words " + line + "\rwrapped\r*NEW PAGE*After the page\r\x0E"}};
  for (const auto& d : docs) {
    std::string path = PfsDoc(d.v).Line(0, "Header").Text(d.text).WriteFile(dir.path(), "DOC.PFS");
    EXPECT_NE(RunPlxview("id " + path).out.find(d.id), std::string::npos) << d.id;
    PlxviewRun text = RunPlxview("text " + path);
    EXPECT_EQ(text.status, 0);
    EXPECT_EQ(text.out, "First bold words " + line + " wrapped\nAfter the page\n") << d.id;
    EXPECT_EQ(RunPlxview("rtf " + path + " -o " + dir.File("doc.rtf")).status, 0);
    EXPECT_NE(RunShell("cat " + dir.File("doc.rtf")).out.find("\\b bo"), std::string::npos) << d.id;
    EXPECT_EQ(RunPlxview("find " + path + " page").out, "2:11: After the page\n") << d.id;
  }
}

TEST(PlxviewPfs, AFileFailingItsSignatureIsRefused) {
  ScopedTempDir dir;
  ByteBuilder bad = PfsDoc(PfsDoc::kWriteB).Text("\rtext\r\x0E").Bytes();
  bad.At(649).U8('7');
  std::string path = bad.WriteFile(dir.path(), "BAD.PFS");
  // Identified by the tag alone; the reader checks the version too.
  ASSERT_NE(RunPlxview("id " + path).out.find("1012"), std::string::npos);
  PlxviewRun text = RunPlxview("text " + path + " 2>&1");
  EXPECT_NE(text.status, 0);
  EXPECT_NE(text.out.find("Unable to view this file"), std::string::npos) << text.out;
}

}  // namespace
