// The user-format grammar of userformat.h.
#include "userformat.h"

#include <cctype>
#include <cstring>

#include <chunker.h>

namespace {

// Units of the order word's slots.
constexpr uint16_t kWeekdayUnit = 1, kMonthUnit = 8, kDayUnit = 64, kYearUnit = 512, kTimeUnit = 4096;

// c must be lower case, since only the text is folded. The terminator never matches, so the count
// stays inside the string.
int RunLength(const char* s, char c) {
  int n = 0;
  while (std::tolower(static_cast<unsigned char>(s[n])) == c) ++n;
  return n;
}

// word must be lower case. If s ends first, its terminator fails the comparison and nothing past
// it is read.
bool StartsWithNoCase(const char* s, const char* word) {
  for (; *word; ++s, ++word)
    if (std::tolower(static_cast<unsigned char>(*s)) != *word) return false;
  return true;
}

// Past a quoted text, an escaped character, "_x", "*x" or a bracketed code at s; s itself when
// none starts there.
const char* SkipLiteral(const char* s) {
  switch (*s) {
    case '"':
      for (++s; *s && *s != '"'; ++s) {
      }
      // An unclosed quote ends at the terminator, not beyond it, so callers can go on testing *s.
      return *s ? s + 1 : s;
    case '\\':
    case '_':
    // At the very end of the string only the mark itself is passed, which keeps the terminator in
    // reach.
    case '*': return s[1] ? s + 2 : s + 1;
    case '[':
      while (*s && *s != ']') ++s;
      return *s ? s + 1 : s;
    default: return s;
  }
}

// The start of the section after the one at s, or null when s is the last.
const char* NextSection(const char* s) {
  while (*s) {
    const char* t = SkipLiteral(s);
    if (t != s) {
      s = t;
      continue;
    }
    // A trailing ';' still opens a section, an empty one; null means that no further ';' was
    // found.
    if (*s == ';') return s + 1;
    ++s;
  }
  return nullptr;
}

// Whether the section at s holds c outside quotes and codes, and whether it is shown red.
bool SectionHas(const char* s, char c, bool* red) {
  bool found = false;
  for (; *s && *s != ';';) {
    // Tested before the skip, which would pass the whole bracketed code. Any code that begins with
    // r counts as red.
    if (*s == '[' && std::tolower(static_cast<unsigned char>(s[1])) == 'r') *red = true;
    const char* t = SkipLiteral(s);
    if (t != s) {
      s = t;
      continue;
    }
    if (*s == c) found = true;
    ++s;
  }
  return found;
}

// A section with no digit placeholder is text: its literal characters, "_x" as a blank. False
// when the section holds digits or date and time codes.
bool LiteralSection(const char* s, char* out, size_t size) {
  size_t n = 0;
  auto put = [&](char c) {
    // Keeps one byte for the terminator and drops what does not fit; the 24-byte zeroText takes 23
    // characters.
    if (n + 1 < size) out[n++] = c;
  };
  for (; *s && *s != ';';) {
    char c = *s;
    if (c == '"') {
      for (++s; *s && *s != '"'; ++s) put(*s);
      if (*s) ++s;
    } else if (c == '\\' || c == '_' || c == '*') {
      if (c == '\\' && s[1]) put(s[1]);
      if (c == '_' && s[1]) put(' ');
      s += s[1] ? 2 : 1;
    } else if (c == '[') {
      while (*s && *s != ']') ++s;
      if (*s) ++s;
    } else if (std::strchr("0#?@", c) || std::strchr("dmyhsDMYHS", c)) {
      // Characters already put stay in out, so the caller must go by the result and not by the
      // buffer.
      return false;
    } else {
      put(c);
      ++s;
    }
  }
  out[n] = 0;
  return true;
}

// True when a seconds element follows before the section ends (mm is then minutes).
bool SecondsAhead(const char* s) {
  for (; *s && *s != ';'; ++s) {
    char c = static_cast<char>(std::tolower(static_cast<unsigned char>(*s)));
    if (c == 's') return true;
    // In "m/d/yy h:mm:ss" the search from the first m stops at d, so that m is a month; in "mm:ss"
    // it reaches the seconds.
    if (c == 'd' || c == 'y' || c == 'h') return false;
  }
  return false;
}

}  // namespace

