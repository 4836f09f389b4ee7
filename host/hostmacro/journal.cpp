// Recording through the journal-record hook, playback of an event buffer through the
// journal-playback hook at three speeds, and the short key player SENDKEYS.
#include <cstring>

#include "internal.h"

namespace hostmacro {

// Records input into a caller's buffer and plays events back through the system's journal hooks.
// Recording, playback and the short key player each have their own state block, in which a nonzero
// hook means running. Recording and playback are prepared by a setup call, started by a separate
// hook call, and closed by a remove call or, for playback, by the last event. SENDKEYS does setup
// and start in one step and cleans up after its last key.
HINSTANCE g_instance = 0;
int g_speed = KWSPEED_SLOW;
HWND g_notify = 0;

namespace {

struct Recording {
  EVENTMSG* start = nullptr;
  EVENTMSG* write = nullptr;
  WORD* countOut = nullptr;
  int count = 0;
  int mode = 0;
  bool firstKey = true;
  DWORD startTime = 0;
  HHOOK hook = 0;
} g_rec;

// Owns the global block behind handle from setup on: EndPlayback unlocks and frees it, so the
// caller must pass it locked and not free it.
struct Playback {
  HGLOBAL handle = 0;
  EVENTMSG* events = nullptr;
  int count = 0;
  int speed = KWSPEED_SLOW;
  WORD* done = nullptr;
  bool started = false;
  int index = 0;
  DWORD startTime = 0;
  HHOOK hook = 0;
} g_play;

struct KeyPlayer {
  HGLOBAL block = 0;
  int count = 0, index = 0;
  HHOOK hook = 0;
} g_keys;

bool IsKey(UINT m) { return m == WM_KEYDOWN || m == WM_KEYUP || m == WM_SYSKEYDOWN || m == WM_SYSKEYUP; }
// The range ends at the middle button's double click, so wheel messages are not recorded.
bool IsMouse(UINT m) { return m >= WM_MOUSEFIRST && m <= WM_MBUTTONDBLCLK; }

// The state is copied and cleared before anything is released, and the notification goes out last.
// A window that starts another playback while handling KWM_PLAYBACKDONE therefore finds the slot
// free. Only the speed is carried over.
void EndPlayback(bool notify) {
  Playback p = g_play;
  g_play = Playback{};
  g_play.speed = p.speed;
  if (p.handle) {
    GlobalUnlock(p.handle);
    GlobalFree(p.handle);
  }
  if (p.hook) UnhookWindowsHookEx(p.hook);
  if (p.done) *p.done = 0;
  if (notify && IsWindow(g_notify)) SendMessage(g_notify, KWM_PLAYBACKDONE, 0, 0);
}

void EndKeys() {
  if (g_keys.block) GlobalFree(g_keys.block);
  if (g_keys.hook) UnhookWindowsHookEx(g_keys.hook);
  g_keys = KeyPlayer{};
}

}  // namespace

bool PlaybackRunning() { return g_play.hook != 0; }

}  // namespace hostmacro

using namespace hostmacro;

// No buffer size is passed, so the buffer must have room for HOSTMACRO_MAX_EVENTS entries.
PLXAPI void SETUPRECORD(EVENTMSG* buffer, WORD* count, int mode) {
  if (g_rec.hook) return;  // one recording at a time
  g_rec = Recording{buffer, buffer, count, 0, mode, true, 0, 0};
}

PLXAPI void SETRECORDHOOK(void) {
  if (!g_rec.hook && g_rec.start) g_rec.hook = SetWindowsHookEx(WH_JOURNALRECORD, RECORDHOOKPROC, g_instance, 0);
}

PLXAPI LRESULT RECORDHOOKPROC(int code, WPARAM wParam, LPARAM lParam) {
  const auto* em = reinterpret_cast<const EVENTMSG*>(lParam);
  if (code == HC_ACTION && em && g_rec.write) {
    UINT m = em->message;
    // Mode 0 takes keys, 1 takes the mouse, and any other value takes both.
    bool take = g_rec.mode == 0 ? IsKey(m) : g_rec.mode == 1 ? IsMouse(m) : (IsKey(m) || IsMouse(m));
    if (take && IsKey(m) && g_rec.firstKey) {
      g_rec.firstKey = false;
      // Only the very first key event is tested this way; a first WM_SYSKEYUP is kept.
      take = m != WM_KEYUP;  // the release of the key that started the recording
    }
    if (take && g_rec.count < HOSTMACRO_MAX_EVENTS) {
      // Time zero is the moment the first event is taken. With a start at 10000, an event stamped
      // 10250 is stored as 250 and one stamped 9980 as 0.
      if (!g_rec.startTime) g_rec.startTime = GetTickCount();
      *g_rec.write = *em;
      // An event queued before the first one was taken counts from 0, not from 49 days on.
      g_rec.write->time = int32_t(em->time - g_rec.startTime) > 0 ? em->time - g_rec.startTime : 0;
      // After the last free slot is filled the pointer stays on it, so it never points past the
      // buffer.
      if (++g_rec.count < HOSTMACRO_MAX_EVENTS) ++g_rec.write;
    }
  }
  // Every event goes on, recorded or not.
  return CallNextHookEx(g_rec.hook, code, wParam, lParam);
}

