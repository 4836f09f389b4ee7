// The writers over documents the chunker built from scripted content, and the save as an RTF
// file.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "kit.h"
#include "script_doc.h"
#include "script_reader.h"
#include "test_env.h"

using namespace wrtest;

TEST(WritersDocument, LongTextOverManyChunks) {
  ScriptWriter w;
  w.Text("first").Para().LongText(20000).Para().Text("last").Para().Eof();
  Doc d(w.str());
  ASSERT_GE(d.lastChunk(), 4);
  std::string letters;
  for (size_t i = 0; i < 20000; i++) letters += static_cast<char>('a' + i % 26);
  EXPECT_EQ(d.Text(), "first\r\n" + letters + "\r\nlast\r\n");
  // Chunks that begin inside the long paragraph repeat its formatting, never its text.
  std::string rtf = d.Rtf();
  EXPECT_NE(rtf.find(letters.substr(0, 4000)), std::string::npos);
  EXPECT_NE(rtf.find("last\\par \r\n}"), std::string::npos);
  EXPECT_EQ(d.job.status, WRS_RAN);
}

TEST(WritersDocument, FontsAttributesAndTablesFromTheChunker) {
  Doc d(Lines({"type 0", "fonttable", "font 5 2 Tms Rmn", "font 6 3 Arial", "endfonttable", "fontid 6", "height 24", "text plain ",
               "attr 2 1", "text bold", "attr 2 0", "para", "tbegin", "rowfmt 0 0 0 108 1 2", "cellfmt 1440 0",
               "cellfmt 2000 255", "text a", "cell", "text b", "cell", "row", "tend", "text after", "para", "eof"}));
  std::string rtf = d.Rtf();
  EXPECT_NE(rtf.find("{\\fonttbl\\f0\\froman Tms Rmn;\r\n\\f1\\fswiss Arial;\r\n\\f2\\fnil TmsRmn;\r\n}"), std::string::npos)
      << rtf;
  EXPECT_NE(rtf.find("\\f1 "), std::string::npos);
  EXPECT_NE(rtf.find("\\fs24 plain \\plain \\f1 \\fs24 \\b bold\\plain \\f1 \\fs24 "), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("\\trowd \\trgaph108 \\trql \\trleft0 \\cellx1440 \\clshdng10000 \\cellx3440 "), std::string::npos)
      << rtf;
  EXPECT_NE(rtf.find("a\\cell \r\nb\\cell \r\n\\row \r\n"), std::string::npos) << rtf;
  EXPECT_EQ(d.Text(), "plain bold\r\na\tb\t\r\nafter\r\n");

  EXPECT_TRUE(OpenClipboard(0));
  EmptyClipboard();
  WrWriteWsWin(&d.job, d.Start(), d.End(), WRWS_WSWIN);
  std::string ws = TextOf(Bytes(GetClipboardData(RegisterClipboardFormat("WSWin Text"))));
  CloseClipboard();
  EXPECT_NE(ws.find("<FNArial><PT120>plain <FW700>bold<FW-1>\r\n\r\n"), std::string::npos) << ws;
}

// ---- Save as RTF ------------------------------------------------------------------------------

TEST(WritersSave, WritesTheTextOnly) {
  ScriptWriter w;
  w.LongText(19000).Para().Eof();
  Doc d(w.str());
  std::string path = d.Dir() + "/out.rtf";
  std::string rtf = d.Rtf();
  EXPECT_GT(rtf.size(), 19000u);
  EXPECT_EQ(WrSaveAsRtf(&d.job, d.Start(), d.End(), path.c_str()), WRSAVE_OK);
  std::string file = ReadFile(path);
  EXPECT_EQ(file.size(), rtf.size()) << "no zero byte, no padding";
  EXPECT_EQ(file, rtf);
}

