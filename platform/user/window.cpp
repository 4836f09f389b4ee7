// Window classes and windows: registration, creation and destruction, the tree, words and
// longs, text, properties and enumeration.
#include <algorithm>
#include <cstring>

#include "gdi/gdi_user.h"
#include "gdi/windowdc.h"
#include "user/internal.h"

namespace plx::user {

namespace {

// Keeps window classes and windows in one State and implements the calls that create, destroy,
// relink, query and enumerate them. S() builds the State on first use, with the desktop as root of
// the tree, and W() turns a handle into a pointer or null. Creation finds a class, links the
// window into its parent's list and sends the creation messages; destruction sends WM_DESTROY down
// the tree and then frees it from the bottom up. Messages, hooks and callbacks can destroy
// windows, so a pointer from W() must be fetched again after them.
std::string Upper(const char* s) {
  std::string u(s ? s : "");
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return u;
}

// Folds only a to z, so other bytes must match exactly. A null name compares as an empty one.
bool SameName(const std::string& a, const char* b) { return Upper(a.c_str()) == Upper(b); }

LRESULT DesktopProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Runs inside the first S() call. The desktop comes before the system classes and hooks, so
// whatever those reach through S() already finds a root window.
void Init(State& s) {
  auto cls = std::make_unique<WndClass>();
  cls->name = "#32769";
  cls->atom = 0x8001;
  cls->proc = DesktopProc;
  cls->system = true;
  cls->background = HBRUSH(COLOR_BACKGROUND + 1);
  // The unique_ptr is empty after the move, so the plain pointer is kept. It stays valid when the
  // vector grows, since only the owners move.
  WndClass* desktopClass = cls.get();
  s.classes.push_back(std::move(cls));

  auto w = std::make_unique<Window>();
  int cx = 1024, cy = 768;
  plx::gdi::GetScreenSize(&cx, &cy);
  w->cls = desktopClass;
  w->proc = DesktopProc;
  w->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  w->rect = RECT{0, 0, cx, cy};
  w->client = RECT{0, 0, cx, cy};
  w->created = true;
  desktopClass->windows++;
  s.desktop = s.windows.Add(std::move(w));
  // The handle exists only once the table has taken the window, so it is written back afterwards.
  s.windows.Get(s.desktop)->hwnd = s.desktop;
  RegisterSystemClasses();
  InstallClockHook();
  plx::gdi::SetSysColorHook([](int index) -> DWORD { return GetSysColor(index); });
  plx::gdi::SetPaletteChangedHook([](HWND realizer) {
    // Iterates over a copy because a WM_PALETTECHANGED handler may create or destroy top-level
    // windows and so change the list.
    for (HWND h : std::vector<HWND>(Desktop()->children)) SendMessage(h, WM_PALETTECHANGED, realizer, 0);
  });
  InstallIconHook();
  // The layer's own module; GetProcAddress finds USER's calls by name among the layer's symbols.
  s.userModule = PlxRegisterModule("USER", nullptr, nullptr);
}

// Atoms must match exactly, names without regard to case. The passes run over the whole list one
// after another, so an application's own class wins over a control of the same name whatever the
// order of registration.
WndClass* FindClass(LPCSTR name, HINSTANCE instance) {
  State& s = S();
  auto match = [&](const WndClass& c) {
    if (IS_INTRESOURCE(name)) return c.atom == WORD(uintptr_t(name));
    return SameName(c.name, name);
  };
  // The instance's own classes first, then global classes, then the layer's controls.
  for (auto& c : s.classes)
    if (!c->system && !(c->style & CS_GLOBALCLASS) && c->instance == instance && match(*c)) return c.get();
  for (auto& c : s.classes)
    if (!c->system && (c->style & CS_GLOBALCLASS) && match(*c)) return c.get();
  for (auto& c : s.classes)
    if (c->system && match(*c)) return c.get();
  // A local class of another instance still serves when no other matches (one task).
  for (auto& c : s.classes)
    if (!c->system && match(*c)) return c.get();
  return nullptr;
}

// Default positions for overlapped windows, staggered as Windows does.
void DefaultPosition(int* x, int* y, int* cx, int* cy) {
  static int step = 0;
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  // The x value decides for both coordinates, so y is overwritten too; cx does the same for cy.
  if (*x == CW_USEDEFAULT) {
    // Only windows placed by default advance the step. With a caption plus frame of 24 the offsets
    // run 0, 24 and so on up to 168, and the ninth window starts at 0 again.
    int off = (step++ % 8) * (GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME));
    *x = off;
    *y = off;
  }
  // A 1024 by 768 screen gives a window of 768 by 576.
  if (*cx == CW_USEDEFAULT) {
    *cx = sw * 3 / 4;
    *cy = sh * 3 / 4;
  }
}

// Leaves w->parent unchanged, so the caller must set a new parent or remove the window. It does
// nothing for a window that was never linked, which a failed creation relies on.
void Unlink(Window* w) {
  if (Window* p = W(w->parent)) {
    auto& ch = p->children;
    ch.erase(std::remove(ch.begin(), ch.end(), w->hwnd), ch.end());
  }
}

void DestroyTreeMessages(HWND hwnd) {
  // WM_DESTROY reaches the window before its children.
  SendMessage(hwnd, WM_DESTROY, 0, 0);
  // The WM_DESTROY handler may have removed the window, so it is looked up again before its
  // children are read.
  Window* w = W(hwnd);
  if (!w) return;
  // A copy, because handlers further down can change the list of children during the loop.
  std::vector<HWND> kids = w->children;
  for (HWND c : kids)
    if (Window* cw = W(c)) {
      // Marked before its message goes out, so a DestroyWindow call from a handler returns at once
      // instead of starting a second teardown of this child.
      cw->destroying = true;
      DestroyTreeMessages(c);
    }
}

// Frees the children first, so a window gets WM_NCDESTROY when the children it had are gone. The
// list is copied because each freed child unlinks itself from it.
void FreeTree(HWND hwnd) {
  Window* w = W(hwnd);
  if (!w) return;
  std::vector<HWND> kids = w->children;
  for (HWND c : kids) FreeTree(c);
  SendMessage(hwnd, WM_NCDESTROY, 0, 0);
  w = W(hwnd);
  if (!w) return;
  // Cleanup follows WM_NCDESTROY so that timers, queued messages and DCs which that handler
  // created are released as well.
  RemoveTimersOf(hwnd);
  PurgeMessagesOf(hwnd);
  ReleaseDCsOf(hwnd);
  FocusCleanup(hwnd);
  // A child carries an id instead of a menu. The IsMenu check covers a menu that the application
  // has already destroyed.
  if (!(w->style & WS_CHILD) && w->menu && IsMenu(w->menu)) DestroyMenu(w->menu);
  DestroySystemMenuOf(hwnd);
  Unlink(w);
  // Without this the class would count as in use for good and UnregisterClass would keep refusing
  // it.
  if (w->cls) w->cls->windows--;
  // Comes last because the steps above still use w; from here on W(hwnd) gives null.
  S().windows.Remove(hwnd);
}

}  // namespace

