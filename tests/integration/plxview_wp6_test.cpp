// plxview over the WordPerfect 6.x sample: identified as 6.0, its words as another converter
// gives them, and a picture of it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plxview_run.h"
#include "tempfiles.h"
#include "test_env.h"
#include "wpbuilder.h"
#include "peers.h"

namespace {

namespace fs = std::filesystem;

const std::string kSample = PLX_SAMPLES_DIR "/testWordPerfect_6_61.wpd";

std::string Output(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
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

TEST(PlxviewWp6Sample, IdentifiedAndTextMatchesWpd2text) {
  if (!fs::exists(kSample)) GTEST_SKIP() << "sample absent";
  if (!fs::exists(PLX_BIN_DIR "/rdwp6.so")) GTEST_SKIP() << "the WordPerfect 6 reader is not built";
  PlxviewRun id = RunPlxview("id " + kSample);
  EXPECT_NE(id.out.find(": 1075 WordPerfect 6.0"), std::string::npos) << id.out;
  PLX_REQUIRE_TOOLS("wpd2text");
  PlxviewRun t = RunPlxview("text " + kSample);
  ASSERT_EQ(t.status, 0);
  std::string other = Output("wpd2text " + kSample + " 2>/dev/null");
  ASSERT_FALSE(Words(other).empty());
  EXPECT_EQ(Words(t.out), Words(other));
}

// A generated document with fonts, attributes, extended characters, tab sets, hard pages and
// tables: the same words as the other converter reads in it, both in UTF-8.
TEST(PlxviewWp6Builder, TextMatchesWpd2text) {
  if (!fs::exists(PLX_BIN_DIR "/rdwp6.so")) GTEST_SKIP() << "the WordPerfect 6 reader is not built";
  PLX_REQUIRE_TOOLS("wpd2text", "iconv");
  ScopedTempDir dir;
  Wp6Doc doc;
  doc.Font("Times New Roman").Font("Arial Bold", 200, 0x01);
  Wp6Codes body = Wp6LongBody(40, doc.LineStyle(-8, 12));
  // Characters outside ANSI: Greek (drawn through the Symbol face), Polish and Cyrillic (through
  // faces of their character sets), the typographic set's bullet, dashes and quotes (ANSI's own),
  // a hard space and a hard hyphen.
  body.Text("Greek ").ExtChar(8, 3).ExtChar(8, 1).ExtChar(8, 33).Text(" bullet ").ExtChar(4, 3).Text(" dash");
  body.ExtChar(4, 33).Text("en and").ExtChar(4, 34).Text("em ").ExtChar(4, 32).Text("quoted").ExtChar(4, 31);
  body.Text(" Mr.").Byte(0x81).Text("Smith test1").Byte(0x84).Text("2 Polish ").ExtChar(1, 152).Text("od");
  body.ExtChar(1, 205).Text(" Cyrillic ").ExtChar(10, 32).ExtChar(10, 35).ExtChar(10, 19).ExtChar(10, 5).HardReturn();
  std::string path = doc.Body(body).WriteFile(dir.path(), "LONG.WPD");
  std::string ours = Output(std::string(PLX_BIN_DIR) + "/plxview text " + path + " 2>/dev/null");
  // Our text is UTF-8 as theirs is.
  EXPECT_EQ(std::system((std::string(PLX_BIN_DIR) + "/plxview text " + path + " 2>/dev/null | iconv -f utf-8 -t utf-8 >/dev/null").c_str()), 0);
  std::string theirs = Output("wpd2text " + path + " 2>/dev/null");
  ASSERT_GT(Words(theirs).size(), 1000u);
  EXPECT_EQ(Words(ours), Words(theirs));
}

TEST(PlxviewWp6Sample, FindAndRtf) {
  if (!fs::exists(kSample)) GTEST_SKIP() << "sample absent";
  if (!fs::exists(PLX_BIN_DIR "/rdwp6.so")) GTEST_SKIP() << "the WordPerfect 6 reader is not built";
  PlxviewRun f = RunPlxview("find " + kSample + " slager");
  EXPECT_EQ(f.status, 0);
  EXPECT_GT(std::count(f.out.begin(), f.out.end(), '\n'), 1);
  ScopedTempDir dir;
  ASSERT_EQ(RunPlxview("rtf " + kSample + " -o " + dir.File("s.rtf") + " 2>/dev/null").status, 0);
  std::ifstream in(dir.File("s.rtf"), std::ios::binary);
  std::string rtf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(rtf.find("Sluwe Sjaantje"), std::string::npos);
  EXPECT_NE(rtf.find("\\b"), std::string::npos);  // the bold heading
}

TEST(PlxviewWp6Sample, Png) {
  if (!fs::exists(kSample)) GTEST_SKIP() << "sample absent";
  if (!fs::exists(PLX_BIN_DIR "/rdwp6.so")) GTEST_SKIP() << "the WordPerfect 6 reader is not built";
  ScopedTempDir dir;
  std::string out = dir.path() + "/s.png";
  ASSERT_EQ(RunPlxview("png " + kSample + " -o " + out + " 2>/dev/null").status, 0);
  EXPECT_GT(fs::file_size(out), 1000u);
}

}  // namespace
