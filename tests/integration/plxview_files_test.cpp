// What plxview reads and writes around the view: the outputs it puts in place, the inputs it
// refuses, its exit statuses, several files in one run, and the cache that concurrent runs share.
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <windows.h>

#include <viewwin.h>

#include "plxview_run.h"
#include "test_env.h"

namespace fs = std::filesystem;

namespace {

// Standard output and standard error together.
PlxviewRun Plxview(const std::string& args) { return RunPlxview(args + " 2>&1"); }
// Standard output only.
PlxviewRun PlxviewOut(const std::string& args) { return RunPlxview(args + " 2>/dev/null"); }

std::string Slurp(const std::string& path) { return ReadBytesFromFile(path); }
void Put(const std::string& path, const std::string& bytes) { WriteBytesToFile(path, bytes.data(), bytes.size()); }

// For tests that wrap the program in a shell line of their own, under timeout or in the
// background, where RunPlxview does not fit.
const std::string kPlxview = std::string(PLX_BIN_DIR) + "/plxview";

bool Built(const char* module) { return fs::exists(std::string(PLX_BIN_DIR) + "/" + module); }

// Files other than the ones named: a temporary file left behind shows here.
std::vector<std::string> Others(const std::string& dir, const std::vector<std::string>& known) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    // Only unexpected names are returned, so a known file that is missing goes unnoticed here and
    // needs its own check.
    if (std::find(known.begin(), known.end(), name) == known.end()) out.push_back(name);
  }
  return out;
}

// Gives each test a directory of its own holding doc.txt. The text has CR LF line ends, so
// expected output is always compared through HostText, while the input file itself is compared
// with text_ directly.
class PlxviewFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip raised in SetUp also keeps the test body from running, so no test needs its own check
    // for these modules.
    if (!Built("rdasc.so") || !Built("docview.so") || !Built("filterhub.so"))
      GTEST_SKIP() << "the text reader, reader access or docview is not built";
    doc_ = dir_.File("doc.txt");
    Put(doc_, text_);
  }
  ScopedTempDir dir_;
  std::string doc_;
  const std::string text_ = "The first document.\r\nIts second line.\r\n";
};

// The same file is reached by its own name, through a symbolic link and through a hard link.
// Comparing path strings would catch only the first, and resolving links only the first two, so
// the refusal has to recognise the file itself.
TEST_F(PlxviewFiles, AnOutputThatIsTheInputIsRefused) {
  fs::create_symlink(doc_, dir_.File("link.txt"));
  fs::create_hard_link(doc_, dir_.File("hard.txt"));
  for (const char* cmd : {"text", "rtf", "png"})
    for (const char* out : {"doc.txt", "link.txt", "hard.txt"}) {
      PlxviewRun r = Plxview(std::string(cmd) + " " + doc_ + " -o " + dir_.File(out));
      EXPECT_EQ(r.status, 2) << cmd << " " << out << ": " << r.out;
      EXPECT_NE(r.out.find("is the input file"), std::string::npos) << r.out;
      // Checked after every run, because an output opened for writing before the comparison would
      // already have emptied the document.
      EXPECT_EQ(Slurp(doc_), text_) << cmd << " -o " << out;
    }
  // The link must also still be a link: putting a finished output in place by renaming would have
  // replaced it with a regular file.
  EXPECT_TRUE(fs::is_symlink(dir_.File("link.txt")));
}

