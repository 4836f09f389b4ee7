// Mouse selection with injected input, automatic scrolling, tagged runs, the right drag and the
// word reports, under the fixed-metric fonts (text from x 10, glyphs 8 wide, lines 16 high).
#include <cstring>
#include <string>

#include "fixture.h"

namespace {

// The word and tag reports the view window receives.
struct Report {
  UINT msg;
  WORD event, content;
  std::string text;
  DWORD tag;
  int x, y;
};
std::vector<Report> g_reports;
WNDPROC g_viewProc = nullptr;

LRESULT CALLBACK ReportProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if ((msg == PLXVW_WORDNOTIFY || msg == PLXVW_DROPSELECTION) && lp) {
    auto* d = reinterpret_cast<const PLXDRAGINFO*>(lp);
    g_reports.push_back(Report{msg, d->event, d->content, std::string(d->text, strnlen(d->text, sizeof d->text)), d->tagValue, d->dropX, d->dropY});
  }
  return CallWindowProc(g_viewProc, hwnd, msg, wp, lp);
}

void Listen(EngineHost& h) {
  g_reports.clear();
  HWND view = GetParent(h.display());
  g_viewProc = reinterpret_cast<WNDPROC>(GetWindowLongPtr(view, GWL_WNDPROC));
  SetWindowLongPtr(view, GWL_WNDPROC, reinterpret_cast<intptr_t>(&ReportProc));
}

// Mouse input at a client point of the display, as the user gives it.
void Mouse(EngineHost& h, UINT msg, int x, int y) {
  POINT p{x, y};
  ClientToScreen(h.display(), &p);
  PlxInjectMouse(msg, p.x, p.y);
  PlxPumpUntilIdle();
}

void Click(EngineHost& h, int x, int y) {
  Mouse(h, WM_LBUTTONDOWN, x, y);
  Mouse(h, WM_LBUTTONUP, x, y);
}

int CharX(int i) { return 10 + 8 * i + 1; }

FakeSection One(const std::vector<BYTE>& chunk) {
  FakeSection s;
  s.chunks.push_back(chunk);
  return s;
}

FakeSection Text(const std::vector<std::string>& paras) { return One(TextChunk(paras)); }

// "plain " [7: "tagged run"] " more " [9: "second"] ".", then a chunk with [11: "third"].
FakeSection Tagged() {
  ChunkBuilder b;
  b.Opening().Text("plain ").Tag(7).Text("tagged run").TagEnd().Text(" more ").Tag(9).Text("second").TagEnd().Text(".").Para();
  ChunkBuilder c;
  c.Opening().Tag(11).Text("third").TagEnd().Eof();
  FakeSection s;
  s.chunks.push_back(std::vector<BYTE>(b.End().bytes()));
  s.chunks.push_back(std::vector<BYTE>(c.End().bytes()));
  return s;
}

TEST(DocviewMouse, DragSelectsAndAClickSelectsNothing) {
  EngineHost h(400, 200, PLXVWO_CARET);
  h.Show(Text({"abcdefgh", "ijklmnop"}));
  DocView* v = h.view();
  Mouse(h, WM_LBUTTONDOWN, CharX(1), 4);
  Mouse(h, WM_MOUSEMOVE, CharX(3), 20);
  h.viewLog().clear();
  Mouse(h, WM_LBUTTONUP, CharX(3), 20);
  EXPECT_EQ(v->sel.anchor.line, 0);
  EXPECT_EQ(v->sel.anchor.index, 1);
  EXPECT_EQ(v->sel.active.line, 1);
  EXPECT_EQ(v->sel.active.index, 3);
  EXPECT_TRUE(v->state & WPSF_SELECTION);
  EXPECT_EQ(h.viewLog().back(), "2129 1");
  h.Send(PLXVW_COPY);
  OpenClipboard(h.display());
  HGLOBAL t = GetClipboardData(CF_TEXT);
  ASSERT_TRUE(t);
  EXPECT_STREQ(static_cast<const char*>(GlobalLock(t)), "bcdefgh\r\nijk");
  GlobalUnlock(t);
  CloseClipboard();
  // A click without moving: an empty selection, announced as such.
  Click(h, CharX(5), 4);
  EXPECT_FALSE(v->state & WPSF_SELECTION);
  EXPECT_EQ(h.viewLog().back(), "2129 0");
  EXPECT_EQ(v->sel.anchor.index, 5);
  // Shift-click extends from the anchor.
  PlxInjectKey(VK_SHIFT, TRUE);
  Click(h, CharX(2), 20);
  PlxInjectKey(VK_SHIFT, FALSE);
  PlxPumpUntilIdle();
  EXPECT_EQ(v->sel.anchor.index, 5);
  EXPECT_EQ(v->sel.active.line, 1);
  EXPECT_EQ(v->sel.active.index, 2);
  EXPECT_TRUE(v->state & WPSF_SELECTION);
}

