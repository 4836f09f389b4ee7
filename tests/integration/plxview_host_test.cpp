// plxview as a Unix user meets it at its edges: stopped by a signal, writing to a full disk,
// asked for what a file does not have, writing to standard output, keeping its options per
// Windows directory. Each case is a run of the real program, checked for its exit status, its
// message and the files it leaves.
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plxview_run.h"
#include "test_env.h"

namespace fs = std::filesystem;

namespace {

const std::string kPlxview = std::string(PLX_BIN_DIR) + "/plxview";

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void Put(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Every name in dir, hidden ones too.
std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

std::string Numbered(int lines) {
  std::string s;
  for (int i = 0; i < lines; ++i) s += "Line " + std::to_string(i) + " of a long document, read for a while.\r\n";
  return s;
}

class PlxviewHost : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kPlxview)) GTEST_SKIP() << "plxview is not built";
    fs::create_directory(tmp_);
    doc_ = dir_.File("doc.txt");
    Put(doc_, "The first line.\r\nThe second line.\r\n");
  }
  // A run with its own $TMPDIR, so whatever it leaves there shows.
  PlxviewRun Run(const std::string& args) { return RunShell("TMPDIR=" + tmp_ + " " + kPlxview + " " + args + " 2>&1"); }

  ScopedTempDir dir_;
  const std::string tmp_ = dir_.File("tmp");
  std::string doc_;
};

// Each command stopped part way by each of the four signals: the exit status is 128 + the
// signal, and neither the output, nor its temporary file, nor anything in $TMPDIR is left.
TEST_F(PlxviewHost, ASignalStopsEveryCommandAndLeavesNothing) {
  const std::string big = dir_.File("big.txt");
  Put(big, Numbered(600000));
  struct Case {
    const char* command;
    const char* waitFor;  // the signal is sent once this is in the output folder
  } commands[] = {{"text", ".plx"}, {"rtf", ".plx"}, {"pdf", ""}, {"copy", ""}};
  const int signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
  for (const Case& c : commands)
    for (int sig : signals) {
      SCOPED_TRACE(std::string(c.command) + " signal " + std::to_string(sig));
      const std::string out = dir_.File("out");
      fs::remove_all(out);
      const bool intoDir = std::string(c.command) == "copy";
      if (!intoDir) fs::create_directory(out);
      // The run is sent the signal while it works: once its temporary output is there, or
      // (for commands that write only at the end) a moment after it started.
      std::string wait = *c.waitFor ? "for i in $(seq 2000); do ls -A " + out + " | grep -q '^\\" + c.waitFor +
                                          "' && break; sleep 0.002; done; "
                                    : "sleep 0.4; ";
      PlxviewRun r = RunShell("TMPDIR=" + tmp_ + " " + kPlxview + " " + c.command + " " + big + " -o " + out +
                              (intoDir ? "" : "/big.out") + " 2>/dev/null & pid=$!; " + wait + "kill -" +
                              std::to_string(sig) + " $pid; wait $pid; echo $?");
      EXPECT_EQ(r.out, std::to_string(128 + sig) + "\n");
      EXPECT_EQ(Names(out), std::vector<std::string>{});
      EXPECT_EQ(Names(tmp_), std::vector<std::string>{});
    }
}

// A full disk is named as such, and no partial file is left on it.
TEST_F(PlxviewHost, AWriteFailureNamesItsCause) {
  const std::string mid = dir_.File("mid.txt");
  Put(mid, Numbered(4000));
  for (const char* cmd : {"text", "rtf", "png", "pdf"}) {
    PlxviewRun r = Run(std::string(cmd) + " " + mid + " -o /dev/full");
    EXPECT_EQ(r.status, 2) << cmd << ": " << r.out;
    EXPECT_NE(r.out.find("/dev/full: write failed: No space left on device"), std::string::npos) << cmd << ": " << r.out;
  }
  // A file system that fills up under the writer (the view's own RTF and PNG writers too).
  const std::string small = dir_.File("small");
  fs::create_directory(small);
  if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0) GTEST_SKIP() << "no tmpfs can be mounted here";
  struct Unmount {
    std::string at;
    ~Unmount() { ::umount(at.c_str()); }
  } unmount{small};
  Put(small + "/kept.txt", "kept");
  for (const char* cmd : {"text", "rtf", "pdf"}) {
    PlxviewRun r = Run(std::string(cmd) + " " + mid + " -o " + small + "/kept.txt");
    EXPECT_EQ(r.status, 2) << cmd << ": " << r.out;
    EXPECT_NE(r.out.find("No space left on device"), std::string::npos) << cmd << ": " << r.out;
    EXPECT_EQ(Names(small), std::vector<std::string>{"kept.txt"}) << cmd;
    EXPECT_EQ(Slurp(small + "/kept.txt"), "kept") << cmd;
  }
  PlxviewRun png = Run("png " + mid + " -o " + small + "/big.png --size 3000x3000");
  EXPECT_EQ(png.status, 2) << png.out;
  EXPECT_NE(png.out.find("No space left on device"), std::string::npos) << png.out;
  EXPECT_EQ(Names(small), std::vector<std::string>{"kept.txt"});
}

// The saved options live in the user's Windows directory: two users (two PLX_WINDIRs) of one
// build never see each other's, and PLX.INI's userdir still decides where they go when set.
TEST_F(PlxviewHost, OptionsArePerWindowsDirectory) {
  const std::string a = dir_.File("a"), b = dir_.File("b"), user = dir_.File("user");
  for (const std::string& d : {a, b, user}) fs::create_directory(d);
  auto options = [&](const std::string& windir, const std::string& args) {
    return RunShell("PLX_WINDIR=" + windir + " " + kPlxview + " options " + args + " 2>&1");
  };
  ASSERT_EQ(options(a, "--unknown hex").status, 0);
  EXPECT_NE(options(a, "").out.find("unknown: hex"), std::string::npos);
  EXPECT_NE(options(b, "").out.find("unknown: text"), std::string::npos);
  EXPECT_TRUE(fs::exists(a + "/viewwin.CA"));
  EXPECT_TRUE(fs::exists(b + "/viewwin.CA"));
  Put(b + "/PLX.INI", "[VAREVIRAZ67]\nuserdir=" + user + "\n");
  ASSERT_EQ(options(b, "--unknown none").status, 0);
  EXPECT_TRUE(fs::exists(user + "/viewwin.CA"));
  EXPECT_NE(options(b, "").out.find("unknown: none"), std::string::npos);
  EXPECT_NE(options(a, "").out.find("unknown: hex"), std::string::npos);
}

}  // namespace
