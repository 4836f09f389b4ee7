// Scroll bars: the SCROLLBAR control and the scroll bars of windows (WS_HSCROLL/WS_VSCROLL),
// tracked with the mouse: arrows and page areas repeat on a timer, the thumb is dragged.
#include <algorithm>

#include "user/internal.h"

namespace plx::user {

namespace {

// Keeps the range and position of scroll bars, paints them and turns mouse and key input into
// WM_HSCROLL and WM_VSCROLL messages. The control (SB_CTL) and a window's own bars share one path:
// StateOf finds the numbers, BarRect the screen rectangle, and Measure joins them into the
// Geometry used for both painting and hit testing. A press goes to the one ScrollTracker, which
// enters itself in S().tracker and captures the mouse until Finish. Input here never changes the
// stored position; the window that gets the message must call SetScrollPos, or the thumb stays
// where it was.
constexpr UINT kRepeatTimer = 0xFFF0;
// Milliseconds: a held arrow steps at once, again after 400, then about 20 times a second.
constexpr UINT kFirstDelay = 400, kRepeatDelay = 50;

struct ScrollCtl : ControlData {
  ScrollState st;
};

// Kept in the order the parts lie along the axis, from the top or left end; kNone is a point
// outside the bar.
enum Part { kNone, kArrow1, kPage1, kThumb, kPage2, kArrow2 };

// A bar in screen coordinates and the rectangles of its parts.
struct Geometry {
  RECT bar{};
  bool vertical = false;
  int arrow = 0;       // length of each arrow
  int thumbStart = 0;  // from the bar's start, along the axis
  // Zero means there is no thumb: the track is too short or the range is empty.
  int thumbLength = 0;
  int Length() const { return vertical ? bar.bottom - bar.top : bar.right - bar.left; }
  int Thickness() const { return vertical ? bar.right - bar.left : bar.bottom - bar.top; }
  int Along(POINT p) const { return vertical ? p.y - bar.top : p.x - bar.left; }
  // Takes offsets along the axis and returns a screen rectangle across the full thickness; the end
  // offset is exclusive.
  RECT Span(int from, int to) const {
    return vertical ? RECT{bar.left, bar.top + from, bar.right, bar.top + to}
                    : RECT{bar.left + from, bar.top, bar.left + to, bar.bottom};
  }
};

// The pointer leads into the window's or the control's own data, so look it up again after sending
// a message rather than keeping it. Values other than SB_CTL and SB_VERT select the horizontal
// bar.
ScrollState* StateOf(HWND hwnd, int bar) {
  Window* w = W(hwnd);
  if (!w) return nullptr;
  if (bar == SB_CTL) {
    auto* c = DataOf<ScrollCtl>(hwnd);
    return c ? &c->st : nullptr;
  }
  return bar == SB_VERT ? &w->vscroll : &w->hscroll;
}

// On false the outputs are not written, so callers must test the result before using them.
bool BarRect(HWND hwnd, int bar, RECT* screen, bool* vertical) {
  Window* w = W(hwnd);
  if (!w) return false;
  if (bar == SB_CTL) {
    *screen = ClientRectScreen(w);
    *vertical = (w->style & SBS_VERT) != 0;
    return true;
  }
  RECT hs, vs;
  NonClientRects(w, &hs, &vs, nullptr, nullptr);
  RECT r = bar == SB_VERT ? vs : hs;
  // A bar that is not shown has an empty rectangle, and this is how drawing and tracking skip it.
  if (RectEmpty(r)) return false;
  POINT o = WindowOriginScreen(w);
  OffsetRect(&r, o.x, o.y);
  *screen = r;
  *vertical = bar == SB_VERT;
  return true;
}

// With a bar 200 long and 16 thick, range 0 to 100 and pos 50, the arrows are 16 each, the track
// is 168, the thumb is 16 and starts at 16 + (168 - 16) * 50 / 100 = 92.
Geometry Measure(const RECT& screen, bool vertical, const ScrollState& st, int pos) {
  Geometry g;
  g.bar = screen;
  g.vertical = vertical;
  int len = g.Length(), thick = g.Thickness();
  // A bar too short for two square arrows splits its length between them: 20 long and 16 thick
  // gives 10 each, leaving no track and no thumb.
  g.arrow = len < 2 * thick ? len / 2 : thick;
  int track = len - 2 * g.arrow;
  g.thumbLength = track >= thick ? thick : 0;
  int range = st.max - st.min;
  if (g.thumbLength && range > 0) {
    // std::clamp needs min <= max, which the range test above ensures.
    int p = std::clamp(pos, st.min, st.max) - st.min;
    // The product is taken in 64 bits because track length times position can exceed an int.
    g.thumbStart = g.arrow + int((long long)(track - g.thumbLength) * p / range);
  } else {
    g.thumbStart = g.arrow;
    if (range <= 0) g.thumbLength = 0;
  }
  return g;
}

Part HitPart(const Geometry& g, POINT p) {
  if (!PtInRect(&g.bar, p)) return kNone;
  int a = g.Along(p), len = g.Length();
  if (a < g.arrow) return kArrow1;
  if (a >= len - g.arrow) return kArrow2;
  // Without a thumb the track is divided at its middle, so both page areas still respond.
  if (!g.thumbLength) return a < len / 2 ? kPage1 : kPage2;
  // With the thumb at 92 and 16 long, 91 is the first page area, 92 to 107 the thumb and 108 the
  // second page area.
  if (a < g.thumbStart) return kPage1;
  if (a >= g.thumbStart + g.thumbLength) return kPage2;
  return kThumb;
}

// Who hears about it: the parent of a control, the window itself for its own bars.
void Notify(HWND hwnd, int bar, WPARAM code, int pos) {
  Window* w = W(hwnd);
  if (!w) return;
  bool vertical = bar == SB_VERT || (bar == SB_CTL && (w->style & SBS_VERT));
  UINT msg = vertical ? WM_VSCROLL : WM_HSCROLL;
  // The position travels in the low word, so only its low 16 bits arrive. The high word carries
  // the control's handle, or 0 for a window's own bar.
  if (bar == SB_CTL) SendMessage(w->parent, msg, code, MAKELPARAM(pos, hwnd));
  else SendMessage(hwnd, msg, code, MAKELPARAM(pos, 0));
}

void Redraw(HWND hwnd, int bar) {
  Window* w = W(hwnd);
  if (!w || !ReallyVisible(w)) return;
  if (bar == SB_CTL) {
    // A control repaints through WM_PAINT; a window's bars lie outside the client area and are
    // drawn directly through a window DC.
    InvalidateRect(hwnd, nullptr, TRUE);
    return;
  }
  HDC hdc = GetWindowDC(hwnd);
  if (!hdc) return;
  DrawWindowScrollBars(hwnd, hdc);
  ReleaseDC(hwnd, hdc);
}

// The origin is the screen position of the DC's (0, 0): the client origin for a control, the
// window origin for a window DC.
void DrawBar(HDC hdc, const Geometry& g, POINT origin, HBRUSH background, bool enabled) {
  auto local = [&](RECT r) {
    OffsetRect(&r, -origin.x, -origin.y);
    return r;
  };
  RECT all = local(g.bar);
  FillRect(hdc, &all, background);
  HBRUSH face = SysBrush(COLOR_BTNFACE), frame = SysBrush(COLOR_WINDOWFRAME);
  RECT a1 = local(g.Span(0, g.arrow)), a2 = local(g.Span(g.Length() - g.arrow, g.Length()));
  for (RECT* r : {&a1, &a2}) {
    FillRect(hdc, r, face);
    FrameRect(hdc, r, frame);
  }
  // A disabled window's bar is drawn without its thumb.
  if (enabled && g.thumbLength) {
    RECT t = local(g.Span(g.thumbStart, g.thumbStart + g.thumbLength));
    FillRect(hdc, &t, face);
    FrameRect(hdc, &t, frame);
  }
  FrameRect(hdc, &all, frame);
}

// The one bar being tracked.
class ScrollTracker : public Tracker {
 public:
  void Start(HWND hwnd, int bar, POINT screen) {
    hwnd_ = hwnd;
    bar_ = bar;
    ScrollState* st = StateOf(hwnd, bar);
    RECT r;
    bool vertical;
    if (!st || !BarRect(hwnd, bar, &r, &vertical)) return;
    Geometry g = Measure(r, vertical, *st, st->pos);
    part_ = HitPart(g, screen);
    if (part_ == kNone || (st->disabledArrows & ESB_DISABLE_BOTH) == ESB_DISABLE_BOTH || !IsWindowEnabled(hwnd)) return;
    last_ = screen;
    // Keeps the pointer's offset within the thumb so it does not jump on the first move: a press
    // at 95 on a thumb at 92 stores 3.
    grab_ = g.Along(screen) - g.thumbStart;
    // A release without any movement then reports the current position.
    trackPos_ = st->pos;
    // Must be set before the first Step, because Finish does nothing unless this is the current
    // tracker.
    S().tracker = this;
    SetCapture(hwnd);
    if (part_ != kThumb) {
      Guarded([&] { Step(); });
      // The receiver of the first message may have ended the tracking, and a timer started then
      // would have no owner.
      if (S().tracker == this) SetTimer(hwnd_, kRepeatTimer, kFirstDelay, Repeat);
    }
  }

