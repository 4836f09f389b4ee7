// The PFS reader through the real chunker: every chunk, evicted and rebuilt from its own spot
// last to first, equals its first build byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "doc_restart.h"
#include "pfsbuilder.h"
#include "test_env.h"

namespace {

TEST(RdPfsRestart, LongDocumentsRebuildByteForByte) {
  ScopedTempDir dir;
  for (PfsDoc::Variant v : {PfsDoc::kWriteB, PfsDoc::kPro1, PfsDoc::kFirstChoice2}) {
    PfsDoc doc(v);
    doc.Line(0, "Header one").Line(1, "Header two").Line(3, "Footer").Attrs(0x02, 0x01).Tabs({{10, false}, {20, true}});
    std::string text = v == PfsDoc::kPro1 ? "" : "\r";
    for (int i = 0; i < 500; ++i) {
      std::string words = std::string(size_t(i % 3) * 2, ' ') + "paragraph " + std::to_string(i) +
                          " \xE1\x02" "b with words enough *N* to wrap";
      if (v == PfsDoc::kPro1) text += std::string(1, char(i % 2)) + words;
      else text += words + "\r" + std::string(30, 'z') + "\r";
    }
    doc.Text(text + "\x0E");
    ExpectDocumentRebuilds(PLX_BIN_DIR "/rdpfs.so", doc.WriteFile(dir.path(), "LONG.PFS"), 1013);
  }
}

}  // namespace
