// Text in and out of plxview: the view's clipboard text as UTF-8, and UTF-8 arguments as the
// document's characters.
#include "encoding.h"

#include <cstring>
#include <vector>

#include <viewwin.h>

namespace {

const char kUtf8Format[] = "UTF-8 Text";  // the view's UTF-8 text (PLXVWO_UTF8TEXT)

void PutUtf8(DWORD u, std::string* out) {
  char t[3];
  out->append(t, size_t(PlxUnicodeToUtf8(u, t)));
}

// The characters of a UTF-8 text; false when it is not UTF-8 (or holds a character past the
// first plane, which no document character set has).
bool DecodeUtf8(const std::string& s, std::vector<DWORD>* out) {
  for (size_t i = 0; i < s.size();) {
    const BYTE c = BYTE(s[i]);
    int n = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : -1;
    if (n < 0 || i + size_t(n) >= s.size()) return false;
    DWORD u = n == 0 ? c : n == 1 ? (c & 0x1F) : (c & 0x0F);
    for (int k = 1; k <= n; ++k) {
      const BYTE d = BYTE(s[i + size_t(k)]);
      if ((d & 0xC0) != 0x80) return false;
      u = (u << 6) | (d & 0x3F);
    }
    if ((n == 1 && u < 0x80) || (n == 2 && u < 0x800)) return false;  // overlong forms
    out->push_back(u);
    i += size_t(n) + 1;
  }
  return true;
}

// The clipboard block of a format, up to the zero byte that ends a text.
std::string ClipText(UINT format) {
  std::string out;
  if (HGLOBAL h = format ? GetClipboardData(format) : 0) {
    if (auto* p = static_cast<const char*>(GlobalLock(h))) {
      out.assign(p, strnlen(p, GlobalSize(h)));
      GlobalUnlock(h);
    }
  }
  return out;
}

// The format id of the view's UTF-8 text when the clipboard holds it, else 0.
UINT Utf8Format() {
  for (UINT f = EnumClipboardFormats(0); f; f = EnumClipboardFormats(f)) {
    char name[40] = {};
    if (f >= 0xC000 && GetClipboardFormatName(f, name, sizeof name) && std::strcmp(name, kUtf8Format) == 0) return f;
  }
  return 0;
}

}  // namespace

bool PlxParseEncoding(const std::string& name, PlxEncoding* encoding) {
  if (name == "utf-8" || name == "utf8" || name == "UTF-8") {
    *encoding = PlxEncoding::kUtf8;
    return true;
  }
  if (name == "ansi" || name == "ANSI") {
    *encoding = PlxEncoding::kAnsi;
    return true;
  }
  return false;
}

WORD PlxEncodingOptions(PlxEncoding encoding) { return encoding == PlxEncoding::kUtf8 ? PLXVWO_UTF8TEXT : 0; }

std::string PlxAnsiToUtf8(const std::string& ansi) {
  std::string out;
  out.reserve(ansi.size() + ansi.size() / 8);
  for (char ch : ansi) {
    const BYTE b = BYTE(ch);
    if (b < 0x80) {
      out.push_back(ch);
      continue;
    }
    const DWORD u = PlxCharToUnicode(ANSI_CHARSET, b);
    PutUtf8(u ? u : 0xFFFD, &out);
  }
  return out;
}

std::string PlxClipboardText(PlxEncoding encoding, bool sheet) {
  if (encoding == PlxEncoding::kAnsi) return ClipText(CF_TEXT);
  if (UINT f = Utf8Format()) return ClipText(f);
  const std::string ansi = ClipText(CF_TEXT);
  std::string text;
  text.reserve(ansi.size());
  bool lineStart = true;
  for (size_t i = 0; i < ansi.size(); ++i) {
    const char c = ansi[i];
    if (c == '\r' && i + 1 < ansi.size() && ansi[i + 1] == '\n') continue;
    if (sheet && lineStart && c == '\t') {
      lineStart = false;
      continue;
    }
    lineStart = c == '\n';
    text.push_back(c);
  }
  return PlxAnsiToUtf8(text);
}

bool PlxUtf8ToDocument(const std::string& utf8, std::string* bytes) {
  std::vector<DWORD> chars;
  if (!DecodeUtf8(utf8, &chars)) {
    *bytes = utf8;
    return true;
  }
  static const BYTE kSets[] = {ANSI_CHARSET, EASTEUROPE_CHARSET, RUSSIAN_CHARSET, GREEK_CHARSET,
                               TURKISH_CHARSET, BALTIC_CHARSET};
  for (BYTE set : kSets) {
    std::string out;
    for (DWORD u : chars) {
      BYTE found = u < 0x80 ? BYTE(u) : 0;
      for (int b = 0x80; b < 256 && !found; ++b)
        if (PlxCharToUnicode(set, BYTE(b)) == u) found = BYTE(b);
      if (!found) break;
      out.push_back(char(found));
    }
    if (out.size() == chars.size()) {
      *bytes = out;
      return true;
    }
  }
  return false;
}
