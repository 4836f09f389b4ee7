// Word for Windows document builder: a 1.x or 2.0 file image in a few lines of a test, plain or
// fast-saved.
//
//   std::string path = WwDoc(2)
//                          .Font("Arial", 0x22)
//                          .Style(1, {WwChpxV2::Bold()}, {17, 0xD0, 0x02})  // style 1: bold, indent 720
//                          .Text("Hello ").Text("world", WwChpxV2::Italic())
//                          .Para(1)
//                          .Build().WriteFile(dir, "TEST.DOC");
//
// The main text is a list of runs, each with its character exception; Para() ends a paragraph
// (CR LF) with its style code and modifiers. The last paragraph mark ends the text. Pages
// (512 bytes, 512-aligned) and bin tables are laid out from the runs; Pieces() splits the text
// into a piece table with its pieces stored in reverse file order (or in order: contiguous).
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "bytebuilder.h"

using WwBytes = std::vector<uint8_t>;

// Character exceptions of version 2 (byte 0 toggles, byte 1 special/strike, byte 2 presence).
struct WwChpxV2 {
  static WwBytes Toggles(uint8_t t) { return {t}; }
  static WwBytes Bold() { return {0x01}; }
  static WwBytes Italic() { return {0x02}; }
  static WwBytes Hidden() { return {0x80}; }
  static WwBytes Special() { return {0x00, 0x02}; }
  static WwBytes Font(uint16_t f) { return {0, 0, 0x02, 0, uint8_t(f), uint8_t(f >> 8)}; }
  static WwBytes Size(uint16_t s) { return {0, 0, 0x04, 0, 0, 0, uint8_t(s), uint8_t(s >> 8)}; }
  static WwBytes Underline(uint8_t kind) { return {0, 0, 0x08, 0, 0, 0, 0, 0, 0, uint8_t(kind << 5)}; }
};
// Version 1 (byte 0 toggles, byte 1 special and presence bits).
struct WwChpxV1 {
  static WwBytes Bold() { return {0x01}; }
  static WwBytes Special() { return {0x00, 0x02}; }
  static WwBytes Font(uint16_t f) { return {0, 0x08, uint8_t(f), uint8_t(f >> 8)}; }
  static WwBytes Size(uint8_t s) { return {0, 0x10, 0, 0, s}; }
};

// A picture a run points at.
struct WwPicture {
  uint16_t mode = 8;  // 98 linked, 99 bitmap, else a metafile
  uint16_t goalWidth = 1440, goalHeight = 1440;
  uint16_t scaleX = 1000, scaleY = 1000;
  int16_t crop[4] = {0, 0, 0, 0};  // left, top, right, bottom
  uint16_t borderStyle = 0;
  std::string link;                // mode 98
  uint32_t dataBytes = 16;
};

class WwDoc {
 public:
  explicit WwDoc(int version = 2) : version_(version) {}

