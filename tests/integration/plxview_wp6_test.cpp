// plxview over the WordPerfect 6.x sample: identified as 6.0, its words as another converter
// gives them, and a picture of it.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plxview_run.h"
#include "tempfiles.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;

const std::string kSample = PLX_SAMPLES_DIR "/testWordPerfect_6_61.wpd";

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
  if (std::system("command -v wpd2text >/dev/null 2>&1") != 0) GTEST_SKIP() << "wpd2text absent";
  PlxviewRun t = RunPlxview("text " + kSample);
  ASSERT_EQ(t.status, 0);
  PlxviewRun other{0, {}};
  FILE* p = popen(("wpd2text " + kSample + " 2>/dev/null").c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, p)) other.out.append(buf, n);
  pclose(p);
  ASSERT_FALSE(Words(other.out).empty());
  EXPECT_EQ(Words(t.out), Words(other.out));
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
