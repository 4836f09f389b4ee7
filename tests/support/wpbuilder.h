// WordPerfect byte builders for the readers' tests, fuzz seeds and benchmarks.
//
// 5.x: a document is a 16-byte prefix, index blocks of packets (fonts, face names, initial
// codes, pictures, named blocks), then the code stream. Wp5Doc lays them out:
//
//   Wp5Doc doc;
//   doc.Font("Courier (Bold) 10cpi", 240).Body(Wp5Codes().Text("Hi").HardReturn());
//   std::string path = doc.WriteFile(dir, "TEST.WP5");
//
// Wp5Codes writes a code stream: characters, fixed-length functions and groups with their
// lengths and closing bytes, and the groups the readers handle by name. Lengths are in the
// file's units (1/1200 inch) unless said otherwise.
//
// 4.2: a document is one code stream; Wp42Codes writes its functions with their closing bytes.
//
// 6.x: a document is a 16-byte prefix, a packet index and its packets (fonts, line, fill and
// border styles, box styles, pictures), then the code stream. Wp6Doc lays them out; each packet
// it adds answers its index entry, which the codes name as prefix ids:
//
//   Wp6Doc doc;
//   uint16_t line = doc.LineStyle(-8, 12);
//   doc.Body(Wp6Codes().Text("Hi").HardReturn());
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bytebuilder.h"

class Wp5Codes {
 public:
  Wp5Codes& Text(std::string_view t) { return Raw(t); }
  Wp5Codes& Raw(std::string_view t) {
    b_.Str(t);
    return *this;
  }
  Wp5Codes& Byte(uint8_t v) {
    b_.U8(v);
    return *this;
  }
  Wp5Codes& Le16Of(uint16_t v) {
    b_.Le16(v);
    return *this;
  }
  Wp5Codes& HardReturn() { return Byte(0x0A); }
  Wp5Codes& SoftReturn() { return Byte(0x0D); }
  Wp5Codes& Append(const Wp5Codes& o) {
    b_.Append(o.b_);
    return *this;
  }
  // A fixed-length function: code, parameter bytes, closing copy of the code.
  Wp5Codes& Fixed(uint8_t code, std::initializer_list<uint8_t> params) {
    b_.U8(code).Bytes(params).U8(code);
    return *this;
  }
  Wp5Codes& ExtChar(uint8_t set, uint8_t c) { return Fixed(0xC0, {c, set}); }
  Wp5Codes& AttrOn(uint8_t a) { return Fixed(0xC3, {a}); }
  Wp5Codes& AttrOff(uint8_t a) { return Fixed(0xC4, {a}); }
  // C1: flags, a word, the position word, a word.
  Wp5Codes& Tab(uint8_t flags, uint16_t pos) {
    return Fixed(0xC1, {flags, 0, 0, uint8_t(pos), uint8_t(pos >> 8), 0, 0});
  }
  // C2: flags, the width word, three words.
  Wp5Codes& Indent(uint8_t flags, uint16_t width) {
    return Fixed(0xC2, {flags, uint8_t(width), uint8_t(width >> 8), 0, 0, 0, 0, 0, 0});
  }
  // A group: code, subgroup, the length of the rest, the data, the closing copy of the code.
  Wp5Codes& Group(uint8_t code, uint8_t sub, const ByteBuilder& data) {
    b_.U8(code).U8(sub).Le16(uint16_t(data.Size() + 1)).Append(data).U8(code);
    return *this;
  }
  // A group whose declared length is given (for overrunning counts and bad closings).
  Wp5Codes& GroupWithLength(uint8_t code, uint8_t sub, uint16_t length, const ByteBuilder& data,
                            uint8_t closing) {
    b_.U8(code).U8(sub).Le16(length).Append(data).U8(closing);
    return *this;
  }

