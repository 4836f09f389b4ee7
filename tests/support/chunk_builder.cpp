/*
 * Assembles a chunk as one flat run of bytes. Text and Byte add raw bytes, while the other calls
 * go through Token, which puts CHT_ESCAPE and a code byte before the operand. Operands are copied
 * as they lie in memory, so numbers take the machine's byte order. Calls append in the order they
 * are made, and nesting and the closing End are left to the caller.
 */
#include "chunk_builder.h"

#include <cstring>

ChunkBuilder& ChunkBuilder::Token(BYTE code, const void* op, size_t n) {
  b_.push_back(CHT_ESCAPE);
  b_.push_back(code);
  const BYTE* p = static_cast<const BYTE*>(op);
  // Tokens without operands pass a null op with n 0, which makes this an empty range.
  b_.insert(b_.end(), p, p + n);
  return *this;
}

ChunkBuilder& ChunkBuilder::Opening() { return Tabs({}, CH_OPENINGTABS); }

ChunkBuilder& ChunkBuilder::Text(const std::string& text) {
  // Bytes equal to CHT_ESCAPE are not altered, so a reader takes one as the start of a token.
  b_.insert(b_.end(), text.begin(), text.end());
  return *this;
}

ChunkBuilder& ChunkBuilder::Byte(BYTE b) {
  b_.push_back(b);
  return *this;
}

ChunkBuilder& ChunkBuilder::Attr(BYTE attr, bool on) {
  BYTE op[2] = {attr, static_cast<BYTE>(on ? 1 : 0)};
  return Token(CHT_ATTR, op, 2);
}

ChunkBuilder& ChunkBuilder::Special(BYTE flags, BYTE kind) {
  BYTE op[2] = {flags, kind};
  return Token(CHT_SPECIALCHAR, op, 2);
}

ChunkBuilder& ChunkBuilder::CharX(BYTE flags, BYTE ch) {
  BYTE op[2] = {flags, ch};
  return Token(CHT_CHARX, op, 2);
}

ChunkBuilder& ChunkBuilder::Height(WORD h) { return Token(CHT_HEIGHT, &h, 2); }
ChunkBuilder& ChunkBuilder::Break(BYTE code) { return Token(CHT_BREAK, &code, 1); }
ChunkBuilder& ChunkBuilder::Align(WORD a) { return Token(CHT_PARAALIGN, &a, 2); }

ChunkBuilder& ChunkBuilder::Indents(LONG left, LONG right, LONG first) {
  LONG op[3] = {left, right, first};
  return Token(CHT_PARAINDENTS, op, sizeof op);
}

ChunkBuilder& ChunkBuilder::Margins(LONG left, LONG right) {
  LONG op[2] = {left, right};
  return Token(CHT_MARGINS, op, sizeof op);
}

ChunkBuilder& ChunkBuilder::Spacing(WORD kind, LONG line, LONG before, LONG after) {
  // The operand is packed: 2 bytes of kind and three 4-byte values at 2, 6 and 10 make 14. A plain
  // struct could put padding after kind and shift the rest.
  BYTE op[14];
  memcpy(op, &kind, 2);
  memcpy(op + 2, &line, 4);
  memcpy(op + 6, &before, 4);
  memcpy(op + 10, &after, 4);
  return Token(CHT_PARASPACING, op, sizeof op);
}

ChunkBuilder& ChunkBuilder::Tabs(const std::vector<CHTABSTOP>& stops, size_t slots) {
  // slots is a minimum, not a limit: 3 stops with slots 20 become 20 records, but 25 stops stay
  // 25.
  std::vector<CHTABSTOP> all = stops;
  while (all.size() < slots) all.push_back(CHTABSTOP{CHTAB_UNUSED, 0, 0, 0});
  std::vector<BYTE> op(2 + all.size() * sizeof(CHTABSTOP));
  WORD n = static_cast<WORD>(all.size());
  memcpy(op.data(), &n, 2);
  // The data pointer of an empty vector may be null, so memcpy is left out and the operand is just
  // the zero count.
  if (!all.empty()) memcpy(op.data() + 2, all.data(), all.size() * sizeof(CHTABSTOP));
  return Token(CHT_TABSTOPS, op.data(), op.size());
}

ChunkBuilder& ChunkBuilder::Tag(LONG tag) { return Token(CHT_TAGBEGIN, &tag, 4); }
ChunkBuilder& ChunkBuilder::TagEnd() { return Token(CHT_TAGEND, nullptr, 0); }
ChunkBuilder& ChunkBuilder::FontId(LONG id) { return Token(CHT_FONTID, &id, 4); }
ChunkBuilder& ChunkBuilder::TableBegin(LONG n) { return Token(CHT_TABLEBEGIN, &n, 4); }
ChunkBuilder& ChunkBuilder::TableEnd() { return Token(CHT_TABLEEND, nullptr, 0); }
ChunkBuilder& ChunkBuilder::Graphic(LONG n) { return Token(CHT_GRAPHICOBJECT, &n, 4); }
ChunkBuilder& ChunkBuilder::End() { return Token(CHT_END, nullptr, 0); }
