// Word for DOS, Write and Works byte builders for the readers' tests, fuzz seeds and benchmarks.
//
// MswDoc: a 128-byte header, the text from 128, then the character pages, the paragraph pages,
// the section table and the font table. Property records are given as their bytes (byte 0 is
// the one after the count byte); each Chars or Para call starts a new run at the current text
// position.
//
//   MswDoc doc;
//   doc.Chars(MswChars().Bold()).Text("Title\n").Chars({}).Para(MswPara().Left(720)).Text("Body\n");
//   std::string path = doc.WriteFile(dir, "TEST.DOC");
//
// WorksDoc: a 256-byte header, the text from 256, then the property pages, the bin tables, the
// font table and the picture table with the pictures' data.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bytebuilder.h"

using MswBytes = std::vector<uint8_t>;

namespace mswbuild {

inline void Set(MswBytes& b, size_t i, uint8_t v) {
  if (b.size() <= i) b.resize(i + 1, 0);
  b[i] = v;
}
inline void Set16(MswBytes& b, size_t i, uint16_t v) {
  Set(b, i, uint8_t(v));
  Set(b, i + 1, uint8_t(v >> 8));
}
inline void Or(MswBytes& b, size_t i, uint8_t v) {
  if (b.size() <= i) b.resize(i + 1, 0);
  b[i] |= v;
}

// Property pages of 128 bytes from runs (end, record), each record written once per page.
// Word pages: uint32 first character, 6-byte entries (uint32 end, int16 record offset from
// byte 4). Works pages: uint32 boundaries fc[0] to fc[n], then one offset byte per run.
inline std::vector<std::vector<uint8_t>> Pages(const std::vector<std::pair<uint32_t, MswBytes>>& runs,
                                               uint32_t firstFc, bool works) {
  std::vector<std::vector<uint8_t>> pages;
  size_t i = 0;
  while (i < runs.size()) {
    std::vector<uint8_t> page(128, 0);
    std::vector<std::pair<MswBytes, size_t>> placed;  // record, offset of its count byte
    std::vector<size_t> offsets;                      // per run; 0 none
    size_t top = 127;
    uint32_t start = i == 0 ? firstFc : runs[i - 1].first;
    size_t first = i;
    for (; i < runs.size(); ++i) {
      const MswBytes& rec = runs[i].second;
      size_t off = 0;
      for (auto& pl : placed)
        if (pl.first == rec) off = pl.second;
      size_t need = (off == 0 && !rec.empty()) ? rec.size() + 1 : 0;
      size_t n = offsets.size() + 1;
      size_t head = works ? 4 * (n + 1) + n : 4 + 6 * n;
      if (n > (works ? 24u : 20u) || head + need > top) break;
      if (need) {
        top -= need;
        page[top] = uint8_t(rec.size());
        for (size_t k = 0; k < rec.size(); ++k) page[top + 1 + k] = rec[k];
        off = top;
        placed.push_back({rec, off});
      }
      offsets.push_back(rec.empty() ? 0 : off);
    }
    size_t n = offsets.size();
    auto put32 = [&](size_t at, uint32_t v) {
      for (int k = 0; k < 4; ++k) page[at + k] = uint8_t(v >> (8 * k));
    };
    if (works) {
      put32(0, start);
      for (size_t r = 0; r < n; ++r) {
        put32(4 * (r + 1), runs[first + r].first);
        page[4 * (n + 1) + r] = uint8_t(offsets[r]);
      }
    } else {
      put32(0, start);
      for (size_t r = 0; r < n; ++r) {
        put32(4 + 6 * r, runs[first + r].first);
        uint16_t po = offsets[r] ? uint16_t(offsets[r] - 4) : 0;
        page[8 + 6 * r] = uint8_t(po);
        page[9 + 6 * r] = uint8_t(po >> 8);
      }
    }
    page[127] = uint8_t(n);
    pages.push_back(page);
    if (n == 0) break;  // a record too large for a page
  }
  return pages;
}

}  // namespace mswbuild

// A property record being built: bytes set or or-ed at their index, zeros between.
template <class Rec>
class MswRecord {
 public:
  operator MswBytes() const { return b_; }
  Rec& Byte(size_t i, uint8_t v) { return Put(i, v); }

