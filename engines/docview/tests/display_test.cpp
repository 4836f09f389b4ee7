// The display: set-up, the protocol answers, scrolling, keys, tables, painting, and a real
// document read by the plain-text reader.
#include <cstring>
#include <filesystem>
#include <fstream>

#include "fixture.h"
#include "test_env.h"

namespace {

// n paragraphs of one short line each per chunk.
FakeSection Lines(int chunks, int linesPerChunk) {
  FakeSection s;
  for (int c = 0; c < chunks; c++) {
    std::vector<std::string> paras;
    for (int i = 0; i < linesPerChunk; i++) paras.push_back("c" + std::to_string(c) + "l" + std::to_string(i));
    s.chunks.push_back(TextChunk(paras, c + 1 == chunks));
  }
  return s;
}

int BarPos(HWND bar) { return GetScrollPos(bar, SB_CTL); }
int BarMax(HWND bar) {
  int lo, hi;
  // GetScrollRange fills both ends, so lo is needed for the call although only the upper end is
  // answered.
  GetScrollRange(bar, SB_CTL, &lo, &hi);
  return hi;
}

TEST(DocviewProtocol, GetInfo) {
  EXPECT_EQ(LVWORDWNDPROC(0, PLXD_GETINFO, PLXDGI_SECTIONTYPE, 0, nullptr), 0);
  EXPECT_EQ(LVWORDWNDPROC(0, PLXD_GETINFO, 9, 0, nullptr), 0);
  EXPECT_EQ(LVWORDWNDPROC(0, PLXD_GETINFO, PLXDGI_FEATURES, 0, nullptr), 9);
  EXPECT_EQ(LVWORDWNDPROC(0, PLXD_GETINFO, PLXDGI_FLAGS, 0, nullptr), 15);
  EXPECT_EQ(LVWORDWNDPROC(0, PLXD_GETINFO, PLXDGI_DISPLAYCLASS, 0, nullptr), 1);
  char name[16] = {};
  LVWORDWNDPROC(0, PLXD_GETINFO, PLXDGI_NAME, reinterpret_cast<LPARAM>(name), nullptr);
  EXPECT_STREQ(name, "Document");
}

// The option callbacks are passed as plain function pointers in lParam and can't capture anything,
// so the saved block has to land in a global where the test can read it.
PLXDOPTIONS g_stored;
int Store(int16_t, int16_t size, void* block) {
  std::memcpy(&g_stored, block, size_t(size));
  return 1;
}
// Only the mode is changed. The other fields stay as the engine handed them over, so the fallback
// that is checked later can only be due to the mode.
int LoadBad(int16_t, int16_t, void* block) {
  static_cast<PLXDOPTIONS*>(block)->displayMode = 77;
  return 1;
}

TEST(DocviewProtocol, OptionBlockDefaultsAndDamagedMode) {
  ScopedOptions keep;
  LVWORDWNDPROC(0, PLXD_SAVEOPTIONS, 0, reinterpret_cast<LPARAM>(&Store), nullptr);
  EXPECT_EQ(g_stored.size, 123);
  EXPECT_EQ(g_stored.clipFormats, 7);
  EXPECT_EQ(g_stored.clipContents, 0x3F);
  EXPECT_STREQ(g_stored.faceName, "Helv");
  EXPECT_EQ(g_stored.pointSize, 10);
  EXPECT_EQ(g_stored.displayMode, WPMODE_NORMAL);
  // 77 is not accepted as a display mode: after the load, g_dvOptions holds Normal instead. The
  // check reads the engine's global options, not g_stored, which still has the block saved
  // earlier.
  LVWORDWNDPROC(0, PLXD_LOADOPTIONS, 0, reinterpret_cast<LPARAM>(&LoadBad), nullptr);
  EXPECT_EQ(g_dvOptions.displayMode, WPMODE_NORMAL);
}

TEST(DocviewProtocol, LaterFeaturesRefuseClearly) {
  EngineHost h;
  h.Show(Lines(1, 3));
  // The answers differ in meaning. For can-copy, 0 is the plain "no" of a view with nothing
  // selected, while for find and print the refusal is a nonzero answer.
  EXPECT_EQ(h.Send(PLXVW_CANCOPY), 0);
  EXPECT_NE(h.Send(PLXVW_FINDTEXT), 0);
  EXPECT_NE(h.Send(PLXD_PRINT), 0);
  EXPECT_EQ(h.Send(PLXVW_FINDHIGHLIGHT), 0);
}

TEST(DocviewDisplay, SetUpAnnouncesAndSendsCanCopy) {
  EngineHost h(400, 300, PLXVWO_CHUNKTEXT);
  h.Show(Lines(2, 3));
  auto& log = h.viewLog();
  // The order matters. Two chunks give two text notices and a third that closes the series, and
  // the can-copy notice comes only after them.
  std::vector<std::string> want = {"2135 0", "2135 0", "2135 0", "2129 0"};
  EXPECT_EQ(log, want);
}

TEST(DocviewDisplay, OnlyOpenChunkIsNotAnnouncedAsSixtyFiveThousand) {
  EngineHost h(400, 300, PLXVWO_CHUNKTEXT);
  // The only chunk is still open, so there is no finished chunk to number and lastChunk is -1.
  // Read as an unsigned 16-bit number, that would be 65535. Neither a text notice nor the closing
  // one is sent in this state.
  FakeSection s = Lines(1, 3);
  s.complete = false;
  s.lastComplete = false;
  h.Show(s);
  EXPECT_EQ(h.view()->lastChunk, -1);
  EXPECT_EQ(h.viewLog().size(), 1u);  // only the can-copy notice
  h.PaintTrace();                      // nothing to show, nothing fails
  // The chunk completes: it is shown.
  h.section().lastComplete = true;
  h.section().complete = true;
  // The flags alone change nothing in the display; this message makes the engine look at the
  // section again and take in the finished chunk.
  h.Send(PLXD_READAHEADDONE);
  EXPECT_EQ(h.view()->lastChunk, 0);
  EXPECT_NE(h.PaintTrace().find("TextOut 10 12 \"c0l0\""), std::string::npos);
}

TEST(DocviewDisplay, PaintsLinesAtTheirPlaces) {
  EngineHost h;
  ChunkBuilder b;
  // Lines are 16 pixels high with the baseline at 12, so the second line's text is at 16 + 12 =
  // 28. After the tab, "b" starts at 10 + 720 / 15 = 58. The bold "c" is a run of its own, 8
  // pixels further on at 66.
  b.Opening().Text("one").Para().Text("a").Special(0, SOSPECIAL_TAB).Text("b").Attr(SOATTR_BOLD, true).Text("c").Eof().End();
  FakeSection s;
  s.chunks.push_back(b.bytes());
  h.Show(s);
  std::string t = h.PaintTrace();
  EXPECT_NE(t.find("TextOut 10 12 \"one\""), std::string::npos) << t;
  EXPECT_NE(t.find("TextOut 10 28 \"a\""), std::string::npos) << t;
  EXPECT_NE(t.find("TextOut 58 28 \"b\""), std::string::npos) << t;  // the 720-twip stop: 48 pixels
  EXPECT_NE(t.find("TextOut 66 28 \"c\""), std::string::npos) << t;
}

TEST(DocviewDisplay, RealPaintThroughWmPaint) {
  EngineHost h;
  h.Show(Lines(1, 3));
  InvalidateRect(h.display(), nullptr, TRUE);
  // UpdateWindow sends WM_PAINT straight to the window procedure, so the paint is over when the
  // checks below run.
  UpdateWindow(h.display());
  // The paint frame is balanced: no DC is left borrowed.
  EXPECT_EQ(h.view()->paint.dcCount, 0);
  EXPECT_EQ(h.view()->paint.flags, 0);
}

TEST(DocviewScroll, RangeAndThumbOverThreeChunks) {
  EngineHost h(400, 100);
  h.Show(Lines(3, 11));
  EXPECT_EQ(BarMax(h.vbar()), 59);
  h.Send(WM_VSCROLL, SB_THUMBPOSITION, 30);
  EXPECT_EQ(h.view()->scroll.top.chunk, 1);
  EXPECT_EQ(h.view()->scroll.top.line, 5);
  EXPECT_EQ(BarPos(h.vbar()), 30);
  h.Send(WM_VSCROLL, SB_THUMBPOSITION, 39);
  EXPECT_EQ(h.view()->scroll.top.line, 9);
}

TEST(DocviewScroll, LinesAndPages) {
  EngineHost h(400, 100);  // six 16-pixel lines and a part
  h.Show(Lines(2, 10));
  h.Send(WM_VSCROLL, SB_LINEUP);
  EXPECT_EQ(h.view()->scroll.top.line, 0);  // nothing above the first line
  h.Send(WM_VSCROLL, SB_LINEDOWN);
  EXPECT_EQ(h.view()->scroll.top.line, 1);
  h.Send(WM_VSCROLL, SB_PAGEDOWN);
  EXPECT_EQ(h.view()->scroll.top.line, 7);  // the line cut off at the bottom comes first
  h.Send(WM_VSCROLL, SB_PAGEDOWN);
  EXPECT_EQ(h.view()->scroll.top.chunk, 1);
  EXPECT_EQ(h.view()->scroll.top.line, 3);
  h.Send(WM_VSCROLL, SB_PAGEUP);
  EXPECT_EQ(h.view()->scroll.top.chunk, 0);
  EXPECT_EQ(h.view()->scroll.top.line, 6);
  // Only 13 lines remain below the top, so 30 steps run well into the stop. The stop lets the last
  // line stand at the top of the window.
  for (int i = 0; i < 30; i++) h.Send(WM_VSCROLL, SB_LINEDOWN);
  EXPECT_EQ(h.view()->scroll.top.chunk, 1);
  EXPECT_EQ(h.view()->scroll.top.line, 9);  // the last line, and no further
}

TEST(DocviewScroll, ThumbStaysExactPastSixteenBits) {
  EngineHost h(400, 100);
  // At 20 positions a chunk, 3000 chunks would need 60000, more than a signed 16-bit range holds.
  // The bar is scaled down instead, to between 10 and 11 positions a chunk.
  h.Show(Lines(3000, 2));
  const int max = BarMax(h.vbar());
  EXPECT_LE(max, 32767);
  EXPECT_GT(max, 30000);
  h.Send(WM_VSCROLL, SB_THUMBPOSITION, max);
  EXPECT_EQ(h.view()->scroll.top.chunk, 2999);
  // One chunk is nearly 11 positions here, so the allowance of 12 accepts a thumb that is off by
  // about one chunk, but not by two.
  EXPECT_NEAR(BarPos(h.vbar()), max, 12);
  h.Send(WM_VSCROLL, SB_THUMBPOSITION, max / 2);
  EXPECT_NEAR(h.view()->scroll.top.chunk, 1500, 1);
}

TEST(DocviewScroll, OneChunkThatFitsDisablesTheBar) {
  EngineHost h(400, 300);
  h.Show(Lines(1, 3));
  // Three 16-pixel lines take 48 of the 300 pixels. With everything in view the range is 0 and a
  // line step does nothing, unlike in a longer document, where the last line can be scrolled to
  // the top.
  EXPECT_EQ(BarMax(h.vbar()), 0);
  h.Send(WM_VSCROLL, SB_LINEDOWN);
  EXPECT_EQ(h.view()->scroll.top.line, 0);
}

TEST(DocviewScroll, HorizontalStepsStayInTheRange) {
  EngineHost h(200, 100);
  h.Show(Lines(1, 3));
  DocView* v = h.view();
  // The range is the part of the layout that is wider than the window. It must be above 0, or the
  // steps below would pass without moving anything.
  const LONG range = v->layout.width - v->scroll.clientW;
  ASSERT_GT(range, 0);
  h.Send(WM_HSCROLL, SB_LINEDOWN);
  EXPECT_EQ(v->scroll.hOffset, std::min<LONG>(20, range));
  // A line step is 20 pixels and a page step the window's width of 200. Twenty more line steps
  // must end exactly on the range, and the second page step back must stop at 0.
  for (int i = 0; i < 20; i++) h.Send(WM_HSCROLL, SB_LINEDOWN);
  EXPECT_EQ(v->scroll.hOffset, range);
  h.Send(WM_HSCROLL, SB_PAGEUP);
  EXPECT_EQ(v->scroll.hOffset, std::max<LONG>(0, range - 200));
  h.Send(WM_HSCROLL, SB_PAGEUP);
  EXPECT_EQ(v->scroll.hOffset, 0);
}

TEST(DocviewScroll, WidthChangeRewrapsAndKeepsTheTopText) {
  EngineHost h(400, 100);
  std::string para;
  // Forty words of six characters at 8 pixels come to 1920 pixels, so the paragraph wraps in a
  // 400-pixel window and there is a second line to scroll to.
  for (int i = 0; i < 40; i++) para += "word" + std::to_string(i % 10) + " ";
  FakeSection s;
  s.chunks.push_back(TextChunk({para}));
  h.Show(s);
  h.Send(WM_VSCROLL, SB_LINEDOWN);
  // The offset in the text is kept for comparison because a line number means something else once
  // the paragraph has been wrapped again.
  const WORD topOffset = h.view()->scroll.top.offset;
  h.Send(WM_SIZE, 0, MAKELONG(200, 100));
  const WPCHUNKLAYOUT& l = h.Layout(0);
  const WPLINE& top = l.lines[h.view()->scroll.top.line];
  // The old top offset can fall in the middle of a new line, so the new top line may start before
  // it, but not after it.
  EXPECT_LE(top.start, topOffset);
  EXPECT_GT(l.lines.size(), 4u);
  // A height change only stores the height.
  size_t lines = l.lines.size();
  // The width stays at 200 here, so the wrapped lines must remain as they are.
  h.Send(WM_SIZE, 0, MAKELONG(200, 150));
  EXPECT_EQ(h.view()->scroll.clientH, 150);
  EXPECT_EQ(h.Layout(0).lines.size(), lines);
}

TEST(DocviewKeys, ArrowsScrollWithoutCaret) {
  EngineHost h(400, 100);
  h.Show(Lines(2, 10));
  h.Send(WM_KEYDOWN, VK_DOWN);
  h.Send(WM_KEYDOWN, VK_DOWN);
  EXPECT_EQ(h.view()->scroll.top.line, 2);
  h.Send(WM_KEYDOWN, VK_UP);
  EXPECT_EQ(h.view()->scroll.top.line, 1);
  h.Send(WM_KEYDOWN, VK_NEXT);
  EXPECT_EQ(h.view()->scroll.top.line, 7);
  h.Send(WM_KEYDOWN, VK_HOME);  // nothing
  EXPECT_EQ(h.view()->scroll.top.line, 7);
}

TEST(DocviewKeys, CaretMovesAndTheMouseSetsIt) {
  EngineHost h(400, 100, PLXVWO_CARET);
  h.Show(Lines(2, 10));
  // Windows shows a caret for the window that has the focus, so the focus is set before the keys
  // are sent.
  SetFocus(h.display());
  DocView* v = h.view();
  h.Send(WM_KEYDOWN, VK_RIGHT);
  EXPECT_EQ(v->sel.anchor.index, 1);
  h.Send(WM_KEYDOWN, VK_END);
  EXPECT_EQ(v->sel.anchor.index, 4);  // "c0l0" and the end entry
  // From the end entry, a step to the right goes on to index 0 of the next line.
  h.Send(WM_KEYDOWN, VK_RIGHT);
  EXPECT_EQ(v->sel.anchor.line, 1);
  EXPECT_EQ(v->sel.anchor.index, 0);
  for (int i = 0; i < 8; i++) h.Send(WM_KEYDOWN, VK_DOWN);
  EXPECT_EQ(v->sel.anchor.line, 9);
  EXPECT_GT(v->scroll.top.line, 0);  // shown: the view scrolled
  EXPECT_TRUE(v->state & WPSF_CARET);
  // A click on the second visible line, third character.
  h.Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(10 + 2 * 8 + 1, 16 + 3));
  h.Send(WM_LBUTTONUP, 0, MAKELONG(27, 19));
  // The view has scrolled by now, so the line expected under the click is worked out from the
  // current top and not written as a fixed number.
  WPPOS next = v->scroll.top;
  WPNEXTLINE(&next, v);
  EXPECT_EQ(v->sel.anchor.line, next.line);
  EXPECT_EQ(v->sel.anchor.index, 2);
  EXPECT_EQ(v->sel.mouse, 0);
  // A right press during a left drag is ignored.
  h.Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(12, 3));
  h.Send(WM_RBUTTONDOWN, MK_RBUTTON, MAKELONG(12, 3));
  EXPECT_FALSE(v->sel.mouse & WPMS_RTRACK);
  h.Send(WM_LBUTTONUP, 0, MAKELONG(12, 3));
}

