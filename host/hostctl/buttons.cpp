// The bitmap push button, check box and radio button: images from the parent or the defaults
// table, the same mouse and space-key handling for all three.
#include "internal.h"

namespace hostctl {

namespace {

// Paints and runs three owner-styled button controls whose whole state lives in window words. A
// window procedure handles the messages peculiar to its kind and passes the rest to Common, which
// paints or hands mouse, key and focus messages to Input. State changes go through SetState, which
// repaints at once from the stored word. Pressed and focused are the same bits for the three
// kinds, but 0x04 and 0x08 swap meaning between check box and radio button, so a state word makes
// sense only together with its kind.
constexpr WORD kPressed = 0x01, kFocused = 0x02;
// Push button bits
constexpr WORD kBtnDisabled = 0x04, kBtnDefault = 0x08;
// Check box bits
constexpr WORD kCheckGrey = 0x04, kCheckChecked = 0x08;
// Radio button bits
constexpr WORD kRadioChecked = 0x04, kRadioGrey = 0x08;

enum class Kind { Push, Check, Radio };

// Window-word offsets of each kind.
struct Words {
  int state, captured, inside;
};
// In check boxes and radio buttons, word 2 holds the handle of the stored rectangles and word 4
// the font, hence the gap. The window class must reserve at least 8 extra bytes for a push button
// and 10 for the others.
Words WordsOf(Kind k) { return k == Kind::Push ? Words{2, 4, 6} : Words{0, 6, 8}; }

WORD State(HWND h, Kind k) { return GetWindowWord(h, WordsOf(k).state); }
DWORD TypeOf(HWND h) { return GetWindowLong(h, GWL_STYLE) & 0x0F; }

// Sets the state word; repaints `part` (null: the whole control) when it changed.
void SetState(HWND h, Kind k, WORD state, const RECT* part = nullptr) {
  // Leaving early on an equal state avoids needless repaints. Otherwise the word is written first,
  // because UpdateWindow paints synchronously and the painter reads it back.
  if (State(h, k) == state) return;
  SetWindowWord(h, WordsOf(k).state, state);
  InvalidateRect(h, part, TRUE);
  UpdateWindow(h);
}

bool IsThreeState(HWND h) { return TypeOf(h) == BS_3STATE || TypeOf(h) == BS_AUTO3STATE; }

// Image and text rectangles of a check box or radio button, as last laid out.
struct Rects {
  RECT image, text;
};

// The image is centred vertically, clamped to the top edge when it is taller than the control,
// with a gap of 6 to the text. A 13 by 13 image in a 100 by 20 client area gives image {0,3,13,16}
// and text {19,0,100,20}; with the text on the left, image {87,3,100,16} and text {0,0,81,20}.
Rects LayOut(HWND h, SIZE image) {
  RECT rc;
  GetClientRect(h, &rc);
  bool leftText = GetWindowLong(h, GWL_STYLE) & 0x20;
  int top = (rc.bottom - image.cy) / 2;
  if (top < 0) top = 0;
  Rects r;
  if (leftText) {
    r.image = RECT{rc.right - image.cx, top, rc.right, top + image.cy};
    r.text = RECT{0, 0, r.image.left - 6, rc.bottom};
  } else {
    r.image = RECT{0, top, image.cx, top + image.cy};
    r.text = RECT{image.cx + 6, 0, rc.right, rc.bottom};
  }
  return r;
}

// The block is allocated at the first paint, reused by later ones and freed in WM_DESTROY.
void StoreRects(HWND h, const Rects& r) {
  HGLOBAL g = HGLOBAL(GetWindowWord(h, 2));
  if (!g) {
    g = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(Rects));
    SetWindowWord(h, 2, WORD(g));
  }
  if (auto* p = static_cast<Rects*>(GlobalLock(g))) {
    *p = r;
    GlobalUnlock(g);
  }
}

// Before the first paint there is no block, and the answer is two all-zero rectangles.
Rects StoredRects(HWND h) {
  Rects r{};
  HGLOBAL g = HGLOBAL(GetWindowWord(h, 2));
  if (auto* p = g ? static_cast<Rects*>(GlobalLock(g)) : nullptr) {
    r = *p;
    GlobalUnlock(g);
  }
  return r;
}

int CheckIndex(HWND h) {
  WORD s = State(h, Kind::Check);
  bool checked = s & kCheckChecked;
  // Grey outranks pressed, but counts only in the three-state styles: state 0x0C gives image 5
  // there and image 1 in a two-state box.
  if ((s & kCheckGrey) && IsThreeState(h)) return checked ? 5 : 4;
  if (s & kPressed) return checked ? 3 : 2;
  return checked ? 1 : 0;
}

// There are four images and none for grey; PaintChoice shows grey through the text instead.
int RadioIndex(HWND h) {
  WORD s = State(h, Kind::Radio);
  bool checked = s & kRadioChecked;
  if (s & kPressed) return checked ? 3 : 2;
  return checked ? 1 : 0;
}

BOOL CALLBACK GrayOut(HDC dc, LPARAM text, int count) {
  TextOut(dc, 0, 0, reinterpret_cast<LPCSTR>(text), count);
  return TRUE;
}

void PaintPush(HWND h, HDC dc) {
  WORD s = State(h, Kind::Push);
  // Disabled outranks pressed, and pressed outranks focused: state 0x03 gives index 1, which is
  // entry 5 of the default images.
  int index = (s & kBtnDisabled) ? 3 : (s & kPressed) ? 1 : (s & kFocused) ? 2 : 0;
  Asked a = Ask(GetParent(h), h, dc, KWCTLCOLOR_BUTTON, kButtonFrame, KWATTR_BUTTON, WORD(index), false);
  static const int kEntry[4] = {3, 5, 4, 6};
  HBITMAP img = a.bitmap ? a.bitmap : DefaultBitmap(kEntry[index]);
  SIZE sz = BitmapSize(img);
  RECT wr;
  GetWindowRect(h, &wr);
  // The control takes the size of its image plus a one-pixel frame on each side. Once resized it
  // matches, so later paints with an image of that size skip this; SWP_NOREDRAW keeps the resize
  // from asking for another paint.
  if (wr.right - wr.left != sz.cx + 2 || wr.bottom - wr.top != sz.cy + 2)
    SetWindowPos(h, 0, 0, 0, sz.cx + 2, sz.cy + 2, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  RECT frame{0, 0, sz.cx + 2, sz.cy + 2};
  AlignBrush(dc, h, GetParent(h));
  FrameRect(dc, &frame, (s & kBtnDefault) ? HBRUSH(GetStockObject(BLACK_BRUSH)) : a.Brush());
  DrawBitmap(dc, img, 1, 1);
}

void PaintChoice(HWND h, HDC dc, Kind k) {
  bool check = k == Kind::Check;
  int index = check ? CheckIndex(h) : RadioIndex(h);
  Asked a = Ask(GetParent(h), h, dc, check ? KWCTLCOLOR_CHECKBOX : KWCTLCOLOR_RADIOBUTTON,
                check ? kCheckBack : kRadioBack, check ? KWATTR_CHECKBOX : KWATTR_RADIOBUTTON, WORD(index), true);
  // The colour from the parent's answer comes first, then the text colour in the DC if the answer
  // was acknowledged, then the default.
  COLORREF colour = a.colour != KWCOLOR_NONE ? a.colour
                    : a.acknowledged       ? a.dcText
                                           : Default(check ? kCheckText : kRadioText);
  // The font in the answer outranks the one set by WM_SETFONT, which outranks the default.
  HFONT font = a.font ? a.font : HFONT(GetWindowWord(h, 4));
  if (!font) font = HFONT(WORD(Default(check ? kCheckFont : kRadioFont)));
  HBITMAP img = a.bitmap ? a.bitmap : DefaultBitmap((check ? kCheckImage : kRadioImage) + index);
  RECT rc;
  GetClientRect(h, &rc);
  AlignBrush(dc, h, GetParent(h));
  FillRect(dc, &rc, a.Brush());
  Rects r = LayOut(h, BitmapSize(img));
  // Kept for the partial repaints: presses invalidate the image part, focus changes the text part.
  // Stored at each paint because the image, and so its size, can differ by state.
  StoreRects(h, r);
  DrawBitmap(dc, img, r.image.left, r.image.top);

  char text[256];
  int n = GetWindowText(h, text, sizeof text);
  HGDIOBJ old = font ? SelectObject(dc, font) : 0;
  // DT_CALCRECT draws nothing but shrinks the rectangle to the text, which is then centred
  // vertically. The focus rectangle therefore hugs the caption, not the whole text area.
  RECT measured = r.text;
  DrawText(dc, text, n, &measured, DT_SINGLELINE | DT_CALCRECT);
  int height = measured.bottom - measured.top;
  measured.top = r.text.top + (r.text.bottom - r.text.top - height) / 2;
  measured.bottom = measured.top + height;
  bool grey = check ? index >= 4 : (State(h, k) & kRadioGrey);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colour);
  if (grey) {
    GrayString(dc, HBRUSH(GetStockObject(GRAY_BRUSH)), GrayOut, reinterpret_cast<LPARAM>(text), n, measured.left,
               measured.top, measured.right - measured.left, height);
  } else {
    DrawText(dc, text, n, &measured, DT_SINGLELINE);
  }
  if ((State(h, k) & kFocused) && n > 0) DrawFocusRect(dc, &measured);
  if (old) SelectObject(dc, old);
}

void PaintCheck(HWND h, HDC dc) { PaintChoice(h, dc, Kind::Check); }
void PaintRadio(HWND h, HDC dc) { PaintChoice(h, dc, Kind::Radio); }

// The control's own action on a click (auto styles check themselves).
void Act(HWND h, Kind k) {
  DWORD type = TypeOf(h);
  if (k == Kind::Check && (type == BS_AUTOCHECKBOX || type == BS_AUTO3STATE))
    SendMessage(h, BM_SETCHECK, (State(h, k) & kCheckChecked) ? 0 : 1, 0);
  else if (k == Kind::Radio && type == BS_AUTORADIOBUTTON)
    SendMessage(h, BM_SETCHECK, 1, 0);
}

// Answers false when the notification destroyed the control.
bool Notify(HWND h) {
  SendMessage(GetParent(h), WM_COMMAND, GetDlgCtrlID(h), MAKELONG(h, BN_CLICKED));
  return IsWindow(h);
}

// Null stands for the whole control. Otherwise the answer points into the caller's buffer, which
// must outlive its use.
const RECT* PressPart(HWND h, Kind k, RECT* buf) {
  if (k == Kind::Push) return nullptr;
  *buf = StoredRects(h).image;
  return buf;
}

void SetPressed(HWND h, Kind k, bool on) {
  RECT part;
  WORD s = State(h, k);
  SetState(h, k, on ? WORD(s | kPressed) : WORD(s & ~kPressed), PressPart(h, k, &part));
}

bool Inside(HWND h, LPARAM lParam) {
  RECT rc;
  GetClientRect(h, &rc);
  // While the mouse is captured, coordinates can be negative, so the words are sign-extended:
  // 0xFFFB is -5.
  POINT pt{int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))};
  return PtInRect(&rc, pt);
}