  // D0 1: left and right margins.
  Wp5Codes& Margins(uint16_t left, uint16_t right) {
    return Group(0xD0, 1, ByteBuilder().Le16(0).Le16(0).Le16(left).Le16(right));
  }
  // D0 0: line height (0: automatic).
  Wp5Codes& LineHeight(uint16_t h) { return Group(0xD0, 0, ByteBuilder().Le16(0).Le16(h)); }
  // D0 2: line spacing x 256.
  Wp5Codes& Spacing(uint16_t s) { return Group(0xD0, 2, ByteBuilder().Le16(0).Le16(s)); }
  // D0 6: justification byte.
  Wp5Codes& Justify(uint8_t j) { return Group(0xD0, 6, ByteBuilder().U8(j)); }
  // D0 11: page width.
  Wp5Codes& PageWidth(uint16_t w) { return Group(0xD0, 11, ByteBuilder().Repeat(0, 144).Le16(w)); }
  // D0 4: up to 40 stops (position, type nibble); with a limit the group is 4 bytes longer.
  Wp5Codes& TabSet(const std::vector<std::pair<uint16_t, uint8_t>>& stops, int limit = -1) {
    ByteBuilder d;
    d.Repeat(0, 100);
    for (size_t i = 0; i < 40; ++i) d.Le16(i < stops.size() ? stops[i].first : 0);
    for (size_t i = 0; i < 20; ++i) {
      uint8_t hi = 2 * i < stops.size() ? stops[2 * i].second : 0;
      uint8_t lo = 2 * i + 1 < stops.size() ? stops[2 * i + 1].second : 0;
      d.U8(uint8_t(hi << 4 | (lo & 0xF)));
    }
    // Without a limit the group is 204 bytes long.
    if (limit >= 0)
      d.Le16(0).Le16(uint16_t(limit));
    else
      d.PadTo(203);
    return Group(0xD0, 4, d);
  }
  // D1 1: font change (the long form).
  Wp5Codes& FontChange(uint16_t size1200, uint8_t fontId, uint8_t flags) {
    ByteBuilder d;
    // 5.1 form: old size and pitch, then the new font id and its size (1/50 point).
    d.U8(0).Le16(size1200).Le16(120).Repeat(0, 22).U8(fontId).Le16(size1200).Repeat(0, 2).U8(flags).Repeat(0, 3);
    return Group(0xD1, 1, d);
  }
  // D3 0: decimal alignment character.
  Wp5Codes& DecimalChar(uint8_t c) { return Group(0xD3, 0, ByteBuilder().Le16(0).Le16(0).Le16(c).Le16(0)); }
  // D3 1: underline mode.
  Wp5Codes& UnderlineMode(uint8_t w) { return Group(0xD3, 1, ByteBuilder().U8(w)); }
  // D2 1: a column definition: the definition byte, then (left, right) per column.
  Wp5Codes& ColumnDef(uint8_t def, const std::vector<std::pair<int16_t, int16_t>>& edges) {
    ByteBuilder d;
    d.Repeat(0, 97).U8(def);
    for (auto& e : edges) d.Le16(uint16_t(e.first)).Le16(uint16_t(e.second));
    return Group(0xD2, 1, d);
  }
  // D2 11: a table definition.
  struct TableColumn {
    uint16_t width;
    uint16_t attr = 0;
    uint8_t just = 0;
  };
  Wp5Codes& TableDef(const std::vector<TableColumn>& cols, uint8_t align = 0, uint16_t gap1 = 100,
                     uint16_t gap2 = 100, int declaredColumns = -1) {
    ByteBuilder d;
    d.Le16(0).Le16(0).Repeat(0, 20).U8(align).U8(0);
    d.Le16(uint16_t(declaredColumns >= 0 ? declaredColumns : int(cols.size())));
    d.Le16(0).Le16(0).Le16(gap1).Le16(gap2).Repeat(0, 12);
    for (auto& c : cols) d.Le16(c.width);
    for (auto& c : cols) d.Le16(c.attr);
    for (auto& c : cols) d.U8(c.just);
    return Group(0xD2, 11, d);
  }
  // DC 1 (or DD 1 and 3): a row with border entries (words; bit 15 set: a span entry, with its
  // two bytes after it).
  Wp5Codes& Row(uint16_t height = 0, const std::vector<uint16_t>& borderWords = {}, uint8_t code = 0xDC,
                uint8_t sub = 1) {
    ByteBuilder d;
    d.U8(0).Le16(0).U8(0).U8(0).Le16(height);
    d.U8(uint8_t(0x80 | (borderWords.size() * 2)));
    for (uint16_t w : borderWords) d.Le16(w);
    d.Repeat(0, 5);
    return Group(code, sub, d);
  }
  // DC 0: a cell: flags (bit 1 own attributes, bit 0 own justification), column, span bytes,
  // the attribute word and the justification word.
  Wp5Codes& Cell(uint8_t column, uint8_t span = 1, uint8_t flags = 0, uint16_t attr = 0, uint16_t just = 0,
                 uint8_t span2 = 1) {
    ByteBuilder d;
    d.U8(flags).U8(column).U8(span).U8(span2).Le16(0).Le16(0).Le16(attr).Le16(just).Repeat(0, 2);
    return Group(0xDC, 0, d);
  }
  // DC 2 (or DD 2): the table ends.
  Wp5Codes& TableEnd(uint8_t code = 0xDC) { return Group(code, 2, ByteBuilder().Repeat(0, 4)); }
  // D9 2: a sub-document (footnote-like) whose text is read inline.
  Wp5Codes& Subdoc(const Wp5Codes& inner) {
    uint16_t length = uint16_t(3 + inner.Size() + 4 + 1);  // head, text, tail words, closing
    b_.U8(0xD9).U8(2).Le16(length).U8(0).Le16(0).Append(inner.b_).Le16(0).Le16(0);
    b_.U8(0xD9);
    return *this;
  }
  // D5: a header or footer group (its text is skipped).
  Wp5Codes& Header(uint8_t sub, uint8_t occurrence, std::string_view text) {
    ByteBuilder d;
    d.U8(0).Le16(0).Le16(0).Le16(0).U8(occurrence).Str(text);
    return Group(0xD5, sub, d);
  }
  // D8 0: a date or time field whose format digits are given.
  Wp5Codes& DateField(std::string_view format) {
    return Group(0xD8, 0, ByteBuilder().Str(format).Repeat(0, 3));
  }
  // D2 5 / 8: border styles of figures / table boxes.
  Wp5Codes& BorderStyles(uint8_t sub, uint16_t styles) {
    return Group(0xD2, sub, ByteBuilder().Repeat(0, 64).Le16(styles));
  }
  // DA 0 / 3: a graphic box.
  struct Box {
    uint16_t shownW = 1200, shownH = 1200, naturalW = 1000, naturalH = 500;
    int16_t scaleX = 100, scaleY = 100, offX = 0, offY = 0;
    uint8_t flags = 0x80;
    std::string name = "FIG1.WPG";
    uint16_t useNamed = 0;
    uint16_t picture = 0;
  };
  Wp5Codes& GraphicBox(const Box& x, uint8_t sub = 0) {
    ByteBuilder d;
    d.Le16(0).U8(0).U8(0).Le16(x.shownW).Le16(x.shownH).Repeat(0, 26);
    d.Le16(x.naturalW).Le16(x.naturalH).Le16(0);
    d.Le16(uint16_t(x.scaleX)).Le16(uint16_t(x.scaleY)).Le16(uint16_t(x.offX)).Le16(uint16_t(x.offY));
    d.U8(x.flags).Field(x.name, 21).Repeat(0, 12).Le16(x.useNamed).Repeat(0, 25).Le16(x.picture);
    return Group(0xDA, sub, d);
  }

