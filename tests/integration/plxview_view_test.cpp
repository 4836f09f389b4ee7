// plxview info and png over generated files, run as a user runs them.
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "plxview_run.h"
#include "test_env.h"

namespace {

using Outcome = PlxviewRun;

// Standard output and standard error together.
Outcome Plxview(const std::string& args) { return RunPlxview(args + " 2>&1"); }

// Compares only the letters at bytes 1 to 3 of the signature. A missing file or one shorter than 8
// bytes fails the read, which leaves the stream false and gives false.
bool IsPng(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char sig[8] = {};
  in.read(sig, 8);
  return in && std::string(sig + 1, 3) == "PNG";
}

// Gives each test a 5000-byte data.bin. Byte i is i * 7 modulo 256, so every byte value occurs
// once in each run of 256: byte 36 is 252 and byte 37 wraps to 3.
class PlxviewView : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = dir_.File("data.bin");
    std::ofstream f(file_, std::ios::binary);
    for (int i = 0; i < 5000; ++i) f.put(char(i * 7));
  }
  ScopedTempDir dir_;
  std::string file_;
};

TEST_F(PlxviewView, InfoReportsTheHexEngine) {
  // The path goes into the command line without quotes here and in the tests below, so the
  // temporary directory's name must hold no spaces.
  Outcome r = Plxview("info " + file_ + " --hex");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("status: No Error"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("engine: Hex (hex view)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("reader: none"), std::string::npos) << r.out;
}

TEST_F(PlxviewView, PngOfTheHexView) {
  std::string out = dir_.File("out.png");
  Outcome r = Plxview("png " + file_ + " --hex --size 640x400 --scroll 3 -o " + out);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(IsPng(out));
}

TEST_F(PlxviewView, PlainTextThroughReaderAndDocumentEngine) {
  for (const char* m : {"/filterhub.so", "/rdasc.so", "/docview.so"})
    if (!std::filesystem::exists(std::string(PLX_BIN_DIR) + m)) GTEST_SKIP() << m << " is not built";
  std::string text = dir_.File("notes.txt");
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before plxview opens it.
  std::ofstream(text) << "A few words of plain text.\r\nAnd a second line.\r\n";
  Outcome r = Plxview("info " + text);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("format: 1999"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("reader: 4000"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("engine: Document (word processing)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("section 0: type 0"), std::string::npos) << r.out;
  std::string out = dir_.File("text.png");
  EXPECT_EQ(Plxview("png " + text + " -o " + out).status, 0);
  EXPECT_TRUE(IsPng(out));
  // The built-in sample needs no file at all.
  std::string sample = dir_.File("sample.png");
  EXPECT_EQ(Plxview("png -o " + sample + " --first-screen").status, 0);
  EXPECT_TRUE(IsPng(sample));
}

TEST_F(PlxviewView, MissingFileIsNamedAndNotOpened) {
  Outcome r = Plxview("info " + dir_.File("absent.doc"));
  // Status 2 is for a file that can't be found; the usage errors in the next test give 1, so
  // scripts can tell the two apart.
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find(dir_.File("absent.doc") + ": No such file or directory"), std::string::npos) << r.out;
}

TEST_F(PlxviewView, UsageErrors) {
  EXPECT_EQ(Plxview("png " + file_).status, 1);             // no -o
  // Leaving out the input file is allowed, as the built-in sample above shows, so the size is the
  // reason for refusal here.
  EXPECT_EQ(Plxview("png --size 3x3 -o x.png").status, 1);  // a size too small
}

}  // namespace
