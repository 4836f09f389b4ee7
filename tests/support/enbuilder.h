// Enable word-processor builder for the reader's tests and fuzz seeds.
//
//   EnableFile f;
//   f.Ruler("L----T----T----R").Line(0x04, "Hello").End();
//   std::string path = f.WriteFile(dir, "TEST.WPF");
//
// Layout: 0 the mark 81 CD AB; 3 the offset of the first line record (16 bits); 5 the version
// (below 64). Line records follow, each here with a header that sets its flags byte F:
//   F, 0xFF, L, then (when F has none of 0x02, 0x04, 0x20) T, the text's length, counted in L;
//   T text bytes; L - T further bytes of line data, the 11th of them the line kind.
// F 0x08 is a ruler: its first text byte is skipped, then one byte a column ('L' left margin,
// 'R' or 'J' right margin, ragged or justified, 'N' decimal stop, 'T' and 'A' left stops, '^'
// ... , 0xF4 n c a run of n bytes c). F with 0x04 ends its paragraph; 0x02 continues it; 0x20 a
// full-width line; 0x01 a data record (skipped). The document ends with FF FF FF.
// Text escapes: 0xF4 n c a run; 0xF5 n an indent; 0xF8 a attributes (0x04 bold, 0x08 italic,
// 0x40 underline, 0x80 superscript, none of them off; 0xD0-0xDF subscript).
#pragma once

#include <string>
#include <string_view>

#include "bytebuilder.h"

class EnableFile {
 public:
  EnableFile& Version(uint8_t v) { version_ = v; return *this; }
  // A record with flags F; kind >= 0 adds line data whose line-kind byte is kind (F must then
  // have none of 0x02, 0x04, 0x20: the text length is a byte of its own).
  EnableFile& Line(uint8_t flags, std::string_view text, int kind = -1) {
    std::string body;
    bool whole = (flags & (0x02 | 0x04 | 0x20)) || flags == 0;
    std::string data;
    if (kind >= 0) data = std::string(10, '\0') + char(kind);
    if (whole) {
      body = std::string(text);
    } else {
      body = std::string(1, char(text.size())) + std::string(text) + data;
    }
    records_ += std::string(1, char(flags)) + "\xFF" + char(body.size()) + body;
    return *this;
  }
  // A ruler record; kind other than 0 leaves it without effect.
  EnableFile& Ruler(std::string_view ruler, int kind = 0) { return Line(0x08, " " + std::string(ruler), kind); }
  EnableFile& Data(std::string_view bytes) {
    records_ += std::string("\x01\xFF", 2) + char(bytes.size()) + std::string(bytes);
    return *this;
  }
  EnableFile& Raw(std::string_view bytes) { records_ += std::string(bytes); return *this; }
  EnableFile& End() { records_ += "\xFF\xFF\xFF"; return *this; }

  std::string String() { return Build().String(); }
  std::string WriteFile(const std::string& dir, const std::string& name) { return Build().WriteFile(dir, name); }

 private:
  ByteBuilder Build() {
    ByteBuilder out;
    out.U8(0x81).U8(0xCD).U8(0xAB).Le16(16).U8(version_).Resize(16).Str(records_);
    return out;
  }

  uint8_t version_ = 3;
  std::string records_;
};
