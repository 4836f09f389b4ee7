// Input: focus, activation, capture, key state, cursor, caret, hooks, and the input queue fed
// by PlxInjectKey/PlxInjectMouse (or a journal playback hook) turned into window messages.
#include <algorithm>
#include <cstdlib>

#include "user/internal.h"

namespace plx::user {

namespace {

// Injected events wait in S().input until NextInput takes them from the front, picks a target
// window, runs the hooks and fills in a MSG. There are two key tables: g_async changes at
// injection, while S().keys changes when NextInput removes the event, so GetAsyncKeyState can run
// ahead of GetKeyState. Focus, capture and activation are handles in the shared State; SetFocus,
// SetActiveWindow and NextInput check windows again with W() after sending messages, because a
// handler may destroy them. Hooks sit in one chain per kind, newest first, and a procedure must
// pass a call on itself for older ones to see it.
BYTE g_async[256];
// True only while NextInput activates a window for a click. SetActiveWindow reads it to fill in
// CBTACTIVATESTRUCT and to choose WA_CLICKACTIVE over WA_ACTIVE.
bool g_mouseActivation = false;

// US keyboard scan codes by virtual key (0 where the key has none here).
BYTE ScanCode(UINT vk) {
  // Indexed by vk - 'A', so the bytes must stay in the alphabetical order of the keys.
  static const char* letters = "\x1e\x30\x2e\x20\x12\x21\x22\x23\x17\x24\x25\x26\x32\x31\x18\x19\x10\x13\x1f\x14\x16\x2f\x11\x2d\x15\x2c";
  if (vk >= 'A' && vk <= 'Z') return BYTE(letters[vk - 'A']);
  // The codes for 1 to 9 are consecutive: '3' gives 0x02 + 2 = 0x04. '0' follows 9 in that run, so
  // it has its own case below.
  if (vk >= '1' && vk <= '9') return BYTE(0x02 + (vk - '1'));
  if (vk >= VK_F1 && vk <= VK_F10) return BYTE(0x3B + (vk - VK_F1));
  switch (vk) {
    case '0': return 0x0B;
    case VK_ESCAPE: return 0x01;
    case VK_BACK: return 0x0E;
    case VK_TAB: return 0x0F;
    case VK_RETURN: return 0x1C;
    case VK_CONTROL: return 0x1D;
    case VK_SHIFT: return 0x2A;
    case VK_MENU: return 0x38;
    case VK_SPACE: return 0x39;
    case VK_CAPITAL: return 0x3A;
    case VK_HOME: return 0x47;
    case VK_UP: return 0x48;
    case VK_PRIOR: return 0x49;
    case VK_LEFT: return 0x4B;
    case VK_RIGHT: return 0x4D;
    case VK_END: return 0x4F;
    case VK_DOWN: return 0x50;
    case VK_NEXT: return 0x51;
    case VK_INSERT: return 0x52;
    case VK_DELETE: return 0x53;
    case VK_F11: return 0x57;
    case VK_F12: return 0x58;
    case 0xBA: return 0x27;
    case 0xBB: return 0x0D;
    case 0xBC: return 0x33;
    case 0xBD: return 0x0C;
    case 0xBE: return 0x34;
    case 0xBF: return 0x35;
    case 0xC0: return 0x29;
    case 0xDB: return 0x1A;
    case 0xDC: return 0x2B;
    case 0xDD: return 0x1B;
    case 0xDE: return 0x28;
  }
  return 0;
}

bool IsMouseMessage(UINT m) { return m >= WM_MOUSEFIRST && m <= WM_MOUSELAST; }
bool IsButtonDown(UINT m) { return m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN; }

// Tests only the down bit (0x80); the toggle bit (0x01) plays no part.
WPARAM MouseKeys(const BYTE* keys) {
  WPARAM k = 0;
  if (keys[VK_LBUTTON] & 0x80) k |= MK_LBUTTON;
  if (keys[VK_RBUTTON] & 0x80) k |= MK_RBUTTON;
  if (keys[VK_MBUTTON] & 0x80) k |= MK_MBUTTON;
  if (keys[VK_SHIFT] & 0x80) k |= MK_SHIFT;
  if (keys[VK_CONTROL] & 0x80) k |= MK_CONTROL;
  return k;
}

// Works on either key table. Button messages choose their own key and ignore vk, so callers pass 0
// for them; other messages, such as WM_MOUSEMOVE, leave the table as it is.
void UpdateKeyState(BYTE* keys, UINT message, UINT vk) {
  bool down;
  switch (message) {
    case WM_KEYDOWN: case WM_SYSKEYDOWN: down = true; break;
    case WM_KEYUP: case WM_SYSKEYUP: down = false; break;
    case WM_LBUTTONDOWN: vk = VK_LBUTTON; down = true; break;
    case WM_LBUTTONUP: vk = VK_LBUTTON; down = false; break;
    case WM_RBUTTONDOWN: vk = VK_RBUTTON; down = true; break;
    case WM_RBUTTONUP: vk = VK_RBUTTON; down = false; break;
    case WM_MBUTTONDOWN: vk = VK_MBUTTON; down = true; break;
    case WM_MBUTTONUP: vk = VK_MBUTTON; down = false; break;
    default: return;
  }
  vk &= 0xFF;
  // This has to come before the down bit is set, since the old bit tells a new press from a
  // repeat. From 0x00 a press gives 0x81, a repeat keeps 0x81, the release gives 0x01 and the next
  // press 0x80.
  if (down && !(keys[vk] & 0x80)) keys[vk] ^= 0x01;  // toggles on each press
  keys[vk] = BYTE(down ? (keys[vk] | 0x80) : (keys[vk] & ~0x80));
}

// Keys are packed with the virtual key in the low byte of paramL and the scan code in the high
// byte. Escape with lParam 0x00010001 becomes paramL 0x011B and paramH 1. FromEventMsg reads the
// same layout, so the two must change together.
EVENTMSG ToEventMsg(const InputEvent& e) {
  EVENTMSG em{};
  em.message = WORD(e.message);
  em.time = e.time;
  if (IsMouseMessage(e.message)) {
    em.paramL = WORD(e.pt.x);
    em.paramH = WORD(e.pt.y);
  } else {
    em.paramL = WORD((e.wParam & 0xFF) | (((e.lParam >> 16) & 0xFF) << 8));
    em.paramH = WORD(e.lParam & 0x7FFF);
  }
  return em;
}

InputEvent FromEventMsg(const EVENTMSG& em) {
  InputEvent e{};
  e.message = em.message;
  e.time = em.time;
  if (IsMouseMessage(em.message)) {
    // The cast through int16_t restores the sign: -5 is stored as 0xFFFB and comes back as -5.
    e.pt = POINT{int16_t(em.paramL), int16_t(em.paramH)};
  } else {
    e.wParam = em.paramL & 0xFF;
    UINT scan = (em.paramL >> 8) & 0xFF;
    // A count of zero is taken as one press. Releases get the same two top bits that PlxInjectKey
    // sets.
    UINT repeat = em.paramH ? em.paramH : 1;
    bool up = em.message == WM_KEYUP || em.message == WM_SYSKEYUP;
    e.lParam = LPARAM(DWORD(repeat | (scan << 16) | (up ? 0xC0000000u : 0)));
  }
  return e;
}

// The next raw event: from the journal playback hook while one is installed, else the queue.
bool PeekEvent(InputEvent* e, bool* fromPlayback) {
  State& s = S();
  *fromPlayback = false;
  if (HasHook(WH_JOURNALPLAYBACK)) {
    EVENTMSG em{};
    // Asking is not taking: the hook is expected to offer the same event until DropEvent sends
    // HC_SKIP.
    LRESULT wait = CallHooks(WH_JOURNALPLAYBACK, HC_GETNEXT, 0, reinterpret_cast<LPARAM>(&em));
    s.playbackWait = wait > 0 ? DWORD(wait) : 0;
    // A positive result means the event is not due yet. Nothing is reported then, even if the
    // queue holds events.
    if (wait > 0) return false;
    // The procedure may have unhooked itself during the call, and em then holds no event to use.
    if (!HasHook(WH_JOURNALPLAYBACK)) return false;
    *e = FromEventMsg(em);
    *fromPlayback = true;
    return true;
  }
  if (s.input.empty()) return false;
  *e = s.input.front();
  return true;
}

// Needs the flag that PeekEvent gave for this event, so that it is removed from the source it came
// from.
void DropEvent(bool fromPlayback) {
  if (fromPlayback) CallHooks(WH_JOURNALPLAYBACK, HC_SKIP, 0, 0);
  else if (!S().input.empty()) S().input.pop_front();
}

// Both bounds are inclusive, and 0 with 0 means no filter.
bool InRange(UINT msg, UINT first, UINT last) {
  if (first == 0 && last == 0) return true;
  return msg >= first && msg <= last;
}

}  // namespace

// Clears every remembered use of the window without sending messages. Forgetting the last click
// keeps a new window with the same handle from completing the old one's double click.
void FocusCleanup(HWND destroyed) {
  State& s = S();
  if (s.focus == destroyed) s.focus = 0;
  if (s.capture == destroyed) s.capture = 0;
  if (s.active == destroyed) s.active = 0;
  if (s.caret.hwnd == destroyed) s.caret = decltype(s.caret){};
  if (s.lastClickHwnd == destroyed) s.lastClickHwnd = 0;
}

// Kinds start at -1, so the chain index is kind + 1: kind -1 uses slot 0 and kind 10 uses slot 11.
bool HasHook(int kind) {
  if (kind < -1 || kind > 10) return false;
  return !S().hookChain[kind + 1].empty();
}

// Calls the newest hook alone; it reaches older ones through CallNextHookEx or DefHookProc. With
// no hook the result is 0, which callers that let a hook veto something read as consent.
LRESULT CallHooks(int kind, int code, WPARAM wParam, LPARAM lParam) {
  if (!HasHook(kind)) return 0;
  HHOOK first = S().hookChain[kind + 1].front();
  Hook* h = S().hooks.Get(first);
  return h && h->proc ? h->proc(code, wParam, lParam) : 0;
}

// Turns the next input event into a message for its window. Events that no window takes are
// dropped; a mouse tracker takes mouse events itself.
bool NextInput(MSG* out, bool remove, HWND filter, UINT first, UINT last) {
  State& s = S();
  // Bounds the events one call may use up without producing a message, so a playback hook that
  // keeps supplying unwanted events cannot hold the loop forever.
  for (int guard = 0; guard < 100000; ++guard) {
    InputEvent e;
    bool playback;
    if (!PeekEvent(&e, &playback)) return false;
    bool mouse = IsMouseMessage(e.message);
    if (mouse && s.tracker) {
      // A peek reports nothing for the tracker's events and leaves them waiting. On removal the
      // tracker gets the event in place of a message, before the record and mouse hooks would run.
      if (!remove) return false;
      DropEvent(playback);
      UpdateKeyState(s.keys, e.message, 0);
      s.cursor = e.pt;
      s.tracker->Mouse(e.message, e.pt);
      continue;
    }
    MSG m{};
    m.time = e.time;
    m.pt = mouse ? e.pt : s.cursor;
    LRESULT hit = HTCLIENT;
    if (mouse) {
      // Capture wins over the window under the point. WindowAt is then not asked and hit stays
      // HTCLIENT, so the captured window gets client messages even for points outside it.
      HWND target = s.capture;
      if (!target) target = WindowAt(e.pt, &hit);
      if (!target) {
        DropEvent(playback);
        // The key table follows events that no window takes, so a button released over nothing
        // does not stay down.
        UpdateKeyState(s.keys, e.message, 0);
        continue;
      }
      m.hwnd = target;
      if (hit == HTCLIENT || s.capture) {
        POINT c = e.pt;
        ScreenToClient(target, &c);
        m.message = e.message;
        m.lParam = MAKELPARAM(c.x, c.y);
      } else {
        // Non-client messages lie at a fixed distance from the client ones: WM_LBUTTONDOWN 0x201 -
        // 0x200 + 0xA0 = 0xA1, WM_NCLBUTTONDOWN. Their wParam is the hit code and their position
        // stays in screen coordinates.
        m.message = e.message - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
        m.wParam = WPARAM(hit);
        m.lParam = MAKELPARAM(e.pt.x, e.pt.y);
      }
    } else {
      HWND target = s.focus;
      UINT msg = e.message;
      // Uses the key table as it was before this event, so the Alt key itself has to be tested by
      // its code as well.
      bool alt = (s.keys[VK_MENU] & 0x80) || e.wParam == VK_MENU || e.wParam == VK_F10;
      if (alt && (msg == WM_KEYDOWN || msg == WM_KEYUP)) msg = msg == WM_KEYDOWN ? WM_SYSKEYDOWN : WM_SYSKEYUP;
      if (!target) {
        // Without a focus window the active one gets the key, always as a system message. Bit
        // 0x20000000 of lParam, set below only when alt is true, lets the receiver tell this case
        // from a real Alt combination.
        target = s.active;
        if (msg == WM_KEYDOWN || msg == WM_KEYUP) msg = msg == WM_KEYDOWN ? WM_SYSKEYDOWN : WM_SYSKEYUP;
      }
      if (!target) {
        DropEvent(playback);
        UpdateKeyState(s.keys, e.message, UINT(e.wParam));
        continue;
      }
      m.hwnd = target;
      m.message = msg;
      m.wParam = e.wParam;
      m.lParam = e.lParam | (alt ? 0x20000000 : 0);
    }
    // An event outside the filter ends the call instead of being passed over, which keeps input in
    // order: a waiting key holds back later mouse events from a caller that asks for mouse
    // messages only. The test uses the translated message, so a range must name WM_SYSKEYDOWN or
    // the non-client form where those apply.
    if (!InRange(m.message, first, last) || (filter && m.hwnd != filter && !IsDescendant(filter, m.hwnd)))
      return false;
    // A peek leaves the queue, the key table and the click memory alone. The record, keyboard and
    // mouse hooks, activation and the double-click test wait for removal, so a peeked second press
    // still shows as a plain BUTTONDOWN.
    if (!remove) {
      if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) m.wParam = MouseKeys(s.keys);
      *out = m;
      return true;
    }
    DropEvent(playback);
    if (HasHook(WH_JOURNALRECORD)) {
      // The raw event is recorded, not the translated message, and before the keyboard and mouse
      // hooks, so events they swallow are recorded too.
      EVENTMSG em = ToEventMsg(e);
      CallHooks(WH_JOURNALRECORD, HC_ACTION, 0, reinterpret_cast<LPARAM>(&em));
    }
    if (!mouse) {
      // Updated before the hook runs, so the table follows the key even when a nonzero result
      // swallows the message.
      UpdateKeyState(s.keys, e.message, UINT(e.wParam));
      if (HasHook(WH_KEYBOARD) && CallHooks(WH_KEYBOARD, HC_ACTION, m.wParam, m.lParam)) {
        if (HasHook(WH_CBT)) CallHooks(WH_CBT, HCBT_KEYSKIPPED, m.wParam, m.lParam);
        continue;
      }
      *out = m;
      return true;
    }
    UpdateKeyState(s.keys, e.message, 0);
    s.cursor = e.pt;
    // Runs ahead of activation and WM_SETCURSOR, so a swallowed click causes neither, though the
    // key table and cursor position have already moved.
    if (HasHook(WH_MOUSE)) {
      MOUSEHOOKSTRUCT mh{e.pt, m.hwnd, UINT(hit), 0};
      if (CallHooks(WH_MOUSE, HC_ACTION, m.message, reinterpret_cast<LPARAM>(&mh))) {
        if (HasHook(WH_CBT)) CallHooks(WH_CBT, HCBT_CLICKSKIPPED, m.message, reinterpret_cast<LPARAM>(&mh));
        continue;
      }
    }
    HWND hwnd = m.hwnd;
    // While the mouse is captured, a press neither activates a window nor sends WM_SETCURSOR.
    if (!s.capture) {
      if (hit == HTERROR) {
        SendMessage(hwnd, WM_SETCURSOR, hwnd, MAKELPARAM(WORD(HTERROR), e.message));
        if (IsButtonDown(e.message)) MessageBeep(0);
        continue;
      }
      if (IsButtonDown(e.message)) {
        HWND top = ChildOrOwnerTop(hwnd);
        if (top && top != s.active) {
          LRESULT ma = SendMessage(hwnd, WM_MOUSEACTIVATE, top, MAKELPARAM(WORD(hit), e.message));
          // A result of 0 counts as consent. Activation finishes before the press is returned, so
          // the window sees its activation and focus messages first.
          if (ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT || ma == 0) {
            g_mouseActivation = true;
            SetActiveWindow(top);
            g_mouseActivation = false;
          }
          if (ma == MA_ACTIVATEANDEAT) continue;
        }
      }
      // The activation messages may have destroyed the window; its event is then dropped.
      // WM_SETCURSOR can do the same, hence the second test.
      if (!W(hwnd)) continue;
      SendMessage(hwnd, WM_SETCURSOR, hwnd, MAKELPARAM(WORD(hit), e.message));
      if (!W(hwnd)) continue;
    }
    bool client = m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST;
    // Computed after the key table is updated, so a WM_LBUTTONDOWN carries MK_LBUTTON for its own
    // button. Non-client messages keep the hit code here.
    if (client) m.wParam = MouseKeys(s.keys);
    if (IsButtonDown(e.message)) {
      Window* w = W(hwnd);
      // Client presses double only for classes with CS_DBLCLKS; non-client presses can double for
      // any class.
      bool wantsDouble = !client || (w && w->cls && (w->cls->style & CS_DBLCLKS));
      int dx = std::abs(e.pt.x - s.lastClickPt.x), dy = std::abs(e.pt.y - s.lastClickPt.y);
      // The second press must match in button, window, time and distance. With a limit of 500 ms,
      // presses at 1000 and 1500 pair up, while 1000 and 1501 do not.
      if (wantsDouble && s.lastClickMsg == e.message && s.lastClickHwnd == hwnd &&
          e.time - s.lastClickTime <= s.doubleClickTime && dx <= GetSystemMetrics(SM_CXDOUBLECLK) &&
          dy <= GetSystemMetrics(SM_CYDOUBLECLK)) {
        // The same step serves both families: 0x201 becomes 0x203, and the non-client 0xA1 becomes
        // 0xA3.
        m.message += 2;  // ..BUTTONDOWN -> ..BUTTONDBLCLK
        // Forgetting the pair makes a quick third press a plain BUTTONDOWN, so four fast presses
        // give down, double, down, double.
        s.lastClickMsg = 0;
      } else {
        s.lastClickMsg = e.message;
        s.lastClickHwnd = hwnd;
        s.lastClickTime = e.time;
        s.lastClickPt = e.pt;
      }
    }
    *out = m;
    return true;
  }
  return false;
}