// Mouse, space key, focus: shared by the three kinds. Answers true when handled.
bool Input(HWND h, Kind k, UINT msg, WPARAM wParam, LPARAM lParam) {
  Words w = WordsOf(k);
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (k == Kind::Radio && (State(h, k) & kRadioGrey)) return true;
      SetCapture(h);
      SetWindowWord(h, w.captured, 1);
      SetWindowWord(h, w.inside, 1);
      // Pressed must be set before the focus is taken: WM_SETFOCUS makes an unpressed radio button
      // act and notify, so the other order would report one click twice.
      SetPressed(h, k, true);
      if (GetFocus() != h) SetFocus(h);
      return true;
    case WM_MOUSEMOVE: {
      if (!GetWindowWord(h, w.captured)) return true;
      bool in = Inside(h, lParam);
      // Repaints only when the pointer crosses the edge. Dragging out lifts the button, dragging
      // back presses it again, and a release outside does nothing more.
      if (in != bool(GetWindowWord(h, w.inside))) {
        SetWindowWord(h, w.inside, in);
        SetPressed(h, k, in);
      }
      return true;
    }
    case WM_LBUTTONUP: {
      if (!GetWindowWord(h, w.captured)) return true;
      bool in = GetWindowWord(h, w.inside);
      SetWindowWord(h, w.captured, 0);
      SetWindowWord(h, w.inside, 0);
      ReleaseCapture();
      // The button is shown released before it acts and notifies. The window is checked after Act
      // because the messages sent meanwhile may have destroyed it.
      SetPressed(h, k, false);
      if (in) {
        Act(h, k);
        if (IsWindow(h)) Notify(h);
      }
      return true;
    }
    case WM_KEYDOWN:
      // Bit 30 is set when the key was already down, so auto-repeat does not press again.
      if (wParam == VK_SPACE && !(lParam & 0x40000000)) SetPressed(h, k, true);
      return true;
    case WM_KEYUP:
      if (wParam == VK_SPACE && (State(h, k) & kPressed)) {
        SetPressed(h, k, false);
        Act(h, k);
        if (IsWindow(h) && GetFocus() == h) Notify(h);
      }
      return true;
    case WM_SETFOCUS: {
      RECT part = StoredRects(h).text;
      SetState(h, k, WORD(State(h, k) | kFocused), k == Kind::Push ? nullptr : &part);
      // A radio button that gets the focus without a mouse press, as by an arrow key in a dialog,
      // selects itself and notifies. After a press this waits for the button to be released.
      if (k == Kind::Radio && !(State(h, k) & kPressed)) {
        Act(h, k);
        if (IsWindow(h)) Notify(h);
      }
      return true;
    }
    case WM_KILLFOCUS: {
      RECT part = StoredRects(h).text;
      WORD s = State(h, k) & ~kFocused;
      // A push button that loses the focus while the space key is down drops the press, so a later
      // key release does not click it.
      if (k == Kind::Push) s &= ~kPressed;
      SetState(h, k, s, k == Kind::Push ? nullptr : &part);
      return true;
    }
  }
  return false;
}

