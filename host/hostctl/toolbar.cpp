// "KWToolBar": a floating palette of owner-drawn tools laid out over a grid of cells; a tool
// larger than one cell covers the cells under it.
#include "internal.h"

using namespace hostctl;

namespace {

// Draws a grid of tools whose bitmaps come from the owner window, and turns clicks into selections
// reported back to it. The creating call stores the grid's measures as window properties. Each
// paint asks the owner for the tools one after another and records their rectangles in a global
// block and their number in NUMBMS. Hit testing and partial repaints read that record, so a click
// finds no tool until the bar has painted once. Window word 0 holds the selected tool.
constexpr WORD kNoTool = 256;
constexpr int kMaxTools = 255;

struct Layout {
  int border, cellW, cellH, cols, rows;
};

// Undoes the byte packing of KPCREATETOOLBAR: cells of 10 x 10 are stored as 2570, giving 2570 >>
// 8 = 10 and 2570 & 0xFF = 10. Missing properties read as 0, which yields a grid without cells.
Layout LayoutOf(HWND h) {
  WORD unit = WORD(GetProp(h, "UNIT")), size = WORD(GetProp(h, "SIZE"));
  return Layout{int(WORD(GetProp(h, "BORDER"))), unit >> 8, unit & 0xFF, size >> 8, size & 0xFF};
}

// The stored tool rectangles (16-bit left, top, right, bottom).
struct ToolRect {
  int16_t left, top, right, bottom;
};
// 255 rectangles of 8 bytes fill exactly the 2040 bytes that WM_CREATE allocates; the two numbers
// must change together.
static_assert(sizeof(ToolRect) * kMaxTools == 2040);

// Null when the window has no block. Each successful lock needs an UnlockTools.
ToolRect* LockTools(HWND h) {
  HGLOBAL g = HGLOBAL(GetProp(h, "TOOLBITS"));
  return g ? static_cast<ToolRect*>(GlobalLock(g)) : nullptr;
}
void UnlockTools(HWND h) { GlobalUnlock(HGLOBAL(GetProp(h, "TOOLBITS"))); }

RECT ToRect(const ToolRect& t) { return RECT{t.left, t.top, t.right, t.bottom}; }

void LayOutTools(HWND h, HDC dc) {
  HWND owner = GetWindow(h, GW_OWNER);
  Layout l = LayoutOf(h);
  RECT rc;
  GetClientRect(h, &rc);
  FillRect(dc, &rc, DefaultBrush(kToolBorder));
  RECT inner{l.border, l.border, rc.right - l.border, rc.bottom - l.border};
  FillRect(dc, &inner, DefaultBrush(kToolGrid));
  ToolRect* tools = LockTools(h);
  if (!tools) return;
  int selected = GetWindowWord(h, 0), t = 0, cells = l.cols * l.rows;
  for (int c = 0; c < cells && t < kMaxTools; ++c) {
    KPSETCTLBITMAP(h, 0);
    // The high byte of the state is the tool, bit 0 its selection: selected tool 2 is asked for as
    // 513.
    Asked a = AskAttr(owner, h, KWATTR_TOOL, WORD(t * 256 + (t == selected ? 1 : 0)), false);
    // The owner may destroy the bar while answering. WM_DESTROY has then freed the block behind
    // tools, so it is not even unlocked.
    if (!IsWindow(h)) return;
    if (!a.bitmap) continue;  // the same tool is asked for again at the next cell
    auto cellPoint = [&](int cell) {
      return POINT{l.border + 1 + (cell % l.cols) * (l.cellW + 1), l.border + 1 + (cell / l.cols) * (l.cellH + 1)};
    };
    // Only a cell's top left corner is tested. With border 2 and 10 x 10 cells, a 21-pixel bitmap
    // in cell 1 spans x 14 to 36. Cell 2 at 25 is covered, while cell 3 at 36 is free because
    // PtInRect leaves out the right edge.
    auto covered = [&](POINT p) {
      for (int i = 0; i < t; ++i) {
        RECT r = ToRect(tools[i]);
        if (PtInRect(&r, p)) return true;
      }
      return false;
    };
    while (c < cells && covered(cellPoint(c))) ++c;
    if (c >= cells) break;
    POINT p = cellPoint(c);
    SIZE s = BitmapSize(a.bitmap);
    tools[t] = ToolRect{int16_t(p.x), int16_t(p.y), int16_t(p.x + s.cx + 1), int16_t(p.y + s.cy + 1)};
    DrawBitmap(dc, a.bitmap, p.x, p.y);
    ++t;
  }
  UnlockTools(h);
  SetProp(h, "NUMBMS", HANDLE(t));
}

void Paint(HWND h) {
  SendMessage(h, WM_NCACTIVATE, 1, 0);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT rc;
  GetClientRect(h, &rc);
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP off = CreateCompatibleBitmap(dc, rc.right, rc.bottom);
  HGDIOBJ old = SelectObject(mem, off);
  LayOutTools(h, mem);
  if (IsWindow(h)) BitBlt(dc, 0, 0, rc.right, rc.bottom, mem, 0, 0, SRCCOPY);
  SelectObject(mem, old);
  DeleteObject(off);
  DeleteDC(mem);
  if (IsWindow(h)) EndPaint(h, &ps);
}

// The range check also drops kNoTool, since 256 is above any possible count.
void InvalidateTool(HWND h, int t) {
  int count = int(WORD(GetProp(h, "NUMBMS")));
  if (t < 0 || t >= count) return;
  if (ToolRect* tools = LockTools(h)) {
    RECT r = ToRect(tools[t]);
    UnlockTools(h);
    InvalidateRect(h, &r, FALSE);
  }
}

void Select(HWND h, int t) {
  // The old tool must be invalidated before the window word is overwritten, or its highlight would
  // stay on screen.
  InvalidateTool(h, GetWindowWord(h, 0));
  SetWindowWord(h, 0, WORD(t));
  InvalidateTool(h, t);
}

}  // namespace

