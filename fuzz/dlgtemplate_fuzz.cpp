// The fuzz harness of dialog templates: the input is a template image. It is read with the
// template reader, then made into a dialog twice, headless: modeless from a global block (whose
// size is the bound), driven with Tab and Enter and destroyed; and modal from memory, which ends
// at once for want of input. Nothing may crash or read past the image.
#include <windows.h>

#include <cstdint>
#include <cstring>

#include <plx/dlgtemplate.h>

namespace {

BOOL QuietProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

void Key(HWND hDlg, WPARAM vk) {
  MSG m{};
  m.hwnd = GetFocus() ? GetFocus() : hDlg;
  m.message = WM_KEYDOWN;
  m.wParam = vk;
  IsDialogMessage(hDlg, &m);
}

}  // namespace

// fontconfig keeps its configuration for the life of the process; that is not a leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    PlxSetHeadless(TRUE);
    return true;
  }();
  (void)ready;
  plx::DlgTemplateInfo info;
  if (plx::ParseDlgTemplate(data, size, &info) && info.length > size) __builtin_trap();

  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, DWORD(size ? size : 1));
  if (!block) return 0;
  if (void* p = GlobalLock(block)) {
    if (size) std::memcpy(p, data, size);
    HWND hDlg = CreateDialogIndirectParam(0, p, 0, QuietProc, 0);
    if (hDlg) {
      Key(hDlg, VK_TAB);
      Key(hDlg, VK_RETURN);
      if (IsWindow(hDlg)) DestroyWindow(hDlg);
    }
    GlobalUnlock(block);
  }
  GlobalFree(block);

  PlxDialogBoxFromMemory(0, data, DWORD(size), 0, QuietProc, 0);
  MSG m;
  while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  return 0;
}