// Characters of a US layout.
UINT KeyToChar(UINT vk, bool shift, bool caps, bool ctrl) {
  if (vk >= 'A' && vk <= 'Z') {
    // Control codes run from 1 to 26: Ctrl+C is 67 - 65 + 1 = 3.
    if (ctrl) return vk - 'A' + 1;
    // Shift and Caps Lock cancel each other, so both together give a small letter.
    return (shift != caps) ? vk : vk + ('a' - 'A');
  }
  // Ctrl with any key not handled here or above yields 0, no character.
  if (ctrl) {
    if (vk == VK_RETURN) return '\n';
    if (vk == 0xDB) return 27;
    if (vk == VK_BACK) return 127;
    return 0;
  }
  if (vk >= '0' && vk <= '9') return shift ? UINT(")!@#$%^&*("[vk - '0']) : vk;
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return '0' + (vk - VK_NUMPAD0);
  switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_BACK: return 8;
    case VK_TAB: return 9;
    case VK_ESCAPE: return 27;
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
    case 0xBA: return shift ? ':' : ';';
    case 0xBB: return shift ? '+' : '=';
    case 0xBC: return shift ? '<' : ',';
    case 0xBD: return shift ? '_' : '-';
    case 0xBE: return shift ? '>' : '.';
    case 0xBF: return shift ? '?' : '/';
    case 0xC0: return shift ? '~' : '`';
    case 0xDB: return shift ? '{' : '[';
    case 0xDC: return shift ? '|' : '\\';
    case 0xDD: return shift ? '}' : ']';
    case 0xDE: return shift ? '"' : '\'';
  }
  return 0;
}

}  // namespace plx::user