  // A window procedure that throws while the bar is tracked (a bail-out) ends the tracking:
  // capture, timer and tracker do not outlive it.
  template <typename F>
  void Guarded(F&& f) {
    try {
      f();
    } catch (...) {
      Finish(false);
      throw;
    }
  }

  void Mouse(UINT message, POINT screen) override {
    // Recorded for every part, since the timer's Step checks whether the pointer is still over the
    // pressed one.
    last_ = screen;
    if (message == WM_LBUTTONUP) {
      Finish(true);
      return;
    }
    if (message != WM_MOUSEMOVE || part_ != kThumb) return;
    ScrollState* st = StateOf(hwnd_, bar_);
    RECT r;
    bool vertical;
    if (!st || !BarRect(hwnd_, bar_, &r, &vertical)) return;
    Geometry g = Measure(r, vertical, *st, st->pos);
    // The distance the thumb's start can travel, as in Measure: 200 - 32 - 16 = 152.
    int track = g.Length() - 2 * g.arrow - g.thumbLength;
    if (track <= 0) return;
    int start = std::clamp(g.Along(screen) - grab_, g.arrow, g.arrow + track);
    // The inverse of Measure: a start of 92 gives 0 + (92 - 16) * 100 / 152 = 50.
    int pos = st->min + int((long long)(start - g.arrow) * (st->max - st->min) / track);
    // Moves too small to change the position send nothing.
    if (pos != trackPos_) {
      trackPos_ = pos;
      Guarded([&] { Notify(hwnd_, bar_, SB_THUMBTRACK, pos); });
    }
  }

