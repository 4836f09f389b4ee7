// The one background table of the system and its round-robin dispatch.
#include <background.h>

namespace {

PLXBKTABLE g_table;  // zero at load

int SlotOf(HWND hwnd) {
  for (int i = 0; i < PLXBK_SLOTS; ++i)
    if (g_table.windows[i] == hwnd) return i;
  return -1;
}

void FreeSlot(int slot) {
  g_table.windows[slot] = 0;
  --g_table.registered;
}

// Sets busy for one tick and restores it however the tick ends (a bail-out may leave through
// it, and a tick may dispatch again inside itself).
class BusyScope {
 public:
  BusyScope() : saved_(g_table.busy) { g_table.busy = 1; }
  ~BusyScope() { g_table.busy = saved_; }

 private:
  int16_t saved_;
};

}  // namespace

PLXAPI void PLXBKINITBACKGROUND(void) {
  if (g_table.initialised) return;
  for (HWND& w : g_table.windows) w = 0;
  g_table.lastSlot = 0;
  g_table.dispatchCount = 0;
  g_table.registered = 0;
  g_table.busy = 0;
  g_table.initialised = 1;
}

PLXAPI void PLXBKDOBACKGROUND(int mode) {
  ++g_table.dispatchCount;
  int chosen = -1;
  int slot = g_table.lastSlot;
  for (int tries = 0; tries < PLXBK_SLOTS; ++tries) {
    slot = (slot + 1) % PLXBK_SLOTS;
    if (g_table.windows[slot] && (mode == 0 || g_table.thresholds[slot] < g_table.dispatchCount)) {
      chosen = slot;
      break;
    }
  }
  if (chosen < 0) return;
  g_table.lastSlot = WORD(chosen);
  HWND hwnd = g_table.windows[chosen];
  if (!IsWindow(hwnd)) {
    // Destroyed without unregistering: dropped at its turn, and nobody is served this time.
    FreeSlot(chosen);
    return;
  }
  BusyScope busy;
  SendMessage(hwnd, PLXBK_TICK, 0, 0);
}

PLXAPI void PLXBKBACKGROUNDON(HWND hwnd, WORD threshold) {
  if (!hwnd || SlotOf(hwnd) >= 0) return;
  int slot = SlotOf(0);
  if (slot < 0) return;
  g_table.windows[slot] = hwnd;
  g_table.thresholds[slot] = threshold;
  ++g_table.registered;
}

PLXAPI void PLXBKBACKGROUNDOFF(HWND hwnd) {
  if (!hwnd) return;
  int slot = SlotOf(hwnd);
  if (slot >= 0) FreeSlot(slot);
}

PLXAPI int PLXBKNEEDBACKGROUND(void) { return g_table.registered; }

PLXAPI void PLXBKCLEARCOUNT(void) {
  if (!g_table.busy) g_table.dispatchCount = 0;
}