  WwDoc& Text(std::string_view text, WwBytes chpx = {}) {
    runs_.push_back({std::string(text), std::move(chpx), -1});
    return *this;
  }
  // One picture character (byte 1 with the special flag) whose exception points at pic.
  WwDoc& Picture(const WwPicture& pic) {
    pictures_.push_back(pic);
    runs_.push_back({"\x01", {}, int(pictures_.size() - 1)});
    return *this;
  }
  // A character whose exception names no picture, though it is special.
  WwDoc& SpecialChar(char c) { return Text(std::string(1, c), version_ == 2 ? WwChpxV2::Special() : WwChpxV1::Special()); }
  // Ends the paragraph with CR LF: its style code and paragraph modifiers.
  // A cell or row ends with mark "\x07" in place of CR LF.
  WwDoc& Para(uint8_t style = 0, WwBytes sprms = {}, std::string_view mark = "\r\n") {
    Text(mark);
    paras_.push_back({TextLength(), style, std::move(sprms)});
    return *this;
  }
  // A style: its code, base code (222: none), character exception and paragraph modifiers;
  // a null exception (no bytes given and has = false) is stored as 0xFF.
  WwDoc& Style(uint8_t code, WwBytes chpx, WwBytes papxSprms, uint8_t base = 222, bool hasChpx = true,
               bool hasPapx = true) {
    styles_[code] = {base, std::move(chpx), std::move(papxSprms), hasChpx, hasPapx};
    return *this;
  }
  WwDoc& StandardCount(uint16_t c) {
    standard_ = c;
    return *this;
  }
  WwDoc& NoStyles() {
    noStyles_ = true;
    return *this;
  }
  WwDoc& Font(std::string name, uint16_t family = 0x12) {
    fonts_.push_back({std::move(name), family});
    return *this;
  }
  // Version 2: a section ending at character cpEnd with its modifiers.
  WwDoc& Section(uint32_t cpEnd, WwBytes sprms) {
    sections_.push_back({cpEnd, std::move(sprms)});
    return *this;
  }
  // Version 1: the document properties' page width and margins.
  WwDoc& Margins(uint16_t pageWidth, uint16_t left, uint16_t right) {
    dop_[0] = pageWidth, dop_[1] = left, dop_[2] = right;
    return *this;
  }
  WwDoc& Encrypted() {
    encrypted_ = true;
    return *this;
  }
  // Fast-saved: pieces cut at these characters (0 and the text length are implied), stored in
  // reverse file order unless inOrder (then they follow one another in the file).
  WwDoc& Pieces(std::vector<uint32_t> cuts, bool inOrder = false) {
    complex_ = true;
    cuts_ = std::move(cuts);
    inOrder_ = inOrder;
    return *this;
  }
  WwDoc& PiecePrm(size_t piece, uint16_t prm) {
    prms_[piece] = prm;
    return *this;
  }
  // A property list of the complex part; a piece names it with PiecePrm(i, WwDoc::ListPrm(k)).
  WwDoc& PropertyList(WwBytes sprms) {
    complex_ = true;
    lists_.push_back(std::move(sprms));
    return *this;
  }
  static uint16_t ListPrm(size_t k) { return uint16_t(k << 1 | 1); }
  static uint16_t SinglePrm(uint8_t code, uint8_t operand) { return uint16_t(code << 1 | operand << 8); }
  // Runs per property page (at most 101 fit), so a test can make many pages and bins.
  WwDoc& RunsPerPage(size_t n) {
    runsPerPage_ = n;
    return *this;
  }

  uint32_t TextLength() const {
    uint32_t n = 0;
    for (const Run& r : runs_) n += uint32_t(r.text.size());
    return n;
  }
  std::string MainText() const {
    std::string s;
    for (const Run& r : runs_) s += r.text;
    return s;
  }

  // Where Build put the property pages (file offsets), for tests that damage them.
  struct Layout {
    std::vector<uint32_t> charPages, paraPages;
    uint32_t textStart = 0;
  };
  ByteBuilder Build(Layout* where = nullptr) const;

 private:
  struct Run {
    std::string text;
    WwBytes chpx;
    int picture;
  };
  struct ParaEnd {
    uint32_t end;
    uint8_t style;
    WwBytes sprms;
  };
  struct StyleDef {
    uint8_t base;
    WwBytes chpx, sprms;
    bool hasChpx, hasPapx;
  };
  struct FontDef {
    std::string name;
    uint16_t family;
  };
  struct SectionDef {
    uint32_t end;
    WwBytes sprms;
  };

  int version_;
  std::vector<Run> runs_;
  std::vector<WwPicture> pictures_;
  std::vector<ParaEnd> paras_;
  std::map<uint8_t, StyleDef> styles_;
  uint16_t standard_ = 34;
  bool noStyles_ = false;
  std::vector<FontDef> fonts_;
  std::vector<SectionDef> sections_;
  uint16_t dop_[3] = {12240, 1440, 1440};
  bool encrypted_ = false;
  bool complex_ = false;
  std::vector<uint32_t> cuts_;
  bool inOrder_ = false;
  std::map<size_t, uint16_t> prms_;
  std::vector<WwBytes> lists_;
  size_t runsPerPage_ = 101;
};

