// Block operations: open modes, joined paths, reads and writes with their done counts.
#include <gtest/gtest.h>
#include <streamio.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "test_env.h"

namespace {

// Each test gets its own fixture, so SetUp writes ten.bin anew and a write in one test cannot
// reach another. Every digit equals its own offset, so the bytes read back show where the handle
// stood.
class BlockDir : public testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(dir_.File("ten.bin"), std::ios::binary) << "0123456789";
  }
  ScopedTempDir dir_;
};

TEST_F(BlockDir, OpenJoinsDirectoryAndName) {
  // The slash has to be added here: VXBLOCKOPEN joins its two strings with nothing between them.
  std::string d = (dir_.path() + "/");
  HFILE f = VXBLOCKOPEN(d.c_str(), "ten.bin", VXACCESS_READ);
  ASSERT_NE(f, HFILE_ERROR);
  char buf[16] = {};
  SHORT done = 0;
  EXPECT_EQ(VXBLOCKREAD(f, buf, 4, &done), 0);
  EXPECT_EQ(done, 4);
  EXPECT_EQ(std::string(buf), "0123");
  EXPECT_EQ(VXBLOCKTELL(f), 4);
  // Three back from the end of ten bytes is offset 7, so the 16-byte read below finds only "789".
  EXPECT_EQ(VXBLOCKSEEK(f, -3, 2), 0);
  EXPECT_EQ(VXBLOCKREAD(f, buf, 16, &done), 0);  // a short read is a success
  EXPECT_EQ(done, 3);
  // At the end of the file a read still returns 0; only a done count of 0 tells the caller that
  // the input has run out.
  EXPECT_EQ(VXBLOCKREAD(f, buf, 16, &done), 0);
  EXPECT_EQ(done, 0);
  // A seek the system refuses is not reported, and leaves the file where it was.
  EXPECT_EQ(VXBLOCKSEEK(f, 4, 0), 0);
  EXPECT_EQ(VXBLOCKSEEK(f, -1, 0), 0);
  EXPECT_EQ(VXBLOCKTELL(f), 4);
  EXPECT_EQ(VXBLOCKCLOSE(f), 0);
}

TEST_F(BlockDir, BadModesAndPathsOpenNothing) {
  std::string whole = dir_.File("ten.bin");
  EXPECT_EQ(VXBLOCKOPEN(whole.c_str(), nullptr, 3), HFILE_ERROR);
  EXPECT_EQ(VXBLOCKOPEN(whole.c_str(), nullptr, -1), HFILE_ERROR);
  EXPECT_EQ(VXBLOCKOPEN(dir_.File("missing.bin").c_str(), nullptr, VXACCESS_READ), HFILE_ERROR);
  // This name alone fills the path buffer and leaves no room for the terminator, so the length
  // check refuses it before any open is tried.
  std::string longName(PLX_MAXPATH, 'a');
  EXPECT_EQ(VXBLOCKOPEN((dir_.path() + "/").c_str(), longName.c_str(), VXACCESS_READ), HFILE_ERROR);
}

TEST_F(BlockDir, WriteThenReadBack) {
  std::string whole = dir_.File("ten.bin");
  HFILE f = VXBLOCKOPEN(whole.c_str(), nullptr, VXACCESS_READWRITE);
  ASSERT_NE(f, HFILE_ERROR);
  SHORT done = 0;
  // Writing two bytes at offset 2 replaces "23" in place and leaves the length at ten.
  EXPECT_EQ(VXBLOCKSEEK(f, 2, 0), 0);
  EXPECT_EQ(VXBLOCKWRITE(f, "ab", 2, &done), 0);
  EXPECT_EQ(done, 2);
  VXBLOCKCLOSE(f);
  std::ifstream in(whole, std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(all, "01ab456789");
}

TEST(Blocks, ErrorsOnABadHandle) {
  char buf[4];
  // 7 is a count that a 4-byte transfer cannot give, so finding -1 afterwards proves that the
  // failing call stored it.
  SHORT done = 7;
  EXPECT_EQ(VXBLOCKREAD(HFILE(9999), buf, 4, &done), 1);
  EXPECT_EQ(done, -1);
  done = 7;
  EXPECT_EQ(VXBLOCKWRITE(HFILE(9999), buf, 4, &done), 1);
  EXPECT_EQ(done, -1);
  EXPECT_EQ(VXBLOCKTELL(HFILE(9999)), -1);
}

TEST(Blocks, TemporaryFileReadsBackAndLeavesNothing) {
  ScopedTempDir tmp;
  setenv("TMPDIR", tmp.path().c_str(), 1);
  HFILE f = VXBLOCKOPENTEMP();
  ASSERT_NE(f, HFILE_ERROR);
  SHORT done = 0;
  EXPECT_EQ(VXBLOCKWRITE(f, "hello", 5, &done), 0);
  // The write left the handle at 5, the end of the file; without this seek the read would get
  // nothing.
  EXPECT_EQ(VXBLOCKSEEK(f, 0, 0), 0);
  char buf[8] = {};
  EXPECT_EQ(VXBLOCKREAD(f, buf, 8, &done), 0);
  EXPECT_EQ(done, 5);
  EXPECT_EQ(std::string(buf), "hello");
  VXBLOCKCLOSE(f);
  EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));
  unsetenv("TMPDIR");
}

}  // namespace
