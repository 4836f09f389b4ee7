// The text plxview hands on: UTF-8 with LF line ends (what Linux tools expect), or with
// "--encoding ansi" the clipboard's bytes as the view made them.
#pragma once

#include <string>

#include <windows.h>

enum class PlxEncoding { kUtf8, kAnsi };

// "--encoding NAME": utf-8 (also utf8) or ansi; false for any other name.
bool PlxParseEncoding(const std::string& name, PlxEncoding* encoding);

// The view's option flags that make a copy offer what the encoding needs.
WORD PlxEncodingOptions(PlxEncoding encoding);

// The text of the open clipboard in the encoding: under kUtf8 the view's UTF-8 text where it
// offers one, else its CF_TEXT converted from Windows ANSI with CR LF made LF; a sheet's lines
// (sheet) lose the tab that starts each of them. Under kAnsi the CF_TEXT bytes as they are.
std::string PlxClipboardText(PlxEncoding encoding, bool sheet);

// Windows ANSI (code page 1252) to UTF-8.
std::string PlxAnsiToUtf8(const std::string& ansi);

// A text typed in UTF-8 as the document's characters: the first Windows character set of
// those a document's text is in (ANSI, then the other European ones) that holds every
// character. A text that is not UTF-8 is taken as it stands. False when no set holds it.
bool PlxUtf8ToDocument(const std::string& utf8, std::string* bytes);

// Text written in pieces that ends with a line end: Finish adds the LF the last piece lacks.
class PlxTextEnd {
 public:
  explicit PlxTextEnd(PlxEncoding encoding) : encoding_(encoding) {}
  // Notes a piece about to be written.
  void Saw(const std::string& piece) {
    if (!piece.empty()) last_ = piece.back();
  }
  // What is still to be written at the end ("" or "\n").
  std::string Tail() const { return encoding_ == PlxEncoding::kUtf8 && last_ && last_ != '\n' ? "\n" : ""; }

 private:
  PlxEncoding encoding_;
  char last_ = 0;
};