using namespace plx::user;

// ---- Focus and activation ------------------------------------------------------------------

PLXAPI HWND SetFocus(HWND hwnd) {
  State& s = S();
  HWND old = s.focus;
  if (hwnd && !W(hwnd)) return 0;
  if (hwnd && (W(hwnd)->style & WS_DISABLED)) return 0;
  // A nonzero result from the hook refuses the change before any state or window is touched.
  if (HasHook(WH_CBT) && CallHooks(WH_CBT, HCBT_SETFOCUS, hwnd, old)) return 0;
  if (hwnd) {
    HWND top = ChildOrOwnerTop(hwnd);
    // Focus belongs inside the active window, so the top window is activated first. That can clear
    // or move the focus through its own messages, so old is read again and hwnd checked once more.
    if (top && top != s.active && top != s.desktop) {
      SetActiveWindow(top);
      old = s.focus;
      if (!W(hwnd)) return 0;
    }
  }
  if (old == hwnd) return old;
  // Set before the messages go out, so a handler that calls GetFocus sees the new window.
  s.focus = hwnd;
  if (W(old)) SendMessage(old, WM_KILLFOCUS, hwnd, 0);
  // The WM_KILLFOCUS handler may have moved the focus on or destroyed hwnd; announcing it would
  // then be out of date.
  if (hwnd && s.focus == hwnd && W(hwnd)) SendMessage(hwnd, WM_SETFOCUS, old, 0);
  return W(old) ? old : 0;
}