// A property page from runs (end positions after first, exceptions as stored bytes: a CHPX is
// its length byte and bytes, a PAPX its word count byte and the rest); empty exceptions get
// offset 0.
inline ByteBuilder WwPage(uint32_t first, const std::vector<std::pair<uint32_t, WwBytes>>& runs) {
  ByteBuilder pg;
  pg.Resize(512);
  size_t r = runs.size();
  pg.At(0).Le32(first);
  for (size_t i = 0; i < r; ++i) pg.Le32(runs[i].first);
  size_t top = 511;
  for (size_t i = 0; i < r; ++i) {
    const WwBytes& x = runs[i].second;
    uint8_t off = 0;
    if (!x.empty()) {
      top = (top - x.size()) & ~size_t(1);
      pg.At(top).Bytes(x.data(), x.size());
      off = uint8_t(top / 2);
    }
    pg.At(4 * (r + 1) + i).U8(off);
  }
  pg.At(511).U8(uint8_t(r));
  return pg;
}

inline ByteBuilder WwDoc::Build(Layout* where) const {
  const std::string text = MainText();
  const uint32_t length = uint32_t(text.size());
  ByteBuilder f;
  f.Resize(384);
  if (version_ == 2) f.At(0).Bytes({0xDB, 0xA5, 0x2D, 0x00});
  else f.At(0).Bytes({0x9B, 0xA5, 0x21, 0x00});
  if (encrypted_) f.At(11).U8(0x01);
  const uint32_t textStart = 384;
  if (where) *where = Layout{{}, {}, textStart};

  // Pieces: cp ranges, stored in file order (reversed unless inOrder).
  std::vector<uint32_t> bounds = {0};
  for (uint32_t c : cuts_)
    if (c > bounds.back() && c < length) bounds.push_back(c);
  bounds.push_back(length);
  size_t pieces = complex_ ? bounds.size() - 1 : 1;
  if (!complex_) bounds = {0, length};
  std::vector<uint32_t> pieceFc(pieces);
  std::vector<uint32_t> cpToFc(length);
  // Pieces out of file order are stored one byte apart, so that a paragraph's run in a piece
  // that does not hold its mark ends past that piece.
  const uint32_t gap = (complex_ && !inOrder_) ? 1 : 0;
  {
    uint32_t fc = textStart;
    for (size_t k = 0; k < pieces; ++k) {
      size_t i = (complex_ && !inOrder_) ? pieces - 1 - k : k;
      pieceFc[i] = fc;
      for (uint32_t cp = bounds[i]; cp < bounds[i + 1]; ++cp) cpToFc[cp] = fc + (cp - bounds[i]);
      f.At(fc).Str(std::string_view(text).substr(bounds[i], bounds[i + 1] - bounds[i]));
      fc += bounds[i + 1] - bounds[i];
      if (gap) f.At(fc).U8(0), fc += gap;
    }
  }
  const uint32_t area = length + uint32_t(pieces) * gap;  // bytes of the text area
  const uint32_t textEnd = textStart + area;

  // Pictures and their exceptions.
  std::vector<WwBytes> chpxOf(runs_.size());
  for (size_t r = 0; r < runs_.size(); ++r) {
    chpxOf[r] = runs_[r].chpx;
    if (runs_[r].picture < 0) continue;
    const WwPicture& pic = pictures_[size_t(runs_[r].picture)];
    f.Align(2);
    uint32_t at = uint32_t(f.Size());
    ByteBuilder h;
    uint16_t hl = uint16_t(pic.mode == 98 ? std::max<size_t>(58, 47 + pic.link.size()) : 58);
    h.Le32(hl + pic.dataBytes).Le16(hl).Le16(pic.mode).Repeat(0, 20);
    h.Le16(pic.goalWidth).Le16(pic.goalHeight).Le16(pic.scaleX).Le16(pic.scaleY);
    for (int16_t c : pic.crop) h.Le16(uint16_t(c));
    h.Le16(pic.borderStyle);
    if (pic.mode == 98) h.U8(uint8_t(pic.link.size())).Str(pic.link);
    h.Resize(hl);
    f.Append(h).Repeat(0xAA, pic.dataBytes);
    WwBytes x(version_ == 2 ? 18 : 12, 0);
    x[1] = 0x02;
    size_t p = version_ == 2 ? 14 : 8;
    x[p] = uint8_t(at), x[p + 1] = uint8_t(at >> 8), x[p + 2] = uint8_t(at >> 16);
    chpxOf[r] = x;
  }
  // Section records and the document properties.
  std::vector<uint32_t> sectionAt;
  for (const SectionDef& s : sections_) {
    sectionAt.push_back(uint32_t(f.Size()));
    f.U8(uint8_t(s.sprms.size())).Bytes(s.sprms.data(), s.sprms.size());
  }
  uint32_t dop = uint32_t(f.Size());
  f.Repeat(0, 12).Le16(dop_[0]).Le16(0).Le16(dop_[1]).Le16(0).Le16(dop_[2]).Le16(0);

  // Per byte of the text area (in file order): its run's exception and its paragraph's; a gap
  // byte belongs to the runs before it.
  std::vector<int> chpxAt(area, -1), papxAt(area, -1);
  std::vector<bool> paraLast(area, false);
  {
    uint32_t cp = 0;
    for (size_t r = 0; r < runs_.size(); ++r)
      for (size_t k = 0; k < runs_[r].text.size(); ++k) chpxAt[cpToFc[cp++] - textStart] = int(r);
    size_t pi = 0;
    for (uint32_t c = 0; c < length; ++c) {
      while (pi < paras_.size() && paras_[pi].end <= c) ++pi;
      papxAt[cpToFc[c] - textStart] = int(pi);
      if (pi < paras_.size() && c + 1 == paras_[pi].end) paraLast[cpToFc[c] - textStart] = true;
    }
    for (uint32_t i = 1; i < area; ++i) {
      if (chpxAt[i] < 0) chpxAt[i] = chpxAt[i - 1];
      if (papxAt[i] < 0) papxAt[i] = papxAt[i - 1];
    }
  }
  auto papxBytes = [&](int pi) -> WwBytes {
    if (pi >= int(paras_.size())) return {};
    const ParaEnd& p = paras_[size_t(pi)];
    WwBytes s = p.sprms;
    if (s.size() % 2) s.push_back(0);
    WwBytes x = {uint8_t((8 + s.size()) / 2), p.style, 0, 0, 0, 0, 0, 0};
    x.insert(x.end(), s.begin(), s.end());
    return x;
  };
  // Runs in file order, cut where the exception changes (and after each paragraph mark).
  auto layout = [&](bool para, std::vector<std::pair<uint32_t, uint16_t>>& bins) {
    std::vector<std::pair<uint32_t, WwBytes>> runs;
    uint32_t i = 0;
    while (i < area) {
      uint32_t j = i + 1;
      int key = para ? papxAt[i] : chpxAt[i];
      while (j < area && (para ? papxAt[j] : chpxAt[j]) == key && !(para && paraLast[j - 1])) ++j;
      WwBytes x;
      if (para) x = papxBytes(key);
      else if (!chpxOf[size_t(key)].empty()) {
        x = chpxOf[size_t(key)];
        x.insert(x.begin(), uint8_t(x.size()));
      }
      runs.push_back({textStart + j, x});
      i = j;
    }
    f.Align(512);
    uint32_t first = textStart;
    for (size_t k = 0; k < runs.size();) {
      size_t n = 0, used = 4;
      size_t room = 511;
      while (k + n < runs.size() && n < runsPerPage_) {
        size_t need = runs[k + n].second.size() + 1;
        if (used + 5 + need + 1 > room) break;
        used += 5 + need + 1;
        ++n;
      }
      if (n == 0) n = 1;
      std::vector<std::pair<uint32_t, WwBytes>> part(runs.begin() + long(k), runs.begin() + long(k + n));
      uint32_t page = uint32_t(f.Size() / 512);
      if (where) (para ? where->paraPages : where->charPages).push_back(page * 512);
      f.Append(WwPage(first, part));
      bins.push_back({part.back().first, uint16_t(page)});
      first = part.back().first;
      k += n;
    }
  };
  std::vector<std::pair<uint32_t, uint16_t>> charBins, paraBins;
  layout(false, charBins);
  layout(true, paraBins);

  auto table = [&](size_t fibAt, const ByteBuilder& t) {
    uint32_t at = uint32_t(f.Size());
    f.Append(t);
    f.PatchLe32(fibAt, at);
    f.PatchLe16(fibAt + 4, uint16_t(t.Size()));
  };
  auto binTable = [&](const std::vector<std::pair<uint32_t, uint16_t>>& bins) {
    ByteBuilder t;
    t.Le32(textStart);
    for (auto& b : bins) t.Le32(b.first);
    for (auto& b : bins) t.Le16(b.second);
    return t;
  };
  // Style sheet.
  if (!noStyles_) {
    size_t top = 0;
    for (auto& [code, s] : styles_) top = std::max<size_t>(top, code + 1u);
    size_t n = standard_ + std::max<size_t>(top, 1);
    std::vector<const StyleDef*> at(n, nullptr);
    std::vector<uint8_t> codeOf(n);
    for (size_t i = 0; i < n; ++i) codeOf[i] = uint8_t(i - standard_);
    for (auto& [code, s] : styles_) at[(code + standard_) & 0xFF] = &s;
    ByteBuilder chpx, papx, bases;
    for (size_t i = 0; i < n; ++i) {
      const StyleDef* s = at[i];
      if (s && s->hasChpx) chpx.U8(uint8_t(s->chpx.size())).Bytes(s->chpx.data(), s->chpx.size());
      else chpx.U8(0xFF);
      if (s && s->hasPapx) {
        papx.U8(uint8_t(7 + s->sprms.size())).U8(codeOf[i]).Repeat(0, 6).Bytes(s->sprms.data(), s->sprms.size());
      } else {
        papx.U8(0xFF);
      }
      bases.U8(0).U8(s ? s->base : 222);
    }
    ByteBuilder sheet;
    sheet.Le16(standard_).Le16(2);
    sheet.Le16(uint16_t(chpx.Size() + 2)).Append(chpx);
    sheet.Le16(uint16_t(papx.Size() + 2)).Append(papx);
    sheet.Le16(uint16_t(n)).Append(bases);
    table(94, sheet);
  }
  table(160, binTable(charBins));
  table(166, binTable(paraBins));
  {
    ByteBuilder t;
    t.Le16(0);
    for (const FontDef& fd : fonts_) {
      if (version_ == 2) t.U8(uint8_t(fd.name.size() + 2)).Le16(fd.family).Str(fd.name);
      else t.U8(uint8_t(fd.name.size() + 1)).U8(uint8_t(fd.family)).Str(fd.name);
    }
    t.PatchLe16(0, uint16_t(t.Size()));
    table(178, t);
  }
  if (version_ == 2 && !sections_.empty()) {
    ByteBuilder t;
    t.Le32(0);
    for (const SectionDef& s : sections_) t.Le32(s.end);
    for (size_t i = 0; i < sections_.size(); ++i) t.Le16(0).Le32(sectionAt[i]);
    table(124, t);
  }
  if (version_ == 1) f.PatchLe32(262, dop);
  if (complex_) {
    ByteBuilder t;
    for (const WwBytes& l : lists_) t.U8(1).Le16(uint16_t(l.size())).Bytes(l.data(), l.size());
    ByteBuilder pt;
    for (size_t i = 0; i <= pieces; ++i) pt.Le32(bounds[i]);
    for (size_t i = 0; i < pieces; ++i) {
      auto it = prms_.find(i);
      pt.Le16(0).Le32(pieceFc[i]).Le16(it == prms_.end() ? 0 : it->second);
    }
    t.U8(2).Le16(uint16_t(pt.Size())).Append(pt);
    table(version_ == 2 ? 286 : 274, t);
  }
  f.PatchLe32(24, textStart).PatchLe32(28, textEnd).PatchLe32(52, length);
  return f;
}
