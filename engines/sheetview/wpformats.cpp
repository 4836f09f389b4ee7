// The word processors' own clipboard forms of a range of cells: Ami (as a frame holding a table
// or as tabbed text), Ami 1.2, Professional Write Plus, WordStar for Windows and Legacy.
#include <cstdio>
#include <cstring>

#include "sheetview.h"

namespace {

const char kCrLf[] = "\r\n";

// The result is cut at 47 characters, so only short tags and number pairs may go through here; the
// longer table head has its own buffer.
std::string Format(const char* fmt, long a) {
  char b[48];
  std::snprintf(b, sizeof b, fmt, a);
  return b;
}
std::string Format(const char* fmt, long a, long b) {
  char s[48];
  std::snprintf(s, sizeof s, fmt, a, b);
  return s;
}

// A present cell of another kind is not the same as a missing one: the tabbed forms write nothing
// for it, but may write a TAB for a missing cell.
bool Shown(const SSCELLSOURCE& src) { return src.kind == CHCELL_DATA || src.kind == CHCELL_TEXT; }

// The name may fill its array without a NUL, so the length is bounded by the array's size.
std::string Face() { return std::string(g_ssOptions.faceName, strnlen(g_ssOptions.faceName, sizeof g_ssOptions.faceName)); }

// The block of a writer's text: as large as growing by 1024 bytes from `initial` with 256 bytes
// of reserve makes it, so a length field can tell when it has reached 64 KB.
HGLOBAL BlockOf(const std::string& text, DWORD initial, DWORD* size) {
  // From 2048, a text of 1792 characters still fits and one of 1793 takes 3072 bytes. The initial
  // size must be at least 256, or the unsigned subtraction in the loop wraps.
  DWORD n = initial;
  while (text.size() > n - 256) n += 1024;
  *size = n;
  // The zeroed reserve behind the text also serves as its closing NUL.
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, n);
  if (!h) return 0;
  auto* p = static_cast<char*>(GlobalLock(h));
  if (!p) {
    GlobalFree(h);
    return 0;
  }
  std::memcpy(p, text.data(), text.size());
  GlobalUnlock(h);
  return h;
}

HGLOBAL Place(HGLOBAL h, LPCSTR format) {
  // The clipboard must be open. Once placed, the block belongs to the system, so the handle
  // returned serves as a sign of success and must not be freed or written to; length fields have
  // to be filled in before this call.
  if (h) SetClipboardData(RegisterClipboardFormat(format), h);
  return h;
}

void AmiEscape(std::string* out, unsigned char b, bool first) {
  // Control bytes are moved into the printable range, so a TAB inside a cell becomes "<*)>" and
  // can't be taken for the TAB between columns. Likewise 0x8A becomes "</J>" and 0xE9 "<\i>". An @
  // is doubled only where the caller says it begins the text.
  if (b < 32) {
    *out += "<*";
    *out += char(b + 32);
    *out += '>';
  } else if (b == '<') {
    *out += "<<";
  } else if (b == '>') {
    *out += "<;>";
  } else if (b == '[') {
    *out += "<[>";
  } else if (b == '@' && first) {
    *out += "@@";
  } else if (b >= 128 && b < 192) {
    *out += "</";
    *out += char(b - 64);
    *out += '>';
  } else if (b >= 192) {
    *out += "<\\";
    *out += char(b - 128);
    *out += '>';
  } else {
    *out += char(b);
  }
}

// Tags that switch on the attributes of `on`, then off those of `off`.
void AmiAttrs(std::string* out, WORD on, WORD off) {
  if (on & CHCA_BOLD) *out += "<+!>";
  if (on & CHCA_ITALIC) *out += "<+\">";
  if (on & CHCA_UNDERLINE) *out += "<+#>";
  if (off & CHCA_BOLD) *out += "<-!>";
  if (off & CHCA_ITALIC) *out += "<-\">";
  if (off & CHCA_UNDERLINE) *out += "<-#>";
}

void AmiFont(std::string* out) {
  *out += Format("<:f%i, ", long(g_ssOptions.pointSize) * 20);
  *out += Face();
  *out += ",0,0,0>";
}