State::State() {}

// The kernel starts USER with the built-in modules, so "USER" is there before any window is.
void EnsureStarted() { S(); }

State& S() {
  static State state;
  static bool ready = false;
  if (!ready) {
    // Set before Init runs, so code that calls S() during Init gets the state being built instead
    // of entering Init again.
    ready = true;
    Init(state);
  }
  return state;
}

// Null for 0 and for a handle that is not in the table, which is how the calls below detect a dead
// window.
Window* W(HWND hwnd) {
  if (!hwnd) return nullptr;
  State& s = S();
  Window* w = s.windows.Get(hwnd);
  if (w && hwnd == s.desktop) {
    // The desktop is the screen, whose size is a setting that may change.
    int cx = 1024, cy = 768;
    plx::gdi::GetScreenSize(&cx, &cy);
    // Comparing the right and bottom edges is enough because the desktop starts at 0,0. The
    // rectangles are refreshed on lookup, so a screen change needs no notice to this code.
    if (w->rect.right != cx || w->rect.bottom != cy) w->rect = w->client = RECT{0, 0, cx, cy};
  }
  return w;
}
Window* Desktop() { return W(S().desktop); }

// Climbs from a child to the window that sits directly under the desktop. CreateWindowEx uses it
// so that an owner is a top-level window; an unknown handle gives 0.
HWND ChildOrOwnerTop(HWND hwnd) {
  Window* w = W(hwnd);
  while (w && (w->style & WS_CHILD) && W(w->parent) && w->parent != S().desktop) w = W(w->parent);
  return w ? w->hwnd : 0;
}

// A window counts as its own descendant here, and WS_CHILD plays no part, unlike in IsChild.
// SetParent and EnableWindow rely on the first point.
bool IsDescendant(HWND ancestor, HWND hwnd) {
  for (Window* w = W(hwnd); w; w = W(w->parent))
    if (w->hwnd == ancestor) return true;
  return false;
}

bool IsClass(HWND hwnd, const char* name) {
  Window* w = W(hwnd);
  return w && w->cls && SameName(w->cls->name, name);
}

// Registers one of the layer's own classes (controls, dialogs).
void RegisterSystemClass(const char* name, ATOM atom, UINT style, WNDPROC proc, int wndExtra, HBRUSH background,
                         HCURSOR cursor) {
  auto c = std::make_unique<WndClass>();
  c->name = name;
  c->atom = atom;
  c->style = style | CS_GLOBALCLASS;
  c->proc = proc;
  c->wndExtra = wndExtra;
  c->background = background;
  c->cursor = cursor;
  // The flag keeps UnregisterClass away from the class and lets an application register the same
  // name, which FindClass then prefers.
  c->system = true;
  S().classes.push_back(std::move(c));
}

}  // namespace plx::user

using namespace plx::user;

// ---- Classes -------------------------------------------------------------------------------