TEST(DocviewDisplay, ReadAheadAtTheEndOfTheReadChunks) {
  EngineHost h(400, 100);
  FakeSection s = Lines(1, 3);
  s.complete = false;
  h.Show(s);
  int asked = 0;
  // The hook is set after Show, so asked counts only the requests made by the WPNEXTLINE calls
  // below. It adds a chunk and marks the section complete, as a reader reaching the end would.
  h.onReadAhead = [&]() {
    asked++;
    h.section().chunks.push_back(TextChunk({"more"}));
    h.section().complete = true;
  };
  WPPOS p{0, 0, 2, 0};
  EXPECT_EQ(WPNEXTLINE(&p, h.view()), 1);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(p.chunk, 1);
  EXPECT_EQ(WPNEXTLINE(&p, h.view()), 0);  // complete now: no further request
  EXPECT_EQ(asked, 1);
}

TEST(DocviewDisplay, FontChangesGiveEveryAtomBack) {
  EngineHost h;
  h.Show(Lines(1, 2));
  DVFONTINFO fi;
  std::memset(&fi, 0, sizeof fi);
  fi.halfPoints = 24;
  std::strcpy(fi.face, "DocviewAtomFace");
  // Global atoms are counted by reference: one that was added five times is found until it has
  // been deleted five times. A single reference left over would make the lookup at the end
  // succeed.
  for (int i = 0; i < 5; i++) h.Send(PLXD_SETSCREENFONT, 0, reinterpret_cast<LPARAM>(&fi));
  h.Send(PLXD_CLOSEDISPLAY);
  // The order counts: the display is closed first, then the font cache is emptied, and only then
  // is the atom looked up.
  _UTPURGEFONTCACHE();
  EXPECT_EQ(GlobalFindAtom("DocviewAtomFace"), 0);
}

