// The host's highlights: the list and its order, the scan along a line, finding, clicks.
#include <cstring>
#include <string>

#include "fixture.h"

namespace {

PLXHIGHLIGHTHIT g_hit;
int g_hits = 0;
WNDPROC g_next = nullptr;

LRESULT CALLBACK HitProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == PLXVN_HIGHLIGHTHIT && lp) {
    std::memcpy(&g_hit, reinterpret_cast<const void*>(lp), sizeof g_hit);
    g_hits++;
  }
  return CallWindowProc(g_next, hwnd, msg, wp, lp);
}

class Highlights : public ::testing::Test {
 protected:
  void SetUp() override {
    host_ = std::make_unique<EngineHost>(600, 200, PLXVWO_CARET);
    FakeSection s;
    s.chunks.push_back(TextChunk({"0123456789abcdefghijklmnopqrstuvwxyz", "second paragraph"}));
    host_->Show(s);
    WPPOS p;
    WPDOCSTART(&p, v());
    base_ = p.offset;
    g_hits = 0;
    HWND view = GetParent(host_->display());
    g_next = reinterpret_cast<WNDPROC>(GetWindowLongPtr(view, GWL_WNDPROC));
    SetWindowLongPtr(view, GWL_WNDPROC, reinterpret_cast<intptr_t>(&HitProc));
  }
  DocView* v() { return host_->view(); }
  LRESULT Add(WORD kind, DWORD value, int from, int to, DWORD data = 0, DWORD click = 0) {
    HlInfo h{value, WORD(base_ + from), 0, WORD(base_ + to), 0, click, data};
    return host_->Send(PLXVW_ADDHIGHLIGHT, kind, reinterpret_cast<LPARAM>(&h));
  }
  // The scan's bits at each character index from..to of the first line.
  std::vector<int> Scan(int from, int to, WPHIGHLIGHTSCAN* s) {
    std::vector<int> bits;
    if (!WPHLSCANSTART(0, WORD(base_ + from), s, v())) return bits;
    for (int i = from; i <= to; i++) bits.push_back(WPHLSCANSTEP(0, WORD(base_ + i), s, v()));
    return bits;
  }
  std::unique_ptr<EngineHost> host_;
  WORD base_ = 0;
};

TEST_F(Highlights, ColourRangeCoversItsCharactersOnly) {
  Add(PLXHL_COLORS, 1, 10, 20, 0x9E);  // text 9 (red), background 14 (cyan)
  WPHIGHLIGHTSCAN s;
  std::vector<int> bits;
  ASSERT_TRUE(WPHLSCANSTART(0, base_, &s, v()));
  for (int i = 0; i <= 25; i++) {
    int b = WPHLSCANSTEP(0, WORD(base_ + i), &s, v());
    bool coloured = s.textGiven && s.backGiven;
    EXPECT_EQ(coloured, i >= 10 && i < 20) << i;
    if (i == 10) {
      EXPECT_EQ(b, WPHLSTEP_COLORS);
      EXPECT_EQ(s.text, RGB(255, 0, 0));
      EXPECT_EQ(s.back, RGB(0, 255, 255));
    } else if (i == 20) {
      EXPECT_EQ(b, WPHLSTEP_COLORS);
    } else {
      EXPECT_EQ(b, 0) << i;
    }
  }
  // A line that begins inside the range is coloured from its first character.
  WPHIGHLIGHTSCAN t;
  std::vector<int> inside = Scan(15, 16, &t);
  ASSERT_EQ(inside.size(), 2u);
  EXPECT_EQ(inside[0], WPHLSTEP_COLORS);
  EXPECT_TRUE(t.textGiven);
  // A line after every highlight needs no scan.
  EXPECT_FALSE(WPHLSCANSTART(0, WORD(base_ + 21), &t, v()));
}

