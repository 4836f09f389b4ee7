// Damaged chunks and sections: layout, line maps and painting end, whatever the bytes say.
#include <cstring>
#include <random>
#include <string>

#include "fixture.h"

namespace {

TEST(DocviewRobust, RandomChunksLayOutAndPaint) {
  // The fixed seed gives the same damaged bytes on every run of a build, so a failing round can be
  // repeated.
  std::mt19937 rng(11);
  for (int round = 0; round < 60; round++) {
    FakeSection s;
    s.tableStarts.push_back(0);
    // The row values are drawn wide on purpose, with left positions from -1000 to 1999, and cell
    // widths that may be 0.
    s.AddRow(int(rng() % 3000) - 1000, WORD(rng()), WORD(rng() % 4), WORD(rng() % 400), WORD(rng() % 5), WORD(rng() % 3),
             {Cell(WORD(rng() % 3000), WORD(rng() % 90), WORD(rng() % 16), WORD(rng() % 300)), Cell(WORD(rng() % 3000))},
             rng() % 2);
    for (int c = 0; c < 3; c++) {
      // The length runs from 0 to 4095, so an empty chunk is possible too.
      std::vector<BYTE> bytes(rng() % 4096);
      // Mostly tokens with sane codes, so the walk goes deep before it meets nonsense.
      const BYTE codes[] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x12, 0x15, 0x16};
      for (size_t i = 0; i < bytes.size(); i++) {
        // One draw in ten writes a token, two write a space and seven a random byte. The spaces
        // give the lines places to wrap.
        int k = int(rng() % 10);
        if (k == 0) {
          bytes[i] = 0xFF;
          // The index moves on so that the code just written is not overwritten. A 0xFF in the
          // last byte stays without a code: a token cut off by the chunk end.
          if (i + 1 < bytes.size()) bytes[++i] = codes[rng() % sizeof codes];
        } else {
          bytes[i] = BYTE(k < 3 ? ' ' : rng());
        }
      }
      s.chunks.push_back(bytes);
    }
    EngineHost h(300, 200, PLXVWO_CARET);
    h.Show(s);
    DocView* v = h.view();
    for (int c = 0; c <= v->lastChunk; c++) {
      const WPCHUNKLAYOUT& l = h.Layout(c);
      // Even a chunk of nonsense must give one line, since positions are made of a chunk and a
      // line in it.
      ASSERT_GE(l.lines.size(), 1u);
      for (size_t i = 0; i < std::min<size_t>(l.lines.size(), 40); i++) WPBUILDLINEMAP(WPPOS{int16_t(c), 0, WORD(i), 0}, v);
    }
    h.PaintTrace();
    // Nothing is expected of these calls but that they return; they move the view so that the
    // second paint starts elsewhere.
    h.Send(WM_VSCROLL, SB_PAGEDOWN);
    h.Send(WM_KEYDOWN, VK_DOWN);
    h.Send(WM_VSCROLL, SB_THUMBPOSITION, 45);
    h.PaintTrace();
  }
}

TEST(DocviewRobust, OtherSectionTypesStayBlank) {
  EngineHost h;
  FakeSection s;
  s.type = CHSEC_SHEET;
  s.chunks.push_back(TextChunk({"cells"}));
  h.Show(s);
  EXPECT_TRUE(h.viewLog().empty());  // no can-copy notice
  EXPECT_EQ(h.PaintTrace().find("TextOut"), std::string::npos);
  // With no lines to move over, scrolling and the caret key only have to return.
  h.Send(WM_VSCROLL, SB_LINEDOWN);
  h.Send(WM_KEYDOWN, VK_DOWN);
}