 protected:
  Rec& Put(size_t i, uint8_t v) {
    mswbuild::Set(b_, i, v);
    return static_cast<Rec&>(*this);
  }
  Rec& Put16(size_t i, int16_t v) {
    mswbuild::Set16(b_, i, uint16_t(v));
    return static_cast<Rec&>(*this);
  }
  Rec& Or(size_t i, uint8_t v) {
    mswbuild::Or(b_, i, v);
    return static_cast<Rec&>(*this);
  }
  MswBytes b_ = {0};
};

// Character property bytes of Word for DOS and Write.
class MswChars : public MswRecord<MswChars> {
 public:
  MswChars& Style(int s) { return Put(0, uint8_t(s << 1 | 1)); }
  MswChars& Bold() { return Or(1, 1); }
  MswChars& Italic() { return Or(1, 2); }
  MswChars& Font(int f) { return Or(1, uint8_t(f << 2)); }
  MswChars& Size(int halfPoints) { return Put(2, uint8_t(halfPoints)); }
  MswChars& Underline() { return Or(3, 0x01); }
  MswChars& Strike() { return Or(3, 0x02); }
  MswChars& DoubleUnderline() { return Or(3, 0x04); }
  MswChars& Caps() { return Or(3, 0x10); }
  MswChars& SmallCaps() { return Or(3, 0x30); }
  MswChars& Special() { return Or(3, 0x40); }
  MswChars& Hidden() { return Or(3, 0x80); }
  MswChars& SpecialFont(int f) { return Put(4, uint8_t(f)); }
  MswChars& Position(int v) { return Put(5, uint8_t(v)); }
};

// Paragraph property bytes of Word for DOS and Write (P[0] is the byte after the count).
class MswPara : public MswRecord<MswPara> {
 public:
  MswPara& Style(int s) { return Put(0, uint8_t(s << 1 | 1)); }
  MswPara& Align(int a) { return Or(1, uint8_t(a & 3)); }
  MswPara& CellEnd() { return Or(1, 0x80); }
  MswPara& InTable() { return Or(2, 0x80); }
  MswPara& Right(int16_t v) { return Put16(4, v); }
  MswPara& Left(int16_t v) { return Put16(6, v); }
  MswPara& First(int16_t v) { return Put16(8, v); }
  MswPara& Line(int16_t v) { return Put16(10, v); }
  MswPara& Before(int16_t v) { return Put16(12, v); }
  MswPara& After(int16_t v) { return Put16(14, v); }
  MswPara& Picture() { return Or(16, 0x10); }
  MswPara& Borders(uint8_t bits) { return Put(16, 0x20).Put(17, bits); }
  MswPara& Shading(uint8_t percent) { return Put(18, percent); }
  // A tab stop: type 0 left, 1 centre, 2 right, 3 decimal, 4 bar; leader 0 to 3.
  MswPara& Tab(int16_t pos, int type = 0, int leader = 0) {
    size_t at = 22 + 4 * tabs_++;
    return Put16(at, pos).Put(at + 2, uint8_t(type | leader << 3)).Put(at + 3, 0);
  }
  MswPara& RowLeft(int16_t v) { return Put16(88, v); }
  MswPara& RowHeight(int16_t v) { return Put16(90, v); }
  MswPara& BorderColours(uint16_t v) { return Put16(92, v); }
  MswPara& CellWidth(uint16_t v) { return Put16(94, v); }
  MswPara& Ordinal(uint16_t v) { return Put16(96, v); }
  MswPara& Gap(int16_t v) { return Put16(98, v); }
  MswPara& BorderWidths(uint8_t v) { return Put(100, v); }
  MswPara& RowAlign(uint8_t v) { return Put(101, v); }
  // Cuts the record to n bytes.
  MswPara& Length(size_t n) {
    b_.resize(n, 0);
    return *this;
  }
 private:
  size_t tabs_ = 0;
};

