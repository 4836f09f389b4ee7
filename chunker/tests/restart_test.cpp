// Every chunk rebuilt from its spot equals its first build.
#include "fixture.h"
#include "restart_equivalence.h"

namespace {

// ASSERT_TRUE returns only from this helper, so a caller's loop still goes on to its next seed.
// The test on r.chunks keeps a script that yields no chunks from passing merely because nothing
// was compared.
void ExpectEquivalent(const std::string& script, const std::string& variant = "") {
  ScriptDoc doc(script, variant);
  ASSERT_TRUE(doc->ok());
  RestartReport r = CheckRestartEquivalence(doc.host());
  EXPECT_GT(r.chunks, 0);
  for (const std::string& m : r.mismatches) ADD_FAILURE() << m;
}

class ChunkerRandomScripts : public ::testing::TestWithParam<uint32_t> {};

TEST_P(ChunkerRandomScripts, RebuildsEqualFirstBuild) {
  RandomScriptOptions o;
  o.paragraphs = 80;
  ExpectEquivalent(RandomScript(GetParam(), o));
}

// Range leaves out its end value, so the seeds run from 1 to 40.
INSTANTIATE_TEST_SUITE_P(Seeds, ChunkerRandomScripts, ::testing::Range<uint32_t>(1, 41));

TEST(ChunkerRestart, LongParagraphsOnly) {
  RandomScriptOptions o;
  o.tables = o.subdocs = o.sections = false;
  // This limit is far above the size of one chunk, so a paragraph can run over several chunks and
  // a rebuild can start inside it.
  o.maxParagraph = 20000;
  for (uint32_t seed = 100; seed < 110; seed++) ExpectEquivalent(RandomScript(seed, o));
}

TEST(ChunkerRestart, TablesOnly) {
  RandomScriptOptions o;
  o.subdocs = o.sections = o.fonts = o.graphics = false;
  for (uint32_t seed = 200; seed < 210; seed++) ExpectEquivalent(RandomScript(seed, o));
}

TEST(ChunkerRestart, SpotsInTheTemporaryFile) {
  ExpectEquivalent(RandomScript(7), "wide");
  ExpectEquivalent(RandomScript(8), "huge");
}

}  // namespace
