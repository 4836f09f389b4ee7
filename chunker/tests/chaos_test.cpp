// Readers that misbehave: any content call in any order, with any arguments. The chunker must
// neither crash nor write past a chunk, and rebuilds must still equal first builds.
#include <random>

#include "fixture.h"
#include "restart_equivalence.h"

// Builds a random script from a seed, and the test below plays 500 of them through the chunker.
// Operations are drawn with no regard to nesting or order, so an end may come without its start.
// Each document then goes through the restart check, whose mismatches are reported with the seed,
// and its first-built chunks are measured against the chunk size.
std::string ChaosScript(uint32_t seed) {
  std::mt19937 rng(seed);
  // Both bounds are inclusive, so n(0, 5) can give 5.
  auto n = [&](int lo, int hi) { return std::to_string(std::uniform_int_distribution<int>(lo, hi)(rng)); };
  static const char* ops[] = {"text", "chars", "char", "charx", "special", "attr", "height", "tag", "endtag",
                              "fontid", "fontname", "align", "indents", "spacing", "margins", "tabs", "tab",
                              "endtabs", "tbegin", "tend", "rowfmt", "cellfmt", "graphic", "para", "cell",
                              "row", "subdoc", "endsub", "break", "secmark", "userget", "section"};
  std::string s = "charset " + n(0, 5) + "\ntype 0\n";
  int events = std::uniform_int_distribution<int>(1, 3000)(rng);
  for (int i = 0; i < events; i++) {
    std::string op = ops[rng() % (sizeof ops / sizeof *ops)];
    // Text may be empty or, at up to 5000 characters, too long for one chunk. Operations without a
    // branch of their own get four numbers from -2 to 300, which takes in negatives and values
    // above a byte.
    if (op == "text") s += "text " + std::string(std::uniform_int_distribution<int>(0, 5000)(rng), 'q');
    else if (op == "chars") s += op + " abc";
    else if (op == "fontname") s += "fontname " + n(0, 9) + " F" + n(0, 3);
    else if (op == "section") s += "section\ntype " + n(0, 7);
    else if (op == "break") s += "break " + n(-3, 25);
    else if (op == "graphic") s += "graphic 1500 " + n(0, 2000);
    else if (op == "rowfmt") s += "rowfmt " + n(-100, 100) + " 0 0 0 0 " + n(0, 3000);
    else s += op + " " + n(-2, 300) + " " + n(-2, 300) + " " + n(-2, 300) + " " + n(-2, 300);
    s += "\n";
  }
  // About half the scripts stop without an eof line, so running out of input is tried too.
  if (rng() % 2) s += "eof\n";
  return s;
}

namespace {

TEST(ChunkerChaos, AnyCallsInAnyOrder) {
  for (uint32_t seed = 1; seed <= 500; seed++) {
    ScriptDoc doc(ChaosScript(seed));
    ASSERT_TRUE(doc->ok());
    // The report keeps the chunks as first built, by section and chunk, which is what the size
    // check below walks through.
    RestartReport r = CheckRestartEquivalence(doc.host(), 100000);
    for (auto& m : r.mismatches) ADD_FAILURE() << "seed " << seed << ": " << m;
    for (int s = 0; s < r.sections; s++)
      for (size_t c = 0; c < r.first[s].size(); c++) EXPECT_LE(r.first[s][c].size(), size_t{CH_CHUNKSIZE});
  }
}

}  // namespace