// ---- Tables --------------------------------------------------------------------------------

FakeSection Table(const std::vector<CHCELLFORMAT>& cells, const std::vector<std::string>& texts, WORD rule = 0, WORD height = 0) {
  FakeSection s;
  s.tableStarts.push_back(0);
  s.AddRow(0, height, rule, 108, SOALIGN_LEFT, 1, cells, true);
  ChunkBuilder b;
  b.Opening().TableBegin(0);
  // Each text is closed by a cell break, so callers give as many texts as cells, with an empty one
  // for a cell merged into its neighbour.
  for (const std::string& t : texts) b.Text(t).Break(CHBREAK_TABLECELL);
  b.Break(CHBREAK_TABLEROW).TableEnd().Text("after").Eof().End();
  s.chunks.push_back(b.bytes());
  return s;
}

TEST(DocviewTable, CellRunsAtTheirEdges) {
  EngineHost h(600, 300);
  h.Show(Table({Cell(1440), Cell(1440), Cell(1440)}, {"a", "b", "c"}));
  const WPCHUNKLAYOUT& l = h.Layout(0);
  ASSERT_EQ(l.lines.size(), 2u);
  const WPLINE& row = l.lines[0];
  EXPECT_TRUE(row.flags & WPLF_ROW);
  // Three cells and the row end make four runs. Cell text starts 108 twips inside its cell: 108,
  // 1548 and 2988 twips are 7, 103 and 199 pixels.
  ASSERT_EQ(row.runCount, 4);
  EXPECT_EQ(l.runs[row.firstRun].x, 108 / 15);
  EXPECT_EQ(l.runs[row.firstRun + 1].x, 1548 / 15);
  EXPECT_EQ(l.runs[row.firstRun + 2].x, 2988 / 15);
  EXPECT_EQ(row.height, 16);
  EXPECT_EQ(l.lines[1].width, 40);  // "after" is a paragraph of its own
}