LRESULT Common(HWND h, Kind k, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      ControlCreated(h);
      return 0;
    case WM_DESTROY:
      // In a push button word 2 is the state, not a memory handle, and must not be freed.
      if (k != Kind::Push)
        if (HGLOBAL g = HGLOBAL(GetWindowWord(h, 2))) GlobalFree(g);
      ControlDestroyed(h);
      return 0;
    case WM_PAINT:
      if (k == Kind::Push) PaintWith(h, PaintPush);
      else PaintWith(h, k == Kind::Check ? PaintCheck : PaintRadio);
      return 0;
    case WM_ERASEBKGND:
      // The painters fill the background themselves, so erasing is reported as done.
      return 1;
    case BM_GETSTATE:
      return State(h, k) & kPressed;
    case BM_SETSTATE:
      SetPressed(h, k, wParam != 0);
      return 0;
  }
  if (Input(h, k, msg, wParam, lParam)) return 0;
  return DefWindowProc(h, msg, wParam, lParam);
}

}  // namespace

}  // namespace hostctl

using namespace hostctl;

PLXAPI LRESULT KPBUTTONWNDFN(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE: {
      DWORD style = GetWindowLong(h, GWL_STYLE);
      WORD s = 0;
      if (style & BS_DEFPUSHBUTTON) s |= kBtnDefault;
      if (style & WS_DISABLED) s |= kBtnDisabled;
      // Written directly, as nothing needs repainting yet; the break then lets Common finish the
      // creation.
      SetWindowWord(h, 2, s);
      break;
    }
    case WM_ENABLE:
      SetState(h, Kind::Push, wParam ? WORD(State(h, Kind::Push) & ~kBtnDisabled) : WORD(State(h, Kind::Push) | kBtnDisabled));
      return 0;
    case WM_GETDLGCODE:
      // The dialog manager uses this answer to move the default button, which it does through
      // BM_SETSTYLE. Both work on the state bit, not on the window style.
      return DLGC_BUTTON | ((State(h, Kind::Push) & kBtnDefault) ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    case BM_SETSTYLE:
      SetState(h, Kind::Push, wParam == 1 ? WORD(State(h, Kind::Push) | kBtnDefault) : WORD(State(h, Kind::Push) & ~kBtnDefault));
      return 0;
  }
  return Common(h, Kind::Push, msg, wParam, lParam);
}

