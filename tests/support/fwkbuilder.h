// Framework III byte builder for rdfwk's tests and fuzz seeds: a 16-byte file head, then
// blocks in the order they are added. Each block is {uint16 length in 16-byte units,
// uint16 id, byte 0, kind byte, body}, padded to a multiple of 16; fields sit at fixed offsets
// from the block's first byte. Ids are chosen by the caller: cell ids must be even (an odd id
// in a row is an empty cell) and kind-4 frames listed by a kind-21 block need ids above 255.
//
//   FwkFile w;
//   w.Container(0x300, {0x302, 0x304});
//   w.TextFrame(0x302, "one" + FwkFile::Para(), FwkFrame().Parent(0x300));
//   w.Sheet(0x304, 0x306, {0x308}, FwkFrame().Parent(0x300));
//   w.Columns(0x306, {10, 12}).Row(0x308, {0x30A, 0x30B}).Cell(0x30A, 7, "x");
//   std::string path = w.WriteFile(dir, "DOC.FW3");
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "bytebuilder.h"

// The frame fields shared by all frame kinds, and a text frame's paragraph settings
// (offsets 83 to 87) with its tab-list definitions (from 89). Set with the chained setters.
struct FwkFrame {
  uint16_t parent = 0;     // 10: the enclosing frame's id
  uint16_t name = 0;       // 30: the id of the name block, 0 none
  uint8_t flags = 0;       // 83: bit 7 left indent 0, bit 6 right indent 0
  uint8_t left = 0;        // 84: left indent in columns
  uint8_t right = 65;      // 85: right margin column (right indent 65 - r)
  uint8_t alignFirst = 1;  // 86: bits 0-1 alignment (1 left), bits 2-7 first-line indent
  uint8_t tab = 255;       // 87: 255 none, bit 6 a listed definition, else an interval
  std::vector<std::pair<uint8_t, std::vector<uint8_t>>> tabLists;  // {id, columns}
  FwkFrame& Parent(uint16_t v) { parent = v; return *this; }
  FwkFrame& Named(uint16_t v) { name = v; return *this; }
  FwkFrame& Flags(uint8_t v) { flags = v; return *this; }
  FwkFrame& Indents(uint8_t l, uint8_t r) { left = l; right = r; return *this; }
  FwkFrame& AlignFirst(uint8_t v) { alignFirst = v; return *this; }
  FwkFrame& Tab(uint8_t v) { tab = v; return *this; }
  FwkFrame& TabList(uint8_t id, std::vector<uint8_t> columns) { tabLists.emplace_back(id, std::move(columns)); return *this; }
};

class FwkFile {
 public:
  FwkFile() {
    // Offset 0: the first block at 1 x 16; 6: the identification bytes; 12: a word over 200.
    b_.Le16(1).Repeat(0, 4).Bytes({0xED, 0xFB}).Le16(0).U8(0).U8(0).Le16(0x00C9).PadTo(16);
  }

  // Any block: head, then body bytes from offset 6.
  FwkFile& Block(uint8_t kind, uint16_t id, const ByteBuilder& body) {
    ByteBuilder k;
    k.Le16(0).Le16(id).U8(0).U8(kind).Append(body).Align(16);
    if (k.Size() < 16) k.PadTo(16);
    k.PatchLe16(0, static_cast<uint16_t>(k.Size() / 16));
    b_.Append(k);
    return *this;
  }

