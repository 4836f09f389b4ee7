// Excel 2.x to 4.0 worksheets: {type, length, body} records, one sheet per file, cells in row
// order. Formats come from the font and XF records read at open; cells are found by scanning
// records from the saved stream position and handed out by the common sheet walk.
#include "rdxl.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "sheet.h"

namespace {

const VWFORMATENTRY kFormats[] = {
    {FIID_EXCEL2, VWKIND_SHEET, "Microsoft Excel"},
    {FIID_EXCEL3, VWKIND_SHEET, "Microsoft Excel 3"},
    {FIID_EXCEL4, VWKIND_SHEET, "Microsoft Excel 4"},
};
constexpr int kFormatCount = sizeof kFormats / sizeof kFormats[0];

// 1904 system: serial 0 is 1 January 1904 (no 29 February 1900 to step over).
constexpr int32_t kDateBase1904 = 2416481L;

using Header = SheetRecordHeader;

int Byte(RDXLPROC* p) { return RecGetByte(&p->rec); }
uint16_t Word(RDXLPROC* p) { return RECGETWORD(&p->rec); }
int32_t Tell(RDXLPROC* p) { return RECTELL(&p->rec); }
void SeekTo(RDXLPROC* p, int32_t pos) { RECSEEK(&p->rec, pos, 0); }
void Skip(RDXLPROC* p, int32_t n) {
  if (n > 0) RECSEEK(&p->rec, n, 1);
}

Header ReadHeader(RDXLPROC* p) { return SheetReadRecordHeader(&p->rec); }

bool IsCellType(int32_t t) {
  return (t >= 1 && t <= 6) || t == 0x201 || (t >= 0x203 && t <= 0x206) || t == 0x27E ||
         t == 0x406;
}

// Row and column words come first in every cell record.
constexpr int kCellHead = 4;

// ---- Open -----------------------------------------------------------------------------------

// A FORMAT record: version 4 names its index, the earlier ones number the records in order.
// Answers the bytes read.
int32_t ReadFormat(RDXLPROC* p, const Header& h) {
  int32_t used = 0;
  int index = p->formatCount;
  if (h.type == 0x41E) {
    if (h.length < 2) return 0;
    index = Word(p), used = 2;
  }
  p->formatCount++;
  if (used >= h.length) return used;
  int n = std::min<int32_t>(Byte(p), h.length - used - 1);
  used++;
  char text[256];
  int k = 0;
  for (; k < n; ++k) {
    int b = Byte(p);
    if (b < 0) break;
    text[k] = b ? static_cast<char>(b) : ' ';
  }
  text[k] = 0;
  used += k;
  if (index >= 0 && index < 256) {
    SheetParseUserFormat(text, &p->formats[index]);
    p->formatRead[index] = p->formats[index].readable;
  }
  return used;
}

int16_t XlStreamOpen(HFILE file, int16_t formatId, LPCSTR, VWOPENINFO* info, HPROC proc) {
  RDXLPROC* p = VwProc<RDXLPROC>(proc);
  if (!p) return VWERR_NOMEMORY;
  if (info && formatId != FIID_EXCEL2 && formatId != FIID_EXCEL3 && formatId != FIID_EXCEL4)
    return VWERR_BADFILE;
  std::memset(&p->spot, 0, sizeof p->spot);
  std::memset(&p->rec, 0, sizeof p->rec);
  p->rec.handle = static_cast<int16_t>(file);
  p->rec.blockSize = RECBUFSIZE;
  p->xfCount = p->fontCount = 0;
  std::memset(p->xf, 0, sizeof p->xf);
  std::memset(p->fonts, 0, sizeof p->fonts);
  p->version = 0;
  p->refStyle = 1;
  p->defaultWidth = 9;
  p->date1904 = 0;
  p->widthPos = -1;
  p->lastColumn = -1;
  p->formatCount = 0;
  std::memset(p->formatRead, 0, sizeof p->formatRead);
  for (;;) {
    Header h = ReadHeader(p);
    if (h.type == -1) return VWERR_BADFILE;
    int32_t used = 0;
    switch (h.type) {
      case 9:
      case 0x209:
      case 0x409: {
        p->version = h.type == 9 ? 2 : h.type == 0x209 ? 3 : 4;
        Word(p);
        uint16_t kind = Word(p);
        used = 4;
        if (kind != 0x10) return VWERR_BADFILE;
        break;
      }
      case 0:
      case 0x200: {
        Word(p);
        uint16_t lastRow = Word(p);
        Word(p);
        uint16_t lastColumn = Word(p);
        used = 8;
        if (lastRow == 0 || lastColumn == 0) return VWERR_NODATA;
        p->lastColumn = std::min<int32_t>(lastColumn - 1, SHEET_MAXCOL);
        break;
      }
      case 0x0F: p->refStyle = Word(p), used = 2; break;
      case 0x22: p->date1904 = Word(p) != 0, used = 2; break;
      case 0x24:
      case 0x7D:
        if (p->widthPos == -1) p->widthPos = h.start;
        break;
      case 0x2F: return VWERR_PROTECTED;
      case 0x31:
      case 0x231: {
        Skip(p, 2);
        uint16_t a = Word(p) & 0x0F;
        used = 4;
        if (p->version == 2) {
          if (p->xfCount < 256) p->xf[p->xfCount++] = a;
        } else if (p->fontCount < 256) {
          p->fonts[p->fontCount++] = a;
        }
        break;
      }
      case 0x55: p->defaultWidth = Word(p), used = 2; break;
      case 0x1E:
      case 0x41E: used = ReadFormat(p, h); break;
      case 0x243:
      case 0x443: {
        int font = Byte(p), format = Byte(p);
        Skip(p, 2);
        uint16_t w = Word(p);
        used = 6;
        if (font >= 4) --font;
        uint16_t attributes = (font >= 0 && font < p->fontCount) ? p->fonts[font] : 0;
        if (p->xfCount < 256)
          p->xf[p->xfCount++] =
              static_cast<uint16_t>(((format & 0xFF) << 8) | ((w & 7) << 4) | attributes);
        break;
      }
      default:
        if (IsCellType(h.type) || h.type == 10) {
          SeekTo(p, h.start);
          if (!p->version) return VWERR_BADFILE;
          if (p->lastColumn < 0) p->lastColumn = SHEET_MAXCOL;
          p->spot.pos = h.start;
          if (info) {
            static const char* const kSuffix[] = {"2.x", "3.0", "4.0"};
            info->charset = VWCHARSET_ANSI;
            std::memset(info->name, 0, sizeof info->name);
            std::strcpy(info->name, "Microsoft Excel ");
            std::strcat(info->name, kSuffix[p->version - 2]);
          }
          return VWERR_OK;
        }
        break;
    }
    if (!p->version) return VWERR_BADFILE;
    Skip(p, h.length - used);
  }
}

// ---- Section --------------------------------------------------------------------------------

int16_t XlStreamSection(HFILE, HPROC proc) {
  RDXLPROC* p = VwProc<RDXLPROC>(proc);
  if (!p) return 0;
  VWPROCFRAME* f = &p->frame;
  SheetStartSection(f, p->date1904 ? kDateBase1904 : SHEET_DATEBASE1900,
                    p->date1904 ? 0 : SODATE_1900LEAP);
  VwSortn<SORTN_STARTCELLINFO>(f);
  int32_t saved = Tell(p);
  int c = 0;
  auto put = [&](int column, uint16_t width) {
    char heading[12] = {};
    if (p->refStyle == 0) std::snprintf(heading, sizeof heading, "%d", column + 1);
    SheetPutColumn(f, column, width, p->refStyle == 0 ? heading : nullptr);
  };
  if (p->widthPos != -1) {
    SeekTo(p, p->widthPos);
    int32_t type = p->version == 2 ? 0x24 : 0x7D;
    for (;;) {
      Header h = ReadHeader(p);
      if (h.type != type) break;
      int32_t first, last, used;
      uint16_t w;
      if (p->version == 2) {
        first = Byte(p), last = Byte(p), w = Word(p), used = 4;
      } else {
        first = Word(p), last = Word(p), w = Word(p), used = 6;
      }
      Skip(p, h.length - used);
      last = std::min(last, p->lastColumn);
      first = std::min(first, last);
      uint16_t chars = static_cast<uint16_t>((w >> 8) + ((w & 0xFF) > 0x80 ? 1 : 0));
      for (; c < first; ++c) put(c, p->defaultWidth);
      for (c = std::max(c, first); c <= last; ++c) put(c, chars);
    }
    SeekTo(p, saved);
  }
  for (; c <= p->lastColumn; ++c) put(c, p->defaultWidth);
  VwSortn<SORTN_ENDCELLINFO>(f);
  return 0;
}

// ---- Read -----------------------------------------------------------------------------------

int16_t Find(void* ctx, int first, int last, int32_t row, int column, int32_t* foundRow,
             int* foundColumn) {
  RDXLPROC* p = static_cast<RDXLPROC*>(ctx);
  if (p->spot.done) return -1;
  for (;;) {
    Header h = ReadHeader(p);
    if (h.type == -1 || h.type == 10) {
      p->spot.done = 1;
      return -1;
    }
    int32_t used = 0;
    if (IsCellType(h.type) && h.length >= kCellHead) {
      int32_t r = Word(p);
      int c = Word(p);
      used = kCellHead;
      // A cell behind the walk (out of order) can never be matched: it is dropped.
      if (c >= first && c <= last && (r > row || (r == row && c >= column))) {
        SeekTo(p, h.start);
        p->spot.cellRow = static_cast<uint16_t>(r);
        p->spot.cellColumn = static_cast<uint16_t>(c);
        *foundRow = r;
        *foundColumn = c;
        return 0;
      }
    }
    Skip(p, h.length - used);
  }
}

// Chunker alignment (0 left, 1 right, 2 centre) for an Excel code; general follows the type.
uint16_t Alignment(int code, bool text) {
  switch (code) {
    case 1: return 0;
    case 2: return 2;
    case 3: return 1;
    default: return text ? 0 : 1;
  }
}

// Reads the string record after a formula with a string result; length 0 when there is none.
uint16_t ReadStringResult(RDXLPROC* p) {
  for (;;) {
    Header h = ReadHeader(p);
    if (h.type == 0x3C || h.type == 0x36 || h.type == 0x37 || h.type == 0x21 || h.type == 0x221 ||
        h.type == 0x236) {
      Skip(p, h.length);
      continue;
    }
    if (h.type != 7 && h.type != 0x207) {
      if (h.type != -1) SeekTo(p, h.start);
      return 0;
    }
    int32_t n, used;
    if (h.type == 7 && p->version == 2) {
      n = Byte(p), used = 1;
    } else {
      n = Word(p), used = 2;
    }
    n = std::clamp<int32_t>(n, 0, h.length - used);
    uint16_t len = 0;
    for (int32_t i = 0; i < n; ++i) {
      int b = Byte(p);
      if (b < 0) break;
      if (len < 256) p->text[len++] = static_cast<char>(b);
    }
    Skip(p, h.length - used - n);
    return len;
  }
}

// Display fields for an Excel number-format index k (-1: none). Version 4 adds four currency
// formats at 5 to 8, shown fixed; the ones after them move up by four.
void MapFormat(int version, int k, CHCELL* cell) {
  struct Row {
    uint16_t display, flags, dateTime, decimals;
  };
  static const Row kRows[21] = {
      {CHDT_GENERAL, 0, 0, 0},         {CHDT_FIXED, 0, 0, 0},
      {CHDT_FIXED, 0, 0, 2},           {CHDT_FIXED, 8, 0, 0},
      {CHDT_FIXED, 8, 0, 2},           {CHDT_CURRENCY, 9, 0, 0},
      {CHDT_CURRENCY, 0x0C, 0, 0},     {CHDT_CURRENCY, 9, 0, 2},
      {CHDT_CURRENCY, 0x0C, 0, 2},     {CHDT_PERCENT, 0, 0, 0},
      {CHDT_PERCENT, 0, 0, 2},         {CHDT_EXPONENTIAL, 0, 0, 2},
      {CHDT_DATE, 0x4100, 0x21, 0x688}, {CHDT_DATE, 0x2200, 0x21, 0x650},
      {CHDT_DATE, 0x2200, 0x20, 0x50}, {CHDT_DATE, 0x2200, 0x21, 0x408},
      {CHDT_TIME, 0, 0x0A, 0x1000},    {CHDT_TIME, 0, 0x0C, 0x1000},
      {CHDT_TIME, 0, 2, 0x1000},       {CHDT_TIME, 0, 4, 0x1000},
      {CHDT_DATETIME, 0x4100, 0x23, 0x4688},
  };
  bool fixedCurrency = false;
  if (version == 4 && k >= 5 && k <= 8) fixedCurrency = true;
  else if (version == 4 && k > 8) k -= 4;
  Row r{CHDT_FIXED, 0, 0, 2};
  if (k >= 0 && k <= 20) r = kRows[k];
  if (fixedCurrency) r.display = CHDT_FIXED;
  uint16_t flags = static_cast<uint16_t>(cell->numberFlags | (cell->dateFlags << 8) | r.flags);
  cell->display = r.display;
  cell->numberFlags = static_cast<BYTE>(flags);
  cell->dateFlags = static_cast<BYTE>(flags >> 8);
  cell->dateTimeFlags = static_cast<uint16_t>(cell->dateTimeFlags | r.dateTime);
  cell->decimals = r.decimals;
}

// Formats 0 to this count less 1 are the built-in ones, which the index map shows.
int BuiltInFormats(int version) { return version == 2 ? 21 : version == 3 ? 23 : 27; }

// The file's own format for a stored index, null for a built-in or unreadable one.
const SHEETUSERFORMAT* OwnFormat(const RDXLPROC* p, int raw) {
  if (raw < BuiltInFormats(p->version) || raw >= 256 || !p->formatRead[raw]) return nullptr;
  return &p->formats[raw];
}

bool IsZero(const CHCELL& c) {
  if (c.storage == CHST_INT16 || c.storage == CHST_INT32)
    return c.value[0] == 0 && c.value[1] == 0 && c.value[2] == 0 && c.value[3] == 0;
  if (c.storage != CHST_DOUBLE) return false;
  double d;
  std::memcpy(&d, c.value, sizeof d);
  return d == 0;
}

int16_t Put(void* ctx, int32_t row, int column) {
  RDXLPROC* p = static_cast<RDXLPROC*>(ctx);
  VWPROCFRAME* f = &p->frame;
  Header h = ReadHeader(p);
  if (!IsCellType(h.type) || h.length < kCellHead) {
    SeekTo(p, h.start);
    SheetPutEmpty(f);
    return 0;
  }
  int32_t r = Word(p);
  int c = Word(p);
  if (r != row || c != column) {
    SeekTo(p, h.start);
    SheetPutEmpty(f);
    return 0;
  }
  int32_t used = kCellHead;
  int16_t format = 0;
  int raw = 0;  // the number-format index as stored
  int code = 0;
  uint16_t attributes = 0;
  if (p->version == 2) {
    Byte(p);
    int b1 = Byte(p), b2 = Byte(p);
    used += 3;
    format = static_cast<int16_t>(b1 & 0x3F);
    raw = format;
    attributes = p->xf[(b1 >> 6) & 3];
    code = b2 & 7;
    if (code == 4) code = 1;
  } else {
    uint16_t index = Word(p);
    used += 2;
    uint16_t e = index < p->xfCount ? p->xf[index] : p->xf[0];
    format = static_cast<int16_t>(e >> 8);
    raw = format;
    int base = p->version == 3 ? 12 : 16;
    if (format >= base + 2 && format <= base + 10) {
      format = static_cast<int16_t>(format - 2);
    } else if (format == base || format == base + 1) {
      format = -1;
    }
    code = (e >> 4) & 0x0F;
    attributes = e & 0x0F;
  }
  const SHEETUSERFORMAT* own = OwnFormat(p, raw);
  auto mapFormat = [&](CHCELL* cell) {
    if (own) SheetSetFlags(cell, own->display, own->flags, own->dateTime, own->order);
    else MapFormat(p->version, format, cell);
  };
  CHCELL cell = SheetCell(CHST_EMPTY);
  bool sendText = false;
  uint16_t length = 0;
  int32_t rest = h.length - used;
  switch (h.type) {
    case 1:
    case 0x201: break;
    case 2:
      if (rest >= 2) {
        cell.storage = CHST_INT16;
        SheetSetInt(&cell, Word(p));
        used += 2;
        mapFormat(&cell);
      }
      break;
    case 3:
    case 0x203:
    case 6:
    case 0x206:
    case 0x406:
      if (rest >= 8) {
        BYTE v[8];
        for (BYTE& b : v) b = static_cast<BYTE>(Byte(p));
        used += 8;
        bool formula = h.type == 6 || h.type == 0x206 || h.type == 0x406;
        if (v[6] == 0xFF && v[7] == 0xFF && (v[0] != 0 || !formula)) {
          if (v[0] > 1) {
            cell.storage = CHST_ERROR;
          } else {
            cell.storage = CHST_INT16;
            SheetSetInt(&cell, v[2]);
            cell.display = CHDT_BOOLEAN;
          }
        } else if (v[6] == 0xFF && v[7] == 0xFF) {
          Skip(p, h.length - used);
          used = h.length;
          length = ReadStringResult(p);
          sendText = true;
          if (code == 0) code = 1;
        } else {
          cell.storage = CHST_DOUBLE;
          SheetSetDouble(&cell, v);
          mapFormat(&cell);
        }
      }
      break;
    case 0x27E:
      if (rest >= 4) {
        uint32_t v = Word(p);
        v |= static_cast<uint32_t>(Word(p)) << 16;
        used += 4;
        if (v & 2) {
          cell.storage = CHST_INT16;
          SheetSetInt(&cell, static_cast<int32_t>(v) >> 2);
        } else {
          BYTE d[8] = {};
          uint32_t hi = v & ~3u;
          for (int i = 0; i < 4; ++i) d[4 + i] = static_cast<BYTE>(hi >> (8 * i));
          cell.storage = CHST_DOUBLE;
          SheetSetDouble(&cell, d);
        }
        mapFormat(&cell);
        if (v & 1) cell.numberFlags |= 0x10;
      }
      break;
    case 4:
    case 0x204: {
      int32_t n;
      if (h.type == 4) {
        n = rest >= 1 ? Byte(p) : 0, used += rest >= 1;
      } else {
        n = rest >= 2 ? Word(p) : 0, used += rest >= 2 ? 2 : 0;
      }
      n = std::clamp<int32_t>(n, 0, h.length - used);
      for (int32_t i = 0; i < n; ++i) {
        int b = Byte(p);
        if (b < 0) break;
        if (length < 256) p->text[length++] = static_cast<char>(b);
      }
      used += n;
      sendText = true;
      break;
    }
    case 5:
    case 0x205:
      if (rest >= 2) {
        int value = Byte(p), flag = Byte(p);
        used += 2;
        if (flag == 1) {
          cell.storage = CHST_ERROR;
        } else {
          cell.storage = CHST_INT16;
          SheetSetInt(&cell, value);
          cell.display = CHDT_BOOLEAN;
        }
      }
      break;
    default: break;
  }
  Skip(p, h.length - used);
  if (sendText) {
    SheetPutText(f, Alignment(code, true), attributes, p->text, length);
    return 0;
  }
  if (cell.storage == CHST_EMPTY) {
    SheetPutEmpty(f);
    return 0;
  }
  // A zero under a format whose zero section is text (an accounting dash) shows that text.
  if (own && own->zeroLiteral && IsZero(cell)) {
    SheetPutText(f, Alignment(code, false), attributes, own->zeroText,
                 static_cast<uint16_t>(std::strlen(own->zeroText)));
    return 0;
  }
  cell.alignment = Alignment(code, false);
  cell.attributes = attributes;
  VwSortn<SORTN_PUTDATACELL>(f, static_cast<const CHCELL*>(&cell));
  return 0;
}

int16_t XlStreamRead(HFILE file, HPROC proc) {
  RDXLPROC* p = VwProc<RDXLPROC>(proc);
  if (!p) return 0;
  p->rec.handle = static_cast<int16_t>(file);
  SheetWalker w{p, Find, Put, nullptr};
  return SheetWalk(&p->frame, w, &p->spot.row, false);
}

int16_t XlStreamTell(HFILE file, HPROC proc) {
  RDXLPROC* p = VwProc<RDXLPROC>(proc);
  if (p) RecStreamTell(file, &p->rec, &p->spot);
  return 0;
}

int16_t XlStreamSeek(HFILE file, HPROC proc) {
  RDXLPROC* p = VwProc<RDXLPROC>(proc);
  if (!p) return -1;
  return RecStreamSeek(file, &p->rec, &p->frame, &p->spot);
}

}  // namespace

extern "C" int16_t GETSOFORMAT(int16_t index, CHCELL* cell, HPROC proc) {
  RDXLPROC* p = VwProc<RDXLPROC>(proc);
  if (cell) MapFormat(p ? p->version : 3, index, cell);
  return 0;
}

extern const VWREADERDESC VwReaderDesc = {
    .spotSize = RDXL_SAVESIZE,
    .dynamicSize = offsetof(RDXLPROC, frame),
    .procSize = sizeof(RDXLPROC),
    .staticSize = 128,
    .filterLevel = VWFILTERLEVEL_350,
    .formats = kFormats,
    .formatCount = kFormatCount,
    .streamOpen = XlStreamOpen,
    .streamSection = XlStreamSection,
    .streamRead = XlStreamRead,
    .streamTell = XlStreamTell,
    .streamSeek = XlStreamSeek,
};
