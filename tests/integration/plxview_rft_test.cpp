// plxview over the DCA/RFT sample: identified; its words are those of the RTF sample (the
// samples share one text); its RTF reads back through the RTF reader; find and png work.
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

const std::string kSample = PLX_SAMPLES_DIR "/testIBM_DCA.rft";
const std::string kRtfSample = PLX_SAMPLES_DIR "/testRTF.rtf";

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> w;
  std::istringstream in(text);
  for (std::string s; in >> s;) w.push_back(s);
  return w;
}

TEST(PlxviewRftSample, TextRtfFindAndPng) {
  if (!fs::exists(kSample) || !fs::exists(kRtfSample)) GTEST_SKIP() << "samples absent";
  if (!fs::exists(PLX_BIN_DIR "/rdrft.so")) GTEST_SKIP() << "the DCA/RFT reader is not built";
  EXPECT_NE(RunPlxview("id " + kSample).out.find(": 1008 "), std::string::npos);
  PlxviewRun text = RunPlxview("text " + kSample);
  ASSERT_EQ(text.status, 0);
  std::vector<std::string> words = Words(RunPlxview("text " + kRtfSample).out);
  ASSERT_GT(words.size(), 12u);
  EXPECT_EQ(Words(text.out), words);

  ScopedTempDir dir;
  ASSERT_EQ(RunPlxview("rtf " + kSample + " -o " + dir.File("s.rtf") + " 2>/dev/null").status, 0);
  PlxviewRun back = RunPlxview("text " + dir.File("s.rtf"));
  ASSERT_EQ(back.status, 0);
  EXPECT_EQ(Words(back.out), words);

  PlxviewRun f = RunPlxview("find " + kSample + " \"de slome\"");
  EXPECT_EQ(f.status, 0);
  EXPECT_NE(f.out.find("de slome"), std::string::npos);

  ASSERT_EQ(RunPlxview("png " + kSample + " -o " + dir.File("s.png") + " 2>/dev/null").status, 0);
  EXPECT_GT(fs::file_size(dir.File("s.png")), 1000u);
}

}  // namespace