PLXAPI HWND GetFocus(void) { return S().focus; }

PLXAPI HWND SetActiveWindow(HWND hwnd) {
  State& s = S();
  HWND old = s.active;
  if (hwnd) {
    hwnd = ChildOrOwnerTop(hwnd);
    if (!W(hwnd) || hwnd == s.desktop) return 0;
  }
  if (old == hwnd) return old;
  // Asked before any message is sent, so a refusal leaves the old window active and unaware. The
  // procedure may also destroy hwnd, hence the check after it.
  if (hwnd && HasHook(WH_CBT)) {
    CBTACTIVATESTRUCT cbt{g_mouseActivation ? TRUE : FALSE, old};
    if (CallHooks(WH_CBT, HCBT_ACTIVATE, hwnd, reinterpret_cast<LPARAM>(&cbt))) return 0;
    if (!W(hwnd)) return 0;
  }
  // The old window hears first, while s.active still names it, and is checked between the two
  // messages because the first may destroy it.
  if (W(old)) {
    SendMessage(old, WM_NCACTIVATE, FALSE, 0);
    if (W(old)) SendMessage(old, WM_ACTIVATE, WA_INACTIVE, MAKELPARAM(hwnd, IsIconic(old)));
  }
  s.active = hwnd;
  if (s.focus && (!hwnd || !IsDescendant(hwnd, s.focus))) {
    // Focus never stays in an inactive window.
    HWND f = s.focus;
    // Cleared before the message, so GetFocus already returns 0 inside the handler.
    s.focus = 0;
    if (W(f)) SendMessage(f, WM_KILLFOCUS, 0, 0);
  }
  Window* w = W(hwnd);
  // If a handler above destroyed hwnd or activated another window, the rest is skipped, so a stale
  // activation is neither raised nor announced.
  if (!w || s.active != hwnd) return W(old) ? old : 0;
  // The active window comes to the top of the z-order.
  auto& tops = Desktop()->children;
  // The front of the list is the top of the z-order. A window already there needs no reordering or
  // repaint.
  if (!tops.empty() && tops.front() != hwnd) {
    tops.erase(std::remove(tops.begin(), tops.end(), hwnd), tops.end());
    tops.insert(tops.begin(), hwnd);
    InvalidateWindow(hwnd, nullptr, true, true);
    w->ncPaint = true;
    RefreshDCs();
  }
  // Remembered for GetLastActivePopup.
  if (Window* ow = W(w->owner)) ow->lastActivePopup = hwnd;
  SendMessage(hwnd, WM_NCACTIVATE, TRUE, 0);
  if (W(hwnd))
    SendMessage(hwnd, WM_ACTIVATE, g_mouseActivation ? WA_CLICKACTIVE : WA_ACTIVE, MAKELPARAM(old, IsIconic(hwnd)));
  return W(old) ? old : 0;
}