TEST(DocviewRobust, RowLineMapHasOneEntryPerCell) {
  FakeSection s;
  s.tableStarts.push_back(0);
  s.AddRow(0, 0, 0, 108, SOALIGN_LEFT, 1, {Cell(1440), Cell(1440), Cell(1440)}, true);
  ChunkBuilder b;
  b.Opening().TableBegin(0).Text("a").Break(CHBREAK_TABLECELL).Text("b").Break(CHBREAK_TABLECELL).Text("c");
  b.Break(CHBREAK_TABLECELL).Break(CHBREAK_TABLEROW).TableEnd().Eof().End();
  s.chunks.push_back(b.bytes());
  EngineHost h(600, 200);
  h.Show(s);
  WPBUILDLINEMAP(WPPOS{0, 0, 0, 0}, h.view());
  const WPLINEMAP& m = h.view()->layout.map;
  // The letters inside the cells get no entries: three cells give three blanks, and the end entry
  // makes four.
  ASSERT_EQ(m.count, 4);
  for (int i = 0; i < 3; i++) EXPECT_EQ(m.entries[i].code, ' ');
  EXPECT_EQ(m.entries[3].code, WPMAP_BREAK);
}

TEST(DocviewRobust, DeinitInsideAPaintEndsItAndReleasesTheDc) {
  EngineHost h;
  FakeSection s;
  s.chunks.push_back(TextChunk({"x"}));
  h.Show(s);
  DocView* v = h.view();
  InvalidateRect(h.display(), nullptr, TRUE);
  PAINTSTRUCT ps;
  BeginPaint(h.display(), &ps);
  // The view is put by hand into the state it has in the middle of a paint. The test calls no
  // EndPaint itself, as that is left to the deinit message.
  v->paint.ps = ps;
  v->paint.flags = WPPF_PAINT | WPPF_CAPTURE;
  SetCapture(h.display());
  h.Send(PLXD_DEINITDISPLAY);
  // The host has no view after the message, so v must not be used from here on.
  EXPECT_EQ(h.view(), nullptr);
  EXPECT_EQ(GetCapture(), HWND(0));
}

// A word is never split, so one line can hold far more positions than a screenful: every one
// of them can still be reached, selected and copied.
TEST(DocviewRobust, AWordOfAThousandLettersKeepsEveryPosition) {
  std::string word;
  // Neighbouring letters differ, so a position that is off by one shows up in the codes and in the
  // copied text.
  for (int i = 0; i < 1500; i++) word += char('a' + i % 26);
  EngineHost h(400, 200, PLXVWO_CARET);
  FakeSection s;
  s.chunks.push_back(TextChunk({word, "next"}));
  h.Show(s);
  DocView* v = h.view();
  ASSERT_EQ(h.Layout(0).lines.size(), 2u);
  WPPOS start;
  WPDOCSTART(&start, v);
  WPBUILDLINEMAP(start, v);
  // One entry for each of the 1500 letters and one for the line's end, although the window shows
  // fewer than 50 of them.
  ASSERT_EQ(v->layout.map.count, 1501);
  EXPECT_EQ(v->layout.map.entries[1499].code, word.back());
  EXPECT_EQ(v->layout.map.entries[1499].x, 10 + 8 * 1499);
  EXPECT_EQ(v->layout.map.entries[1500].code, WPMAP_BREAK);
  // The line's end and the character before it.
  WPPOS end, prev;
  // start goes in and comes out. It is already the line's first position, so the offset check
  // below can still count from it.
  WPLINEBOUNDS(start, &start, &end, v);
  EXPECT_EQ(end.index, 1500);
  WPPREVCHAR(end, &prev, v);
  EXPECT_EQ(prev.index, 1499);
  EXPECT_EQ(prev.offset, start.offset + 1499);
  h.Send(PLXVW_SELECTALL);
  h.Send(PLXVW_COPY);
  OpenClipboard(h.display());
  // The clipboard owns this handle, so it is unlocked but not freed.
  HGLOBAL t = GetClipboardData(CF_TEXT);
  ASSERT_TRUE(t);
  EXPECT_EQ(std::string(static_cast<const char*>(GlobalLock(t))), word + "\r\nnext");
  GlobalUnlock(t);
  CloseClipboard();
}

}  // namespace
