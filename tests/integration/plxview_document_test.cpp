// plxview text, rtf, copy and find over generated documents and the RTF sample, run as a user
// runs them.
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plxview_run.h"
#include "test_env.h"
#include "peers.h"

namespace fs = std::filesystem;

namespace {

using Result = PlxviewRun;

// Standard output only.
Result Plxview(const std::string& args) { return RunPlxview(args + " 2>/dev/null"); }

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool Built(const char* module) { return fs::exists(std::string(PLX_BIN_DIR) + "/" + module); }

class PlxviewDocument : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Built("rdasc.so") || !Built("docview.so") || !Built("filterhub.so")) GTEST_SKIP() << "the text reader, reader access or docview is not built";
    file_ = dir_.File("doc.txt");
    // Several chunks of plain text; a needle on lines 3 and 2500 (columns 5 and 1).
    std::ofstream f(file_, std::ios::binary);
    for (int i = 1; i <= 3000; ++i) {
      std::string line = "Line " + std::to_string(i) + " of the generated document.";
      if (i == 3) line = "abc Needle here";
      if (i == 2500) line = "needle at the start";
      f << line << "\r\n";
      text_ += line + "\r\n";
    }
  }
  ScopedTempDir dir_;
  std::string file_, text_;
};

TEST_F(PlxviewDocument, TextIsTheWholeDocument) {
  Result r = Plxview("text " + file_);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.out.size(), HostText(text_).size());
  EXPECT_TRUE(r.out == HostText(text_)) << r.out.substr(0, 200);
  std::string out = dir_.File("out.txt");
  EXPECT_EQ(Plxview("text " + file_ + " -o " + out).status, 0);
  EXPECT_TRUE(Slurp(out) == HostText(text_));
  // The clipboard's bytes, on request.
  EXPECT_EQ(Plxview("text --encoding ansi " + file_ + " -o " + out).status, 0);
  EXPECT_TRUE(Slurp(out) == text_);
}

TEST_F(PlxviewDocument, RtfAndBackToText) {
  std::string out = dir_.File("doc.rtf");
  ASSERT_EQ(Plxview("rtf " + file_ + " -o " + out).status, 0);
  std::string rtf = Slurp(out);
  EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
  EXPECT_NE(rtf.find("Line 2999 of the generated document.\\par"), std::string::npos);
  if (!Built("rdrtf.so")) GTEST_SKIP() << "the RTF reader is not built";
  Result back = Plxview("text " + out);
  ASSERT_EQ(back.status, 0);
  EXPECT_NE(back.out.find("Line 1 of the generated document.\nLine 2 of"), std::string::npos);
  EXPECT_NE(back.out.find("Line 3000 of the generated document."), std::string::npos);
}

TEST_F(PlxviewDocument, CopyWritesEachOfferedFormat) {
  std::string out = dir_.File("clip");
  Result r = Plxview("copy " + file_ + " -o " + out);
  ASSERT_EQ(r.status, 0);
  EXPECT_TRUE(Slurp(out + "/text.txt") == HostText(text_));
  EXPECT_EQ(Slurp(out + "/Rich_Text_Format.rtf").rfind("{\\rtf1", 0), 0u);
  EXPECT_NE(r.out.find("text.txt: " + std::to_string(HostText(text_).size()) + " bytes"), std::string::npos) << r.out;
  // The UTF-8 text is text.txt itself, not a file of its own.
  EXPECT_EQ(r.out.find("UTF"), std::string::npos) << r.out;
  // With --encoding ansi text.txt holds the clipboard's CF_TEXT as it is.
  ASSERT_EQ(Plxview("copy --encoding ansi " + file_ + " -o " + out).status, 0);
  EXPECT_TRUE(Slurp(out + "/text.txt") == text_);
}

TEST_F(PlxviewDocument, FindReportsLineAndColumn) {
  Result r = Plxview("find " + file_ + " Needle");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "3:5: abc Needle here\n");
  r = Plxview("find " + file_ + " NEEDLE -i");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "3:5: abc Needle here\n2500:1: needle at the start\n");
  EXPECT_EQ(Plxview("find " + file_ + " zebra").status, 4);
  EXPECT_EQ(Plxview("find " + file_ + " -- -x").status, 4);  // a text that starts with '-'
  EXPECT_EQ(Plxview("find " + file_ + " -x").status, 1);
}

TEST_F(PlxviewDocument, FailuresAreReported) {
  EXPECT_EQ(Plxview("text " + dir_.File("missing.txt")).status, 2);
  EXPECT_EQ(Plxview("text " + dir_.path()).status, 2);
  EXPECT_EQ(Plxview("rtf " + file_).status, 1);   // no -o
  EXPECT_EQ(Plxview("find " + file_).status, 1);  // no text
  EXPECT_EQ(Plxview("rtf " + file_ + " -o " + dir_.File("no/such/dir.rtf")).status, 2);
}

