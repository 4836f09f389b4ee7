// What the USER tests share: a window class whose procedure logs the messages it sees.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace usertest {

// Registers a window class whose procedure writes lines such as "P DESTROY" to a shared log and
// then lets a per-window handler answer before DefWindowProc does. The log, the handler map and
// the handler for the next window are function-local statics, so they outlive a single test: SetUp
// clears the log, and TearDown destroys the windows before it clears the handlers. Tests make
// windows with Top and Child and read the log back with Joined and Only.
inline std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

// Per-window extra handling: return true to answer with *result instead of DefWindowProc.
using Handler = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)>;
inline std::map<HWND, Handler>& Handlers() {
  static std::map<HWND, Handler> h;
  return h;
}
// Serves the next window created, whose handle the test can't know yet. LogProc moves it into
// Handlers() at WM_NCCREATE, so it also sees WM_CREATE.
inline Handler& NextHandler() {
  static Handler h;
  return h;
}

// Null means the message is not logged, which keeps exact sequence checks free of other traffic.
inline const char* Name(UINT m) {
  switch (m) {
    case WM_NCCREATE: return "NCCREATE";
    case WM_CREATE: return "CREATE";
    case WM_DESTROY: return "DESTROY";
    case WM_NCDESTROY: return "NCDESTROY";
    case WM_SIZE: return "SIZE";
    case WM_MOVE: return "MOVE";
    case WM_PAINT: return "PAINT";
    case WM_ERASEBKGND: return "ERASEBKGND";
    case WM_TIMER: return "TIMER";
    case WM_KEYDOWN: return "KEYDOWN";
    case WM_KEYUP: return "KEYUP";
    case WM_CHAR: return "CHAR";
    case WM_SYSKEYDOWN: return "SYSKEYDOWN";
    case WM_SYSKEYUP: return "SYSKEYUP";
    case WM_LBUTTONDOWN: return "LBUTTONDOWN";
    case WM_LBUTTONUP: return "LBUTTONUP";
    case WM_LBUTTONDBLCLK: return "LBUTTONDBLCLK";
    case WM_MOUSEMOVE: return "MOUSEMOVE";
    case WM_SETFOCUS: return "SETFOCUS";
    case WM_KILLFOCUS: return "KILLFOCUS";
    case WM_COMMAND: return "COMMAND";
    case WM_HSCROLL: return "HSCROLL";
    case WM_VSCROLL: return "VSCROLL";
    case WM_USER: return "USER";
    case WM_CLOSE: return "CLOSE";
    case WM_PARENTNOTIFY: return "PARENTNOTIFY";
    case WM_ACTIVATE: return "ACTIVATE";
  }
  return nullptr;
}

inline LRESULT LogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE && NextHandler()) {
    Handlers()[hwnd] = NextHandler();
    NextHandler() = nullptr;
  }
  if (const char* n = Name(msg)) {
    std::string tag;
    char t[40];
    // Asks DefWindowProc directly, so neither a handler nor a subclass sees this query.
    int len = int(DefWindowProc(hwnd, WM_GETTEXT, sizeof t, reinterpret_cast<LPARAM>(t)));
    tag = len ? std::string(t) + " " : std::string();
    if (msg == WM_NCCREATE) {
      auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
      tag = cs && cs->lpszName ? std::string(cs->lpszName) + " " : std::string();
    }
    Log().push_back(tag + n);
  }
  auto it = Handlers().find(hwnd);
  if (it != Handlers().end()) {
    LRESULT r = 0;
    // The copy stays alive if the handler destroys its own window, because the nested WM_NCDESTROY
    // erases the map entry.
    Handler h = it->second;
    if (h(hwnd, msg, wParam, lParam, &r)) return r;
  }
  if (msg == WM_NCDESTROY) Handlers().erase(hwnd);
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

inline const char* kClass = "PlxTestLog";

class UserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PlxUseVirtualClock(TRUE);
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = LogProc;
    wc.cbWndExtra = 16;
    wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
    wc.lpszClassName = kClass;
    // A repeated registration returns 0 and leaves the first class in place, so running this
    // before every test is harmless.
    RegisterClass(&wc);
    Log().clear();
    PlxClearAutomationRecord();
  }
  void TearDown() override {
    std::vector<HWND> tops;
    EnumWindows([](HWND h, LPARAM l) { reinterpret_cast<std::vector<HWND>*>(l)->push_back(h); return TRUE; },
                reinterpret_cast<LPARAM>(&tops));
    // Handles are collected first because destruction changes the window list. One that already
    // went with its owner just yields FALSE.
    for (HWND h : tops) DestroyWindow(h);
    PlxPumpUntilIdle();
    Handlers().clear();
    NextHandler() = nullptr;
  }
  HWND Top(const char* name, int x = 100, int y = 100, int cx = 300, int cy = 200,
           DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE) {
    return CreateWindow(kClass, name, style, x, y, cx, cy, 0, 0, 0, nullptr);
  }
  HWND Child(HWND parent, const char* name, int id, int x, int y, int cx, int cy, DWORD style = WS_VISIBLE) {
    return CreateWindow(kClass, name, WS_CHILD | style, x, y, cx, cy, parent, HMENU(id), 0, nullptr);
  }
  static std::string Joined() {
    std::string s;
    for (auto& l : Log()) s += (s.empty() ? "" : ", ") + l;
    return s;
  }
  // Matches substrings, so "DESTROY" also selects the NCDESTROY lines.
  static std::vector<std::string> Only(const std::string& what) {
    std::vector<std::string> out;
    for (auto& l : Log())
      if (l.find(what) != std::string::npos) out.push_back(l);
    return out;
  }
};

}  // namespace usertest
