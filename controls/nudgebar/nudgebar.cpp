// The nudgebar window class: two arrows that step a 16-bit position and report it to their
// associate with scroll messages.
#include <windows.h>

#include <initializer_list>

#include "library.h"

// Implements a two-arrow window control that steps a 16-bit position within a range. The window
// procedure keeps a local memory block per window, its handle in the window's extra word, and
// locks it for each message handled after WM_NCCREATE. A mouse press steps once, then timers
// repeat the step until release, and each step sends a scroll message to the associate window.
// Position, range, associate, flags and colours are read and changed through user messages, which
// the exported functions merely wrap. Drawing starts from the stored state alone, so code that
// changes the look repaints afterwards.
HINSTANCE g_nbInstance;

namespace {

constexpr UINT kFirstTimer = 500;   // the first repeat, after 400 ms
constexpr UINT kRepeatTimer = 501;  // then every 50 ms

// Bits of NUDGEBARDATA::state. Press sets exactly one of kUpper and kLower, and neither set means
// no press is under way. kDisabled is independent, so changes to the press bits must mask rather
// than assign.
enum : BYTE {
  kDisabled = 1,
  kOutside = 4,   // the pointer left the pressed half
  kUpper = 8,     // upper or left half pressed
  kLower = 16,    // lower or right half pressed
};

#pragma pack(push, 1)
// One block per window, allocated zeroed at WM_NCCREATE and filled in at WM_CREATE. From then on
// minimum < maximum and minimum <= position <= maximum hold; the setters refuse values that would
// break this or move the position back inside.
struct NUDGEBARDATA {
  HWND associate;
  DWORD style;
  WORD minimum;
  WORD maximum;
  WORD position;
  BYTE state;
  // 0xFFFFFFFF means no colour was set; Colour then picks the default at paint time.
  COLORREF colours[NBCOLOR_COUNT];
};
#pragma pack(pop)

// Holds the control's data locked for one message.
class Data {
 public:
  // The extra word is 0 before WM_NCCREATE and after WM_NCDESTROY, so the object then tests false
  // and must not be dereferenced.
  explicit Data(HWND hwnd) : handle_(HLOCAL(GetWindowWord(hwnd, 0))) {
    p_ = handle_ ? static_cast<NUDGEBARDATA*>(LocalLock(handle_)) : nullptr;
  }
  ~Data() {
    if (p_) LocalUnlock(handle_);
  }
  // A copy would unlock the same block twice.
  Data(const Data&) = delete;
  Data& operator=(const Data&) = delete;
  NUDGEBARDATA* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  HLOCAL handle_;
  NUDGEBARDATA* p_;
};

// Results are 32-bit values, so -1 and a range with the top bit set read alike on any caller.
LRESULT Result(uint32_t v) { return LRESULT(int32_t(v)); }

bool Vertical(const NUDGEBARDATA* d) { return d->style & NBS_VERTICAL; }
UINT ScrollMessage(const NUDGEBARDATA* d) { return Vertical(d) ? WM_VSCROLL : WM_HSCROLL; }

// The client rectangle of the upper (or left) or lower (or right) half.
RECT HalfRect(HWND hwnd, const NUDGEBARDATA* d, bool lower) {
  // Both halves include the dividing line, since a RECT's bottom and right are exclusive. With a
  // height of 21, hh is 10: the upper half covers rows 0 to 10, the lower one rows 10 to 20.
  RECT r;
  GetClientRect(hwnd, &r);
  if (Vertical(d)) {
    int hh = r.bottom / 2;
    if (lower) r.top = hh;
    else r.bottom = hh + 1;
  } else {
    int hw = r.right / 2;
    if (lower) r.left = hw;
    else r.right = hw + 1;
  }
  return r;
}

void RepaintNow(HWND hwnd, const RECT* r) {
  // No erase is asked for, because Paint fills the whole client area itself; UpdateWindow makes
  // the change show before the caller goes on.
  InvalidateRect(hwnd, r, FALSE);
  UpdateWindow(hwnd);
}

void RepaintHalf(HWND hwnd, const NUDGEBARDATA* d, bool lower) {
  RECT r = HalfRect(hwnd, d, lower);
  RepaintNow(hwnd, &r);
}

void Notify(HWND to, HWND control, WORD code) {
  // The 16-bit WM_COMMAND layout: control id in wParam, window handle in the low word of lParam
  // and notification code in the high word.
  SendMessage(to, WM_COMMAND, WPARAM(GetWindowWord(control, GWW_ID)), LPARAM(MAKELONG(control, code)));
}

void ThumbTrack(HWND, const NUDGEBARDATA* d) {
  // The position goes in the low word. The high word is 0 here, whereas Step puts the control's
  // handle there.
  SendMessage(d->associate, ScrollMessage(d), SB_THUMBTRACK, LPARAM(MAKELONG(d->position, 0)));
}

void Create(HWND hwnd, NUDGEBARDATA* d, const CREATESTRUCT* cs) {
  d->associate = cs->hwndParent;
  d->style = DWORD(cs->style);
  // Vertical wins when both orientation bits are given.
  if ((d->style & (NBS_VERTICAL | NBS_HORIZONTAL)) == (NBS_VERTICAL | NBS_HORIZONTAL)) d->style &= ~DWORD(NBS_HORIZONTAL);
  NbRange r{0, 9, 5};
  NbRange parsed;
  // A range whose minimum is not below its maximum could never step: take the default.
  if ((d->style & NBS_TEXTHASRANGE) && NbParseRange(cs->lpszName, &parsed) && parsed.minimum < parsed.maximum) {
    r = parsed;
    // A position outside a valid range goes to the midpoint, rounded down: "0,9,20" starts at 4.
    // The sum is taken in unsigned, so 40000 and 60000 give 50000 rather than a wrapped value.
    if (r.position < r.minimum || r.position > r.maximum) r.position = WORD((unsigned(r.minimum) + r.maximum) / 2);
  }
  d->minimum = r.minimum;
  d->maximum = r.maximum;
  d->position = r.position;
  d->state = 0;
  for (COLORREF& c : d->colours) c = 0xFFFFFFFF;
  (void)hwnd;
}

void Step(HWND hwnd, NUDGEBARDATA* d) {
  bool lower = d->state & kLower;
  // The lower or right half counts up unless the range is inverted. With range 0 to 9 at position
  // 5, pressing it gives 6, or 4 with NBS_INVERTRANGE.
  bool up = lower != bool(d->style & NBS_INVERTRANGE);  // towards the maximum
  WORD bound = up ? d->maximum : d->minimum;
  // Testing for the bound before moving keeps the WORD from wrapping at 0 or 65535.
  bool pegged = d->position == bound;
  if (!pegged) d->position = WORD(up ? d->position + 1 : d->position - 1);
  // At the bound the associate still gets a message with the unchanged position, unless
  // NBS_NOPEGSCROLL silences it.
  if (pegged && (d->style & NBS_NOPEGSCROLL)) return;
  // The scroll code names the half pressed, not the direction of the count: an inverted lower half
  // sends SB_LINEDOWN while the position falls. The associate should read the new position from
  // the low word.
  SendMessage(d->associate, ScrollMessage(d), lower ? SB_LINEDOWN : SB_LINEUP, LPARAM(MAKELONG(d->position, hwnd)));
}

void Press(HWND hwnd, NUDGEBARDATA* d, int x, int y) {
  RECT c;
  GetClientRect(hwnd, &c);
  // The dividing line itself belongs to the upper or left half, as the comparison is strict.
  bool lower = Vertical(d) ? y > c.bottom / 2 : x > c.right / 2;
  d->state = BYTE((d->state & ~(kUpper | kLower | kOutside)) | (lower ? kLower : kUpper));
  RepaintHalf(hwnd, d, lower);
  Step(hwnd, d);
  // Capture keeps moves and the button release coming here when the pointer leaves the window;
  // Track and Release depend on it.
  SetCapture(hwnd);
  SetTimer(hwnd, kFirstTimer, 400, nullptr);
}

void Track(HWND hwnd, NUDGEBARDATA* d, int x, int y) {
  if (!(d->state & (kUpper | kLower))) return;
  bool lower = d->state & kLower;
  RECT r = HalfRect(hwnd, d, lower);
  POINT p{x, y};
  BYTE before = d->state;
  if (PtInRect(&r, p)) d->state &= BYTE(~kOutside);
  else d->state |= kOutside;
  // Repaint only when the pointer crosses the edge of the pressed half, not on every move.
  if (d->state != before) RepaintHalf(hwnd, d, lower);
}

void Release(HWND hwnd, NUDGEBARDATA* d) {
  KillTimer(hwnd, kFirstTimer);
  KillTimer(hwnd, kRepeatTimer);
  // Capture may have passed to another window meanwhile, and that one must keep it.
  if (GetCapture() == hwnd) ReleaseCapture();
  if (d->state & (kUpper | kLower)) {
    bool lower = d->state & kLower;
    d->state &= BYTE(~(kUpper | kLower | kOutside));
    RepaintHalf(hwnd, d, lower);
  }
}

COLORREF Colour(const NUDGEBARDATA* d, int index) {
  // Indexed by the NBCOLOR_ values, so the order must match theirs. The -1 entry has no system
  // colour here and is drawn white.
  static const int kSystem[NBCOLOR_COUNT] = {COLOR_BTNFACE, COLOR_BTNTEXT, COLOR_BTNSHADOW, -1, COLOR_WINDOWFRAME};
  if (d->colours[index] != 0xFFFFFFFF) return d->colours[index];
  return kSystem[index] < 0 ? RGB(255, 255, 255) : GetSysColor(kSystem[index]);
}

// Needs at least one point. LineTo leaves out its end pixel, so callers run one pixel further
// where the end must show. The pen stays selected on return.
void Line(HDC dc, HPEN pen, std::initializer_list<POINT> points) {
  SelectObject(dc, pen);
  auto it = points.begin();
  MoveTo(dc, it->x, it->y);
  for (++it; it != points.end(); ++it) LineTo(dc, it->x, it->y);
}

void Bevel(HDC dc, HPEN shadow, HPEN highlight, int x1, int y1, int x2, int y2, bool pressed) {
  // Draws one pixel inside the given edges, clear of the frame and dividing line: edges 0, 0, 19,
  // 10 give l = 1, t = 1, r = 18, b = 9.
  int l = x1 + 1, t = y1 + 1, r = x2 - 1, b = y2 - 1;
  if (pressed) {
    Line(dc, shadow, {{l, b}, {l, t}, {r + 1, t}});
    return;
  }
  Line(dc, shadow, {{l, b}, {r, b}, {r, t - 1}});
  Line(dc, shadow, {{l + 1, b - 1}, {r - 1, b - 1}, {r - 1, t}});
  // The highlight stops short of the corners at (l, b) and (r, t), which keep their shadow colour.
  Line(dc, highlight, {{l, b - 1}, {l, t}, {r, t}});
}

void Paint(HWND hwnd, const NUDGEBARDATA* d, HDC dc) {
  COLORREF colours[NBCOLOR_COUNT];
  HPEN pens[NBCOLOR_COUNT];
  for (int i = 0; i < NBCOLOR_COUNT; ++i) {
    colours[i] = Colour(d, i);
    pens[i] = CreatePen(PS_SOLID, 1, colours[i]);
  }
  HBRUSH face = CreateSolidBrush(colours[NBCOLOR_FACE]);
  HBRUSH arrow = CreateSolidBrush(colours[NBCOLOR_ARROW]);
  HGDIOBJ oldPen = SelectObject(dc, pens[NBCOLOR_FRAME]);
  HGDIOBJ oldBrush = SelectObject(dc, face);

  RECT c;
  GetClientRect(hwnd, &c);
  int w = c.right, h = c.bottom, hw = w / 2, hh = h / 2, qw = hw / 2, qh = hh / 2;
  bool inside = !(d->state & kOutside);
  // A pressed half looks raised again while the pointer is outside it. The 0 or 1 also serves as
  // the pixel offset of its arrow.
  int d1 = (d->state & kUpper) && inside ? 1 : 0;
  int d2 = (d->state & kLower) && inside ? 1 : 0;
  bool vertical = Vertical(d);

  Rectangle(dc, 0, 0, w, h);
  if (vertical) Line(dc, pens[NBCOLOR_FRAME], {{0, hh}, {w, hh}});
  else Line(dc, pens[NBCOLOR_FRAME], {{hw, 0}, {hw, h}});

  HPEN shadow = pens[NBCOLOR_SHADOW], highlight = pens[NBCOLOR_HIGHLIGHT], arrowPen = pens[NBCOLOR_ARROW];
  if (vertical) {
    Bevel(dc, shadow, highlight, 0, 0, w - 1, hh, d1);
    Bevel(dc, shadow, highlight, 0, hh, w - 1, h - 1, d2);
  } else {
    Bevel(dc, shadow, highlight, 0, 0, hw, h - 1, d1);
    Bevel(dc, shadow, highlight, hw, 0, w - 1, h - 1, d2);
  }

  // Bevel left a shadow or highlight pen selected, and Polygon outlines with the current one.
  SelectObject(dc, arrowPen);
  if (!(d->state & kDisabled)) {
    SelectObject(dc, arrow);
    POINT first[3], second[3];
    if (vertical) {
      // The tips lie on the centre line. For a client area of 20 by 40, the first arrow has its
      // tip at (10, 8) and its base from (7, 11) to (13, 11).
      first[0] = {hw, qh - 2}, first[1] = {hw - 3, qh + 1}, first[2] = {hw + 3, qh + 1};
      second[0] = {hw, qh + hh + 1}, second[1] = {hw - 3, qh + hh - 2}, second[2] = {hw + 3, qh + hh - 2};
    } else {
      first[0] = {qw - 2, hh}, first[1] = {qw + 1, hh + 3}, first[2] = {qw + 1, hh - 3};
      second[0] = {qw + hw + 1, hh}, second[1] = {qw + hw - 2, hh + 3}, second[2] = {qw + hw - 2, hh - 3};
    }
    for (POINT& p : first) p.x += d1, p.y += d1;
    for (POINT& p : second) p.x += d2, p.y += d2;
    Polygon(dc, first, 3);
    Polygon(dc, second, 3);
  } else if (vertical) {
    Line(dc, arrowPen, {{hw, qh - 2}, {hw - 3, qh + 1}});
    Line(dc, arrowPen, {{hw - 3, qh + hh - 2}, {hw + 3, qh + hh - 2}});
    Line(dc, highlight, {{hw - 3, qh + 1}, {hw + 3, qh + 1}});
    Line(dc, highlight, {{hw + 3, qh + hh - 2}, {hw, qh + hh + 1}});
    // The line above ends on the tip and so omits that pixel.
    SetPixel(dc, hw, qh + hh + 1, colours[NBCOLOR_HIGHLIGHT]);
  } else {
    Line(dc, arrowPen, {{qw - 2, hh}, {qw + 1, hh - 3}});
    Line(dc, arrowPen, {{qw + hw - 2, hh - 3}, {qw + hw - 2, hh + 3}});
    Line(dc, highlight, {{qw + 1, hh - 3}, {qw + 1, hh + 3}});
    Line(dc, highlight, {{qw + hw + 1, hh}, {qw + hw - 2, hh + 3}});
  }

  // GDI objects must be out of the DC before they are deleted.
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  for (HPEN p : pens) DeleteObject(p);
  DeleteObject(face);
  DeleteObject(arrow);
}

LRESULT UserMessage(HWND hwnd, NUDGEBARDATA* d, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case NBM_HWNDASSOCIATESET: {
      HWND to = HWND(wParam);
      if (!IsWindow(to)) return Result(uint32_t(-1));
      HWND old = d->associate;
      // The old associate hears of its loss while it is still the one stored; the new one is
      // stored before it is told.
      Notify(old, hwnd, NBN_ASSOCIATELOSS);
      d->associate = to;
      Notify(to, hwnd, NBN_ASSOCIATEGAIN);
      return Result(uint32_t(old));
    }
    case NBM_HWNDASSOCIATEGET: return Result(uint32_t(d->associate));
    case NBM_DWRANGESET: {
      WORD lo = LOWORD(lParam), hi = HIWORD(lParam);
      if (!(lo < hi)) return Result(uint32_t(-1));
      DWORD old = MAKELONG(d->minimum, d->maximum);
      // Sent before the fields change, so a receiver that asks for the range now still gets the
      // old one.
      Notify(d->associate, hwnd, NBN_RANGECHANGE);
      d->minimum = lo;
      d->maximum = hi;
      if (d->position < lo || d->position > hi) {
        // For instance, position 5 becomes 15 when the range turns from 0..9 into 10..20. A
        // position that still fits stays put and sends no scroll message.
        d->position = WORD((unsigned(lo) + hi) / 2);
        ThumbTrack(hwnd, d);
      }
      return Result(old);
    }
    case NBM_DWRANGEGET: return Result(uint32_t(MAKELONG(d->minimum, d->maximum)));
    case NBM_WCURRENTPOSSET: {
      WORD pos = WORD(wParam);
      if (pos < d->minimum || pos > d->maximum) return Result(uint32_t(-1));
      WORD old = d->position;
      d->position = pos;
      ThumbTrack(hwnd, d);
      return Result(uint32_t(old));
    }
    case NBM_WCURRENTPOSGET: return Result(uint32_t(d->position));
    case NBM_FNOPEGSCROLLSET:
    case NBM_FINVERTRANGESET: {
      DWORD bit = msg == NBM_FNOPEGSCROLLSET ? NBS_NOPEGSCROLL : NBS_INVERTRANGE;
      LONG was = (d->style & bit) ? 1 : 0;
      if (wParam) d->style |= bit;
      else d->style &= ~bit;
      return Result(was);
    }
    // Returns the style bit itself, not 1, so callers should test for nonzero; the set messages
    // return the earlier state as 1 or 0.
    case NBM_FNOPEGSCROLLGET: return Result(uint32_t(d->style & NBS_NOPEGSCROLL));
    case NBM_FINVERTRANGEGET: return Result(uint32_t(d->style & NBS_INVERTRANGE));
    case NBM_CRCOLORSET: {
      if (wParam >= NBCOLOR_COUNT) return 0;
      DWORD old = d->colours[wParam];
      d->colours[wParam] = COLORREF(lParam);
      RepaintNow(hwnd, nullptr);
      return Result(old);
    }
    case NBM_CRCOLORGET:
      if (wParam >= NBCOLOR_COUNT) return 0;
      return Result(uint32_t(d->colours[wParam]));
  }
  return 0;
}

}  // namespace

