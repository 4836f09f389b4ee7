// Formatted text (DrawText), grayed text (GrayString) and font enumeration.
#include <strings.h>

#include <cstring>

#include "gdi/fonts.h"

namespace plx::gdi {

namespace {

// Keeps inner calls out of the trace while a composite call runs.
struct QuietTrace {
  DC* dc;
  // The state found at entry is put back, not simply true, so a quiet call inside another quiet
  // call leaves tracing off until the outer one ends.
  bool was;
  explicit QuietTrace(DC* d) : dc(d), was(d->tracing) { d->tracing = false; }
  ~QuietTrace() { dc->tracing = was; }
};

struct Line {
  std::string text;   // prefixes removed, tabs kept
  // -1 means no underline. The index counts in the stripped text, not in the string that still has
  // its prefixes.
  int underline = -1;  // index in text of the prefixed character
};

// Width of one line in logical units. With expandTabs, the pieces between tabs are measured one by
// one, and each tab moves x to the next multiple of tabWidth counted from the line's start.
int ExtentOf(HDC hdc, const std::string& s, int tabWidth, bool expandTabs) {
  if (!expandTabs || s.find('\t') == std::string::npos) return LOWORD(GetTextExtent(hdc, s.data(), int(s.size())));
  int x = 0;
  size_t start = 0;
  while (true) {
    size_t tab = s.find('\t', start);
    std::string piece = s.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
    x += LOWORD(GetTextExtent(hdc, piece.data(), int(piece.size())));
    if (tab == std::string::npos) break;
    // A tab always advances: with tabWidth 40, x = 25 goes to 40, and x = 40 goes on to 80.
    x = tabWidth > 0 ? (x / tabWidth + 1) * tabWidth : x;
    start = tab + 1;
  }
  return x;
}

// Removes '&' prefixes: "&&" is a '&', "&x" underlines x.
Line StripPrefix(const std::string& s, bool noPrefix) {
  Line l;
  if (noPrefix) {
    l.text = s;
    return l;
  }
  for (size_t i = 0; i < s.size(); ++i) {
    // A '&' that ends the string has nothing to prefix and stays as text. "Save &As" gives "Save
    // As" with underline 5; "A && B" gives "A & B" with none.
    if (s[i] == '&' && i + 1 < s.size()) {
      // The length so far is the index the next character will get. A later prefix replaces an
      // earlier one, so a line has at most one underline.
      if (s[i + 1] != '&') l.underline = int(l.text.size());
      ++i;
    }
    l.text += s[i];
  }
  return l;
}

}  // namespace

}  // namespace plx::gdi

using namespace plx::gdi;