TEST(DocviewTable, TallestCellSetsTheRowAndRulesBoundIt) {
  std::string longText;
  for (int i = 0; i < 12; i++) longText += "word ";
  {
    EngineHost h(600, 300);
    h.Show(Table({Cell(1440), Cell(1440)}, {longText, "b"}));
    EXPECT_EQ(h.Layout(0).lines[0].height, 16 * 6);  // 1224 twips hold two words a line
  }
  {
    EngineHost h(600, 300);
    // Rule 3 makes the height exact: 720 twips are 48 pixels, although the text needs 96. With
    // rule 2 below, the same 720 acts as a minimum and lifts a 16-pixel row to 48.
    h.Show(Table({Cell(1440), Cell(1440)}, {longText, "b"}, 3, 720));
    EXPECT_EQ(h.Layout(0).lines[0].height, 48);
    // Only the three lines that fit the exact height are painted.
    std::string t = h.PaintTrace();
    size_t lines = 0;
    // The quotes are part of the search text, so only whole painted runs count. Starting again at
    // at + 1 keeps the loop from finding the same run twice.
    for (size_t at = t.find("\"word word \""); at != std::string::npos; at = t.find("\"word word \"", at + 1)) lines++;
    EXPECT_EQ(lines, 3u) << t;
  }
  {
    EngineHost h(600, 300);
    h.Show(Table({Cell(1440), Cell(1440)}, {"a", "b"}, 2, 720));
    EXPECT_EQ(h.Layout(0).lines[0].height, 48);
  }
  {
    // An exact height of 0 keeps the content's height, so the text after the row starts below it.
    EngineHost h(600, 300);
    h.Show(Table({Cell(1440), Cell(1440)}, {longText, "b"}, 3, 0));
    EXPECT_EQ(h.Layout(0).lines[0].height, 16 * 6);
  }
}

