// Printing: the sheet (or the selection) laid out in twips with the print font, its columns cut
// into strips that fit the page width and its rows into pages, with headings and gridlines;
// every page goes to the view, whose answer says go on, the same page again, or stop.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include <utils.h>

#include "sheetview.h"

WORD g_ssPrintOptions = SSPO_GRIDLINES | SSPO_HEADINGS;

namespace {

constexpr int kMaxStrip = 50;
constexpr int kThin = 6, kThick = 32;

class SheetPrinter {
 public:
  SheetPrinter(SSINFO* ss, PLXPRINTINFO* pi, bool listed) : ss_(ss), pi_(pi), dc_(pi->dc), listed_(listed) {
    dpiX_ = GetDeviceCaps(dc_, LOGPIXELSX);
    dpiY_ = GetDeviceCaps(dc_, LOGPIXELSY);
    grid_ = (options_ & SSPO_GRIDLINES) != 0;
    headings_ = (options_ & SSPO_HEADINGS) != 0;
    if (grid_) {
      patterns_ = pi->patternRects != 0;
      if (!patterns_) {
        thin_ = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
        if (thin_) thick_ = CreatePen(PS_SOLID, kThick, RGB(0, 0, 0));
      }
    }
  }
  ~SheetPrinter() {
    if (penSelected_) SelectObject(dc_, oldPen_);
    if (thin_) DeleteObject(thin_);
    if (thick_) DeleteObject(thick_);
  }
  SheetPrinter(const SheetPrinter&) = delete;
  SheetPrinter& operator=(const SheetPrinter&) = delete;

  // Positions r1..r2 and c1..c2 (copy positions when listed); true when stopped.
  bool Range(DWORD r1, DWORD r2, WORD c1, WORD c2);

 private:
  DWORD Row(DWORD pos) const { return listed_ ? SSLISTROW(ss_, pos) : pos; }
  WORD Col(WORD pos) const { return listed_ ? SSLISTCOLUMN(ss_, pos) : pos; }
  LONG Width(WORD col) const { return LONG(SSCOLCHARS(ss_, col)) * a_ * 3 / 2; }
  int ToDevice(LONG twips, int dpi) const { return int(int64_t(twips) * dpi / 1440); }
  void Prepare();
  void Line(int width, LONG x1, LONG y1, LONG x2, LONG y2);
  void Heading(const char* text, LONG x1, LONG x2, LONG y1, LONG y2);
  void Cell(int k, WORD col, SSCELLREF ref, LONG top);

