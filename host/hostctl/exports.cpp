// hostctl's exports by ordinal, and its entry routine registering the ten classes. Ordinals 20
// to 23 carry the system's dialog names for hosts bound to them; the layer's own DialogBox is
// left alone.
#include "internal.h"

namespace {

// Registers the window classes from one table when the library is entered and publishes its
// functions by ordinal. LIBMAIN stores the instance first, since the defaults table later loads
// its artwork through it, then turns each ClassDef row into a WNDCLASS. The four wrappers here
// only forward to the KP functions, so both sets of names behave alike.
int DIALOGBOX(HINSTANCE i, LPCSTR n, HWND o, DLGPROC p) { return KPDIALOGBOX(i, n, o, p); }
int DIALOGBOXPARAM(HINSTANCE i, LPCSTR n, HWND o, DLGPROC p, LPARAM l) { return KPDIALOGBOXPARAM(i, n, o, p, l); }
HWND CREATEDIALOG(HINSTANCE i, LPCSTR n, HWND o, DLGPROC p) { return KPCREATEDIALOG(i, n, o, p); }
HWND CREATEDIALOGPARAM(HINSTANCE i, LPCSTR n, HWND o, DLGPROC p, LPARAM l) {
  return KPCREATEDIALOGPARAM(i, n, o, p, l);
}

struct ClassDef {
  const char* name;
  WNDPROC proc;
  // Window extra bytes; must cover whatever the class's procedure stores with the window.
  int extra;
  // False leaves the class without a background brush, so the procedure has to paint the whole
  // surface itself.
  bool grey;
  // Redraws the whole window whenever its width or height changes.
  bool redraw;
};

// Both dialog names share one procedure and the same settings.
const ClassDef kClasses[] = {
    {"KWDialog", KPDLGPROC, 30, true, true},         {"BorDlgKWDialog", KPDLGPROC, 30, true, true},
    {"KWCanvas", KPCANVASWNDFN, 0, false, false},    {"KWCheckBox", KPCHECKBOXWNDFN, 10, false, true},
    {"KWRadioButton", KPRADIOBUTTONWNDFN, 10, false, true}, {"KWStatic", KPSTATICWNDFN, 2, false, false},
    {"KWButton", KPBUTTONWNDFN, 8, true, true},      {"KWToolBar", KPTOOLBARWNDFN, 2, true, true},
    {"KWMeter", KPMETERWNDFN, 8, false, false},      {"KWSpin", KPSPINWNDFN, 6, false, false},
};

}  // namespace

PLXAPI int LIBMAIN(HINSTANCE instance, WORD, WORD, LPSTR) {
  hostctl::g_instance = instance;
  for (const ClassDef& c : kClasses) {
    WNDCLASS wc{};
    // CS_GLOBALCLASS lets other modules, such as the host, create windows of these classes.
    wc.style = CS_GLOBALCLASS | CS_DBLCLKS | (c.redraw ? CS_HREDRAW | CS_VREDRAW : 0);
    wc.lpfnWndProc = c.proc;
    wc.cbWndExtra = c.extra;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = c.grey ? HBRUSH(GetStockObject(LTGRAY_BRUSH)) : 0;
    wc.lpszClassName = c.name;
    RegisterClass(&wc);
  }
  return 1;
}

// Callers bind by number, so an ordinal must keep its function. The forwarding pairs are 20 and
// 27, 21 and 25, 22 and 26, 23 and 24; number 29 is not used.
PLX_EXPORT_TABLE = {
    PLX_EXPORT(2, KPACKCTLCOLOR),
    PLX_EXPORT(3, KPBUTTONWNDFN),
    PLX_EXPORT(4, KPCANVASWNDFN),
    PLX_EXPORT(5, KPCHECKBOXWNDFN),
    PLX_EXPORT(6, KPCREATETOOLBAR),
    PLX_EXPORT(7, KPDLGPROC),
    PLX_EXPORT(8, KPGETDEFAULT),
    PLX_EXPORT(9, KPMETERWNDFN),
    PLX_EXPORT(10, KPRADIOBUTTONWNDFN),
    PLX_EXPORT(11, KPREGISTERDEFAULTS),
    PLX_EXPORT(12, KPRELEASEDEFAULTS),
    PLX_EXPORT(13, KPSETCTLBITMAP),
    PLX_EXPORT(14, KPSETCTLBRUSH),
    PLX_EXPORT(15, KPSETCTLFONT),
    PLX_EXPORT(16, KPSETDEFAULT),
    PLX_EXPORT(17, KPSPINWNDFN),
    PLX_EXPORT(18, KPSTATICWNDFN),
    PLX_EXPORT(19, KPTOOLBARWNDFN),
    PLX_EXPORT(20, CREATEDIALOG),
    PLX_EXPORT(21, CREATEDIALOGPARAM),
    PLX_EXPORT(22, DIALOGBOX),
    PLX_EXPORT(23, DIALOGBOXPARAM),
    PLX_EXPORT(24, KPDIALOGBOXPARAM),
    PLX_EXPORT(25, KPCREATEDIALOGPARAM),
    PLX_EXPORT(26, KPDIALOGBOX),
    PLX_EXPORT(27, KPCREATEDIALOG),
    PLX_EXPORT(28, LIBMAIN),
    PLX_EXPORT(30, KPEXCLUDESIBRECT),
    PLX_EXPORT_END,
};
