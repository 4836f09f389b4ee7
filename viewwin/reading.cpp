// Background reading, recovery from a bail-out, the section bar and the no-file display that
// shows the status pair.
#include <cstring>

#include <background.h>
#include <utils.h>

#include "state.h"

// ---- Shared timer ---------------------------------------------------------------------------------

void VwStartTimer(PLXVIEWSTATE* vs) {
  if (vs->flags & PLXVWF_TIMER) return;
  if (g_lib.timerUsers == 0) g_lib.timerId = SetTimer(0, 0, 80, PLXVWTIMERFUNC);
  ++g_lib.timerUsers;
  vs->flags |= PLXVWF_TIMER;
}

void VwStopTimer(PLXVIEWSTATE* vs) {
  if (!(vs->flags & PLXVWF_TIMER)) return;
  vs->flags &= ~PLXVWF_TIMER;
  if (g_lib.timerUsers > 0 && --g_lib.timerUsers == 0 && g_lib.timerId) {
    KillTimer(0, g_lib.timerId);
    g_lib.timerId = 0;
  }
}

PLXAPI void PLXVWTIMERFUNC(HWND, UINT, UINT, DWORD) {
  if (!PLXBKNEEDBACKGROUND()) return;
  MSG m;
  if (PeekMessage(&m, 0, 0, 0, PM_NOREMOVE | PM_NOYIELD) && g_lib.timerSkip == 0) {
    g_lib.timerSkip = 1;
    return;
  }
  PLXBKDOBACKGROUND(0);
  g_lib.timerSkip = 0;
}

// ---- Reading ahead --------------------------------------------------------------------------------

void VwReadAheadStep(PLXVIEWSTATE* vs) {
  // A file whose first section is empty has no display (class none) but is still read.
  const bool read = vs->displayClass == PLXDC_SECTIONS || vs->displayClass == PLXDC_NONE;
  if ((vs->flags & PLXVWF_READCOMPLETE) || !read || !(vs->flags & PLXVWF_CHUNKEROPEN)) {
    PLXBKBACKGROUNDOFF(vs->view);
    return;
  }
  int16_t section = 0, isNew = 0;
  if (!_CHREADAHEAD(vs->filter, &section, &isNew)) vs->flags |= PLXVWF_READCOMPLETE;
  vs->readSection = WORD(section);
  if (isNew && !(vs->flags & PLXVWF_SECTIONTABS) && section > 0) {
    vs->flags |= PLXVWF_SECTIONTABS;
    VwLayout(vs);
  }
  if (WORD(section) == vs->displayedSection && (vs->flags & PLXVWF_DISPLAY))
    SendMessage(vs->display, PLXD_READAHEADDONE, 0, 0);
}

namespace {

struct BailStatus {
  int code;
  WORD caption, message;
};
const BailStatus kBailStatus[] = {
    {UTBAIL_NOMEMORY, PLXVWS_BAILOUT, PLXVWE_NOMEMORY},
    {UTBAIL_READERABORT, PLXVWS_BAILOUT, PLXVWE_CORRUPTFILE},
    {UTBAIL_TEMPFILE, PLXVWS_BAILOUT, PLXVWE_TEMPFULL},
    {UTBAIL_FILECHANGED, PLXVWS_BAILOUT, PLXVWE_FILECHANGED},
    {UTBAIL_GPFAULT, PLXVWS_FAULT, PLXVWE_CANNOTVIEW},
    {UTBAIL_DIVIDE, PLXVWS_FAULT, PLXVWE_NOTVIEWED},
};

}  // namespace

