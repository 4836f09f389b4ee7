// A run of characters given with _SOPUTSTRING builds exactly what the same characters given
// one by one with _SOPUTCHAR build: the chunks, their entries (the character counts at the
// chunk's start, end and paragraph start among them), the section records, and every rebuild,
// also of a continued chunk whose first part is skipped.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>

#include "chunk_cap.h"
#include "fixture.h"
#include "restart_equivalence.h"

namespace {

// The same script with each run of text given character by character.
std::string OneByOne(const std::string& script) {
  std::istringstream in(script);
  std::string line, out;
  while (std::getline(in, line)) out += (line.rfind("text ", 0) == 0 ? "chars " + line.substr(5) : line) + "\n";
  return out;
}

// A section's record with its handles taken out: two documents have handles of their own.
std::vector<BYTE> SectionBytes(CHSECTIONINFO s) {
  s.chunkTable = s.hdrBlock = s.fontTable = 0;
  if (s.type == CHSEC_WP) s.hdr.wp.tableData = s.hdr.wp.tableIndex = 0;
  s.graphics = 0;
  std::vector<BYTE> b(sizeof s);
  memcpy(b.data(), &s, sizeof s);
  return b;
}

std::vector<BYTE> EntryBytes(const CHCHUNKENTRY& e) {
  std::vector<BYTE> b(sizeof e);
  memcpy(b.data(), &e, sizeof e);
  return b;
}

std::vector<std::vector<BYTE>> RecordBytes(const ReaderHost& host, int section) {
  SectionRecords r = TakeSectionRecords(host, section);
  return {r.fonts.bytes, r.headers.bytes, r.tableData.bytes, r.tableIndex.bytes, r.graphics.bytes};
}

struct Built {
  std::vector<std::vector<BYTE>> sections, entries, chunks, rebuilt;
  std::vector<std::vector<std::vector<BYTE>>> records;
};

Built Build(const std::string& script) {
  ScriptDoc doc(script);
  EXPECT_TRUE(doc->ok());
  Built b;
  doc->ReadAll();
  for (int s = 0; s < doc->SectionCount(); s++) {
    b.sections.push_back(SectionBytes(doc->Section(s)));
    b.records.push_back(RecordBytes(doc.host(), s));
    for (int c = 0; c <= doc->Section(s).lastChunk; c++) {
      b.entries.push_back(EntryBytes(doc->Entry(s, c)));
      b.chunks.push_back(doc->Chunk(s, c));
    }
  }
  // Every chunk rebuilt on its own, last first: a continued one skips what earlier ones hold.
  doc->EvictAll();
  for (int s = doc->SectionCount(); s-- > 0;)
    for (int c = doc->Section(s).lastChunk; c >= 0; c--) {
      b.rebuilt.push_back(doc->Chunk(s, c));
      doc->EvictAll();
    }
  return b;
}

void ExpectSameAsOneByOne(const std::string& script, const char* what) {
  SCOPED_TRACE(what);
  Built runs = Build(script), chars = Build(OneByOne(script));
  ASSERT_EQ(runs.chunks.size(), chars.chunks.size());
  EXPECT_GT(runs.chunks.size(), 1u);
  EXPECT_EQ(runs.sections, chars.sections);
  EXPECT_EQ(runs.records, chars.records);
  for (size_t i = 0; i < runs.chunks.size(); i++) {
    EXPECT_EQ(runs.entries[i], chars.entries[i]) << "entry " << i;
    EXPECT_EQ(runs.chunks[i], chars.chunks[i]) << "chunk " << i << "\n" << DumpWpChunk(runs.chunks[i]);
    EXPECT_EQ(runs.rebuilt[i], chars.rebuilt[i]) << "rebuild " << i;
    EXPECT_EQ(runs.rebuilt[i], runs.chunks[runs.chunks.size() - 1 - i]) << "rebuild " << i;
  }
}

std::string Letters(size_t n, size_t from = 0) {
  std::string s;
  for (size_t i = 0; i < n; i++) s += static_cast<char>('a' + (from + i) % 26);
  return s;
}

// A paragraph of n characters given in runs of `piece`, with an attribute (an uncounted call)
// between runs now and then.
std::string Pieces(size_t n, size_t piece, bool attrs) {
  std::string s;
  for (size_t at = 0, k = 0; at < n; at += piece, k++) {
    s += "text " + Letters(std::min(piece, n - at), at) + "\n";
    if (attrs && k % 3 == 1) s += "attr 2 " + std::to_string(k % 2) + "\n";
  }
  return s;
}

// Bytes that take a token of their own (\xNN as the script writes them) right where the
// chunk's limit falls: the token no longer fits where one more plain character would.
std::string TokensAtTheLimit(const std::string& specials) {
  std::string s;
  for (int n = CH_CHUNKLIMIT - CH_OPENINGTOKENSIZE - 6; n <= CH_CHUNKLIMIT - CH_OPENINGTOKENSIZE + 1; n++)
    s += "text " + Letters(size_t(n)) + specials + Letters(40) + "\npara\n";
  return s;
}

// Runs of every length, each byte 32 to 255 (now and then one that needs a token of its own)
// anywhere in them, in paragraphs longer and shorter than a chunk.
std::string RandomRuns(uint32_t seed) {
  std::mt19937 rng(seed);
  std::string s;
  for (int para = 0; para < 12; para++) {
    int runs = 1 + rng() % (para % 3 == 0 ? 400 : 20);
    for (int r = 0; r < runs; r++) {
      s += "text ";
      for (int n = rng() % 60; n > 0; n--) {
        int c = rng() % 8 ? 'a' + rng() % 26 : 32 + rng() % 224;
        char hex[8];
        snprintf(hex, sizeof hex, "\\x%02x", c);
        s += std::isalnum(c) ? std::string(1, static_cast<char>(c)) : std::string(hex);
      }
      s += "\n";
    }
    s += "para\n";
  }
  return s + "eof";
}

TEST(ChunkerPutString, RunsGiveWhatTheirCharactersGive) {
  const struct {
    const char* what;
    std::string script;
  } cases[] = {
      {"a run across a chunk's end, cut at the paragraph before it",
       "type 0\ntext " + Letters(2000) + "\npara\ntext " + Letters(1500) + "\npara\ntext " + Letters(1000) +
           "\npara\neof"},
      {"one run longer than a chunk, going on in continued chunks",
       "type 0\ntext " + Letters(10000) + "\npara\ntext " + Letters(30) + "\neof"},
      {"runs across continued chunks, with uncounted calls between them",
       "type 0\n" + Pieces(13000, 997, true) + "para\n" + Pieces(9000, 3890, false) + "para\neof"},
      {"a run that ends exactly at a continued chunk's start",
       "type 0\ntext " + Letters(CH_CHUNKLIMIT - CH_OPENINGTOKENSIZE) + "\ntext " + Letters(CH_CHUNKLIMIT) +
           "\ntext " + Letters(500) + "\npara\neof"},
      {"ANSI 0xFF and unmapped characters at the chunk's limit",
       "charset 3\ntype 0\n" + TokensAtTheLimit("\\xff\\x00") + "text \\xff\\xe9\\x00" + Letters(9000) + "\\xff\npara\neof"},
      {"Macintosh characters with no ANSI form and one that becomes 0xFF",
       "charset 2\ntype 0\n" + TokensAtTheLimit("\\xd8\\xd7\\x8e") + "text " + Letters(5000) + "\\xd7\\xd8" +
           Letters(5000) + "\npara\neof"},
      {"DOS characters translated one by one",
       "charset 1\ntype 0\ntext " + Letters(3000) + "\\x82\\x9c\\xb3\\xe1" + Letters(3000) + "\\x98\\xff\npara\neof"},
  };
  for (const auto& c : cases) ExpectSameAsOneByOne(c.script, c.what);
  for (int charset : {1, 2, 3})
    for (uint32_t seed = 1; seed <= 3; seed++)
      ExpectSameAsOneByOne("charset " + std::to_string(charset) + "\ntype 0\n" + RandomRuns(seed + 10 * charset),
                           "random runs");
}

TEST(ChunkerPutString, TheChunkCapInTheMiddleOfARun) {
  ScopedChunkCap cap(2);
  ExpectSameAsOneByOne("type 0\ntext " + Letters(12000) + "\npara\ntext more\neof", "cap");
}

// The chunker bails out inside a run when the chunk cannot go on in a new buffer: what was
// built up to there is the same as with the characters one by one.
TEST(ChunkerPutString, ABailOutInTheMiddleOfARun) {
  const std::string script = "type 0\ntext " + Letters(3000) + "\npara\ntext " + Letters(10000) + "\npara\neof";
  struct After {
    int code = 0;
    std::vector<BYTE> section, entry0, entry1, entry2;
  };
  auto run = [](const std::string& s) {
    After a;
    ScriptDoc doc(s);
    EXPECT_TRUE(doc->ok());
    std::vector<HGLOBAL> taken;
    while (HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 1)) taken.push_back(h);
    a.code = BailCode([&] { doc->ReadAll(); });
    for (HGLOBAL h : taken) GlobalFree(h);
    a.section = SectionBytes(doc->Section(0));
    a.entry0 = EntryBytes(doc->Entry(0, 0));
    a.entry1 = EntryBytes(doc->Entry(0, 1));
    // The bail-out came when the second paragraph's first chunk was full and had to go on.
    EXPECT_EQ(doc->Section(0).lastChunk, 2);
    EXPECT_EQ(doc->Entry(0, 1).u.wp.startCount, 3001);
    EXPECT_EQ(doc->Entry(0, 2).u.wp.startCount, 3001 + CH_CHUNKLIMIT - CH_OPENINGTOKENSIZE);
    EXPECT_TRUE(doc->Entry(0, 2).flags2 & CHCF_CONTINUED);
    a.entry2 = EntryBytes(doc->Entry(0, 2));
    return a;
  };
  After runs = run(script), chars = run(OneByOne(script));
  EXPECT_EQ(runs.code, UTBAIL_NOMEMORY);
  EXPECT_EQ(runs.code, chars.code);
  EXPECT_EQ(runs.section, chars.section);
  EXPECT_EQ(runs.entry0, chars.entry0);
  EXPECT_EQ(runs.entry1, chars.entry1);
  EXPECT_EQ(runs.entry2, chars.entry2);
}

}  // namespace
