// hostmacro loaded, the virtual clock, and a window with an edit control that logs the time of
// every key it gets.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "hostmacro.h"

// Test fixture that loads the library, switches to the virtual clock and focuses an edit control
// whose window procedure is replaced by a logging one. Keys reach the log with their clock time
// and then go on to the real edit procedure, so a test can check both timing and resulting text.
// The host window counts the playback-done messages.
struct KeySeen {
  UINT message, vk;
  DWORD time;
};

// A static inside an inline function is one object for the whole program, so the test files that
// include this header share it.
inline std::vector<KeySeen>& KeysSeen() {
  static std::vector<KeySeen> v;
  return v;
}
inline WNDPROC& EditProc() {
  static WNDPROC p;
  return p;
}
inline int& PlaybackDone() {
  static int n;
  return n;
}

inline LRESULT CALLBACK LoggingEdit(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_KEYDOWN || msg == WM_KEYUP || msg == WM_SYSKEYDOWN || msg == WM_SYSKEYUP)
    KeysSeen().push_back({msg, UINT(wParam), GetTickCount()});
  return CallWindowProc(EditProc(), h, msg, wParam, lParam);
}

inline LRESULT CALLBACK NotifyProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == KWM_PLAYBACKDONE) ++PlaybackDone();
  return DefWindowProc(h, msg, wParam, lParam);
}

class MacroTest : public testing::Test {
 protected:
  void SetUp() override {
    PlxUseVirtualClock(TRUE);
    lib_ = LoadLibrary((std::string(PLX_BIN_DIR) + "/HOSTMACRO.DLL").c_str());
    // LoadLibrary answers an error code below 32 on failure, not just 0.
    ASSERT_GE(lib_, 32);
    KeysSeen().clear();
    PlaybackDone() = 0;
    WNDCLASS wc{};
    wc.lpfnWndProc = NotifyProc;
    wc.hInstance = lib_;
    wc.lpszClassName = "MacroTestHost";
    RegisterClass(&wc);
    host_ = CreateWindow("MacroTestHost", "host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, 0, 0, lib_, nullptr);
    edit_ = CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 5, 5, 280, 20, host_, HMENU(1), lib_,
                         nullptr);
    // The old procedure must be stored before the swap, since LoggingEdit calls through it on its
    // first message.
    EditProc() = WNDPROC(GetWindowLongPtr(edit_, GWL_WNDPROC));
    SetWindowLongPtr(edit_, GWL_WNDPROC, reinterpret_cast<intptr_t>(LoggingEdit));
    SetActiveWindow(host_);
    SetFocus(edit_);
    PlxPumpUntilIdle();
  }
  void TearDown() override {
    // Hooks come off before FreeLibrary; their procedures live in the library.
    REMOVEPLAYBACKHOOK();
    REMOVERECORDHOOK();
    if (IsWindow(host_)) DestroyWindow(host_);
    PlxPumpUntilIdle();
    FreeLibrary(lib_);
  }
  // Runs the clock in small steps until the done flag drops (or a limit).
  static void RunUntilDone(const WORD& done, DWORD limit = 120000) {
    PlxPumpUntilIdle();
    // Small steps keep key times within 5 ms of their due time. At the limit the loop gives up
    // with done still nonzero, which the caller can check.
    for (DWORD t = 0; done && t < limit; t += 5) {
      PlxClockAdvance(5);
      PlxPumpUntilIdle();
    }
  }
  std::string Text() {
    char buf[256] = {};
    GetWindowText(edit_, buf, sizeof buf);
    return buf;
  }
  std::vector<DWORD> KeyDownTimes() {
    std::vector<DWORD> t;
    for (const KeySeen& k : KeysSeen())
      if (k.message == WM_KEYDOWN || k.message == WM_SYSKEYDOWN) t.push_back(k.time);
    return t;
  }

  HINSTANCE lib_ = 0;
  HWND host_ = 0, edit_ = 0;
};