PLXAPI ATOM RegisterClass(const WNDCLASS* wc) {
  if (!wc || !wc->lpfnWndProc || !wc->lpszClassName || wc->cbClsExtra < 0 || wc->cbWndExtra < 0) return 0;
  State& s = S();
  // An integer name such as 5 is stored as "#5", so names can be compared and kept as text
  // throughout.
  std::string name = IS_INTRESOURCE(wc->lpszClassName) ? "#" + std::to_string(uintptr_t(wc->lpszClassName))
                                                        : std::string(wc->lpszClassName);
  for (auto& c : s.classes) {
    if (c->system || !SameName(c->name, name.c_str())) continue;
    // The same name may exist once per instance, and once globally.
    if (c->instance == wc->hInstance || ((c->style & CS_GLOBALCLASS) && (wc->style & CS_GLOBALCLASS))) return 0;
  }
  auto c = std::make_unique<WndClass>();
  c->name = name;
  // Taken only after the duplicate check, so a refused registration uses up no atom.
  c->atom = s.nextAtom++;
  c->style = wc->style;
  c->proc = wc->lpfnWndProc;
  c->clsExtra = wc->cbClsExtra;
  c->wndExtra = wc->cbWndExtra;
  c->instance = wc->hInstance;
  c->icon = wc->hIcon;
  c->cursor = wc->hCursor;
  c->background = wc->hbrBackground;
  if (wc->lpszMenuName)
    c->menuName = IS_INTRESOURCE(wc->lpszMenuName) ? "#" + std::to_string(uintptr_t(wc->lpszMenuName))
                                                   : std::string(wc->lpszMenuName);
  c->extra.assign(size_t(wc->cbClsExtra), 0);
  ATOM atom = c->atom;
  s.classes.push_back(std::move(c));
  return atom;
}

PLXAPI BOOL UnregisterClass(LPCSTR className, HINSTANCE instance) {
  State& s = S();
  for (auto it = s.classes.begin(); it != s.classes.end(); ++it) {
    WndClass& c = **it;
    if (c.system) continue;
    bool match = IS_INTRESOURCE(className) ? c.atom == WORD(uintptr_t(className)) : SameName(c.name, className);
    // A global class can be removed under any instance, a local one only under its own.
    if (!match || (c.instance != instance && !(c.style & CS_GLOBALCLASS))) continue;
    // Windows hold a plain pointer to their class, so erasing one in use would leave them pointing
    // at freed memory.
    if (c.windows > 0) return FALSE;
    s.classes.erase(it);
    return TRUE;
  }
  return FALSE;
}

PLXAPI BOOL GetClassInfo(HINSTANCE instance, LPCSTR className, WNDCLASS* out) {
  WndClass* c = FindClass(className, instance);
  if (!c || !out) return FALSE;
  out->style = c->style;
  out->lpfnWndProc = c->proc;
  out->cbClsExtra = c->clsExtra;
  out->cbWndExtra = c->wndExtra;
  out->hInstance = c->instance;
  out->hIcon = c->icon;
  out->hCursor = c->cursor;
  out->hbrBackground = c->background;
  out->lpszMenuName = nullptr;
  // Hands back the caller's own string or atom, which is valid only as long as the caller keeps
  // it.
  out->lpszClassName = className;
  return TRUE;
}

PLXAPI int GetClassName(HWND hwnd, LPSTR out, int size) {
  Window* w = W(hwnd);
  if (!w || !out || size <= 0) return 0;
  // One byte is reserved for the terminator: "Extra" with a size of 4 gives "Ext" and returns 3.
  int n = std::min<int>(int(w->cls->name.size()), size - 1);
  memcpy(out, w->cls->name.data(), size_t(n));
  out[n] = 0;
  return n;
}

namespace {
// Reads a value at a byte offset, by memcpy because the offset need not be aligned. The whole
// value must fit: in 16 bytes a 4-byte long can start at 12 at the latest. On failure v is left
// alone, so callers preset it to 0.
template <typename T>
bool ReadExtra(const std::vector<BYTE>& extra, int index, T* v) {
  if (index < 0 || size_t(index) + sizeof(T) > extra.size()) return false;
  memcpy(v, extra.data() + index, sizeof(T));
  return true;
}
// Uses the same bounds as ReadExtra and writes all or nothing. On failure old keeps the caller's
// 0, which then reads as the previous value.
template <typename T>
bool WriteExtra(std::vector<BYTE>& extra, int index, T v, T* old) {
  if (index < 0 || size_t(index) + sizeof(T) > extra.size()) return false;
  memcpy(old, extra.data() + index, sizeof(T));
  memcpy(extra.data() + index, &v, sizeof(T));
  return true;
}
}  // namespace

PLXAPI WORD GetClassWord(HWND hwnd, int index) {
  Window* w = W(hwnd);
  if (!w) return 0;
  WndClass* c = w->cls;
  switch (index) {
    case GCW_HBRBACKGROUND: return c->background;
    case GCW_HCURSOR: return c->cursor;
    case GCW_HICON: return c->icon;
    case GCW_HMODULE: return c->instance;
    case GCW_CBWNDEXTRA: return WORD(c->wndExtra);
    case GCW_CBCLSEXTRA: return WORD(c->clsExtra);
    case GCW_STYLE: return WORD(c->style);
    case GCW_ATOM: return c->atom;
  }
  // Whatever is not a named field is taken as an offset into the class's extra bytes, so an
  // unknown negative index gives 0.
  WORD v = 0;
  ReadExtra(c->extra, index, &v);
  return v;
}

