/*
 * Keeps the message state of the whole process and drives one view at a time by window messages.
 * Start loads the library once and makes a fresh child window; ViewFile then sends the name,
 * ReadAll runs background steps until the input is over, and Status or PlxCheckShown says how it
 * went. Message boxes arrive through a hook, which prints them under the name last given to
 * ViewFile and keeps them for PlxTakeMessages. Start must succeed before anything is sent to the
 * view.
 */
#include "viewhost.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <background.h>
#include <viewwin.h>

#include "commands.h"
#include "files.h"
#include "progress.h"

namespace {

std::string ExeDir() {
  char buf[4096];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  buf[n] = 0;
  std::string s = buf;
  return s.substr(0, s.find_last_of('/'));
}

// Every box in order, repeats included, until PlxTakeMessages empties it; g_printed only decides
// what is printed.
std::vector<std::string> g_messages;
std::string g_shown;  // the file the view shows, named in its messages

std::vector<std::string> g_printed;  // the messages printed for the file shown: each once

int OnMessageBox(HWND, LPCSTR text, LPCSTR, UINT) {
  const std::string t = text ? text : "";
  // A conversion copies range by range: a warning each copy repeats is told once.
  if (std::find(g_printed.begin(), g_printed.end(), t) == g_printed.end()) {
    std::fprintf(stderr, "plxview: %s%s%s\n", g_shown.c_str(), g_shown.empty() ? "" : ": ", t.c_str());
    g_printed.push_back(t);
  }
  g_messages.push_back(t);
  return 0;  // the box's default answer
}

}  // namespace

std::vector<std::string> PlxTakeMessages() {
  std::vector<std::string> m;
  m.swap(g_messages);
  return m;
}

PlxViewHost::~PlxViewHost() {
  if (host_) DestroyWindow(host_);
  PlxPumpUntilIdle();
}

bool PlxViewHost::Start(int width, int height, bool visible) {
  // lib_ is set only once the load succeeded, so a failed load goes through this setup again at
  // the next Start, and later ones skip it.
  if (!lib_) {
    PlxSetHeadless(TRUE);
    // The engines and readers one file loads serve the next without being loaded again.
    PlxKeepModules(TRUE);
    PlxSetMessageBoxHook(OnMessageBox);
    HINSTANCE lib = LoadLibrary((ExeDir() + "/VIEWWIN.DLL").c_str());
    // LoadLibrary's 16-bit convention: a value below 32 is an error code, not a handle.
    if (lib < 32) {
      std::fprintf(stderr, "plxview: the view library cannot be loaded\n");
      return false;
    }
    lib_ = lib;
    WNDCLASS wc = {};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "PlxViewHost";
    RegisterClass(&wc);
  }
  if (view_) {
    // The old view goes and its pending messages are run before the folder is left, so its
    // teardown does not happen in another file's folder.
    DestroyWindow(view_);
    view_ = 0;
    PlxPumpUntilIdle();
  }
  // The last file's folder is left: each file is named from the start directory.
  PlxEnterFolder(PlxViewName{});
  const DWORD shown = visible ? WS_VISIBLE : 0;
  if (host_) {
    MoveWindow(host_, 0, 0, width, height, FALSE);
    ShowWindow(host_, visible ? SW_SHOW : SW_HIDE);
  } else {
    host_ = CreateWindow("PlxViewHost", "plxview", WS_POPUP | shown, 0, 0, width, height, 0, 0, 0, nullptr);
  }
  view_ = CreateWindow(PLXVW_VIEWCLASS, "", WS_CHILD | shown, 0, 0, width, height, host_, 0, 0, nullptr);
  if (!view_) std::fprintf(stderr, "plxview: no view window\n");
  return view_ != 0;
}