  size_t Size() const { return b_.Size(); }
  const ByteBuilder& Bytes() const { return b_; }

 private:
  ByteBuilder b_;
};

class Wp5Doc {
 public:
  // A font list entry; its face name goes into the pool. The first entry's size word gives the
  // initial size (the word / 5, in half points).
  Wp5Doc& Font(std::string_view face, uint16_t sizeWord = 120) {
    fonts_.push_back({std::string(face), sizeWord});
    return *this;
  }
  Wp5Doc& InitialCodes(const Wp5Codes& codes) {
    initial_ = codes.Bytes();
    hasInitial_ = true;
    return *this;
  }
  Wp5Doc& Picture(std::string_view bytes) {
    pictures_.emplace_back(bytes);
    return *this;
  }
  Wp5Doc& NamedBlock(std::string_view name, std::string_view data) {
    named_.push_back({std::string(name), std::string(data)});
    return *this;
  }
  Wp5Doc& EncryptionKey(uint16_t key) {
    key_ = key;
    return *this;
  }
  Wp5Doc& Body(const Wp5Codes& codes) {
    body_ = codes.Bytes();
    return *this;
  }

  ByteBuilder Build() const {
    struct Packet {
      uint16_t type;
      ByteBuilder data;
    };
    std::vector<Packet> packets;
    if (!fonts_.empty()) {
      ByteBuilder list, pool;
      for (size_t i = 0; i < fonts_.size(); ++i) {
        ByteBuilder e;
        e.Le16(uint16_t(i)).Repeat(0, 6).Le16(fonts_[i].size).Repeat(0, 8).Le16(uint16_t(pool.Size()));
        e.PadTo(86);
        list.Append(e);
        pool.CStr(fonts_[i].face);
      }
      packets.push_back({0x0F, list});
      packets.push_back({7, pool});
    }
    if (hasInitial_) packets.push_back({3, initial_});
    if (!pictures_.empty()) {
      ByteBuilder g;
      g.Le16(uint16_t(pictures_.size()));
      for (auto& p : pictures_) g.Le32(uint32_t(p.size()));
      for (auto& p : pictures_) g.Str(p);
      packets.push_back({8, g});
    }
    if (!named_.empty()) {
      ByteBuilder n;
      n.Le16(0).Le16(4).Le16(uint16_t(named_.size()));
      for (auto& b : named_) n.Le16(uint16_t(b.first.size())).Str(b.first).Le32(uint32_t(b.second.size())).Str(b.second);
      packets.push_back({21, n});
    }
    size_t blocks = packets.empty() ? 1 : (packets.size() + 3) / 4;
    size_t dataStart = 16 + blocks * 50;
    ByteBuilder out;
    out.U8(0xFF).Str("WPC").Le32(0).U8(1).U8(10).U8(0).U8(1).Le16(key_).Le16(0);
    std::vector<size_t> offsets;
    size_t at = dataStart;
    for (auto& p : packets) {
      offsets.push_back(at);
      at += p.data.Size();
    }
    for (size_t b = 0; b < blocks; ++b) {
      out.Le16(0xFFFB).Le16(4).Le16(0);
      out.Le32(b + 1 < blocks ? uint32_t(16 + (b + 1) * 50) : 0);
      for (size_t e = 0; e < 4; ++e) {
        size_t i = b * 4 + e;
        if (i < packets.size()) {
          // Packet 8's length word says 2 in its low word, as the reader takes it.
          uint32_t length = packets[i].type == 8 ? 2 : uint32_t(packets[i].data.Size());
          out.Le16(packets[i].type).Le32(length).Le32(uint32_t(offsets[i]));
        } else {
          out.Le16(0).Le32(0).Le32(0);
        }
      }
    }
    for (auto& p : packets) out.Append(p.data);
    out.PatchLe32(4, uint32_t(out.Size()));
    out.Append(body_);
    return out;
  }
  std::string WriteFile(const std::string& dir, const std::string& name) const {
    return Build().WriteFile(dir, name);
  }

