// WordStar 2000 byte builder for the reader's tests, fuzz seeds and benchmarks.
//
//   Ws2Text t;
//   t.Body().Text("Hello ").Code(5).Text("bold").Code(5).Hard();
//
// The text is characters, CR LF paragraph ends and bracketed codes: 0x7F, the code byte, its
// parameter bytes, 0x7F. Codes (decimal) the builder names:
//   3 soft line end, 4 italic, 5 bold, 6 underline, 8 subscript, 9 superscript (toggles);
//   17 paragraph end; 19 centre; 20 indent one stop, 21 indent both sides, 22 indent back,
//   23 indents off, 40 hanging, 41 first line; 26 note (start and end); 64 to 69 header or
//   footer (start and end); 70 another sub-document; 71 page break; 88 column break;
//   90 number of columns (one byte, then the number); 91 ruler (64 bytes, then the left and
//   right margin column + 1 and 30 pairs of kind (1 left, 2 decimal) and column + 1);
//   96 column layout (count, two gutters as three-digit numbers); 98 justify (one byte, then
//   '0' left or '1' justified); 102 underline mode ('0' words); 105 line spacing (two bytes and
//   a number 1 to 5); 118 the end of the header: line ends count from here; 32 the signature
//   ("WS2000", 0xFF, "1.00", four 0xFF) a file starts with.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bytebuilder.h"

class Ws2Text {
 public:
  Ws2Text& Text(std::string_view s) { b_.Str(s); return *this; }
  Ws2Text& Byte(uint8_t v) { b_.U8(v); return *this; }
  Ws2Text& Hard() { b_.Str("\r\n"); return *this; }
  Ws2Text& Code(uint8_t code, std::string_view params = "") { b_.U8(0x7F).U8(code).Str(params).U8(0x7F); return *this; }
  Ws2Text& Body() { return Code(118); }
  // The code a file starts with: program name and version.
  Ws2Text& Signature() { return Code(0x20, "WS2000\xFF" "1.00\xFF\xFF\xFF\xFF"); }
  Ws2Text& Bold() { return Code(5); }
  Ws2Text& Italic() { return Code(4); }
  Ws2Text& Underline() { return Code(6); }
  Ws2Text& Soft() { return Code(3); }
  // A ruler: margins in columns and stops of (kind, column).
  Ws2Text& Ruler(int left, int right, const std::vector<std::pair<int, int>>& stops) {
    ByteBuilder d;
    d.Repeat(0, 64).U8(uint8_t(left + 1)).U8(uint8_t(right + 1));
    for (size_t i = 0; i < 30; ++i) {
      if (i < stops.size()) d.U8(uint8_t(stops[i].first)).U8(uint8_t(stops[i].second + 1));
      else d.U8(0).U8(0);
    }
    return Code(91, d.String());
  }

  std::string String() const { return b_.String(); }
  size_t Size() const { return b_.Size(); }
  std::string WriteFile(const std::string& dir, const std::string& name) const { return b_.WriteFile(dir, name); }

 private:
  ByteBuilder b_;
};