void VwRecover(PLXVIEWSTATE* vs, int code) {
  // The teardown itself must not bail out into nothing.
  UtRunArmed(
      [&] {
        if (vs->display) SendMessage(vs->display, PLXD_DEINITDISPLAY, 0, 0);
        vs->flags &= ~(PLXVWF_DISPLAY | PLXVWF_CANCOPY);
        VwNotifyParent(vs, PLXVN_FILECHANGED, 0);
        VwCloseFile(vs);
      },
      [&](int) { VwCloseFile(vs); });
  _UTSETCURSOR(UTCURSOR_ARROW);
  WORD caption = PLXVWS_BAILOUT, message = PLXVWE_UNKNOWN;
  for (const BailStatus& b : kBailStatus)
    if (b.code == code) {
      caption = b.caption;
      message = b.message;
    }
  VwSetStatus(vs, caption, message);
  if (vs->display) InvalidateRect(vs->display, nullptr, TRUE);
}

// ---- Section bar ----------------------------------------------------------------------------------

void VwLayoutSectionBar(PLXVIEWSTATE* vs, int width, int y0) {
  const int c = GetSystemMetrics(SM_CYHSCROLL);
  vs->prevRect = {0, y0 + 1, c, y0 + c - 2};
  vs->nextRect = {vs->prevRect.right + 1, y0 + 1, vs->prevRect.right + 1 + c, y0 + c - 2};
  vs->barFlags = WORD((vs->barFlags & (VWBAR_NEXTDOWN | VWBAR_PREVDOWN)) | VWBAR_PREV | VWBAR_NEXT);
  if (vs->nextRect.right < width) {
    vs->nameRect = {vs->nextRect.right + 1, y0 + 1, width - 2, y0 + c - 2};
    vs->barFlags |= VWBAR_NAME;
  } else {
    vs->nameRect = {};
  }
}

namespace {

void DrawRaised(HDC dc, const RECT& r, bool pressed) {
  HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  FillRect(dc, &r, face);
  DeleteObject(face);
  HPEN frame = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWFRAME));
  HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  HGDIOBJ old = SelectObject(dc, frame);
  MoveTo(dc, r.left, r.top - 1);
  LineTo(dc, r.right + 1, r.top - 1);
  MoveTo(dc, r.left, r.bottom);
  LineTo(dc, r.right + 1, r.bottom);
  if (pressed) {
    SelectObject(dc, shadow);
    MoveTo(dc, r.left, r.bottom - 1);
    LineTo(dc, r.left, r.top);
    LineTo(dc, r.right, r.top);
  } else {
    SelectObject(dc, GetStockObject(WHITE_PEN));
    MoveTo(dc, r.left, r.bottom - 1);
    LineTo(dc, r.left, r.top);
    LineTo(dc, r.right, r.top);
    SelectObject(dc, shadow);
    MoveTo(dc, r.left, r.bottom - 1);
    LineTo(dc, r.right - 1, r.bottom - 1);
    LineTo(dc, r.right - 1, r.top - 1);
    MoveTo(dc, r.left + 1, r.bottom - 2);
    LineTo(dc, r.right - 2, r.bottom - 2);
    LineTo(dc, r.right - 2, r.top);
  }
  SelectObject(dc, old);
  DeleteObject(frame);
  DeleteObject(shadow);
}

void DrawArrow(HDC dc, const RECT& r, int resource, bool pressed) {
  HBITMAP bmp = VwLoadBitmap(g_lib.instance, WORD(resource));
  if (!bmp) return;
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, bmp);
  int shift = pressed ? 1 : 0;
  int x = r.left + (r.right - r.left - 9) / 2 + shift;
  int y = r.top + (r.bottom - r.top - 9) / 2 + shift;
  BitBlt(dc, x, y, 9, 9, mem, 0, 0, SRCAND);
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(bmp);
}

bool Inside(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

void RedrawButton(PLXVIEWSTATE* vs, bool prev) {
  HDC dc = GetDC(vs->view);
  const RECT& r = prev ? vs->prevRect : vs->nextRect;
  bool down = (vs->barFlags & (prev ? VWBAR_PREVDOWN : VWBAR_NEXTDOWN)) && vs->pointerInside;
  DrawRaised(dc, r, down);
  DrawArrow(dc, r, prev ? 101 : 102, down);
  ReleaseDC(vs->view, dc);
}

}  // namespace