TEST(DocviewTable, MergedCellsShareOneRunAndBordersMakeRoom) {
  EngineHost h(600, 300);
  h.Show(Table({Cell(1440, 30, 0x02), Cell(1440, 30, 0x01), Cell(1440, 30)}, {"wide text here", "", "c"}));
  const WPCHUNKLAYOUT& l = h.Layout(0);
  const WPLINE& row = l.lines[0];
  ASSERT_EQ(row.runCount, 3);  // the merged pair, the third cell, the row end
  // The merged pair takes up one run but keeps the width of both cells, so the third cell stays
  // where it would be without the merge.
  EXPECT_EQ(l.runs[row.firstRun + 1].x, 2988 / 15);
  EXPECT_EQ(row.ascent, 2);                  // 30 twips of top border
  EXPECT_EQ(row.height, 16 + 2 + 2);         // and the last row's bottom border
  std::string t = h.PaintTrace();
  // The baseline is 14: 2 pixels of top border and the usual 12.
  EXPECT_NE(t.find("TextOut " + std::to_string(10 + 108 / 15) + " 14 \"wide text here\""), std::string::npos) << t;
  // Two-pixel edges down the row at 10, 202 and 298; none at 106 between the merged cells.
  EXPECT_NE(t.find("PatBlt 9 2 2 16 "), std::string::npos) << t;
  EXPECT_NE(t.find("PatBlt 201 2 2 16 "), std::string::npos) << t;
  EXPECT_NE(t.find("PatBlt 297 2 2 16 "), std::string::npos) << t;
  // A 2-pixel bar is centred on its edge and starts one pixel to the left of it, so a line between
  // the merged cells at 106 would show up as 105.
  EXPECT_EQ(t.find("PatBlt 105 "), std::string::npos) << t;
}

