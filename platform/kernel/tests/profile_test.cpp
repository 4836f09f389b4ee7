/*
 * Checks the profile calls, which read and write INI files, by comparing their answers and the
 * exact bytes left on disk. Names without a directory land in the Windows directory, taken from
 * PLX_WINDIR, which the tests share; WIN.INI is made there on first use. Later steps in a test
 * build on the file earlier ones wrote, so their order matters. The last test changes a file
 * behind the calls' back to show that no outdated contents are served.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "test_env.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps carriage returns, so line ends can be compared exactly. A file that cannot be
// opened reads as empty.
std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Walks strings laid end to end until an empty one, so the buffer must end in two zero bytes.
// "Alpha" and "Beta" come out as "Alpha|Beta|".
std::string List(const char* buf) {
  std::string out;
  for (const char* p = buf; *p; p += std::strlen(p) + 1) out += std::string(p) + "|";
  return out;
}

}  // namespace

TEST(KernelProfile, WindowsDirectoryIsPlxWindir) {
  char dir[PLX_MAXPATH];
  UINT n = GetWindowsDirectory(dir, sizeof dir);
  EXPECT_EQ(std::string(dir), PlxTestWinDir());
  EXPECT_EQ(n, std::strlen(dir));
  char sys[PLX_MAXPATH];
  GetSystemDirectory(sys, sizeof sys);
  EXPECT_STREQ(sys, dir);
  char tiny[2];
  // On success the answer leaves out the terminator, but the size needed includes it, hence n + 1.
  EXPECT_EQ(GetWindowsDirectory(tiny, sizeof tiny), n + 1);  // too small: the size needed
}

TEST(KernelProfile, AMissingWindowsDirectoryIsMade) {
  ScopedTempDir top;
  const std::string dir = top.File("a/b");
  // Neither a nor b exists yet, so both levels have to be made.
  setenv("PLX_WINDIR", dir.c_str(), 1);
  char got[PLX_MAXPATH];
  GetWindowsDirectory(got, sizeof got);
  EXPECT_EQ(std::string(got), dir);
  EXPECT_TRUE(fs::is_directory(dir));
  EXPECT_EQ(GetProfileString("windows", "device", "", got, sizeof got), 24);  // WIN.INI made in it
  // Later tests expect their files in the shared directory, so the variable is put back.
  setenv("PLX_WINDIR", PlxTestWinDir(), 1);
}

TEST(KernelProfile, WinIniIsCreatedWithThePrinter) {
  // Removed so that the read below has to create the file with its printer entries.
  fs::remove(std::string(PlxTestWinDir()) + "/WIN.INI");
  char buf[128];
  EXPECT_EQ(GetProfileString("windows", "device", "", buf, sizeof buf), 24);
  EXPECT_STREQ(buf, "PDF Printer,PLXPDF,FILE:");
  EXPECT_EQ(ReadAll(std::string(PlxTestWinDir()) + "/WIN.INI"),
            "[windows]\ndevice=PDF Printer,PLXPDF,FILE:\n\n[devices]\nPDF Printer=PLXPDF,FILE:\n");
  GetProfileString("DEVICES", "pdf printer", "", buf, sizeof buf);
  EXPECT_STREQ(buf, "PLXPDF,FILE:");
  ASSERT_TRUE(WriteProfileString("plx", "count", "12"));
  EXPECT_EQ(GetProfileInt("Plx", "Count", 5), 12u);
  EXPECT_EQ(GetProfileInt("Plx", "none", 5), 5u);
}

TEST(KernelProfile, PrivateReadWriteDeleteAndEnumerate) {
  const char* ini = "TEST.INI";
  char buf[256];
  EXPECT_EQ(GetPrivateProfileString("s", "k", "dflt  ", buf, sizeof buf, ini), 4);
  EXPECT_STREQ(buf, "dflt");  // trailing blanks of a default are dropped
  ASSERT_TRUE(WritePrivateProfileString("Options", "Alpha", "1", ini));
  ASSERT_TRUE(WritePrivateProfileString("Options", "Beta", "two words", ini));
  ASSERT_TRUE(WritePrivateProfileString("Other", "X", "y", ini));
  // Names match whatever their case, and the file keeps its own spelling and order: Alpha stays
  // first and only its value changes.
  ASSERT_TRUE(WritePrivateProfileString("options", "ALPHA", "-7", ini));  // replaced in place
  std::string path = std::string(PlxTestWinDir()) + "/TEST.INI";
  EXPECT_EQ(ReadAll(path), "[Options]\nAlpha=-7\nBeta=two words\n\n[Other]\nX=y\n");
  // The result is unsigned, so -7 comes back wrapped round.
  EXPECT_EQ(GetPrivateProfileInt("Options", "alpha", 0, ini), UINT(-7));
  // The default of 3 is for a missing key; a key whose text is no number gives 0.
  EXPECT_EQ(GetPrivateProfileInt("Options", "beta", 3, ini), 0u);  // not a number

  // A null key lists the keys. Alpha and Beta with a terminator each make 6 + 5 = 11; the zero
  // that closes the list is not counted.
  EXPECT_EQ(GetPrivateProfileString("Options", nullptr, "", buf, sizeof buf, ini), 11);
  EXPECT_EQ(List(buf), "Alpha|Beta|");
  EXPECT_EQ(buf[11], 0);
  EXPECT_EQ(GetPrivateProfileString(nullptr, nullptr, "", buf, sizeof buf, ini), 14);
  EXPECT_EQ(List(buf), "Options|Other|");
  char small[10];
  // A list cut short keeps two bytes for its closing zeros, so 10 bytes hold 8: "Alpha" with its
  // terminator and "Be".
  EXPECT_EQ(GetPrivateProfileString("Options", nullptr, "", small, sizeof small, ini), 8);
  EXPECT_EQ(List(small), "Alpha|Be|");
  EXPECT_EQ(small[9], 0);
  // A single value needs only one terminator, so 8 bytes hold 7 characters.
  EXPECT_EQ(GetPrivateProfileString("Options", "beta", "", small, 8, ini), 7);
  EXPECT_STREQ(small, "two wor");

  // A null value deletes the key, and a null key, as below, deletes the whole section along with
  // the blank line after it.
  ASSERT_TRUE(WritePrivateProfileString("Options", "Alpha", nullptr, ini));
  EXPECT_EQ(GetPrivateProfileString("Options", "Alpha", "gone", buf, sizeof buf, ini), 4);
  ASSERT_TRUE(WritePrivateProfileString("OPTIONS", nullptr, nullptr, ini));
  EXPECT_EQ(ReadAll(path), "[Other]\nX=y\n");
  ASSERT_TRUE(WritePrivateProfileString("Other", "Z", "1", ini));
  EXPECT_EQ(ReadAll(path), "[Other]\nX=y\nZ=1\n");
}

TEST(KernelProfile, ExistingFileKeepsCommentsAndLineEnds) {
  ScopedTempDir dir;
  std::string path = dir.File("My.ini");
  std::ofstream(path, std::ios::binary) << "; note\r\n[A]\r\n  key = \"quoted\"  \r\n; x=1\r\n";
  char buf[64];
  // A backslash and other case must still lead to My.ini on disk.
  std::string dos = dir.path() + "\\MY.INI";
  // The blanks around the value and its quotes are dropped, leaving 6 characters.
  EXPECT_EQ(GetPrivateProfileString("a", "KEY", "", buf, sizeof buf, dos.c_str()), 6);
  EXPECT_STREQ(buf, "quoted");
  EXPECT_EQ(GetPrivateProfileString("a", "x", "none", buf, sizeof buf, dos.c_str()), 4);  // a comment
  ASSERT_TRUE(WritePrivateProfileString("A", "new", "v", dos.c_str()));
  // The new line takes the file's own line ends and goes at the end of the section, after the
  // comment; the odd spacing elsewhere is untouched.
  EXPECT_EQ(ReadAll(path), "; note\r\n[A]\r\n  key = \"quoted\"  \r\n; x=1\r\nnew=v\r\n");
}

TEST(KernelProfile, BadArguments) {
  char buf[8] = "x";
  // With no room at all, not even a terminator may be written, so buf keeps its "x".
  EXPECT_EQ(GetPrivateProfileString("a", "b", "d", buf, 0, "T.INI"), 0);
  EXPECT_STREQ(buf, "x");
  // Without a file name the default is given; its 7 characters and terminator just fill the
  // buffer.
  EXPECT_EQ(GetPrivateProfileString("a", "b", "default", buf, sizeof buf, nullptr), 7);
  EXPECT_FALSE(WritePrivateProfileString("a", "b", "c", nullptr));
  EXPECT_FALSE(WritePrivateProfileString("a", "b", "c", "/no/such/dir/x.ini"));
  EXPECT_FALSE(WritePrivateProfileString(nullptr, "b", "c", "T.INI"));
  std::string longName(PLX_MAXPATH, 'n');
  EXPECT_FALSE(WritePrivateProfileString("a", "b", "c", longName.c_str()));
}

// A profile read before is read again as it is now, however another program changed it: in
// place at the same size with its modification time put back, replaced, or removed. The file
// is left to settle first, so that the first read is one that is kept.
TEST(KernelProfile, AProfileChangedByAnotherProgramIsReadAsItIsNow) {
  const std::string path = std::string(PlxTestWinDir()) + "/other.ini";
  std::ofstream(path, std::ios::binary) << "[s]\nk=one\n";
  std::this_thread::sleep_for(std::chrono::milliseconds(3100));
  char buf[32];
  auto value = [&] {
    GetPrivateProfileString("s", "k", "none", buf, sizeof buf, path.c_str());
    return std::string(buf);
  };
  EXPECT_EQ(value(), "one");
  EXPECT_EQ(value(), "one");
  struct stat before;
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    // The value starts at byte 6, after the 4 bytes of "[s]" with its line end and the 2 of "k=".
    // "two" is as long as "one", so the size does not change.
    f.seekp(6);
    f << "two";
  }
  // With size and modification time as before, neither can reveal the edit; the changed contents
  // must be noticed some other way.
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  EXPECT_EQ(value(), "two");
  std::ofstream(path + ".new", std::ios::binary) << "[s]\nk=three\n";
  // The rename puts a different file under the same path, unlike the edit in place above.
  fs::rename(path + ".new", path);
  EXPECT_EQ(value(), "three");
  WritePrivateProfileString("s", "k", "four", path.c_str());
  EXPECT_EQ(value(), "four");
  fs::remove(path);
  EXPECT_EQ(value(), "none");
}