  // Kind 0 (or 4): 6 text length, 8 text offset, then the fields of Text; the text follows
  // the tab lists.
  FwkFile& TextFrame(uint16_t id, const std::string& text, const FwkFrame& t = FwkFrame(), uint8_t kind = 0) {
    ByteBuilder k = Head(t.parent, t.name);
    k.At(77).U8(t.flags).U8(t.left).U8(t.right).U8(t.alignFirst).U8(t.tab).U8(0);
    for (auto& [lid, columns] : t.tabLists) {
      k.U8(0).U8(0).U8(lid);
      for (uint8_t c : columns) k.U8(c);
      k.U8(0);
    }
    size_t offset = k.Size() + 6;
    k.PatchLe16(0, static_cast<uint16_t>(text.size())).PatchLe16(2, static_cast<uint16_t>(offset));
    k.Str(text);
    return Block(kind, id, k);
  }
  // Kind 10 (or 12): 6 the number of children, 89 their ids.
  FwkFile& Container(uint16_t id, std::initializer_list<uint16_t> children, const FwkFrame& f = FwkFrame(), uint8_t kind = 10) {
    ByteBuilder k = Head(f.parent, f.name);
    k.PatchLe16(0, static_cast<uint16_t>(children.size())).At(83);
    for (uint16_t c : children) k.Le16(c);
    return Block(kind, id, k);
  }
  // Kind 14: 6 the number of rows, 83 bit 3 a database, 96 the column block's id, 98 the row ids.
  FwkFile& Sheet(uint16_t id, uint16_t columnsId, const std::vector<uint16_t>& rows, const FwkFrame& f = FwkFrame(),
                 bool database = false) {
    ByteBuilder k = Head(f.parent, f.name);
    k.PatchLe16(0, static_cast<uint16_t>(rows.size())).At(77).U8(database ? 8 : 0).At(90).Le16(columnsId);
    for (uint16_t r : rows) k.Le16(r);
    return Block(14, id, k);
  }
  // Kind 20: 6 the column count, 4 bytes, 12 one width word per column.
  FwkFile& Columns(uint16_t id, const std::vector<uint8_t>& widths, int count = -1) {
    ByteBuilder k;
    k.Le16(static_cast<uint16_t>(count < 0 ? widths.size() : count)).Repeat(0, 4);
    for (uint8_t w : widths) k.Le16(w);
    return Block(20, id, k);
  }
  // A row (kind 16 here; any kind but a frame's): 6 the cell count, 12 the cell ids.
  FwkFile& Row(uint16_t id, const std::vector<uint16_t>& cells) {
    ByteBuilder k;
    k.Le16(static_cast<uint16_t>(cells.size())).Repeat(0, 4);
    for (uint16_t c : cells) k.Le16(c);
    return Block(16, id, k);
  }
  // Kind 7 (text) or 8 (number): 6 text length, 8 text offset (24), 17 alignment in bits 6-7.
  FwkFile& Cell(uint16_t id, uint8_t kind, const std::string& text, uint8_t alignBits = 0) {
    ByteBuilder k;
    k.Le16(static_cast<uint16_t>(text.size())).Le16(24).At(11).U8(static_cast<uint8_t>(alignBits << 6)).At(18).Str(text);
    return Block(kind, id, k);
  }
  // A name block (kind 30 here): 6 the length, 8 the offset (16) of the name.
  FwkFile& Name(uint16_t id, const std::string& name, int length = -1) {
    ByteBuilder k;
    k.Le16(static_cast<uint16_t>(length < 0 ? name.size() : length)).Le16(16).At(10).Str(name);
    return Block(30, id, k);
  }
  // Kind 21: 6 the count, 8 the offset (16) of the ids.
  FwkFile& List(uint16_t id, const std::vector<uint16_t>& ids) {
    ByteBuilder k;
    k.Le16(static_cast<uint16_t>(ids.size())).Le16(16).At(10);
    for (uint16_t i : ids) k.Le16(i);
    return Block(21, id, k);
  }
  FwkFile& Raw(const ByteBuilder& bytes) {
    b_.Append(bytes);
    return *this;
  }

  // Text codes: 0 then a code byte and its arguments.
  static std::string Para(uint8_t left = 0, uint8_t right = 65, uint8_t alignFirst = 1, uint8_t tab = 255,
                          uint8_t code = 1) {
    return std::string{'\0', char(code), char(left), char(right), char(alignFirst), char(tab), '\0'};
  }
  static std::string Page(uint8_t digit) { return std::string{'\0', 3, char(digit), 0, 0}; }
  static std::string Attr(uint8_t bits, uint8_t code = 5) { return std::string{'\0', char(code), char(bits), 0}; }
  static std::string Hyphen() { return std::string{'\0', 7, 0}; }
  static std::string Bold(const std::string& text) { return std::string{'\0', 10, 0, 0, 0} + text + '\0'; }

  size_t Size() const { return b_.Size(); }
  std::string Bytes() const { return b_.String(); }
  std::string WriteFile(const std::string& dir, const std::string& name) const { return b_.WriteFile(dir, name); }

 private:
  // Body from offset 6: the count word (patched later), 10 the parent, 30 the name id.
  static ByteBuilder Head(uint16_t parent, uint16_t name) {
    ByteBuilder k;
    k.Le16(0).Le16(0).Le16(parent).At(24).Le16(name);
    return k;
  }
  ByteBuilder b_;
};