void AmiFrameCell(std::string* out, SSINFO* ss, DWORD row, WORD col, DWORD rowNumber, DWORD colNumber) {
  SSCELLSOURCE src;
  // Each entry carries its own row and column number, so a missing or empty cell can be left out
  // without shifting the others. Those numbers count from the start of the range, while row and
  // col are the sheet's.
  if (!SsReadCell(ss, SSGETCELL(ss, row, col), &src) || src.text.empty()) return;
  const char* align = src.align == CHALIGN_RIGHT ? " 16" : src.align == CHALIGN_CENTER ? " 24" : " 0";
  *out += "\t\t\t" + Format(" %ld %ld", long(rowNumber), long(colNumber)) + align + " 0 0 0 0 1 0 0 0 0" + kCrLf;
  if (src.align == CHALIGN_RIGHT) *out += "<+A>";
  if (src.align == CHALIGN_CENTER) *out += "<+B>";
  AmiFont(out);
  AmiAttrs(out, src.attributes, 0);
  for (size_t i = 0; i < src.text.size(); i++) AmiEscape(out, static_cast<unsigned char>(src.text[i]), i == 0);
  AmiAttrs(out, 0, src.attributes);
  *out += "<:f>\r\n\r\n>\r\n";
}

// A ruler entry "kind,place," for a column; answers whether it wrote one.
bool AmiTabStop(std::string* out, SSINFO* ss, DWORD row, WORD col, LONG* x) {
  SSCELLSOURCE src;
  bool present = SsReadCell(ss, SSGETCELL(ss, row, col), &src);
  // -1 stands for no stop. A missing cell gets a left stop only in the plain tabs layout, where
  // AmiTextCell writes a TAB for it too; the two must stay in step.
  int align = -1;
  if (!present) align = g_ssOptions.amiLayout == SSLAYOUT_TABS ? CHALIGN_LEFT : -1;
  else if (Shown(src)) align = src.align;
  const LONG w = SSRTFWIDTH(ss, col);
  *x += 180;
  // With or without a stop, x moves on by 180 plus the column's width, so later stops keep their
  // places. A centred first column of 540 has its stop at 180 + 270 = 450 and leaves x at 720.
  bool wrote = align >= 0;
  if (wrote) {
    int kind = 1;
    LONG place = *x;
    if (align == CHALIGN_RIGHT) kind = 3, place = *x + w;
    else if (align == CHALIGN_CENTER) kind = 2, place = *x + w / 2;
    *out += Format("%ld,%ld,", long(kind), long(int16_t(place)));
  }
  *x += w;
  return wrote;
}

void AmiTextCell(std::string* out, SSINFO* ss, DWORD row, WORD col) {
  SSCELLSOURCE src;
  if (!SsReadCell(ss, SSGETCELL(ss, row, col), &src)) {
    if (g_ssOptions.amiLayout == SSLAYOUT_TABS) *out += '\t';
    return;
  }
  if (!Shown(src) || src.text.empty()) return;
  AmiAttrs(out, src.attributes, 0);
  *out += '\t';
  // The text follows a TAB, so its first character never opens the paragraph and an @ needs no
  // doubling.
  for (unsigned char b : src.text) AmiEscape(out, b, false);
  AmiAttrs(out, 0, src.attributes);
}