TEST_F(Highlights, EqualStartsKeepTheFirstAddedAndNothingNests) {
  Add(PLXHL_COLORS, 1, 5, 8, 0x01);
  Add(PLXHL_COLORS, 2, 5, 12, 0x02);
  Add(PLXHL_COLORS, 3, 2, 4, 0x03);   // added later, chained first
  Add(PLXHL_HIDDEN, 4, 6, 7);         // inside the first: skipped
  Add(PLXHL_POINT, 5, 9, 30, 0x1234);  // a point: its end is its start
  WPHIGHLIGHTSCAN s;
  std::vector<int> bits = Scan(0, 12, &s);
  ASSERT_EQ(bits.size(), 13u);
  EXPECT_EQ(bits[2], WPHLSTEP_COLORS);
  EXPECT_EQ(bits[4], WPHLSTEP_COLORS);
  EXPECT_EQ(bits[5], WPHLSTEP_COLORS);
  EXPECT_EQ(bits[6], 0);  // the hidden range inside is not seen
  EXPECT_EQ(bits[8], WPHLSTEP_COLORS);
  EXPECT_EQ(bits[9], WPHLSTEP_MARKER);  // once, on and off at one byte
  EXPECT_EQ(s.icon, 0x1234);
  EXPECT_EQ(s.marker, 4);
  EXPECT_EQ(bits[10], 0);
  EXPECT_EQ(bits[12], 0);  // the second colour range, which started inside the first, never shows
  EXPECT_FALSE(s.hidden);
}

TEST_F(Highlights, HiddenRangeAndNoColoursGiven) {
  Add(PLXHL_HIDDEN, 1, 3, 6);
  Add(PLXHL_COLORS, 2, 8, 10, 0x30000000 | 0x5A);
  WPHIGHLIGHTSCAN s;
  std::vector<int> bits = Scan(0, 10, &s);
  EXPECT_EQ(bits[3], WPHLSTEP_HIDDEN);
  EXPECT_EQ(bits[6], WPHLSTEP_HIDDEN);
  EXPECT_EQ(bits[8], WPHLSTEP_COLORS);
  EXPECT_FALSE(s.textGiven || s.backGiven);  // painted black on white
}

TEST_F(Highlights, FindByMaskExactAndDirection) {
  Add(PLXHL_COLORS, 0x01, 20, 22);
  Add(PLXHL_COLORS, 0x06, 10, 12);
  Add(PLXHL_COLORS, 0x07, 30, 33);
  Add(PLXHL_HIDDEN, 0x16, 25, 27);
  auto find = [&](WORD mode, DWORD value) { return host_->Send(PLXVW_FINDHIGHLIGHT, mode, LPARAM(value)); };
  auto at = [&]() { return int(v()->sel.anchor.offset - base_); };
  EXPECT_EQ(find(PLXHLF_FIRST | PLXHLF_MASK, 0), 3);
  EXPECT_EQ(at(), 10);
  EXPECT_EQ(v()->sel.active.offset - base_, 12);
  EXPECT_TRUE(v()->state & WPSF_SELECTION);
  EXPECT_EQ(find(PLXHLF_NEXT | PLXHLF_MASK, 6), 3);  // 0x16 at 25
  EXPECT_EQ(at(), 27);  // its text has no place on the line: the character after it
  EXPECT_EQ(WPCOMPAREPOS(v()->sel.anchor, v()->sel.active, v()), 0);  // hidden: only its start
  EXPECT_EQ(find(PLXHLF_NEXT | PLXHLF_EXACT, 7), 3);
  EXPECT_EQ(at(), 30);
  EXPECT_EQ(find(PLXHLF_PREVIOUS | PLXHLF_EXACT, 1), 3);
  EXPECT_EQ(at(), 20);
  EXPECT_EQ(find(PLXHLF_LAST | PLXHLF_MASK, 6), 3);
  EXPECT_EQ(at(), 30);
  EXPECT_EQ(find(PLXHLF_FIRST, 1), 0);               // no filter bit
  EXPECT_EQ(find(9 | PLXHLF_MASK, 1), 0);            // no such mode
  EXPECT_EQ(find(PLXHLF_NEXT | PLXHLF_EXACT, 1), 0);  // none after 30
  EXPECT_EQ(at(), 30);                                // the selection stays
}

