// System information, the one task, and debugging aids. The layer reports Windows 3.10 in
// enhanced mode on a 386.
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr HTASK kTheTask = 0x0F00;
std::atomic<UINT> g_errorMode{0};

}  // namespace

PLXAPI DWORD GetVersion(void) { return 0x0A03; }
PLXAPI DWORD GetWinFlags(void) { return WF_PMODE | WF_CPU386 | WF_ENHANCED; }

PLXAPI HTASK GetCurrentTask(void) { return kTheTask; }
PLXAPI BOOL IsTask(HTASK task) { return task == kTheTask; }

// One task: there is nobody to yield to.
PLXAPI BOOL Yield(void) { return TRUE; }

PLXAPI void OutputDebugString(LPCSTR text) {
  if (!text) return;
  const char* on = std::getenv("PLX_DEBUG");
  if (on && *on) std::fputs(text, stderr);
}

PLXAPI UINT SetErrorMode(UINT mode) { return g_errorMode.exchange(mode); }

// Descriptors are not limited the DOS way; the request is granted as made.
PLXAPI UINT SetHandleCount(UINT count) { return count; }

PLXAPI void DebugBreak(void) {}
