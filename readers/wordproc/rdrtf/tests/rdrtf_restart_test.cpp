// The RTF reader through the real chunker: every chunk, evicted and rebuilt from its own spot
// last to first, equals its first build byte for byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bytebuilder.h"
#include "percharacter.h"
#include "reader_host.h"
#include "restart_equivalence.h"
#include "test_env.h"

namespace {

constexpr int16_t kRtf = 1028;

// A document of many chunks: paragraphs in nested groups, formatting that changes along the
// way (margins, tabs, indents, fonts), escapes of every kind, skipped destinations, a table,
// groups deeper than the stack, and one paragraph far longer than a chunk.
std::string LongDocument() {
  std::string d =
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Tms Rmn;}{\\f1\\fswiss Arial;}{\\f2\\fmodern Courier;}}"
      "{\\colortbl;\\red255\\green0\\blue0;}{\\stylesheet{\\s0 Normal;}}{\\info{\\title Long}}\n";
  for (int i = 0; i < 400; ++i) {
    std::string n = std::to_string(i);
    if (i % 50 == 0) d += "\\margl" + std::to_string(1000 + i) + "\\margr" + std::to_string(1200 + i) + " ";
    if (i % 7 == 0) d += "\\pard\\tqr\\tldot\\tx" + std::to_string(4000 + i) + "\\tx" + std::to_string(6000 + i) + " ";
    if (i % 11 == 0) d += "\\qc\\li" + n + "\\fi-" + std::to_string(i % 300) + "\\sl-" + std::to_string(200 + i) + " ";
    d += "{\\f" + std::to_string(i % 3) + "\\fs" + std::to_string(16 + i % 20) + (i % 2 ? "\\b " : "\\i\\ul ");
    d += "Paragraph " + n + " \\'e9\\'7b\\'7d\\'5c \\{\\}\\\\ \\~x\\_y\\-z\\tab t";
    if (i % 13 == 0) d += "{\\footnote note " + n + "}{\\*\\bkmkstart b" + n + "}";
    if (i % 17 == 0) d += std::string(40, '{') + "\\scaps deep" + std::string(40, '}');
    d += "\\par}\n";
    if (i % 29 == 0) d += "\\trowd\\cellx1000\\cellx2000\\intbl a\\cell b\\cell\\row\n";
  }
  d += "{\\b ";
  for (int i = 0; i < 900; ++i) d += "word" + std::to_string(i) + (i % 37 ? " " : "\\line ");
  d += "\\par}end\\par}";
  return d;
}

RestartReport Check(const std::string& bytes) {
  ScopedTempDir dir;
  std::string path = ByteBuilder().Str(bytes).WriteFile(dir.path(), "DOC.RTF");
  RestartReport r;
  {
    ReaderHost host(PLX_BIN_DIR "/RDRTF.DLL", path, kRtf);
    EXPECT_TRUE(host.ok());
    if (host.ok()) r = CheckRestartEquivalence(host);
  }
  return r;
}

TEST(RdRtfRestart, LongDocumentRebuildsByteForByte) {
  RestartReport r = Check(LongDocument());
  EXPECT_EQ(r.sections, 1);
  EXPECT_GT(r.chunks, 10);
  EXPECT_TRUE(r.mismatches.empty()) << r.mismatches.front();
}

TEST(RdRtfRestart, ChunksCutRightAfterControlWordsRebuildByteForByte) {
  // Every paragraph ends with a word whose ending byte is text, so chunks begin at such a byte;
  // a long paragraph of such words makes the cuts fall among them too.
  std::string d = "{\\rtf1\\ansi{\\fonttbl{\\f0\\froman\\fcharset0\\fprq2{\\*\\panose 02020603050405020304}Times;}}\n";
  for (int i = 0; i < 500; ++i)
    d += "Price\\b: " + std::to_string(i) + "\\b0. caf\\u233?\\i;x\\i0, done\\par" + (i % 2 ? "." : "!");
  for (int i = 0; i < 2000; ++i) d += "w\\b" + std::string(1, "?;:.,!"[i % 6]) + "\\b0" + std::string(1, "?;:.,!"[i % 5]);
  d += "\\par}";
  RestartReport r = Check(d);
  EXPECT_GT(r.chunks, 10);
  EXPECT_TRUE(r.mismatches.empty()) << r.mismatches.front();
}

TEST(RdRtfRestart, RunsBuildTheChunksOfOneCallPerCharacter) {
  // Long runs that cross chunk ends, continued chunks, hard pages and the byte after a word.
  std::string d = LongDocument();
  d.insert(d.size() - 1, "\\pard " + std::string(9000, 'r') + "\\page after the page\\par "
                         "Price\\b: 1\\b0. caf\\u233?\\i;x\\i0\tdone\r\nnext\\par ");
  ScopedTempDir dir;
  std::string path = ByteBuilder().Str(d).WriteFile(dir.path(), "RUNS.RTF");
  RunsReport r = CompareRunsWithCharacters(PLX_BIN_DIR "/RDRTF.DLL", path, kRtf);
  EXPECT_GT(r.chunks, 12);
  EXPECT_EQ(r.problems, "");
}

TEST(RdRtfRestart, SampleRebuildsByteForByte) {
  std::string bytes = ReadSampleBytes("testRTF.rtf");
  if (bytes.empty()) GTEST_SKIP() << "sample absent: " << SamplePath("testRTF.rtf");
  RestartReport r = Check(bytes);
  EXPECT_GE(r.chunks, 1);
  EXPECT_TRUE(r.mismatches.empty()) << r.mismatches.front();
}

TEST(RdRtfRestart, RepeatedSampleRebuildsByteForByte) {
  // The sample, font table and all, as 30 groups of one document: many chunks, and a font table
  // read again in every one of them.
  std::string bytes = ReadSampleBytes("testRTF.rtf");
  if (bytes.empty()) GTEST_SKIP() << "sample absent: " << SamplePath("testRTF.rtf");
  size_t open = bytes.find('{'), close = bytes.rfind('}');
  ASSERT_TRUE(open != std::string::npos && close != std::string::npos && open < close);
  std::string inner = bytes.substr(open + 1, close - open - 1);
  std::string doc = "{";
  for (int i = 0; i < 30; ++i) doc += (i ? "{" : "") + inner + (i ? "}" : "");
  doc += "}";
  RestartReport r = Check(doc);
  EXPECT_GT(r.chunks, 5);
  EXPECT_TRUE(r.mismatches.empty()) << r.mismatches.front();
}

}  // namespace