TEST_F(Highlights, ListHoldsAtMost2520UntilCleared) {
  for (int i = 0; i < 2520; i++) ASSERT_EQ(Add(PLXHL_COLORS, DWORD(i), i % 30, i % 30 + 1), 1) << i;
  EXPECT_EQ(Add(PLXHL_COLORS, 9999, 1, 2), 0);
  EXPECT_EQ(host_->Send(PLXVW_FINDHIGHLIGHT, PLXHLF_FIRST | PLXHLF_EXACT, 9999), 0);
  EXPECT_EQ(host_->Send(PLXVW_FINDHIGHLIGHT, PLXHLF_FIRST | PLXHLF_EXACT, 2519), 3);
  host_->Send(PLXVW_CLEARHIGHLIGHTS);
  EXPECT_EQ(v()->sel.highlights, 0);
  EXPECT_EQ(Add(PLXHL_COLORS, 9999, 1, 2), 1);
  EXPECT_EQ(host_->Send(PLXVW_FINDHIGHLIGHT, PLXHLF_FIRST | PLXHLF_EXACT, 9999), 3);
}

TEST_F(Highlights, ClicksAreReportedWhenAsked) {
  Add(PLXHL_COLORS, 0xAB, 4, 8, 0x0F, PLXHLCLICK_SINGLE);
  Add(PLXHL_COLORS, 0xCD, 12, 14, 0x0F, PLXHLCLICK_DOUBLE);
  Add(PLXHL_HIDDEN, 0xEF, 20, 22);
  const int y = 4;
  auto x = [](int i) { return 10 + 8 * i + 3; };
  EXPECT_EQ(WPHLCLICK(x(5), y, false, v()), 1);
  EXPECT_EQ(g_hit.report, 1u);
  EXPECT_EQ(g_hit.user, 0xABu);
  EXPECT_EQ(WPHLCLICK(x(5), y, true, v()), 0);  // single clicks only
  EXPECT_EQ(WPHLCLICK(x(8), y, false, v()), 0);  // the character at the end is outside
  EXPECT_EQ(WPHLCLICK(x(13), y, true, v()), 1);
  EXPECT_EQ(g_hit.report, 2u);
  EXPECT_EQ(g_hit.user, 0xCDu);
  EXPECT_EQ(WPHLCLICK(x(21), y, false, v()), 0);
  // Through the mouse: the button-up reports it.
  g_hits = 0;
  host_->Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(x(6), y));
  host_->Send(WM_LBUTTONUP, 0, MAKELONG(x(6), y));
  EXPECT_EQ(g_hits, 1);
}

// Where the trace shows `what`, or npos.
size_t At(const std::string& t, const std::string& what) { return t.find(what); }

TEST_F(Highlights, ColouredRunIsPaintedInItsColoursThenTheLinesOwn) {
  Add(PLXHL_COLORS, 1, 4, 8, 0x9E);  // red on cyan
  const std::string t = host_->PaintTrace();
  const size_t before = At(t, "TextOut 10 12 \"0123\""), red = At(t, "SetTextColor 0000FF"),
               cyan = At(t, "SetBkColor FFFF00"), run = At(t, "TextOut 42 12 \"4567\""),
               after = At(t, "TextOut 74 12 \"89abcdefghijklmnopqrstuvwxyz\"");
  ASSERT_NE(before, std::string::npos) << t;
  ASSERT_NE(run, std::string::npos) << t;
  ASSERT_NE(after, std::string::npos) << t;
  EXPECT_TRUE(before < red && red < run && before < cyan && cyan < run) << t;
  // The rest of the line is back in the view's colours.
  const size_t back = t.find("SetTextColor 000000", run);
  EXPECT_TRUE(back != std::string::npos && back < after) << t;
  // The laid-out entries carry the highlight: slot 0 over 4..7, none at 8.
  WPPOS p;
  WPDOCSTART(&p, v());
  WPBUILDLINEMAP(p, v());
  for (int i = 0; i < v()->layout.map.count; i++) {
    const WPMAPENTRY& e = v()->layout.map.entries[i];
    EXPECT_EQ(e.slot, (e.offset >= base_ + 4 && e.offset < base_ + 8) ? 0 : -1) << i;
  }
}

