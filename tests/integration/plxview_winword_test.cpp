// Word for Windows documents made by the builder, read by plxview and, where they are installed,
// by other programs: the same words through each prove the builder's files real documents.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "plxview_run.h"
#include "tempfiles.h"
#include "test_env.h"
#include "wwbuilder.h"
#include "peers.h"

namespace fs = std::filesystem;

namespace {

bool Built(const char* module) { return fs::exists(std::string(PLX_BIN_DIR) + "/" + module); }

// Splits at white space, so line breaks, indents and column padding that differ between programs
// don't count in a comparison.
std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> w;
  for (std::string s; in >> s;) w.push_back(s);
  return w;
}

// One built document and the file name it is written under. fastSaved marks the one divided with
// Pieces(), which the antiword and LibreOffice tests leave out.
struct Sample {
  const char* name;
  WwDoc doc;
  bool fastSaved;
};

// Builds the documents anew for each caller. A sample added here is picked up by all three reading
// tests, so it must either be readable by antiword and LibreOffice or have fastSaved set.
std::vector<Sample> Samples() {
  std::vector<Sample> s;
  WwDoc plain;
  plain.Font("Times New Roman", 0x12);
  plain.Text("The quick brown fox jumps over the lazy dog.").Para().Text("A second paragraph follows.").Para();
  s.push_back({"PLAIN.DOC", plain, false});

  WwDoc styled;
  styled.Font("Times New Roman", 0x12).Font("Arial", 0x22);
  styled.Style(1, WwChpxV2::Bold(), {17, 0xD0, 0x02});
  styled.Text("Heading words").Para(1);
  styled.Text("Body with ").Text("bold", WwChpxV2::Bold()).Text(" and ").Text("italic", WwChpxV2::Italic()).Text(" runs.").Para();
  s.push_back({"STYLED.DOC", styled, false});

  WwDoc table;
  table.Text("Before the table.").Para();
  // The \x07 replaces the usual paragraph ending after each cell's text. The further \x07
  // paragraph on the next line, which has no text of its own, closes the row.
  table.Text("north").Para(0, {24, 1}, "\x07").Text("south").Para(0, {24, 1}, "\x07");
  table.Para(0, {24, 1, 25, 1, 152, 9, 0, 2, 0, 0, 0xA0, 0x05, 0x40, 0x0B}, "\x07").Para();
  table.Text("After the table.").Para();
  s.push_back({"TABLE.DOC", table, false});

  // A copy of styled, so its words and formatting match STYLED.DOC and only the division into
  // pieces differs.
  WwDoc fast = styled;
  fast.Pieces({7, 20, 31});
  s.push_back({"FAST.DOC", fast, true});
  return s;
}

class WinWordDocs : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Built("rdwind.so") || !Built("docview.so") || !Built("filterhub.so")) GTEST_SKIP() << "the Word for Windows reader is not built";
  }
  ScopedTempDir dir_;
};

// Checks against the builder's own text rather than another program's, so it is the one test here
// that also covers the fast-saved document.
TEST_F(WinWordDocs, PlxviewShowsTheirWords) {
  for (const Sample& s : Samples()) {
    std::string path = s.doc.Build().WriteFile(dir_.path(), s.name);
    PlxviewRun r = RunPlxview("text '" + path + "' 2>/dev/null");
    EXPECT_EQ(r.status, 0) << s.name;
    std::string want = s.doc.MainText();
    // The cell mark isn't white space, so without this "north\x07south\x07" would count as one
    // word instead of two.
    for (char& c : want) if (c == '\x07') c = ' ';
    EXPECT_EQ(Words(r.out), Words(want)) << s.name;
  }
}

TEST_F(WinWordDocs, AntiwordReadsThePlainOnesAlike) {
  PLX_REQUIRE_TOOLS("antiword");
  for (const Sample& s : Samples()) {
    if (s.fastSaved) continue;  // antiword reads plain files only
    std::string path = s.doc.Build().WriteFile(dir_.path(), s.name);
    PlxviewRun ours = RunPlxview("text '" + path + "' 2>/dev/null");
    PlxviewRun theirs = RunShell("antiword '" + path + "' 2>/dev/null");
    ASSERT_EQ(theirs.status, 0) << s.name;
    std::string t = theirs.out;
    for (char& c : t) if (c == '|') c = ' ';  // antiword's cell separators
    EXPECT_EQ(Words(ours.out), Words(t)) << s.name;
  }
}

// Joins without a separator, so {"north", "south"} and {"northsouth"} both give "northsouth" and
// word boundaries drop out of the comparison.
std::string Joined(const std::vector<std::string>& words) {
  std::string all;
  for (const std::string& w : words) all += w;
  return all;
}

TEST_F(WinWordDocs, LibreOfficeReadsThemAlike) {
  PLX_REQUIRE_TOOLS("soffice");
  for (const Sample& s : Samples()) {
    // LibreOffice reads a fast-saved Word 2 file's text area in file order, past its piece table.
    if (s.fastSaved) continue;
    std::string path = s.doc.Build().WriteFile(dir_.path(), s.name);
    std::string txt = SofficeConvert(path, "txt:Text (encoded):UTF8", dir_.path() + "/lo");
    ASSERT_FALSE(txt.empty()) << "LibreOffice wrote no text of " << s.name;
    std::vector<std::string> theirs = Words(ReadTextFile(txt));
    std::vector<std::string> ours = Words(RunPlxview("text '" + path + "' 2>/dev/null").out);
    // It runs a table's cells together ("northsouth"): there the characters must agree in order.
    EXPECT_EQ(Joined(ours), Joined(theirs)) << s.name;
    // Documents with no cell mark must also agree word by word, which the joined comparison alone
    // wouldn't show.
    if (s.doc.MainText().find('\x07') == std::string::npos) {
      EXPECT_EQ(ours, theirs) << s.name;
    }
  }
}

TEST_F(WinWordDocs, RefusedFilesSayWhy) {
  struct Case {
    WwDoc doc;
    const char* message;
  };
  // Each document is one ordinary paragraph plus a single setting, so Encrypted() or NoStyles() is
  // the only ground for refusing it.
  const Case cases[] = {
      {WwDoc().Encrypted().Text("x").Para(), "View window has encountered a password protected/encrypted file"},
      {WwDoc().NoStyles().Text("x").Para(), "View window has encountered a bad file"},
  };
  for (const Case& c : cases) {
    std::string path = c.doc.Build().WriteFile(dir_.path(), "REFUSED.DOC");
    // The order of the redirections matters: standard error goes to the captured output first,
    // then standard output is dropped, so r.out holds only the message.
    PlxviewRun r = RunPlxview("text '" + path + "' 2>&1 >/dev/null");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
  }
}

}  // namespace
