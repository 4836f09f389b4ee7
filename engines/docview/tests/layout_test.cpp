// Line layout under fixed-metric fonts (16-pixel lines, glyphs 8 wide, ascent 12; 15 twips a
// pixel): wrapping, tab kinds, indents, spacing, alignment, chunk decoding.
#include <cstring>

#include "fixture.h"

namespace {

// The one chunk is both the first and the last of the section, so Layout(0) holds everything a
// test has to check.
FakeSection One(const std::vector<BYTE>& chunk) {
  FakeSection s;
  s.chunks.push_back(chunk);
  return s;
}

// The arguments come in another order than the fields. ch is the character a decimal stop lines up
// on and stays 0 for the other kinds; pos is in twips.
CHTABSTOP Stop(WORD type, LONG pos, WORD ch = 0) { return CHTABSTOP{type, ch, 0, pos}; }

TEST(DocviewLayout, FontMetricsAreTheFixedOnes) {
  EngineHost h;
  h.Show(One(TextChunk({"abc"})));
  const WPCHUNKLAYOUT& l = h.Layout(0);
  ASSERT_EQ(l.lines.size(), 1u);
  EXPECT_EQ(l.lines[0].width, 24);
  EXPECT_EQ(l.lines[0].height, 16);
  EXPECT_EQ(l.lines[0].ascent, 12);
  EXPECT_EQ(l.lines[0].xOffset, 10);
  EXPECT_EQ(h.view()->layout.tpu, 15);
}

TEST(DocviewLayout, WrapsAtTheLastSpaceThatFits) {
  // 380 pixels hold 47 glyphs: "aaa...a" (40) + space + "bbbbbbbbbb" (10) does not fit.
  EngineHost h;
  std::string a(40, 'a'), b(10, 'b');
  // The whole text is 51 glyphs, 408 pixels, so the line has to break, and the space is the only
  // place for it.
  h.Show(One(TextChunk({a + " " + b})));
  const WPCHUNKLAYOUT& l = h.Layout(0);
  ASSERT_EQ(l.lines.size(), 2u);
  EXPECT_EQ(l.lines[0].width, 320);  // the space is not counted
  // The space stays with the line it ends: its width is dropped but its byte still counts, so the
  // next line starts 40 + 1 bytes further on.
  EXPECT_EQ(l.lines[1].start, l.lines[0].start + 41);
  EXPECT_EQ(l.lines[0].flags & (WPLF_FIRST | WPLF_LAST), WPLF_FIRST);
  EXPECT_EQ(l.lines[1].flags & (WPLF_FIRST | WPLF_LAST), WPLF_LAST);
  EXPECT_EQ(l.states.size(), 1u);  // one paragraph, one state
}

TEST(DocviewLayout, LongWordStaysAndSpacesNeverWrap) {
  EngineHost h;
  // The word needs 480 pixels of the 380 and offers no space to break at, so it is left whole. The
  // 80 spaces would need 640 pixels if they were counted.
  h.Show(One(TextChunk({std::string(60, 'w'), std::string(80, ' ')})));
  const WPCHUNKLAYOUT& l = h.Layout(0);
  ASSERT_EQ(l.lines.size(), 2u);
  EXPECT_EQ(l.lines[0].width, 480);  // past the right edge
  EXPECT_EQ(l.lines[1].width, 0);    // trailing spaces take no room
}

TEST(DocviewLayout, TabKinds) {
  // Stops in twips; 15 twips a pixel, no indent. Each case: a tab, "123", a break.
  struct Case {
    CHTABSTOP stop;
    std::string text;
    // Where the text run starts, in pixels from the start of the line, without the 10-pixel
    // margin. The right stop at 4320 is pixel 288, so "123", 24 wide, starts at 264. In "12.5" the
    // point sits on pixel 100 and the two glyphs before it start at 84. The stop at 150 is pixel
    // 10; 48 pixels of text ending there would start at -38, which is held at 0.
    LONG runX;
  } cases[] = {
      {Stop(CHTAB_LEFT, 1500), "123", 100},
      {Stop(CHTAB_RIGHT, 4320), "123", 288 - 24},
      {Stop(CHTAB_CENTER, 1500), "1234", 100 - 16},
      {Stop(CHTAB_DECIMAL, 1500, '.'), "12.5", 100 - 16},
      {Stop(CHTAB_DECIMAL, 1500, '.'), "125", 100 - 24},  // no alignment character: as right
      {Stop(CHTAB_RIGHT, 150), "123456", 0},              // never left of where the run began
  };
  for (const Case& c : cases) {
    EngineHost h;
    ChunkBuilder b;
    b.Opening().Tabs({c.stop}).Special(0, SOSPECIAL_TAB).Text(c.text).Eof().End();
    h.Show(One(b.bytes()));
    const WPCHUNKLAYOUT& l = h.Layout(0);
    ASSERT_EQ(l.lines.size(), 1u);
    // The tab is a run of its own and the text is the second. This must stop the test on failure,
    // since the next line reads that second run.
    ASSERT_EQ(l.lines[0].runCount, 2) << c.stop.type;
    EXPECT_EQ(l.runs[l.lines[0].firstRun + 1].x, c.runX) << c.stop.type << " " << c.text;
  }
}

TEST(DocviewLayout, TabsPastTheStopsFallOnTheGrid) {
  EngineHost h;
  ChunkBuilder b;
  // The last given stop, 5000, is off the 720-twip grid. The stops after it go on from the next
  // grid multiple, 7 * 720 = 5040, not from 5000 + 720.
  b.Opening().Tabs({Stop(CHTAB_LEFT, 1000), Stop(CHTAB_LEFT, 2000), Stop(CHTAB_LEFT, 5000)});
  for (int i = 0; i < 4; i++) b.Special(0, SOSPECIAL_TAB);
  b.Text("x").Eof().End();
  h.Show(One(b.bytes()));
  const WPCHUNKLAYOUT& l = h.Layout(0);
  ASSERT_EQ(l.states.size(), 1u);
  const WPPARASTATE& s = l.states[0];
  EXPECT_EQ(LONG(s.tabs[2].position), 5000);
  EXPECT_EQ(LONG(s.tabs[3].position), 5040);
  EXPECT_EQ(LONG(s.tabs[19].position), 5040 + 16 * 720);
  // The first three tabs use up the given stops and the fourth lands on 5040, pixel 336. The tabs
  // are runs 0 to 3, so the "x" is run 4.
  EXPECT_EQ(l.runs[l.lines[0].firstRun + 4].x, 5040 / 15);
}

TEST(DocviewLayout, EmptyStopsBecomeGridStops) {
  EngineHost h;
  ChunkBuilder b;
  b.Opening().Tabs({Stop(CHTAB_LEFT, 1440), Stop(CHTAB_UNUSED, 0)}).Text("x").Eof().End();
  h.Show(One(b.bytes()));
  const WPPARASTATE& s = h.Layout(0).states[0];
  EXPECT_EQ(WORD(s.tabs[1].type), CHTAB_LEFT);
  // 1440 is itself on the grid, so the filled stop has to lie strictly past it: 3 * 720, not 1440
  // a second time.
  EXPECT_EQ(LONG(s.tabs[1].position), 2160);
  // The opening token's 20 empty stops: 720 ... 14400.
  EngineHost h2;
  h2.Show(One(TextChunk({"x"})));
  EXPECT_EQ(LONG(h2.Layout(0).states[0].tabs[19].position), 14400);
}

TEST(DocviewLayout, IndentsAlignmentAndSpacing) {
  EngineHost h;
  ChunkBuilder b;
  // 61 glyphs need 488 pixels, so this paragraph takes two lines and shows both the first-line and
  // the left indent.
  b.Opening().Indents(1500, 0, 3000).Text(std::string(30, 'a') + " " + std::string(30, 'b')).Para();
  b.Align(SOALIGN_RIGHT).Indents(0, 1500, 0).Text("right").Para();
  b.Align(SOALIGN_CENTER).Indents(0, 0, 0).Text("mid").Para();
  b.Align(SOALIGN_LEFT).Indents(-720, 0, -720).Spacing(2, 480, 150, 300).Text("spaced").Eof().End();
  h.Show(One(b.bytes()));
  const WPCHUNKLAYOUT& l = h.Layout(0);
  ASSERT_EQ(l.lines.size(), 5u);
  // 3000 twips are 200 pixels. The first-line indent stands in place of the left indent of 100 and
  // is not added to it.
  EXPECT_EQ(l.lines[0].xOffset, 10 + 200);  // first-line indent
  EXPECT_EQ(l.lines[1].xOffset, 10 + 100);  // left indent
  // The right edge is at 390. The right indent takes 100 pixels and the five glyphs of "right"
  // take 40, which puts the start at 250.
  EXPECT_EQ(l.lines[2].xOffset, 390 - 100 - 40);
  EXPECT_EQ(l.lines[3].xOffset, 10 + (380 - 24) / 2);
  // Negative indents count as 0; at least 32 pixels, 10 before, 20 after.
  EXPECT_EQ(l.lines[4].xOffset, 10);
  EXPECT_EQ(l.lines[4].height, 32 + 10 + 20);
  // The 4 pixels below the baseline keep their place at the bottom of the 32, so the extra height
  // goes above the text, and so does the space before.
  EXPECT_EQ(l.lines[4].ascent, 32 - 4 + 10);
  // One state for each paragraph, not for each line: the two lines of the first paragraph share
  // theirs.
  EXPECT_EQ(l.states.size(), 4u);
}

TEST(DocviewLayout, HiddenFieldsHardSpacesAndLineBreaks) {
  EngineHost h;
  ChunkBuilder b;
  b.Opening().Text("a").Special(SOCF_HIDDEN, SOSPECIAL_HARDSPACE).CharX(SOCF_HIDDEN, 'q').Special(0, SOSPECIAL_PAGENUMBER);
  b.Special(0, SOSPECIAL_HARDLINE).Text("b").Special(0, SOSPECIAL_HARDHYPHEN).Eof().End();
  h.Show(One(b.bytes()));
  const WPCHUNKLAYOUT& l = h.Layout(0);
  ASSERT_EQ(l.lines.size(), 2u);
  EXPECT_EQ(l.lines[0].width, 8 + 9 * 8);  // "a" and "<PageNum>"
  EXPECT_EQ(l.lines[1].width, 16);
  // A hard line break starts a new line but no new paragraph, so the second line must not take a
  // first-line indent.
  EXPECT_EQ(l.lines[1].flags & WPLF_FIRST, 0);
}

TEST(DocviewLayout, DraftIgnoresHeightsAndFonts) {
  ChunkBuilder b;
  b.Opening().Height(48).Text("big").Eof().End();
  {
    EngineHost h;
    h.Show(One(b.bytes()));
    // A height of 48 comes out as 32 pixels: that is 480 twips or 24 points, so the unit is half a
    // point.
    EXPECT_EQ(h.Layout(0).lines[0].height, 32);
  }
  // Set before the host is built, so that draft mode already holds when the section is laid out.
  ScopedOptions draft(WPMODE_DRAFT);
  EngineHost h;
  h.Show(One(b.bytes()));
  EXPECT_EQ(h.Layout(0).lines[0].height, 16);
}

TEST(DocviewLayout, ParagraphAcrossChunks) {
  EngineHost h;
  FakeSection s;
  s.chunks.push_back(TextChunk({"first", std::string(30, 'x') + " " + std::string(10, 'y')}, false));
  // Five bytes go: two for the end token and three for the paragraph break.
  s.chunks.back().pop_back();  // drop the end token and the break before it: the paragraph goes on
  s.chunks.back().pop_back();
  s.chunks.back().pop_back();
  s.chunks.back().pop_back();
  s.chunks.back().pop_back();
  ChunkBuilder e;
  e.End();
  s.chunks.back().insert(s.chunks.back().end(), e.bytes().begin(), e.bytes().end());
  ChunkBuilder b;
  // No opening token here: the text simply carries on the paragraph that chunk 0 left open.
  b.Text(std::string(20, 'z')).Eof().End();
  s.chunks.push_back(b.bytes());
  h.Show(s);
  EXPECT_EQ(h.view()->lastChunk, 1);
  EXPECT_EQ(WPLINECOUNT(0, h.view()), 2);
  const WPCHUNKLAYOUT& l1 = h.Layout(1);
  ASSERT_EQ(l1.lines.size(), 1u);
  // Only the 20 z's. A line does not reach across a chunk boundary, so the y's stay on the last
  // line of chunk 0 although no space follows them.
  EXPECT_EQ(l1.lines[0].width, 160);
  EXPECT_TRUE(l1.lines[0].flags & WPLF_LAST);
}

TEST(DocviewDecode, ChunkText) {
  ChunkBuilder b;
  b.Text("ab").Special(0, SOSPECIAL_TAB).Text("c").Para().End();
  HGLOBAL chunk = GlobalAlloc(GMEM_MOVEABLE, b.size());
  std::memcpy(GlobalLock(chunk), b.bytes().data(), b.size());
  GlobalUnlock(chunk);
  HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE, 4096), map = GlobalAlloc(GMEM_MOVEABLE, 8192);
  // The last argument is the byte written for a paragraph break. The high word of the result
  // counts the text bytes, the two closing zeros included; the low word is the chunk length read.
  DWORD r = WPCHUNKTEXT(chunk, text, map, 13);
  EXPECT_EQ(HIWORD(r), 7);
  EXPECT_EQ(LOWORD(r), 12);
  auto* t = static_cast<const BYTE*>(GlobalLock(text));
  auto* m = static_cast<const WORD*>(GlobalLock(map));
  const BYTE want[] = {'a', 'b', 9, 'c', 13, 0, 0};
  // For each text byte, the offset of its item in the chunk. The tab token takes 4 bytes, so "c"
  // is at 6; the break takes 3, so the end token is at 10, and both zeros point there.
  const WORD wantMap[] = {0, 1, 2, 6, 7, 10, 10};
  for (int i = 0; i < 7; i++) {
    EXPECT_EQ(t[i], want[i]) << i;
    EXPECT_EQ(m[i], wantMap[i]) << i;
  }
  GlobalUnlock(text);
  GlobalUnlock(map);
  for (HGLOBAL x : {chunk, text, map}) GlobalFree(x);
}

