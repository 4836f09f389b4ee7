// Printing: the sheet (or the selection) laid out in twips with the print font, its columns cut
// into strips that fit the page width and its rows into pages, with headings and gridlines;
// every page goes to the view, whose answer says go on, the same page again, or stop.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <utils.h>

#include "sheetview.h"

WORD g_ssPrintOptions = SSPO_GRIDLINES | SSPO_HEADINGS;

namespace {

constexpr int kMaxStrip = 50;
// More pages than this is a damaged sheet, not a print anyone asked for.
constexpr size_t kMaxPages = 10000;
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

  // Positions r1..r2 and c1..c2 (copy positions when listed); true when stopped, or refused
  // for needing more than kMaxPages pages.
  bool Range(DWORD r1, DWORD r2, WORD c1, WORD c2);

 private:
  // A page to print: its band of rows and strip of columns, counted from the range's first.
  using Page = std::pair<DWORD, DWORD>;
  // The first column of each strip of C0..C1 that fits width: at least one column, at most 50.
  std::vector<WORD> Strips(WORD C0, WORD C1, LONG width) const;
  // The rows a page holds from y on: the last leaves room for one more row above bottom.
  DWORD RowsFrom(LONG y, LONG bottom) const;
  // The pages of the range that hold a cell, in print order; past kMaxPages they are not all.
  std::vector<Page> Pages(DWORD R0, DWORD R1, WORD C0, WORD C1, const std::vector<WORD>& strips,
                          DWORD firstRows, DWORD rows) const;
  // Draws rows r0..r1 of columns c0..c1 from T down; the edges named are the range's own
  // (thick). Answers the bottom.
  LONG DrawPage(DWORD r0, DWORD r1, WORD c0, WORD c1, LONG T, bool top, bool right, bool bottom, bool left);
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
  auto measure = [this](const std::string& t) {
    return LONG(LOWORD(GetTextExtent(dc_, t.data(), int(std::min<size_t>(t.size(), 0x7FFF)))));
  };
  // A number is printed as it fits its column, inside its box; a text runs over the empty
  // columns beside it only.
  const bool number = src.kind == CHCELL_DATA;
  if (number) src.text = SsFitCell(ss_, &src.cell, w, measure);
  const int len = int(std::min<size_t>(src.text.size(), 0x7FFF));
  const LONG width = measure(src.text);
  if (src.align == CHALIGN_RIGHT) x += w - width;
  else if (src.align == CHALIGN_CENTER) x += (w - width) / 2;
  int first = k, last = k;
  if (!number) {
    while (first > 0 && (flags_[first - 1] & 1)) first--;
    while (last + 1 < n_ && (flags_[last + 1] & 1)) last++;
  }
  // Text running over an empty neighbour breaks the gridline between them on this row.
  for (int j = k; j > first && x <= x_[j] && !(flags_[j - 1] & 2); j--) flags_[j - 1] |= 2;
  for (int j = k; j < last && j < kMaxStrip - 1 && x + width >= x_[j + 1]; j++) flags_[j] |= 2;
  const RECT box{int(x_[first]), int(-top), int(x_[last + 1]), int(-(top + r_))};
  ExtTextOut(dc_, int(x), int(-(top + g_ / 2)), ETO_CLIPPED, &box, src.text.data(), UINT(len), nullptr);
}

std::vector<WORD> SheetPrinter::Strips(WORD C0, WORD C1, LONG width) const {
  std::vector<WORD> starts;
  for (DWORD c = C0; c <= C1;) {
    starts.push_back(WORD(c));
    LONG x = 0;
    for (int n = 0; c <= C1; n++, c++) {
      const LONG next = x + Width(Col(WORD(c))) + 180;
      if (n > 0 && (n == kMaxStrip || next > width)) break;
      x = next;
    }
  }
  return starts;
}

DWORD SheetPrinter::RowsFrom(LONG y, LONG bottom) const {
  DWORD n = 1;
  for (; y + 2 * r_ < bottom; y += r_) n++;
  return n;
}

std::vector<SheetPrinter::Page> SheetPrinter::Pages(DWORD R0, DWORD R1, WORD C0, WORD C1,
                                                     const std::vector<WORD>& strips, DWORD firstRows,
                                                     DWORD rows) const {
  // Counted past the limit by one at most: that is enough to refuse the print.
  std::set<Page> pages;
  std::vector<DWORD> rp, cp;
  SsForEachCell(ss_, [&](DWORD row, WORD col) {
    if (pages.size() > kMaxPages) return;
    rp.assign(1, row);
    cp.assign(1, col);
    if (listed_) {
      SsListPositions(ss_, true, row, &rp);
      SsListPositions(ss_, false, col, &cp);
    }
    for (DWORD r : rp) {
      if (r < R0 || r > R1) continue;
      const DWORD band = r - R0 < firstRows ? 0 : 1 + (r - R0 - firstRows) / rows;
      for (DWORD c : cp) {
        if (c < C0 || c > C1) continue;
        const DWORD strip = DWORD(std::upper_bound(strips.begin(), strips.end(), c) - strips.begin() - 1);
        pages.insert({band, strip});
      }
    }
  });
  return std::vector<Page>(pages.begin(), pages.end());
}

