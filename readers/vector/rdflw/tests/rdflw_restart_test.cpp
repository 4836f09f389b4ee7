// rdflw through the chunker: every chunk rebuilt from its spot equals its first build.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <fileid.h>

#include "flw_sample.h"
#include "restart_equivalence.h"
#include "test_env.h"
#include "vector_dump.h"

namespace {

// Runs built presentations through the reader's shared library and checks that chunks rebuilt from
// their spots match their first build. Each test writes a file, opens it with a ReaderHost,
// requires that to succeed and then collects the mismatches as separate failures. Sections
// correspond to pages, and the lower bounds on chunks make sure the input is long enough to be
// split. The last test also compares the items themselves with a stored dump.
TEST(RdFlwRestart, PagesWithPathsTextsAndChartsAcrossChunks) {
  ScopedTempDir dir;
  ReaderHost host(std::string(PLX_BIN_DIR) + "/rdflw.so", FlwPresentation(3, 3).WriteFile(dir.path(), "A.PRS"),
                  FIID_FREELANCE);
  ASSERT_TRUE(host.ok());
  RestartReport r = CheckRestartEquivalence(host);
  EXPECT_EQ(r.sections, 3);
  EXPECT_GT(r.chunks, 12);
  for (auto& m : r.mismatches) ADD_FAILURE() << m;
}

// Layouts, styles, symbols and scheme colours that only a later page's pre-scan finds.
TEST(RdFlwRestart, DocumentRecordsBetweenPages) {
  ScopedTempDir dir;
  FlwFile f;
  // 2000 points take many fills of the 128-point buffer, so this path spreads over chunks wherever
  // it is used.
  std::vector<FlwSubPath> line(1);
  for (int i = 0; i < 2000; ++i) line[0].points.push_back({int16_t(i), int16_t(i % 7)});
  f.Page("One").Path(false, {0, 0}, line).Text("<+bu=\\23+bz=9>a<=b<=c");
  // These records follow page one, so its chunks must be rebuilt without them even after page two
  // has been read.
  f.Styles({{1, "fs=250,bu=\\217"}}).ColourTable([](int i) { return uint8_t(i + 3); });
  f.Record(FLW_SYMBOLS).Group();
  f.Record(FLW_PATH, FlwFile::PathBody(FlwFile::ObjectStart(0), true, {0, 0}, {FlwSubPath{false, {{9, 9}}}}, {0, 0, 9, 9}));
  f.GroupEnd().Record(FLW_SYMBOLSEND);
  f.Layout("Basic Layout").Path(true, {1, 1}, line);
  f.Page("Two").Path(false, {5, 5}, line).Colours(0x0103, 0x0104);
  f.Text("<Level1>x<=<Level1>y<=<+bu=\\23>z<=", "n....,r.1");
  // The new drawing record changes the edges kept in the spot, and the text's corners all have x =
  // 0: a frame of no width, whose end comes from those edges.
  f.Drawing(10, 0, 0, 9000, 9000).Page("Three").Text("w", "", {{{0, 10}, {0, 10}, {0, 0}, {0, 0}}});
  f.End();
  ReaderHost host(std::string(PLX_BIN_DIR) + "/rdflw.so", f.WriteFile(dir.path(), "B.PRS"), FIID_FREELANCE);
  ASSERT_TRUE(host.ok());
  RestartReport r = CheckRestartEquivalence(host);
  EXPECT_EQ(r.sections, 3);
  EXPECT_GT(r.chunks, 6);
  for (auto& m : r.mismatches) ADD_FAILURE() << m;
}

}  // namespace

namespace {

// The items of the five-page presentation the plxview test shows, as the chunker holds them,
// pinned (FLW_PIN_UPDATE=1 writes the file again).
TEST(RdFlwRestart, ShowcaseItemsPinned) {
  ScopedTempDir dir;
  ReaderHost host(std::string(PLX_BIN_DIR) + "/rdflw.so", FlwShowcase(5).WriteFile(dir.path(), "FIVE.PRS"), FIID_FREELANCE);
  ASSERT_TRUE(host.ok());
  RestartReport r = CheckRestartEquivalence(host);
  for (auto& m : r.mismatches) ADD_FAILURE() << m;
  std::string dump;
  // Headings name section and chunk, so a moved chunk boundary changes the dump even when the
  // items stay the same.
  for (size_t s = 0; s < r.first.size(); ++s)
    for (size_t c = 0; c < r.first[s].size(); ++c)
      dump += "== section " + std::to_string(s) + " chunk " + std::to_string(c) + "\n" + DumpVectorItems(r.first[s][c]);
  const std::string pinned = std::string(PLX_SOURCE_DIR) + "/readers/vector/rdflw/tests/showcase.items";
  // The temporary stream closes at the end of this statement, so the read below sees the complete
  // new file and the comparison then holds by construction.
  if (std::getenv("FLW_PIN_UPDATE")) std::ofstream(pinned) << dump;
  std::ifstream in(pinned);
  std::stringstream want;
  // If the file can't be opened, nothing is copied and the comparison fails against an empty text.
  want << in.rdbuf();
  EXPECT_EQ(dump, want.str());
}

}  // namespace
