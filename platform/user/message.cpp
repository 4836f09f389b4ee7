// Messages: sending, posting, the queue (posted, input, paint, timers), timers on the layer's
// clock, translation, dispatch and pumping. Every call that runs a window procedure is
// exception-neutral: state it changes is restored by guards.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "user/internal.h"

namespace plx::user {

namespace {

struct SendDepth {
  SendDepth() { ++S().sendDepth; }
  ~SendDepth() { --S().sendDepth; }
  SendDepth(const SendDepth&) = delete;
  SendDepth& operator=(const SendDepth&) = delete;
};

bool InRange(UINT msg, UINT first, UINT last) {
  if (first == 0 && last == 0) return true;
  return msg >= first && msg <= last;
}

bool MatchesWindow(HWND filter, HWND hwnd) { return !filter || hwnd == filter || IsDescendant(filter, hwnd); }

MSG Make(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG m{};
  m.hwnd = hwnd;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = GetTickCount();
  m.pt = S().cursor;
  return m;
}

// A visible window owing a WM_PAINT, parents before children, top-level windows by z-order.
HWND FindPaint(HWND hwnd, HWND filter) {
  Window* w = W(hwnd);
  if (!w || !(w->style & WS_VISIBLE)) return 0;
  if ((!w->update.empty() || w->internalPaint || w->ncPaint) && MatchesWindow(filter, hwnd))
    return hwnd;
  for (HWND c : w->children)
    if (HWND f = FindPaint(c, filter)) return f;
  return 0;
}

Timer* DueTimer(HWND filter, DWORD now) {
  Timer* best = nullptr;
  for (Timer& t : S().timers) {
    if (int32_t(now - t.due) < 0) continue;
    if (filter && !(t.hwnd && MatchesWindow(filter, t.hwnd))) continue;
    if (!best || int32_t(t.due - best->due) < 0 || (t.due == best->due && t.order < best->order)) best = &t;
  }
  return best;
}

bool g_queueAdvancing = false;  // GetMessage moves the virtual clock itself

// The clock hook: timers due by now fire in due order, each once per step.
void ClockHook(DWORD now) {
  State& s = S();
  if (g_queueAdvancing || s.firingTimers) return;
  s.firingTimers = true;
  struct Reset {
    ~Reset() { S().firingTimers = false; }
  } reset;
  // Bounded: a timer re-armed to 0 ms inside its own handler fires once per step, not forever.
  for (size_t guard = 0; guard < s.timers.size() + 16; ++guard) {
    Timer* t = DueTimer(0, now);
    if (!t) break;
    Timer fired = *t;
    t->due = now + std::max<UINT>(t->elapse, 1);
    if (fired.proc) {
      fired.proc(fired.hwnd, WM_TIMER, fired.id, now);
    } else if (W(fired.hwnd)) {
      MSG m = Make(fired.hwnd, WM_TIMER, fired.id, 0);
      DispatchMessage(&m);
    }
  }
}

bool NextMessage(MSG* out, HWND filter, UINT first, UINT last, bool remove) {
  State& s = S();
  for (auto it = s.posted.begin(); it != s.posted.end(); ++it) {
    if (!InRange(it->message, first, last)) continue;
    if (filter && !(it->hwnd && MatchesWindow(filter, it->hwnd))) continue;
    *out = *it;
    if (remove) s.posted.erase(it);
    return true;
  }
  if (s.quit && InRange(WM_QUIT, first, last)) {
    *out = Make(0, WM_QUIT, WPARAM(s.quitCode), 0);
    if (remove) s.quit = false;
    return true;
  }
  if (NextInput(out, remove, filter, first, last)) return true;
  if (InRange(WM_PAINT, first, last)) {
    if (HWND h = FindPaint(s.desktop, filter)) {
      *out = Make(h, WM_PAINT, 0, 0);
      return true;
    }
  }
  if (InRange(WM_TIMER, first, last)) {
    DWORD now = GetTickCount();
    if (Timer* t = DueTimer(filter, now)) {
      *out = Make(t->hwnd, WM_TIMER, t->id, reinterpret_cast<LPARAM>(t->proc));
      if (remove) t->due = now + std::max<UINT>(t->elapse, 1);
      return true;
    }
  }
  return false;
}

void Remember(const MSG* m) {
  S().lastMessageTime = m->time;
  S().lastMessagePos = m->pt;
}

// Waits until a message may be there. Answers false when nothing can ever arrive: no timer,
// no journal playback and no other thread to post (headless hosts and tests end up here).
bool WaitForSomething() {
  State& s = S();
  DWORD now = GetTickCount();
  bool any = false;
  DWORD nextDue = 0;
  for (const Timer& t : s.timers) {
    if (!any || int32_t(t.due - nextDue) < 0) nextDue = t.due;
    any = true;
  }
  if (HasHook(WH_JOURNALPLAYBACK)) {
    // The journal said how long its next event is to wait.
    DWORD due = now + std::max<DWORD>(s.playbackWait, 1);
    if (!any || int32_t(due - nextDue) < 0) nextDue = due;
    any = true;
  }
  if (!any) return false;
  DWORD wait = int32_t(nextDue - now) > 0 ? nextDue - now : 0;
  if (PlxIsVirtualClock()) {
    g_queueAdvancing = true;
    struct Reset {
      ~Reset() { g_queueAdvancing = false; }
    } reset;
    PlxClockAdvance(std::max<DWORD>(wait, 1));
  } else if (wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min<DWORD>(wait, 1000)));
  }
  return true;
}

}  // namespace