// A style sheet (.STY): 32-byte entries, each with the records of one style code.
class MswStyleSheet {
 public:
  MswStyleSheet& Style(int code, MswBytes chars, MswBytes paras) {
    entries_.push_back({uint8_t(code), std::move(chars), std::move(paras)});
    return *this;
  }
  // An extra run on the character pages ending at file offset end (for damaged sheets).
  MswStyleSheet& RawCharRun(uint32_t end, MswBytes rec) {
    extraChars_.push_back({end, std::move(rec)});
    return *this;
  }
  ByteBuilder Build() const {
    ByteBuilder b;
    b.PadTo(128);
    for (auto& e : entries_) b.U8(e.code).Repeat(0, 31);
    uint32_t textEnd = uint32_t(b.Size());
    b.Align(128);
    std::vector<std::pair<uint32_t, MswBytes>> chars = extraChars_, paras;
    for (size_t k = 0; k < entries_.size(); ++k) {
      chars.push_back({uint32_t(160 + 32 * k), entries_[k].chars});
      paras.push_back({uint32_t(160 + 32 * k), entries_[k].paras});
    }
    auto cp = mswbuild::Pages(chars, 128, false);
    auto pp = mswbuild::Pages(paras, 128, false);
    for (auto& pg : cp) b.Bytes(pg.data(), pg.size());
    uint32_t firstPara = uint32_t(b.Size() / 128);
    for (auto& pg : pp) b.Bytes(pg.data(), pg.size());
    uint32_t endPage = uint32_t(b.Size() / 128);
    b.PatchLe32(14, textEnd).PatchLe16(18, uint16_t(firstPara)).PatchLe16(22, uint16_t(endPage));
    return b;
  }

 private:
  struct Entry {
    uint8_t code;
    MswBytes chars, paras;
  };
  std::vector<Entry> entries_;
  std::vector<std::pair<uint32_t, MswBytes>> extraChars_;
};

// What both document builders share: the text from textStart, its character and paragraph
// runs (each Chars or Para call starts one at the current position), and header overrides.
template <class Doc, uint32_t textStart>
class MswRunText {
 public:
  Doc& Text(std::string_view t) {
    text_.append(t);
    return Self();
  }
  // The following text's character or paragraph record ({} for none).
  Doc& Chars(MswBytes rec) { return Start(chars_, curChars_, std::move(rec)); }
  Doc& Para(MswBytes rec) { return Start(paras_, curPara_, std::move(rec)); }
  // Overrides a header word (applied last).
  Doc& Header16(size_t at, uint16_t v) {
    patches16_.push_back({at, v});
    return Self();
  }
  Doc& Header32(size_t at, uint32_t v) {
    patches32_.push_back({at, v});
    return Self();
  }

 protected:
  using Runs = std::vector<std::pair<uint32_t, MswBytes>>;
  Doc& Self() { return static_cast<Doc&>(*this); }
  uint32_t TextEnd() const { return uint32_t(textStart + text_.size()); }
  Doc& Start(Runs& runs, MswBytes& current, MswBytes rec) {
    uint32_t start = runs.empty() ? textStart : runs.back().first;
    if (TextEnd() > start) runs.push_back({TextEnd(), current});
    current = std::move(rec);
    return Self();
  }
  // The runs with the last one closed at the text end.
  Runs Closed(const Runs& runs, const MswBytes& current) const {
    Runs out = runs;
    if (out.empty() || TextEnd() > out.back().first) out.push_back({TextEnd(), current});
    return out;
  }
  void Patch(ByteBuilder& b) const {
    for (auto& p : patches16_) b.PatchLe16(p.first, p.second);
    for (auto& p : patches32_) b.PatchLe32(p.first, p.second);
  }
  std::string text_;
  MswBytes curChars_, curPara_;
  Runs chars_, paras_;
  std::vector<std::pair<size_t, uint16_t>> patches16_;
  std::vector<std::pair<size_t, uint32_t>> patches32_;
};