 private:
  struct FontEntry {
    std::string face;
    uint16_t size;
  };
  std::vector<FontEntry> fonts_;
  ByteBuilder initial_;
  bool hasInitial_ = false;
  std::vector<std::string> pictures_;
  std::vector<std::pair<std::string, std::string>> named_;
  uint16_t key_ = 0;
  ByteBuilder body_;
};

class Wp42Codes {
 public:
  Wp42Codes& Text(std::string_view t) {
    b_.Str(t);
    return *this;
  }
  Wp42Codes& Byte(uint8_t v) {
    b_.U8(v);
    return *this;
  }
  Wp42Codes& HardReturn() { return Byte(0x0A); }
  // A function with fixed parameters and its closing byte.
  Wp42Codes& Function(uint8_t code, std::initializer_list<uint8_t> params) {
    b_.U8(code).Bytes(params).U8(code);
    return *this;
  }
  // A function with no closing byte (sub-document starts and ends).
  Wp42Codes& Open(uint8_t code, std::initializer_list<uint8_t> params) {
    b_.U8(code).Bytes(params);
    return *this;
  }
  Wp42Codes& Margins(uint8_t left, uint8_t right) { return Function(0xC0, {0, 0, left, right}); }
  Wp42Codes& LineSpacing(uint8_t halfLines) { return Function(0xC1, {0, halfLines}); }
  Wp42Codes& Pitch(uint8_t p) { return Function(0xCB, {0, 0, p, 0}); }
  Wp42Codes& LinesPerInch(uint8_t n) { return Function(0xD5, {0, n}); }
  // F1: the columns of the stops and their type nibbles.
  Wp42Codes& TabSet(const std::vector<std::pair<uint8_t, uint8_t>>& stops) {
    uint8_t bitmap[32] = {}, types[20] = {};
    for (size_t i = 0; i < stops.size(); ++i) {
      uint8_t k = stops[i].first;
      bitmap[k / 8] |= uint8_t(0x80 >> (k % 8));
    }
    // Types go in column order, as the reader walks the bitmap.
    std::vector<std::pair<uint8_t, uint8_t>> sorted = stops;
    for (size_t i = 0; i < sorted.size(); ++i)
      for (size_t j = i + 1; j < sorted.size(); ++j)
        if (sorted[j].first < sorted[i].first) std::swap(sorted[i], sorted[j]);
    for (size_t i = 0; i < sorted.size() && i < 40; ++i)
      types[i / 2] |= uint8_t(i % 2 == 0 ? sorted[i].second << 4 : sorted[i].second & 0xF);
    b_.U8(0xF1).Repeat(0, 52).Bytes(bitmap, 32).Bytes(types, 20).U8(0xF1);
    return *this;
  }
  size_t Size() const { return b_.Size(); }
  const ByteBuilder& Bytes() const { return b_; }
  std::string WriteFile(const std::string& dir, const std::string& name) const { return b_.WriteFile(dir, name); }

 private:
  ByteBuilder b_;
};

// A long 5.1 document body of many chunks: paragraphs whose formatting changes along the way
// (margins, spacing, tab sets, fonts, attributes, alignment, indents), extended characters,
// tables, newspaper columns, footnote-like sub-documents, headers, fields, and one paragraph far
// longer than a chunk. About 520 bytes per paragraph.
inline Wp5Codes Wp5LongBody(int paragraphs) {
  Wp5Codes c;
  for (int i = 0; i < paragraphs; ++i) {
    std::string n = std::to_string(i);
    if (i % 50 == 0) c.Margins(uint16_t(1200 + i % 600), uint16_t(1200 + i % 300));
    if (i % 23 == 0) c.TabSet({{uint16_t(1800 + i % 100), 0}, {3600, 1}, {4800, 3}, {6000, 2}});
    if (i % 31 == 0) c.LineHeight(uint16_t(i % 2 ? 0 : 280)).Spacing(uint16_t(256 + (i % 3) * 128));
    if (i % 7 == 0) c.FontChange(uint16_t(600 + (i % 5) * 50), uint8_t(i % 3), uint8_t(i % 2 ? 0x80 : 0x08));
    if (i % 11 == 0) c.Justify(uint8_t(i % 5));
    if (i % 13 == 0) c.Tab(0xE0, 0);
    if (i % 17 == 0) c.Indent(uint8_t(i % 2), 600);
    c.AttrOn(uint8_t(i % 2 ? 12 : 8)).Text("Paragraph ").Text(n).AttrOff(uint8_t(i % 2 ? 12 : 8));
    c.Text(" The quick brown fox jumps over the lazy dog; ").ExtChar(1, uint8_t(26 + i % 60));
    c.Text(" well-known").Byte(0xA0).Text("words").SoftReturn().Tab(0, 2400).Text("after a tab, ");
    if (i % 3 == 0) c.AttrOn(14).Text("underlined").AttrOff(14).AttrOn(uint8_t(i % 5)).Text(" sized").AttrOff(uint8_t(i % 5));
    if (i % 19 == 0) c.Subdoc(Wp5Codes().Text("Note ").Text(n).Margins(2400, 2400).AttrOn(12).Text(" inside"));
    if (i % 29 == 0) c.Header(uint8_t(i % 4), uint8_t(i % 4), "Header text");
    if (i % 37 == 0) c.DateField("1/2/3");
    c.Text(" and so the paragraph ends.").HardReturn();
    if (i % 41 == 0) {
      c.TableDef({{1500, 0x1000, 0}, {1800, 0, 2}, {2000, 0, 4}});
      for (int r = 0; r < 3; ++r) {
        c.Row(uint16_t(r * 100), {0x0909, 0x8002, 0x1212}, r == 2 ? 0xDD : 0xDC, 1);
        c.Cell(0).Text("r").Text(std::to_string(r)).Cell(1, r == 1 ? 2 : 1, 3, 0x0400, 3).Text("wide cell");
        if (r != 1) c.Cell(2).Text("12.5");
      }
      c.TableEnd(i % 2 ? 0xDC : 0xDD);
    }
    if (i % 43 == 0) {
      c.ColumnDef(0x42, {{1440, 5000}, {6000, 9000}}).Byte(0x87).Text("column one").Byte(0x8C);
      c.Text("column two").Byte(0x88).HardReturn();
    }
  }
  for (int i = 0; i < 900; ++i) c.Text("word").Text(std::to_string(i)).Text(i % 37 ? " " : "\x0d");
  c.HardReturn().Text("end").HardReturn();
  return c;
}

