// The substring matchers the display engines search with.
#include "fontlists.h"

namespace {

// Letters only: A-Z and the accented capitals 0xC0-0xDE (not the multiplication sign 0xD7)
// fold onto their small forms. Nothing else folds, so punctuation never meets a separator.
BYTE Fold(BYTE b) {
  if (b >= 'A' && b <= 'Z') return BYTE(b + 0x20);
  if (b >= 0xC0 && b <= 0xDE && b != 0xD7) return BYTE(b + 0x20);
  return b;
}

template <typename Eq>
int FindSubstr(const BYTE* text, WORD textLength, const BYTE* pattern, WORD patternLength, Eq eq) {
  if (!text || !pattern || patternLength > textLength) return -1;
  if (patternLength == 0) return 0;
  const int last = int(textLength) - int(patternLength);
  for (int i = 0; i <= last; i++) {
    if (!eq(text[i], pattern[0])) continue;
    int k = 1;
    while (k < patternLength && eq(text[i + k], pattern[k])) k++;
    if (k == patternLength) return i;
  }
  return -1;
}

}  // namespace

int PLXFINDSUBSTR(const BYTE* text, WORD textLength, WORD, const BYTE* pattern, WORD patternLength) {
  return FindSubstr(text, textLength, pattern, patternLength, [](BYTE a, BYTE b) { return a == b; });
}

int PLXFINDSUBSTRNOCASE(const BYTE* text, WORD textLength, WORD, const BYTE* pattern, WORD patternLength) {
  return FindSubstr(text, textLength, pattern, patternLength, [](BYTE a, BYTE b) { return Fold(a) == Fold(b); });
}
