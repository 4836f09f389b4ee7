/*
 * Walks the chunk once from the front, collecting plain bytes into a run and turning each escape
 * into a line of its own. A pending run is written before the token that ends it, which keeps the
 * output in chunk order. The walk stops at the end of the data, at an END token or at a token that
 * is cut short.
 */
#include "chunk_dump.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Operands can start at any address, so the value is copied out instead of read through a cast
// pointer.
LONG Long(const BYTE* p) {
  LONG v;
  memcpy(&v, p, 4);
  return v;
}
WORD Word(const BYTE* p) {
  WORD v;
  memcpy(&v, p, 2);
  return v;
}

const char* BreakName(BYTE b) {
  switch (b) {
    case CHBREAK_PARA: return "PARA";
    case CHBREAK_EOF: return "EOF";
    case CHBREAK_TABLEROW: return "ROW";
    case CHBREAK_TABLECELL: return "CELL";
    default: return "?";
  }
}

}  // namespace

std::string DumpWpChunk(const BYTE* d, size_t size) {
  std::string out, text;
  char line[128];
  auto flush = [&] {
    if (!text.empty()) out += "TEXT " + text + "\n";
    text.clear();
  };
  size_t i = 0;
  while (i < size) {
    if (d[i] != CHT_ESCAPE) {
      text += static_cast<char>(d[i++]);
      continue;
    }
    flush();
    // An escape in the last byte has no code to read, and avail - 2 further down would wrap around
    // to a huge size.
    if (i + 1 >= size) {
      out += "TRUNCATED\n";
      break;
    }
    BYTE code = d[i + 1];
    const size_t avail = size - i;
    // A code no chunk holds is shown and stepped over as two bytes.
    const size_t len = std::max<size_t>(CHTOKENLENGTHAT(d + i, avail), 2);
    // Operands are read from a padded copy, so a token cut by the end of the data reads no
    // further than the data.
    BYTE pad[16] = {};
    memcpy(pad, d + i + 2, avail - 2 < sizeof pad ? avail - 2 : sizeof pad);
    // The 16 bytes of pad cover the longest operand of fixed size, SPACING with 14. With 16 or
    // more bytes left the data is read directly, which also lets TABS reach all its slots.
    const BYTE* op = avail - 2 < sizeof pad ? pad : d + i + 2;
    switch (code) {
      case CHT_ATTR: snprintf(line, sizeof line, "ATTR %u %u", op[0], op[1]); break;
      case CHT_SPECIALCHAR: snprintf(line, sizeof line, "SPECIAL %u %u", op[0], op[1]); break;
      case CHT_HEIGHT: snprintf(line, sizeof line, "HEIGHT %u", Word(op)); break;
      case CHT_BREAK: snprintf(line, sizeof line, "BREAK %s", BreakName(op[0])); break;
      case CHT_PARAALIGN: snprintf(line, sizeof line, "ALIGN %u", Word(op)); break;
      case CHT_PARAINDENTS:
        snprintf(line, sizeof line, "INDENTS %d %d %d", Long(op), Long(op + 4), Long(op + 8));
        break;
      case CHT_TABSTOPS: {
        WORD n = avail >= 4 ? Word(op) : 0;
        int used = 0;
        // The count comes from the data, so each slot must also fit in it: with n 20 and avail 30,
        // slots end at 14, 24 and 34, and only the first two are looked at.
        for (WORD k = 0; k < n && 4 + 10u * (k + 1) <= avail; k++)
          if (Word(op + 2 + 10 * k) != CHTAB_UNUSED) used++;
        snprintf(line, sizeof line, "TABS %u (%d set)", n, used);
        break;
      }
      case CHT_MARGINS: snprintf(line, sizeof line, "MARGINS %d %d", Long(op), Long(op + 4)); break;
      case CHT_CHARX: snprintf(line, sizeof line, "CHARX %u %u", op[0], op[1]); break;
      case CHT_TAGBEGIN: snprintf(line, sizeof line, "TAG %d", Long(op)); break;
      case CHT_TAGEND: snprintf(line, sizeof line, "TAGEND"); break;
      case CHT_PARASPACING:
        snprintf(line, sizeof line, "SPACING %u %d %d %d", Word(op), Long(op + 2), Long(op + 6), Long(op + 10));
        break;
      case CHT_FONTID: snprintf(line, sizeof line, "FONT %d", Long(op)); break;
      case CHT_TABLEBEGIN: snprintf(line, sizeof line, "TABLE %d", Long(op)); break;
      case CHT_TABLEEND: snprintf(line, sizeof line, "TABLEEND"); break;
      case CHT_GRAPHICOBJECT: snprintf(line, sizeof line, "GRAPHIC %d", Long(op)); break;
      case CHT_END: snprintf(line, sizeof line, "END"); break;
      default: snprintf(line, sizeof line, "UNKNOWN 0x%02X", code); break;
    }
    // Checked after formatting, so the line made from zero-padded operands is dropped and
    // TRUNCATED stands in its place.
    if (len > avail) {
      out += "TRUNCATED\n";
      break;
    }
    out += line;
    out += '\n';
    // len is at least 2, so the loop moves on even over an unknown code.
    i += len;
    if (code == CHT_END) break;
  }
  // Writes text that no token followed; after a token the run is already empty and this adds
  // nothing.
  flush();
  return out;
}
