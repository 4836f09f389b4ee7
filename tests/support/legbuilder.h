// Legacy and WordStar for Windows byte builder for the reader's tests and fuzz seeds. No file
// of either format is at hand and no tool writes one, so this builder is the only witness of
// the layout: every field says where it lies.
//
// A document is a 512-byte header, a directory of named streams, then the streams. A stream is
// an index of 16-byte entries followed by its data area; a record lies at data area + the
// entry's offset and starts with an 8-byte header that is not read.
//
//   LegDoc doc;                                    // "E" "4": Legacy, 92-byte page items
//   doc.Style(LegStyle{.number = 1, .height = 200});
//   doc.Story("0001", {LegText().Text("Hi").Para()});
//   doc.Page(LegPage{.items = {LegItem{.story = "0001"}}});
//   std::string path = doc.WriteFile(dir, "TEST.LEG");
//
// Build() notes where it put things (ItemAt, IndexAt, RecordAt) so a test can damage a field.
#pragma once

#include <climits>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bytebuilder.h"

// Text bytes and the control codes, each written at its fixed length (operands padded with 0).
class LegText {
 public:
  static int Length(uint8_t code) {
    static const uint8_t kLength[32] = {1, 3, 4, 3, 4, 3, 3, 4, 4, 1, 1, 1, 1, 3, 1, 3,
                                        1, 1, 1, 1, 1, 6, 6, 3, 5, 5, 6, 5, 4, 1, 4, 3};
    return code < 32 ? kLength[code] : 1;
  }
  LegText& Text(const std::string& t) { b_.Str(t); return *this; }
  LegText& Byte(uint8_t v) { b_.U8(v); return *this; }
  // A code and its operands, cut or padded to the code's length.
  LegText& Code(uint8_t code, std::vector<uint8_t> operands = {}) {
    operands.resize(size_t(Length(code) - 1), 0);
    b_.U8(code);
    for (uint8_t v : operands) b_.U8(v);
    return *this;
  }
  LegText& Para() { return Code(16); }
  LegText& Font(uint8_t f) { return Code(1, {f}); }
  LegText& Height(int16_t tenths) { return Code(2, {uint8_t(tenths), uint8_t(uint16_t(tenths) >> 8)}); }
  LegText& Italic(uint8_t v) { return Code(3, {v}); }   // 2 toggle, 0 the style's
  LegText& Bold(uint8_t a = 1, uint8_t b = 1) { return Code(4, {a, b}); }  // 255 255 the style's
  LegText& Script(uint8_t v) { return Code(5, {v}); }   // 0/1 super/sub on, 0x81/0x80 off
  LegText& Underline(uint8_t v) { return Code(6, {v}); }  // 2 single, 3 double, 0 the style's
  LegText& Strike(uint8_t v) { return Code(13, {v}); }
  LegText& Tab() { return Code(14); }
  LegText& Align(uint8_t v) { return Code(23, {v}); }   // 0 left 1 right 2 justified 3 centred 4 style
  LegText& Style(uint8_t n) { return Code(28, {n}); }
  // A skipped group: its opening code, what it holds, its closing code.
  LegText& Group(uint8_t code, const LegText& inner) { Code(code); b_.Append(inner.b_); return Code(code); }
  LegText& Append(const LegText& o) { b_.Append(o.b_); return *this; }
  const ByteBuilder& Bytes() const { return b_; }

 private:
  ByteBuilder b_;
};

// A style record ("STYLES.!LG", record length 240 or 239); offsets are within its contents.
struct LegStyle {
  uint8_t number = 1;          // 0
  int16_t height = 240;        // 25: tenths of a point
  uint8_t lineSpacing = 0;     // 27: 1/720 inch
  int16_t weight = 400;        // 29: 700 or more bold
  uint8_t byte31 = 0;          // 31: bits 0-1 2 underline 3 double; bits 3-4 2 italic
  uint8_t byte32 = 0;          // 32: bit 4 strike-out
  uint8_t font = 0;            // 33
  uint8_t byte57 = 0;          // 57: bits 4-5 0 left 1 right 2 justified 3 centred
  int16_t before = 0, after = 0;                  // 61, 63
  int16_t left = 0, right = 0, first = 0;         // 65, 67, 69
  std::vector<std::pair<uint16_t, uint8_t>> tabs{};  // 112 (length 239) or 113: position, kind
  uint16_t length = 240;
};

// A page item (92 bytes after "E", 108 after "V"). A text item: kind 1 or 2 at 10, -1 at 18,
// 0 or 3 at 66, its text stream's directory index at 68, 0 at 70.
struct LegItem {
  int16_t kind = 1;
  int16_t word18 = -1;
  int16_t word66 = 0;
  std::string story{};            // the text stream it shows ("" for none)
  int16_t stream = SHRT_MIN;      // 68: SHRT_MIN: the story's index
  int32_t word70 = 0;
  int16_t next = SHRT_MIN;        // 30: SHRT_MIN: the next item, -1 after the last
};