PLXAPI WORD SetClassWord(HWND hwnd, int index, WORD value) {
  Window* w = W(hwnd);
  if (!w) return 0;
  WndClass* c = w->cls;
  WORD old = 0;
  switch (index) {
    case GCW_HBRBACKGROUND: old = c->background; c->background = value; return old;
    case GCW_HCURSOR: old = c->cursor; c->cursor = value; return old;
    case GCW_HICON: old = c->icon; c->icon = value; return old;
    case GCW_STYLE: old = WORD(c->style); c->style = value; return old;
    case GCW_HMODULE: old = c->instance; c->instance = value; return old;
  }
  // The extra sizes and the atom have no case above. Setting them ends here and is refused as a
  // negative offset, which makes them read-only.
  WriteExtra(c->extra, index, value, &old);
  return old;
}

PLXAPI LONG GetClassLong(HWND hwnd, int index) {
  Window* w = W(hwnd);
  if (!w) return 0;
  if (index == GCL_WNDPROC) return 0;  // a pointer: GetClassLongPtr
  // The remaining named class fields are words, so negative indexes go to the word version.
  if (index < 0) return GetClassWord(hwnd, index);
  LONG v = 0;
  ReadExtra(w->cls->extra, index, &v);
  return v;
}

PLXAPI LONG SetClassLong(HWND hwnd, int index, LONG value) {
  Window* w = W(hwnd);
  if (!w) return 0;
  if (index == GCL_WNDPROC) return 0;
  if (index < 0) return SetClassWord(hwnd, index, WORD(value));
  LONG old = 0;
  WriteExtra(w->cls->extra, index, value, &old);
  return old;
}

PLXAPI intptr_t GetClassLongPtr(HWND hwnd, int index) {
  Window* w = W(hwnd);
  if (!w) return 0;
  if (index == GCL_WNDPROC) return reinterpret_cast<intptr_t>(w->cls->proc);
  if (index < 0) return GetClassWord(hwnd, index);
  intptr_t v = 0;
  ReadExtra(w->cls->extra, index, &v);
  return v;
}

PLXAPI intptr_t SetClassLongPtr(HWND hwnd, int index, intptr_t value) {
  Window* w = W(hwnd);
  if (!w) return 0;
  if (index == GCL_WNDPROC) {
    intptr_t old = reinterpret_cast<intptr_t>(w->cls->proc);
    // A null procedure is ignored, so the class keeps one that can be called. Existing windows are
    // not affected, because CreateWindowEx copies the procedure into each window.
    if (value) w->cls->proc = reinterpret_cast<WNDPROC>(value);
    return old;
  }
  if (index < 0) return SetClassWord(hwnd, index, WORD(value));
  intptr_t old = 0;
  WriteExtra(w->cls->extra, index, value, &old);
  return old;
}

// ---- Creation and destruction --------------------------------------------------------------

