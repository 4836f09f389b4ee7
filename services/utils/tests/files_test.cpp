// Task-owned file records and the option store.
#include <gtest/gtest.h>
#include <chainfile.h>
#include <utils.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "test_env.h"

namespace {

class Files : public testing::Test {
 protected:
  void SetUp() override {
    // Set before a test makes its first record, so temporary files that follow TMPDIR land in the
    // test's own directory.
    setenv("TMPDIR", dir_.path().c_str(), 1);
  }
  void TearDown() override {
    unsetenv("TMPDIR");
  }
  // The path is copied while the record is locked, because the pointer into it is good only until
  // LocalUnlock.
  static std::string PathOf(HLOCAL h) {
    UTFILE* f = static_cast<UTFILE*>(LocalLock(h));
    std::string p = f->path;
    LocalUnlock(h);
    return p;
  }
  ScopedTempDir dir_;
};

TEST_F(Files, TemporaryFileLifecycle) {
  HLOCAL h = _UTCREATETEMPFILE("CHK");
  ASSERT_NE(h, 0);
  std::string path = PathOf(h);
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_NE(std::filesystem::path(path).filename().string().find("CHK"), std::string::npos);
  EXPECT_EQ(_UTREADFILE(h, nullptr, 0), -1);  // closed: nothing to read from

  EXPECT_EQ(_UTOPENFILE(h), 1);
  EXPECT_EQ(_UTOPENFILE(h), 1);  // already open: opened once
  EXPECT_EQ(_UTWRITEFILE(h, "0123456789", 10), 10);
  EXPECT_EQ(_UTSEEKEOFFILE(h), 10);
  EXPECT_EQ(_UTSEEKFILE(h, 4), 4);
  char buf[8] = {};
  // Eight bytes are asked for at offset 4 of a ten-byte file, so six arrive; the zeroed buffer
  // supplies the terminator.
  EXPECT_EQ(_UTREADFILE(h, buf, 8), 6);
  EXPECT_STREQ(buf, "456789");
  EXPECT_EQ(_UTCLOSEFILE(h), 1);
  EXPECT_EQ(_UTSEEKFILE(h, 0), -1);
  EXPECT_EQ(_UTOPENFILE(h), 1);  // reopened, contents kept
  EXPECT_EQ(_UTSEEKEOFFILE(h), 10);

  // Removing an open record closes the file first; the file is gone afterwards.
  EXPECT_EQ(_UTREMOVEFILE(h), 1);
  EXPECT_FALSE(std::filesystem::exists(path));
  // The same handle is used again after removal: opening and removing must both answer 0.
  EXPECT_EQ(_UTOPENFILE(h), 0);
  EXPECT_EQ(_UTREMOVEFILE(h), 0);
}

TEST_F(Files, CreateAndAccess) {
  std::string path = dir_.File("store.tmp");
  std::ofstream(path) << "old contents";
  HLOCAL h = _UTCREATEFILE(path.c_str());
  ASSERT_NE(h, 0);
  EXPECT_EQ(std::filesystem::file_size(path), 0u);  // truncated
  // A second record for the same path; h stays closed while the file is written through a.
  HLOCAL a = _UTACCESSFILE(path.c_str());
  ASSERT_NE(a, 0);
  EXPECT_EQ(_UTOPENFILE(a), 1);
  EXPECT_EQ(_UTWRITEFILE(a, "abc", 3), 3);
  _UTCLOSEFILE(a);
  EXPECT_EQ(std::filesystem::file_size(path), 3u);
  EXPECT_EQ(_UTACCESSFILE(dir_.File("missing").c_str()), 0);
  EXPECT_EQ(_UTCREATEFILE(dir_.File("no/such/dir/x").c_str()), 0);
  _UTREMOVEFILE(a);
  EXPECT_FALSE(std::filesystem::exists(path));
  // The file already went with a, so only the memory of h is left to give back.
  LocalFree(h);
}

TEST_F(Files, AnotherTaskLeavesTheRecordClosed) {
  HLOCAL h = _UTCREATETEMPFILE("CHK");
  ASSERT_NE(h, 0);
  std::string path = PathOf(h);
  {
    UTFILE* f = static_cast<UTFILE*>(LocalLock(h));
    // Makes the record look like another task's. Opening then still answers 1 but leaves
    // UTFILE_OPEN clear, so a result of 1 does not prove that writes will work: the write and the
    // seek below give -1 and the file stays empty.
    f->owner = static_cast<HTASK>(GetCurrentTask() + 1);
    LocalUnlock(h);
  }
  EXPECT_EQ(_UTOPENFILE(h), 1);
  UTFILE* f = static_cast<UTFILE*>(LocalLock(h));
  EXPECT_FALSE(f->flags & UTFILE_OPEN);
  LocalUnlock(h);
  EXPECT_EQ(_UTWRITEFILE(h, "x", 1), -1);
  EXPECT_EQ(_UTSEEKFILE(h, 0), -1);
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
  _UTREMOVEFILE(h);
}

TEST_F(Files, OpenFailureIsReported) {
  HLOCAL h = _UTCREATETEMPFILE("CHK");
  // The file is deleted behind the record's back, so opening finds nothing and the record stays
  // closed for the write.
  std::filesystem::remove(PathOf(h));
  EXPECT_EQ(_UTOPENFILE(h), 0);
  EXPECT_EQ(_UTWRITEFILE(h, "x", 1), -1);
  _UTREMOVEFILE(h);
}

// Two 2-byte integers and 12 characters fill 16 bytes with no padding, so memcmp can compare whole
// blocks.
struct Opts {
  int16_t a, b;
  char name[12];
};

class Options : public testing::Test {
 protected:
  void SetUp() override {
    file_ = _CACREATECHAINFILE(dir_.File("viewwin.CA").c_str());
    ASSERT_NE(file_, 0);
  }
  void TearDown() override {
    _CACLOSECHAINFILE(file_);
  }
  ScopedTempDir dir_;
  HLOCAL file_ = 0;
};

TEST_F(Options, MissingChainStoresTheDefaults) {
  Opts defaults{3, 4, "defaults"};
  Opts block = defaults;
  // The 0 says that nothing was stored yet; the same call writes the block as the new chain's
  // header and leaves the caller's copy alone.
  EXPECT_EQ(_UTLOADOPTIONS(file_, "PLXVWOP", &block, sizeof block), 0);
  EXPECT_EQ(std::memcmp(&block, &defaults, sizeof block), 0);
  Opts other{9, 9, "other"};
  // The lower-case name must reach the same chain, and the different starting values prove that
  // the load overwrote them.
  EXPECT_EQ(_UTLOADOPTIONS(file_, "plxvwop", &other, sizeof other), 1);
  EXPECT_EQ(std::memcmp(&other, &defaults, sizeof other), 0);
}

TEST_F(Options, SavedBlockLoadsBack) {
  Opts saved{7, -2, "saved"};
  EXPECT_EQ(_UTSAVEOPTIONS(file_, "DOCVIEW", &saved, sizeof saved), 1);
  saved.a = 8;
  // The first save creates the chain; this one finds it and takes the path that compares and
  // rewrites the header.
  EXPECT_EQ(_UTSAVEOPTIONS(file_, "DOCVIEW", &saved, sizeof saved), 1);
  Opts got{};
  EXPECT_EQ(_UTLOADOPTIONS(file_, "DOCVIEW", &got, sizeof got), 1);
  EXPECT_EQ(got.a, 8);
  EXPECT_STREQ(got.name, "saved");
  HLOCAL c = _CAOPENCHAIN(file_, "DOCVIEW");
  EXPECT_EQ(PlxCaGetBlockSize(c), 0);
  EXPECT_EQ(PlxCaGetHeaderSize(c), int(sizeof(Opts)));
  _CACLOSECHAIN(c);
}

// Another size than stored: only the common part moves, never past either block.
TEST_F(Options, SizeMismatchCopiesTheSmallerPart) {
  char stored[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
  _UTSAVEOPTIONS(file_, "X", stored, 8);
  char bigger[12];
  std::memset(bigger, '.', sizeof bigger);
  // Twelve bytes are asked for and eight are stored, so the last four dots must survive.
  EXPECT_EQ(_UTLOADOPTIONS(file_, "X", bigger, 12), 1);
  EXPECT_EQ(std::string(bigger, 12), "abcdefgh....");
  char smaller[4] = {'1', '2', '3', '4'};
  // A shorter save replaces the first four stored bytes and keeps the tail, so the header remains
  // eight bytes long.
  EXPECT_EQ(_UTSAVEOPTIONS(file_, "X", smaller, 4), 1);
  char all[8];
  _UTLOADOPTIONS(file_, "X", all, 8);
  EXPECT_EQ(std::string(all, 8), "1234efgh");
  EXPECT_EQ(_UTLOADOPTIONS(file_, "X", smaller, 2), 1);
  EXPECT_EQ(std::string(smaller, 4), "1234");
}

}  // namespace
