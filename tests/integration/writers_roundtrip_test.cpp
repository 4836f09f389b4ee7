// The writers' RTF read back by the RTF reader: a scripted document saved as RTF by the
// document engine's writers, then read through the real chunker by rdrtf.
#include <gtest/gtest.h>

#include <string>

#include "chunk_dump.h"
#include "reader_host.h"
#include "script_doc.h"

using namespace wrtest;

TEST(WritersRoundTrip, TheRtfReaderReadsTheTextAndAttributesBack) {
  Doc d(Lines({"text plain ", "attr 2 1", "text bold", "attr 2 0", "text  ", "attr 3 1", "text italic", "attr 3 0",
               "attr 4 1", "text under", "attr 4 0", "para", "align 3", "text caf\\xe9 {x} \\x5c", "para", "eof"}));
  std::string path = d.Dir() + "/DOC.RTF";
  ASSERT_EQ(WrSaveAsRtf(&d.job, d.Start(), d.End(), path.c_str()), WRSAVE_OK);

  ReaderHost back(PLX_BIN_DIR "/RDRTF.DLL", path, 1028);
  ASSERT_TRUE(back.ok()) << ReadFile(path);
  back.ReadAll();
  std::string dump;
  for (int c = 0; c <= back.Section(0).lastChunk; ++c) dump += DumpWpChunk(back.Chunk(0, c));
  auto before = [&](const std::string& a, const std::string& b) {
    size_t i = dump.find(a);
    return i != std::string::npos && dump.find(b, i) != std::string::npos;
  };
  EXPECT_TRUE(before("TEXT plain", "ATTR 2 1")) << dump;
  EXPECT_TRUE(before("ATTR 2 1", "TEXT bold")) << dump;
  EXPECT_TRUE(before("TEXT bold", "ATTR 3 1")) << dump;
  EXPECT_TRUE(before("ATTR 3 1", "TEXT italic")) << dump;
  EXPECT_TRUE(before("ATTR 4 1", "TEXT under")) << dump;
  EXPECT_TRUE(before("BREAK PARA", "ALIGN 3")) << dump;
  EXPECT_NE(dump.find("caf\xe9 {x} \\"), std::string::npos) << dump;
}
