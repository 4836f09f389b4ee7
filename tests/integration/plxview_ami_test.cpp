// plxview over Ami Pro documents: the sample identified and its words (no other converter reads
// the format, so its visible words are pinned), an encrypted file refused, and pictures drawn.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "amibuilder.h"
#include "plxview_run.h"
#include "tempfiles.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;

const std::string kSample = PLX_SAMPLES_DIR "/testAmiPro30.sam";

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> w;
  std::istringstream in(text);
  for (std::string s; in >> s;) w.push_back(s);
  return w;
}

bool HaveReader() { return fs::exists(PLX_BIN_DIR "/rdami.so"); }

TEST(PlxviewAmiSample, IdentifiedAndItsWords) {
  if (!fs::exists(kSample)) GTEST_SKIP() << "sample absent";
  if (!HaveReader()) GTEST_SKIP() << "the Ami Pro reader is not built";
  EXPECT_NE(RunPlxview("id " + kSample).out.find(": 1057 "), std::string::npos);
  PlxviewRun t = RunPlxview("text " + kSample);
  ASSERT_EQ(t.status, 0);
  std::string expected = "Sluwe Sjaantje sloeg de slome slager";
  for (int i = 0; i < 11; i++) expected += " Sluwe Sjaantje sloeg de slome slager.";
  EXPECT_EQ(Words(t.out), Words(expected));
  // No markup shows: the codes, style names and header are read, not shown.
  EXPECT_EQ(t.out.find('<'), std::string::npos);
  EXPECT_EQ(t.out.find('@'), std::string::npos);
  PlxviewRun f = RunPlxview("find " + kSample + " \"de slome\"");
  EXPECT_EQ(f.status, 0);
  // The sentence once in the title paragraph and 11 times in the body, "de slome" joined across
  // a line end in two of them.
  EXPECT_EQ(std::count(f.out.begin(), f.out.end(), '\n'), 12) << f.out;
}

TEST(PlxviewAmiSample, PngAndRtf) {
  if (!fs::exists(kSample)) GTEST_SKIP() << "sample absent";
  if (!HaveReader()) GTEST_SKIP() << "the Ami Pro reader is not built";
  ScopedTempDir dir;
  ASSERT_EQ(RunPlxview("png " + kSample + " -o " + dir.File("s.png") + " 2>/dev/null").status, 0);
  EXPECT_GT(fs::file_size(dir.File("s.png")), 1000u);
  ASSERT_EQ(RunPlxview("rtf " + kSample + " -o " + dir.File("s.rtf") + " 2>/dev/null").status, 0);
  std::ifstream in(dir.File("s.rtf"), std::ios::binary);
  std::string rtf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(rtf.find("Sluwe Sjaantje"), std::string::npos);
  EXPECT_NE(rtf.find("Roman 10cpi"), std::string::npos);
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The attribute switches of an RTF text, in order.
std::vector<std::string> Attributes(const std::string& rtf) {
  std::vector<std::string> v;
  for (size_t i = 0; i < rtf.size(); i++) {
    if (rtf[i] != '\\') continue;
    size_t j = i + 1;
    while (j < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[j]))) j++;
    std::string word = rtf.substr(i + 1, j - i - 1);
    if (word == "b" || word == "i" || word == "ul" || word == "ulnone") v.push_back(word + (rtf[j] == '0' ? "0" : ""));
  }
  return v;
}

// The Ami Text that plxview copy writes, its 3-byte head dropped behind a minimal header, reads
// back with the words and attributes of the document it came from.
TEST(PlxviewAmi, ProjectsOwnAmiTextReadsBack) {
  if (!HaveReader()) GTEST_SKIP() << "the Ami Pro reader is not built";
  int tried = 0;
  for (const char* name : {"testRTF.rtf", "testWordPerfect_51_52.doc"}) {
    std::string sample = std::string(PLX_SAMPLES_DIR) + "/" + name;
    if (!fs::exists(sample)) continue;
    tried++;
    ScopedTempDir dir;
    ASSERT_EQ(RunPlxview("copy " + sample + " -o " + dir.path() + " >/dev/null 2>&1").status, 0) << name;
    std::string ami = Slurp(dir.File("Ami_Text_Format.txt"));
    ASSERT_GT(ami.size(), 3u) << name;
    std::string doc = dir.File("BACK.SAM");
    std::ofstream(doc, std::ios::binary) << "[ver]\r\n\t4\r\n[edoc]\r\n" << ami.substr(3);
    PlxviewRun back = RunPlxview("text " + doc);
    ASSERT_EQ(back.status, 0) << name;
    std::vector<std::string> words = Words(Slurp(dir.File("text.txt")));
    ASSERT_FALSE(words.empty());
    EXPECT_EQ(Words(back.out), words) << name;
    ASSERT_EQ(RunPlxview("rtf " + doc + " -o " + dir.File("back.rtf") + " 2>/dev/null").status, 0);
    ASSERT_EQ(RunPlxview("rtf " + sample + " -o " + dir.File("orig.rtf") + " 2>/dev/null").status, 0);
    std::vector<std::string> attrs = Attributes(Slurp(dir.File("orig.rtf")));
    EXPECT_FALSE(attrs.empty()) << name;
    EXPECT_EQ(Attributes(Slurp(dir.File("back.rtf"))), attrs) << name;
  }
  if (!tried) GTEST_SKIP() << "samples absent";
}

TEST(PlxviewAmi, EncryptedFileIsRefused) {
  if (!HaveReader()) GTEST_SKIP() << "the Ami Pro reader is not built";
  ScopedTempDir dir;
  std::string path = dir.File("SECRET.SAM");
  std::ofstream(path, std::ios::binary) << "[encrypt]\r\n[edoc]\r\nx>\r\n";
  PlxviewRun t = RunPlxview("text " + path + " 2>&1");
  EXPECT_NE(t.status, 0);
  EXPECT_NE(t.out.find("View window has encountered a password protected/encrypted file"), std::string::npos)
      << t.out;
}

TEST(PlxviewAmi, BuiltDocumentWithAttributes) {
  if (!HaveReader()) GTEST_SKIP() << "the Ami Pro reader is not built";
  ScopedTempDir dir;
  AmiBuilder b;
  b.Style("Body Text", {.face = "Arial"}).Style("Title", {.face = "Arial", .size = 360, .fontFlags = 1});
  b.Layout("Standard", 1440, 10800, {{1, 720}});
  b.Text("@Title@The title\r\n\r\nOne <+!>bold<-!> word,\r\njoined.\r\n\r\n");
  std::string path = b.WriteFile(dir.path(), "DOC.SAM");
  PlxviewRun t = RunPlxview("text " + path);
  ASSERT_EQ(t.status, 0);
  EXPECT_EQ(Words(t.out), Words("The title One bold word,joined."));
  ASSERT_EQ(RunPlxview("rtf " + path + " -o " + dir.File("d.rtf") + " 2>/dev/null").status, 0);
  std::ifstream in(dir.File("d.rtf"), std::ios::binary);
  std::string rtf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(rtf.find("\\b"), std::string::npos);
}

}  // namespace
