// The chunker's state, its eight-buffer cache, rebuilds, validation and failures.
#include <cstring>

#include <utils.h>

#include "chunk_builder.h"
#include "fixture.h"

namespace {

// Fetches chunks from scripted documents and tells a cached chunk from a rebuilt one by counting
// wake callbacks. Tests that measure this first read the document, then install CountingWake and
// zero g_wakes, so that only later calls count. Both globals outlive a test, so the counter is
// zeroed before a measurement and g_failWake must be turned off again by the test that sets it.
// Other tests check flushing, bail-out codes and user records.
int g_wakes = 0;
bool g_failWake = false;
HFILE CountingWake(HGLOBAL) {
  g_wakes++;
  // The call is counted before it fails, so g_wakes also includes wakes that bail out.
  if (g_failWake) _UTBAILOUT(UTBAIL_FILECHANGED);
  return 0;
}
void NoSleep(HGLOBAL) {}

// n paragraphs of 3,000 characters: one chunk each.
std::string Paragraphs(int n) {
  std::string s = "type 0\n";
  // The letter identifies the chunk: paragraph 3 is all 'd', so one byte after the opening token
  // shows which chunk came back. Letters repeat from paragraph 26 on.
  for (int i = 0; i < n; i++) s += "text " + std::string(3000, static_cast<char>('a' + i % 26)) + "\npara\n";
  return s + "eof";
}

TEST(ChunkerCache, RebuildAfterTheNinthChunk) {
  ScriptDoc doc(Paragraphs(10));
  doc->ReadAll();
  ASSERT_EQ(doc->Section(0).lastChunk, 9);
  std::vector<BYTE> want = ChunkBuilder().Opening().Text(std::string(3000, 'a')).Para().End().bytes();
  // Eight other chunks fetched since: chunk 0 is the least recently used and has gone.
  for (int c = 1; c <= 9; c++) doc->Chunk(0, c);
  doc->SetSleepAndWake(NoSleep, CountingWake);
  g_wakes = 0;
  EXPECT_EQ(doc->Chunk(0, 0), want);
  EXPECT_EQ(g_wakes, 1);  // it was rebuilt: the reader ran
  g_wakes = 0;
  EXPECT_EQ(doc->Chunk(0, 0), want);
  EXPECT_EQ(g_wakes, 0);  // and is cached now
}

TEST(ChunkerCache, ReadAheadAfterTheEndDoesNotRunTheReader) {
  ScriptDoc doc("type 0\ntext a\neof");
  EXPECT_EQ(doc->Step(), 1);
  doc->SetSleepAndWake(NoSleep, CountingWake);
  g_wakes = 0;
  // Both start at -1 so that the zeros expected below prove that Step wrote them.
  int16_t section = -1, fresh = -1;
  EXPECT_EQ(doc->Step(&section, &fresh), 0);
  EXPECT_EQ(section, 0);
  EXPECT_EQ(fresh, 0);
  EXPECT_EQ(g_wakes, 0);
}

TEST(ChunkerCache, WithEightCachedTheNewChunkStaysInTheWriteBuffer) {
  ScriptDoc doc(Paragraphs(12));
  // Nine steps build chunks 0 to 8. Eight fill the cache, so chunk 8 must be served from where it
  // was written, with the same handle twice and no wake.
  for (int i = 0; i < 9; i++) ASSERT_EQ(doc->Step(), 1);
  doc->SetSleepAndWake(NoSleep, CountingWake);
  g_wakes = 0;
  HGLOBAL h1 = _CHGETCHUNK(0, 8, doc->filter());
  HGLOBAL h2 = _CHGETCHUNK(0, 8, doc->filter());
  EXPECT_NE(h1, 0);
  EXPECT_EQ(h1, h2);
  EXPECT_EQ(g_wakes, 0);
}

TEST(ChunkerCache, FlushFreesTheSectionsBuffers) {
  ScriptDoc doc(Paragraphs(5));
  doc->ReadAll();
  EXPECT_EQ(_CHFLUSHCHUNKS(0, 3, doc->filter()), 3);  // chunks 0, 1, 2
  // A limit of -1 takes what is left: 5 chunks less the 3 already freed gives 2, and a second call
  // finds none.
  EXPECT_EQ(_CHFLUSHCHUNKS(0, -1, doc->filter()), 2);
  EXPECT_EQ(_CHFLUSHCHUNKS(0, -1, doc->filter()), 0);
  EXPECT_EQ(doc->Chunk(0, 4)[CH_OPENINGTOKENSIZE], 'e');
}

TEST(ChunkerCache, DeinitOfNothing) {
  _CHDEINIT(0);
  // GHND zeroes the memory, so this is a filter block in which nothing was ever set up.
  HGLOBAL empty = GlobalAlloc(GHND, sizeof(PLXFILTERBLOCK));
  _CHDEINIT(empty);
  GlobalFree(empty);
}

TEST(ChunkerCache, ImpossibleNumbersBailOut) {
  ScriptDoc doc(Paragraphs(2));
  doc->ReadAll();
  HGLOBAL f = doc->filter();
  // Two paragraphs give chunks 0 and 1, so 2 is the first number out of range.
  EXPECT_EQ(BailCode([&] { _CHGETCHUNK(0, 2, f); }), UTBAIL_GENERAL);
  EXPECT_EQ(BailCode([&] { _CHGETCHUNK(0, -1, f); }), UTBAIL_GENERAL);
  EXPECT_EQ(BailCode([&] { _CHGETCHUNK(1, 0, f); }), UTBAIL_GENERAL);
  CHSECTIONINFO s;
  EXPECT_EQ(BailCode([&] { _CHGETSECINFO(f, 3, &s); }), UTBAIL_GENERAL);
  EXPECT_EQ(BailCode([&] { _CHTOTALCHUNKS(-1, f); }), UTBAIL_GENERAL);
  // The valid ones still work afterwards.
  EXPECT_EQ(_CHTOTALCHUNKS(0, f), 2);
  EXPECT_EQ(doc->Chunk(0, 1)[CH_OPENINGTOKENSIZE], 'b');
}

TEST(ChunkerCache, FailedRebuildLeavesNoFalseHit) {
  ScriptDoc doc(Paragraphs(10));
  doc->ReadAll();
  doc->EvictAll();
  // This fills a buffer with chunk 9 before the failing fetch, and the last check compares against
  // this copy.
  std::vector<BYTE> c9 = doc->Chunk(0, 9);  // rebuilt into a buffer
  doc->SetSleepAndWake(NoSleep, CountingWake);
  g_failWake = true;
  EXPECT_EQ(BailCode([&] { _CHGETCHUNK(0, 3, doc->filter()); }), UTBAIL_FILECHANGED);
  g_failWake = false;
  g_wakes = 0;
  std::vector<BYTE> c3 = doc->Chunk(0, 3);
  EXPECT_EQ(g_wakes, 1);  // rebuilt, not a hit on the buffer the failed fetch took
  EXPECT_EQ(c3[CH_OPENINGTOKENSIZE], 'd');
  EXPECT_EQ(doc->Chunk(0, 9), c9);
}

TEST(ChunkerCache, ASpotTheStoreNeverGaveBailsOut) {
  ScriptDoc doc(Paragraphs(3));
  doc->ReadAll();
  doc->EvictAll();
  CHSECTIONINFO s = doc->Section(0);
  auto* t = static_cast<CHCHUNKENTRY*>(GlobalLock(s.chunkTable));
  ASSERT_TRUE(t);
  // Only chunk 1's entry is spoiled, so chunk 2 must still be rebuilt after the bail-out.
  t[1].spot = 999;
  GlobalUnlock(s.chunkTable);
  EXPECT_EQ(BailCode([&] { _CHGETCHUNK(0, 1, doc->filter()); }), UTBAIL_TEMPFILE);
  EXPECT_EQ(doc->Chunk(0, 2)[CH_OPENINGTOKENSIZE], 'c');
}

TEST(ChunkerCache, ReaderBailOut) {
  ScriptDoc doc("type 0\ntext a\nbail\ntext b\neof");
  EXPECT_EQ(BailCode([&] { doc->Step(); }), UTBAIL_READERABORT);
}

TEST(ChunkerCache, SectionBlocksComeBackWithTheirSection) {
  ScriptDoc doc("type 0\nsecmark\npara\nsection\ntype 0\nsecmark\npara\nsection\ntype 0\nsecmark\neof");
  doc->ReadAll();
  ASSERT_EQ(doc->SectionCount(), 3);
  doc->EvictAll();
  // Section 0 is asked for twice, after section 1 and after section 2, so its blocks must return
  // after another section's were in use.
  for (int s : {1, 0, 2, 0})
    EXPECT_EQ(doc->Chunk(s, 0)[CH_OPENINGTOKENSIZE], 'A' + s) << "section " << s;
}

TEST(ChunkerCache, UserRecords) {
  ScriptDoc doc("type 0\nusersave first\nusersave second\nuserget 1\nuserget 0\nuserget 2\nuserget -1\neof");
  doc->ReadAll();
  // The two saves yield "0" and "1", records 1 and 0 then give "second" and "first", and the
  // numbers 2 and -1, which name no record, give "!" each.
  EXPECT_EQ(doc->Chunk(0, 0), ChunkBuilder().Opening().Text("01secondfirst!!").Eof().End().bytes());
}

}  // namespace