  SSINFO* ss_;
  PLXPRINTINFO* pi_;
  HDC dc_;
  bool listed_;
  WORD options_ = g_ssPrintOptions;
  bool grid_ = false, headings_ = false, patterns_ = false;
  int dpiX_ = 300, dpiY_ = 300;
  HPEN thin_ = 0, thick_ = 0, selected_ = 0;
  HGDIOBJ oldPen_ = 0;
  bool penSelected_ = false;
  bool metrics_ = false;
  LONG a_ = 1, t_ = 1, g_ = 0, r_ = 1;
  LONG x_[kMaxStrip + 1] = {};
  BYTE flags_[kMaxStrip] = {};
  int n_ = 0;  // columns in the strip
};

void SheetPrinter::Prepare() {
  SetMapMode(dc_, MM_TWIPS);
  SetTextAlign(dc_, TA_LEFT | TA_TOP);
  SetBkMode(dc_, TRANSPARENT);
  SetTextColor(dc_, RGB(0, 0, 0));
  if (const UTFONTINFO* f = _UTGETFONTDIRECT(dc_, pi_->font.face, pi_->font.halfPoints, 0)) {
    if (f->font) SelectObject(dc_, f->font);
  }
  if (!metrics_) {
    TEXTMETRIC tm{};
    GetTextMetrics(dc_, &tm);
    a_ = std::max<LONG>(1, tm.tmAveCharWidth);
    t_ = std::max<LONG>(1, tm.tmHeight);
    g_ = t_ / 3;
    r_ = t_ + g_;
    metrics_ = true;
  }
}

void SheetPrinter::Line(int width, LONG x1, LONG y1, LONG x2, LONG y2) {
  if (!grid_) return;
  if (patterns_) {
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    const LONG half = width / 2;
    int dx = ToDevice(x1 - half, dpiX_), dy = ToDevice(y1 - half, dpiY_);
    int dw = std::max(ToDevice(x2 + half, dpiX_) - dx, std::max(1, ToDevice(width, dpiX_)));
    int dh = std::max(ToDevice(y2 + half, dpiY_) - dy, std::max(1, ToDevice(width, dpiY_)));
    DRAWPATRECT pr{};
    pr.ptPosition.x = int16_t(dx);
    pr.ptPosition.y = int16_t(dy);
    pr.ptSize.x = int16_t(dw);
    pr.ptSize.y = int16_t(dh);
    pr.wStyle = 0;
    Escape(dc_, DRAWPATTERNRECT, sizeof pr, reinterpret_cast<LPCSTR>(&pr), nullptr);
    return;
  }
  HPEN pen = width >= kThick ? thick_ : thin_;
  if (!pen) return;
  if (pen != selected_) {
    HGDIOBJ old = SelectObject(dc_, pen);
    if (!penSelected_) {
      oldPen_ = old;
      penSelected_ = true;
    }
    selected_ = pen;
  }
  MoveTo(dc_, int(x1), int(-y1));
  LineTo(dc_, int(x2), int(-y2));
}

void SheetPrinter::Heading(const char* text, LONG x1, LONG x2, LONG y1, LONG y2) {
  if (patterns_ && grid_) {
    DRAWPATRECT pr{};
    pr.ptPosition.x = int16_t(ToDevice(x1, dpiX_));
    pr.ptPosition.y = int16_t(ToDevice(y1, dpiY_));
    pr.ptSize.x = int16_t(ToDevice(x2 - x1, dpiX_));
    pr.ptSize.y = int16_t(ToDevice(y2 - y1, dpiY_));
    pr.wStyle = 2;
    pr.wPattern = 15;
    Escape(dc_, DRAWPATTERNRECT, sizeof pr, reinterpret_cast<LPCSTR>(&pr), nullptr);
  }
  if (const UTFONTINFO* f = _UTGETFONTDIRECT(dc_, pi_->font.face, pi_->font.halfPoints, 0)) {
    if (f->font) SelectObject(dc_, f->font);
  }
  const int n = int(std::strlen(text));
  const LONG width = LOWORD(GetTextExtent(dc_, text, n));
  LONG x = x1;
  if (width < x2 - x1) x += (x2 - x1 - width) / 2;
  TextOut(dc_, int(x), int(-(y1 + g_ / 2)), text, n);
}

void SheetPrinter::Cell(int k, WORD col, SSCELLREF ref, LONG top) {
  SSCELLSOURCE src;
  if (!ref || !SsReadCell(ss_, ref, &src)) return;
  if ((src.kind != CHCELL_TEXT && src.kind != CHCELL_DATA) || src.text.empty()) return;
  const LONG w = Width(col);
  LONG x = x_[k] + 90;
  const WORD attr = src.attributes;
  const int index = ((attr & CHCA_BOLD) ? 4 : 0) | ((attr & CHCA_ITALIC) ? 2 : 0) | ((attr & CHCA_UNDERLINE) ? 1 : 0);
  if (const UTFONTINFO* f = _UTGETFONTDIRECT(dc_, pi_->font.face, pi_->font.halfPoints, index)) {
    if (f->font) SelectObject(dc_, f->font);
  }
  const int len = int(std::min<size_t>(src.text.size(), 0x7FFF));
  const LONG width = LOWORD(GetTextExtent(dc_, src.text.data(), len));
  if (src.align == CHALIGN_RIGHT) x += w - width;
  else if (src.align == CHALIGN_CENTER) x += (w - width) / 2;
  // Text running over an empty neighbour breaks the gridline between them on this row.
  for (int j = k; j > 0 && x <= x_[j] && (flags_[j - 1] & 1) && !(flags_[j - 1] & 2); j--) flags_[j - 1] |= 2;
  for (int j = k; j + 1 < n_ && j < kMaxStrip - 1 && x + width >= x_[j + 1] && (flags_[j + 1] & 1); j++) flags_[j] |= 2;
  TextOut(dc_, int(x), int(-(top + g_ / 2)), src.text.data(), len);
}

bool SheetPrinter::Range(DWORD R0, DWORD R1, WORD C0, WORD C1) {
  const LONG pageLeft = pi_->page[0], pageTop = pi_->page[1];
  const LONG pageWidth = LONG(WORD(pi_->page[2] - pi_->page[0])), pageBottom = pi_->page[3];
  HWND view = GetParent(ss_->header.display);
  Prepare();
  const LONG h = headings_ ? a_ * 15 / 2 : 0;
  LONG T = pageTop + LONG(pi_->reservedAbove);
  WORD c0 = C0, c1 = C1;
  DWORD pageFirst = R0, row = R0;
  int band = 1;
  LONG y = T, y0 = T;
  for (;;) {
    if (row == pageFirst) {
      // The strip: the columns from c0 that fit the page width, at least one, at most 50.
      n_ = 0;
      x_[0] = 0;
      for (DWORD c = c0; c <= c1; c++) {
        const LONG next = x_[n_] + Width(Col(WORD(c))) + 180;
        if (n_ > 0 && (n_ == kMaxStrip || next + h > pageWidth)) {
          c1 = WORD(c - 1);
          break;
        }
        x_[++n_] = next;
      }
      for (int k = 0; k <= n_; k++) x_[k] += pageLeft + h;
      if (headings_) {
        char text[40];
        for (int k = 0; k < n_; k++) {
          SSGETHEADING(ss_, Col(WORD(c0 + k)), text, sizeof text);
          Heading(text, x_[k], x_[k + 1], y, y + r_);
        }
        y += r_;
        Line(kThin, pageLeft, y, x_[n_], y);
      }
    }
    const DWORD sheetRow = Row(row);
    SSCELLREF refs[kMaxStrip];
    for (int k = 0; k < n_; k++) {
      refs[k] = SSGETCELL(ss_, sheetRow, Col(WORD(c0 + k)));
      flags_[k] = refs[k] ? 0 : 1;
    }
    if (headings_) {
      char number[16];
      std::snprintf(number, sizeof number, "%lu", static_cast<unsigned long>(sheetRow) + 1);
      Heading(number, pageLeft, x_[0], y, y + r_);
    }
    for (int k = 0; k < n_; k++) Cell(k, Col(WORD(c0 + k)), refs[k], y);
    const bool endsPage = y + 2 * r_ >= pageBottom || row == R1;
    const LONG top = y;
    y += r_;
    if (!endsPage) Line(kThin, pageLeft, y, x_[n_], y);
    bool interrupted = false;
    for (int j = 1; j < n_; j++) interrupted |= (flags_[j - 1] & 2) != 0;
    if (interrupted || endsPage) {
      for (int j = 1; j < n_; j++) {
        const LONG bottom = (flags_[j - 1] & 2) ? top : y;
        if (bottom > y0) Line(kThin, x_[j], y0, x_[j], bottom);
      }
      y0 = y;
    }
    if (!endsPage) {
      row++;
      continue;
    }
    Line(band == 1 ? kThick : kThin, pageLeft, T, x_[n_], T);
    Line(c1 == C1 ? kThick : kThin, x_[n_], T, x_[n_], y);
    Line(row == R1 ? kThick : kThin, pageLeft, y, x_[n_], y);
    Line(c0 == C0 ? kThick : kThin, pageLeft, T, pageLeft, y);
    if (headings_) Line(kThin, x_[0], T, x_[0], y);
    const bool last = row == R1 && c1 == C1;
    if (last) pi_->lastPageUsed = WORD(std::clamp<LONG>(y - pageTop + 1, 0, 0xFFFF));
    const LRESULT reply = SendMessage(view, PLXVW_PRINTPAGE, last ? 1 : 0, reinterpret_cast<LPARAM>(pi_));
    if (reply < 0) return true;
    if (reply == 0) {
      row = pageFirst;
    } else if (c1 != C1) {
      c0 = WORD(c1 + 1);
      row = pageFirst;
    } else {
      if (last) return false;
      pageFirst = row + 1;
      row = pageFirst;
      c0 = C0;
      band++;
      T = pageTop;
    }
    Prepare();
    y = y0 = T;
    c1 = C1;
    n_ = 0;
    std::memset(flags_, 0, sizeof flags_);
  }
}

}  // namespace

LRESULT SSPRINT(SSINFO* ss, PLXPRINTINFO* pi) {
  if (!pi) return 1;
  DWORD r1 = 0, r2 = 0;
  WORD c1 = 0, c2 = 0;
  bool listed = false;
  if (pi->wholeSection) {
    HWND parent = GetParent(ss->header.display);
    while (!(ss->state & SSF_COMPLETE))
      if (!SendMessage(parent, PLXVW_READAHEAD, 0, 0)) break;
    if (ss->lastCol < 0) return 0;
    r2 = ss->lastRow;
    c2 = WORD(std::min<LONG>(ss->lastCol, 0xFFFF));
  } else {
    if (!SSSELECTEDRANGE(ss, &r1, &r2, &c1, &c2)) return 0;
    listed = true;
  }
  SheetPrinter printer(ss, pi, listed);
  const bool stopped = printer.Range(r1, r2, c1, c2);
  InvalidateRect(ss->header.display, nullptr, TRUE);
  return stopped ? 1 : 0;
}