PLXAPI LRESULT KPCHECKBOXWNDFN(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  const Kind k = Kind::Check;
  switch (msg) {
    case WM_CREATE:
      if (GetWindowLong(h, GWL_STYLE) & WS_DISABLED) SetWindowWord(h, 0, kCheckGrey);
      break;
    case WM_ENABLE:
      SetState(h, k, wParam ? WORD(State(h, k) & ~kCheckGrey) : WORD(State(h, k) | kCheckGrey));
      return 0;
    case WM_GETDLGCODE:
      return DLGC_BUTTON;
    case WM_SETFONT:
      // The handle is only stored, for the next paint; the control neither repaints here nor
      // deletes the font.
      SetWindowWord(h, 4, WORD(wParam));
      return 0;
    case BM_GETCHECK:
      return (State(h, k) & kCheckChecked) ? 1 : 0;
    case BM_SETCHECK: {
      RECT part = StoredRects(h).image;
      WORD s = State(h, k);
      if (wParam == 0) SetState(h, k, WORD(s & ~kCheckChecked), &part);
      else if (wParam == 1) SetState(h, k, WORD(s | kCheckChecked), &part);
      else if (wParam == 2 && IsThreeState(h)) SetState(h, k, WORD(s | kCheckGrey));
      return 0;
    }
  }
  return Common(h, k, msg, wParam, lParam);
}