void AmiFrame(std::string* out, SSINFO* ss, DWORD r1, DWORD r2, WORD c1, WORD c2) {
  // Counted in 32 bits, since all columns from 0 to 65535 make 65536, which a WORD can't hold.
  const DWORD n = r2 - r1 + 1, m = DWORD(c2) - c1 + 1;
  const LONG s = g_ssOptions.pointSize;
  WORD W = 0;
  // The counter is wider than c2, so the loop also ends when c2 is 65535, where a WORD would wrap
  // to 0 and go on.
  for (DWORD c = c1; c <= c2; c++) W = WORD(W + SSRTFWIDTH(ss, SSLISTCOLUMN(ss, c)));
  const DWORD H0 = n * DWORD(s) * 20;
  // Heights are in twips, 20 to a point: two rows at 10 points give 400 + 1440 = 1840. Above 12960
  // the limit replaces the whole sum.
  const DWORD H = H0 > 12960 ? 12960 : H0 + 1440;
  auto line = [&](const char* tabs, const std::string& text) { *out += tabs + text + kCrLf; };
  *out += "\x07\x04sz[frm]\r\n";
  for (const char* v : {"1", "1048772", "1440", "1440"}) line("\t", v);
  line("\t", std::to_string(DWORD(W) + 1440));
  // Summed in 64 bits, because 86 times a large row count can pass 32 bits.
  line("\t", std::to_string(uint64_t(H) + 86ull * n + 1483));
  for (const char* v : {"1", "1", "1", "1 0 0 0 0 0 0", "0", "16777215", "0"}) line("\t", v);
  line("\t", "[frmlay]");
  line("\t\t", std::to_string(H));
  line("\t\t", std::to_string(W));
  for (const char* v : {"1", "0", "0", "1", "1440", "0", "0", "2", "0", "0", "0", "0", "1", "1584", "10656", "0"}) line("\t\t", v);
  line("\t", "[tbl]");
  const WORD m16 = WORD(m);
  // A count of 65536 columns becomes 0 in 16 bits, hence the check before dividing.
  const WORD cellWidth = m16 ? WORD(WORD(W - 86 * m16 - 43) / m16) : 0;
  char head[96];
  std::snprintf(head, sizeof head, " %lu %lu %ld 86 %u 86 1 43 43", static_cast<unsigned long>(n),
                static_cast<unsigned long>(m), long(s * 20), unsigned(cellWidth));
  line("\t\t", head);
  line("\t\t", "[w]");
  for (DWORD c = c1; c <= c2; c++)
    line("\t\t\t", Format("%ld %ld 86 6 0", long(c - c1), long(WORD(SSRTFWIDTH(ss, SSLISTCOLUMN(ss, c))))));
  line("\t\t", "[e]");
  line("\t\t", "[data]");
  // The 64-bit counter lets the loop end even at the highest DWORD row. It counts places in the
  // selection; SSLISTROW turns each into a row of the sheet.
  for (uint64_t r = r1; r <= r2; r++) {
    DWORD row = SSLISTROW(ss, DWORD(r));
    for (DWORD c = c1; c <= c2; c++) AmiFrameCell(out, ss, row, SSLISTCOLUMN(ss, c), DWORD(r - r1), c - c1);
  }
  line("\t\t", "[e]");
  line("\t", "[tble]");
}

void AmiText(std::string* out, SSINFO* ss, DWORD r1, DWORD r2, WORD c1, WORD c2) {
  for (uint64_t r = r1; r <= r2; r++) {
    DWORD row = SSLISTROW(ss, DWORD(r));
    *out += "<+@><:I0,0,0,0><:R";
    // The number of stops is known only after the columns have been walked, so its place is kept
    // and the count put in afterwards: "1,180,3,900," becomes "1,2,1,180,3,900,". Without stops
    // the ruler stays empty.
    const size_t rulerAt = out->size();
    LONG x = 0;
    long k = 0;
    for (DWORD c = c1; c <= c2; c++) k += AmiTabStop(out, ss, row, SSLISTCOLUMN(ss, c), &x);
    if (k > 0) out->insert(rulerAt, Format("1,%ld,", k));
    *out += '>';
    AmiFont(out);
    for (DWORD c = c1; c <= c2; c++) AmiTextCell(out, ss, row, SSLISTCOLUMN(ss, c));
    *out += "<:f>\r\n\r\n";
  }
}

void WsAttrs(std::string* out, WORD from, WORD to) {
  // Only differences are written, so going from bold to italic gives "<FW-1><IT2>" and two bold
  // cells in a row give nothing. Other attribute bits are masked out.
  const WORD changed = (from ^ to) & (CHCA_BOLD | CHCA_ITALIC | CHCA_UNDERLINE);
  if (changed & CHCA_BOLD) *out += (to & CHCA_BOLD) ? "<FW700>" : "<FW-1>";
  if (changed & CHCA_ITALIC) *out += (to & CHCA_ITALIC) ? "<IT2>" : "<IT0>";
  if (changed & CHCA_UNDERLINE) *out += (to & CHCA_UNDERLINE) ? "<UL2>" : "<UL0>";
}

}  // namespace

