// The DisplayWrite reader through the real chunker: every chunk, evicted and rebuilt from its
// own spot last to first, equals its first build byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "dcabuilder.h"
#include "doc_restart.h"
#include "test_env.h"

namespace {

// Builds a long document whose formatting controls recur at different intervals, so that chunks
// begin under many combinations of state, then stores it in 777-byte pieces, seven to an index
// block. A piece is longer than a 512-byte block and is cut without regard to field bounds, so a
// rebuilt chunk must find its place through both the index chain and the blocks.
TEST(RdTxtRestart, LongDocumentOverChainedPiecesRebuildsByteForByte) {
  ScopedTempDir dir;
  DcaDoc doc;
  doc.Field(0xE6, 1, DcaDoc::DwRecord(1440, 10800)).TabFormat({{0, 6}, {4, 21}, {3, 41}});
  for (int i = 0; i < 500; ++i) {
    std::string t = "\xA6\x96\x99\x84\x40\xA2\x40\x40";
    if (i % 3 == 0) t += DcaDoc::Control(0xD1, 0x8A) + "\xC2\xC2" + DcaDoc::Control(0xD1, 0x8E);
    if (i % 5 == 0) t += DcaDoc::Control(0xD1, 0x05, std::string("\x00\x55\x00\x78\x00", 5));
    if (i % 7 == 0) t += "\x39\xC9\x05\xC1";
    if (i % 11 == 0) t += DcaDoc::Control(0xD2, 0x01, std::string(1, '\0') + DcaDoc::Triples({{0, 11}, {0, 31}}));
    if (i % 13 == 0) t += DcaDoc::Control(0xD4, 0x0A, std::string("\x00\x01", 2)) + "\xE4" + DcaDoc::Control(0xD4, 0x0E);
    if (i % 17 == 0) t += DcaDoc::Control(0xD4, 0x05, DcaDoc::DwRecord(int16_t(1440 + i), 10000, 85, 20, 240, 2, 3));
    t += i % 2 ? "\x06" : "\x0D";
    doc.Text(t);
  }
  std::string fields = doc.End().Bytes().String();
  std::vector<size_t> pieces;
  // Rounds up so the tail is covered: 1000 bytes would give two pieces.
  for (size_t at = 0; at < fields.size(); at += 777) pieces.push_back(777);
  DwFile file(fields, 4);
  file.Pieces(pieces).PerIndex(7);
  ExpectDocumentRebuilds(PLX_BIN_DIR "/rdtxt.so", file.WriteFile(dir.path(), "LONG.DW"), 1036);
}

}  // namespace