// Works in three passes: split the text into raw lines, wrap and strip them into Line entries,
// then either measure them (DT_CALCRECT) or draw them. Returns the height of all lines, or 0 for a
// bad DC, string or rectangle.
PLXAPI int DrawText(HDC hdc, LPCSTR str, int count, RECT* rect, UINT format) {
  DC* dc = GetDC_(hdc);
  if (!dc || !str || !rect) return 0;
  if (count < 0) count = int(std::strlen(str));
  std::string text(str, size_t(count));
  if (dc->tracing) TraceLine(dc, Fmt("DrawText %d %d %d %d %u \"", rect->left, rect->top, rect->right, rect->bottom, format) + text + "\"");
  // Must follow the trace line above: from here on the measuring and drawing calls on this DC
  // would otherwise add their own lines to the trace.
  QuietTrace quiet(dc);
  TEXTMETRIC tm;
  GetTextMetrics(hdc, &tm);
  const int lineHeight = tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
  const bool expand = format & DT_EXPANDTABS;
  // With DT_TABSTOP the second byte of format holds the tab size in characters; otherwise it is 8.
  // An average width of 7 then gives stops every 56 units.
  const int tabWidth = tm.tmAveCharWidth * ((format & DT_TABSTOP) ? ((format >> 8) & 0xFF) : 8);
  const int boxWidth = rect->right - rect->left;

  // Split into lines: at line ends unless single-line, and at word breaks when asked.
  std::vector<std::string> raw;
  if (format & DT_SINGLELINE) {
    std::string s;
    // Line ends are dropped, not turned into spaces: "a\r\nb" becomes "ab".
    for (char c : text)
      if (c != '\r' && c != '\n') s += c;
    raw.push_back(s);
  } else {
    std::string cur;
    for (size_t i = 0; i < text.size(); ++i) {
      char c = text[i];
      if (c == '\r' || c == '\n') {
        raw.push_back(cur);
        cur.clear();
        // "\r\n" is one line end; without this skip it would add an empty line.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      } else {
        cur += c;
      }
    }
    raw.push_back(cur);
  }
  std::vector<Line> lines;
  for (const std::string& r : raw) {
    if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE)) {
      lines.push_back(StripPrefix(r, format & DT_NOPREFIX));
      continue;
    }
    // Greedy word wrap; a word wider than the box stays on its own line.
    size_t pos = 0;
    // The body runs at least once, so an empty raw line still gives one empty output line and
    // keeps its height.
    do {
      size_t end = pos, lastFit = std::string::npos;
      while (end <= r.size()) {
        size_t next = r.find(' ', end);
        if (next == std::string::npos) next = r.size();
        std::string cand = r.substr(pos, next - pos);
        // Candidates grow a word at a time and are measured without prefixes, as they will be
        // drawn. With a box of 50 and characters 10 wide, "aaa bb c" takes "aaa" (30), refuses
        // "aaa bb" (60) and breaks there; "bb c" (40) then fits. The first word passes whatever
        // its width, which also guarantees progress.
        if (ExtentOf(hdc, StripPrefix(cand, format & DT_NOPREFIX).text, tabWidth, expand) > boxWidth && lastFit != std::string::npos) break;
        lastFit = next;
        if (next >= r.size()) break;
        end = next + 1;
      }
      if (lastFit == std::string::npos) lastFit = r.size();
      lines.push_back(StripPrefix(r.substr(pos, lastFit - pos), format & DT_NOPREFIX));
      // The spaces at the break belong to neither line, so the next one starts at a word.
      pos = lastFit;
      while (pos < r.size() && r[pos] == ' ') ++pos;
    } while (pos < r.size());
  }
  if (lines.empty()) lines.push_back(Line{});

  const int total = lineHeight * int(lines.size());
  // Only right and bottom change, and nothing is drawn. The width is that of the widest line,
  // which can exceed the box passed in.
  if (format & DT_CALCRECT) {
    int widest = 0;
    for (const Line& l : lines) widest = PlxMax(widest, ExtentOf(hdc, l.text, tabWidth, expand));
    rect->right = rect->left + widest;
    rect->bottom = rect->top + total;
    return total;
  }

  int y = rect->top;
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER) y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
    else if (format & DT_BOTTOM) y = rect->bottom - lineHeight;
  }
  // The positions below are top-left corners, so the caller's alignment must not shift them; it is
  // put back after the last line.
  UINT savedAlign = dc->s.textAlign;
  dc->s.textAlign = TA_LEFT | TA_TOP;
  const UINT clip = (format & DT_NOCLIP) ? 0 : ETO_CLIPPED;
  for (const Line& l : lines) {
    int w = ExtentOf(hdc, l.text, tabWidth, expand);
    int x = rect->left;
    if (format & DT_CENTER) x = rect->left + (boxWidth - w) / 2;
    else if (format & DT_RIGHT) x = rect->right - w;
    // Draw piece by piece between tabs.
    int px = x;
    size_t start = 0;
    while (true) {
      size_t tab = expand ? l.text.find('\t', start) : std::string::npos;
      std::string piece = l.text.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
      ExtTextOut(hdc, px, y, clip, rect, piece.data(), UINT(piece.size()), nullptr);
      // The underline is drawn with the piece that holds its character, and its offset is measured
      // from that piece's start, since px already includes the tabs before it.
      if (l.underline >= int(start) && l.underline < int(start + piece.size())) {
        int off = LOWORD(GetTextExtent(hdc, piece.data(), l.underline - int(start)));
        int cw = LOWORD(GetTextExtent(hdc, piece.data() + (l.underline - int(start)), 1));
        HPEN pen = CreatePen(PS_SOLID, 0, dc->s.textColor);
        HGDIOBJ old = SelectObject(hdc, pen);
        // MoveToEx and LineTo move the current position, which the caller must find unchanged.
        POINT cp = dc->s.cp;
        int uy = y + tm.tmAscent + 1;
        MoveToEx(hdc, px + off, uy, nullptr);
        LineTo(hdc, px + off + cw, uy);
        dc->s.cp = cp;
        // The pen has to leave the DC before it is deleted.
        SelectObject(hdc, old);
        DeleteObject(pen);
      }
      px += LOWORD(GetTextExtent(hdc, piece.data(), int(piece.size())));
      if (tab == std::string::npos) break;
      // Stops are counted from the line's own x, not from the box or the DC origin. With x = 10,
      // px = 35 and tabWidth 40 the next piece starts at 10 + 40 = 50.
      px = x + (tabWidth > 0 ? ((px - x) / tabWidth + 1) * tabWidth : 0);
      start = tab + 1;
    }
    y += lineHeight;
  }
  dc->s.textAlign = savedAlign;
  return total;
}