PLXAPI LRESULT KPRADIOBUTTONWNDFN(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  const Kind k = Kind::Radio;
  switch (msg) {
    case WM_ENABLE:
      SetState(h, k, wParam ? WORD(State(h, k) & ~kRadioGrey) : WORD(State(h, k) | kRadioGrey));
      return 0;
    case WM_GETDLGCODE:
      return DLGC_RADIOBUTTON;
    case WM_SETFONT:
      SetWindowWord(h, 4, WORD(wParam));
      return 0;
    case BM_GETCHECK:
      return (State(h, k) & kRadioChecked) ? 1 : 0;
    case BM_SETCHECK: {
      WORD s = State(h, k);
      if (wParam == 0) {
        SetState(h, k, WORD(s & ~(kRadioChecked | kRadioGrey)));
      } else if (wParam == 1) {
        SetState(h, k, WORD((s & ~kRadioGrey) | kRadioChecked));
        // The checked button becomes the group's tab stop, so Tab enters the group there.
        SetWindowLong(h, GWL_STYLE, GetWindowLong(h, GWL_STYLE) | WS_TABSTOP);
        HWND dlg = GetParent(h);
        if (TypeOf(h) == BS_AUTORADIOBUTTON && dlg) {
          HWND other = GetNextDlgGroupItem(dlg, h, FALSE);
          // Walks the group until it comes back to this button; the guard bounds the walk if it
          // never does. Checking B in a group A, B, C clears C, then A. The others are sent 0,
          // which starts no walk of its own, so this does not recurse.
          for (int guard = 0; other && other != h && guard < 1000; ++guard) {
            if (ClassEndsWith(other, "KWRadioButton")) {
              SendMessage(other, BM_SETCHECK, 0, 0);
              SetWindowLong(other, GWL_STYLE, GetWindowLong(other, GWL_STYLE) & ~WS_TABSTOP);
            }
            other = GetNextDlgGroupItem(dlg, other, FALSE);
          }
        }
      } else if (wParam == 2) {
        SetState(h, k, WORD(s | kRadioGrey));
      }
      return 0;
    }
  }
  return Common(h, k, msg, wParam, lParam);
}