PLXAPI HWND GetActiveWindow(void) { return S().active; }

PLXAPI void SwitchToThisWindow(HWND hwnd, BOOL restore) {
  if (!W(hwnd)) return;
  if (restore && IsIconic(hwnd)) ShowWindow(hwnd, SW_RESTORE);
  SetActiveWindow(hwnd);
}

PLXAPI HWND GetLastActivePopup(HWND hwnd) {
  Window* w = W(hwnd);
  if (!w) return 0;
  // The remembered popup is checked on reading, since it may have been destroyed, hidden or given
  // another owner; the window itself is the answer then.
  HWND p = w->lastActivePopup;
  Window* pw = W(p);
  if (pw && pw->owner == hwnd && (pw->style & WS_VISIBLE)) return p;
  return hwnd;
}

// ---- Capture -------------------------------------------------------------------------------

PLXAPI HWND SetCapture(HWND hwnd) {
  State& s = S();
  HWND old = s.capture;
  // Zero or a dead handle ends the capture. The previous holder is not sent a message.
  s.capture = W(hwnd) ? hwnd : 0;
  return old;
}

PLXAPI void ReleaseCapture(void) { S().capture = 0; }
PLXAPI HWND GetCapture(void) { return S().capture; }

// ---- Keys ----------------------------------------------------------------------------------