void InstallClockHook() { PlxSetClockHook(ClockHook); }

void RemoveTimersOf(HWND hwnd) {
  auto& t = S().timers;
  t.erase(std::remove_if(t.begin(), t.end(), [&](const Timer& x) { return x.hwnd == hwnd; }), t.end());
}

void PurgeMessagesOf(HWND hwnd) {
  auto& q = S().posted;
  q.erase(std::remove_if(q.begin(), q.end(), [&](const MSG& m) { return m.hwnd == hwnd; }), q.end());
}

LRESULT SendNotify(HWND parent, HWND ctl, UINT code) {
  return SendMessage(parent, WM_COMMAND, GetDlgCtrlID(ctl), MAKELPARAM(ctl, code));
}

void SendParentNotify(HWND hwnd, UINT event) {
  Window* w = W(hwnd);
  if (!w) return;
  LPARAM lp = MAKELPARAM(hwnd, w->id);
  // Up the chain while each window is a child that wants notifications.
  for (HWND p = w->parent; p && p != S().desktop;) {
    SendMessage(p, WM_PARENTNOTIFY, event, lp);
    Window* pw = W(p);
    if (!pw || !(pw->style & WS_CHILD) || (pw->exStyle & WS_EX_NOPARENTNOTIFY)) break;
    p = pw->parent;
  }
}

}  // namespace plx::user

using namespace plx::user;

PLXAPI LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hwnd == 0xFFFF) {  // HWND_BROADCAST
    std::vector<HWND> tops = Desktop()->children;
    for (HWND h : tops)
      if (W(h)) SendMessage(h, msg, wParam, lParam);
    return 0;
  }
  Window* w = W(hwnd);
  if (!w || !w->proc) return 0;
  WNDPROC proc = w->proc;
  SendDepth depth;
  return proc(hwnd, msg, wParam, lParam);
}

PLXAPI BOOL InSendMessage(void) { return FALSE; }  // one task: nothing comes from another

PLXAPI BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  State& s = S();
  if (hwnd == 0xFFFF) {
    for (HWND h : Desktop()->children) s.posted.push_back(Make(h, msg, wParam, lParam));
    return TRUE;
  }
  if (hwnd && !W(hwnd)) return FALSE;
  s.posted.push_back(Make(hwnd, msg, wParam, lParam));
  return TRUE;
}

PLXAPI BOOL PostAppMessage(HTASK, UINT msg, WPARAM wParam, LPARAM lParam) {
  return PostMessage(0, msg, wParam, lParam);
}

PLXAPI void PostQuitMessage(int exitCode) {
  S().quit = true;
  S().quitCode = exitCode;
}

PLXAPI BOOL PeekMessage(MSG* msg, HWND hwnd, UINT first, UINT last, UINT flags) {
  MSG m;
  if (!NextMessage(&m, hwnd, first, last, (flags & PM_REMOVE) != 0)) return FALSE;
  Remember(&m);
  if (HasHook(WH_GETMESSAGE) && (flags & PM_REMOVE)) CallHooks(WH_GETMESSAGE, HC_ACTION, 0, reinterpret_cast<LPARAM>(&m));
  if (msg) *msg = m;
  return TRUE;
}

PLXAPI BOOL GetMessage(MSG* msg, HWND hwnd, UINT first, UINT last) {
  MSG m;
  while (!NextMessage(&m, hwnd, first, last, true)) {
    if (!WaitForSomething()) {
      // Nothing can ever arrive: a loop waiting here would never end, so it is told to quit.
      m = Make(0, WM_QUIT, 0, 0);
      break;
    }
  }
  Remember(&m);
  if (HasHook(WH_GETMESSAGE)) CallHooks(WH_GETMESSAGE, HC_ACTION, 0, reinterpret_cast<LPARAM>(&m));
  if (msg) *msg = m;
  return m.message != WM_QUIT;
}

PLXAPI void WaitMessage(void) {
  MSG m;
  while (!NextMessage(&m, 0, 0, 0, false))
    if (!WaitForSomething()) return;
}

PLXAPI DWORD GetMessagePos(void) { return DWORD(MAKELONG(S().lastMessagePos.x, S().lastMessagePos.y)); }
PLXAPI LONG GetMessageTime(void) { return LONG(S().lastMessageTime); }

PLXAPI BOOL GetInputState(void) { return !S().input.empty(); }