// A long 4.2 document of many chunks, its functions spread through the text.
inline Wp42Codes Wp42LongDocument(int paragraphs) {
  Wp42Codes c;
  for (int i = 0; i < paragraphs; ++i) {
    std::string n = std::to_string(i);
    if (i % 40 == 0) c.Margins(uint8_t(8 + i % 5), uint8_t(70 + i % 7));
    if (i % 23 == 0) c.TabSet({{uint8_t(12 + i % 5), 0}, {25, 1}, {40, 3}, {55, 2}});
    if (i % 31 == 0) c.LineSpacing(uint8_t(2 + i % 3)).LinesPerInch(uint8_t(6 + i % 3));
    if (i % 7 == 0) c.Pitch(uint8_t(10 + i % 3));
    if (i % 13 == 0) c.Function(0xC3, {0, 0, 0});
    if (i % 17 == 0) c.Function(0xE0, {0, uint8_t(i % 6)});
    c.Byte(0x9D).Text("Paragraph ").Text(n).Byte(0x9C).Text(" the quick brown fox ");
    c.Byte(0x94).Text("jumps").Byte(0x95).Byte(0x09).Text("over-the").Byte(0xBC).Text("2 lazy dogs.");
    if (i % 19 == 0) c.Open(0xF2, {0, 0, 0, 0}).Text("Footnote ").Text(n).Margins(20, 60).Open(0xF2, {});
    if (i % 29 == 0) c.Open(0xD2, {1, 2, 0xFF, 10, 70}).Text("Header ").Text(n).Byte(0x0A).Open(0xE2, {});
    if (i % 11 == 0) c.Function(0xDA, {0, uint8_t(i % 4)});
    c.Function(0xE1, {uint8_t(0x80 + i % 100)}).Byte(0x0D).Text("end.").HardReturn();
  }
  for (int i = 0; i < 900; ++i) c.Text("word").Text(std::to_string(i)).Text(i % 37 ? " " : "\x0d");
  c.HardReturn().Text("end").HardReturn();
  return c;
}