PLXAPI int GetKeyState(int vk) {
  BYTE k = S().keys[vk & 0xFF];
  // Negative while the key is down, with the toggle in the lowest bit: 0x81 gives 0xFF81 (-127),
  // and 0x01 gives 1.
  return int(int16_t(((k & 0x80) ? 0xFF80 : 0) | (k & 0x01)));
}

PLXAPI int GetAsyncKeyState(int vk) {
  // Reads the table changed at injection, so a key still waiting in the queue already shows as
  // down. The toggle bit is left out.
  BYTE k = g_async[vk & 0xFF];
  return int(int16_t((k & 0x80) ? 0x8000 : 0));
}

PLXAPI void GetKeyboardState(BYTE* state) {
  if (state) std::copy(S().keys, S().keys + 256, state);
}

// The buffer must hold 256 bytes. Only the table behind GetKeyState changes; GetAsyncKeyState does
// not see it.
PLXAPI void SetKeyboardState(BYTE* state) {
  if (state) std::copy(state, state + 256, S().keys);
}

PLXAPI void PlxInjectKey(UINT vk, BOOL down) {
  State& s = S();
  vk &= 0xFF;
  // Read before the update below overwrites it; it marks a repeat.
  bool wasDown = (g_async[vk] & 0x80) != 0;
  UpdateKeyState(g_async, down ? WM_KEYDOWN : WM_KEYUP, vk);
  InputEvent e{};
  e.message = down ? WM_KEYDOWN : WM_KEYUP;
  e.wParam = vk;
  DWORD lp = 1u | (DWORD(ScanCode(vk)) << 16);
  // Bit 30 says the key was down before, bit 31 that it is going up. Escape (scan 0x01) gives
  // 0x00010001 on the first press, 0x40010001 on a repeat and 0xC0010001 on release.
  if (!down) lp |= 0xC0000000u;
  else if (wasDown) lp |= 0x40000000u;
  e.lParam = LPARAM(lp);
  e.time = GetTickCount();
  e.pt = s.cursor;
  s.input.push_back(e);
}