PLXAPI HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                           int cx, int cy, HWND parent, HMENU menu, HINSTANCE instance, void* param) {
  State& s = S();
  WndClass* cls = FindClass(className, instance);
  if (!cls) return 0;
  HWND owner = 0;
  if (style & WS_CHILD) {
    // A child cannot exist without a live parent, while a bad owner for a top-level window just
    // means no owner.
    if (!W(parent)) return 0;
  } else {
    // A child passed as owner is replaced by its top-level window, and the tree parent becomes the
    // desktop.
    owner = parent && W(parent) ? ChildOrOwnerTop(parent) : 0;
    parent = s.desktop;
  }
  if (!(style & WS_CHILD)) {
    DefaultPosition(&x, &y, &cx, &cy);
  } else {
    // Children have no staggered placement, so their defaults are position 0,0 and size 0 by 0.
    if (x == CW_USEDEFAULT) x = y = 0;
    if (cx == CW_USEDEFAULT) cx = cy = 0;
  }
  // An overlapped window always has a caption.
  if (!(style & (WS_CHILD | WS_POPUP))) style |= WS_CAPTION | WS_CLIPSIBLINGS;

  auto obj = std::make_unique<Window>();
  obj->cls = cls;
  obj->proc = cls->proc;
  // The visible bit is held back until ShowWindow at the end, so the window stays hidden during
  // its creation messages.
  obj->style = style & ~WS_VISIBLE;
  obj->exStyle = exStyle;
  obj->parent = parent;
  obj->owner = owner;
  obj->rect = RECT{x, y, x + cx, y + cy};
  // The whole window counts as client area until RecalcClient runs. The client rectangle is
  // relative to the window's own corner.
  obj->client = RECT{0, 0, cx, cy};
  obj->text = windowName && !IS_INTRESOURCE(windowName) ? windowName : "";
  obj->instance = instance;
  obj->extra.assign(size_t(cls->wndExtra), 0);
  obj->serial = s.nextSerial++;
  // For a child the menu argument carries the control id; for other windows it is a menu, with the
  // class menu as fallback.
  if (style & WS_CHILD) obj->id = WORD(menu);
  else if (menu) obj->menu = menu;
  else if (!cls->menuName.empty()) {
    // Reverses the form used at registration: "#12" becomes resource 12 again.
    LPCSTR name = cls->menuName[0] == '#' ? MAKEINTRESOURCE(std::atoi(cls->menuName.c_str() + 1)) : cls->menuName.c_str();
    obj->menu = LoadMenu(cls->instance, name);
  }
  HWND hwnd = s.windows.Add(std::move(obj));
  if (!hwnd) return 0;
  Window* w = W(hwnd);
  w->hwnd = hwnd;
  // Counted before the first step that can fail, so both branches of fail below have to count down
  // again.
  cls->windows++;

  CREATESTRUCT cs{};
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = menu;
  cs.hwndParent = (style & WS_CHILD) ? parent : owner;
  cs.cy = cy;
  cs.cx = cx;
  cs.y = y;
  cs.x = x;
  // Handlers see WS_VISIBLE and the added caption bits here, although the window itself is not
  // visible yet.
  cs.style = LONG(style);
  cs.lpszName = windowName;
  cs.lpszClass = className;
  cs.dwExStyle = exStyle;

  // Undoes a creation in one of two ways. Before WM_NCCREATE has returned, as when a hook refuses,
  // the window vanishes without a message. After it, FreeTree runs and the window gets
  // WM_NCDESTROY. Neither way sends WM_DESTROY, and a window that is already gone is left alone.
  auto fail = [&]() -> HWND {
    if (Window* fw = W(hwnd)) {
      if (fw->created) {
        fw->destroying = true;
        FreeTree(hwnd);
      } else {
        Unlink(fw);
        fw->cls->windows--;
        s.windows.Remove(hwnd);
      }
    }
    return 0;
  };

  if (HasHook(WH_CBT)) {
    CBT_CREATEWND cbt{&cs, (style & WS_CHILD) ? HWND_BOTTOM : HWND_TOP};
    // The hook is asked before the window joins its siblings, so a refusal never shows in the
    // tree.
    if (CallHooks(WH_CBT, HCBT_CREATEWND, hwnd, reinterpret_cast<LPARAM>(&cbt))) return fail();
  }

  // Children join at the bottom of their siblings (creation order is tab order), top-level
  // windows at the top.
  Window* p = W(parent);
  // Children a and then b are listed as a, b, while top-level windows a and then b are listed as
  // b, a.
  if (style & WS_CHILD) p->children.push_back(hwnd);
  else p->children.insert(p->children.begin(), hwnd);

  if (!(style & WS_CHILD)) {
    MINMAXINFO mmi{};
    mmi.ptMaxSize = POINT{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    mmi.ptMaxTrackSize = mmi.ptMaxSize;
    mmi.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    // This reaches the procedure before WM_NCCREATE, as on Windows, so a procedure must cope with
    // it before it has set up its own data.
    if (style & WS_THICKFRAME) SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  }

  LRESULT ok = SendMessage(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs));
  // A handler may destroy the window it is being created for, so the handle is checked again
  // between the steps.
  if (!W(hwnd)) return 0;
  // Set before the answer is examined, so a procedure that returned 0 still gets WM_NCDESTROY from
  // fail.
  W(hwnd)->created = true;
  if (!ok) return fail();
  // Done before WM_CREATE so that its handler can already read the real client size.
  RecalcClient(W(hwnd));
  if (SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) return fail();
  w = W(hwnd);
  if (!w) return 0;
  RECT cr = w->client;
  SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(cr.right - cr.left, cr.bottom - cr.top));
  if ((w = W(hwnd))) {
    // WM_MOVE carries the corner of the client area, not of the frame, so the client offset is
    // added.
    POINT org{w->rect.left + w->client.left, w->rect.top + w->client.top};
    SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(org.x, org.y));
  }
  if (!W(hwnd)) return 0;
  if ((style & WS_CHILD) && !(exStyle & WS_EX_NOPARENTNOTIFY)) SendParentNotify(hwnd, WM_CREATE);
  if (!W(hwnd)) return 0;
  if (style & WS_VISIBLE) {
    // With both bits set, maximizing wins over minimizing.
    int cmd = (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : (style & WS_MINIMIZE) ? SW_SHOWMINIMIZED : SW_SHOW;
    ShowWindow(hwnd, cmd);
  }
  return W(hwnd) ? hwnd : 0;
}

PLXAPI HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int cx, int cy,
                         HWND parent, HMENU menu, HINSTANCE instance, void* param) {
  return CreateWindowEx(0, className, windowName, style, x, y, cx, cy, parent, menu, instance, param);
}