class MswDoc : public MswRunText<MswDoc, 128> {
 public:
  // The version the header's opening bytes announce (byte 116; Write: a page count at 96).
  enum Kind { Word4, Write, Word5, Word6 };
  explicit MswDoc(Kind kind = Word4) : kind_(kind) {}
  // An extra run entry ending at file offset end, exactly as given (for damaged run lists).
  MswDoc& RawCharRun(uint32_t end, MswBytes rec) {
    chars_.push_back({end, std::move(rec)});
    return *this;
  }
  // A Write picture paragraph: kind 136 (metafile) or 228 (OLE object), a 40-byte header and the
  // data. The paragraph record in force before it comes back after it.
  MswDoc& WritePicture(uint16_t kind, uint16_t width, uint16_t height, uint16_t xScale, uint16_t yScale,
                       std::string_view data) {
    MswBytes before = curPara_;
    MswBytes pic = curPara_;
    mswbuild::Or(pic, 16, 0x10);
    Para(pic);
    ByteBuilder h;
    h.Le16(kind).PadTo(10).Le16(width).Le16(height).PadTo(16).Le32(kind == 228 ? uint32_t(data.size()) : 0);
    h.PadTo(30).Le16(40).Le32(kind == 136 ? uint32_t(data.size()) : 0).Le16(xScale).Le16(yScale).PadTo(40);
    text_.append(h.String());
    text_.append(data);
    Para(before);
    return *this;
  }
  // Sections: each ends at a text position (characters from the text start) with its margins.
  MswDoc& Section(uint32_t end, uint16_t left, uint16_t width) {
    sections_.push_back({end, left, width});
    return *this;
  }
  MswDoc& WriteFont(std::string_view name, uint8_t family) {
    writeFonts_.push_back({std::string(name), family});
    return *this;
  }
  // A size word of 0xFFFF: the rest of the font table's page holds nothing.
  MswDoc& WriteFontPageEnd() {
    writeFonts_.push_back({std::string(), 0xFF});
    return *this;
  }
  // Word 6 font entries, each name stored with its end byte.
  MswDoc& Word6Font(uint16_t number, std::string_view name) {
    word6Fonts_.push_back({number, std::string(name)});
    return *this;
  }
  MswDoc& StyleSheetName(std::string_view name) {
    styleName_ = name;
    return *this;
  }
  MswDoc& Protected(uint16_t v = 1) {
    protected_ = v;
    return *this;
  }

  ByteBuilder Build() const {
    ByteBuilder b;
    b.PadTo(128);
    b.Str(text_);
    uint32_t textEnd = uint32_t(b.Size());
    b.Align(128);
    Runs chars = Closed(chars_, curChars_), paras = Closed(paras_, curPara_);
    for (auto& pg : mswbuild::Pages(chars, 128, false)) b.Bytes(pg.data(), pg.size());
    uint16_t firstPara = uint16_t(b.Size() / 128);
    for (auto& pg : mswbuild::Pages(paras, 128, false)) b.Bytes(pg.data(), pg.size());
    uint16_t sectionPage = uint16_t(b.Size() / 128);
    if (!sections_.empty()) {
      ByteBuilder s;
      s.Le32(uint32_t(sections_.size()));
      size_t props = 4 + 10 * sections_.size();
      for (size_t i = 0; i < sections_.size(); ++i) {
        s.Le32(sections_[i].end).Le16(0).Le32(uint32_t(sectionPage * 128 + props + 17 * i));
      }
      for (auto& sec : sections_) s.U8(16).Repeat(0, 12).Le16(sec.left).Le16(sec.width);
      s.Align(128);
      b.Append(s);
    }
    uint16_t pageTable = uint16_t(b.Size() / 128);
    b.Repeat(0, 128);
    uint16_t fontPage = uint16_t(b.Size() / 128);
    if (!writeFonts_.empty()) {
      size_t start = b.Size();
      b.Le16(uint16_t(writeFonts_.size()));
      for (auto& f : writeFonts_) {
        if (f.family == 0xFF && f.name.empty()) {
          b.Le16(0xFFFF);
          b.Align(128);
          continue;
        }
        b.Le16(uint16_t(f.name.size() + 2)).U8(f.family).CStr(f.name);
      }
      size_t real = 0;
      for (auto& f : writeFonts_) real += !(f.family == 0xFF && f.name.empty());
      b.PatchLe16(start, uint16_t(real));
      b.Align(128);
    }
    uint16_t word6After = 0, word6Bound = 0;
    if (!word6Fonts_.empty()) {
      word6After = uint16_t(b.Size() / 128 - 1);
      b.Le16(0).Le16(uint16_t(word6Fonts_.size())).Le16(0);
      for (auto& f : word6Fonts_) b.Le16(f.first).CStr(f.second);
      b.Align(128);
      word6Bound = uint16_t(b.Size() / 128 + 1);
    }
    uint16_t pages = uint16_t(b.Size() / 128);
    if (b.Size() % 128) ++pages;
    b.Hex("0:31 BE 00 00 00 AB 00");
    b.PatchLe16(12, protected_).PatchLe32(14, textEnd).PatchLe16(18, firstPara);
    b.PatchLe16(24, sections_.empty() ? pageTable : sectionPage).PatchLe16(26, pageTable);
    if (!word6Fonts_.empty()) b.PatchLe16(28, word6Bound).PatchLe16(120, word6After);
    else b.PatchLe16(28, fontPage);
    b.At(30).Field(styleName_, 64);
    if (kind_ == Write) {
      if ((pages & 0xFF) == 0) pages = uint16_t(pages + 1);  // the opening says Write
      b.PatchLe16(96, pages);
    }
    b.At(116).U8(kind_ == Word5 ? 4 : kind_ == Word6 ? 8 : 0);
    Patch(b);
    return b;
  }
  std::string WriteFile(const std::string& dir, const std::string& name) const {
    return Build().WriteFile(dir, name);
  }

