// Word for DOS, Write and Works documents through plxview as a user runs it: the Write sample,
// builder documents read beside another converter (which proves the builders), a protected
// Word 6 document, and Works documents of each version.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "mswbuilder.h"
#include "plxview_run.h"
#include "test_env.h"
#include "peers.h"

namespace {

namespace fs = std::filesystem;

bool Built(const char* module) { return fs::exists(std::string(PLX_BIN_DIR) + "/" + module); }


std::string Wps2text(const std::string& path) {
  std::string out;
  FILE* p = popen(("wps2text '" + path + "' 2>/dev/null").c_str(), "r");
  if (!p) return out;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  pclose(p);
  return out;
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> w;
  std::istringstream in(text);
  for (std::string s; in >> s;) w.push_back(s);
  return w;
}

class PlxviewMsw : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Built("rdmsw.so") || !Built("rdwork.so") || !Built("docview.so") || !Built("filterhub.so"))
      GTEST_SKIP() << "the word-processor readers are not built";
  }
  ScopedTempDir dir_;
};

TEST_F(PlxviewMsw, WriteSampleGivesTheWordsOfAnotherConverter) {
  const std::string sample = PLX_SAMPLES_DIR "/testWindowsWrite.wri";
  if (!fs::exists(sample)) GTEST_SKIP() << "sample absent: testWindowsWrite.wri";
  PLX_REQUIRE_TOOLS("wps2text");
  PlxviewRun id = RunPlxview("id '" + sample + "'");
  EXPECT_NE(id.out.find(": 1000 "), std::string::npos) << id.out;
  PlxviewRun t = RunPlxview("text '" + sample + "'");
  ASSERT_EQ(t.status, 0);
  // The other converter shows the hidden contents entry (".c." up to ';'); this reader keeps it
  // hidden.
  std::string other = std::regex_replace(Wps2text(sample), std::regex("\\.c\\.[^;]*;"), " ");
  ASSERT_FALSE(Words(other).empty());
  EXPECT_EQ(Words(t.out), Words(other));
}

TEST_F(PlxviewMsw, BuilderDocumentsGiveTheWordsOfAnotherConverter) {
  PLX_REQUIRE_TOOLS("wps2text");
  struct Case {
    const char* name;
    MswDoc doc;
  };
  std::vector<Case> cases;
  {
    MswDoc w(MswDoc::Write);
    w.WriteFont("Arial", 0x20).Chars(MswChars().Bold().Size(28)).Text("A Write heading\n").Chars(MswChars().Size(24));
    w.Para(MswPara().Left(720).Tab(1440)).Text("Body text\tafter a tab.\nA second paragraph of words.\n");
    // Write's text is ANSI: 196 and 255 are letters there.
    w.Text("\xC4rger na\xEFve caf\xE9 Ta\xFF \xC4\xFF end\n");
    cases.push_back({"W.WRI", w});
  }
  {
    MswDoc m(MswDoc::Word4);
    m.Text("Word four text\nwith two lines\n");
    // Code page 437: accented letters, and 196 and 255 as a hard hyphen and a hard space.
    m.Text("\x81" "ber na\x8Bve caf\x82 test1\xC4" "2 Mr.\xFFSmith\n");
    cases.push_back({"W4.DOC", m});
  }
  {
    MswDoc m(MswDoc::Word5);
    m.Chars(MswChars().Italic().Size(24)).Text("Word five, italic\n").Chars({}).Para(MswPara().Align(1));
    m.Text("centred words here\n").Para(MswPara().InTable().CellEnd().CellWidth(2000)).Text("cell one\n");
    m.Para(MswPara().InTable().CellEnd().CellWidth(2000).Ordinal(1)).Text("cell two\n").Para({}).Text("after\n");
    cases.push_back({"W5.DOC", m});
  }
  {
    MswDoc m(MswDoc::Word6);
    m.Word6Font(0, "Courier").Text("Word six words\n").Chars(MswChars().Bold().Size(24)).Text("bold end\n");
    cases.push_back({"W6.DOC", m});
  }
  for (const Case& c : cases) {
    std::string path = c.doc.WriteFile(dir_.path(), c.name);
    PlxviewRun t = RunPlxview("text '" + path + "'");
    ASSERT_EQ(t.status, 0) << c.name;
    // The other converter shows Word for DOS's hard hyphen (196) as the code page's line
    // character; the view shows a hyphen.
    std::string theirs = Wps2text(path);
    for (size_t at; (at = theirs.find("\u2500")) != std::string::npos;) theirs.replace(at, 3, "-");
    std::vector<std::string> other = Words(theirs);
    ASSERT_FALSE(other.empty()) << c.name;
    EXPECT_EQ(Words(t.out), other) << c.name;
    EXPECT_EQ(RunShell("printf '%s' '" + t.out + "' | iconv -f utf-8 -t utf-8 >/dev/null 2>&1").status, 0) << c.name;
  }
}

TEST_F(PlxviewMsw, ProtectedWord6Document) {
  std::string path = MswDoc(MswDoc::Word6).Protected().Text("secret\n").WriteFile(dir_.path(), "LOCKED.DOC");
  PlxviewRun t = RunPlxview("text '" + path + "' 2>&1");
  EXPECT_NE(t.status, 0);
  EXPECT_NE(t.out.find("View window has encountered a password protected/encrypted file"), std::string::npos) << t.out;
}

TEST_F(PlxviewMsw, WorksDocumentsOfEachVersion) {
  for (WorksDoc::Kind kind : {WorksDoc::Works1, WorksDoc::Works2, WorksDoc::WorksWindows}) {
    WorksDoc w(kind);
    w.Font(0, 0x20, "Arial").Chars(WorksChars().Bold()).Text("Works heading\r\n").Chars({});
    w.Para(WorksPara().Left(720)).Text("Works body words.\r\n");
    std::string path = w.WriteFile(dir_.path(), "DOC" + std::to_string(int(kind)) + ".WPS");
    PlxviewRun t = RunPlxview("text '" + path + "'");
    ASSERT_EQ(t.status, 0) << kind;
    EXPECT_EQ(Words(t.out), (std::vector<std::string>{"Works", "heading", "Works", "body", "words."})) << kind;
    PlxviewRun f = RunPlxview("find '" + path + "' body 2>&1");
    EXPECT_NE(f.out.find("1 match"), std::string::npos) << f.out;
  }
}

}  // namespace