PLXAPI BOOL DestroyWindow(HWND hwnd) {
  State& s = S();
  Window* w = W(hwnd);
  if (!w || hwnd == s.desktop) return FALSE;
  // Covers a call made from inside the window's own teardown, such as from WM_DESTROY.
  if (w->destroying) return TRUE;
  // A nonzero answer from the hook keeps the window, and nothing has been changed up to here.
  if (HasHook(WH_CBT) && CallHooks(WH_CBT, HCBT_DESTROYWND, hwnd, 0)) return FALSE;
  if (!(w = W(hwnd)) || w->destroying) return TRUE;
  w->destroying = true;
  if (s.tracker) {
    Tracker* t = s.tracker;
    // Cleared before Cancel, so a DestroyWindow call reached from there doesn't cancel the same
    // tracker twice.
    s.tracker = nullptr;
    t->Cancel();
  }
  if (w->style & WS_VISIBLE) {
    // Hiding may activate another window only if this one is active; otherwise the active window
    // must not change.
    SetWindowPos(hwnd, 0, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | ((s.active == hwnd) ? 0 : SWP_NOACTIVATE));
  }
  if (!(w = W(hwnd))) return TRUE;
  // Only the child named in the call notifies its parent. Its own descendants go through
  // DestroyTreeMessages, which sends no such notice.
  if ((w->style & WS_CHILD) && !(w->exStyle & WS_EX_NOPARENTNOTIFY)) SendParentNotify(hwnd, WM_DESTROY);
  // Owned windows go first.
  if (!(W(hwnd)->style & WS_CHILD)) {
    // Gathered first and destroyed afterwards, since destruction removes entries from the table
    // being walked. Windows owned by those go in their own DestroyWindow calls.
    std::vector<HWND> owned;
    s.windows.ForEach([&](WORD h, Window& o) {
      if (o.owner == hwnd && !o.destroying) owned.push_back(h);
    });
    for (HWND o : owned) DestroyWindow(o);
  }
  if (s.active == hwnd) {
    s.active = 0;
    // Activate the owner, else the topmost visible top-level window.
    HWND next = W(hwnd) ? W(hwnd)->owner : 0;
    // An owner that is gone, hidden or disabled can't take over, so the search goes through the
    // desktop's children from front to back.
    if (!W(next) || !IsWindowVisible(next) || !IsWindowEnabled(next)) {
      next = 0;
      for (HWND t : Desktop()->children)
        if (t != hwnd && W(t) && !W(t)->destroying && (W(t)->style & WS_VISIBLE) && !(W(t)->style & WS_DISABLED)) {
          next = t;
          break;
        }
    }
    if (next) SetActiveWindow(next);
  }
  // Runs over the whole tree before anything is freed, so WM_DESTROY handlers can still use their
  // child windows.
  DestroyTreeMessages(hwnd);
  FreeTree(hwnd);
  return TRUE;
}

// ---- The tree ------------------------------------------------------------------------------

PLXAPI BOOL IsWindow(HWND hwnd) { return W(hwnd) != nullptr; }

PLXAPI BOOL IsChild(HWND parent, HWND hwnd) {
  Window* w = W(hwnd);
  // Stops at the first window without WS_CHILD, so an owned popup is not a child, and neither is a
  // top-level window of the desktop.
  while (w && (w->style & WS_CHILD)) {
    if (w->parent == parent) return TRUE;
    w = W(w->parent);
  }
  return FALSE;
}

PLXAPI HWND GetParent(HWND hwnd) {
  Window* w = W(hwnd);
  if (!w) return 0;
  if (w->style & WS_CHILD) return w->parent;
  // A top-level window reports its owner, or 0, and not the desktop that is its parent in the
  // tree.
  return w->owner;
}

PLXAPI HWND SetParent(HWND hwnd, HWND newParent) {
  State& s = S();
  Window* w = W(hwnd);
  if (!w || hwnd == s.desktop) return 0;
  if (!newParent) newParent = s.desktop;
  // Moving a window under itself or one of its descendants would close a loop, and walks up the
  // parents would never end.
  if (!W(newParent) || IsDescendant(hwnd, newParent)) return 0;
  HWND old = w->parent;
  bool visible = (w->style & WS_VISIBLE) != 0;
  // Hidden while it changes place and shown again below without being activated.
  if (visible) ShowWindow(hwnd, SW_HIDE);
  if (!(w = W(hwnd))) return 0;
  Unlink(w);
  w->parent = newParent;
  // Joins at the front of its new siblings, whereas a newly created child joins at the back.
  W(newParent)->children.insert(W(newParent)->children.begin(), hwnd);
  if (visible) ShowWindow(hwnd, SW_SHOWNA);
  // Callers don't see the desktop as a parent, so a former top-level window yields 0.
  return old == s.desktop ? 0 : old;
}

PLXAPI HWND GetWindow(HWND hwnd, UINT cmd) {
  Window* w = W(hwnd);
  if (!w) return 0;
  if (cmd == GW_CHILD) return w->children.empty() ? 0 : w->children.front();
  if (cmd == GW_OWNER) return w->owner;
  Window* p = W(w->parent);
  if (!p) return 0;
  auto& sib = p->children;
  auto it = std::find(sib.begin(), sib.end(), hwnd);
  // A window that is not linked yet, as during the creation hook, has no siblings to report.
  if (it == sib.end()) return 0;
  switch (cmd) {
    case GW_HWNDFIRST: return sib.front();
    case GW_HWNDLAST: return sib.back();
    case GW_HWNDNEXT: return (it + 1 == sib.end()) ? 0 : *(it + 1);
    case GW_HWNDPREV: return (it == sib.begin()) ? 0 : *(it - 1);
  }
  return 0;
}

PLXAPI HWND GetTopWindow(HWND hwnd) { return GetWindow(hwnd ? hwnd : S().desktop, GW_CHILD); }
PLXAPI HWND GetNextWindow(HWND hwnd, UINT cmd) { return GetWindow(hwnd, cmd); }
PLXAPI HWND GetDesktopWindow(void) { return S().desktop; }

