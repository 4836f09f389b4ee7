// The RTF form of a range of cells: for the clipboard and for saving the whole sheet.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include <utils.h>

#include "sheetview.h"

namespace {

const char* FamilyWord(BYTE pitchFamily) {
  switch (pitchFamily & 0xF0) {
    case 0x10: return "roman ";
    case 0x20: return "swiss ";
    case 0x30: return "modern ";
    case 0x40: return "script ";
    case 0x50: return "decor ";
    default: return "nil ";
  }
}

void Escape(std::string* out, const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  for (unsigned char b : text) {
    if (b == '\\' || b == '{' || b == '}') {
      *out += '\\';
      *out += char(b);
    } else if (b >= 0x80) {
      *out += "\\'";
      *out += kHex[b >> 4];
      *out += kHex[b & 15];
    } else {
      *out += char(b);
    }
  }
}

std::string Number(const char* fmt, long v) {
  char b[32];
  std::snprintf(b, sizeof b, fmt, v);
  return b;
}

// A table cell's paragraph has just been reset with \pard\plain: a second \plain after \intbl
// takes some readers out of the table.
void Attributes(std::string* out, const PLXDOPTIONS& f, WORD attributes, bool plain = true) {
  if (plain) *out += "\\plain";
  *out += Number("\\f0\\fs%li ", long(f.pointSize) * 2);
  if (attributes & CHCA_BOLD) *out += "\\b ";
  if (attributes & CHCA_ITALIC) *out += "\\i ";
  if (attributes & CHCA_UNDERLINE) *out += "\\ul ";
}

// Unknown record kinds write as "Bad Type", left, plain.
bool Source(SSINFO* ss, DWORD row, WORD col, SSCELLSOURCE* src) {
  if (!SsReadCell(ss, SSGETCELL(ss, row, col), src)) return false;
  if (!src->kind) {
    src->text = "Bad Type";
    src->align = CHALIGN_LEFT;
    src->attributes = 0;
  }
  return true;
}

void TableCell(std::string* out, SSINFO* ss, const PLXDOPTIONS& f, DWORD row, WORD col) {
  SSCELLSOURCE src;
  if (!Source(ss, row, col, &src) || src.text.empty()) return;
  Attributes(out, f, src.attributes, false);
  switch (src.align) {
    case CHALIGN_LEFT:
    case CHALIGN_FILL: *out += "\\ql "; break;
    case CHALIGN_RIGHT: *out += "\\qr "; break;
    case CHALIGN_CENTER: *out += "\\qc "; break;
    default: break;
  }
  Escape(out, src.text);
}

void TabCell(std::string* out, SSINFO* ss, const PLXDOPTIONS& f, WORD layout, DWORD row, WORD col) {
  SSCELLREF ref = SSGETCELL(ss, row, col);
  SSCELLSOURCE src;
  if (!SsReadCell(ss, ref, &src)) {
    if (layout == SSLAYOUT_TABS) *out += "\\tab ";
    return;
  }
  if (!src.kind || src.text.empty()) return;
  Attributes(out, f, src.attributes);
  *out += "\\tab ";
  Escape(out, src.text);
}

void TabStop(std::string* out, SSINFO* ss, WORD layout, DWORD row, WORD col, long* x) {
  SSCELLSOURCE src;
  bool present = SsReadCell(ss, SSGETCELL(ss, row, col), &src);
  long w = SSRTFWIDTH(ss, col);
  *x += 180;
  long align = -1;
  if (!present) align = layout == SSLAYOUT_TABS ? CHALIGN_LEFT : -1;
  else if (src.kind) align = src.align;
  switch (align) {
    case CHALIGN_LEFT:
    case CHALIGN_FILL: *out += Number("\\tx%li ", *x); break;
    case CHALIGN_RIGHT: *out += "\\tqr" + Number("\\tx%li ", *x + w); break;
    case CHALIGN_CENTER: *out += "\\tqc" + Number("\\tx%li ", *x + w / 2); break;
    default: break;
  }
  *x += w;
}

}  // namespace

LONG SSRTFWIDTH(const SSINFO* ss, WORD col) {
  LONG chars = 0;
  if (ss->columnTable && LONG(col) <= ss->lastCol) {
    if (auto* c = static_cast<const CHCOLUMNINFO*>(GlobalLock(ss->columnTable))) {
      chars = c[col].width;
      GlobalUnlock(ss->columnTable);
    }
  }
  LONG w = chars * LONG(ss->twipsPerPixel) * SsClipAveWidth(ss) * 3 / 2;
  return w + (w & 1);
}