PLXAPI void PlxInjectText(LPCSTR text) {
  if (!text) return;
  for (const char* p = text; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    UINT vk = 0;
    bool shift = false;
    // Runs KeyToChar backwards: the lowest virtual key that yields the character wins, without
    // Shift if possible for that key. '*' is therefore typed as Shift+8, since '8' (0x38) comes
    // before VK_MULTIPLY.
    for (UINT v = 1; v < 256 && !vk; ++v) {
      if (KeyToChar(v, false, false, false) == c) vk = v;
      else if (KeyToChar(v, true, false, false) == c) {
        vk = v;
        shift = true;
      }
    }
    // KeyToChar gives '\n' only with Ctrl, so the search misses it; it is sent as a plain Enter.
    // Characters with no key are skipped.
    if (c == '\n') vk = VK_RETURN;
    if (!vk) continue;
    if (shift) PlxInjectKey(VK_SHIFT, TRUE);
    PlxInjectKey(vk, TRUE);
    PlxInjectKey(vk, FALSE);
    if (shift) PlxInjectKey(VK_SHIFT, FALSE);
  }
}

// Takes screen coordinates; NextInput converts them to client ones. The cursor position moves when
// the event is removed from the queue, not here.
PLXAPI void PlxInjectMouse(UINT message, int x, int y) {
  State& s = S();
  if (message < WM_MOUSEFIRST || message > WM_MOUSELAST) return;
  UpdateKeyState(g_async, message, 0);
  InputEvent e{};
  e.message = message;
  e.pt = POINT{x, y};
  e.time = GetTickCount();
  s.input.push_back(e);
}

// ---- Cursor --------------------------------------------------------------------------------

PLXAPI void GetCursorPos(POINT* pt) {
  if (pt) *pt = S().cursor;
}

PLXAPI void SetCursorPos(int x, int y) {
  int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
  // Kept within the screen, so the largest x is cx - 1. No mouse event is queued.
  S().cursor = POINT{std::clamp(x, 0, cx - 1), std::clamp(y, 0, cy - 1)};
}

PLXAPI HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR old = S().cursorShape;
  S().cursorShape = cursor;
  return old;
}

PLXAPI HCURSOR GetCursor(void) { return S().cursorShape; }

PLXAPI int ShowCursor(BOOL show) { return show ? ++S().cursorCount : --S().cursorCount; }

PLXAPI void ClipCursor(const RECT*) {}

// ---- Caret (state only) --------------------------------------------------------------------

PLXAPI void CreateCaret(HWND hwnd, HBITMAP, int width, int height) {
  State& s = S();
  if (!W(hwnd)) return;
  s.caret.hwnd = hwnd;
  s.caret.width = width ? width : GetSystemMetrics(SM_CXBORDER);
  s.caret.height = height ? height : GetSystemMetrics(SM_CYBORDER);
  s.caret.pos = POINT{0, 0};
  // A new caret starts hidden and needs one ShowCaret.
  s.caret.hidden = 1;
}

PLXAPI void DestroyCaret(void) {
  // Kept aside because the blink time is a setting that outlives the caret, and the reset below
  // would wipe it.
  UINT blink = S().caret.blink;
  S().caret = decltype(S().caret){};
  S().caret.blink = blink;
}