// A page record: item 0, then the items. Item 0: layout index at 0 and width - 1 at 6 (first
// page only), next page at 28, -1 at 30 on the last page, first item at 34, item count at 44.
struct LegPage {
  std::vector<LegItem> items{};
  int16_t nextPage = SHRT_MIN;   // SHRT_MIN: the next page's record
  int16_t marker = SHRT_MIN;     // SHRT_MIN: -1 on the last page, else 0
  int16_t firstItem = SHRT_MIN;  // SHRT_MIN: 1, or -1 when there are none
  int16_t count = SHRT_MIN;      // SHRT_MIN: 1 + items
  LegItem item0{.kind = 0, .word18 = 0};
};

// A text record: its bytes and chain links (index entry words 10, 12, 14).
struct LegRecord {
  LegText text{};
  int index = 0;                  // entry in the stream: 0 = the next free one from 1
  int16_t prev = SHRT_MIN, next = SHRT_MIN, textLength = SHRT_MIN;  // SHRT_MIN: by the chain
};

class LegDoc {
 public:
  // 'E' with '4' or '3' (92-byte items), 'V' with '5' (108-byte items).
  explicit LegDoc(char kind = 'E', char version = '4') : kind_(kind), version_(version) {}
  int ItemSize() const { return kind_ == 'V' ? 108 : 92; }

  LegDoc& Style(const LegStyle& s) { styles_.push_back(s); return *this; }
  LegDoc& NoStyles() { noStyles_ = true; return *this; }
  // A record before the styles whose contents are n bytes, so later records lie past offset n.
  LegDoc& StylePadding(size_t n) { stylePadding_ = n; return *this; }
  LegDoc& Layout(int16_t left, int16_t right) { layout_ = {left, right}; hasLayout_ = true; return *this; }
  LegDoc& PageWidth(uint16_t w) { pageWidth_ = w; return *this; }
  LegDoc& DefaultStyle(uint8_t n) { defaultStyle_ = n; return *this; }  // header 271
  LegDoc& DefaultFont(uint8_t n) { defaultFont_ = n; return *this; }    // header 220
  LegDoc& Fonts(std::vector<std::string> names) { fontNames_ = std::move(names); return *this; }
  // The two font records as given: name offsets, and the names record's bytes.
  LegDoc& FontRecords(std::vector<uint16_t> offsets, const ByteBuilder& names) {
    rawOffsets_ = std::move(offsets);
    rawNames_ = names;
    rawFonts_ = true;
    return *this;
  }
  LegDoc& FontOffsetsLength(uint16_t n) { fontOffsetsLength_ = n; return *this; }
  // A text stream "WORK" + name + ".!LG" (name of four characters) with its records in chain order.
  LegDoc& Story(const std::string& name, std::vector<LegRecord> records) {
    stories_.push_back({name, std::move(records)});
    return *this;
  }
  LegDoc& Story(const std::string& name, const LegText& text) { return Story(name, {LegRecord{text}}); }
  LegDoc& Page(const LegPage& p) { pages_.push_back(p); return *this; }

