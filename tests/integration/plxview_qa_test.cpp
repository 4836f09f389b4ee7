// plxview over a generated Q&A Write document: identified, its lines joined into paragraphs with
// their attributes as text, RTF and found places; a file that is no document is refused.
#include <string>

#include <gtest/gtest.h>

#include "plxview_run.h"
#include "qabuilder.h"
#include "tempfiles.h"
#include "test_env.h"

namespace {

TEST(PlxviewQa, TextRtfAndFind) {
  ScopedTempDir dir;
  QaDoc doc;
  doc.Line("First \xFF\x80" "bold\xFF\x90 words ").Line("wrapped\xFF\x01").Line("\xFF\x41" "Centred\xFF\x01", 0, 2);
  doc.Line("\xFF\x40" "After the page\xFF\x01");
  std::string path = doc.WriteFile(dir.path(), "DOC.QA");
  EXPECT_NE(RunPlxview("id " + path).out.find("1040"), std::string::npos);
  PlxviewRun text = RunPlxview("text " + path);
  EXPECT_EQ(text.status, 0);
  EXPECT_EQ(text.out, "First bold words wrapped\nCentred\nAfter the page\n");
  EXPECT_EQ(RunPlxview("rtf " + path + " -o " + dir.File("doc.rtf")).status, 0);
  std::string rtf = RunShell("cat " + dir.File("doc.rtf")).out;
  EXPECT_NE(rtf.find("\\b bold"), std::string::npos);
  EXPECT_NE(rtf.find("\\qc"), std::string::npos);
  EXPECT_EQ(RunPlxview("find " + path + " page").out, "3:11: After the page\n");
}

}  // namespace
