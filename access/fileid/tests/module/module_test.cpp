// fileid.so as the other libraries and the host reach it: by ordinal after LoadLibrary, and
// through the plxview binary.
#include <fileid.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "test_env.h"

namespace {

// An export bound by ordinal, as the type it has.
template <typename T>
T Proc(FARPROC p) {
  // The step through void (*)() lets GCC and Clang accept the cast between unlike function types
  // without a warning. Nothing checks T against the export, so the caller must name the right
  // signature.
  return reinterpret_cast<T>(reinterpret_cast<void (*)()>(p));
}

// Loads the library afresh for each test and binds four exports by ordinal and one by name. The
// ASSERTs in SetUp keep a test body from running with a null pointer.
class FileIdModule : public testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibrary(PLX_BIN_DIR "/FILEID.DLL");
    // LoadLibrary answers with an error code below 32 when it fails, so a plain test against zero
    // would let a failed load through.
    ASSERT_GE(module_, 32) << "fileid.so not loaded";
    // The type comes from the member through decltype, so the signature is written once, in the
    // declaration below.
    idFile_ = Proc<decltype(idFile_)>(GetProcAddress(module_, MAKEINTRESOURCE(1)));
    idHandle_ = Proc<decltype(idHandle_)>(GetProcAddress(module_, MAKEINTRESOURCE(2)));
    first_ = Proc<decltype(first_)>(GetProcAddress(module_, MAKEINTRESOURCE(3)));
    next_ = Proc<decltype(next_)>(GetProcAddress(module_, MAKEINTRESOURCE(4)));
    find_ = Proc<decltype(find_)>(GetProcAddress(module_, "PlxFiFindFormat"));
    ASSERT_TRUE(idFile_ && idHandle_ && first_ && next_ && find_);
  }
  void TearDown() override {
    // TearDown runs even when SetUp stopped at an ASSERT, so an error code must not reach
    // FreeLibrary.
    if (module_ >= 32) FreeLibrary(module_);
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    std::string path = dir_.path() + "/" + name;
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before a test opens it. Binary mode and std::string keep NUL bytes intact.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  HINSTANCE module_ = 0;
  int16_t (*idFile_)(LPCSTR, int16_t*) = nullptr;
  int16_t (*idHandle_)(HFILE, LPCSTR, int16_t*) = nullptr;
  void (*first_)(FIENUMSTATE*, FIFORMATREC*) = nullptr;
  void (*next_)(FIENUMSTATE*, FIFORMATREC*) = nullptr;
  BOOL (*find_)(int16_t, FIFORMATREC*) = nullptr;
  ScopedTempDir dir_;
};

TEST_F(FileIdModule, EnumeratesTheFormatTable) {
  FIENUMSTATE state;
  FIFORMATREC rec;
  first_(&state, &rec);
  EXPECT_NE(state.resource, 0) << "the table comes from the module's resource";
  EXPECT_EQ(state.index, 1);
  EXPECT_EQ(rec.id, 1218);
  EXPECT_STREQ(rec.name, "Microsoft Access");
  // Starts at 1 because first_ has already delivered a record.
  int count = 1;
  std::set<int> ids = {rec.id};
  std::string name1054, name1055;
  // Starts at -1 so that a table without record 1055 fails the later comparison with 0.
  int flags1055 = -1;
  while (rec.id != FIID_EMPTY) {
    next_(&state, &rec);
    ++count;
    // Ends the test if the closing FIID_EMPTY record never comes; without it the loop could run
    // forever.
    ASSERT_LE(count, FIFORMATCOUNT);
    // NUL-terminated and NUL-padded.
    size_t len = strnlen(rec.name, sizeof rec.name);
    ASSERT_LT(len, sizeof rec.name);
    for (size_t i = len; i < sizeof rec.name; ++i) EXPECT_EQ(rec.name[i], 0);
    // insert reports false in second for an id already in the set, so a duplicate record fails
    // here.
    EXPECT_TRUE(ids.insert(rec.id).second) << rec.id;
    if (rec.id == 1054) name1054 = rec.name;
    if (rec.id == 1055) {
      name1055 = rec.name;
      flags1055 = rec.flags;
    }
  }
  // Counts both ends: the record from first_ and the closing "Empty" one.
  EXPECT_EQ(count, 156);
  EXPECT_STREQ(rec.name, "Empty");
  EXPECT_EQ(name1054, "Word for Windows 1.x");
  EXPECT_EQ(name1055, "Word for Windows 1.x");
  EXPECT_EQ(flags1055, 0);
  EXPECT_EQ(ids.count(1029), 0u);
  EXPECT_EQ(ids.count(1037), 0u);
}

