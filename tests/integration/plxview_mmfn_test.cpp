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
  ExpectTextRtfAndFind(path, dir.File("doc.rtf"), "1041 MultiMate Note",
                       "First bold words\r\nSecond\r\nAfter the page\r\n", "page", "3:11: After the page\n");
}

}  // namespace