// Draws the text or the callback's output in black on a white monochrome bitmap, keeps every other
// black pixel as a mask, and paints that mask on the target with the brush.
PLXAPI BOOL GrayString(HDC hdc, HBRUSH brush, GRAYSTRINGPROC proc, LPARAM data, int count, int x, int y, int cx, int cy) {
  DC* dc = GetDC_(hdc);
  if (!dc) return FALSE;
  GDI_TRACE(dc, "GrayString %d %d %d %d %d", count, x, y, cx, cy);
  QuietTrace quiet(dc);
  // With a callback, data belongs to the callback and is never read as a string here.
  const char* text = proc ? nullptr : reinterpret_cast<const char*>(data);
  if (!proc && !text) return FALSE;
  if (!proc && count <= 0) count = int(std::strlen(text));
  // A missing size can be measured only from text; with a callback the caller must give both cx
  // and cy.
  if (cx == 0 || cy == 0) {
    if (!text) return FALSE;
    DWORD ext = GetTextExtent(hdc, text, count);
    if (cx == 0) cx = LOWORD(ext);
    if (cy == 0) cy = HIWORD(ext);
  }
  // Draw into a monochrome bitmap through the same font and mapping, then take every other
  // pixel of the text through the brush.
  POINT d0 = LpToDp(dc, x, y), d1 = LpToDp(dc, x + cx, y + cy);
  // The bitmap is sized in device pixels. The absolute value covers mappings where an axis runs
  // the other way.
  int w = std::abs(d1.x - d0.x), h = std::abs(d1.y - d0.y);
  if (w <= 0 || h <= 0) return TRUE;
  HDC mem = CreateCompatibleDC(hdc);
  HBITMAP bm = CreateBitmap(w, h, 1, 1, nullptr);
  HGDIOBJ oldBm = SelectObject(mem, bm);
  HGDIOBJ oldFont = SelectObject(mem, dc->s.font);
  RECT all{0, 0, w, h};
  FillRect(mem, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
  SetBkMode(mem, TRANSPARENT);
  SetTextColor(mem, RGB(0, 0, 0));
  BOOL ok = TRUE;
  if (proc) ok = proc(mem, data, count);
  else TextOut(mem, 0, 0, text, count);
  DC* m = GetDC_(mem);
  // The smaller corner is the top left whatever the axis directions; the origin turns device
  // coordinates into surface ones.
  Mask mask = NewMask(std::min(d0.x, d1.x) + dc->originX, std::min(d0.y, d1.y) + dc->originY,
                      std::min(d0.x, d1.x) + dc->originX + w, std::min(d0.y, d1.y) + dc->originY + h);
  for (int yy = 0; yy < h; ++yy)
    for (int xx = 0; xx < w; ++xx) {
      uint32_t p;
      // Text pixels read as 0. The parity test keeps a checkerboard of them: (0,0) and (1,1) stay,
      // (1,0) and (0,1) go.
      if (ReadPixel(m, xx, yy, &p) && p == 0 && ((xx + yy) & 1) == 0) mask.Set(mask.x0 + xx, mask.y0 + yy);
    }
  Source src;
  // Without a usable brush the text colour of the target DC is used.
  if (brush && !BrushIsNull(brush)) src = BrushSource(dc, brush);
  else src.color = DevicePixel(dc, dc->s.textColor);
  PaintMask(dc, mask, src, R2_COPYPEN);
  // The old objects go back first, so that the bitmap is no longer selected when it is deleted.
  SelectObject(mem, oldFont);
  SelectObject(mem, oldBm);
  DeleteDC(mem);
  DeleteObject(bm);
  return ok;
}

// ---- Enumeration ----------------------------------------------------------------------------
namespace {

struct Classic {
  const char* name;
  BYTE pitchFamily;
  BYTE charset;
  bool raster;
};
// Faces that are listed even when no installed family has the name. The table's order is the order
// of enumeration.
const Classic kClassic[] = {
    {"Arial", VARIABLE_PITCH | FF_SWISS, ANSI_CHARSET, false},
    {"Courier", FIXED_PITCH | FF_MODERN, ANSI_CHARSET, true},
    {"Courier New", FIXED_PITCH | FF_MODERN, ANSI_CHARSET, false},
    {"Helv", VARIABLE_PITCH | FF_SWISS, ANSI_CHARSET, true},
    {"MS Sans Serif", VARIABLE_PITCH | FF_SWISS, ANSI_CHARSET, true},
    {"MS Serif", VARIABLE_PITCH | FF_ROMAN, ANSI_CHARSET, true},
    {"Symbol", VARIABLE_PITCH | FF_DECORATIVE, SYMBOL_CHARSET, false},
    {"System", VARIABLE_PITCH | FF_SWISS, ANSI_CHARSET, true},
    {"Terminal", FIXED_PITCH | FF_MODERN, OEM_CHARSET, true},
    {"Times New Roman", VARIABLE_PITCH | FF_ROMAN, ANSI_CHARSET, false},
    {"Tms Rmn", VARIABLE_PITCH | FF_ROMAN, ANSI_CHARSET, true},
};

struct Face {
  std::string name;
  BYTE pitchFamily = DEFAULT_PITCH;
  BYTE charset = ANSI_CHARSET;
  bool raster = false;
};

// The table comes first, so an installed family of the same name, in whatever case, is dropped and
// the table's pitch, charset and raster flag hold.
std::vector<Face> AllFaces() {
  std::vector<Face> out;
  for (const Classic& c : kClassic) out.push_back({c.name, c.pitchFamily, c.charset, c.raster});
  for (const std::string& f : InstalledFamilies()) {
    bool dup = false;
    for (const Face& o : out) dup |= strcasecmp(o.name.c_str(), f.c_str()) == 0;
    if (!dup) out.push_back({f, DEFAULT_PITCH, ANSI_CHARSET, false});
  }
  return out;
}

// Calls proc for each entry until it returns 0. A null or empty face lists every family once; a
// named outline face gives four styles, a named raster face six sizes.
int Enumerate(HDC hdc, LPCSTR face, FONTENUMPROC proc, LPARAM data, bool families) {
  DC* dc = GetDC_(hdc);
  if (!dc || !proc) return 0;
  std::vector<Face> faces = AllFaces();
  if (face && *face) {
    std::vector<Face> one;
    for (const Face& f : faces)
      if (strcasecmp(f.name.c_str(), face) == 0) one.push_back(f);
    faces = one;
  }
  struct Style {
    int weight;
    bool italic;
    const char* name;
  };
  const Style kStyles[] = {{FW_NORMAL, false, "Regular"}, {FW_BOLD, false, "Bold"}, {FW_NORMAL, true, "Italic"}, {FW_BOLD, true, "Bold Italic"}};
  // A raster face exists only in its fixed sizes, so a named one is listed once per size.
  const int kRasterPoints[] = {8, 10, 12, 14, 18, 24};
  const int dpi = GetDeviceCaps(hdc, LOGPIXELSY) > 0 ? GetDeviceCaps(hdc, LOGPIXELSY) : 96;
  const bool named = face && *face;
  // Returned as it is when no face matches and proc is never called.
  int result = 1;
  for (const Face& f : faces) {
    std::vector<int> heights{16};
    if (named && f.raster) {
      heights.clear();
      // Negative heights ask for character height rather than cell height. At 96 dpi, 12 points
      // give -16 and 10 points give -13.
      for (int pt : kRasterPoints) heights.push_back(-MulDiv(pt, dpi, 72));
    }
    for (int height : heights)
    for (const Style& st : kStyles) {
      // Without a face each family comes once; with one, each of its styles (a raster face
      // has only its regular style: the others are made from it).
      if ((!named || f.raster) && (st.weight != FW_NORMAL || st.italic)) continue;
      ENUMLOGFONT elf{};
      LOGFONT& lf = elf.elfLogFont;
      lf.lfHeight = int16_t(height);
      lf.lfWeight = int16_t(st.weight);
      lf.lfItalic = st.italic;
      lf.lfCharSet = f.charset;
      lf.lfPitchAndFamily = f.pitchFamily;
      lf.lfOutPrecision = f.raster ? OUT_RASTER_PRECIS : OUT_TT_PRECIS;
      // The structure starts zeroed and the last byte is never written, so a name that is too long
      // is cut but stays terminated.
      std::strncpy(lf.lfFaceName, f.name.c_str(), LF_FACESIZE - 1);
      std::string full = f.name + (std::strcmp(st.name, "Regular") ? std::string(" ") + st.name : "");
      std::strncpy(elf.elfFullName, full.c_str(), sizeof elf.elfFullName - 1);
      std::strncpy(elf.elfStyle, st.name, sizeof elf.elfStyle - 1);
      NEWTEXTMETRIC ntm{};
      ntm.tm = RealizeLogFont(dc, lf)->tm;
      // proc gets the size of the font really obtained, not the height asked for above.
      lf.lfHeight = ntm.tm.tmHeight;
      lf.lfWidth = ntm.tm.tmAveCharWidth;
      // TMPF_FIXED_PITCH is set for variable pitch fonts, despite its name, hence the crossed
      // choice. The high four bits keep the family.
      lf.lfPitchAndFamily = BYTE((ntm.tm.tmPitchAndFamily & 0xF0) | ((ntm.tm.tmPitchAndFamily & TMPF_FIXED_PITCH) ? VARIABLE_PITCH : FIXED_PITCH));
      ntm.ntmFlags = (st.italic ? NTM_ITALIC : 0) | (st.weight >= FW_BOLD ? NTM_BOLD : 0) | (!st.italic && st.weight < FW_BOLD ? NTM_REGULAR : 0);
      ntm.ntmSizeEM = 2048;
      ntm.ntmCellHeight = WORD(ntm.tm.tmHeight);
      ntm.ntmAvgWidth = WORD(ntm.tm.tmAveCharWidth);
      int type = f.raster ? RASTER_FONTTYPE : TRUETYPE_FONTTYPE;
      (void)families;
      // A 0 from proc ends the whole enumeration, not only this face; otherwise its last value is
      // the result.
      result = proc(&elf.elfLogFont, &ntm.tm, type, data);
      if (!result) return 0;
    }
  }
  return result;
}

}  // namespace

PLXAPI int EnumFonts(HDC hdc, LPCSTR face, FONTENUMPROC proc, LPARAM data) { return Enumerate(hdc, face, proc, data, false); }
PLXAPI int EnumFontFamilies(HDC hdc, LPCSTR family, FONTENUMPROC proc, LPARAM data) {
  return Enumerate(hdc, family, proc, data, true);
}

// The flags are ignored: a valid DC reports 0 as the previous flags, an invalid one gives -1.
PLXAPI DWORD SetMapperFlags(HDC hdc, DWORD) { return GetDC_(hdc) ? 0 : DWORD(-1); }