// A 6.x code stream. A group is code, subgroup, length word, flags, then (flags bit 7) the count
// and words of its prefix ids, the size word of its data area, the data, the length word again
// and the closing copy of the code.
class Wp6Codes {
 public:
  // Characters; a space is the stream's space code (0x80), as 0x20 is a one-byte character.
  Wp6Codes& Text(std::string_view t) {
    for (char c : t) b_.U8(c == ' ' ? 0x80 : uint8_t(c));
    return *this;
  }
  Wp6Codes& Byte(uint8_t v) {
    b_.U8(v);
    return *this;
  }
  Wp6Codes& Append(const Wp6Codes& o) {
    b_.Append(o.b_);
    return *this;
  }
  Wp6Codes& HardReturn() { return Byte(0xCC); }
  Wp6Codes& HardPage() { return Byte(0xC7); }
  // A fixed-length function (F0 to FE): code, parameters, closing copy.
  Wp6Codes& Fixed(uint8_t code, std::initializer_list<uint8_t> params) {
    b_.U8(code).Bytes(params).U8(code);
    return *this;
  }
  Wp6Codes& ExtChar(uint8_t set, uint8_t c) { return Fixed(0xF0, {c, set}); }
  Wp6Codes& Undo(uint8_t kind) { return Fixed(0xF1, {kind, 0, 0}); }
  Wp6Codes& AttrOn(uint8_t a) { return Fixed(0xF2, {a}); }
  Wp6Codes& AttrOff(uint8_t a) { return Fixed(0xF3, {a}); }
  Wp6Codes& Group(uint8_t code, uint8_t sub, const ByteBuilder& data, const std::vector<uint16_t>& ids = {},
                  uint8_t flags = 0) {
    size_t head = ids.empty() ? 7 : 8 + 2 * ids.size();
    uint16_t length = uint16_t(head + data.Size() + 3);
    b_.U8(code).U8(sub).Le16(length).U8(uint8_t(flags | (ids.empty() ? 0 : 0x80)));
    if (!ids.empty()) {
      b_.U8(uint8_t(ids.size()));
      for (uint16_t id : ids) b_.Le16(id);
    }
    // As word processors write it, the length comes again before the closing byte.
    b_.Le16(uint16_t(data.Size())).Append(data).Le16(length).U8(code);
    return *this;
  }
  // A group whose length word and closing byte are given (for the faults).
  Wp6Codes& GroupWithLength(uint8_t code, uint8_t sub, uint16_t length, const ByteBuilder& data, uint8_t closing) {
    b_.U8(code).U8(sub).Le16(length).U8(0).Le16(uint16_t(data.Size())).Append(data).U8(closing);
    return *this;
  }
  // D4 1A / 1B: font face (number, or the packet a prefix id names) and size in 1/3600 inch.
  Wp6Codes& Font(uint16_t number, uint16_t size3600 = 0, const std::vector<uint16_t>& ids = {}) {
    return Group(0xD4, 0x1A, ByteBuilder().Le16(size3600).Le16(0).Le16(number).Le16(size3600), ids);
  }
  Wp6Codes& FontSize(uint16_t size3600) {
    return Group(0xD4, 0x1B, ByteBuilder().Le16(0).Le16(0).Le16(0).Le16(size3600));
  }
  Wp6Codes& UnderlineMode(uint8_t m) { return Group(0xD4, 0x02, ByteBuilder().U8(m)); }
  Wp6Codes& Hidden(bool on) { return Group(0xD4, on ? 0x42 : 0x43, ByteBuilder()); }
  Wp6Codes& StyleOn() { return Group(0xDD, 0x08, ByteBuilder()); }
  Wp6Codes& StyleOff() { return Group(0xDD, 0x09, ByteBuilder()); }
  // Formatting, in 1/1200 inch.
  Wp6Codes& LeftMargin(uint16_t m) { return Group(0xD2, 0x00, ByteBuilder().Le16(m)); }
  Wp6Codes& PageWidth(uint16_t w) { return Group(0xD1, 0x11, ByteBuilder().Repeat(0, 5).Le16(w)); }
  Wp6Codes& LineHeight(uint16_t h) { return Group(0xD3, 0x00, ByteBuilder().Le16(h)); }
  Wp6Codes& Spacing(uint32_t v) { return Group(0xD3, 0x0A, ByteBuilder().Le32(v)); }
  Wp6Codes& Justify(uint8_t j) { return Group(0xD3, 0x05, ByteBuilder().U8(j)); }
  Wp6Codes& LeftIndent(uint16_t v) { return Group(0xD3, 0x0C, ByteBuilder().Le16(v)); }
  Wp6Codes& FirstIndent(uint16_t v) { return Group(0xD3, 0x0B, ByteBuilder().Le16(v)); }
  // D3 04: relative flag, base, then (flags, position) entries; count given or the entries'.
  Wp6Codes& TabSet(uint8_t relative, uint16_t base, const std::vector<std::pair<uint8_t, uint16_t>>& entries,
                   int count = -1) {
    ByteBuilder d;
    d.U8(relative).Le16(base).U8(uint8_t(count >= 0 ? count : int(entries.size())));
    for (auto& e : entries) d.U8(e.first).Le16(e.second);
    return Group(0xD3, 0x04, d);
  }
  Wp6Codes& Tab() { return Group(0xE0, 0x11, ByteBuilder()); }
  Wp6Codes& BackTab() { return Group(0xE0, 0x00, ByteBuilder()); }
  Wp6Codes& Indent() { return Group(0xE0, 0x30, ByteBuilder()); }
  Wp6Codes& Center() { return Group(0xE0, 0x40, ByteBuilder()); }
  // Tables: the definition (flags, position byte), the begin, one group per column.
  Wp6Codes& TableDef(const std::vector<uint16_t>& ids = {}, uint8_t flags = 0, uint8_t position = 0) {
    return Group(0xD4, 0x2A, ByteBuilder().U8(flags).U8(position).Repeat(0, 26), ids);
  }
  Wp6Codes& TableBegin() { return Group(0xD4, 0x2B, ByteBuilder()); }
  Wp6Codes& Column(uint16_t width, uint16_t attr = 0, uint8_t just = 0) {
    return Group(0xD4, 0x2C, ByteBuilder().U8(0).Le16(width).Le16(60).Le16(60).Le16(attr).Repeat(0, 2).U8(just));
  }
  // Cell sub-functions: code, payload, closing copy.
  static ByteBuilder CellSub(uint8_t code, std::initializer_list<uint8_t> payload) {
    return ByteBuilder().U8(code).Bytes(payload).U8(code);
  }
  static ByteBuilder CellData(const std::vector<ByteBuilder>& subs) {
    ByteBuilder d;
    d.Le16(0);
    for (auto& s : subs) d.Append(s);
    return d;
  }
  Wp6Codes& Row() { return Byte(0xC0); }
  Wp6Codes& Cell() { return Byte(0xC6); }
  Wp6Codes& TableEnd() { return Byte(0xBD); }
  Wp6Codes& RowGroup(const std::vector<uint16_t>& ids, const std::vector<ByteBuilder>& subs, uint8_t sub = 0x0B) {
    return Group(0xD0, sub, CellData(subs), ids);
  }
  Wp6Codes& CellGroup(const std::vector<uint16_t>& ids, const std::vector<ByteBuilder>& subs) {
    return Group(0xD0, 0x0A, CellData(subs), ids);
  }
  // DF 01: a graphic box whose prefix ids name its packets; data: the box data of the group.
  Wp6Codes& Box(const std::vector<uint16_t>& ids, const ByteBuilder& data = ByteBuilder().Repeat(0, 20)) {
    return Group(0xDF, 0x01, data, ids);
  }