PLXAPI DWORD GetQueueStatus(UINT) {
  State& s = S();
  DWORD bits = 0;
  if (!s.posted.empty()) bits |= 0x0008;  // QS_POSTMESSAGE
  if (!s.input.empty()) bits |= 0x0007;   // QS_KEY | QS_MOUSE
  if (FindPaint(s.desktop, 0)) bits |= 0x0020;
  return bits | (bits << 16);
}

PLXAPI BOOL CallMsgFilter(MSG* msg, int code) {
  if (!HasHook(WH_MSGFILTER)) return FALSE;
  return CallHooks(WH_MSGFILTER, code, 0, reinterpret_cast<LPARAM>(msg)) != 0;
}

PLXAPI UINT RegisterWindowMessage(LPCSTR name) {
  // Shares the clipboard format name space, as Windows does (ids from 0xC000).
  return RegisterClipboardFormat(name);
}

PLXAPI BOOL TranslateMessage(const MSG* msg) {
  if (!msg) return FALSE;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return FALSE;
  State& s = S();
  bool shift = (s.keys[VK_SHIFT] & 0x80) != 0;
  bool ctrl = (s.keys[VK_CONTROL] & 0x80) != 0;
  bool caps = (s.keys[VK_CAPITAL] & 0x01) != 0;
  UINT ch = KeyToChar(UINT(msg->wParam), shift, caps, ctrl);
  if (!ch) return FALSE;
  UINT m = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
  // The character comes next, before anything posted meanwhile.
  MSG c = *msg;
  c.message = m;
  c.wParam = ch;
  s.posted.push_front(c);
  return TRUE;
}

PLXAPI LRESULT DispatchMessage(const MSG* msg) {
  if (!msg) return 0;
  if (msg->message == WM_TIMER && msg->lParam) {
    // Only a procedure a live timer names is called.
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    for (const Timer& t : S().timers)
      if (t.proc == proc) {
        proc(msg->hwnd, WM_TIMER, UINT(msg->wParam), GetTickCount());
        return 0;
      }
    return 0;
  }
  Window* w = W(msg->hwnd);
  if (!w || !w->proc) return 0;
  if (msg->message == WM_PAINT) {
    HWND hwnd = msg->hwnd;
    unsigned serial = w->paintSerial;
    if (w->ncPaint && w->update.empty() && !w->internalPaint) {
      // Only the frame is owed.
      w->ncPaint = false;
      SendMessage(hwnd, WM_NCPAINT, 1, 0);
      return 0;
    }
    LRESULT r = SendMessage(hwnd, WM_PAINT, 0, 0);
    // A procedure that never validates would be sent WM_PAINT forever: the layer validates.
    if (Window* after = W(hwnd))
      if (after->paintSerial == serial) ValidateAll(after);
    return r;
  }
  return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

PLXAPI int PlxPumpUntilIdle(void) {
  int count = 0;
  MSG m;
  // Bounded, so windows that keep posting to themselves cannot hold a test forever.
  while (count < 1000000 && PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) {
      PostQuitMessage(int(m.wParam));
      break;
    }
    // Messages for a dialog go through the dialog manager, as the dialog's own loop would.
    HWND top = m.hwnd ? ChildOrOwnerTop(m.hwnd) : 0;
    if (!(top && IsDialog(top) && IsDialogMessage(top, &m))) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
    ++count;
  }
  return count;
}

PLXAPI void PlxSetHeadless(BOOL on) { S().headless = on != FALSE; }
PLXAPI BOOL PlxIsHeadless(void) { return S().headless; }

// ---- Timers --------------------------------------------------------------------------------

PLXAPI UINT SetTimer(HWND hwnd, UINT id, UINT elapse, TIMERPROC proc) {
  State& s = S();
  if (hwnd && !W(hwnd)) return 0;
  if (!hwnd) {
    id = s.nextTimerId++;
    if (s.nextTimerId == 0) s.nextTimerId = 1;
  }
  DWORD due = GetTickCount() + std::max<UINT>(elapse, 1);
  for (Timer& t : s.timers)
    if (t.hwnd == hwnd && t.id == id && hwnd) {
      t.elapse = elapse;
      t.proc = proc;
      t.due = due;
      t.order = s.timerOrder++;
      return id ? id : 1;
    }
  s.timers.push_back(Timer{hwnd, id, elapse, proc, due, s.timerOrder++});
  return id ? id : 1;
}

PLXAPI BOOL KillTimer(HWND hwnd, UINT id) {
  auto& t = S().timers;
  auto it = std::find_if(t.begin(), t.end(), [&](const Timer& x) { return x.hwnd == hwnd && x.id == id; });
  if (it == t.end()) return FALSE;
  t.erase(it);
  // A WM_TIMER already posted for it is dropped too.
  auto& q = S().posted;
  q.erase(std::remove_if(q.begin(), q.end(),
                         [&](const MSG& m) { return m.message == WM_TIMER && m.hwnd == hwnd && m.wParam == id; }),
          q.end());
  return TRUE;
}