LONG SheetPrinter::DrawPage(DWORD r0, DWORD r1, WORD c0, WORD c1, LONG T, bool top, bool right, bool bottom,
                            bool left) {
  const LONG pageLeft = pi_->page[0];
  const LONG h = headings_ ? a_ * 15 / 2 : 0;
  n_ = int(c1 - c0 + 1);
  x_[0] = 0;
  for (int k = 0; k < n_; k++) x_[k + 1] = x_[k] + Width(Col(WORD(c0 + k))) + 180;
  for (int k = 0; k <= n_; k++) x_[k] += pageLeft + h;
  std::memset(flags_, 0, sizeof flags_);
  LONG y = T, y0 = T;
  if (headings_) {
    char text[40];
    for (int k = 0; k < n_; k++) {
      SSGETHEADING(ss_, Col(WORD(c0 + k)), text, sizeof text);
      Heading(text, x_[k], x_[k + 1], y, y + r_);
    }
    y += r_;
    Line(kThin, pageLeft, y, x_[n_], y);
  }
  for (DWORD row = r0;; row++) {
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
    const bool endsPage = row >= r1;
    const LONG rowTop = y;
    y += r_;
    if (!endsPage) Line(kThin, pageLeft, y, x_[n_], y);
    bool interrupted = false;
    for (int j = 1; j < n_; j++) interrupted |= (flags_[j - 1] & 2) != 0;
    if (interrupted || endsPage) {
      for (int j = 1; j < n_; j++) {
        const LONG end = (flags_[j - 1] & 2) ? rowTop : y;
        if (end > y0) Line(kThin, x_[j], y0, x_[j], end);
      }
      y0 = y;
    }
    if (endsPage) break;
    std::memset(flags_, 0, sizeof flags_);
  }
  Line(top ? kThick : kThin, pageLeft, T, x_[n_], T);
  Line(right ? kThick : kThin, x_[n_], T, x_[n_], y);
  Line(bottom ? kThick : kThin, pageLeft, y, x_[n_], y);
  Line(left ? kThick : kThin, pageLeft, T, pageLeft, y);
  if (headings_) Line(kThin, x_[0], T, x_[0], y);
  return y;
}

bool SheetPrinter::Range(DWORD R0, DWORD R1, WORD C0, WORD C1) {
  const LONG pageTop = pi_->page[1];
  const LONG pageWidth = LONG(WORD(pi_->page[2] - pi_->page[0])), pageBottom = pi_->page[3];
  HWND view = GetParent(ss_->header.display);
  Prepare();
  const LONG h = headings_ ? a_ * 15 / 2 : 0;
  const LONG head = headings_ ? r_ : 0;
  const LONG firstTop = pageTop + LONG(pi_->reservedAbove);
  // Columns cut into strips that fit the page width, rows into bands that fit a page (the first
  // below the height the host keeps above it); a page is a strip of a band, and only pages that
  // hold a cell are printed, band by band, so a sheet stretched by a far cell prints its cells,
  // not its whole extent.
  const std::vector<WORD> strips = Strips(C0, C1, pageWidth - h);
  const DWORD firstRows = RowsFrom(firstTop + head, pageBottom), rows = RowsFrom(pageTop + head, pageBottom);
  std::vector<Page> pages = Pages(R0, R1, C0, C1, strips, firstRows, rows);
  if (pages.size() > kMaxPages) return true;
  // A sheet or selection without cells still prints its first page.
  if (pages.empty()) pages.push_back({0, 0});
  for (size_t i = 0; i < pages.size();) {
    const auto [band, strip] = pages[i];
    const DWORD r0 = band == 0 ? R0 : R0 + firstRows + (band - 1) * rows;
    const DWORD r1 = DWORD(std::min<uint64_t>(R1, uint64_t(r0) + (band == 0 ? firstRows : rows) - 1));
    const WORD c0 = strips[strip];
    const WORD c1 = strip + 1 < strips.size() ? WORD(strips[strip + 1] - 1) : C1;
    const bool last = i + 1 == pages.size();
    const LONG y = DrawPage(r0, r1, c0, c1, band == 0 ? firstTop : pageTop, band == 0, c1 == C1, r1 == R1, c0 == C0);
    if (last) pi_->lastPageUsed = WORD(std::clamp<LONG>(y - pageTop + 1, 0, 0xFFFF));
    const LRESULT reply = SendMessage(view, PLXVW_PRINTPAGE, last ? 1 : 0, reinterpret_cast<LPARAM>(pi_));
    if (reply < 0) return true;
    if (reply > 0) {
      if (last) return false;
      i++;  // else the same page again, for the next band of the printer
    }
    Prepare();
  }
  return false;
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