  size_t Size() const { return b_.Size(); }
  const ByteBuilder& Bytes() const { return b_; }

 private:
  ByteBuilder b_;
};

class Wp6Doc {
 public:
  // A font list entry (ids 0 upwards) with its descriptor in the pool.
  Wp6Doc& Font(std::string_view face, uint8_t weight = 0, uint8_t style = 0) {
    fonts_.push_back(Descriptor(face, weight, style));
    return *this;
  }
  // Any packet: its index entry.
  uint16_t Packet(uint8_t type, const ByteBuilder& data, uint8_t flags = 0) {
    packets_.push_back({type, flags, data});
    return uint16_t(packets_.size());
  }
  // A font descriptor packet of its own.
  uint16_t FontPacket(std::string_view face, uint8_t weight = 0, uint8_t style = 0) {
    return Packet(0x55, Descriptor(face, weight, style));
  }
  // The initial font: the index entry of a font packet and the size in 1/3600 inch.
  uint16_t InitialFont(uint16_t entry, uint16_t size3600) {
    return Packet(0x25, ByteBuilder().Le16(0).Le16(entry).Le16(size3600));
  }
  uint16_t LineStyle(int16_t id, uint16_t width, uint8_t r = 0, uint8_t g = 0, uint8_t b = 0) {
    ByteBuilder d;
    d.Le16(0).Le16(0).Le16(4).Le16(0).Le16(uint16_t(id)).Le16(0).U8(0).Le16(width).Repeat(0, 8).U8(r).U8(g).U8(b);
    return Packet(0x42, d);
  }
  uint16_t Fill(int16_t f) { return Packet(0x43, ByteBuilder().Le16(0).Repeat(0, 6).Le16(uint16_t(f))); }
  // Lines for the sides set in `sides` (bit 0 left, 1 right, 2 top, 3 bottom), in that order.
  uint16_t Border(const std::vector<uint16_t>& lines, uint8_t sides, bool colour = false, uint8_t r = 0,
                  uint8_t g = 0, uint8_t b = 0) {
    ByteBuilder d;
    d.Le16(uint16_t(lines.size()));
    for (uint16_t l : lines) d.Le16(l);
    d.Le16(0).Le16(0).Le16(0).U8(sides).U8(colour ? 1 : 0);
    if (colour) d.Repeat(0, 18).U8(r).U8(g).U8(b);
    return Packet(0x44, d);
  }
  // A box style: width and height (0: none), content kind 3 with a natural size, scales in
  // percent and offsets in 1/1200 inch.
  uint16_t BoxStyle(uint16_t width, uint16_t height, uint16_t naturalW, uint16_t naturalH, uint16_t scaleX = 100,
                    uint16_t scaleY = 100, uint16_t offX = 0, uint16_t offY = 0) {
    ByteBuilder d;
    d.Le16(0).Le16(0).Le16(0).Le16(0).Le16(15).Repeat(0, 10);
    d.U8(width ? 0 : 1).Le16(width).U8(height ? 0 : 1).Le16(height);
    d.Le16(2).U8(0).U8(3).U8(0).Le16(30);
    d.U8(0).Le16(naturalW).Le16(naturalH).U8(0);
    d.Le16(0).Le16(uint16_t(scaleX / 100)).Le16(0).Le16(uint16_t(scaleY / 100)).Le16(0).Le16(uint16_t(offX / 1200)).Le16(0).Le16(uint16_t(offY / 1200));
    return Packet(0x41, d);
  }
  // A linked picture file name, as 16-bit characters.
  uint16_t LinkedName(std::string_view name) {
    ByteBuilder d;
    for (char c : name) d.Le16(uint8_t(c));
    return Packet(0x40, d);
  }
  // A small WordPerfect Graphics picture whose start record gives a bounding box.
  static ByteBuilder Wpg2(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2) {
    ByteBuilder d;
    d.U8(0xFF).Str("WPC").Le32(16).Repeat(0, 8);
    d.U8(1).U8(1).U8(0).U8(13).Le16(0).Le16(0).U8(0).Le16(x1).Le16(y1).Le16(x2).Le16(y2);
    return d;
  }
  // A parent graphics packet naming a picture child and, optionally, an OLE child.
  uint16_t Parent(uint16_t picture, uint16_t ole = 0, bool oleCheck = true) {
    ByteBuilder d;
    d.Le16(ole ? 3 : 1).Le16(picture);
    if (ole) d.Le16(0).Le16(ole);
    d.Le16(1);
    if (ole) d.Le16(0).Le16(0xA000);
    if (ole) d.Le16('O').Le16('L').Le16(oleCheck ? 'E' : 'X').Le16(' ');
    return Packet(0x40, d, 1);
  }
  Wp6Doc& EncryptionKey(uint16_t key) {
    key_ = key;
    return *this;
  }
  Wp6Doc& MinorVersion(uint8_t v) {
    minor_ = v;
    return *this;
  }
  Wp6Doc& Body(const Wp6Codes& codes) {
    body_ = codes.Bytes();
    return *this;
  }

