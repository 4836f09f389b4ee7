// A table row whose last cell the input ends.
#include "fixture.h"

namespace {

TEST(DocviewRows, ACellEndedByTheEndOfInputKeepsItsText) {
  // The cell's run is kept on the row: taking it back would leave "tail" drawn nowhere, since
  // the next line begins after it.
  FakeSection s;
  s.tableStarts.push_back(0);
  s.AddRow(0, 0, 0, 108, SOALIGN_LEFT, 1, {Cell(1440), Cell(1440)}, true);
  ChunkBuilder b;
  b.Opening().TableBegin(0).Text("head").Break(CHBREAK_TABLECELL).Text("tail").Eof().End();
  s.chunks.push_back(b.bytes());
  EngineHost h(600, 200);
  h.Show(s);
  const WPCHUNKLAYOUT& l = h.Layout(0);
  ASSERT_GE(l.lines.size(), 1u);
  const WPLINE& row = l.lines[0];
  EXPECT_TRUE(row.flags & WPLF_ROW);
  EXPECT_TRUE(row.flags & WPLF_PAGEBREAK);
  EXPECT_EQ(row.runCount, 2);
  std::string trace = h.PaintTrace();
  EXPECT_NE(trace.find("head"), std::string::npos) << trace;
  EXPECT_NE(trace.find("tail"), std::string::npos) << trace;
}

}  // namespace
