// background: idle time shared among windows that work in small steps. A window registers; a
// driver calls PLXBKDOBACKGROUND now and then, and each call sends one registered window one
// PLXBK_TICK, taking the windows in turn.
#pragma once

#include <cstddef>
#include <cstdint>

#include <windows.h>

// wParam 0, lParam 0: do one step of background work and answer 0.
#define PLXBK_TICK 3024  // WM_USER + 2000
#define PLXBK_SLOTS 20

#pragma pack(push, 1)
struct PLXBKTABLE {
  HWND windows[PLXBK_SLOTS];      // 0 marks a free slot
  WORD thresholds[PLXBK_SLOTS];   // with a nonzero mode, due once the dispatch count exceeds it
  WORD lastSlot;                  // slot looked at last; the scan starts after it
  WORD dispatchCount;             // dispatches since the last clear; wraps
  int16_t registered;
  int16_t busy;                   // 1 while a tick is being delivered
  int16_t initialised;
};
#pragma pack(pop)
static_assert(sizeof(PLXBKTABLE) == 90);

PLXAPI void PLXBKINITBACKGROUND(void);
// Serves at most one due window: with mode 0 every registered window is due.
PLXAPI void PLXBKDOBACKGROUND(int mode);
// Takes the first free slot; a window already registered keeps its slot and first threshold,
// and with every slot taken nothing happens.
PLXAPI void PLXBKBACKGROUNDON(HWND hwnd, WORD threshold);
PLXAPI void PLXBKBACKGROUNDOFF(HWND hwnd);
PLXAPI int PLXBKNEEDBACKGROUND(void);
PLXAPI void PLXBKCLEARCOUNT(void);