TEST(DocviewMouse, DoubleClickedWordStaysSelectedWhileDragging) {
  EngineHost h(400, 200, PLXVWO_CARET);
  h.Show(Text({"alpha beta gamma"}));
  DocView* v = h.view();
  Mouse(h, WM_LBUTTONDOWN, CharX(7), 4);
  Mouse(h, WM_LBUTTONUP, CharX(7), 4);
  Mouse(h, WM_LBUTTONDOWN, CharX(7), 4);  // the second click: a double click
  EXPECT_TRUE(v->sel.wordMode);
  EXPECT_EQ(v->sel.anchor.index, 6);
  EXPECT_EQ(v->sel.active.index, 10);
  // Left onto "alpha": from its start to the end of "beta".
  Mouse(h, WM_MOUSEMOVE, CharX(2), 4);
  EXPECT_EQ(v->sel.anchor.index, 10);
  EXPECT_EQ(v->sel.active.index, 0);
  // Back right across the word onto "gamma": the anchor flips to the start of "beta".
  Mouse(h, WM_MOUSEMOVE, CharX(13), 4);
  EXPECT_EQ(v->sel.anchor.index, 6);
  EXPECT_EQ(v->sel.active.index, 16);
  Mouse(h, WM_LBUTTONUP, CharX(13), 4);
  EXPECT_TRUE(v->state & WPSF_SELECTION);
}

TEST(DocviewMouse, HeldBelowTheWindowScrollsEveryTick) {
  EngineHost h(400, 100, 0);
  std::vector<std::string> lines;
  for (int i = 0; i < 40; i++) lines.push_back("line " + std::to_string(i));
  h.Show(Text(lines));
  DocView* v = h.view();
  Mouse(h, WM_LBUTTONDOWN, CharX(1), 4);
  Mouse(h, WM_MOUSEMOVE, CharX(1), 100 + 25);
  EXPECT_EQ(v->scroll.top.line, 3);
  EXPECT_TRUE(v->state & WPSF_AUTOSCROLL);
  EXPECT_FALSE(v->state & WPSF_SELECTION);  // without the caret option nothing is selected
  h.Send(PLXBK_TICK);
  EXPECT_EQ(v->scroll.top.line, 6);
  Mouse(h, WM_LBUTTONUP, CharX(1), 100 + 25);
  EXPECT_FALSE(v->state & WPSF_AUTOSCROLL);
  h.Send(PLXBK_TICK);  // unregisters, scrolls no more
  EXPECT_EQ(v->scroll.top.line, 6);
}

TEST(DocviewTags, ClickSelectsTheRunAndReportsIt) {
  EngineHost h(600, 200, PLXVWO_TAGNAVIGATION);
  h.Show(Tagged());
  Listen(h);
  DocView* v = h.view();
  // At display start the first run is the selection.
  EXPECT_TRUE(v->state & WPSF_SELECTION);
  EXPECT_EQ(v->sel.tagChunk, 0);
  EXPECT_EQ(v->sel.tagIndex, 0);
  Click(h, CharX(24), 4);  // inside "second"
  EXPECT_EQ(v->sel.tagIndex, 1);
  ASSERT_EQ(g_reports.size(), 1u);
  EXPECT_EQ(g_reports[0].msg, UINT(PLXVW_WORDNOTIFY));
  EXPECT_EQ(g_reports[0].event, 2);
  EXPECT_EQ(g_reports[0].content, 2);
  EXPECT_EQ(g_reports[0].text, "second");
  EXPECT_EQ(g_reports[0].tag, 9u);
  // Outside any run: the selection stays.
  const WPPOS a = v->sel.anchor;
  Click(h, CharX(1), 4);
  EXPECT_EQ(WPCOMPAREPOS(v->sel.anchor, a, v), 0);
  EXPECT_TRUE(v->state & WPSF_SELECTION);
  // The arrows step through the runs, into the next chunk and back.
  g_reports.clear();
  SetFocus(h.display());
  h.Send(WM_KEYDOWN, VK_RIGHT);
  EXPECT_EQ(v->sel.tagChunk, 1);
  h.Send(WM_KEYDOWN, VK_RIGHT);  // no further run: it stays
  EXPECT_EQ(v->sel.tagChunk, 1);
  h.Send(WM_KEYDOWN, VK_UP);
  EXPECT_EQ(v->sel.tagChunk, 0);
  EXPECT_EQ(v->sel.tagIndex, 1);
  ASSERT_EQ(g_reports.size(), 2u);
  EXPECT_EQ(g_reports[0].text, "third");
  EXPECT_EQ(g_reports[0].tag, 11u);
  EXPECT_EQ(g_reports[1].text, "second");
}