PLXAPI void ShowCaret(HWND hwnd) {
  auto& c = S().caret;
  if (!c.hwnd || (hwnd && hwnd != c.hwnd)) return;
  // Hides are counted, so two HideCaret calls need two ShowCaret calls. The count stops at 0, so
  // extra shows are not saved up.
  if (c.hidden > 0) c.hidden--;
}

PLXAPI void HideCaret(HWND hwnd) {
  auto& c = S().caret;
  if (!c.hwnd || (hwnd && hwnd != c.hwnd)) return;
  c.hidden++;
}

PLXAPI void SetCaretPos(int x, int y) { S().caret.pos = POINT{x, y}; }
PLXAPI void GetCaretPos(POINT* pt) {
  if (pt) *pt = S().caret.pos;
}
PLXAPI void SetCaretBlinkTime(UINT ms) { S().caret.blink = ms; }
PLXAPI UINT GetCaretBlinkTime(void) { return S().caret.blink; }
PLXAPI UINT GetDoubleClickTime(void) { return S().doubleClickTime; }
PLXAPI void SetDoubleClickTime(UINT ms) { S().doubleClickTime = ms ? ms : 500; }
PLXAPI void MessageBeep(UINT) {}

// ---- Hooks ---------------------------------------------------------------------------------

PLXAPI HHOOK SetWindowsHookEx(int id, HOOKPROC proc, HINSTANCE instance, HTASK) {
  if (id < -1 || id > 10 || !proc) return 0;
  State& s = S();
  HHOOK h = s.hooks.Add(std::make_unique<Hook>(Hook{id, proc, instance}));
  if (!h) return 0;
  auto& chain = s.hookChain[id + 1];
  // The newest hook goes to the front, where CallHooks starts.
  chain.insert(chain.begin(), h);
  return h;
}

PLXAPI BOOL UnhookWindowsHookEx(HHOOK hook) {
  State& s = S();
  Hook* h = s.hooks.Get(hook);
  if (!h) return FALSE;
  // The kind is read while the hook is still in the table, and the chain entry goes before the
  // handle, so no chain keeps a removed hook.
  auto& chain = s.hookChain[h->kind + 1];
  chain.erase(std::remove(chain.begin(), chain.end(), hook), chain.end());
  s.hooks.Remove(hook);
  return TRUE;
}

PLXAPI LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
  State& s = S();
  // Only the handle is given, so every chain is searched for it. The entry after it is the next
  // older hook; past the oldest the result is 0.
  for (auto& chain : s.hookChain) {
    auto it = std::find(chain.begin(), chain.end(), hook);
    if (it == chain.end()) continue;
    if (++it == chain.end()) return 0;
    Hook* next = s.hooks.Get(*it);
    return next && next->proc ? next->proc(code, wParam, lParam) : 0;
  }
  return 0;
}

namespace {
// If a procedure is installed more than once for a kind, the newest entry is found, so
// UnhookWindowsHook removes that one.
HHOOK FindHook(int id, HOOKPROC proc) {
  if (id < -1 || id > 10) return 0;
  for (HHOOK h : S().hookChain[id + 1])
    if (Hook* k = S().hooks.Get(h); k && k->proc == proc) return h;
  return 0;
}
}  // namespace

PLXAPI HOOKPROC SetWindowsHook(int id, HOOKPROC proc) {
  if (id < -1 || id > 10 || !proc) return nullptr;
  auto& chain = S().hookChain[id + 1];
  // Read before the new hook goes in front. The caller keeps it as the *next for DefHookProc;
  // nullptr means either an empty chain or a failure.
  HOOKPROC previous = nullptr;
  if (!chain.empty())
    if (Hook* k = S().hooks.Get(chain.front())) previous = k->proc;
  if (!SetWindowsHookEx(id, proc, 0, 0)) return nullptr;
  return previous;
}

PLXAPI BOOL UnhookWindowsHook(int id, HOOKPROC proc) {
  HHOOK h = FindHook(id, proc);
  return h ? UnhookWindowsHookEx(h) : FALSE;
}

// *next is the procedure that was installed before the caller: it is called, if still there.
PLXAPI LRESULT DefHookProc(int code, WPARAM wParam, LPARAM lParam, HOOKPROC* next) {
  if (!next || !*next) return 0;
  for (auto& chain : S().hookChain)
    for (HHOOK h : chain)
      if (Hook* k = S().hooks.Get(h); k && k->proc == *next) return k->proc(code, wParam, lParam);
  return 0;
}