  // Ends quietly, with neither SB_THUMBPOSITION nor SB_ENDSCROLL.
  void Cancel() override { Finish(false); }

 private:
  static void Repeat(HWND hwnd, UINT, UINT, DWORD) {
    ScrollTracker& t = Instance();
    // A timer left over from earlier tracking removes itself.
    if (S().tracker != &t || hwnd != t.hwnd_) {
      KillTimer(hwnd, kRepeatTimer);
      return;
    }
    // Replaces the long first delay with the short one. It must precede Step: if Step ends the
    // tracking, Finish kills this timer, and arming it afterwards would bring it back.
    SetTimer(hwnd, kRepeatTimer, kRepeatDelay, Repeat);
    t.Guarded([&] { t.Step(); });
  }

  // One line or page, while the pointer stays over the part that was pressed.
  void Step() {
    ScrollState* st = StateOf(hwnd_, bar_);
    RECT r;
    bool vertical;
    if (!st || !BarRect(hwnd_, bar_, &r, &vertical)) return;
    Geometry g = Measure(r, vertical, *st, st->pos);
    // Measured afresh each time, so paging stops once the thumb arrives under the pointer. Leaving
    // the part only pauses the repeat, as the timer keeps running.
    if (HitPart(g, last_) != part_) return;
    WPARAM code = part_ == kArrow1 ? SB_LINEUP : part_ == kArrow2 ? SB_LINEDOWN : part_ == kPage1 ? SB_PAGEUP : SB_PAGEDOWN;
    Notify(hwnd_, bar_, code, 0);
  }