 private:
  struct Sec {
    uint32_t end;
    uint16_t left, width;
  };
  struct WFont {
    std::string name;
    uint8_t family;
  };
  Kind kind_;
  std::vector<Sec> sections_;
  std::vector<WFont> writeFonts_;
  std::vector<std::pair<uint16_t, std::string>> word6Fonts_;
  std::string styleName_;
  uint16_t protected_ = 0;
};

// ---- Works --------------------------------------------------------------------------------------

// Works character bytes (byte 0 is the one after the count byte).
class WorksChars : public MswRecord<WorksChars> {
 public:
  WorksChars& Bold() { return Or(0, 1); }
  WorksChars& Italic() { return Or(0, 2); }
  WorksChars& Strike() { return Or(0, 4); }
  WorksChars& Special() { return Or(1, 0x02); }
  WorksChars& Font(uint8_t id) { return Or(1, 0x08).Put(2, id); }
  WorksChars& Size(uint8_t halfPoints) { return Or(1, 0x10).Put(3, 0).Put(4, halfPoints); }
  WorksChars& Underline() { return Or(1, 0x20).Or(3, 0x20); }
  WorksChars& Position(uint8_t v) { return Or(1, 0x20).Put(5, v); }
};

// Works paragraph modifiers. The record's bytes 1 to 3 come first, unread.
class WorksPara {
 public:
  WorksPara& Reset() { return B(2).B(0); }
  WorksPara& Align(uint8_t a) { return B(5).B(a); }
  WorksPara& Right(int16_t v) { return B(17).W(v); }
  WorksPara& Left(int16_t v) { return B(18).W(v); }
  WorksPara& Both(int16_t v) { return B(19).W(v); }
  WorksPara& First(int16_t v) { return B(20).W(v); }
  WorksPara& Line(int16_t v) { return B(21).W(v); }
  WorksPara& Before(int16_t v) { return B(22).W(v); }
  WorksPara& After(int16_t v) { return B(23).W(v); }
  // Tab stops: (position, type byte).
  WorksPara& Tabs(std::vector<std::pair<uint16_t, uint8_t>> stops) {
    B(15).B(0).B(0).B(uint8_t(stops.size()));
    for (auto& s : stops) W(int16_t(s.first));
    for (auto& s : stops) B(s.second);
    return *this;
  }
  WorksPara& B(uint8_t v) {
    b_.push_back(v);
    return *this;
  }
  WorksPara& W(int16_t v) { return B(uint8_t(v)).B(uint8_t(uint16_t(v) >> 8)); }
  // The record is its bytes 1 to c; the pages store them after the count byte.
  operator MswBytes() const { return b_; }

 private:
  MswBytes b_ = {0, 0, 0};
};

class WorksDoc : public MswRunText<WorksDoc, 256> {
 public:
  // The version the opening bytes announce.
  enum Kind { Works1, Works2, WorksWindows };
  explicit WorksDoc(Kind kind = WorksWindows) : kind_(kind) {}
  // A font entry: id, family byte (high nibble 1 to 7), name.
  WorksDoc& Font(uint8_t id, uint8_t family, std::string_view name) {
    fonts_.push_back({id, family, std::string(name)});
    return *this;
  }
  // A picture character (7) here and its table entry with the data.
  WorksDoc& Picture(uint16_t width, uint16_t height, uint16_t showW, uint16_t showH, std::string data) {
    pictures_.push_back({uint32_t(text_.size()), width, height, showW, showH, std::move(data)});
    text_.push_back('\x07');
    return *this;
  }
  static std::string OleData() { return std::string("\x01\x05\x00\x00", 4) + std::string(28, 'o'); }
  static std::string MetafileData() {
    return std::string(8, '\0') + std::string("\x01\x00\x09\x00\x00\x03", 6) + std::string(26, 'm');
  }
  WorksDoc& Margins(uint16_t left, uint16_t right, uint16_t pageWidth) {
    left_ = left, right_ = right, pageWidth_ = pageWidth;
    return *this;
  }