namespace {
// Enumerates a snapshot, so windows destroyed by the callback are skipped, not followed.
BOOL EnumList(const std::vector<HWND>& list, WNDENUMPROC proc, LPARAM lParam, bool recurse) {
  for (HWND h : list) {
    if (!W(h)) continue;
    // Taken before the callback runs, so children that the callback creates under h are not
    // visited in this walk.
    std::vector<HWND> kids = W(h)->children;
    if (!proc(h, lParam)) return FALSE;
    // A FALSE from the callback at any depth ends the whole walk.
    if (recurse && !EnumList(kids, proc, lParam, true)) return FALSE;
  }
  return TRUE;
}
}  // namespace

PLXAPI BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
  Window* p = W(parent);
  if (!p || !proc) return FALSE;
  return EnumList(p->children, proc, lParam, true);
}

PLXAPI BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
  if (!proc) return FALSE;
  return EnumList(Desktop()->children, proc, lParam, false);
}

// One task: every top-level window belongs to it.
PLXAPI BOOL EnumTaskWindows(HTASK, WNDENUMPROC proc, LPARAM lParam) { return EnumWindows(proc, lParam); }

PLXAPI HTASK GetWindowTask(HWND hwnd) {
  Window* w = W(hwnd);
  return w ? PlxTaskOfModule(w->instance) : 0;
}

PLXAPI HWND FindWindow(LPCSTR className, LPCSTR windowName) {
  // Goes from front to back, so the topmost match wins. A null argument matches anything.
  for (HWND h : Desktop()->children) {
    Window* w = W(h);
    if (!w) continue;
    if (className) {
      bool match = IS_INTRESOURCE(className) ? w->cls->atom == WORD(uintptr_t(className)) : SameName(w->cls->name, className);
      if (!match) continue;
    }
    // Titles must match exactly, including case, unlike class names.
    if (windowName && w->text != windowName) continue;
    return h;
  }
  return 0;
}

// ---- Words and longs -----------------------------------------------------------------------

PLXAPI WORD GetWindowWord(HWND hwnd, int index) {
  Window* w = W(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWW_HINSTANCE: return w->instance;
    case GWW_HWNDPARENT: return GetParent(hwnd);
    case GWW_ID: return w->id;
  }
  WORD v = 0;
  ReadExtra(w->extra, index, &v);
  return v;
}

PLXAPI WORD SetWindowWord(HWND hwnd, int index, WORD value) {
  Window* w = W(hwnd);
  if (!w) return 0;
  WORD old = 0;
  switch (index) {
    case GWW_HINSTANCE: old = w->instance; w->instance = value; return old;
    case GWW_ID: old = w->id; w->id = value; return old;
    case GWW_HWNDPARENT:
      old = GetParent(hwnd);
      // A child is really moved in the tree; for a top-level window only the owner field changes.
      if (w->style & WS_CHILD) SetParent(hwnd, value);
      else w->owner = value;
      return old;
  }
  WriteExtra(w->extra, index, value, &old);
  return old;
}

PLXAPI LONG GetWindowLong(HWND hwnd, int index) {
  Window* w = W(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWL_STYLE: return LONG(w->style);
    case GWL_EXSTYLE: return LONG(w->exStyle);
    case GWL_WNDPROC: return 0;  // a pointer: GetWindowLongPtr
    case GWL_USERDATA: return LONG(w->userData);
  }
  // The three getters form a chain from pointer to long to word, each handling the fields of its
  // own size before passing other negative indexes down.
  if (index < 0) return GetWindowWord(hwnd, index);
  LONG v = 0;
  ReadExtra(w->extra, index, &v);
  return v;
}

PLXAPI LONG SetWindowLong(HWND hwnd, int index, LONG value) {
  Window* w = W(hwnd);
  if (!w) return 0;
  LONG old = 0;
  switch (index) {
    case GWL_STYLE:
      old = LONG(w->style);
      // Only stores the bits. No message, repaint or change of visibility follows from here.
      w->style = DWORD(value);
      return old;
    case GWL_EXSTYLE:
      old = LONG(w->exStyle);
      w->exStyle = DWORD(value);
      return old;
    // The procedure is set through SetWindowLongPtr, since a pointer may not fit in a LONG.
    case GWL_WNDPROC: return 0;
    case GWL_USERDATA:
      old = LONG(w->userData);
      w->userData = value;
      return old;
  }
  if (index < 0) return SetWindowWord(hwnd, index, WORD(value));
  WriteExtra(w->extra, index, value, &old);
  return old;
}

PLXAPI intptr_t GetWindowLongPtr(HWND hwnd, int index) {
  Window* w = W(hwnd);
  if (!w) return 0;
  if (index == GWL_WNDPROC) return reinterpret_cast<intptr_t>(w->proc);
  if (index == GWL_USERDATA) return w->userData;
  if (index < 0) return GetWindowLong(hwnd, index);
  intptr_t v = 0;
  ReadExtra(w->extra, index, &v);
  return v;
}