TEST_F(FileIdModule, FormatLookup) {
  FIFORMATREC rec;
  ASSERT_TRUE(find_(FIID_UNKNOWN, &rec));
  EXPECT_STREQ(rec.name, "Unknown format");
  ASSERT_TRUE(find_(FIID_RTF, &rec));
  EXPECT_STREQ(rec.name, "Rich Text Format");
  // Two identification answers have no record.
  std::memset(&rec, 0x55, sizeof rec);
  EXPECT_FALSE(find_(1029, &rec));
  EXPECT_FALSE(find_(1037, &rec));
  EXPECT_EQ(rec.id, 0x5555);  // untouched
  EXPECT_FALSE(find_(-1, &rec));
}

TEST_F(FileIdModule, IdentifiesByPathAndByHandle) {
  int16_t id = -1;
  EXPECT_EQ(idFile_(Write("a.rtf", "{\\rtf1 hello}").c_str(), &id), 0);
  EXPECT_EQ(id, FIID_RTF);
  // A failed open also overwrites the id, which still held FIID_RTF from the call before.
  EXPECT_EQ(idFile_(dir_.File("missing.doc").c_str(), &id), -1);
  EXPECT_EQ(id, 0);

  // An empty file has no bytes to match, so the name alone decides: ".tga" gives Targa, and
  // "picture" without an extension gives unknown.
  std::string tga = Write("picture.tga", "");
  HFILE f = _lopen(tga.c_str(), OF_READ);
  ASSERT_NE(f, HFILE_ERROR);
  EXPECT_EQ(idHandle_(f, tga.c_str(), &id), 0);
  EXPECT_EQ(id, FIID_TARGA);
  // The same handle again: identification sets up its stream afresh each time.
  EXPECT_EQ(idHandle_(f, "picture", &id), 0);
  EXPECT_EQ(id, FIID_UNKNOWN);
  _lclose(f);

  EXPECT_NE(GetProcAddress(module_, "TRANSLATEBYTES"), nullptr);
  EXPECT_NE(GetProcAddress(module_, "BITREVERSETABLE"), nullptr);
}

// ---- plxview id -------------------------------------------------------------------------------
struct ProcessResult {
  int status;
  std::string out, err;
};

// Runs the binary through the shell and waits for it. args goes in unquoted, so callers put their
// paths in single quotes. Both output files lie in dir and are overwritten by the next run, hence
// the copies in the result.
ProcessResult RunPlxview(const std::string& dir, const std::string& args) {
  std::string out = dir + "/stdout", err = dir + "/stderr";
  std::string cmd = std::string("'") + PLX_BIN_DIR + "/plxview' " + args + " >'" + out + "' 2>'" + err + "'";
  int rc = std::system(cmd.c_str());
  auto slurp = [](const std::string& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  };
  // A process that did not exit by itself, for example one ended by a signal, gives -1, which no
  // expected status equals.
  return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, slurp(out), slurp(err)};
}

TEST_F(FileIdModule, PlxviewIdPrintsIdAndName) {
  std::string rtf = Write("letter.rtf", "{\\rtf1\\ansi hello}");
  // The length 8 is needed because the data starts with a NUL; a plain C string would come out
  // empty.
  std::string wk1 = Write("sheet.wk1", std::string("\x00\x00\x02\x00\x06\x04\x06\x00", 8));
  std::string txt = Write("notes.txt", "nothing to see here\n");
  // Two bytes and 118 zeros place the last four at offset 120, where pattern 40 looks for them.
  // Its answer, 1029, has no format record.
  std::string noname = Write("odd.bin", std::string("\xFE\x34", 2) + std::string(118, '\0') + std::string("\x00\x00\x01\x00", 4));
  ProcessResult r = RunPlxview(dir_.path(), "id '" + rtf + "' '" + wk1 + "' '" + txt + "' '" + noname + "'");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, rtf + ": 1028 Rich Text Format\n" + wk1 + ": 1402 Lotus 1-2-3 2.0\n" + txt +
                       ": 1999 Unknown format\n" + noname + ": 1029 (no format record)\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(FileIdModule, PlxviewIdReportsFilesItCannotOpen) {
  std::string rtf = Write("letter.rtf", "{\\rtf1 hello}");
  // The good file stands between two bad ones, so the run must go on after the first failure.
  ProcessResult r = RunPlxview(dir_.path(), "id '" + dir_.path() + "/absent.doc' '" + rtf + "' '" + dir_.path() + "'");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, rtf + ": 1028 Rich Text Format\n");  // the others are still identified
  EXPECT_NE(r.err.find("absent.doc: No such file or directory"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(dir_.path() + ": Is a directory"), std::string::npos) << r.err;
}

TEST_F(FileIdModule, PlxviewUsage) {
  ProcessResult none = RunPlxview(dir_.path(), "");
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.err.find("plxview id FILE..."), std::string::npos) << none.err;
  ProcessResult help = RunPlxview(dir_.path(), "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("plxview id FILE..."), std::string::npos);
  ProcessResult bad = RunPlxview(dir_.path(), "frobnicate");
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("unknown command 'frobnicate'"), std::string::npos);
  // A command without files is a usage error, status 1, unlike status 2 for files that cannot be
  // opened.
  EXPECT_EQ(RunPlxview(dir_.path(), "id").status, 1);
}

}  // namespace
