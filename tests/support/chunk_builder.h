// Writes word-processing chunks byte by byte, for tests of the engines and of the chunker:
// ChunkBuilder().Opening().Text("Hi").Para().Eof().End().bytes().
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <chunker.h>

class ChunkBuilder {
 public:
  // The opening tab token of a chunk that starts at a paragraph start (20 unused slots).
  ChunkBuilder& Opening();
  ChunkBuilder& Text(const std::string& text);
  ChunkBuilder& Byte(BYTE b);
  ChunkBuilder& Attr(BYTE attr, bool on);
  ChunkBuilder& Special(BYTE flags, BYTE kind);
  ChunkBuilder& CharX(BYTE flags, BYTE ch);
  ChunkBuilder& Height(WORD halfPoints);
  ChunkBuilder& Break(BYTE code);  // CHBREAK_*
  ChunkBuilder& Para() { return Break(CHBREAK_PARA); }
  ChunkBuilder& Eof() { return Break(CHBREAK_EOF); }
  ChunkBuilder& Align(WORD align);
  ChunkBuilder& Indents(LONG left, LONG right, LONG first);
  ChunkBuilder& Margins(LONG left, LONG right);
  ChunkBuilder& Spacing(WORD kind, LONG line, LONG before, LONG after);
  // A tab token of stops.size() slots; pad fills up to `slots` with unused slots.
  ChunkBuilder& Tabs(const std::vector<CHTABSTOP>& stops, size_t slots = 0);
  ChunkBuilder& Tag(LONG tag);
  ChunkBuilder& TagEnd();
  ChunkBuilder& FontId(LONG id);
  ChunkBuilder& TableBegin(LONG number);
  ChunkBuilder& TableEnd();
  ChunkBuilder& Graphic(LONG number);
  ChunkBuilder& End();
  const std::vector<BYTE>& bytes() const { return b_; }
  size_t size() const { return b_.size(); }

 private:
  ChunkBuilder& Token(BYTE code, const void* op, size_t n);
  std::vector<BYTE> b_;
};
