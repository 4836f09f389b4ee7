// The control-word tokenizer, group skipping and decimal numbers.
#include <cstring>

#include "rdrtf.h"

int RtfHexDigit(int c) {
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - '0';  // a malformed escape still yields a byte
}

namespace {

void SetWord(char* word, const char* text) { std::strcpy(word, text); }

// The control symbols: what follows a backslash when it is not a letter.
int ReadSymbol(int c, char* word, RTFPROC* p) {
  switch (c) {
    case '{': return RTFSYM_OPENBRACE;
    case '}': return RTFSYM_CLOSEBRACE;
    case '\\': return RTFSYM_BACKSLASH;
    case '~': return RTFSYM_HARDSPACE;
    case '_': return RTFSYM_HARDHYPHEN;
    case '-': SetWord(word, "-"); return 0;
    case '\r':
    case '\n': SetWord(word, "par"); return 0;
    case '\'': {
      SetWord(word, "'");
      int hi = RtfGet(p);
      if (hi < 0) return 0;
      int lo = RtfGet(p);
      if (lo < 0) return 0;
      return (RtfHexDigit(hi) * 16 + RtfHexDigit(lo)) & 0xFF;
    }
    case '*':
      // Only "{\*" opens an ignorable destination; real files also have "\*" further on in a
      // group ({\loch\f2\*\cs7 text}), whose text is read.
      if (p->work.starMidGroup) return RTFSYM_STAR;
      RtfSkipGroup(0, p);
      return RTFSYM_SKIPPED;
    default: return 0;  // the end of input, or a symbol without meaning here
  }
}

}  // namespace

// Called after a backslash. A control word is stored in lower case, cut to maxLen letters; its
// number part ("-" first, then digits, at most 7 characters kept) is computed in 16 bits and
// stored sign-extended, and a word without one leaves *number alone. A blank that ends the word
// belongs to it; any other ending byte is given back and read as what it is (text such as ";"
// or the "?" after \u233 would be lost otherwise). The result is 0 for a word; a symbol gives
// its code (see rdrtf.h), a hex escape its byte with the word "'".
int RtfReadControl(char* word, int maxLen, int32_t* number, RTFPROC* p) {
  word[0] = '\0';
  int c = RtfGet(p);
  if (!RtfIsLetter(c)) return ReadSymbol(c, word, p);
  int len = 0;
  while (RtfIsLetter(c)) {
    if (len < maxLen) word[len++] = static_cast<char>(c | 0x20);
    c = RtfGet(p);
  }
  word[len] = '\0';
  if (c == '-' || RtfIsDigit(c)) {
    bool negative = c == '-';
    uint16_t value = 0;
    int kept = 0;
    do {
      if (kept < 7 && c != '-') value = static_cast<uint16_t>(value * 10 + (c - '0'));
      ++kept;
      c = RtfGet(p);
    } while (RtfIsDigit(c));
    if (negative) value = static_cast<uint16_t>(-value);
    *number = static_cast<int16_t>(value);
  }
  if (c != ' ') RtfUnget(p, c);
  return 0;
}

// Skips to the end of the current group, consuming its "}". A backslash takes the byte after
// it along, so escaped braces do not count. The end of input stops the skip.
void RtfSkipGroup(int first, RTFPROC* p) {
  if (first == '}') return;
  int depth = first == '{' ? 2 : 1;
  while (depth > 0) {
    int c = RtfGet(p);
    if (c < 0) return;
    if (c == '\\') {
      if (RtfGet(p) < 0) return;
    } else if (c == '{') {
      ++depth;
    } else if (c == '}') {
      --depth;
    }
  }
}

uint16_t RtfGetNum(RTFPROC* p) {
  uint16_t value = 0;
  int c = RtfGet(p);
  while (RtfIsDigit(c)) {
    value = static_cast<uint16_t>(value * 10 + (c - '0'));
    c = RtfGet(p);
  }
  RtfUnget(p, c);
  return value;
}

extern "C" uint16_t GETNUM(HFILE, HPROC proc) {
  RTFPROC* p = VwProc<RTFPROC>(proc);
  return p ? RtfGetNum(p) : 0;
}
