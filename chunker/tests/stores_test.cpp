// Position stores: spots in a memory window that spills to a temporary file.
#include <cstdlib>
#include <filesystem>

#include <utils.h>

#include "fixture.h"
#include "restart_equivalence.h"

namespace {

// Repeats one letter 3,000 times per paragraph, so a chunk's first data byte tells which paragraph
// it starts with. Two such paragraphs exceed a 4,096-byte chunk, which gives one chunk per
// paragraph.
std::string Paragraphs(int n) {
  std::string s = "type 0\n";
  for (int i = 0; i < n; i++) s += "text " + std::string(3000, static_cast<char>('a' + i % 26)) + "\npara\n";
  return s + "eof";
}

class TempDir {
 public:
  explicit TempDir(const char* dir) {
    const char* old = getenv("TMPDIR");
    had_ = old != nullptr;
    // Copied before setenv, which may invalidate the string getenv returned.
    if (had_) old_ = old;
    setenv("TMPDIR", dir, 1);
  }
  ~TempDir() {
    if (had_) setenv("TMPDIR", old_.c_str(), 1);
    else unsetenv("TMPDIR");
  }

 private:
  bool had_;
  std::string old_;
};

TEST(ChunkerStores, SpotsBeyondTheWindowAreReadBackFromTheFile) {
  // Two 3,011-byte spots fit a window: the twelve chunks move it several times.
  ScriptDoc doc(Paragraphs(12), "wide");
  RestartReport r = CheckRestartEquivalence(doc.host());
  EXPECT_EQ(r.chunks, 12);
  for (auto& m : r.mismatches) ADD_FAILURE() << m;
  // With the chunks evicted, chunk 0 has to be rebuilt from a spot the window has since left.
  doc->EvictAll();
  EXPECT_EQ(doc->Chunk(0, 0)[CH_OPENINGTOKENSIZE], 'a');
  EXPECT_EQ(doc->Chunk(0, 11)[CH_OPENINGTOKENSIZE], 'l');
}

TEST(ChunkerStores, SpotsLargerThanAWindowGoStraightToTheFile) {
  ScriptDoc doc(Paragraphs(4), "huge");
  RestartReport r = CheckRestartEquivalence(doc.host());
  EXPECT_EQ(r.chunks, 4);
  for (auto& m : r.mismatches) ADD_FAILURE() << m;
}

int FilesIn(const std::string& dir) {
  int n = 0;
  for (auto& f : std::filesystem::directory_iterator(dir)) n += f.is_regular_file() ? 1 : 0;
  return n;
}

TEST(ChunkerStores, TemporaryFilesGoWithTheChunker) {
  ScopedTempDir tmp;
  ScriptDoc doc(Paragraphs(5), "huge", false);
  {
    // Needed only while the chunker opens: spots larger than a window get their file then, and
    // reading goes on with it after TMPDIR is restored.
    TempDir here(tmp.path().c_str());
    doc.Open();
    ASSERT_TRUE(doc->ok());
  }
  doc->ReadAll();
  EXPECT_EQ(FilesIn(tmp.path()), 1);  // the spot store's file
  doc->Deinit();
  EXPECT_EQ(FilesIn(tmp.path()), 0);
}

TEST(ChunkerStores, NoTemporaryFileForAHugeSpotFailsTheInit) {
  ScriptDoc doc(Paragraphs(1), "huge", false);
  TempDir bad("/nonexistent/plx-chunker");
  doc.Open();
  // The reader accepts the script; the store fails, as a huge spot needs its file from the start.
  EXPECT_TRUE(doc->opened());
  EXPECT_FALSE(doc->ok());
}

TEST(ChunkerStores, UnwritableTemporaryDirectoryBailsOutAtTheFirstWindowMove) {
  ScriptDoc doc(Paragraphs(6), "wide", false);
  TempDir bad("/nonexistent/plx-chunker");
  doc.Open();
  // Wide spots fit the window, so opening succeeds without a file. The third spot needs the window
  // moved, and the failure then leaves ReadAll as an exception.
  ASSERT_TRUE(doc->ok());
  int code = 0;
  try {
    doc->ReadAll();
  } catch (const UtBailOut& b) {
    code = b.code;
  }
  EXPECT_EQ(code, UTBAIL_TEMPFILE);
}

}  // namespace