TEST(WritersSave, AFailedWriteRemovesTheFile) {
  ScriptWriter w;
  w.LongText(19000).Para().Eof();
  Doc d(w.str());
  std::string path = d.Dir() + "/out.rtf";
  struct rlimit old;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  if (old.rlim_max != RLIM_INFINITY && old.rlim_max < 12000) GTEST_SKIP() << "file size limit too low already";
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 12000;  // the second piece of 10240 bytes cannot be written whole
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  int r = WrSaveAsRtf(&d.job, d.Start(), d.End(), path.c_str());
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(r, WRSAVE_WRITEFAILED);
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(WritersSave, CreateFailureAndOutOfMemoryMakeNoFile) {
  Doc d(Lines({"text Hi", "para", "eof"}));
  std::string missing = d.Dir() + "/no/such/dir/out.rtf";
  EXPECT_EQ(WrSaveAsRtf(&d.job, d.Start(), d.End(), missing.c_str()), WRSAVE_CREATEFAILED);
  std::string path = d.Dir() + "/out.rtf";
  {
    wrtest::ScopedAllocCeiling ceiling(100);
    EXPECT_EQ(WrSaveAsRtf(&d.job, d.Start(), d.End(), path.c_str()), WRSAVE_NOMEMORY);
  }
  EXPECT_FALSE(std::filesystem::exists(path));
  // A graphic in the document shows no warning on save.
  Boxes boxes;
  Doc g(Lines({"text a", "graphic 0", "para", "eof"}));
  EXPECT_EQ(WrSaveAsRtf(&g.job, g.Start(), g.End(), path.c_str()), WRSAVE_OK);
  EXPECT_TRUE(boxes.shown().empty());
  EXPECT_EQ(ReadFile(path).back(), '}');
}

namespace {

// Takes what a streaming block hands over; refuses once `room` bytes were taken.
struct StringSink : wr::Sink {
  std::string got;
  size_t room = std::string::npos;
  unsigned writes = 0;
  bool Write(const BYTE* p, DWORD n) override {
    if (got.size() + n > room) return false;
    got.append(reinterpret_cast<const char*>(p), n);
    ++writes;
    return true;
  }
};

// The RTF of a document written through a sink with a small threshold: what the sink took and
// the block's rest. The block must stay small whatever the document's size.
std::string Streamed(Doc& d, DWORD threshold, unsigned* writes = nullptr, bool small = true) {
  StringSink sink;
  DWORD length = 0;
  HGLOBAL h = wr::WriteRtfBlock(&d.job, d.Start(), d.End(), &length, &sink, threshold);
  EXPECT_NE(h, HGLOBAL(0));
  if (!h) return {};
  if (small) {
    EXPECT_LE(GlobalSize(h), threshold + 3 * 8192) << "the block grew past the threshold";
  }
  std::string rest = Bytes(h).substr(0, length);
  GlobalFree(h);
  if (writes) *writes = sink.writes;
  return sink.got + rest;
}

}  // namespace

// Streaming changes no byte: random documents (tables, fonts, graphics), long text, and a
// document whose first paragraph's formatting is cut at the close because nothing ends it.
TEST(WritersSave, StreamingWritesTheSameBytes) {
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    RandomScriptOptions o;
    o.paragraphs = 40;
    o.sections = false;
    Doc d(RandomScript(seed, o));
    d.job.options.contents = 0x7F;
    std::string whole = d.Rtf();
    WORD status = d.job.status;
    for (DWORD threshold : {DWORD(1), DWORD(8192), DWORD(20000)}) {
      EXPECT_EQ(Streamed(d, threshold), whole) << seed << " " << threshold;
      EXPECT_EQ(d.job.status, status) << seed;
    }
  }
  ScriptWriter w;
  w.Text("first").Para().LongText(60000).Para().Text("last").Para().Eof();
  Doc longText(w.str());
  unsigned writes = 0;
  EXPECT_EQ(Streamed(longText, 8192, &writes), longText.Rtf());
  EXPECT_GT(writes, 3u) << "the text went out as the block filled";
  ScriptWriter u;
  u.LongText(60000).Eof();
  Doc unended(u.str());
  std::string rtf = unended.Rtf();
  EXPECT_NE(rtf.find("Normal;}}\\pard \\plain "), std::string::npos) << "the first formatting is cut";
  EXPECT_EQ(Streamed(unended, 8192, nullptr, false), rtf);
}

// A sink that fails mid-way fails the block without calling it memory.
TEST(WritersSave, AFailingSinkFailsTheBlock) {
  ScriptWriter w;
  w.Text("first").Para().LongText(60000).Para().Eof();
  Doc d(w.str());
  StringSink sink;
  sink.room = 20000;
  EXPECT_EQ(wr::WriteRtfBlock(&d.job, d.Start(), d.End(), nullptr, &sink, 8192), HGLOBAL(0));
  EXPECT_EQ(d.job.status, WRS_RAN);
  EXPECT_LE(sink.got.size(), 20000u);
}

