// Character translation: each reader's own table.
#include "chunk_builder.h"
#include "fixture.h"

namespace {

std::vector<BYTE> FirstChunk(int charset, const std::string& chars) {
  std::string script = "charset " + std::to_string(charset) + "\ntype 0\n";
  for (unsigned char c : chars) script += "char " + std::to_string(c) + "\n";
  ScriptDoc doc(script + "eof");
  doc->ReadAll();
  std::vector<BYTE> c = doc->Chunk(0, 0);
  // Only the text: after the opening token, before the end-of-input break and end token.
  return std::vector<BYTE>(c.begin() + CH_OPENINGTOKENSIZE, c.end() - 5);
}

std::vector<BYTE> Unmapped() { return ChunkBuilder().Special(1, SOSPECIAL_UNMAPPED).bytes(); }

TEST(ChunkerCharsets, Ansi) {
  std::vector<BYTE> want = Unmapped();  // 0
  want.push_back('A');
  want.push_back(0x80);
  auto ff = ChunkBuilder().CharX(1, 0xFF).bytes();
  want.insert(want.end(), ff.begin(), ff.end());
  EXPECT_EQ(FirstChunk(VWCHARSET_ANSI, std::string("\0A\x80\xFF", 4)), want);
}

TEST(ChunkerCharsets, PcGoesThroughTheOemTable) {
  // Code page 437 to Windows ANSI: accented letters, currency, symbols.
  const std::string pc = "A\x80\x81\x82\x84\x94\x9C\xA4\xE1\xF8\xAB\xE6\xFD";
  const std::vector<BYTE> ansi = {'A', 0xC7, 0xFC, 0xE9, 0xE4, 0xF6, 0xA3, 0xF1, 0xDF, 0xB0, 0xBD, 0xB5, 0xB2};
  EXPECT_EQ(FirstChunk(VWCHARSET_PC, pc), ansi);
  EXPECT_EQ(FirstChunk(7, pc), ansi);  // unknown sets too
  // PC 0x98 is ANSI 0xFF, the token escape: a flagged character.
  EXPECT_EQ(FirstChunk(VWCHARSET_PC, "\x98"), ChunkBuilder().CharX(1, 0xFF).bytes());
}

TEST(ChunkerCharsets, Macintosh) {
  EXPECT_EQ(FirstChunk(VWCHARSET_MAC, "\x80\xD2\xD5\xDA\xDB\xE1\xF5\xFB"),
            (std::vector<BYTE>{0xC4, 0x22, 0x27, 0x2F, 0xA4, 0x95, 0xB9, 0xB0}));
  EXPECT_EQ(FirstChunk(VWCHARSET_MAC, "\xCA"), Unmapped());
  EXPECT_EQ(FirstChunk(VWCHARSET_MAC, "\xB0"), Unmapped());  // infinity
  EXPECT_EQ(FirstChunk(VWCHARSET_MAC, "\x1F"), Unmapped());
}

TEST(ChunkerCharsets, Ebcdic) {
  EXPECT_EQ(FirstChunk(VWCHARSET_EBCDIC, "\xC1\x81\xF0\x41\x6A\xAE\xBF\xCA\xE1"),
            (std::vector<BYTE>{'A', 'a', '0', ' ', '|', 0xFE, '=', '-', ' '}));
  EXPECT_EQ(FirstChunk(VWCHARSET_EBCDIC, "\x05"), Unmapped());
  EXPECT_EQ(FirstChunk(VWCHARSET_EBCDIC, "\xB3"), Unmapped());
  EXPECT_EQ(FirstChunk(VWCHARSET_EBCDIC, "\xFF"), Unmapped());
}

TEST(ChunkerCharsets, EachReaderKeepsItsOwnTable) {
  // A second chunker state with another character set must not change how the first one's
  // chunks are rebuilt.
  ScriptDoc ansi("charset 3\ntype 0\nchar 130\neof");
  ansi->ReadAll();
  std::vector<BYTE> first = ansi->Chunk(0, 0);
  ScriptDoc pc("charset 1\ntype 0\nchar 130\neof");
  pc->ReadAll();
  ansi->EvictAll();
  EXPECT_EQ(ansi->Chunk(0, 0), first);
  EXPECT_EQ(first[CH_OPENINGTOKENSIZE], 130);
}

}  // namespace