PLXAPI intptr_t SetWindowLongPtr(HWND hwnd, int index, intptr_t value) {
  Window* w = W(hwnd);
  if (!w) return 0;
  if (index == GWL_WNDPROC) {
    intptr_t old = reinterpret_cast<intptr_t>(w->proc);
    // Null is ignored, so the window keeps a procedure that can be called. The old one is returned
    // for a subclass to pass to CallWindowProc.
    if (value) w->proc = reinterpret_cast<WNDPROC>(value);
    return old;
  }
  if (index == GWL_USERDATA) {
    intptr_t old = w->userData;
    w->userData = value;
    return old;
  }
  if (index < 0) return SetWindowLong(hwnd, index, LONG(value));
  intptr_t old = 0;
  WriteExtra(w->extra, index, value, &old);
  return old;
}

PLXAPI LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!proc) return 0;
  return proc(hwnd, msg, wParam, lParam);
}

// ---- Text ----------------------------------------------------------------------------------

PLXAPI BOOL SetWindowText(HWND hwnd, LPCSTR text) {
  if (!W(hwnd)) return FALSE;
  // Text goes through a message, so a subclass or control can handle it. Null is sent as an empty
  // string.
  SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
  return TRUE;
}

PLXAPI int GetWindowText(HWND hwnd, LPSTR out, int size) {
  if (!out || size <= 0) return 0;
  // Emptied first, so the caller has a valid string even when the handle is dead.
  out[0] = 0;
  if (!W(hwnd)) return 0;
  return int(SendMessage(hwnd, WM_GETTEXT, WPARAM(size), reinterpret_cast<LPARAM>(out)));
}

PLXAPI int GetWindowTextLength(HWND hwnd) {
  if (!W(hwnd)) return 0;
  return int(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

// ---- Enable state --------------------------------------------------------------------------

PLXAPI BOOL EnableWindow(HWND hwnd, BOOL enable) {
  Window* w = W(hwnd);
  if (!w) return FALSE;
  BOOL wasDisabled = (w->style & WS_DISABLED) != 0;
  if (enable && wasDisabled) {
    w->style &= ~WS_DISABLED;
    SendMessage(hwnd, WM_ENABLE, TRUE, 0);
  } else if (!enable && !wasDisabled) {
    // The bit is set before focus and capture are given up, so handlers that run then already see
    // the window as disabled.
    w->style |= WS_DISABLED;
    State& s = S();
    // The focus may sit in a child of the disabled window, so the whole subtree counts.
    if (s.focus && IsDescendant(hwnd, s.focus)) SetFocus(0);
    if (s.capture && IsDescendant(hwnd, s.capture)) ReleaseCapture();
    SendMessage(hwnd, WM_ENABLE, FALSE, 0);
  }
  return wasDisabled;
}

PLXAPI BOOL IsWindowEnabled(HWND hwnd) {
  Window* w = W(hwnd);
  return w && !(w->style & WS_DISABLED);
}

// ---- Properties ----------------------------------------------------------------------------

namespace {
// Builds the lookup key: "data" becomes "DATA" and atom 5 becomes "#5". Callers reject null first,
// because it would pass as atom 0.
std::string PropKey(LPCSTR name) {
  if (IS_INTRESOURCE(name)) return "#" + std::to_string(uintptr_t(name));
  return Upper(name);
}
}  // namespace

PLXAPI BOOL SetProp(HWND hwnd, LPCSTR name, HANDLE data) {
  Window* w = W(hwnd);
  if (!w || !name) return FALSE;
  std::string key = PropKey(name);
  for (Prop& p : w->props)
    if (p.name == key) {
      p.data = data;
      return TRUE;
    }
  // The upper-case key is for comparing; the spelling from the first SetProp is kept for
  // EnumProps.
  w->props.push_back(Prop{key, data, IS_INTRESOURCE(name) ? key : std::string(name)});
  return TRUE;
}

PLXAPI HANDLE GetProp(HWND hwnd, LPCSTR name) {
  Window* w = W(hwnd);
  if (!w || !name) return 0;
  std::string key = PropKey(name);
  for (Prop& p : w->props)
    if (p.name == key) return p.data;
  return 0;
}

PLXAPI HANDLE RemoveProp(HWND hwnd, LPCSTR name) {
  Window* w = W(hwnd);
  if (!w || !name) return 0;
  std::string key = PropKey(name);
  for (auto it = w->props.begin(); it != w->props.end(); ++it)
    if (it->name == key) {
      HANDLE h = it->data;
      w->props.erase(it);
      return h;
    }
  return 0;
}

PLXAPI int EnumProps(HWND hwnd, PROPENUMPROC proc) {
  Window* w = W(hwnd);
  if (!w || !proc) return -1;
  // The callback may add or remove properties, so it gets a copy of the list that doesn't change
  // under the loop.
  std::vector<Prop> snapshot = w->props;
  // Stays -1 when there are no properties. Otherwise the last callback result is returned, and a 0
  // ends the loop early.
  int last = -1;
  for (const Prop& p : snapshot) {
    // Turns "#5" back into atom 5, so the callback gets the same kind of name that was set.
    LPCSTR name = p.name[0] == '#' ? MAKEINTATOM(std::atoi(p.name.c_str() + 1)) : p.given.c_str();
    last = proc(hwnd, name, p.data);
    if (!last) break;
  }
  return last;
}
