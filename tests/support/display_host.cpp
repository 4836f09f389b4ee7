/*
 * Gives a display engine real windows to work in and routes their messages. DisplayProc finds the
 * host by its window, locks the block whose handle is in window word 0 and calls the engine with
 * it; ViewProc logs what reaches the view and asks the host's callback for an answer. The
 * constructor makes the windows and the block, but window messages reach the engine only after
 * Attach stores the handle. The destructor takes the handle out again before the windows go.
 */
#include "display_host.h"

#include <algorithm>
#include <cstring>

namespace {

std::vector<std::string> g_viewLog;
// The live hosts; a test may have more than one at a time.
std::vector<DisplayHost*> g_hosts;

const char kViewClass[] = "PLXTESTVIEW";

// The display window class for a class style, registered on first use.
std::string DisplayClass(UINT style, WNDPROC proc) {
  // A class's style is set when it is registered, so each style gets its own name: style 8 uses
  // PLXTESTDISPLAY8.
  std::string name = "PLXTESTDISPLAY" + std::to_string(style);
  WNDCLASS wc;
  if (GetClassInfo(0, name.c_str(), &wc)) return name;
  std::memset(&wc, 0, sizeof wc);
  wc.lpfnWndProc = proc;
  wc.lpszClassName = name.c_str();
  wc.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
  // Room for word 0, where Attach keeps the block's handle.
  wc.cbWndExtra = 2;
  wc.style = style;
  RegisterClass(&wc);
  return name;
}

}  // namespace

LRESULT CALLBACK DisplayHost::ViewProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg < WM_USER) return DefWindowProc(hwnd, msg, wp, lp);
  g_viewLog.push_back(std::to_string(msg) + " " + std::to_string(wp));
  for (DisplayHost* h : g_hosts)
    if (h->view_ == hwnd) return h->onViewMessage ? h->onViewMessage(msg, wp, lp) : 0;
  return 0;
}

LRESULT CALLBACK DisplayHost::DisplayProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  HGLOBAL h = HGLOBAL(GetWindowWord(hwnd, 0));
  auto host = std::find_if(g_hosts.begin(), g_hosts.end(), [hwnd](DisplayHost* d) { return d->display_ == hwnd; });
  // The default procedure serves messages that come while the window is being created, when
  // display_ is not yet set, and those before Attach or after detaching.
  if (!h || host == g_hosts.end()) return DefWindowProc(hwnd, msg, wp, lp);
  // Locks are counted, so the unlock below leaves the constructor's lock in force and block_
  // valid, also when the engine sends its window a message from inside this call.
  void* b = GlobalLock(h);
  LRESULT r = (*host)->engine_(hwnd, msg, wp, lp, b);
  GlobalUnlock(h);
  return r;
}

DisplayHost::DisplayHost(DisplayEngineProc engine, int width, int height, UINT displayClassStyle, DWORD viewStyle)
    : engine_(engine) {
  WNDCLASS wc;
  if (!GetClassInfo(0, kViewClass, &wc)) {
    std::memset(&wc, 0, sizeof wc);
    wc.lpfnWndProc = ViewProc;
    wc.lpszClassName = kViewClass;
    wc.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
    RegisterClass(&wc);
  }
  std::string displayClass = DisplayClass(displayClassStyle, DisplayProc);
  // The log is shared, so making a second host also drops what the first one's view received.
  g_viewLog.clear();
  g_hosts.push_back(this);
  view_ = CreateWindow(kViewClass, "", WS_OVERLAPPED | WS_VISIBLE | viewStyle, 0, 0, width + 40, height + 40, 0, 0, 0, nullptr);
  display_ = CreateWindow(displayClass.c_str(), "", WS_CHILD | WS_VISIBLE, 0, 0, width, height, view_, 0, 0, nullptr);
  vbar_ = CreateWindow("SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_VERT, width, 0, 16, height, view_, 0, 0, nullptr);
  hbar_ = CreateWindow("SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_HORZ, 0, height, width, 16, view_, 0, 0, nullptr);
  // The engine is asked for its block size with no window and no block, since neither is tied to
  // it yet.
  hblock_ = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DWORD(engine_(0, PLXD_GETINFO, PLXDGI_INSTANCESIZE, 0, nullptr)));
  // Stays locked for the host's whole life, because header() and block() hand out this pointer.
  block_ = GlobalLock(hblock_);
  header().display = display_;
  header().hScroll = hbar_;
  header().vScroll = vbar_;
}

DisplayHost::~DisplayHost() {
  if (dc_) ReleaseDC(display_, dc_);
  // Clearing the word first keeps the messages of destruction away from the engine.
  SetWindowWord(display_, 0, 0);
  // Child windows go with their parent, so the display window and the bars need no calls of their
  // own.
  DestroyWindow(view_);
  GlobalUnlock(hblock_);
  GlobalFree(hblock_);
  g_hosts.erase(std::remove(g_hosts.begin(), g_hosts.end(), this), g_hosts.end());
}

void DisplayHost::Attach() { SetWindowWord(display_, 0, WORD(hblock_)); }

void DisplayHost::Init(HGLOBAL filter) {
  // The header is filled before the message goes out, as the engine receives this same block with
  // it.
  header().filter = filter;
  header().section = 0;
  Attach();
  Send(PLXD_INITDISPLAY);
}

LRESULT DisplayHost::Send(UINT msg, WPARAM wp, LPARAM lp) const { return SendMessage(display_, msg, wp, lp); }

void DisplayHost::Repaint() {
  // Marks the whole window invalid; UpdateWindow then sends WM_PAINT at once, so Pixel can be read
  // on return.
  InvalidateRect(display_, nullptr, TRUE);
  UpdateWindow(display_);
}

COLORREF DisplayHost::Pixel(int x, int y) {
  if (!dc_) dc_ = GetDC(display_);
  return GetPixel(dc_, x, y);
}

std::vector<std::string>& DisplayHost::viewLog() { return g_viewLog; }

PLXFONTINFO CourierFont() {
  PLXFONTINFO fi;
  std::memset(&fi, 0, sizeof fi);
  fi.textColour = RGB(0, 0, 0);
  fi.backColour = RGB(255, 255, 255);
  fi.halfPoints = 24;
  std::strcpy(fi.face, "Courier");
  return fi;
}

HGLOBAL GlobalBlock(const void* p, size_t n) {
  // A moveable block of size 0 would have no memory to lock, hence at least one byte. With n 0 the
  // copy is skipped and p may be null.
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, std::max<size_t>(n, 1));
  if (n) {
    std::memcpy(GlobalLock(h), p, n);
    GlobalUnlock(h);
  }
  return h;
}