TEST(DocviewTable, BorderlessTableShowsGreyGridlinesAndShading) {
  EngineHost h(600, 300);
  h.Show(Table({Cell(1440, 0, 0, 128), Cell(1440)}, {"a", "b"}));
  std::string t = h.PaintTrace();
  // The shaded cell and one-pixel gridlines.
  EXPECT_NE(t.find("PatBlt 10 0 96 16"), std::string::npos) << t;
  // The gridline is found by its size, one pixel wide and a 16-pixel row high, at whatever x it
  // stands. F00021 is the raster operation PATCOPY.
  EXPECT_NE(t.find(" 1 16 F00021"), std::string::npos) << t;
}

TEST(DocviewTable, RowFormatWalkIsBounded) {
  // A format with size 0 that is not marked last: the walk stops there instead of looping.
  FakeSection s = Table({Cell(1440), Cell(1440)}, {"a", "b"});
  // The format is altered in the raw table bytes before Show. With rowCount 1 it covers only row
  // 0, so asking for row 5 makes the walk try to go on to a next format.
  auto* rf = reinterpret_cast<CHROWFORMAT*>(s.tableData.data());
  rf->size = 0;
  rf->endFlags = 0;
  rf->rowCount = 1;
  // And a table number past the index.
  ChunkBuilder b;
  b.Opening().TableBegin(1000).Text("x").Break(CHBREAK_TABLECELL).Break(CHBREAK_TABLEROW).TableEnd().Eof().End();
  s.chunks.push_back(b.bytes());
  s.chunks[0].resize(s.chunks[0].size());
  EngineHost h(600, 300);
  h.Show(s);
  DocView* v = h.view();
  TableLock tl(v);
  EXPECT_NE(tl.Row(0, 5, nullptr), nullptr);  // past the rows: the last format reached
  EXPECT_EQ(tl.Row(1000, 0, nullptr), nullptr);
  EXPECT_EQ(tl.Row(-1, 0, nullptr), nullptr);
  // A chunk that names an unknown table must still yield a line, and the paint after it must get
  // through.
  EXPECT_GE(h.Layout(1).lines.size(), 1u);
  h.PaintTrace();
}

TEST(DocviewBorders, BestBorder) {
  CHBORDER thin{15, {0, 0, 0, 0}, 0}, wide{30, {0, 0, 0, 0}, 0}, pre{15, {0, 0, 0, 0}, 0x40};
  // Addresses are compared, not contents. The wider border wins in either order, one with style
  // 0x40 beats even a wider one, and a null border loses to a real one.
  EXPECT_EQ(WPBESTBORDER(&thin, &wide), &wide);
  EXPECT_EQ(WPBESTBORDER(&wide, &thin), &wide);
  EXPECT_EQ(WPBESTBORDER(&wide, &pre), &pre);
  EXPECT_EQ(WPBESTBORDER(nullptr, &thin), &thin);
  CHBORDER other = thin;
  EXPECT_EQ(WPBESTBORDER(&thin, &other), &other);  // ties go to the second
}

// ---- A real document -----------------------------------------------------------------------

TEST(DocviewReal, PlainTextThroughTheChunker) {
  const std::string module = std::string(PLX_BIN_DIR) + "/rdasc.so";
  // Without the reader module the test is skipped, not failed, so the suite can also run where
  // that module was not built.
  if (!std::filesystem::exists(module)) GTEST_SKIP() << "rdasc.so not built";
  ScopedTempDir dir;
  std::string path = dir.File("doc.txt");
  {
    std::ofstream f(path, std::ios::binary);
    for (int i = 0; i < 3000; i++) f << "Line " << i << " of the plain text document.\r\n";
  }
  ReaderHost reader(module, path, 4000);
  ASSERT_TRUE(reader.ok());
  EngineHost h(600, 200);
  h.Show(reader, false);
  DocView* v = h.view();
  ASSERT_GE(v->lastChunk, 0);
  std::string t = h.PaintTrace();
  EXPECT_NE(t.find("\"Line 0 of the plain text document.\""), std::string::npos) << t.substr(0, 400);
  // Paging to the end pulls the whole document in.
  for (int i = 0; i < 400 && !(v->state & WPSF_COMPLETE); i++) h.Send(WM_VSCROLL, SB_PAGEDOWN);
  // Complete means that the chunks are read, not that the view is at the end, so paging goes on.
  // About 12 lines fit in 200 pixels, so 400 pages are more than enough for 3000 lines.
  for (int i = 0; i < 400; i++) h.Send(WM_VSCROLL, SB_PAGEDOWN);
  EXPECT_TRUE(v->state & WPSF_COMPLETE);
  // Paging ends with the document's last line at the top. Two lines back bring the final text
  // lines into the window for the trace.
  h.Send(WM_VSCROLL, SB_LINEUP);
  h.Send(WM_VSCROLL, SB_LINEUP);
  t = h.PaintTrace();
  EXPECT_NE(t.find("\"Line 2999 of the plain text document.\""), std::string::npos) << t.substr(0, 400);
}

}  // namespace

