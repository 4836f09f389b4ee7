// The SmartWare reader through the real chunker: every chunk, evicted and rebuilt from its own
// spot last to first in a fresh instance, equals its first build byte for byte; the rulers
// defined before a chunk are read again.
#include <gtest/gtest.h>

#include <string>

#include "doc_restart.h"
#include "smtbuilder.h"
#include "test_env.h"

namespace {

TEST(RdSmtRestart, LongDocumentRebuildsByteForByte) {
  ScopedTempDir dir;
  using S = SmtDoc;
  const std::string Z = S::Z();
  SmtDoc doc;
  doc.Font(11, 120, 0, "Courier").Font(12, 100, 0x0400, "Bold");
  std::string body;
  for (int i = 0; i < 700; ++i) {
    if (i % 9 == 0) body += S::Ruler({{1, uint16_t(720 + 144 * (i % 13))}, {2, 4320}});
    body += "Some words" + S::Tab() + "of text" + Z;
    if (i % 3 == 0) body += S::FontChange(1) + "bold" + S::FontChange(0) + Z;
    if (i % 11 == 0) body += S::SelectRuler(uint16_t(1 + i % 50)) + S::Tab() + "again" + Z;
    if (i % 40 == 0) body += S::Page("Header %P" + Z, "Footer" + Z) + S::Layout(144, 1440, 9000, i % 4) + "page" + Z;
  }
  doc.Body(body + "\xEE");
  ExpectDocumentRebuilds(PLX_BIN_DIR "/rdsmt.so", doc.WriteFile(dir.path(), "LONG.SMT"), 1010);
}

}  // namespace