PLXAPI LRESULT KPTOOLBARWNDFN(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      ControlCreated(h);
      SetWindowWord(h, 0, kNoTool);
      if (HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE | GMEM_ZEROINIT, 2040)) SetProp(h, "TOOLBITS", g);
      SetProp(h, "NUMBMS", 0);
      return 0;
    case WM_DESTROY:
      if (HGLOBAL g = HGLOBAL(RemoveProp(h, "TOOLBITS"))) GlobalFree(g);
      for (const char* p : {"NUMBMS", "BORDER", "UNIT", "SIZE"}) RemoveProp(h, p);
      ControlDestroyed(h);
      return 0;
    case WM_PAINT:
      Paint(h);
      return 0;
    // LayOutTools fills the whole client area, so nothing needs erasing first.
    case WM_ERASEBKGND:
      return 1;
    case WM_NCACTIVATE:
      return DefWindowProc(h, msg, 1, lParam);
    case KWM_SETPOS:
      // A zero wParam clears the selection; otherwise the low word of lParam is the tool.
      Select(h, wParam ? int(WORD(lParam)) : kNoTool);
      return 1;
    case KWM_GETPOS:
      return GetWindowWord(h, 0);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      BringWindowToTop(h);
      POINT pt{int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))};
      int count = int(WORD(GetProp(h, "NUMBMS"))), hit = -1;
      if (ToolRect* tools = LockTools(h)) {
        for (int i = 0; i < count && hit < 0; ++i) {
          RECT r = ToRect(tools[i]);
          if (PtInRect(&r, pt)) hit = i;
        }
        UnlockTools(h);
      }
      if (hit >= 0) {
        Select(h, hit);
        // Sent after Select, so an owner that asks KWM_GETPOS in its handler gets the new tool.
        SendMessage(GetWindow(h, GW_OWNER), KWM_GETRANGE, h, hit);
        if (!IsWindow(h)) return 0;
      }
      break;
    }
  }
  return DefWindowProc(h, msg, wParam, lParam);
}

PLXAPI HWND KPCREATETOOLBAR(HINSTANCE instance, HWND owner, DWORD style, int x, int y, int cellWidth, int cellHeight,
                            int columns, int rows, int border, LPCSTR title) {
  // Each cell takes one extra pixel for its grid line, and one more closes the grid: 4 columns of
  // 10 with border 2 give 4 * 11 + 4 + 1 = 49.
  RECT rc{0, 0, columns * (cellWidth + 1) + 2 * border + 1, rows * (cellHeight + 1) + 2 * border + 1};
  AdjustWindowRect(&rc, style, FALSE);
  HWND h = CreateWindow("KWToolBar", title, style, x, y, rc.right - rc.left, rc.bottom - rc.top, owner, 0, instance,
                        nullptr);
  if (!h) return 0;
  SetProp(h, "BORDER", HANDLE(border));
  // Each measure is kept in one byte, so cell sizes and grid counts must stay within 255.
  SetProp(h, "UNIT", HANDLE((cellWidth & 0xFF) * 256 + (cellHeight & 0xFF)));
  SetProp(h, "SIZE", HANDLE((columns & 0xFF) * 256 + (rows & 0xFF)));
  return h;
}