// The text is built in a string that grows with every append, so no cell can overrun; the
// block is made once, of the text's own size.
std::string SsRtfText(SSINFO* ss, DWORD r1, DWORD r2, WORD c1, WORD c2, bool listed) {
  const PLXDOPTIONS& f = g_ssOptions;
  const WORD layout = f.rtfLayout;
  const bool table = layout == SSLAYOUT_TABLE;
  auto colAt = [&](DWORD pos) { return listed ? SSLISTCOLUMN(ss, pos) : WORD(pos); };
  auto rowAt = [&](DWORD pos) { return listed ? SSLISTROW(ss, pos) : pos; };
  std::string out = "{\\rtf1\\ansi \\deff0 \r\n{\\fonttbl\\f0\\f";
  out += FamilyWord(f.textMetric.tmPitchAndFamily);
  out += std::string(f.faceName, strnlen(f.faceName, sizeof f.faceName));
  out += ";}\r\n";
  // Each table row carries its own definition and each cell its own paragraph reset, as RTF
  // readers expect of a table: a definition written once leaves the later rows undefined.
  std::string rowDef;
  if (table) {
    rowDef = "\\trowd \\trgaph108 \\trleft-108 \r\n";
    long edge = 0;
    for (DWORD c = c1; c <= c2; c++) {
      edge += SSRTFWIDTH(ss, colAt(c));
      rowDef += Number("\\cellx%li", edge);
    }
    rowDef += "\r\n";
  } else {
    out += "\\par \r\n";
  }
  size_t lastDef = std::string::npos, lastDefLength = 0;
  for (uint64_t r = r1; r <= r2; r++) {
    DWORD row = rowAt(DWORD(r));
    if (!table) {
      size_t start = out.size();
      long x = 0;
      out += "\\pard ";
      for (DWORD c = c1; c <= c2; c++) TabStop(&out, ss, layout, row, colAt(c), &x);
      out += "{}";
      size_t length = out.size() - start;
      // A row whose stops match the last definition written reuses the stops in force.
      if (lastDef != std::string::npos && length == lastDefLength &&
          out.compare(start, length, out, lastDef, lastDefLength) == 0) {
        out.resize(start);
      } else {
        lastDef = start;
        lastDefLength = length;
      }
    }
    out += rowDef;
    for (DWORD c = c1; c <= c2; c++) {
      if (table) {
        out += "\\pard\\plain \\intbl ";
        TableCell(&out, ss, f, row, colAt(c));
        out += "\\cell \r\n";
      } else {
        TabCell(&out, ss, f, layout, row, colAt(c));
      }
    }
    out += table ? "\\row \r\n" : "\\par \r\n";
  }
  out += "\\pard\\plain}";
  return out;
}

HGLOBAL SSWRITERTF(SSINFO* ss, DWORD r1, DWORD r2, WORD c1, WORD c2, bool toClipboard) {
  std::string text = SsRtfText(ss, r1, r2, c1, c2, toClipboard);
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  if (!h) return 0;
  auto* p = static_cast<char*>(GlobalLock(h));
  if (!p) {
    GlobalFree(h);
    return 0;
  }
  std::memcpy(p, text.c_str(), text.size() + 1);
  GlobalUnlock(h);
  if (toClipboard) SetClipboardData(RegisterClipboardFormat("Rich Text Format"), h);
  return h;
}

// Answers nonzero when no file was made whole; a partial file is removed.
LRESULT SSSAVEASRTF(SSINFO* ss, LPCSTR path) {
  if (!path) return SSSAVE_CREATEFAILED;
  HWND parent = GetParent(ss->header.display);
  while (!(ss->state & SSF_COMPLETE))
    if (!SendMessage(parent, PLXVW_READAHEAD, 0, 0)) break;
  std::string text;
  if (ss->lastCol >= 0) text = SsRtfText(ss, 0, ss->lastRow, 0, WORD(ss->lastCol), false);
  else text = SsRtfText(ss, 1, 0, 1, 0, false);
  HFILE file = _lcreat(path, 0);
  if (file == HFILE_ERROR) return SSSAVE_CREATEFAILED;
  LRESULT result = SSSAVE_OK;
  const size_t kPiece = 10240;
  for (size_t at = 0; at < text.size() && result == SSSAVE_OK; at += kPiece) {
    UINT n = UINT(std::min(kPiece, text.size() - at));
    if (_lwrite(file, text.data() + at, n) != n) result = SSSAVE_WRITEFAILED;
  }
  if (_lclose(file) != 0 && result == SSSAVE_OK) result = SSSAVE_WRITEFAILED;
  if (result != SSSAVE_OK) {
    OFSTRUCT of;
    OpenFile(path, &of, OF_DELETE);
  }
  return result;
}