// Writes *out only on success. An empty field reads as 0, while signs and spaces fail. Order and
// range are left to the caller.
bool NbParseRange(const char* text, NbRange* out) {
  if (!text || !*text) return false;
  WORD values[3];
  const char* p = text;
  for (int i = 0; i < 3; ++i) {
    unsigned v = 0;
    for (; *p && *p != ','; ++p) {
      if (*p < '0' || *p > '9') return false;
      v = v * 10 + unsigned(*p - '0');
      // 65535 reads as the failure mark; anything beyond would wrap in 16 bits.
      if (v >= 65535) return false;
    }
    values[i] = WORD(v);
    if (i < 2) {
      if (!*p) return false;  // ends right after the minimum or the maximum
      ++p;
    }
  }
  out->minimum = values[0];
  out->maximum = values[1];
  out->position = values[2];
  return true;
}

PLXAPI LRESULT TICKARROWWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    HLOCAL h = LocalAlloc(LHND, sizeof(NUDGEBARDATA));
    // Returning 0 here makes window creation fail.
    if (!h) return 0;
    SetWindowWord(hwnd, 0, WORD(h));
    return 1;
  }
  if (msg == WM_NCDESTROY) {
    if (HLOCAL h = HLOCAL(GetWindowWord(hwnd, 0))) {
      // Clearing the word first sends later messages to DefWindowProc instead of to a freed block.
      SetWindowWord(hwnd, 0, 0);
      LocalFree(h);
    }
    return 0;
  }
  Data d(hwnd);
  if (!d) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_CREATE:
      Create(hwnd, d.operator->(), reinterpret_cast<const CREATESTRUCT*>(lParam));
      return 1;
    case WM_ENABLE:
      if (wParam) d->state &= BYTE(~kDisabled);
      else d->state |= kDisabled;
      RepaintNow(hwnd, nullptr);
      return 0;
    case WM_PAINT: {
      // A DC in wParam is painted into as it is, the way the standard controls allow.
      if (wParam) {
        Paint(hwnd, d.operator->(), HDC(wParam));
        return 0;
      }
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      if (dc) Paint(hwnd, d.operator->(), dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: return 0;
    case WM_LBUTTONDOWN:
    // The class has CS_DBLCLKS, so the second of two quick presses arrives as a double click and
    // must step too.
    case WM_LBUTTONDBLCLK:
      Press(hwnd, d.operator->(), SHORT(LOWORD(lParam)), SHORT(HIWORD(lParam)));
      return 0;
    case WM_MOUSEMOVE:
      // SHORT keeps the sign: under capture, coordinates left of or above the window are negative.
      Track(hwnd, d.operator->(), SHORT(LOWORD(lParam)), SHORT(HIWORD(lParam)));
      return 0;
    case WM_TIMER:
      if (wParam == kFirstTimer) {
        KillTimer(hwnd, kFirstTimer);
        SetTimer(hwnd, kRepeatTimer, 50, nullptr);
      }
      // The repeat timer keeps running while the pointer is outside, so stepping resumes when it
      // returns.
      if ((d->state & (kUpper | kLower)) && !(d->state & kOutside)) Step(hwnd, d.operator->());
      return 0;
    case WM_LBUTTONUP:
      Release(hwnd, d.operator->());
      return 0;
    case WM_CANCELMODE:
      d->state &= BYTE(~(kUpper | kLower));
      KillTimer(hwnd, kFirstTimer);
      KillTimer(hwnd, kRepeatTimer);
      if (GetCapture() == hwnd) ReleaseCapture();
      return 0;
  }
  // Unknown messages from WM_USER up return 0 and never reach DefWindowProc.
  if (msg >= WM_USER) return UserMessage(hwnd, d.operator->(), msg, wParam, lParam);
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

namespace {
LONG Send(HWND control, UINT msg, WPARAM wParam, LPARAM lParam) { return LONG(SendMessage(control, msg, wParam, lParam)); }
}  // namespace

PLXAPI LONG NBHWNDASSOCIATESET(HWND c, HWND a) { return Send(c, NBM_HWNDASSOCIATESET, WPARAM(a), 0); }
PLXAPI LONG NBHWNDASSOCIATEGET(HWND c) { return Send(c, NBM_HWNDASSOCIATEGET, 0, 0); }
PLXAPI LONG NBDWRANGESET(HWND c, WORD lo, WORD hi) { return Send(c, NBM_DWRANGESET, 0, LPARAM(MAKELONG(lo, hi))); }
PLXAPI LONG NBDWRANGEGET(HWND c) { return Send(c, NBM_DWRANGEGET, 0, 0); }
PLXAPI LONG NBWCURRENTPOSSET(HWND c, WORD pos) { return Send(c, NBM_WCURRENTPOSSET, pos, 0); }
PLXAPI LONG NBWCURRENTPOSGET(HWND c) { return Send(c, NBM_WCURRENTPOSGET, 0, 0); }
PLXAPI LONG NBFNOPEGSCROLLSET(HWND c, BOOL on) { return Send(c, NBM_FNOPEGSCROLLSET, WPARAM(on), 0); }
PLXAPI LONG NBFNOPEGSCROLLGET(HWND c) { return Send(c, NBM_FNOPEGSCROLLGET, 0, 0); }
PLXAPI LONG NBFINVERTRANGESET(HWND c, BOOL on) { return Send(c, NBM_FINVERTRANGESET, WPARAM(on), 0); }
PLXAPI LONG NBFINVERTRANGEGET(HWND c) { return Send(c, NBM_FINVERTRANGEGET, 0, 0); }
PLXAPI LONG NBCRCOLORSET(HWND c, WORD i, COLORREF rgb) { return Send(c, NBM_CRCOLORSET, i, LPARAM(rgb)); }
PLXAPI LONG NBCRCOLORGET(HWND c, WORD i) { return Send(c, NBM_CRCOLORGET, i, 0); }

PLXAPI int LibMain(HINSTANCE instance, WORD, WORD, LPSTR) {
  g_nbInstance = instance;
  char name[32];
  // Without the class no control can be made, but the library still loads.
  if (LoadString(instance, 0, name, sizeof name) <= 0) return 1;
  WNDCLASS wc{};
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_GLOBALCLASS;
  wc.lpfnWndProc = TICKARROWWNDPROC;
  // Room for the one WORD that holds the data block's handle at offset 0.
  wc.cbWndExtra = 2;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
  wc.lpszClassName = name;
  RegisterClass(&wc);
  return 1;
}

// The class points into this library's code: it goes when the library is unmapped, so a later
// load registers it afresh.
PLXAPI int WEP(int) {
  char name[32];
  if (LoadString(g_nbInstance, 0, name, sizeof name) > 0) UnregisterClass(name, g_nbInstance);
  return 1;
}