// The count reaches the caller only here, and it is written even if the hook was never set.
PLXAPI void REMOVERECORDHOOK(void) {
  if (g_rec.hook) UnhookWindowsHookEx(g_rec.hook);
  if (g_rec.countOut) *g_rec.countOut = WORD(g_rec.count);
  g_rec = Recording{};
}

PLXAPI void SETUPPLAYBACK(HWND notify, HGLOBAL bufferHandle, EVENTMSG* buffer, int count, int speed, WORD* done) {
  if (g_play.hook) return;  // one playback at a time
  g_notify = notify;
  g_play = Playback{bufferHandle, buffer, count, speed, done, false, 0, 0, 0};
  g_speed = speed;
}

PLXAPI void SETPLAYBACKHOOK(void) {
  if (g_play.hook || !g_play.events) return;
  // An empty macro needs no hook, but the caller still gets its done word cleared and its
  // notification.
  if (g_play.count <= 0) {
    EndPlayback(true);
    return;
  }
  g_play.hook = SetWindowsHookEx(WH_JOURNALPLAYBACK, PLAYBACKHOOKPROC, g_instance, 0);
}

// The system may ask for the same event several times, so HC_GETNEXT leaves the index alone and
// only HC_SKIP moves on. The returned value is the number of milliseconds still to wait.
PLXAPI LRESULT PLAYBACKHOOKPROC(int code, WPARAM wParam, LPARAM lParam) {
  switch (code) {
    case HC_GETNEXT: {
      auto* out = reinterpret_cast<EVENTMSG*>(lParam);
      if (!out || !g_play.events) return 0;
      DWORD now = GetTickCount();
      // The clock starts with the first request rather than at setup, so a delay before playback
      // does not make early events overdue.
      if (!g_play.started) {
        g_play.index = 0;
        g_play.startTime = now;
        g_play.started = true;
      }
      const EVENTMSG& e = g_play.events[g_play.index];
      out->message = e.message;
      out->paramL = e.paramL;
      out->paramH = e.paramH;
      DWORD due;
      switch (g_play.speed) {
        // Slow playback ignores recorded times: event 3 is due 1500 ms after the start.
        case KWSPEED_SLOW: due = g_play.startTime + DWORD(g_play.index) * 500u; break;
        case KWSPEED_NORMAL: due = g_play.startTime + e.time; break;
        default: due = now; break;  // fast, and any speed it does not know
      }
      // The signed difference stays right when the tick count wraps. With a start at 10000 and an
      // event at 250, asking at 10100 gives a wait of 150; asking at 10260 gives -10, so the event
      // plays at once.
      if (int32_t(due - now) > 0) {
        out->time = due;
        return LRESULT(due - now);
      }
      out->time = now;
      return 0;
    }
    case HC_SKIP:
      if (++g_play.index >= g_play.count) EndPlayback(true);
      return 0;
    case HC_SYSMODALOFF:
      EndPlayback(true);
      return 0;
  }
  return CallNextHookEx(g_play.hook, code, wParam, lParam);
}

// Stops without a notification, and does nothing once playback has ended by itself.
PLXAPI void REMOVEPLAYBACKHOOK(void) {
  if (g_play.events) EndPlayback(false);
}

PLXAPI void SENDKEYS(const KB_EVENT* events, WORD count) {
  if (g_keys.hook || !events || !count) return;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, DWORD(count) * sizeof(KB_EVENT));
  if (!block) return;
  // The keys are copied because they are played after this call has returned, when the caller's
  // array may be gone.
  std::memcpy(GlobalLock(block), events, DWORD(count) * sizeof(KB_EVENT));
  GlobalUnlock(block);
  g_keys.block = block;
  g_keys.count = count;
  g_keys.index = 0;
  g_keys.hook = SetWindowsHookEx(WH_JOURNALPLAYBACK, SENDKEYSHOOK, g_instance, 0);
}

PLXAPI LRESULT SENDKEYSHOOK(int code, WPARAM wParam, LPARAM lParam) {
  switch (code) {
    case HC_GETNEXT: {
      auto* out = reinterpret_cast<EVENTMSG*>(lParam);
      const auto* ev = static_cast<const KB_EVENT*>(GlobalLock(g_keys.block));
      if (out && ev) {
        const KB_EVENT& k = ev[g_keys.index];
        out->message = k.message;
        // The virtual key goes in the low byte and its scan code in the high byte: key 0x41 with
        // scan code 0x1E gives 0x1E41.
        out->paramL = WORD((MapVirtualKey(k.vk, 0) << 8) | k.vk);
        out->paramH = 1;
        out->time = GetTickCount();
      }
      if (ev) GlobalUnlock(g_keys.block);
      return 0;
    }
    case HC_SKIP:
      if (++g_keys.index >= g_keys.count) EndKeys();
      return 0;
    case HC_SYSMODALOFF: {
      // EndKeys clears g_keys, so the handle is saved first for passing the call on.
      HHOOK hook = g_keys.hook;
      EndKeys();
      return CallNextHookEx(hook, code, wParam, lParam);
    }
  }
  return CallNextHookEx(g_keys.hook, code, wParam, lParam);
}