void VwPaintSectionBar(PLXVIEWSTATE* vs, HDC dc) {
  HGDIOBJ oldFont = SelectObject(dc, vs->barFont);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  if (vs->barFlags & VWBAR_PREV) {
    bool down = (vs->barFlags & VWBAR_PREVDOWN) && vs->pointerInside;
    DrawRaised(dc, vs->prevRect, down);
    DrawArrow(dc, vs->prevRect, 101, down);
  }
  if (vs->barFlags & VWBAR_NEXT) {
    bool down = (vs->barFlags & VWBAR_NEXTDOWN) && vs->pointerInside;
    DrawRaised(dc, vs->nextRect, down);
    DrawArrow(dc, vs->nextRect, 102, down);
  }
  if (vs->barFlags & VWBAR_NAME) {
    DrawRaised(dc, vs->nameRect, false);
    RECT r = vs->nameRect;
    DrawText(dc, vs->sectionName, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  SelectObject(dc, oldFont);
}

bool VwSectionBarMouse(PLXVIEWSTATE* vs, UINT message, int x, int y) {
  if (!(vs->flags & PLXVWF_SECTIONTABS)) return false;
  const WORD pressed = vs->barFlags & (VWBAR_PREVDOWN | VWBAR_NEXTDOWN);
  switch (message) {
    case WM_LBUTTONDOWN:
      if ((vs->barFlags & VWBAR_PREV) && Inside(vs->prevRect, x, y))
        vs->barFlags |= VWBAR_PREVDOWN;
      else if ((vs->barFlags & VWBAR_NEXT) && Inside(vs->nextRect, x, y))
        vs->barFlags |= VWBAR_NEXTDOWN;
      else
        return false;
      vs->pointerInside = 1;
      SetCapture(vs->view);
      RedrawButton(vs, (vs->barFlags & VWBAR_PREVDOWN) != 0);
      return true;
    case WM_MOUSEMOVE: {
      if (!pressed) return false;
      bool prev = (pressed & VWBAR_PREVDOWN) != 0;
      int16_t inside = Inside(prev ? vs->prevRect : vs->nextRect, x, y) ? 1 : 0;
      if (inside != vs->pointerInside) {
        vs->pointerInside = inside;
        RedrawButton(vs, prev);
      }
      return true;
    }
    case WM_LBUTTONUP: {
      if (!pressed) return false;
      bool prev = (pressed & VWBAR_PREVDOWN) != 0;
      bool inside = Inside(prev ? vs->prevRect : vs->nextRect, x, y) && vs->pointerInside;
      vs->barFlags &= ~(VWBAR_PREVDOWN | VWBAR_NEXTDOWN);
      vs->pointerInside = 0;
      ReleaseCapture();
      RedrawButton(vs, prev);
      if (inside) {
        if (prev && vs->displayedSection > 0)
          VwShowSection(vs, WORD(vs->displayedSection - 1));
        else if (!prev && vs->displayedSection + 1 <= vs->readSection)
          VwShowSection(vs, WORD(vs->displayedSection + 1));
        if (vs->barFlags & VWBAR_NAME) InvalidateRect(vs->view, &vs->nameRect, TRUE);
      }
      return true;
    }
    default:
      return false;
  }
}

// ---- The display window without an engine ----------------------------------------------------------

namespace {

// The chord of the no-file window, shared by every view: each button up, down or doubled.
enum { kUp = 0, kDown = 1, kDoubled = 2 };
int g_left = kUp, g_right = kUp;
bool g_chordArmed = false;

void NoFileChord(HWND hwnd, UINT msg) {
  switch (msg) {
    case WM_LBUTTONDOWN: g_left = kDown; break;
    case WM_LBUTTONUP: g_left = kUp; break;
    case WM_LBUTTONDBLCLK: g_left = kDoubled; break;
    case WM_RBUTTONDOWN: g_right = kDown; break;
    case WM_RBUTTONUP: g_right = kUp; break;
    case WM_RBUTTONDBLCLK: g_right = kDoubled; break;
    default: return;
  }
  if (g_left == kDoubled && g_right == kDoubled) g_chordArmed = true;
  if (g_chordArmed && g_left == kUp && g_right == kUp) {
    g_chordArmed = false;
    // Holding V, W and X as the chord completes keeps the dialog away.
    bool held = (GetKeyState('V') & 0x8000) && (GetKeyState('W') & 0x8000) && (GetKeyState('X') & 0x8000);
    if (!held) PostMessage(GetParent(hwnd), PLXVW_VIEWERINFO, 0, 0);
  }
}

// The host's no-file bitmap, centred in the client area.
bool BitmapRect(HWND hwnd, RECT* out, HBITMAP* bmpOut) {
  DWORD bmp = DWORD(SendMessage(GetParent(hwnd), PLXVW_GETNOFILEBITMAP, 0, 0));
  if (!LOWORD(bmp) || !HIWORD(bmp)) return false;
  HBITMAP h = VwLoadBitmap(HINSTANCE(HIWORD(bmp)), LOWORD(bmp));
  if (!h) return false;
  BITMAP info = {};
  GetObject(h, sizeof info, &info);
  RECT rc;
  GetClientRect(hwnd, &rc);
  out->left = (rc.right - info.bmWidth) / 2;
  out->top = (rc.bottom - info.bmHeight) / 2;
  out->right = out->left + info.bmWidth;
  out->bottom = out->top + info.bmHeight;
  if (bmpOut)
    *bmpOut = h;
  else
    DeleteObject(h);
  return true;
}

void FocusFrame(HWND hwnd, HDC dc) {
  RECT r;
  if (!BitmapRect(hwnd, &r, nullptr)) return;
  RECT f = {r.left - 3, r.top - 3, r.right + 3, r.bottom + 3};
  DrawFocusRect(dc, &f);
}

void PaintNoFile(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  DWORD status = DWORD(SendMessage(GetParent(hwnd), PLXVW_GETSTATUS, 0, 0));
  WORD caption = LOWORD(status), message = HIWORD(status);
  if (caption == PLXVWS_NOERROR || caption == 0) {
    RECT r;
    HBITMAP bmp = 0;
    if (BitmapRect(hwnd, &r, &bmp)) {
      HDC mem = CreateCompatibleDC(dc);
      HGDIOBJ old = SelectObject(mem, bmp);
      SetBkColor(dc, GetSysColor(COLOR_WINDOW));
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(mem, GetSysColor(COLOR_WINDOW));
      SetTextColor(mem, GetSysColor(COLOR_WINDOWTEXT));
      BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, mem, 0, 0, SRCCOPY);
      SelectObject(mem, old);
      DeleteDC(mem);
      DeleteObject(bmp);
      if (GetFocus() == hwnd) FocusFrame(hwnd, dc);
    }
  } else {
    char capText[81], msgText[256];
    if (LoadString(g_lib.instance, caption, capText, sizeof capText) <= 0) VwCopy(capText, "ERROR", sizeof capText);
    if (!message || LoadString(g_lib.instance, message, msgText, sizeof msgText) <= 0)
      VwCopy(msgText, message ? "error" : "", sizeof msgText);
    TEXTMETRIC tm = {};
    GetTextMetrics(dc, &tm);
    int line = tm.tmHeight + tm.tmExternalLeading;
    RECT rc;
    GetClientRect(hwnd, &rc);
    rc.top += line;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 0, 0));
    DrawText(dc, capText, -1, &rc, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
    rc.top += line + 3;
    SetTextColor(dc, RGB(0, 0, 0));
    DrawText(dc, msgText, -1, &rc, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
  }
  EndPaint(hwnd, &ps);
}

}  // namespace

PLXAPI LRESULT PLXVWNOFILEWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SIZE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      HDC dc = GetDC(hwnd);
      FocusFrame(hwnd, dc);
      ReleaseDC(hwnd, dc);
      return 0;
    }
    case WM_PAINT:
      PaintNoFile(hwnd);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
      NoFileChord(hwnd, msg);
      return 0;
    case PLXD_CREATEDISPLAY:
      return 1;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}