namespace {

TEST(DocviewDisplay, ChunkTextIsAnnouncedWithItsMap) {
  EngineHost h(400, 300, PLXVWO_CHUNKTEXT);
  std::vector<std::string> texts;
  h.onMessage = [&](UINT msg, WPARAM, LPARAM lp) {
    if (msg != PLXVN_CHUNKTEXT) return;
    if (!lp) {
      texts.push_back("END");
      return;
    }
    auto* info = reinterpret_cast<const PLXCHUNKTEXTINFO*>(lp);
    auto* t = static_cast<const char*>(GlobalLock(info->text));
    // The text is copied while the memory is locked, since the pointer is good only until
    // GlobalUnlock. The given length is used, so no closing zero byte is needed. Paragraphs end in
    // "\r".
    texts.push_back(std::to_string(info->chunk) + ":" + std::string(t, info->length));
    GlobalUnlock(info->text);
  };
  FakeSection s;
  s.chunks.push_back(TextChunk({"ab", "c"}));
  h.Show(s);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "0:ab\rc\r");
  EXPECT_EQ(texts[1], "END");
}

TEST(DocviewDisplay, ScreenFontChangeRemeasures) {
  EngineHost h(400, 100);
  h.Show(Lines(3, 10));
  EXPECT_EQ(h.Layout(0).lines[0].height, 16);
  DVFONTINFO fi;
  std::memset(&fi, 0, sizeof fi);
  fi.halfPoints = 48;
  std::strcpy(fi.face, "Courier");
  fi.backBrush = HBRUSH(GetStockObject(WHITE_BRUSH));
  h.Send(PLXD_SETSCREENFONT, 0, reinterpret_cast<LPARAM>(&fi));
  // 48 half-points are 24 points, or 32 pixels at 96 to the inch. Chunks are measured again only
  // when needed: chunk 2 keeps its flag until WPLINECOUNT asks for its lines, so the flag has to
  // be checked before that call.
  EXPECT_EQ(h.Layout(1).lines[0].height, 32);
  EXPECT_TRUE(WPCHUNKENTRY(h.view(), 2).flags & CHCF_REMEASURE);
  EXPECT_EQ(WPLINECOUNT(2, h.view()), 10);
  EXPECT_FALSE(WPCHUNKENTRY(h.view(), 2).flags & CHCF_REMEASURE);
}

TEST(DocviewDisplay, PreviewLaysOutInTwipsPastSixteenBits) {
  ScopedOptions keep;  // choosing a mode makes it the default of later views
  EngineHost h(400, 300);
  FakeSection s;
  // One word of 300 glyphs at 120 twips is 36000 twips wide, more than a signed 16-bit number
  // holds. It is also wider than the page's 9360, yet it stays on one line, and only "tail" moves
  // to the second.
  s.chunks.push_back(TextChunk({std::string(300, 'w') + " tail"}));
  h.Show(s);
  HDC printer = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  int16_t page[4] = {1440, 1440, 1440 + 9360, 15000};
  h.Send(PLXD_PRINTERCHANGED, WPARAM(printer), reinterpret_cast<LPARAM>(page));
  h.Send(PLXD_DOMENUITEM, 0, WPMODE_PREVIEW);
  DocView* v = h.view();
  ASSERT_EQ(v->mode, WPMODE_PREVIEW);
  // In Preview a layout unit is one twip and 15 of them make a pixel. In Normal mode a unit is 15
  // twips, as the check after switching back shows.
  EXPECT_EQ(v->layout.tpu, 1);
  EXPECT_EQ(v->layout.upp, 15);
  const WPCHUNKLAYOUT& l = h.Layout(0);
  ASSERT_EQ(l.lines.size(), 2u);
  EXPECT_EQ(l.lines[0].width, 300 * 120);  // 12-point glyphs are 120 twips wide
  EXPECT_EQ(l.lines[0].xOffset, 1440);
  h.PaintTrace();
  h.Send(PLXD_DOMENUITEM, 0, WPMODE_NORMAL);
  EXPECT_EQ(v->layout.tpu, 15);
  // The printer DC belongs to the test, so the display that was given it is closed before the DC
  // is deleted.
  h.Send(PLXD_CLOSEDISPLAY);
  DeleteDC(printer);
}