TEST_F(Highlights, NoColoursGivenPaintBlackOnWhite) {
  v()->paint.textColour = RGB(0, 0, 128);
  v()->paint.backColour = RGB(192, 192, 192);
  Add(PLXHL_COLORS, 1, 4, 8, PLXHLCOLOR_NOTEXT | PLXHLCOLOR_NOBACK | 0x9E);
  const std::string t = host_->PaintTrace();
  const size_t run = At(t, "TextOut 42 12 \"4567\"");
  ASSERT_NE(run, std::string::npos) << t;
  const size_t black = t.rfind("SetTextColor 000000", run), white = t.rfind("SetBkColor FFFFFF", run);
  const size_t first = At(t, "TextOut 10 12 \"0123\"");
  EXPECT_TRUE(black != std::string::npos && black > first) << t;
  EXPECT_TRUE(white != std::string::npos && white > first) << t;
}

TEST_F(Highlights, MarkerTakesItsRoomOnTheLineAndIsClickable) {
  Add(PLXHL_POINT, 0x77, 5, 5, 0x1234, PLXHLCLICK_SINGLE);
  WPRELAYOUT(v(), true);
  const WPLINE& ln = host_->Layout(0).lines[0];
  EXPECT_GE(ln.ascent, 32);
  EXPECT_EQ(ln.width, 8 * 36 + 32);
  WPPOS p;
  WPDOCSTART(&p, v());
  WPBUILDLINEMAP(p, v());
  const WPLINEMAP& m = v()->layout.map;
  ASSERT_GT(m.count, 7);
  EXPECT_EQ(m.entries[4].code, '4');
  EXPECT_EQ(m.entries[5].code, WPMAP_ICON);
  EXPECT_EQ(m.entries[5].offset, base_ + 5);
  EXPECT_EQ(m.entries[5].x, 10 + 40);
  EXPECT_EQ(m.entries[5].slot, 0);
  EXPECT_EQ(m.entries[6].code, '5');
  EXPECT_EQ(m.entries[6].x, 10 + 40 + 32);
  EXPECT_EQ(m.entries[6].slot, -1);
  const int baseline = int(ln.ascent);
  const std::string t = host_->PaintTrace();
  const size_t before = At(t, "TextOut 10 " + std::to_string(baseline) + " \"01234\""),
               icon = At(t, "DrawIcon 50 " + std::to_string(baseline - 32)),
               after = At(t, "TextOut 82 " + std::to_string(baseline) + " \"56789");
  ASSERT_NE(before, std::string::npos) << t;
  ASSERT_NE(icon, std::string::npos) << t;
  ASSERT_NE(after, std::string::npos) << t;
  EXPECT_TRUE(before < icon && icon < after) << t;
  EXPECT_EQ(WPHLCLICK(10 + 40 + 16, 4, false, v()), 1);
  EXPECT_EQ(g_hit.user, 0x77u);
  EXPECT_EQ(WPHLCLICK(10 + 40 + 32 + 4, 4, false, v()), 0);  // the character after it
}

TEST_F(Highlights, HiddenTextTakesNoRoomAndIsNotPainted) {
  Add(PLXHL_HIDDEN, 1, 3, 6);
  WPRELAYOUT(v(), true);
  EXPECT_EQ(host_->Layout(0).lines[0].width, 8 * (36 - 3));
  WPPOS p;
  WPDOCSTART(&p, v());
  WPBUILDLINEMAP(p, v());
  const WPLINEMAP& m = v()->layout.map;
  EXPECT_EQ(m.entries[2].code, '2');
  EXPECT_EQ(m.entries[3].code, '6');
  EXPECT_EQ(m.entries[3].x, 10 + 24);
  const std::string t = host_->PaintTrace();
  EXPECT_NE(At(t, "TextOut 10 12 \"012\""), std::string::npos) << t;
  EXPECT_NE(At(t, "TextOut 34 12 \"6789"), std::string::npos) << t;
  EXPECT_EQ(At(t, "345"), std::string::npos) << t;
}