  ByteBuilder Build() const {
    ByteBuilder b;
    // Header (only these bytes are read).
    b.Str(std::string("# V") + kind_ + " # " + version_ + ".00");  // 3: kind, 7: version
    const uint16_t entrySize = 48;
    b.At(13).Le16(512 - 15);        // 13: directory start - 15
    b.At(15).Le16(entrySize);       // 15: directory entry size
    b.At(19).Le16(16);              // 19: index entry size
    b.At(48).Le16(0);               // 48: directory index of "PAGES.!LG"
    b.At(50).Le32(1);               // 50: first page record index
    b.At(104).Le16(1);              // 104: directory index of "FONTS.!LG"
    b.At(220).U8(defaultFont_);     // 220: default font
    b.At(225).Le16(1);              // 225: font-offsets record index
    b.At(231).Le16(2);              // 231: font-names record index
    b.At(271).U8(defaultStyle_);    // 271: default style (0: none)

    // Streams: their records, each with its index entry.
    std::vector<std::pair<std::string, StreamData>> streams;
    streams.push_back({"PAGES.!LG", PagesStream()});
    streams.push_back({"FONTS.!LG", FontsStream()});
    if (!noStyles_) streams.push_back({"STYLES.!LG", StylesStream()});
    for (const auto& st : stories_) streams.push_back({"WORK" + st.first + ".!LG", TextStream(st.second)});
    size_t dirCount = streams.size() + (noStyles_ ? 1 : 0);  // a gap keeps the text at 3 and on
    b.At(510).Le16(uint16_t(dirCount * entrySize));  // 510: directory size in bytes

    size_t at = 512 + dirCount * entrySize;
    indexAt_.clear(), recordAt_.clear(), itemAt_.clear();
    for (size_t k = 0; k < streams.size(); ++k) {
      size_t dirIndex = k < 2 || !noStyles_ ? k : k + 1;
      const std::string& name = streams[k].first;
      const StreamData& s = streams[k].second;
      size_t entries = s.records.size();
      size_t data = at + entries * 16;
      // Directory entry: name and NUL at 0, offset at 26, length at 34, index count at 40.
      size_t e = 512 + dirIndex * entrySize;
      b.At(e).CStr(name).At(e + 26).Le32(uint32_t(at)).At(e + 34).Le32(0).At(e + 40).Le16(uint16_t(entries));
      size_t offset = 0;
      for (size_t i = 0; i < entries; ++i) {
        const Rec& r = s.records[i];
        // Index entry: offset at 2 (-1 empty), record length at 6, text length at 10,
        // previous at 12, next at 14.
        size_t ie = at + i * 16;
        indexAt_[name].push_back(ie);
        recordAt_[name].push_back(r.used ? data + offset + 8 : 0);
        b.At(ie).Le16(0).Le32(r.used ? uint32_t(offset) : 0xFFFFFFFFu)
            .Le16(r.length ? r.length : uint16_t(8 + r.contents.Size()))
            .Le16(0).Le16(uint16_t(r.textLength)).Le16(uint16_t(r.prev)).Le16(uint16_t(r.next));
        if (!r.used) continue;
        b.At(data + offset).Repeat(0, 8).Append(r.contents);  // the 8-byte record header
        offset += 8 + r.contents.Size();
      }
      b.PatchLe32(e + 34, uint32_t(entries * 16 + offset));
      at = data + offset;
      if (name == "PAGES.!LG")
        for (size_t pg = 0; pg < pages_.size(); ++pg) {
          std::vector<size_t> items;
          for (size_t it = 0; it <= pages_[pg].items.size(); ++it)
            items.push_back(recordAt_[name][1 + pg] + it * size_t(ItemSize()));
          itemAt_.push_back(items);
        }
    }
    return b;
  }
  std::string WriteFile(const std::string& dir, const std::string& name) const { return Build().WriteFile(dir, name); }

  // Where the last Build() put things: a page item, a stream's index entry, a record's contents.
  size_t ItemAt(size_t page, size_t item) const { return itemAt_.at(page).at(item); }
  size_t IndexAt(const std::string& stream, size_t i) const { return indexAt_.at(stream).at(i); }
  size_t RecordAt(const std::string& stream, size_t i) const { return recordAt_.at(stream).at(i); }
  // The directory index of a story's text stream.
  int16_t StreamIndex(const std::string& story) const {
    for (size_t i = 0; i < stories_.size(); ++i)
      if (stories_[i].first == story) return int16_t(3 + i);
    return 0;
  }

 private:
  struct Rec {
    bool used = false;
    ByteBuilder contents;
    uint16_t length = 0;  // 0: 8 + contents
    int16_t textLength = 0, prev = 0, next = 0;
  };
  struct StreamData {
    std::vector<Rec> records;
    Rec& At(size_t i) {
      if (records.size() <= i) records.resize(i + 1);
      return records[i];
    }
  };
  static Rec Used(const ByteBuilder& contents, uint16_t length = 0) {
    Rec r;
    r.used = true, r.contents = contents, r.length = length;
    return r;
  }

  StreamData PagesStream() const {
    StreamData s;
    s.At(0);  // page records from index 1
    for (size_t pg = 0; pg < pages_.size(); ++pg) {
      const LegPage& p = pages_[pg];
      bool last = pg + 1 == pages_.size();
      ByteBuilder c;
      for (size_t it = 0; it <= p.items.size(); ++it) {
        const LegItem& item = it == 0 ? p.item0 : p.items[it - 1];
        size_t base = it * size_t(ItemSize());
        c.At(base).Repeat(0, size_t(ItemSize()));
        c.At(base + 10).Le16(uint16_t(item.kind)).At(base + 18).Le16(uint16_t(item.word18));
        c.At(base + 66).Le16(uint16_t(item.word66));
        int16_t stream = item.stream != SHRT_MIN ? item.stream : StreamIndex(item.story);
        c.At(base + 68).Le16(uint16_t(stream)).At(base + 70).Le32(uint32_t(item.word70));
        if (it == 0) {
          if (pg == 0) c.At(base).Le16(LayoutIndex()).At(base + 6).Le16(uint16_t(pageWidth_ - 1));
          c.At(base + 28).Le16(uint16_t(p.nextPage != SHRT_MIN ? p.nextPage : last ? 0 : int16_t(pg + 2)));
          c.At(base + 30).Le16(uint16_t(p.marker != SHRT_MIN ? p.marker : last ? -1 : 0));
          c.At(base + 34).Le16(uint16_t(p.firstItem != SHRT_MIN ? p.firstItem : p.items.empty() ? -1 : 1));
          c.At(base + 44).Le16(uint16_t(p.count != SHRT_MIN ? p.count : int16_t(1 + p.items.size())));
        } else {
          bool lastItem = it == p.items.size();
          c.At(base + 30).Le16(uint16_t(item.next != SHRT_MIN ? item.next : lastItem ? -1 : int16_t(it + 1)));
        }
      }
      s.At(1 + pg) = Used(c);
    }
    return s;
  }