TEST(DocviewTags, TextIsBoundedAndValueOnlyLeavesItEmpty) {
  ChunkBuilder b;
  b.Opening().Tag(5).Text(std::string(300, 'x')).CharX(SOCF_HIDDEN, 'H').TagEnd().Eof();
  EngineHost h(600, 200, PLXVWO_TAGNAVIGATION | PLXVWO_TAGVALUEONLY);
  h.Show(One(std::vector<BYTE>(b.End().bytes())));
  Listen(h);
  DocView* v = h.view();
  char text[255];
  DWORD value = 0;
  ASSERT_EQ(WPTAGTEXT(&value, text, sizeof text, false, v), 1);
  EXPECT_EQ(value, 5u);
  EXPECT_EQ(std::string(text), std::string(254, 'x'));  // 254 characters and the zero byte
  WPNOTIFYTAG(2, v);
  ASSERT_EQ(g_reports.size(), 1u);
  EXPECT_EQ(g_reports[0].text, "");
  EXPECT_EQ(g_reports[0].tag, 5u);
  v->sel.tagChunk = -1;
  EXPECT_EQ(WPNOTIFYTAG(2, v), 0);
  EXPECT_EQ(g_reports.size(), 1u);
}

TEST(DocviewTags, ClickNotifyReportsARunOnDoubleClick) {
  EngineHost h(600, 200, PLXVWO_CARET | PLXVWO_CLICKNOTIFY);
  h.Show(Tagged());
  Listen(h);
  Click(h, CharX(8), 4);
  Click(h, CharX(8), 4);
  ASSERT_EQ(g_reports.size(), 1u);
  EXPECT_EQ(g_reports[0].event, 3);
  EXPECT_EQ(g_reports[0].text, "tagged run");
  g_reports.clear();
  Click(h, CharX(1), 4);
  Click(h, CharX(1), 4);
  EXPECT_TRUE(g_reports.empty());
}

TEST(DocviewDrag, RightDragDropsTheWordUnderThePress) {
  EngineHost h(400, 200, PLXVWO_RBUTTONDRAG);
  h.Show(Text({"drag this word"}));
  Listen(h);
  DocView* v = h.view();
  // On a space: nothing.
  Mouse(h, WM_RBUTTONDOWN, CharX(4), 4);
  EXPECT_FALSE(v->sel.drag.active);
  Mouse(h, WM_RBUTTONUP, CharX(4), 4);
  EXPECT_TRUE(g_reports.empty());
  Mouse(h, WM_RBUTTONDOWN, CharX(6), 4);
  EXPECT_TRUE(v->sel.drag.active);
  EXPECT_EQ(v->sel.drag.width, 4 * 8 + 2);
  Mouse(h, WM_MOUSEMOVE, 200, 150);
  EXPECT_FALSE(v->sel.drag.notShown);
  Mouse(h, WM_RBUTTONUP, 210, 160);
  EXPECT_FALSE(v->sel.drag.active);
  ASSERT_EQ(g_reports.size(), 1u);
  EXPECT_EQ(g_reports[0].msg, UINT(PLXVW_DROPSELECTION));
  EXPECT_EQ(g_reports[0].event, 1);
  EXPECT_EQ(g_reports[0].content, 1);
  EXPECT_EQ(g_reports[0].text, "this");
  POINT p{210, 160};
  ClientToScreen(h.display(), &p);
  EXPECT_EQ(g_reports[0].x, p.x);
  EXPECT_EQ(g_reports[0].y, p.y);
  EXPECT_FALSE(v->state & WPSF_SELECTION);
}

TEST(DocviewDrag, RightDoubleClickReportsWordOrRun) {
  EngineHost h(600, 200, PLXVWO_CARET);
  h.Show(Tagged());
  Listen(h);
  DocView* v = h.view();
  auto rightDouble = [&](int x) {
    Mouse(h, WM_RBUTTONDOWN, x, 4);
    Mouse(h, WM_RBUTTONUP, x, 4);
    Mouse(h, WM_RBUTTONDOWN, x, 4);
    Mouse(h, WM_RBUTTONUP, x, 4);
  };
  rightDouble(CharX(2));  // "plain": a word
  ASSERT_EQ(g_reports.size(), 1u);
  EXPECT_EQ(g_reports[0].event, 4);
  EXPECT_EQ(g_reports[0].content, 1);
  EXPECT_EQ(g_reports[0].text, "plain");
  EXPECT_FALSE(v->state & WPSF_SELECTION);
  g_reports.clear();
  rightDouble(CharX(8));  // inside the first run: selected and reported
  ASSERT_EQ(g_reports.size(), 1u);
  EXPECT_EQ(g_reports[0].content, 2);
  EXPECT_EQ(g_reports[0].text, "tagged run");
  EXPECT_TRUE(v->state & WPSF_SELECTION);
}

}  // namespace
