// PFS, Professional Write and First Choice byte builder for the reader's tests, fuzz seeds and
// benchmarks.
//
//   PfsDoc doc(PfsDoc::kWriteB);
//   doc.Margins(10, 70).Header1("Title").Text("\rOne line\rof text\r\x0E");
//
// PFS: Write, IBM Writing Assistant, Professional Write (a 1 KB header, then a prologue):
//   10, 12   left and right margin columns + 1 (16 bits; Professional Write 2 has fixed ones)
//   16       78 tab entries of two bytes, the first the kind: 0x0F left, 0x10 decimal
//   172      78 tab columns (16 bits)
//   328, 402, 484, 558  lengths of header 1, header 2, footer 1, footer 2; each text follows
//   640      6, then at 641 the tag: "WRD PC" or "TYPE 2" (Write), "IBM   ", "TYPE 3" (Professional Write 1),
//            "TYPE 4" (2); two bytes, then "1.00" (Write A) or "2.00" (Write B)
//   822, 824 header and footer alignment (16 bits; low byte 0 centred, 2 right, else left)
//   828, 830 header and footer attributes (Professional Write): 0x01 underline, 0x02 bold, 0x04 italic
//   1024     the prologue up to a 0x0C, then 0x07 records (length, type 1: margins + 1), then text.
// First Choice (text at 512):
//   0, 2     left and right margin columns + 1; 8 0x0C, 9 "GERBILDOC"; 18 the version character
//   28, 110, 192, 274  header and footer lengths, each text following
//   356, 357 header and footer alignment: 'C', 'R' or left; 359, 360 footer and 363, 364
//            header attribute letters 'U' and 'B'; 366 the ruler: 99 bytes (bit 0 a stop) for
//            other versions, a 31-byte bit map (bit k of byte j: column 8j + k) for 2 and 3.
// Text: PFS lines end with 0x0D (the first one of a document is skipped), First Choice lines
// with 0x0D or 0x0C; a byte with bit 7 is followed by its attribute byte; 0x0E ends the text.
// Professional Write lines start with a type byte (0 wrap, 1 hard return, 2, 3 double spacing).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "bytebuilder.h"

class PfsDoc {
 public:
  enum Variant { kWriteA, kWriteB, kIbm, kPro1, kPro2, kFirstChoice2, kFirstChoice3 };
  explicit PfsDoc(Variant v) : v_(v) {}

  PfsDoc& Margins(int left, int right) { left_ = left, right_ = right; return *this; }
  // Stops: (column, decimal).
  PfsDoc& Tabs(std::vector<std::pair<int, bool>> stops) { tabs_ = std::move(stops); return *this; }
  PfsDoc& Line(int which, std::string_view text) { lines_[which] = std::string(text); return *this; }
  PfsDoc& Align(int header, int footer) { headerAlign_ = header, footerAlign_ = footer; return *this; }
  PfsDoc& Attrs(uint8_t header, uint8_t footer) { headerAttrs_ = header, footerAttrs_ = footer; return *this; }
  PfsDoc& Prologue(std::string_view bytes) { prologue_ = std::string(bytes); return *this; }
  PfsDoc& Text(std::string_view bytes) { text_ += bytes; return *this; }
  // Stops as a First Choice bit map, all 248 columns when full.
  PfsDoc& FullBitMap() { fullMap_ = true; return *this; }

  ByteBuilder Bytes() const {
    ByteBuilder b;
    bool fc = v_ == kFirstChoice2 || v_ == kFirstChoice3;
    if (fc) {
      b.At(0).Le16(uint16_t(left_ + 1)).Le16(uint16_t(right_ + 1));
      b.At(8).U8(0x0C).Str("GERBILDOC").U8(v_ == kFirstChoice3 ? '3' : '2');
      const int at[4] = {28, 110, 192, 274};
      for (int i = 0; i < 4; ++i) b.At(at[i]).U8(uint8_t(lines_[i].size())).Str(lines_[i]);
      auto align = [](int a) { return uint8_t(a == 0 ? 'C' : a == 2 ? 'R' : 'L'); };
      b.At(356).U8(align(headerAlign_)).U8(align(footerAlign_));
      auto letters = [&](uint8_t a) {
        b.U8((a & 0x01) ? 'U' : ' ').U8((a & 0x02) ? 'B' : ' ');
      };
      b.At(359);
      letters(footerAttrs_);
      b.At(363);
      letters(headerAttrs_);
      b.At(366);
      for (int j = 0; j < 31; ++j) {
        uint8_t bits = fullMap_ ? 0xFF : 0;
        for (const auto& t : tabs_) {
          if (t.first / 8 == j) bits |= uint8_t(1 << (t.first % 8));
        }
        b.U8(bits);
      }
      b.At(512).Str(text_);
      return b;
    }
    b.At(10).Le16(uint16_t(left_ + 1)).Le16(uint16_t(right_ + 1));
    b.At(16);
    for (size_t i = 0; i < 78; ++i) b.U8(i < tabs_.size() ? (tabs_[i].second ? 0x10 : 0x0F) : 0).U8(0);
    b.At(172);
    for (size_t i = 0; i < 78; ++i) b.Le16(uint16_t(i < tabs_.size() ? tabs_[i].first : 0));
    const int at[4] = {328, 402, 484, 558};
    for (int i = 0; i < 4; ++i) b.At(at[i]).U8(uint8_t(lines_[i].size())).Str(lines_[i].substr(0, 70));
    const char* tag = v_ == kIbm ? "IBM   " : v_ == kPro1 ? "TYPE 3" : v_ == kPro2 ? "TYPE 4" : "WRD PC";
    b.At(640).U8(6).Str(tag).Str("  ").Str(v_ == kWriteA ? "1.00" : "2.00");
    auto align = [](int a) { return uint16_t(a == 0 ? 0 : a == 2 ? 2 : 1); };
    b.At(822).Le16(align(headerAlign_)).Le16(align(footerAlign_));
    b.At(828).U8(headerAttrs_).At(830).U8(footerAttrs_);
    b.At(1024).Str(prologue_).U8(0x0C).Str(text_);
    return b;
  }
  std::string WriteFile(const std::string& dir, const std::string& name) const { return Bytes().WriteFile(dir, name); }

 private:
  Variant v_;
  int left_ = 9, right_ = 69;
  std::vector<std::pair<int, bool>> tabs_;
  std::string lines_[4];
  int headerAlign_ = 0, footerAlign_ = 0;
  uint8_t headerAttrs_ = 0, footerAttrs_ = 0;
  std::string prologue_ = "prologue";
  std::string text_;
  bool fullMap_ = false;
};
