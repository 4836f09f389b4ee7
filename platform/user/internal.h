// USER internals: windows, classes, the queue and the state they share (internal to the layer).
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include "kernel/handles.h"

namespace plx::user {

// ---- Rectangle lists (update regions, visible regions) -----------------------------------
using RectList = std::vector<RECT>;
bool RectEmpty(const RECT& r);
RECT RectIntersect(const RECT& a, const RECT& b);
// Removes cut from every rectangle of list (the pieces stay disjoint).
void RectListSubtract(RectList& list, const RECT& cut);
// Keeps only what lies inside clip.
void RectListIntersect(RectList& list, const RECT& clip);
// Adds r without overlapping what is there.
void RectListAdd(RectList& list, const RECT& r);
RECT RectListBox(const RectList& list);
void RectListOffset(RectList& list, int dx, int dy);

// ---- Classes -------------------------------------------------------------------------------
struct WndClass {
  std::string name;
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int clsExtra = 0;
  int wndExtra = 0;
  HINSTANCE instance = 0;
  HICON icon = 0;
  HCURSOR cursor = 0;
  HBRUSH background = 0;
  std::string menuName;  // "#n" for an id
  bool system = false;   // the layer's own controls
  std::vector<BYTE> extra;
  int windows = 0;       // windows of the class still alive
};

// ---- Windows -------------------------------------------------------------------------------
struct ScrollState {
  int min = 0, max = 100, pos = 0;
  bool shown = false;
  UINT disabledArrows = 0;
};

struct Prop {
  std::string name;  // upper-cased, or "#n" for an atom
  HANDLE data;
  std::string given;  // the name as set, for EnumProps
};

// Per-window state of a standard control or a dialog; each kind derives its own.
struct ControlData {
  virtual ~ControlData() = default;
};

struct Window {
  HWND hwnd = 0;
  WndClass* cls = nullptr;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  HWND parent = 0;  // the desktop for top-level windows
  HWND owner = 0;
  std::vector<HWND> children;  // z-order, topmost first
  RECT rect{};                 // the window in its parent's client coordinates
  RECT client{};               // the client area in window coordinates
  std::string text;
  HINSTANCE instance = 0;
  WORD id = 0;
  HMENU menu = 0;
  std::vector<BYTE> extra;
  intptr_t userData = 0;
  std::vector<Prop> props;
  // Painting
  RectList update;         // invalid part of the client area (client coordinates)
  bool erase = false;      // WM_ERASEBKGND still owed
  bool ncPaint = false;    // the frame must be drawn
  bool internalPaint = false;
  unsigned paintSerial = 0;  // moves whenever the update state is validated
  bool painting = false;
  // Scroll bars of the window (WS_HSCROLL/WS_VSCROLL)
  ScrollState hscroll, vscroll;
  bool destroying = false;
  bool created = false;  // WM_NCCREATE answered
  HWND lastActivePopup = 0;
  RECT normalRect{};     // before maximize/minimize
  std::unique_ptr<ControlData> data;  // controls and dialogs
  unsigned serial = 0;   // creation order
};

struct Timer {
  HWND hwnd;
  UINT id;
  UINT elapse;
  TIMERPROC proc;
  DWORD due;
  unsigned long long order;
};

struct Hook {
  int kind;
  HOOKPROC proc;
  HINSTANCE instance;
};

struct InputEvent {
  UINT message;
  WPARAM wParam;  // keys: the virtual key
  LPARAM lParam;  // keys: repeat and scan code; mouse: the screen point
  DWORD time;
  POINT pt;
};

// A mouse tracker (scroll bars being dragged): while one is active it gets the mouse input.
struct Tracker {
  virtual ~Tracker() = default;
  virtual void Mouse(UINT message, POINT screen) = 0;
  virtual void Cancel() = 0;
};

struct State {
  State();
  HandleTable<Window> windows{0x0010, 0xFFEF};
  HWND desktop = 0;
  std::vector<std::unique_ptr<WndClass>> classes;
  ATOM nextAtom = 0xC000;
  unsigned nextSerial = 1;
  // Queue
  std::deque<MSG> posted;
  std::deque<InputEvent> input;
  bool quit = false;
  int quitCode = 0;
  int sendDepth = 0;
  DWORD lastMessageTime = 0;
  POINT lastMessagePos{};
  // Timers
  std::vector<Timer> timers;
  unsigned long long timerOrder = 0;
  UINT nextTimerId = 1;
  bool firingTimers = false;
  // Focus, activation, capture, keys, cursor, caret
  HWND focus = 0, active = 0, capture = 0;
  BYTE keys[256] = {};
  POINT cursor{};
  HCURSOR cursorShape = 0;
  int cursorCount = 0;
  struct {
    HWND hwnd = 0;
    int width = 0, height = 0;
    POINT pos{};
    int hidden = 1;
    UINT blink = 530;
  } caret;
  // Double clicks
  UINT lastClickMsg = 0;
  HWND lastClickHwnd = 0;
  DWORD lastClickTime = 0;
  POINT lastClickPt{};
  UINT doubleClickTime = 500;
  Tracker* tracker = nullptr;
  // Hooks
  HandleTable<Hook> hooks{0x0001, 0x7FFF};
  std::vector<HHOOK> hookChain[12];  // by kind + 1, newest first
  DWORD playbackWait = 0;             // what the journal playback hook last asked to wait
  bool headless = true;
  HINSTANCE userModule = 0;
};

State& S();
Window* W(HWND hwnd);        // null when hwnd is not a live window
Window* Desktop();
inline HINSTANCE UserInstance() { return S().userModule; }

// Windows
HWND ChildOrOwnerTop(HWND hwnd);           // the top-level window holding hwnd
bool IsDescendant(HWND ancestor, HWND hwnd);  // hwnd is ancestor or lies inside it
POINT ClientOriginScreen(const Window* w);  // screen position of the client area's top left
POINT WindowOriginScreen(const Window* w);
RECT WindowRectScreen(const Window* w);
RECT ClientRectScreen(const Window* w);
bool ReallyVisible(const Window* w);        // it and every ancestor are visible
void RecalcClient(Window* w);               // WM_NCCALCSIZE
void NonClientRects(const Window* w, RECT* hscroll, RECT* vscroll, RECT* caption, RECT* menu);
void RemoveTimersOf(HWND hwnd);
void PurgeMessagesOf(HWND hwnd);
void RegisterSystemClasses();
bool IsClass(HWND hwnd, const char* name);
bool HasStrings(HWND hwnd);

HWND WindowAt(POINT screen, LRESULT* hit);  // the window under a point and its hit code
void DefNcCalcSize(Window* w, RECT* rc);
LRESULT DefNcHitTest(Window* w, POINT screen);
void RegisterSystemClass(const char* name, ATOM atom, UINT style, WNDPROC proc, int wndExtra, HBRUSH background,
                         HCURSOR cursor);
HBRUSH SysBrush(int color);  // a brush of the system colour, owned by the layer

// Messages
void InstallClockHook();
LRESULT SendNotify(HWND parent, HWND ctl, UINT code);  // WM_COMMAND from a control
HBRUSH SendCtlColor(HWND ctl, HDC hdc, UINT type);
void SendParentNotify(HWND hwnd, UINT event);

// Painting
void InvalidateScreenArea(const RECT& screen, HWND except);  // what a hidden/moved window uncovers
void InvalidateWindow(HWND hwnd, const RECT* clientRc, bool erase, bool children);
void ValidateAll(Window* w);
RectList VisibleScreen(const Window* w, bool client, bool clipChildren);
void ReleaseDCsOf(HWND hwnd);
HDC MakeDC(HWND hwnd, bool window, const RectList* limit);
void RefreshDCs();
void DrawNonClient(HWND hwnd);

void InstallIconHook();  // DrawIcon gets USER's icon pixels

// Input
void FocusCleanup(HWND destroyed);
LRESULT CallHooks(int kind, int code, WPARAM wParam, LPARAM lParam);
bool HasHook(int kind);
bool NextInput(MSG* out, bool remove, HWND filter, UINT first, UINT last);
UINT KeyToChar(UINT vk, bool shift, bool caps, bool ctrl);

// Scroll bars
LRESULT ScrollBarNcHit(HWND hwnd, int bar, UINT message, POINT screen);
void DrawWindowScrollBars(HWND hwnd, HDC hdc);

// The state of a window of kind T (a control, the MDI client): made at WM_NCCREATE when msg is
// that, null for a window of any other kind.
template <typename T>
T* DataOf(HWND hwnd, UINT msg = 0) {
  Window* w = W(hwnd);
  if (!w) return nullptr;
  if (msg == WM_NCCREATE) w->data = std::make_unique<T>();
  return dynamic_cast<T*>(w->data.get());
}

// A module's resource, loaded and locked for as long as the holder lives.
class LoadedResource {
 public:
  LoadedResource(HINSTANCE instance, LPCSTR name, WORD type) {
    HRSRC res = FindResource(instance, name, MAKEINTRESOURCE(type));
    if (!res) return;
    handle_ = LoadResource(instance, res);
    data_ = handle_ ? static_cast<const BYTE*>(LockResource(handle_)) : nullptr;
    size_ = data_ ? SizeofResource(instance, res) : 0;
  }
  ~LoadedResource() {
    if (!handle_) return;
    UnlockResource(handle_);
    FreeResource(handle_);
  }
  LoadedResource(const LoadedResource&) = delete;
  LoadedResource& operator=(const LoadedResource&) = delete;
  const BYTE* data() const { return data_; }
  DWORD size() const { return size_; }
  explicit operator bool() const { return data_ != nullptr; }

 private:
  HGLOBAL handle_ = 0;
  const BYTE* data_ = nullptr;
  DWORD size_ = 0;
};

// Controls
struct CtlBase : ControlData {
  HFONT font = 0;
};
HFONT CtlFont(HWND ctl);        // WM_SETFONT's font, else the system font
int FontHeight(HFONT font);     // tmHeight + external leading
int TextWidth(HDC hdc, const std::string& text);
// One line of text in rc: align DT_LEFT/DT_CENTER/DT_RIGHT, '&' marks (dropped) when prefix.
void DrawLabel(HDC hdc, const std::string& text, RECT rc, UINT align, bool vcenter, bool prefix);
// Word-wrapped text from the top of rc (static controls).
void DrawWrapped(HDC hdc, const std::string& text, RECT rc, UINT align, bool prefix);
LRESULT CtlFontMessage(HWND hwnd, CtlBase* c, UINT msg, WPARAM wParam, LPARAM lParam, bool* handled);

// Menus
void DestroySystemMenuOf(HWND hwnd);

// Dialogs
bool IsDialog(HWND hwnd);
void SetDialogFocus(HWND hDlg, HWND ctl);

// Automation record
void AddRecord(const PLXAUTORECORD& rec);

}  // namespace plx::user