// One pass over the first section collects flags, and the display kind is settled only afterwards.
// Date and time formats return early; number formats go on to the negative and zero sections. All
// fields are reset first, so out needs no preparation.
void SheetParseUserFormat(const char* text, SHEETUSERFORMAT* e) {
  *e = SHEETUSERFORMAT{};
  e->readable = true;
  bool fraction = false, textOnly = false;
  bool digits = false, point = false, percent = false, exponent = false, currency = false;
  bool thousands = false;
  int decimals = 0;
  uint16_t dateFlags = 0, dateTime = 0, order = 0;
  int slot = 0;
  bool dateParts = false, timePart = false, hourLast = false, seconds = false, ampm = false;
  bool separator = false;
  auto take = [&](uint16_t unit) {
    // Each unit owns one octal digit of the order word, and a part met twice keeps its first slot.
    // "d/m/yy" gives 64*1 + 8*2 + 512*3 = 0x650.
    if (slot < 5 && !(order / unit % 8)) order = static_cast<uint16_t>(order + unit * ++slot);
  };
  for (const char* s = text; *s && *s != ';';) {
    char c = static_cast<char>(std::tolower(static_cast<unsigned char>(*s)));
    // Quoted and escaped characters must go first, or the letters in them would be read as date
    // codes.
    if (const char* t = SkipLiteral(s); t != s) {
      s = t;
      continue;
    }
    // Tested ahead of the switch, where the m would count as a month and the '/' as a separator.
    if (StartsWithNoCase(s, "am/pm") || StartsWithNoCase(s, "a/p")) {
      ampm = true;
      s += StartsWithNoCase(s, "am/pm") ? 5 : 3;
      continue;
    }
    int n = 1;
    switch (c) {
      case '0':
      case '#':
      case '?':
        if (!exponent) digits = true;
        if (point) ++decimals;
        break;
      case '.':
        // In "dd.mm.yyyy" the first '.' becomes the separator. The second sets point, which has no
        // effect on a date.
        if (dateParts && !separator && !digits) {
          dateFlags |= 0x04, separator = true;
        } else {
          point = true;
        }
        break;
      case ',': thousands = true; break;
      case '%': percent = true; break;
      case '$': currency = true; break;
      case 'e':
        // The exponent's digits are no decimals.
        if (s[1] == '+' || s[1] == '-') exponent = true, point = false, n = 2;
        break;
      case '@': textOnly = !digits; break;
      case '/':
        // A '/' after digits makes a fraction unless a date part came before; it then falls
        // through to the separator test.
        if (digits && !dateParts) fraction = true;
        [[fallthrough]];
      case '-':
      case ' ':
        if (dateParts && !separator) {
          dateFlags |= c == '/' ? 0x01 : c == '-' ? 0x02 : 0x08;
          separator = true;
        }
        break;
      case 'd':
        n = RunLength(s, 'd');
        dateParts = true;
        if (n <= 2) {
          dateTime |= 0x20;
          take(kDayUnit);
        } else {
          dateTime |= n == 3 ? 0x80 : 0x40;
          take(kWeekdayUnit);
        }
        hourLast = false;
        break;
      case 'm':
        n = RunLength(s, 'm');
        // Other characters such as ':' leave hourLast set, so "h:mm" gives minutes. Three or more
        // m are always a month name.
        if (n <= 2 && (hourLast || SecondsAhead(s + n))) {
          timePart = true;  // minutes
        } else {
          dateParts = true;
          dateFlags |= n >= 4 ? 0x10 : n == 3 ? 0x20 : 0x40;
          take(kMonthUnit);
        }
        hourLast = false;
        break;
      case 'y':
        n = RunLength(s, 'y');
        dateParts = true;
        if (n >= 3) dateFlags |= 0x80;
        else dateTime |= 0x01;
        take(kYearUnit);
        hourLast = false;
        break;
      case 'h':
        n = RunLength(s, 'h');
        timePart = true;
        take(kTimeUnit);
        hourLast = true;
        break;
      case 's':
        n = RunLength(s, 's');
        timePart = seconds = true;
        hourLast = false;
        break;
      default: break;
    }
    s += n;
  }
  if (dateParts || timePart) {
    if (timePart) dateTime |= static_cast<uint16_t>((seconds ? 0x04 : 0x02) | (ampm ? 0x08 : 0));
    e->display = dateParts ? (timePart ? CHDT_DATETIME : CHDT_DATE) : CHDT_TIME;
    // The date flags go in the high byte, the half that SheetSetFlags stores in dateFlags.
    e->flags = static_cast<uint16_t>(dateFlags << 8);
    e->dateTime = dateTime;
    e->order = order;
    return;
  }
  if (fraction || textOnly) e->readable = false;
  const char* negative = NextSection(text);
  uint16_t negativeFlags = 0;
  bool red = false;
  // Red alone changes nothing: the flag is set only when the section also holds a '('.
  if (negative && SectionHas(negative, '(', &red)) negativeFlags = red ? 0x04 : 0x01;
  const char* zero = negative ? NextSection(negative) : nullptr;
  // In "0;0;" the third section is empty, so zeroLiteral is set with an empty text and zero shows
  // nothing.
  if (zero) e->zeroLiteral = LiteralSection(zero, e->zeroText, sizeof e->zeroText);
  // The order settles mixed formats: exponent wins over percent, percent over currency, and plain
  // digits come last. "$0.0%" is a percent with one decimal.
  e->display = exponent ? CHDT_EXPONENTIAL
               : percent ? CHDT_PERCENT
               : currency ? CHDT_CURRENCY
               : digits ? CHDT_FIXED
                        : CHDT_GENERAL;
  e->flags = static_cast<uint16_t>((thousands ? 8 : 0) | negativeFlags);
  e->order = static_cast<uint16_t>(e->display == CHDT_GENERAL ? 0 : decimals);
}
