// A section that reaches the chunk cap ends with the chunk there, whole and rebuilt alike, and
// reading stops.
#include <gtest/gtest.h>

#include "chunk_cap.h"
#include "fixture.h"

namespace {

TEST(ChunkerCap, SectionEndsAtTheCapAndRebuildsAsFirstBuilt) {
  ScopedChunkCap cap(2);
  ScriptWriter w;
  for (int i = 0; i < 30; i++) w.LongText(700).Para();
  w.Line("section").Text("never read").Para().Eof();
  ScriptDoc doc(w.str());
  ASSERT_TRUE(doc->ok());
  doc->ReadAll();
  EXPECT_EQ(doc->SectionCount(), 1);
  const CHSECTIONINFO s = doc->Section(0);
  EXPECT_EQ(s.lastChunk, 2);
  EXPECT_EQ(s.flags & (CHSF_COMPLETE | CHSF_CUT | CHSF_EMPTY), CHSF_COMPLETE | CHSF_CUT);
  EXPECT_EQ(s.completeChunks, 3);
  std::vector<std::vector<BYTE>> first;
  for (int c = 0; c <= 2; c++) first.push_back(doc->Chunk(0, c));
  // The last chunk is full: it holds what fitted, not an empty tail.
  EXPECT_GT(first[2].size(), size_t(CH_CHUNKSIZE / 2));
  doc->EvictAll();
  for (int c = 0; c <= 2; c++) EXPECT_EQ(doc->Chunk(0, c), first[size_t(c)]) << "chunk " << c;
  int16_t section = -1, isNew = 1;
  EXPECT_EQ(doc->Step(&section, &isNew), 0);
}

}  // namespace
