// The plain-text reader through the chunker: every chunk rebuilt from its spot equals its first
// build, over generated text and over every sample file read as text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "bytebuilder.h"
#include "restart_equivalence.h"
#include "test_env.h"

namespace {

const int16_t kAsciiId = 4000;

std::string RdascModule() { return std::string(PLX_BIN_DIR) + "/rdasc.so"; }

void Check(const std::string& path) {
  ReaderHost host(RdascModule(), path, kAsciiId);
  ASSERT_TRUE(host.ok()) << path;
  RestartReport r = CheckRestartEquivalence(host);
  EXPECT_GT(r.chunks, 0) << path;
  for (auto& m : r.mismatches) ADD_FAILURE() << path << ": " << m;
}

TEST(RdAscRestart, GeneratedText) {
  ScopedTempDir dir;
  std::mt19937 rng(5);
  std::string text;
  for (int line = 0; line < 400; line++) {
    int n = rng() % 12 == 0 ? 6000 + rng() % 4000 : rng() % 120;
    for (int i = 0; i < n; i++) {
      int k = rng() % 40;
      text += k == 0 ? '\t' : k == 1 ? static_cast<char>(0x80 + rng() % 128) : static_cast<char>('a' + rng() % 26);
    }
    text += rng() % 3 ? "\r\n" : "\n";
  }
  std::string path = dir.File("text.txt");
  std::ofstream(path, std::ios::binary) << text;
  Check(path);
}

TEST(RdAscRestart, AnEmptyFileIsAnEmptySection) {
  ScopedTempDir dir;
  std::ofstream(dir.File("empty.txt")).close();
  {
    ReaderHost host(RdascModule(), dir.File("empty.txt"), kAsciiId);
    ASSERT_TRUE(host.ok());
    EXPECT_EQ(host.Step(), 1);
    CHSECTIONINFO s = host.Section(0);
    EXPECT_TRUE(s.flags & CHSF_EMPTY);
    EXPECT_TRUE(s.flags & CHSF_COMPLETE);
  }
}

TEST(RdAscRestart, Samples) {
  // Each sample as it is and written 20 times over, so every file gives many chunks.
  std::string dir = PLX_SAMPLES_DIR;
  if (!std::filesystem::exists(dir)) GTEST_SKIP() << "samples absent: " << dir;
  ScopedTempDir out;
  int files = 0;
  for (auto& f : std::filesystem::directory_iterator(dir)) {
    if (!f.is_regular_file()) continue;
    SCOPED_TRACE(f.path().filename().string());
    Check(f.path().string());
    std::string bytes = ReadSampleBytes(f.path().filename().string()), many;
    for (int i = 0; i < 20; ++i) many += bytes;
    Check(ByteBuilder().Str(many).WriteFile(out.path(), "MANY" + std::to_string(files) + ".TXT"));
    files++;
  }
  EXPECT_GT(files, 0);
}

}  // namespace