// A file's text is copied chunk by chunk while the document is read; standard output gets it
// once the reading is over. Both are the same bytes, through tables, fields, headers, notes
// and pictures, and a file that names no viewer leaves no output.
TEST_F(PlxviewDocument, TextIntoAFileIsTheTextOnStandardOutput) {
  if (!Built("rdrtf.so")) GTEST_SKIP() << "the RTF reader is not built";
  std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times;}{\\f1\\fswiss Helv;}}"
                    "{\\header\\pard Running head \\chpgn\\par}{\\footer\\pard Page foot\\par}\n";
  for (int i = 0; i < 1500; ++i) {
    rtf += "\\pard\\f" + std::to_string(i % 2) + " Paragraph " + std::to_string(i) +
           " with {\\b bold} and {\\i italic} words\\tab and a tab.";
    if (i % 7 == 0) rtf += "{\\field{\\*\\fldinst PAGE}{\\fldrslt 3}} {\\chdate}";
    if (i % 11 == 0) rtf += "{\\footnote\\pard Note " + std::to_string(i) + ".}";
    if (i % 13 == 0) rtf += "{\\pict\\wmetafile8\\picw100\\pich100 0100090000030c00000000000000}";
    rtf += "\\par\n";
    if (i % 9 == 0)
      rtf += "\\trowd\\cellx2000\\cellx4000\\cellx6000\\intbl one " + std::to_string(i) +
             "\\cell two\\cell three\\cell\\row\\trowd\\cellx3000\\cellx6000\\intbl four\\cell five\\cell\\row\n";
  }
  rtf += "\\pard The end.\\par}";
  const std::string doc = dir_.File("long.rtf");
  std::ofstream(doc, std::ios::binary) << rtf;
  Result whole = Plxview("text " + doc);
  ASSERT_EQ(whole.status, 0);
  EXPECT_NE(whole.out.find("Paragraph 1499 with bold"), std::string::npos);
  EXPECT_NE(whole.out.find("one 1494"), std::string::npos);
  EXPECT_GT(whole.out.size(), 80000u);  // a few dozen chunks
  const std::string out = dir_.File("long.txt");
  ASSERT_EQ(Plxview("text " + doc + " -o " + out).status, 0);
  const std::string file = Slurp(out);
  EXPECT_EQ(file.size(), whole.out.size());
  EXPECT_TRUE(file == whole.out);
  const std::string empty = dir_.File("empty.bin");
  std::ofstream(empty, std::ios::binary);
  EXPECT_NE(Plxview("text " + empty + " -o " + dir_.File("empty.txt")).status, 0);
  EXPECT_FALSE(fs::exists(dir_.File("empty.txt")));
}

TEST(PlxviewSample, RtfSample) {
  const std::string sample = PLX_SAMPLES_DIR "/testRTF.rtf";
  if (!fs::exists(sample)) GTEST_SKIP() << "sample absent";
  if (!Built("rdrtf.so") || !Built("docview.so") || !Built("filterhub.so")) GTEST_SKIP() << "the RTF reader is not built";
  Result t = Plxview("text " + sample);
  ASSERT_EQ(t.status, 0);
  EXPECT_NE(t.out.find("Sluwe Sjaantje sloeg de slome slager"), std::string::npos) << t.out.substr(0, 300);
  Result f = Plxview("find " + sample + " SLAGER -i");
  EXPECT_EQ(f.status, 0);
  EXPECT_GT(std::count(f.out.begin(), f.out.end(), '\n'), 1);
  ScopedTempDir dir;
  EXPECT_EQ(Plxview("rtf " + sample + " -o " + dir.File("s.rtf")).status, 0);
  EXPECT_NE(Slurp(dir.File("s.rtf")).find("Sluwe Sjaantje"), std::string::npos);
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> w;
  std::istringstream in(text);
  for (std::string s; in >> s;) w.push_back(s);
  return w;
}

// What a user converting a WordPerfect document gets is the same text as another converter gives.
TEST(PlxviewSample, WordPerfectTextMatchesWpd2text) {
  const std::string sample = PLX_SAMPLES_DIR "/testWordPerfect_51_52.doc";
  if (!fs::exists(sample)) GTEST_SKIP() << "sample absent";
  if (!Built("rdwp5.so") || !Built("docview.so") || !Built("filterhub.so")) GTEST_SKIP() << "the WordPerfect reader is not built";
  PLX_REQUIRE_TOOLS("wpd2text");
  Result t = Plxview("text " + sample);
  ASSERT_EQ(t.status, 0);
  std::string other;
  FILE* p = popen(("wpd2text " + sample + " 2>/dev/null").c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, p)) other.append(buf, n);
  pclose(p);
  ASSERT_FALSE(Words(other).empty());
  EXPECT_EQ(Words(t.out), Words(other));
}

}  // namespace