// Resets the message state first, since boxes shown while the file opens must be printed under the
// new name and not be held as repeats of the last file's. The folder is entered before the view
// gets the name, which is given.name, not path.
LRESULT PlxViewHost::ViewFile(const std::string& path, WPARAM id, const std::string& name) {
  g_shown = name;
  g_printed.clear();
  PlxTakeMessages();
  PlxViewName given;
  if (!PlxViewNameFor(path, &given) || !PlxEnterFolder(given)) return PLXVWR_OPENFAILED;
  return Send(PLXVW_VIEWFILE, id, reinterpret_cast<LPARAM>(given.name.c_str()));
}

WORD PlxViewHost::Flags() const { return WORD(Send(PLXVW_GETFLAGS)); }

void PlxViewHost::ReadAll(const std::function<bool()>& afterStep) const {
  PlxProgress progress(view_, g_shown);
  for (long step = 0; step < 20000000; ++step) {
    // Tested before each step, so a file already complete takes none.
    WORD f = Flags();
    if (!(f & PLXVWF_READING) || (f & PLXVWF_READCOMPLETE)) break;
    PLXBKDOBACKGROUND(0);
    progress.Step();
    if (afterStep && !afterStep()) break;
  }
}

std::string PlxViewHost::Text(UINT id) const {
  char buf[256] = {};
  if (id) LoadString(lib_, id, buf, sizeof buf);
  return buf;
}

bool PlxViewHost::Status(std::string* caption, std::string* message) const {
  DWORD s = DWORD(Send(PLXVW_GETSTATUS));
  *caption = Text(LOWORD(s));
  *message = Text(HIWORD(s));
  // Only the caption half decides: a cut file answers true and still has a message.
  return LOWORD(s) == PLXVWS_NOERROR;
}

namespace {
// The order is fixed: the index plus 1 is the mode number, which is also added to 6000 for the
// menu command, so "normal" is 2 and 6002.
const char* const kModes[3] = {"draft", "normal", "preview"};
constexpr WORD kCommandBase = 5000;  // the view's default
}  // namespace

int PlxModeNumber(const char* name) {
  for (int i = 0; name && i < 3; ++i)
    if (!std::strcmp(name, kModes[i])) return i + 1;
  return 0;
}

const char* PlxModeName(int mode) { return mode >= 1 && mode <= 3 ? kModes[mode - 1] : "?"; }

int PlxShownMode(HWND view) {
  PLXVWENGINEINFO info = {};
  SendMessage(view, PLXVW_GETENGINEINFO, 0, reinterpret_cast<LPARAM>(&info));
  if (!info.menu) return 0;
  for (int i = 1; i <= 3; ++i)
    if (GetMenuState(info.menu, kCommandBase + 1000 + i, MF_BYCOMMAND) & MF_CHECKED) return i;
  return 0;
}

void PlxSetMode(HWND view, int mode) { SendMessage(view, PLXVW_DOCOMMAND, kCommandBase + 1000 + mode, 0); }

std::string PlxDrawnItem(HWND dlg, int id, UINT type, int index) {
  HWND control = GetDlgItem(dlg, id);
  HDC screen = GetDC(0);
  HDC dc = CreateCompatibleDC(screen);
  ReleaseDC(0, screen);
  // Tracing is on before the item is drawn, and the trace is read before the DC it belongs to is
  // deleted.
  PlxSetTrace(dc, TRUE);
  DRAWITEMSTRUCT di{};
  di.CtlType = type;
  di.CtlID = UINT(id);
  di.itemID = UINT(index);
  di.itemAction = ODA_DRAWENTIRE;
  di.hwndItem = control;
  di.hDC = dc;
  di.rcItem = {0, 0, 400, 400};
  UINT getData = type == ODT_COMBOBOX ? CB_GETITEMDATA : LB_GETITEMDATA;
  di.itemData = uintptr_t(SendMessage(control, getData, WPARAM(index), 0));
  SendMessage(dlg, WM_DRAWITEM, WPARAM(id), reinterpret_cast<LPARAM>(&di));
  std::string trace = PlxGetTrace(dc);
  PlxSetTrace(dc, FALSE);
  DeleteDC(dc);
  return trace;
}

