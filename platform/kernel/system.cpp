// System information, the one task, and debugging aids. The layer reports Windows 3.10 in
// enhanced mode on a 386.
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

namespace {

constexpr HTASK kTheTask = 0x0F00;
std::atomic<UINT> g_errorMode{0};

// Test modules' tasks: task -> module.
std::mutex g_tasksLock;
std::map<HTASK, HINSTANCE> g_tasks;
HTASK g_nextTask = kTheTask + 1;

}  // namespace

PLXAPI DWORD GetVersion(void) { return 0x0A03; }
PLXAPI DWORD GetWinFlags(void) { return WF_PMODE | WF_CPU386 | WF_ENHANCED; }

PLXAPI HTASK GetCurrentTask(void) { return kTheTask; }
PLXAPI BOOL IsTask(HTASK task) {
  if (task == kTheTask) return TRUE;
  std::lock_guard<std::mutex> lock(g_tasksLock);
  return task && g_tasks.count(task);
}

PLXAPI HTASK PlxCreateTask(HINSTANCE module) {
  if (!module) return 0;
  std::lock_guard<std::mutex> lock(g_tasksLock);
  for (int guard = 0; guard < 0x10000; ++guard) {
    HTASK t = g_nextTask++;
    if (g_nextTask < kTheTask + 1) g_nextTask = kTheTask + 1;  // wrapped: never 0 or the one task
    if (t > kTheTask && !g_tasks.count(t)) {
      g_tasks[t] = module;
      return t;
    }
  }
  return 0;
}

PLXAPI BOOL PlxEndTask(HTASK task) {
  std::lock_guard<std::mutex> lock(g_tasksLock);
  return g_tasks.erase(task) ? TRUE : FALSE;
}

PLXAPI HTASK PlxTaskOfModule(HINSTANCE module) {
  std::lock_guard<std::mutex> lock(g_tasksLock);
  for (const auto& [task, m] : g_tasks)
    if (m == module) return task;
  return kTheTask;
}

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
