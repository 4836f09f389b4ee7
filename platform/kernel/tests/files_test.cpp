/*
 * Runs the file calls against real files in a temporary directory and compares the results with
 * what the file system itself reports. The tests cover handle reads, writes and seeks, DOS path
 * lookup, OpenFile and its OFSTRUCT, temporary names, and wildcard searches. Many lookups
 * deliberately use another case or a .DLL ending than the file on disk. Some tests change the
 * environment or the working directory, which the whole process shares, and put it back before
 * they end.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "test_env.h"

namespace fs = std::filesystem;

namespace {

// googletest builds a new fixture for each test, so each starts with its own dir_. Write creates
// parent directories as needed and replaces the contents of an existing file.
class KernelFilesTest : public testing::Test {
 protected:
  std::string Path(const std::string& name) const { return dir_.path() + "/" + name; }
  void Write(const std::string& name, const std::string& data) const {
    fs::create_directories(fs::path(Path(name)).parent_path());
    std::ofstream(Path(name), std::ios::binary) << data;
  }
  ScopedTempDir dir_;
};

}  // namespace

TEST_F(KernelFilesTest, CreateWriteSeekReadClose) {
  HFILE f = _lcreat(Path("a.dat").c_str(), 0);
  ASSERT_NE(f, HFILE_ERROR);
  EXPECT_EQ(_lwrite(f, "hello world", 11), 11u);
  EXPECT_EQ(_llseek(f, 0, 1), 11);
  EXPECT_EQ(_llseek(f, 6, 0), 6);
  char buf[16] = {};
  EXPECT_EQ(_lread(f, buf, 16), 5u);
  EXPECT_STREQ(buf, "world");
  EXPECT_EQ(_llseek(f, -5, 2), 6);
  // From position 6 this would land at -94. Both refused seeks must leave the position at 6,
  // because the zero-length write that follows cuts the file there.
  EXPECT_EQ(_llseek(f, -100, 1), HFILE_ERROR);
  EXPECT_EQ(_llseek(f, 0, 3), HFILE_ERROR);
  EXPECT_EQ(_lwrite(f, "", 0), 0u);  // cuts the file here
  EXPECT_EQ(_llseek(f, 0, 2), 6);
  EXPECT_EQ(_lclose(f), 0);
  EXPECT_EQ(fs::file_size(Path("a.dat")), 6u);
  f = _lopen(Path("a.dat").c_str(), READ | OF_SHARE_DENY_NONE);
  ASSERT_NE(f, HFILE_ERROR);
  EXPECT_EQ(_hread(f, buf, 100), 6);
  EXPECT_EQ(_lwrite(f, "x", 1), UINT(HFILE_ERROR));  // opened for reading only
  _lclose(f);
}

TEST_F(KernelFilesTest, BadHandlesAndMissingFiles) {
  char buf[4];
  EXPECT_EQ(_lopen(Path("missing").c_str(), READ), HFILE_ERROR);
  EXPECT_EQ(_lopen(nullptr, READ), HFILE_ERROR);
  EXPECT_EQ(_lread(HFILE_ERROR, buf, 4), UINT(HFILE_ERROR));
  EXPECT_EQ(_lread(9999, buf, 4), UINT(HFILE_ERROR));
  EXPECT_EQ(_hwrite(9999, buf, 4), HFILE_ERROR);
  EXPECT_EQ(_llseek(9999, 0, 0), HFILE_ERROR);
  EXPECT_EQ(_lclose(9999), HFILE_ERROR);
  EXPECT_EQ(_lclose(0), HFILE_ERROR);  // never the standard input
  EXPECT_EQ(_lcreat(Path("no/such/dir/x").c_str(), 0), HFILE_ERROR);
  // The last component alone is PLX_MAXPATH characters, so the full path cannot fit.
  EXPECT_EQ(_lopen((dir_.path() + "/" + std::string(PLX_MAXPATH, 'n')).c_str(), READ), HFILE_ERROR);
}

// A lookup accepts a drive letter, backslashes and any case, and answers the spelling on disk. It
// fails when the output buffer is too small.
TEST_F(KernelFilesTest, DosPathsResolveCaseInsensitively) {
  Write("Sub/Normal.sty", "x");
  std::string dos = "C:" + dir_.path() + "\\SUB\\NORMAL.STY";
  char out[PLX_MAXPATH];
  ASSERT_TRUE(PlxResolvePath(dos.c_str(), out, sizeof out));
  EXPECT_EQ(std::string(out), Path("Sub/Normal.sty"));
  HFILE f = _lopen(dos.c_str(), READ);
  ASSERT_NE(f, HFILE_ERROR);
  _lclose(f);
  // A missing last component keeps its name so it can be created in the resolved directory.
  EXPECT_FALSE(PlxResolvePath(dir_.File("sub/NEW.TXT").c_str(), out, sizeof out));
  EXPECT_EQ(std::string(out), Path("Sub/NEW.TXT"));
  char tiny[4];
  EXPECT_FALSE(PlxResolvePath(dos.c_str(), tiny, sizeof tiny));
  EXPECT_STREQ(PlxPathFileName("C:\\A\\B/name.txt"), "name.txt");
  EXPECT_STREQ(PlxPathFileName("C:x"), "x");
  EXPECT_STREQ(PlxPathFileName("dir/"), "");
}

TEST_F(KernelFilesTest, OpenFileReopenVerifyExistDelete) {
  Write("doc.txt", "12345");
  OFSTRUCT of{};
  HFILE f = OpenFile(dir_.File("DOC.TXT").c_str(), &of, OF_READ | OF_SHARE_DENY_NONE);
  ASSERT_NE(f, HFILE_ERROR);
  EXPECT_EQ(of.nErrCode, 0u);
  EXPECT_EQ(std::string(of.szPathName), Path("doc.txt"));
  EXPECT_EQ(of.plxSize, 5);
  _lclose(f);

  // With OF_REOPEN the path comes from the OFSTRUCT filled by the first open, so no name is
  // passed; OF_VERIFY compares the file with what was recorded then.
  f = OpenFile(nullptr, &of, OF_REOPEN | OF_VERIFY | OF_READ | OF_SHARE_DENY_NONE);
  ASSERT_NE(f, HFILE_ERROR);
  _lclose(f);

  Write("doc.txt", "123456");  // changed size
  EXPECT_EQ(OpenFile(nullptr, &of, OF_REOPEN | OF_VERIFY | OF_READ), HFILE_ERROR);
  EXPECT_EQ(of.nErrCode, UINT(PLX_ERR_FILE_CHANGED));

  // A fresh OFSTRUCT records the 6-byte file, so the failure below can come only from the changed
  // time.
  OFSTRUCT of2{};
  ASSERT_NE(OpenFile(Path("doc.txt").c_str(), &of2, OF_READ | OF_EXIST), HFILE_ERROR);
  // Same size, new time: still a change.
  struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
  // UTIME_OMIT leaves the access time alone; only the modification time is set.
  ASSERT_EQ(utimensat(AT_FDCWD, Path("doc.txt").c_str(), times, 0), 0);
  EXPECT_EQ(OpenFile(nullptr, &of2, OF_REOPEN | OF_VERIFY), HFILE_ERROR);

  EXPECT_EQ(OpenFile(Path("doc.txt").c_str(), &of, OF_DELETE), 1);
  EXPECT_FALSE(fs::exists(Path("doc.txt")));
  EXPECT_EQ(OpenFile(Path("doc.txt").c_str(), &of, OF_EXIST), HFILE_ERROR);
  EXPECT_EQ(of.nErrCode, UINT(PLX_ERR_FILE_NOT_FOUND));
  // A missing directory is reported apart from a missing file in an existing one.
  EXPECT_EQ(OpenFile(Path("nodir/doc.txt").c_str(), &of, OF_READ), HFILE_ERROR);
  EXPECT_EQ(of.nErrCode, UINT(PLX_ERR_PATH_NOT_FOUND));
  EXPECT_EQ(OpenFile(Path("doc.txt").c_str(), &of, OF_DELETE), HFILE_ERROR);
  EXPECT_EQ(OpenFile("TOOLHELP.DLL", &of, OF_EXIST), HFILE_ERROR);
}

TEST_F(KernelFilesTest, OpenFileCreateAndParse) {
  OFSTRUCT of{};
  HFILE f = OpenFile(Path("new.bin").c_str(), &of, OF_CREATE | OF_WRITE);
  ASSERT_NE(f, HFILE_ERROR);
  EXPECT_EQ(_lwrite(f, "abc", 3), 3u);
  _lclose(f);
  EXPECT_EQ(fs::file_size(Path("new.bin")), 3u);
  OFSTRUCT parsed{};
  // OF_PARSE only fills in the resolved path; it answers 0 and there is no handle to close.
  EXPECT_EQ(OpenFile(Path("NEW.BIN").c_str(), &parsed, OF_PARSE), 0);
  EXPECT_EQ(std::string(parsed.szPathName), Path("new.bin"));
  EXPECT_EQ(OpenFile("x", nullptr, OF_READ), HFILE_ERROR);
}

TEST_F(KernelFilesTest, TempFilesAreUniqueAndExclusive) {
  const char* old = std::getenv("TMPDIR");
  // Copied because setenv may invalidate the string getenv returned.
  std::string saved = old ? old : "";
  setenv("TMPDIR", dir_.path().c_str(), 1);
  char a[PLX_MAXPATH], b[PLX_MAXPATH];
  // The prefix is cut to three characters, so "PLXTEMP" gives a name starting with ~PLX. The
  // number answered is the one in the name, as four hex digits.
  int na = GetTempFileName(GetTempDrive(0), "PLXTEMP", 0, a);
  int nb = GetTempFileName(GetTempDrive(0), "PLX", 0, b);
  ASSERT_NE(na, 0);
  ASSERT_NE(nb, 0);
  EXPECT_NE(std::string(a), std::string(b));
  EXPECT_TRUE(fs::exists(a));
  EXPECT_TRUE(fs::exists(b));
  char expect[32];
  wsprintf(expect, "~PLX%04X.TMP", na);
  EXPECT_EQ(std::string(a), Path(expect));
  // With a number given the name is only formed.
  EXPECT_EQ(GetTempFileName(0, "ab", 0x12, a), 0x12);
  EXPECT_EQ(std::string(a), Path("~ab0012.TMP"));
  EXPECT_FALSE(fs::exists(a));
  // A variable that was not set before is removed, not left empty.
  if (old) setenv("TMPDIR", saved.c_str(), 1); else unsetenv("TMPDIR");
}

// Files ending in .so are listed as upper-case .DLL names and match patterns in that form; other
// names keep their spelling.
TEST_F(KernelFilesTest, FindAnswersSortedDosNamesWithWildcards) {
  Write("rdasc.so", "1234");
  Write("rdbin.so", "");
  Write("RDZZ.DLL", "");
  Write("readme.txt", "");
  Write("docview.so", "");
  Write("rdsub/x.so", "");
  Write(".hidden.so", "");
  auto list = [&](const std::string& pattern) {
    std::vector<std::string> names;
    PLXFINDDATA fd;
    if (PlxFindFirst(pattern.c_str(), &fd)) {
      do names.push_back(fd.name);
      while (PlxFindNext(&fd));
    }
    // Closed even when nothing was found, so PlxFindClose must accept the data of a failed search.
    PlxFindClose(&fd);
    return names;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(list(dir_.File("RD*.DLL")), (V{"RDASC.DLL", "RDBIN.DLL", "RDZZ.DLL"}));
  EXPECT_EQ(list("C:" + dir_.path() + "\\*VIEW.DLL"), (V{"DOCVIEW.DLL"}));
  EXPECT_EQ(list(dir_.File("rd?sc.dll")), (V{"RDASC.DLL"}));
  // Seven entries were written, but the directory rdsub and the dot file are left out.
  EXPECT_EQ(list(dir_.File("*.*")).size(), 5u);
  EXPECT_EQ(list(dir_.File("readme.*")), (V{"readme.txt"}));
  EXPECT_TRUE(list(dir_.File("*.xyz")).empty());
  EXPECT_TRUE(list(dir_.File("nodir/*.*")).empty());

  PLXFINDDATA fd;
  ASSERT_TRUE(PlxFindFirst(dir_.File("RDASC.DLL").c_str(), &fd));
  EXPECT_EQ(fd.size, 4u);
  WORD date, time;
  ASSERT_TRUE(PlxGetFileDateTime(Path("rdasc.so").c_str(), &date, &time));
  EXPECT_EQ(fd.date, date);
  EXPECT_EQ(fd.time, time);
  // A DOS date holds the years since 1980 from bit 9 upward, so 2020 gives 40.
  EXPECT_GE(date >> 9, 2020 - 1980);
  EXPECT_FALSE(PlxFindNext(&fd));
  PlxFindClose(&fd);
  PlxFindClose(&fd);  // twice is harmless
  EXPECT_FALSE(PlxGetFileDateTime(Path("none").c_str(), &date, &time));

  // Without a directory the current one is searched.
  char cwd[PLX_MAXPATH];
  // Saved because the relative search needs the process to move into the test directory.
  ASSERT_TRUE(getcwd(cwd, sizeof cwd));
  ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  EXPECT_EQ(list("RD*.DLL").size(), 3u);
  ASSERT_EQ(chdir(cwd), 0);
}

// Lookups in a directory that has not changed for a while reuse its listing: every change to it
// must still be seen, and the files' own sizes and times are always current.
TEST_F(KernelFilesTest, ASettledDirectoryStillShowsEveryChange) {
  Write("Normal.sty", "x");
  Write("rdasc.so", "elf");
  Write("Sub/a.txt", "");
  // Lets the directories written above count as unchanged for a while; without the wait the
  // lookups below might not reuse a listing at all.
  std::this_thread::sleep_for(std::chrono::milliseconds(2200));
  auto resolve = [&](const std::string& name) {
    char out[PLX_MAXPATH];
    return PlxResolvePath(dir_.File(name).c_str(), out, sizeof out) ? std::string(PlxPathFileName(out)) : "-";
  };
  auto find = [&](const std::string& pattern) {
    std::string names;
    PLXFINDDATA fd;
    if (PlxFindFirst(dir_.File(pattern).c_str(), &fd)) {
      do names += std::string(fd.name) + ":" + std::to_string(fd.size) + " ";
      while (PlxFindNext(&fd));
    }
    PlxFindClose(&fd);
    return names;
  };
  // The second pass repeats the same lookups, so an answer from a reused listing must equal the
  // first one.
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(resolve("NORMAL.STY"), "Normal.sty");
    EXPECT_EQ(resolve("SUB/A.TXT"), "a.txt");
    EXPECT_EQ(resolve("RDASC.DLL"), "rdasc.so");
    EXPECT_EQ(find("RD*.DLL"), "RDASC.DLL:3 ");
  }
  // Rewriting a file in place does not touch its directory's time, so the new size, 5 instead of
  // 3, must come from the file itself.
  Write("rdasc.so", "elf64");  // the directory itself is unchanged
  EXPECT_EQ(find("RD*.DLL"), "RDASC.DLL:5 ");
  // Removing, creating and renaming each change the directory, and the very next lookup must show
  // it.
  fs::remove(Path("Normal.sty"));
  EXPECT_EQ(resolve("NORMAL.STY"), "-");
  Write("normal.STY", "y");
  EXPECT_EQ(resolve("NORMAL.STY"), "normal.STY");
  fs::rename(Path("rdasc.so"), Path("rdbin.so"));
  EXPECT_EQ(find("RD*.DLL"), "RDBIN.DLL:5 ");
  EXPECT_EQ(resolve("RDASC.DLL"), "-");
  // Sub now holds both a.txt and A.TXT. Upper case has the smaller byte values, so A.TXT is the
  // one answered.
  Write("Sub/A.TXT", "");
  EXPECT_EQ(resolve("SUB/a.TXT"), "A.TXT");  // the smallest of the names that match

  PLXFINDDATA fd;
  ASSERT_TRUE(PlxFindFirst(dir_.File("RDBIN.DLL").c_str(), &fd));
  struct stat st;
  ASSERT_EQ(::stat(Path("rdbin.so").c_str(), &st), 0);
  // plxMtime is the modification time in nanoseconds since the Unix epoch, finer than the
  // two-second steps of a DOS time.
  EXPECT_EQ(fd.plxMtime, int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec);
  PlxFindClose(&fd);
}

// A .DLL name as a search reports it must lead back to the .so file in OpenFile and
// PlxGetFileDateTime too.
TEST_F(KernelFilesTest, ModuleNamesFromASearchCanBeOpened) {
  Write("rdasc.so", "elf");
  OFSTRUCT of{};
  ASSERT_NE(OpenFile((dir_.path() + "\\RDASC.DLL").c_str(), &of, OF_EXIST), HFILE_ERROR);
  EXPECT_EQ(std::string(of.szPathName), Path("rdasc.so"));
  WORD date, time;
  EXPECT_TRUE(PlxGetFileDateTime(dir_.File("RDASC.DLL").c_str(), &date, &time));
  EXPECT_EQ(OpenFile(dir_.File("RDNONE.DLL").c_str(), &of, OF_EXIST), HFILE_ERROR);
}
