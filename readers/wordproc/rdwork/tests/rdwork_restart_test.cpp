// The Works reader through the real chunker: every chunk, evicted and rebuilt from its own spot
// last to first, equals its first build byte for byte, pictures near chunk ends included.
#include <gtest/gtest.h>

#include <string>

#include <fileid.h>

#include "doc_restart.h"
#include "mswbuilder.h"
#include "test_env.h"

namespace {

TEST(RdWorkRestart, LongDocumentWithPicturesRebuildsByteForByte) {
  ScopedTempDir dir;
  WorksDoc w;
  w.Font(0, 0x20, "Arial").Font(1, 0x10, "Times New Roman");
  for (int i = 0; i < 300; ++i) {
    w.Chars(i % 2 ? MswBytes(WorksChars().Bold().Font(1)) : MswBytes{});
    w.Para(i % 3 ? MswBytes(WorksPara().Left(int16_t(10 * i)).Tabs({{720, 1}})) : MswBytes{});
    w.Text("Works paragraph " + std::to_string(i) + " with enough words to fill the chunks.\r\n");
    if (i % 25 == 12) w.Picture(1440, 1440, 1440, 1440, i % 2 ? WorksDoc::OleData() : WorksDoc::MetafileData()).Text("\r\n");
  }
  ExpectDocumentRebuilds(PLX_BIN_DIR "/RDWORK.DLL", w.WriteFile(dir.path(), "LONG.WPS"), FIID_WINWORKSWP);
}

}  // namespace