  StreamData FontsStream() const {
    StreamData s;
    s.At(0);
    ByteBuilder offsets, names;
    if (rawFonts_) {
      for (uint16_t o : rawOffsets_) offsets.Le16(o);
      names = rawNames_;
    } else {
      for (const std::string& n : fontNames_) {
        offsets.Le16(uint16_t(names.Size()));
        names.CStr(n);
      }
    }
    s.At(1) = Used(offsets, fontOffsetsLength_);
    s.At(2) = Used(names);
    return s;
  }

  uint16_t LayoutIndex() const { return uint16_t(2 + (stylePadding_ ? 1 : 0) + styles_.size()); }

  StreamData StylesStream() const {
    StreamData s;
    s.At(1);  // styles from index 2
    size_t i = 2;
    if (stylePadding_) s.At(i++) = Used(ByteBuilder().Repeat(0, stylePadding_), 100);
    for (const LegStyle& st : styles_) {
      ByteBuilder c;
      c.Repeat(0, 232);
      c.At(0).U8(st.number).At(25).Le16(uint16_t(st.height)).U8(st.lineSpacing);
      c.At(29).Le16(uint16_t(st.weight)).U8(st.byte31).U8(st.byte32).U8(st.font).At(57).U8(st.byte57);
      c.At(61).Le16(uint16_t(st.before)).Le16(uint16_t(st.after)).Le16(uint16_t(st.left));
      c.Le16(uint16_t(st.right)).Le16(uint16_t(st.first));
      c.At(st.length == 239 ? 112 : 113);
      for (auto [pos, kind] : st.tabs) c.Le16(pos).U8(kind).U8(0);
      c.Resize(size_t(st.length - 8));
      s.At(i++) = Used(c);
    }
    // The page layout: left margin at 10, right margin at 14, record length 95.
    if (hasLayout_) {
      ByteBuilder c;
      c.Repeat(0, 87).PatchLe16(10, uint16_t(layout_.first)).PatchLe16(14, uint16_t(layout_.second));
      s.At(i) = Used(c);
    }
    return s;
  }

  // The records of a story at their entries, chained in the order given.
  StreamData TextStream(const std::vector<LegRecord>& records) const {
    StreamData s;
    s.At(0);
    std::vector<int> index;
    int free = 1;
    for (const LegRecord& r : records) index.push_back(r.index ? r.index : free++);
    for (size_t k = 0; k < records.size(); ++k) {
      const LegRecord& r = records[k];
      Rec& e = s.At(size_t(index[k]));
      e = Used(r.text.Bytes());
      e.textLength = r.textLength != SHRT_MIN ? r.textLength : int16_t(r.text.Bytes().Size());
      e.prev = r.prev != SHRT_MIN ? r.prev : k ? int16_t(index[k - 1]) : 0;
      e.next = r.next != SHRT_MIN ? r.next : k + 1 < records.size() ? int16_t(index[k + 1]) : 0;
    }
    return s;
  }

  char kind_, version_;
  std::vector<LegStyle> styles_;
  bool noStyles_ = false;
  size_t stylePadding_ = 0;
  std::pair<int16_t, int16_t> layout_{720, 720};
  bool hasLayout_ = false;
  uint16_t pageWidth_ = 8640;  // 12 inches at 720 per inch
  uint8_t defaultStyle_ = 0, defaultFont_ = 0;
  std::vector<std::string> fontNames_;
  std::vector<uint16_t> rawOffsets_;
  ByteBuilder rawNames_;
  bool rawFonts_ = false;
  uint16_t fontOffsetsLength_ = 0;
  std::vector<std::pair<std::string, std::vector<LegRecord>>> stories_;
  std::vector<LegPage> pages_;
  mutable std::map<std::string, std::vector<size_t>> indexAt_, recordAt_;
  mutable std::vector<std::vector<size_t>> itemAt_;
};