std::string SsAmiText(SSINFO* ss, DWORD r1, DWORD r2, WORD c1, WORD c2, WORD kind) {
  std::string out;
  if (kind == SSAMI_AMI && g_ssOptions.amiLayout == SSLAYOUT_TABLE) {
    AmiFrame(&out, ss, r1, r2, c1, c2);
  } else {
    // The letters after the lead byte hold room for the length, 4 bytes or 2, which SSWRITEAMI
    // overwrites. The literal is split because d is a hex digit and would be read as part of the
    // \x01 escape.
    out += kind == SSAMI_PWP ? "\x01" "dwsz" : "\x01" "sz";
    AmiText(&out, ss, r1, r2, c1, c2);
  }
  out += "\r\n>\r\n>\r\n";
  return out;
}

HGLOBAL SSWRITEAMI(SSINFO* ss, DWORD r1, DWORD r2, WORD c1, WORD c2, WORD kind) {
  // Must be the same test as in SsAmiText, since it decides where the length goes: a frame has two
  // lead bytes, the tabbed text one.
  const bool frame = kind == SSAMI_AMI && g_ssOptions.amiLayout == SSLAYOUT_TABLE;
  std::string text = SsAmiText(ss, r1, r2, c1, c2, kind);
  DWORD size = 0;
  HGLOBAL h = BlockOf(text, 2048, &size);
  if (!h) return 0;
  auto* p = static_cast<BYTE*>(GlobalLock(h));
  const DWORD length = DWORD(text.size());
  // The block's size decides, not the text's: from 64257 characters on the block is 65536 bytes,
  // and the field holds 0xFFFF although the length would still fit.
  const WORD short16 = size >= 65536 ? 0xFFFF : WORD(length);
  if (kind == SSAMI_PWP) std::memcpy(p + 1, &length, 4);
  else std::memcpy(p + (frame ? 2 : 1), &short16, 2);
  GlobalUnlock(h);
  const char* name = frame ? "Ami Frame Format"
                     : kind == SSAMI_AMI ? "Ami Text Format"
                     : kind == SSAMI_AMI12 ? "Am\xED Text Format"
                                           : "ProWrite Plus Text Format";
  return Place(h, name);
}

std::string SsWsText(SSINFO* ss, DWORD r1, DWORD r2, WORD c1, WORD c2) {
  std::string out = "<AL0><FN" + Face() + ">" + Format("<PT%i>", long(g_ssOptions.pointSize) * 10);
  // Attributes run on over cells and rows, so this is set once for the whole range and changes
  // only when a cell is written.
  WORD previous = 0;
  SSCELLSOURCE src;
  for (uint64_t r = r1; r <= r2; r++) {
    DWORD row = SSLISTROW(ss, DWORD(r));
    for (DWORD c = c1; c <= c2; c++) {
      // A missing cell keeps its column with a TAB whatever the Ami layout; one that is present
      // but empty or not shown adds nothing.
      if (!SsReadCell(ss, SSGETCELL(ss, row, SSLISTCOLUMN(ss, c)), &src)) {
        out += '\t';
        continue;
      }
      if (!Shown(src) || src.text.empty()) continue;
      WsAttrs(&out, previous, src.attributes);
      previous = src.attributes & (CHCA_BOLD | CHCA_ITALIC | CHCA_UNDERLINE);
      out += '\t';
      for (char ch : src.text) {
        out += ch;
        if (ch == '<') out += '<';
      }
    }
    out += "\r\n\r\n";
  }
  return out;
}

HGLOBAL SSWRITEWS(SSINFO* ss, DWORD r1, DWORD r2, WORD c1, WORD c2, WORD kind) {
  std::string text = SsWsText(ss, r1, r2, c1, c2);
  DWORD size = 0;
  // These texts have no length field, so the block can be placed as soon as it is built. If it
  // could not be built, Place passes the 0 on to the caller.
  return Place(BlockOf(text, 1024, &size), kind == 0 ? "WSWin Text" : "Legacy Text");
}
