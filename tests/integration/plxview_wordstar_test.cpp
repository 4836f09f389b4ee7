// plxview over generated WordStar documents: identified by version, their words, attributes and
// paragraphs as text, RTF and found places; a file cut short shows what it holds.
#include <string>

#include <gtest/gtest.h>

#include "plxview_run.h"
#include "tempfiles.h"
#include "test_env.h"
#include "wsbuilder.h"

namespace {

// Only the plain words may reach the text: the paired bold codes, soft break, soft spaces, note
// and PA dot command all stay out of the expected output. Both tests compare with these exact
// words, so a change here changes their strings too.
WsText Document(char version) {
  WsText note;
  note.Text("a note");
  WsText t;
  t.Header(version).Text("First ").Bold().Text("bold").Bold().Text(" words ").Soft().Text("wrapped").Hard();
  t.SoftSpaces(4).Text("Indented").Note(3, note).Hard().Dot("PA").Text("After the page").Hard().End();
  return t;
}

TEST(PlxviewWordStar, VersionsTextRtfAndFind) {
  ScopedTempDir dir;
  const struct {
    char mark;
    const char* id;
  } versions[] = {{'U', "1002 Wordstar 5.0"}, {'`', "1050 Wordstar 6.0"}, {'p', "1067 Wordstar 7.0"}};
  for (const auto& v : versions) {
    std::string path = Document(v.mark).WriteFile(dir.path(), "DOC.WS");
    PlxviewRun id = RunPlxview("id " + path);
    EXPECT_NE(id.out.find(v.id), std::string::npos) << id.out;
    PlxviewRun text = RunPlxview("text " + path);
    EXPECT_EQ(text.status, 0);
    EXPECT_EQ(text.out, "First bold words wrapped\nIndented\nAfter the page\n") << v.id;
    EXPECT_EQ(RunPlxview("rtf " + path + " -o " + dir.File("doc.rtf")).status, 0);
    EXPECT_NE(RunShell("cat " + dir.File("doc.rtf")).out.find("\\b bold"), std::string::npos);
    // A place is the paragraph, then the column counted from 1: "After the " takes 10 characters,
    // so "page" is at 3:11.
    EXPECT_EQ(RunPlxview("find " + path + " page").out, "3:11: After the page\n");
  }
}

TEST(PlxviewWordStar, ACutFileShowsWhatItHolds) {
  ScopedTempDir dir;
  std::string whole = Document('U').String();
  // The cut keeps four letters of "Indented" and drops the note, the hard return and the end, yet
  // the text must still close "Inde" with a newline.
  std::string path = WsText().Text(whole.substr(0, whole.find("Indented") + 4)).WriteFile(dir.path(), "CUT.WS");
  PlxviewRun text = RunPlxview("text " + path);
  EXPECT_EQ(text.status, 0);
  EXPECT_EQ(text.out, "First bold words wrapped\nInde\n");
}

}  // namespace
