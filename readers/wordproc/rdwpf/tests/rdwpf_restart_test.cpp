// The WordPerfect 4.2 reader through the real chunker: every chunk, evicted and rebuilt from its
// own spot last to first, equals its first build byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <fileid.h>

#include "reader_host.h"
#include "restart_equivalence.h"
#include "test_env.h"
#include "wpbuilder.h"

namespace {

TEST(RdWpfRestart, LongDocumentRebuildsByteForByte) {
  ScopedTempDir dir;
  std::string path = Wp42LongDocument(400).WriteFile(dir.path(), "LONG.WP");
  {
    ReaderHost host(PLX_BIN_DIR "/RDWPF.DLL", path, FIID_WP42);
    ASSERT_TRUE(host.ok());
    RestartReport r = CheckRestartEquivalence(host);
    EXPECT_EQ(r.sections, 1);
    EXPECT_GT(r.chunks, 10);
    EXPECT_TRUE(r.mismatches.empty()) << r.mismatches.front();
  }
}

}  // namespace
