// The layer's clock: milliseconds of real time, or a virtual clock that only tests move.
#include <windows.h>

#include <atomic>
#include <chrono>

namespace {

const auto g_start = std::chrono::steady_clock::now();
std::atomic<bool> g_virtual{false};
std::atomic<DWORD> g_virtualNow{0};
std::atomic<PLXCLOCKHOOK> g_hook{nullptr};

// Real time starts well above 0 so code that treats 0 as "never" is not fooled at start-up.
constexpr DWORD kBase = 100000;

DWORD RealNow() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - g_start);
  return kBase + DWORD(ms.count());
}

}  // namespace

PLXAPI DWORD GetTickCount(void) { return g_virtual ? g_virtualNow.load() : RealNow(); }
PLXAPI DWORD GetCurrentTime(void) { return GetTickCount(); }

// Switching to the virtual clock keeps the current reading, so time never runs backwards.
PLXAPI void PlxUseVirtualClock(BOOL on) {
  if (on && !g_virtual) g_virtualNow = RealNow();
  g_virtual = on != FALSE;
}

PLXAPI BOOL PlxIsVirtualClock(void) { return g_virtual; }

// The hook sees every millisecond on the way, so timers due in between fire in order and each
// sees GetTickCount at its own due time. On the real clock nothing moves; the hook still runs.
PLXAPI void PlxClockAdvance(DWORD ms) {
  if (!g_virtual) {
    if (PLXCLOCKHOOK hook = g_hook) hook(RealNow());
    return;
  }
  PLXCLOCKHOOK hook = g_hook;
  if (!hook) {
    g_virtualNow += ms;
    return;
  }
  for (DWORD i = 0; i < ms; ++i) {
    DWORD now = ++g_virtualNow;
    if (PLXCLOCKHOOK h = g_hook) h(now);
  }
}

PLXAPI void PlxSetClockHook(PLXCLOCKHOOK hook) { g_hook = hook; }