TEST_F(PlxviewFiles, AFailedRunLeavesTheOldOutputAndNoPartialFile) {
  const std::string out = dir_.File("out.txt");
  // Known old contents, so that any truncation or overwrite by the three failing runs below shows.
  Put(out, "kept");
  Put(dir_.File("empty.txt"), "");
  EXPECT_EQ(Plxview("text " + dir_.File("empty.txt") + " -o " + out).status, 3);  // the view fails
  // The two kinds of failure differ in status: an input that cannot be opened gives 2, one that
  // opens but cannot be shown gives 3. Both must leave the output alone.
  EXPECT_EQ(Plxview("text " + dir_.File("absent.txt") + " -o " + out).status, 2);
  EXPECT_EQ(Plxview("rtf " + dir_.File("empty.txt") + " -o " + out).status, 3);
  EXPECT_EQ(Slurp(out), "kept");
  // Only the three files made by this test may be here; a temporary output left by a failed run
  // would be listed by name.
  EXPECT_EQ(Others(dir_.path(), {"doc.txt", "out.txt", "empty.txt"}), std::vector<std::string>{});
  // A good run replaces it whole, with the mode the old file had.
  fs::permissions(out, fs::perms(0640));
  EXPECT_EQ(Plxview("text " + doc_ + " -o " + out).status, 0);
  EXPECT_EQ(Slurp(out), HostText(text_));
  EXPECT_EQ(fs::status(out).permissions(), fs::perms(0640));
  // A device is written as it stands, never replaced.
  EXPECT_EQ(Plxview("text " + doc_ + " -o /dev/null").status, 0);
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST_F(PlxviewFiles, OnlyRegularFilesAreOpened) {
  const std::string fifo = dir_.File("pipe");
  // Nothing ever writes to this pipe, so a plain blocking open for reading would wait forever. The
  // refusal has to come before such an open.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string cmd : {"id", "info", "text", "find", "png"})
    for (const std::string& in : {std::string("/dev/zero"), std::string("/dev/urandom"), fifo}) {
      // Each command gets the arguments it insists on, an output for png and a search word for
      // find, so that the refusal is about the input and not a usage error with status 1.
      std::string args = cmd == "png" ? "png -o " + dir_.File("x.png") + " " + in : cmd + " " + in + (cmd == "find" ? " x" : "");
      // timeout: a run that reads an endless input would hang here.
      PlxviewRun r = RunShell("timeout 20 " + kPlxview + " " + args + " 2>&1");
      // When timeout has to stop the program it returns 124, so a hang fails here as a wrong
      // status instead of blocking the whole test run.
      EXPECT_EQ(r.status, 2) << args << ": " << r.out;
      EXPECT_NE(r.out.find(in + ": not a regular file"), std::string::npos) << r.out;
    }
}

TEST_F(PlxviewFiles, OneExitStatusSchemeForEveryCommand) {
  // The name alone is 154 characters, past the 144 bytes the message speaks of whatever the
  // directory is. The file is never created, so the expected message also shows that the length is
  // reported rather than the missing file.
  const std::string longPath = dir_.File(std::string(150, 'x') + ".txt");
  struct Case {
    std::string args;
    int status;
    const char* says;
  } cases[] = {
      {"text --bogus " + doc_, 1, "usage"},
      {"png " + doc_ + " -o x.png --scroll -1", 1, "a count of 0 or more"},
      {"png " + doc_ + " -o x.png --section -2", 1, "a count of 0 or more"},
      {"id " + dir_.File("absent"), 2, "absent: No such file"},
      {"text " + dir_.File("absent"), 2, "absent: No such file"},
      {"info " + dir_.File("absent"), 2, "absent: No such file"},
      {"find " + dir_.File("absent") + " x", 2, "absent: No such file"},
      {"text " + longPath, 2, "144 bytes"},
      {"text " + dir_.path(), 2, "Is a directory"},
      {"find " + doc_ + " zebra", 4, "0 matches"},
  };
  // Both the status and the message are checked, since several different causes share status 2.
  for (const Case& c : cases) {
    PlxviewRun r = Plxview(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << ": " << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << ": " << r.out;
  }
  // Status 3 needs a file that exists, so it is made here and tested apart from the table.
  Put(dir_.File("empty.txt"), "");
  PlxviewRun failed = Plxview("info " + dir_.File("empty.txt"));
  EXPECT_EQ(failed.status, 3);
  EXPECT_NE(failed.out.find("empty.txt: This file contains no data"), std::string::npos) << failed.out;
  PlxviewRun help = PlxviewOut("--help");
  EXPECT_EQ(help.status, 0);
  // The help text must list each nonzero status, as its number followed by two spaces.
  for (const char* s : {"1  ", "2  ", "3  ", "4  "}) EXPECT_NE(help.out.find(s), std::string::npos) << help.out;
}

TEST_F(PlxviewFiles, SeveralFilesOneOutputEachNothingCarriedOver) {
  // The first is long (many chunks), the second short: any of the first left in the view would
  // show in the second's output.
  std::string big;
  // About 969,000 bytes in all: 44 fixed characters a line, and 88,890 digits over the 20,000
  // numbers.
  for (int i = 0; i < 20000; ++i) big += "Line " + std::to_string(i) + " of the long document, the first one.\r\n";
  Put(dir_.File("long.txt"), big);
  Put(dir_.File("empty.txt"), "");
  const std::string out = dir_.File("out");
  // The two bad inputs stand between the good ones on purpose: the run has to go on past both and
  // still write the output of doc.txt.
  PlxviewRun r = Plxview("text " + dir_.File("long.txt") + " " + dir_.File("absent.doc") + " " + dir_.File("empty.txt") +
                         " " + doc_ + " -o " + out);
  EXPECT_EQ(r.status, 3) << r.out;  // the worst of: missing (2), the view failed (3)
  EXPECT_NE(r.out.find("absent.doc: No such file"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("empty.txt: This file contains no data"), std::string::npos) << r.out;
  // Compared inside EXPECT_TRUE so that a failure does not print nearly a megabyte of text; the
  // short output below uses EXPECT_EQ.
  EXPECT_TRUE(Slurp(out + "/long.txt.txt") == HostText(big));
  // The output name keeps the whole input name and adds the new extension, so doc.txt becomes
  // doc.txt.txt for text and doc.txt.rtf for RTF.
  EXPECT_EQ(Slurp(out + "/doc.txt.txt"), HostText(text_));
  // The missing and the empty input must leave nothing in the output directory, not even an empty
  // file.
  EXPECT_EQ(Others(out, {"long.txt.txt", "doc.txt.txt"}), std::vector<std::string>{});

  EXPECT_EQ(Plxview("rtf " + dir_.File("long.txt") + " " + doc_ + " -o " + out).status, 0);
  const std::string rtf = Slurp(out + "/doc.txt.rtf");
  EXPECT_NE(rtf.find("Its second line."), std::string::npos);
  // A phrase found in every line of the first file must be absent from the second file's RTF.
  EXPECT_EQ(rtf.find("long document"), std::string::npos);
  EXPECT_EQ(Plxview("png " + dir_.File("long.txt") + " " + doc_ + " -o " + out).status, 0);
  EXPECT_TRUE(fs::exists(out + "/long.txt.png") && fs::exists(out + "/doc.txt.png"));
  // The same picture as a run of its own gives.
  EXPECT_EQ(Plxview("png " + doc_ + " -o " + dir_.File("alone.png")).status, 0);
  EXPECT_TRUE(Slurp(out + "/doc.txt.png") == Slurp(dir_.File("alone.png")));

  PlxviewRun info = PlxviewOut("info " + dir_.File("long.txt") + " " + doc_);
  EXPECT_EQ(info.status, 0);
  // The result must follow directly under the second file's own heading, which shows that each
  // file is reported separately.
  EXPECT_NE(info.out.find("file: " + doc_ + "\nresult: 0"), std::string::npos) << info.out;
  // Several files want a directory, and an output name each.
  EXPECT_EQ(Plxview("rtf " + doc_ + " " + dir_.File("long.txt") + " -o " + doc_).status, 1);
  fs::create_directory(dir_.File("sub"));
  Put(dir_.File("sub/doc.txt"), "another");
  // Both inputs are called doc.txt and would both become out/doc.txt.txt, the second overwriting
  // the first. The run is refused instead, with the usage status.
  PlxviewRun same = Plxview("text " + doc_ + " " + dir_.File("sub/doc.txt") + " -o " + out);
  EXPECT_EQ(same.status, 1);
  EXPECT_NE(same.out.find("two inputs have this output"), std::string::npos) << same.out;
}

TEST_F(PlxviewFiles, TextOfManyChunksIsWhole) {
  std::string big;
  for (int i = 0; i < 60000; ++i) big += "Row " + std::to_string(i) + "\tof a document read in many ranges.\r\n";
  Put(dir_.File("big.txt"), big);
  PlxviewRun r = PlxviewOut("text " + dir_.File("big.txt"));
  ASSERT_EQ(r.status, 0);
  // The size is compared first because a lost or repeated range then shows as two numbers; the
  // full comparison below prints no text.
  EXPECT_EQ(r.out.size(), HostText(big).size());
  EXPECT_TRUE(r.out == HostText(big));
}

// The cache in a user directory of the test's own.
class PlxviewCache : public PlxviewFiles {
 protected:
  void SetUp() override {
    PlxviewFiles::SetUp();
    // A skip in the base SetUp only returns from that function, so without this check the setting
    // would still be written for a test that will not run.
    if (IsSkipped()) return;
    WritePrivateProfileString(PLXVW_VIEWCLASS, "userdir", user_.path().c_str(), "PLX.INI");
  }
  // A null value deletes the key. The setting lives in PLX.INI, outside the fixture, and if left
  // behind would send later runs to this test's directory. This also runs after a skip, when there
  // may be no key to delete.
  void TearDown() override { WritePrivateProfileString(PLXVW_VIEWCLASS, "userdir", nullptr, "PLX.INI"); }
  std::string Cache() const { return user_.File("viewwin.CA"); }
  ScopedTempDir user_;
};

TEST_F(PlxviewCache, ConcurrentFirstRunsAllSucceedAndAgreeOnTheCache) {
  std::string first;
  for (int wave = 0; wave < 6; ++wave) {
    // Every wave starts without a cache, so all eight processes find it missing and race to create
    // it.
    fs::remove(Cache());
    // Eight at once: each in the background, then wait for all.
    std::string parallel;
    // Each process writes its own output file and is silent unless it fails. The shell's plain
    // wait does not report the status of the background jobs, so the word "failed" in the output
    // is what carries it.
    for (int i = 0; i < 8; ++i)
      parallel += "(" + kPlxview + " text " + doc_ + " -o " + dir_.File("o" + std::to_string(i)) +
                  " >/dev/null 2>&1 || echo failed) & ";
    PlxviewRun r = RunShell(parallel + "wait");
    EXPECT_EQ(r.out, "") << "wave " << wave;
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Slurp(dir_.File("o" + std::to_string(i))), HostText(text_)) << "wave " << wave;
    std::string cache = Slurp(Cache());
    // The first wave's cache is the reference. Later waves must produce the same bytes whichever
    // process wins, so the contents may not depend on timing or on the process.
    if (wave == 0) first = cache;
    EXPECT_TRUE(cache == first) << "wave " << wave << ": " << cache.size() << " bytes against " << first.size();
    // The losers of the race must clean up too: only the cache itself may remain in the user
    // directory.
    EXPECT_EQ(Others(user_.path(), {"viewwin.CA"}), std::vector<std::string>{});
  }
}

TEST_F(PlxviewCache, ASteadyRunWritesNothingThere) {
  // This first run creates the cache; the two after the dates are set back are the steady ones.
  ASSERT_EQ(Plxview("text " + doc_).status, 0);
  // Dated back: a probe file made and deleted, or any rewrite, would move these.
  const struct utimbuf old = {1000000000, 1000000000};
  ASSERT_EQ(::utime(Cache().c_str(), &old), 0);
  // The directory is dated back as well, since creating, renaming or deleting an entry in it
  // changes its time even when the cache file is untouched.
  ASSERT_EQ(::utime(user_.path().c_str(), &old), 0);
  const std::string before = Slurp(Cache());
  ASSERT_EQ(Plxview("text " + doc_).status, 0);
  ASSERT_EQ(Plxview("rtf " + doc_ + " -o " + dir_.File("d.rtf")).status, 0);
  struct stat cache, dir;
  ASSERT_EQ(::stat(Cache().c_str(), &cache), 0);
  ASSERT_EQ(::stat(user_.path().c_str(), &dir), 0);
  EXPECT_EQ(cache.st_mtime, old.modtime);
  EXPECT_EQ(dir.st_mtime, old.modtime);
  EXPECT_TRUE(Slurp(Cache()) == before);
}

TEST_F(PlxviewCache, ALinkInTheCachesPlaceIsNeverFollowed) {
  const std::string victim = dir_.File("victim");
  Put(victim, "not a cache");
  // The link is in place before the first run, so writing the new cache through it would overwrite
  // the victim file.
  fs::create_symlink(victim, Cache());
  PlxviewRun r = PlxviewOut("text " + doc_);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, HostText(text_));
  EXPECT_EQ(Slurp(victim), "not a cache");
  // The link is replaced by a real cache file rather than left there, and the document is still
  // shown normally.
  EXPECT_FALSE(fs::is_symlink(Cache()));
  EXPECT_TRUE(fs::is_regular_file(Cache()));
}

TEST_F(PlxviewCache, ADamagedCacheIsRebuilt) {
  ASSERT_EQ(Plxview("text " + doc_).status, 0);
  const std::string good = Slurp(Cache());
  std::string damaged = good;
  // Overwrites up to the first 64 bytes and leaves the length alone, so the damage can be noticed
  // only from the contents, not from the file size.
  for (size_t i = 0; i < 64 && i < damaged.size(); ++i) damaged[i] = char(0xEE);
  Put(Cache(), damaged);
  PlxviewRun r = PlxviewOut("text " + doc_);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, HostText(text_));
  // The rebuilt cache must equal the first one byte for byte; a run that merely ignored the
  // damaged file would fail here.
  EXPECT_TRUE(Slurp(Cache()) == good);
}

}  // namespace