  void Finish(bool notify) {
    if (S().tracker != this) return;
    // Cleared before capture is released and messages go out, so a nested Finish returns at once.
    S().tracker = nullptr;
    HWND hwnd = hwnd_;
    KillTimer(hwnd, kRepeatTimer);
    if (S().capture == hwnd) ReleaseCapture();
    if (!notify) return;
    // The final position comes before SB_ENDSCROLL, which closes each tracking that ends by a
    // button release.
    if (part_ == kThumb) Notify(hwnd, bar_, SB_THUMBPOSITION, trackPos_);
    Notify(hwnd, bar_, SB_ENDSCROLL, 0);
  }

 public:
  static ScrollTracker& Instance() {
    static ScrollTracker t;
    return t;
  }

 private:
  HWND hwnd_ = 0;
  int bar_ = 0;
  Part part_ = kNone;
  POINT last_{};
  int grab_ = 0;
  // The last position reported by SB_THUMBTRACK, or the one at the press.
  int trackPos_ = 0;
};

LRESULT ScrollBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = W(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_NCCREATE:
      DataOf<ScrollCtl>(hwnd, msg);
      break;
    case WM_LBUTTONDOWN:
    // The class has CS_DBLCLKS, so the second of two quick presses arrives as this message and
    // must scroll too.
    case WM_LBUTTONDBLCLK: {
      // The signed casts keep negative coordinates negative.
      POINT p{int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))};
      ClientToScreen(hwnd, &p);
      ScrollTracker::Instance().Start(hwnd, SB_CTL, p);
      return 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      if (hdc) {
        ScrollState* st = StateOf(hwnd, SB_CTL);
        RECT r;
        bool vertical;
        if (st && BarRect(hwnd, SB_CTL, &r, &vertical)) {
          HBRUSH bg = SendCtlColor(hwnd, hdc, CTLCOLOR_SCROLLBAR);
          DrawBar(hdc, Measure(r, vertical, *st, st->pos), ClientOriginScreen(W(hwnd)), bg, IsWindowEnabled(hwnd));
        }
      }
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      // Claims the erase as done, since DrawBar fills the whole bar.
      return 1;
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case SBM_SETPOS:
      // The message carries signed 16-bit values: 0xFFFF becomes -1.
      return SetScrollPos(hwnd, SB_CTL, int(int16_t(wParam)), BOOL(lParam));
    case SBM_GETPOS:
      return GetScrollPos(hwnd, SB_CTL);
    case SBM_SETRANGE:
      SetScrollRange(hwnd, SB_CTL, int(int16_t(wParam)), int(int16_t(lParam)), FALSE);
      return 0;
    case SBM_GETRANGE: {
      int lo, hi;
      GetScrollRange(hwnd, SB_CTL, &lo, &hi);
      return MAKELRESULT(lo, hi);
    }
    case SBM_ENABLE_ARROWS:
      return EnableScrollBar(hwnd, SB_CTL, UINT(wParam));
    case WM_GETDLGCODE:
      // Keeps a dialog from using the arrow keys to move the focus.
      return DLGC_WANTARROWS;
    case WM_KEYDOWN: {
      // A focused scroll bar control scrolls from the keyboard.
      bool vertical = (w->style & SBS_VERT) != 0;
      WPARAM code;
      switch (wParam) {
        // Arrow keys across the bar's axis give -1, which sends no message.
        case VK_UP: code = vertical ? SB_LINEUP : WPARAM(-1); break;
        case VK_LEFT: code = vertical ? WPARAM(-1) : SB_LINEUP; break;
        case VK_DOWN: code = vertical ? SB_LINEDOWN : WPARAM(-1); break;
        case VK_RIGHT: code = vertical ? WPARAM(-1) : SB_LINEDOWN; break;
        case VK_PRIOR: code = SB_PAGEUP; break;
        case VK_NEXT: code = SB_PAGEDOWN; break;
        case VK_HOME: code = SB_TOP; break;
        case VK_END: code = SB_BOTTOM; break;
        default: code = WPARAM(-1);
      }
      if (code != WPARAM(-1)) Notify(hwnd, SB_CTL, code, 0);
      return 0;
    }
    case WM_KEYUP:
      if (wParam == VK_UP || wParam == VK_DOWN || wParam == VK_LEFT || wParam == VK_RIGHT || wParam == VK_PRIOR ||
          wParam == VK_NEXT || wParam == VK_HOME || wParam == VK_END)
        Notify(hwnd, SB_CTL, SB_ENDSCROLL, 0);
      return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

LRESULT ScrollBarNcHit(HWND hwnd, int bar, UINT, POINT screen) {
  ScrollTracker::Instance().Start(hwnd, bar, screen);
  return 0;
}

// Expects a DC whose origin is the window's top left corner, as GetWindowDC returns.
void DrawWindowScrollBars(HWND hwnd, HDC hdc) {
  Window* w = W(hwnd);
  if (!w) return;
  POINT o = WindowOriginScreen(w);
  for (int bar : {SB_HORZ, SB_VERT}) {
    RECT r;
    bool vertical;
    ScrollState* st = StateOf(hwnd, bar);
    if (!st || !BarRect(hwnd, bar, &r, &vertical)) continue;
    DrawBar(hdc, Measure(r, vertical, *st, st->pos), o, SysBrush(COLOR_SCROLLBAR), IsWindowEnabled(hwnd));
  }
}

void RegisterScrollBarClass() {
  RegisterSystemClass("SCROLLBAR", 0x8014, CS_DBLCLKS, ScrollBarProc, 0, 0, LoadCursor(0, IDC_ARROW));
}

}  // namespace plx::user

using namespace plx::user;

PLXAPI int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  ScrollState* st = StateOf(hwnd, bar);
  if (!st) return 0;
  int old = st->pos;
  // The bounds are sorted first because a range may be set with min above max, which std::clamp
  // does not allow. In a range of 0 to 100, 150 is stored as 100.
  st->pos = std::clamp(pos, std::min(st->min, st->max), std::max(st->min, st->max));
  if (redraw && st->pos != old) Redraw(hwnd, bar);
  return old;
}

