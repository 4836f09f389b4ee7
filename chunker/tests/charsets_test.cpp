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
  char oem[2] = {'\x82', 0}, ansi[2] = {};
  OemToAnsiBuff(oem, ansi, 1);
  EXPECT_EQ(FirstChunk(VWCHARSET_PC, "\x82"), std::vector<BYTE>{static_cast<BYTE>(ansi[0])});
  EXPECT_EQ(FirstChunk(7, "\x82"), std::vector<BYTE>{static_cast<BYTE>(ansi[0])});  // unknown sets too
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