// Clearing colours repaints the text in the view's own; clearing a hidden range brings its
// text back into the lines.
TEST_F(Highlights, ClearingColoursRepaintsClearingHiddenTextRelaysTheLines) {
  Add(PLXHL_COLORS, 1, 4, 8, 0x9E);
  EXPECT_NE(At(host_->PaintTrace(), "SetTextColor 0000FF"), std::string::npos);
  host_->Send(PLXVW_CLEARHIGHLIGHTS);
  const std::string t = host_->PaintTrace();
  EXPECT_EQ(At(t, "SetTextColor 0000FF"), std::string::npos) << t;
  EXPECT_NE(At(t, "TextOut 10 12 \"0123456789abcdefghijklmnopqrstuvwxyz\""), std::string::npos) << t;
  WPPOS p;
  WPDOCSTART(&p, v());
  WPBUILDLINEMAP(p, v());
  for (int i = 0; i < v()->layout.map.count; i++) EXPECT_EQ(v()->layout.map.entries[i].slot, -1) << i;
  Add(PLXHL_HIDDEN, 2, 3, 6);
  WPRELAYOUT(v(), true);
  EXPECT_EQ(host_->Layout(0).lines[0].width, 8 * (36 - 3));
  host_->Send(PLXVW_CLEARHIGHLIGHTS);
  EXPECT_EQ(host_->Layout(0).lines[0].width, 8 * 36);
}

// A colour highlight over two lines of a wrapped paragraph, and over a chunk's end.
TEST(HighlightsLayout, ColourGoesOnAcrossAWrapAndAChunk) {
  EngineHost h(80, 200);
  FakeSection s;
  s.chunks.push_back(TextChunk({"aaaa bbbb cccc"}, false));
  s.chunks.push_back(TextChunk({"dddd"}));
  h.Show(s);
  WPPOS p;
  WPDOCSTART(&p, h.view());
  const WORD base = p.offset;
  ASSERT_EQ(h.Layout(0).lines.size(), 3u);
  // From the middle of "aaaa" to the middle of "dddd" in the next chunk.
  HlInfo hl{5, WORD(base + 2), 0, WORD(base + 2), 1, 0, 0x9E};
  h.Send(PLXVW_ADDHIGHLIGHT, PLXHL_COLORS, reinterpret_cast<LPARAM>(&hl));
  const std::string t = h.PaintTrace();
  const size_t red = At(t, "SetTextColor 0000FF");
  ASSERT_NE(red, std::string::npos) << t;
  const size_t aa = At(t, "TextOut 26 12 \"aa \""), bb = At(t, "TextOut 10 28 \"bbbb \""),
               dd = At(t, "TextOut 10 60 \"dd\""), rest = At(t, "TextOut 26 60 \"dd\"");
  ASSERT_NE(aa, std::string::npos) << t;
  ASSERT_NE(bb, std::string::npos) << t;
  ASSERT_NE(dd, std::string::npos) << t;
  ASSERT_NE(rest, std::string::npos) << t;
  // Each line that begins inside the highlight sets its colours before its first text.
  for (size_t line : {bb, dd}) {
    const size_t last = t.rfind("SetTextColor", line);
    ASSERT_NE(last, std::string::npos);
    EXPECT_EQ(t.compare(last, 19, "SetTextColor 0000FF"), 0) << t;
  }
  const size_t last = t.rfind("SetTextColor", rest);
  EXPECT_EQ(t.compare(last, 19, "SetTextColor 000000"), 0) << t;
  // The second chunk's map knows the highlight up to its end.
  WPPOS q{1, base, 0, 0};
  WPBUILDLINEMAP(q, h.view());
  EXPECT_EQ(h.view()->layout.map.entries[0].slot, 0);
  EXPECT_EQ(h.view()->layout.map.entries[1].slot, 0);
  EXPECT_EQ(h.view()->layout.map.entries[2].slot, -1);
}

}  // namespace