  ByteBuilder Build() const {
    std::vector<PacketData> all = packets_;
    if (!fonts_.empty()) {
      ByteBuilder pool, list;
      list.Repeat(0, 22);
      for (auto& f : fonts_) {
        ByteBuilder e;
        e.Le16(uint16_t(pool.Size())).PadTo(123);
        list.Append(e);
        pool.Append(f);
      }
      all.push_back({0x20, 0, pool});
      all.push_back({0x22, 0, list});
    }
    size_t n = all.size() + 1;
    size_t at = 16 + 14 + 14 * all.size();
    ByteBuilder out;
    out.U8(0xFF).Str("WPC").Le32(0).U8(1).U8(10).U8(2).U8(minor_).Le16(key_).Le16(16);
    out.U8(0).U8(0).Le16(uint16_t(n)).Repeat(0, 10);
    for (auto& p : all) {
      out.U8(p.flags).U8(p.type).Le16(1).Le16(0).Le32(uint32_t(p.data.Size())).Le32(uint32_t(at));
      at += p.data.Size();
    }
    for (auto& p : all) out.Append(p.data);
    out.PatchLe32(4, uint32_t(out.Size()));
    out.Append(body_);
    return out;
  }
  std::string WriteFile(const std::string& dir, const std::string& name) const {
    return Build().WriteFile(dir, name);
  }

 private:
  struct PacketData {
    uint8_t type, flags;
    ByteBuilder data;
  };
  static ByteBuilder Descriptor(std::string_view face, uint8_t weight, uint8_t style) {
    ByteBuilder d;
    d.Repeat(0, 15).U8(weight).U8(style).Repeat(0, 5).Le16(uint16_t(face.size()));
    for (char c : face) d.Le16(uint8_t(c));
    return d;
  }
  std::vector<ByteBuilder> fonts_;
  std::vector<PacketData> packets_;
  uint16_t key_ = 0;
  uint8_t minor_ = 0;
  ByteBuilder body_;
};

// A long 6.x body of many chunks: font and size changes, attributes, tab sets, margins,
// extended characters, hard pages and tables spread through the paragraphs.
inline Wp6Codes Wp6LongBody(int paragraphs, uint16_t line = 0) {
  Wp6Codes c;
  for (int i = 0; i < paragraphs; ++i) {
    std::string n = std::to_string(i);
    if (i % 23 == 0) c.TabSet(uint8_t(i % 2), 1200, {{0, uint16_t(1800 + i % 100)}, {1, 3600}, {3, 4800}, {0x83, 600}});
    if (i % 31 == 0) c.LeftMargin(uint16_t(1200 + (i % 3) * 600)).Spacing(uint32_t(0x10000 + (i % 2) * 0x8000));
    if (i % 7 == 0) c.Font(uint16_t(i % 2), uint16_t(3600 * (10 + i % 5) / 72));
    if (i % 11 == 0) c.Justify(uint8_t(i % 5));
    if (i % 13 == 0) c.Tab().Tab();
    c.AttrOn(uint8_t(i % 2 ? 12 : 8)).Text("Paragraph ").Text(n).AttrOff(uint8_t(i % 2 ? 12 : 8));
    c.Text(" The quick brown fox jumps over the lazy dog; ").ExtChar(1, uint8_t(26 + i % 60));
    c.Byte(0x80).Text("words").Byte(0xCF).Tab().Text("after a tab, ");
    if (i % 3 == 0) c.AttrOn(14).Text("underlined").AttrOff(14).AttrOn(uint8_t(i % 5)).Text(" sized").AttrOff(uint8_t(i % 5));
    if (i % 17 == 0) c.Text(" end of page").HardPage();
    c.Text(" and so the paragraph ends.").HardReturn();
    if (i % 19 == 0) {
      std::vector<uint16_t> ids;
      if (line) ids.push_back(line);
      c.TableDef(ids).TableBegin().Column(1500, 0x1000).Column(1800, 0, 2).Column(2000, 0, 5);
      for (int r = 0; r < 4; ++r) {
        if (r == 2)
          c.RowGroup({}, {Wp6Codes::CellSub(0x80, {0, 0x58, 0x02})}, uint8_t(i % 2 ? 0x0E : 0x0B));
        else
          c.Row();
        c.Text("r").Text(std::to_string(r));
        if (r == 1) c.CellGroup({}, {Wp6Codes::CellSub(0x85, {2, 1})}).Text("wide cell").Cell();
        else c.Cell().Text("cell").Cell();
        c.Text("12.5");
      }
      c.TableEnd();
    }
  }
  for (int i = 0; i < 900; ++i) c.Text("word").Text(std::to_string(i)).Text(i % 37 ? " " : "\xCC");
  c.HardReturn().Text("end").HardReturn();
  return c;
}
