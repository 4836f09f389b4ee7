// A parent window whose answers to the attribute protocol a test scripts, over the loaded hostctl.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "hostctl.h"

// Gives the tests a parent window that answers from one shared ParentScript, and a fixture that
// loads the library around each test. A test fills Script(), creates controls with Child and
// drives them with Paint or Click. ScriptedParentProc answers the messages the controls send and
// records questions, commands and notices for the test to compare. SetUp resets the script before
// the parent exists, so neither settings nor records carry over.
struct AttrAsk {
  HWND ctl;
  WORD kind, state;
};

struct ParentScript {
  HBRUSH ctlColorBrush = 0;  // answered to WM_CTLCOLOR when set
  bool acknowledge = false;  // and acknowledged with KPACKCTLCOLOR
  COLORREF ctlColorText = 0;
  // Runs after the question is recorded and answers by calling setters such as KPSETCTLBRUSH on
  // ctl. Left empty, it supplies nothing and the control falls back on its defaults.
  std::function<void(HWND ctl, WORD kind, WORD state)> supply;
  std::vector<AttrAsk> asks;
  std::vector<UINT> commands;           // WM_COMMAND ids
  std::vector<LPARAM> spinNotes;        // KWM_SPINNOTIFY lParam
  std::vector<int> toolClicks;          // KWM_GETRANGE from a tool bar
};

// The window procedure has no other way to reach the running test, so both share this one object.
inline ParentScript& Script() {
  static ParentScript s;
  return s;
}

inline LRESULT CALLBACK ScriptedParentProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  ParentScript& s = Script();
  switch (msg) {
    case WM_CTLCOLOR:
      // Without a brush the message gets the default handling, and acknowledge has no effect.
      if (!s.ctlColorBrush) break;
      SetTextColor(HDC(wParam), s.ctlColorText);
      if (s.acknowledge) KPACKCTLCOLOR(HWND(LOWORD(lParam)));
      return s.ctlColorBrush;
    case KWM_GETCTLATTR:
      // The question packs the kind into the high word of lParam and the state into the low word.
      s.asks.push_back({HWND(wParam), HIWORD(lParam), LOWORD(lParam)});
      if (s.supply) s.supply(HWND(wParam), HIWORD(lParam), LOWORD(lParam));
      return 0;
    case WM_COMMAND:
      s.commands.push_back(UINT(wParam));
      return 0;
    case KWM_SPINNOTIFY:
      s.spinNotes.push_back(lParam);
      return 0;
    case KWM_GETRANGE:
      s.toolClicks.push_back(int(lParam));
      return 0;
  }
  return DefWindowProc(h, msg, wParam, lParam);
}

class CtlTest : public testing::Test {
 protected:
  void SetUp() override {
    PlxSetFixedMetricFonts(TRUE);
    PlxUseVirtualClock(TRUE);
    lib_ = LoadLibrary((std::string(PLX_BIN_DIR) + "/HOSTCTL.DLL").c_str());
    // LoadLibrary reports failure by a value below 32, not only by 0.
    ASSERT_GE(lib_, 32);
    Script() = ParentScript{};
    WNDCLASS wc{};
    wc.lpfnWndProc = ScriptedParentProc;
    wc.hInstance = lib_;
    // A white ground lets a test recognise places where a control painted nothing.
    wc.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "CtlTestParent";
    RegisterClass(&wc);
    parent_ = CreateWindow("CtlTestParent", "parent", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, 0, 0, lib_, nullptr);
    ASSERT_TRUE(parent_);
  }
  void TearDown() override {
    // The window procedures of the controls live in the library, so the windows go and the queue
    // is drained before it is unloaded.
    if (IsWindow(parent_)) DestroyWindow(parent_);
    PlxPumpUntilIdle();
    FreeLibrary(lib_);
  }

  HWND Child(const char* cls, const char* text, DWORD style, int x, int y, int w, int h, int id = 1) {
    // For a child window the menu argument is its id, which comes back in WM_COMMAND.
    HWND c = CreateWindow(cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent_, HMENU(id), lib_, nullptr);
    EXPECT_TRUE(c) << cls;
    return c;
  }
  // Paints h after whatever else was pending (a parent's first paint would cover it later).
  static void Paint(HWND h) {
    PlxPumpUntilIdle();
    InvalidateRect(h, nullptr, TRUE);
    UpdateWindow(h);
  }
  static COLORREF Pixel(HWND h, int x, int y) {
    HDC dc = GetDC(h);
    // The mask drops the high byte, so the result compares directly with RGB values.
    COLORREF c = GetPixel(dc, x, y) & 0xFFFFFF;
    ReleaseDC(h, dc);
    return c;
  }
  static SIZE WindowSize(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    // This is the outer size, which is what the controls set when they fit themselves to a
    // picture.
    return SIZE{r.right - r.left, r.bottom - r.top};
  }
  // A click at a client point of h, through the layer's input.
  static void Click(HWND h, int x, int y) {
    POINT pt{x, y};
    ClientToScreen(h, &pt);
    PlxInjectMouse(WM_LBUTTONDOWN, pt.x, pt.y);
    PlxInjectMouse(WM_LBUTTONUP, pt.x, pt.y);
    PlxPumpUntilIdle();
  }
  static HBITMAP SolidBitmap(int w, int h, COLORREF c) {
    HDC screen = GetDC(0);
    HBITMAP b = CreateCompatibleBitmap(screen, w, h);
    HDC mem = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(mem, b);
    RECT r{0, 0, w, h};
    HBRUSH br = CreateSolidBrush(c);
    FillRect(mem, &r, br);
    DeleteObject(br);
    // The bitmap must leave the memory DC before that is deleted; it then belongs to the caller,
    // who deletes it.
    SelectObject(mem, old);
    DeleteDC(mem);
    ReleaseDC(0, screen);
    return b;
  }

  HINSTANCE lib_ = 0;
  HWND parent_ = 0;
};