// A save large enough to stream: the file is the RTF whole, and a write that fails mid-stream
// removes what was written.
TEST(WritersSave, ALargeSaveStreamsAndAFailedWriteRemovesIt) {
  ScriptWriter w;
  for (int i = 0; i < 40; ++i) w.LongText(20000).Para();
  w.Text("end").Para().Eof();
  Doc d(w.str());
  std::string path = d.Dir() + "/big.rtf";
  {
    wrtest::ScopedAllocCeiling ceiling(512 * 1024);  // the block never holds the document whole
    EXPECT_EQ(WrSaveAsRtf(&d.job, d.Start(), d.End(), path.c_str()), WRSAVE_OK);
  }
  std::string rtf = d.Rtf();
  ASSERT_GT(rtf.size(), 700000u);
  EXPECT_EQ(ReadFile(path), rtf);
  std::filesystem::remove(path);
  struct rlimit old;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  if (old.rlim_max != RLIM_INFINITY && old.rlim_max < 400000) GTEST_SKIP() << "file size limit too low already";
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 400000;  // past the first hand-over, short of the whole
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  int r = WrSaveAsRtf(&d.job, d.Start(), d.End(), path.c_str());
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(r, WRSAVE_WRITEFAILED);
  EXPECT_FALSE(std::filesystem::exists(path));
}

// ---- Random documents -------------------------------------------------------------------------

namespace {

std::string ClipText(WRJOB* job, WRPOS a, WRPOS b) {
  EXPECT_TRUE(OpenClipboard(0));
  EmptyClipboard();
  WrWriteText(job, a, b);
  std::string s = TextOf(Bytes(GetClipboardData(CF_TEXT)));
  CloseClipboard();
  return s;
}

}  // namespace

// Every writer over documents of random content (tables, fonts, graphics, long paragraphs,
// sub-documents): each ends its output properly, and plain text cut at a chunk start joins up.
TEST(WritersDocument, RandomDocumentsThroughEveryWriter) {
  unsigned chunks = 0;
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    RandomScriptOptions o;
    o.paragraphs = 25;
    o.sections = false;
    Doc d(RandomScript(seed, o));
    d.job.options.formats = 0x7F;
    d.job.options.contents = 0x7F;
    WORD last = d.lastChunk();
    chunks += last + 1u;
    WRPOS mid{WORD(last / 2), 0};

    std::string rtf = d.Rtf();
    ASSERT_FALSE(rtf.empty()) << seed;
    EXPECT_EQ(rtf.back(), '}') << seed;
    EXPECT_EQ(rtf.rfind("{\\rtf1 ", 0), 0u) << seed;

    std::string whole = ClipText(&d.job, d.Start(), d.End());
    EXPECT_EQ(ClipText(&d.job, d.Start(), mid) + ClipText(&d.job, mid, d.End()), whole) << seed;

    Boxes boxes;
    WrCopy(&d.job, d.End(), d.Start());
    EXPECT_TRUE(OpenClipboard(0));
    std::string ami = Bytes(GetClipboardData(RegisterClipboardFormat("ProWrite Plus Text Format")));
    std::string ws = TextOf(Bytes(GetClipboardData(RegisterClipboardFormat("WSWin Text"))));
    EXPECT_EQ(TextOf(Bytes(GetClipboardData(CF_TEXT))), whole) << seed;
    CloseClipboard();
    ASSERT_GE(ami.size(), 5u) << seed;
    unsigned n = 0;
    for (int i = 4; i >= 1; --i) n = (n << 8) | static_cast<unsigned char>(ami[i]);
    ASSERT_LT(n, ami.size()) << seed;
    EXPECT_EQ(ami[n], '\0') << seed;
    EXPECT_EQ(ami.substr(n - 3, 3), ">\r\n") << seed;
    EXPECT_FALSE(ws.empty()) << seed;
    for (const auto& b : boxes.shown()) EXPECT_EQ(b.caption.rfind("Format: ", 0), 0u);
  }
  EXPECT_GT(chunks, 12u) << "the documents span several chunks";
}