// Clicks n times at one point, each click a step onward, so it reaches section n only from section
// 0, as in a fresh view.
int PlxGoToSection(const PlxViewHost& host, const std::string& path, int n) {
  const int count = int(host.Send(PLXVW_GETSECTIONINFO));
  std::string caption, message;
  // A view that failed shows no section; its caller reports its status instead.
  if (n >= count && host.Status(&caption, &message)) {
    // Stepping would stop at the last section and show that one instead.
    if (count <= 1)
      std::fprintf(stderr, "plxview: %s: there is no section %d: the file has one section, 0\n", path.c_str(), n);
    else
      std::fprintf(stderr, "plxview: %s: there is no section %d: the file has %d, 0 to %d\n", path.c_str(), n, count, count - 1);
    return kExitViewFailed;
  }
  RECT rc;
  GetClientRect(host.view(), &rc);
  int c = GetSystemMetrics(SM_CYHSCROLL);
  // With c = 17 and a client area 600 high, x is 17 + 1 + 8 = 26 and y is 600 - 17 + 1 + 8 = 592.
  int x = c + 1 + c / 2, y = rc.bottom - c + 1 + c / 2;
  for (int i = 0; i < n; ++i) {
    if (!(host.Flags() & PLXVWF_SECTIONTABS)) break;
    host.Send(WM_LBUTTONDOWN, 0, MAKELPARAM(x, y));
    host.Send(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  }
  return kExitOk;
}

const char* PlxShownName(DWORD shown) {
  switch (shown) {
    case PLXVWSHOWN_NOTHING: return "nothing";
    case PLXVWSHOWN_WP: return "word processing";
    case PLXVWSHOWN_SHEET: return "spreadsheet";
    case PLXVWSHOWN_DATABASE: return "database";
    case PLXVWSHOWN_HEX: return "hex view";
    case PLXVWSHOWN_BITMAP: return "bitmap";
    case PLXVWSHOWN_ARCHIVE: return "archive";
    case PLXVWSHOWN_VECTOR: return "vector drawing";
    default: return "other";
  }
}

DWORD PlxShown(HWND view) {
  PLXVWENGINEINFO ei = {};
  SendMessage(view, PLXVW_GETENGINEINFO, 0, reinterpret_cast<LPARAM>(&ei));
  return ei.shown;
}

int PlxOpen(PlxViewHost& host, const std::string& path, WORD options) {
  if (!PlxCheckInput(path, nullptr)) return kExitCannotOpen;
  if (!host.Start(800, 600)) return kExitViewFailed;
  // Sent before the file, so the options are in place when it opens.
  host.Send(PLXVW_SETOPTIONFLAGS, options);
  host.ViewFile(path, 0, path);
  return kExitOk;
}

int PlxOpenAndRead(PlxViewHost& host, const std::string& path, WORD options) {
  if (int s = PlxOpen(host, path, options)) return s;
  host.ReadAll();
  // Checked only after the reading, since an error or a cut may appear during it.
  return PlxCheckShown(host, path);
}

int PlxCheckShown(const PlxViewHost& host, const std::string& path) {
  std::string caption, message;
  if (!host.Status(&caption, &message)) {
    std::fprintf(stderr, "plxview: %s: %s\n", path.c_str(), message.empty() ? caption.c_str() : message.c_str());
    return kExitViewFailed;
  }
  // A file past what a section can hold is shown and written up to there: say so.
  if (!message.empty()) {
    // The message half alone tells a cut, and only then is the text about cut output added;
    // another message is printed as it is. Both return kExitOk, and PlxFinished gives the cut its
    // own exit status.
    const bool cut = HIWORD(DWORD(host.Send(PLXVW_GETSTATUS))) == PLXVWE_CUT;
    std::fprintf(stderr, "plxview: %s: %s%s\n", path.c_str(), message.c_str(),
                 cut ? "; output cut (exit status 5): it holds what is shown, text up to its last whole line" : "");
  }
  return kExitOk;
}

int PlxFinished(const PlxViewHost& host) {
  return HIWORD(DWORD(host.Send(PLXVW_GETSTATUS))) == PLXVWE_CUT ? kExitCut : kExitOk;
}
