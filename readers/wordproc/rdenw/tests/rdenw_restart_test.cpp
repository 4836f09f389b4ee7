// The Enable reader through the real chunker: every chunk, evicted and rebuilt from its own spot
// last to first, equals its first build byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "doc_restart.h"
#include "enbuilder.h"
#include "test_env.h"

namespace {

TEST(RdEnwRestart, LongDocumentRebuildsByteForByte) {
  ScopedTempDir dir;
  EnableFile f;
  for (int i = 0; i < 400; ++i) {
    if (i % 50 == 0) f.Ruler(i % 100 ? "L--T--N--R" : "--L-\xF4\x05^--J");
    if (i % 60 == 7) f.Line(0x10, "", 2).Line(0x04, "footer").Line(0x10, "", 2);
    f.Line(0x02, "\xF8\x04" "Words of a paragraph, ").Line(0x04, "line " + std::to_string(i) + std::string("\xF8\x00", 2));
    if (i % 70 == 3) f.Line(0x20, "full width");
  }
  f.End();
  ExpectDocumentRebuilds(PLX_BIN_DIR "/rdenw.so", f.WriteFile(dir.path(), "LONG.WPF"), 1046);
}

}  // namespace
