// plxview over generated MultiMate Note documents: identified, their words, attributes and
// paragraphs as text, RTF and found places, pages in page-number order.
#include <string>

#include <gtest/gtest.h>

#include "mnbuilder.h"
#include "plxview_run.h"
#include "tempfiles.h"
#include "test_env.h"

namespace {

TEST(PlxviewMultiMateNote, TextRtfAndFind) {
  ScopedTempDir dir;
  NoteFile f;
  f.Page(NoteFile::Cells("After the page\xAE"), 2).Page(NoteFile::Cells("First \xB2" "bold\xB2 words\xAE" "Second"), 1);
  std::string path = f.WriteFile(dir.path(), "DOC.NTE");
  PlxviewRun id = RunPlxview("id " + path);
  EXPECT_NE(id.out.find("1041 MultiMate Note"), std::string::npos) << id.out;
  PlxviewRun text = RunPlxview("text " + path);
  EXPECT_EQ(text.status, 0);
  EXPECT_EQ(text.out, "First bold words\r\nSecond\r\nAfter the page\r\n");
  EXPECT_EQ(RunPlxview("rtf " + path + " -o " + dir.File("doc.rtf")).status, 0);
  EXPECT_NE(RunShell("cat " + dir.File("doc.rtf")).out.find("\\b bold"), std::string::npos);
  EXPECT_EQ(RunPlxview("find " + path + " page").out, "3:11: After the page\n");
}

}  // namespace