TEST(DocviewMouse, DoubleClickOnAGraphicOpensIt) {
  FakeSection s;
  CHGRAPHICOBJECT g;
  std::memset(&g, 0, sizeof g);
  g.size = sizeof g;
  // 1500 by 600 twips are 100 by 40 pixels. After the margin and two characters the graphic runs
  // from 26 to 126, and the click at 56 falls inside it.
  g.shownWidth = 1500;
  g.shownHeight = 600;
  s.graphics.push_back(g);
  ChunkBuilder b;
  b.Opening().Text("ab").Graphic(0).Text("c").Eof().End();
  s.chunks.push_back(b.bytes());
  EngineHost h(400, 300);
  h.Show(s);
  std::vector<DVGRAPHICINFO> opened;
  h.onMessage = [&](UINT msg, WPARAM, LPARAM lp) {
    if (msg == PLXVW_OPENGRAPHIC) opened.push_back(*reinterpret_cast<const DVGRAPHICINFO*>(lp));
  };
  const LPARAM at = MAKELONG(10 + 16 + 30, 20);
  // This is the order in which Windows reports a double click: press, release, double-click
  // message, release. One opening in total shows that the first press alone does not open the
  // graphic.
  h.Send(WM_LBUTTONDOWN, MK_LBUTTON, at);
  h.Send(WM_LBUTTONUP, 0, at);
  h.Send(WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  h.Send(WM_LBUTTONUP, 0, at);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].rect[0], 26);
  EXPECT_EQ(opened[0].rect[2], 126);
  EXPECT_EQ(opened[0].rect[3], 40 + 4);  // the line: ascent 40 and the font's descent
  EXPECT_EQ(opened[0].rect[1], 4);
  EXPECT_EQ(HIWORD(opened[0].key), 0);
  // The graphic is drawn by the view in Normal mode, with no frame of its own.
  int drawn = 0;
  h.onMessage = [&](UINT msg, WPARAM, LPARAM) { drawn += msg == PLXVW_DRAWGRAPHIC; };
  h.PaintTrace();
  EXPECT_EQ(drawn, 1);
}

}  // namespace

namespace {

TEST(DocviewDisplay, DraftShowsGraphicsAsFramesOnly) {
  FakeSection s;
  CHGRAPHICOBJECT g;
  std::memset(&g, 0, sizeof g);
  g.size = sizeof g;
  g.shownWidth = 1500;
  g.shownHeight = 600;
  s.graphics.push_back(g);
  ChunkBuilder b;
  b.Opening().Graphic(0).Eof().End();
  s.chunks.push_back(b.bytes());
  // The mode has to be set before the view is shown, because a new view starts in the mode the
  // options hold.
  ScopedOptions draft(WPMODE_DRAFT);
  EngineHost h(400, 300);
  h.Show(s);
  int drawn = 0;
  h.onMessage = [&](UINT msg, WPARAM, LPARAM) { drawn += msg == PLXVW_DRAWGRAPHIC; };
  std::string t = h.PaintTrace();
  EXPECT_EQ(drawn, 0);
  // A one-pixel black frame around the 100 x 40 picture standing on the baseline at 40.
  for (const char* bar : {"PatBlt 9 -1 102 1", "PatBlt 9 40 102 1", "PatBlt 9 0 1 40", "PatBlt 110 0 1 40"})
    EXPECT_NE(t.find(bar), std::string::npos) << bar << "\n" << t;
}

TEST(DocviewDisplay, PrinterFontChangesNothingOutsidePreview) {
  EngineHost h(400, 100);
  h.Show(Lines(2, 10));
  // The view is moved off the first line so that a new layout or a reset of the position would be
  // noticed.
  h.Send(WM_VSCROLL, SB_LINEDOWN);
  DVFONTINFO fi;
  std::memset(&fi, 0, sizeof fi);
  fi.halfPoints = 48;
  std::strcpy(fi.face, "Courier");
  h.Send(PLXD_SETPRINTERFONT, 0, reinterpret_cast<LPARAM>(&fi));
  EXPECT_EQ(h.view()->scroll.top.line, 1);
  EXPECT_EQ(h.Layout(0).lines[0].height, 16);
}

TEST(DocviewBorders, DoubleBorderIsTwoThirdLines) {
  // 135 twips: 9 pixels, drawn as two 3-pixel bars 6 pixels apart.
  FakeSection s;
  s.tableStarts.push_back(0);
  CHCELLFORMAT c = Cell(1440, 135);
  c.borderTop.style = 0x02;
  s.AddRow(0, 0, 0, 108, SOALIGN_LEFT, 1, {c}, true);
  ChunkBuilder b;
  b.Opening().TableBegin(0).Text("x").Break(CHBREAK_TABLECELL).Break(CHBREAK_TABLEROW).TableEnd().Eof().End();
  s.chunks.push_back(b.bytes());
  EngineHost h(600, 300);
  h.Show(s);
  std::string t = h.PaintTrace();
  // The side borders are 9 pixels wide too, centred on the edges at 10 and 106. The top bars fill
  // the space between them, from 15 to 102, which is 87 pixels.
  EXPECT_NE(t.find("PatBlt 15 0 87 3 "), std::string::npos) << t;
  EXPECT_NE(t.find("PatBlt 15 6 87 3 "), std::string::npos) << t;
  EXPECT_EQ(t.find("PatBlt 15 0 87 9 "), std::string::npos) << t;
}

}  // namespace