TEST(DocviewDecode, UnmatchedTagEndIsIgnoredAndOpenSpanClosedAtChunkEnd) {
  EngineHost h;
  ChunkBuilder b;
  b.Opening().Text("a").TagEnd().Text("b").Tag(7).Text("c").Eof().End();
  h.Show(One(b.bytes()));
  const WPCHUNKLAYOUT& l = h.Layout(0);
  ASSERT_EQ(l.tags.size(), 1u);
  EXPECT_EQ(l.tags[0].tag, 7u);
  EXPECT_EQ(l.tags[0].beginChunk, 0);
  EXPECT_LT(l.tags[0].beginOffset, l.tags[0].endOffset);
  EXPECT_EQ(l.tags[0].endOffset, b.size() - 2);  // the end token
}

TEST(DocviewDecode, AThousandTabsOnOneLine) {
  EngineHost h(4000, 300);
  ChunkBuilder b;
  b.Opening();
  for (int i = 0; i < 960; i++) b.Special(0, SOSPECIAL_TAB);
  b.Eof().End();
  h.Show(One(b.bytes()));
  const WPCHUNKLAYOUT& l = h.Layout(0);
  size_t runs = 0;
  for (const WPLINE& ln : l.lines) runs += ln.runCount;
  // Each tab ends a run, so 960 tabs leave 961 with the one after the last. Summing over the lines
  // keeps the check independent of where they wrap.
  EXPECT_EQ(runs, 961u);
}

TEST(DocviewDecode, MissingGraphicTakesNoRoomAndRealOneUsesOneUnit) {
  FakeSection s;
  CHGRAPHICOBJECT g;
  std::memset(&g, 0, sizeof g);
  g.size = sizeof g;
  g.shownWidth = 1500;   // 100 pixels
  g.shownHeight = 600;   // 40 pixels
  g.borders[1].width = 150;  // top: 10 pixels
  g.borders[2].width = 150;  // bottom: 10 pixels
  s.graphics.push_back(g);
  ChunkBuilder b;
  // The section has one graphic, index 0, so index 5 names none and must add nothing to the width.
  b.Opening().Text("a").Graphic(5).Text("b").Graphic(0).Eof().End();
  s.chunks.push_back(b.bytes());
  EngineHost h;
  h.Show(s);
  const WPCHUNKLAYOUT& l = h.Layout(0);
  EXPECT_EQ(l.lines[0].width, 16 + 100);
  // The graphic stands on the baseline with its borders: 10 + 40 + 10 pixels.
  EXPECT_EQ(l.lines[0].ascent, 60);
}

}  // namespace