  ByteBuilder Build() const {
    ByteBuilder b;
    b.PadTo(256);
    b.Str(text_);
    uint32_t textEnd = uint32_t(b.Size());
    b.Align(128);
    Runs chars = Closed(chars_, curChars_), paras = Closed(paras_, curPara_);
    uint16_t charPage = uint16_t(b.Size() / 128);
    auto cp = mswbuild::Pages(chars, 256, true);
    for (auto& pg : cp) b.Bytes(pg.data(), pg.size());
    uint16_t paraPage = uint16_t(b.Size() / 128);
    auto pp = mswbuild::Pages(paras, 256, true);
    for (auto& pg : pp) b.Bytes(pg.data(), pg.size());
    // Bin tables: the first text position of each page and the text end, then the pages.
    auto bin = [&](uint16_t first, const std::vector<std::vector<uint8_t>>& pages) {
      uint32_t at = uint32_t(b.Size());
      for (auto& pg : pages) b.Bytes(pg.data(), 4);
      b.Le32(textEnd);
      for (size_t i = 0; i < pages.size(); ++i) b.Le16(uint16_t(first + i));
      return std::pair<uint32_t, uint16_t>(at, uint16_t(4 + 6 * pages.size()));
    };
    auto cb = bin(charPage, cp);
    auto pb = bin(paraPage, pp);
    uint32_t fontAt = uint32_t(b.Size());
    for (auto& f : fonts_) b.U8(f.id).U8(f.family).U8(uint8_t(f.name.size())).Str(f.name);
    uint16_t fontSize = uint16_t(b.Size() - fontAt);
    uint32_t picAt = 0;
    uint16_t picSize = 0;
    if (!pictures_.empty()) {
      picAt = uint32_t(b.Size());
      size_t n = pictures_.size();
      for (auto& p : pictures_) b.Le32(p.textPos);
      b.Le32(uint32_t(text_.size()));
      size_t entries = b.Size();
      b.Repeat(0, 36 * n);
      for (size_t i = 0; i < n; ++i) {
        const Pic& p = pictures_[i];
        uint32_t data = uint32_t(b.Size());
        b.Str(p.data);
        size_t e = entries + 36 * i;
        b.PatchLe16(e + 6, p.width).PatchLe16(e + 8, p.height).PatchLe16(e + 10, p.showW);
        b.PatchLe16(e + 12, p.showH).PatchLe32(e + 14, uint32_t(p.data.size())).PatchLe32(e + 18, data);
      }
      picSize = uint16_t(4 + 40 * n);
    }
    b.Hex(kind_ == Works1 ? "0:01 FE 00" : kind_ == Works2 ? "0:01 FE 01" : "0:01 FE 02 4A");
    b.PatchLe32(34, 256).PatchLe32(38, textEnd + 2);
    b.PatchLe32(46, cb.first).PatchLe16(50, cb.second).PatchLe32(52, pb.first).PatchLe16(56, pb.second);
    b.PatchLe32(94, fontAt).PatchLe16(98, fontSize);
    b.PatchLe16(104, left_).PatchLe16(106, right_).PatchLe16(110, pageWidth_);
    b.PatchLe32(128, picAt).PatchLe16(132, picSize);
    Patch(b);
    return b;
  }
  std::string WriteFile(const std::string& dir, const std::string& name) const {
    return Build().WriteFile(dir, name);
  }

 private:
  struct WFont {
    uint8_t id, family;
    std::string name;
  };
  struct Pic {
    uint32_t textPos;
    uint16_t width, height, showW, showH;
    std::string data;
  };
  Kind kind_;
  std::vector<WFont> fonts_;
  std::vector<Pic> pictures_;
  uint16_t left_ = 1440, right_ = 1440, pageWidth_ = 12240;
};