PLXAPI int GetScrollPos(HWND hwnd, int bar) {
  ScrollState* st = StateOf(hwnd, bar);
  return st ? st->pos : 0;
}

PLXAPI void SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
  ScrollState* st = StateOf(hwnd, bar);
  if (!st) return;
  st->min = minPos;
  st->max = maxPos;
  // Keeps the position inside the new range; no scroll message is sent for the change.
  st->pos = std::clamp(st->pos, std::min(minPos, maxPos), std::max(minPos, maxPos));
  if (bar != SB_CTL) {
    // A window's scroll bar shows while its range is not empty.
    ShowScrollBar(hwnd, bar, minPos != maxPos);
    return;
  }
  if (redraw) Redraw(hwnd, bar);
}

PLXAPI void GetScrollRange(HWND hwnd, int bar, LPINT minPos, LPINT maxPos) {
  ScrollState* st = StateOf(hwnd, bar);
  if (minPos) *minPos = st ? st->min : 0;
  if (maxPos) *maxPos = st ? st->max : 0;
}

PLXAPI void ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  Window* w = W(hwnd);
  if (!w) return;
  if (bar == SB_CTL) {
    ShowWindow(hwnd, show ? SW_SHOWNA : SW_HIDE);
    return;
  }
  // Values other than SB_HORZ and SB_VERT change both bars.
  DWORD bits = bar == SB_HORZ ? WS_HSCROLL : bar == SB_VERT ? WS_VSCROLL : (WS_HSCROLL | WS_VSCROLL);
  DWORD style = show ? (w->style | bits) : (w->style & ~bits);
  if (style == w->style) return;
  w->style = style;
  // The size and place stay; SWP_FRAMECHANGED makes the frame be worked out again with or without
  // the bar.
  SetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

PLXAPI BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows) {
  ScrollState* st = StateOf(hwnd, int(bar));
  if (!st) return FALSE;
  // Read by ScrollTracker::Start, which ignores presses when both disable bits are set.
  st->disabledArrows = arrows;
  return TRUE;
}
