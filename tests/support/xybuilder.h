// XyWrite byte builder for the reader's tests, fuzz seeds and benchmarks.
//
//   XyText t;
//   t.Cmd("LM10").Cmd("IP5,0").Text("Indented").Para();
//
// The text is DOS code page characters, LF paragraph ends (CR is ignored), and commands between
// 0xAE and 0xAF: two upper-case letters and their arguments, e.g. "LM10" left margin, "IP5,0"
// first and other indents, "TS10,20R,30C" tab stops (R right, C centre, D decimal; "+" makes a
// list relative), "LS2" line spacing, "SZ12" height, "MDBO" bold ("MDNM" normal, "MD+IT" add
// italic), "RHA" a header up to the command's own close, "FN" a footnote likewise, "CT" and
// "CO" save and restore the format. Escapes: 0xFF and two hexadecimal digits (a character, "20"
// hard space, "2D" hard hyphen); 0xFE and a 16-bit little-endian extended code. 0x1A ends.
#pragma once

#include <string>
#include <string_view>

#include "bytebuilder.h"

class XyText {
 public:
  XyText& Text(std::string_view s) { b_.Str(s); return *this; }
  XyText& Byte(uint8_t v) { b_.U8(v); return *this; }
  XyText& Para() { b_.Str("\r\n"); return *this; }
  XyText& Cmd(std::string_view body) { b_.U8(0xAE).Str(body).U8(0xAF); return *this; }
  // A command left open: the text that follows is its content (headers, footnotes).
  XyText& Open(std::string_view body) { b_.U8(0xAE).Str(body); return *this; }
  XyText& Close() { return Byte(0xAF); }
  XyText& Hex(std::string_view two) { b_.U8(0xFF).Str(two); return *this; }
  XyText& Extended(uint16_t code) { b_.U8(0xFE).Le16(code); return *this; }
  XyText& End() { return Byte(0x1A); }

  std::string String() const { return b_.String(); }
  size_t Size() const { return b_.Size(); }
  std::string WriteFile(const std::string& dir, const std::string& name) const { return b_.WriteFile(dir, name); }

 private:
  ByteBuilder b_;
};
