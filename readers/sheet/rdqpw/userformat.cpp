// The user-format grammar of userformat.h.
#include "userformat.h"

#include <cctype>

#include <chunker.h>

namespace {

// Units of the order word's slots.
constexpr uint16_t kWeekdayUnit = 1, kMonthUnit = 8, kDayUnit = 64, kYearUnit = 512, kTimeUnit = 4096;

// Pass c in lower case and not as NUL: the text is lowered before the comparison, and its
// terminator then ends the run.
int RunLength(const char* s, char c) {
  int n = 0;
  while (std::tolower(static_cast<unsigned char>(s[n])) == c) ++n;
  return n;
}

// The word must be in lower case. A text shorter than the word fails at its terminator, so nothing
// past it is read.
bool StartsWithNoCase(const char* s, const char* word) {
  for (; *word; ++s, ++word)
    if (std::tolower(static_cast<unsigned char>(*s)) != *word) return false;
  return true;
}

// True when a seconds element follows before the section ends (mm is then minutes).
bool SecondsAhead(const char* s) {
  for (; *s && *s != ';'; ++s) {
    char c = static_cast<char>(std::tolower(static_cast<unsigned char>(*s)));
    if (c == 's') return true;
    // Another day, year or hour comes first, so any later seconds do not belong to this mm.
    if (c == 'd' || c == 'y' || c == 'h') return false;
  }
  return false;
}

}  // namespace

void QpwParseUserFormat(const char* text, QPWUSERFORMAT* e) {
  uint16_t id = e->id;
  *e = QPWUSERFORMAT{};
  e->id = id;
  bool digits = false, point = false, percent = false, exponent = false, currency = false;
  bool thousands = false;
  int decimals = 0;
  uint16_t dateFlags = 0, dateTime = 0, order = 0;
  int slot = 0;
  bool dateParts = false, timePart = false, hourLast = false, seconds = false, ampm = false;
  bool separator = false;
  auto take = [&](uint16_t unit) {
    // Each unit owns three bits of the order word. A part that already has a slot keeps it, so a
    // repeated day changes nothing: "dd-mmm-yy" gives 64 * 1 + 8 * 2 + 512 * 3 = 0x650.
    if (slot < 5 && !(order / unit % 8)) order = static_cast<uint16_t>(order + unit * ++slot);
  };
  for (const char* s = text; *s && *s != ';';) {
    char c = static_cast<char>(std::tolower(static_cast<unsigned char>(*s)));
    if (c == '"') {
      for (++s; *s && *s != '"'; ++s) {
      }
      // An unclosed quote runs to the terminator, which must not be stepped over.
      if (*s) ++s;
      continue;
    }
    if (c == '\\') {
      // A backslash at the very end escapes nothing; a step of 2 would pass the terminator.
      s += s[1] ? 2 : 1;
      continue;
    }
    // This has to come before the switch, where the m of AM/PM would be taken for a month or
    // minutes.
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
        // A point is a date separator just after a date part and before any digit; otherwise
        // decimals start here.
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
      case '/':
      case '-':
      case ' ':
        // The first separator wins: in "m/d/yy h:mm" the slash is kept and the later space
        // ignored.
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
        // A colon leaves hourLast set, so the mm of "h:mm" is minutes. Minutes and seconds take no
        // slot of their own; the hour takes the time's.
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
  // Any date or time part outweighs digits, percent or currency signs found in the same section.
  if (dateParts || timePart) {
    if (timePart) dateTime |= static_cast<uint16_t>((seconds ? 0x04 : 0x02) | (ampm ? 0x08 : 0));
    e->display = dateParts ? (timePart ? CHDT_DATETIME : CHDT_DATE) : CHDT_TIME;
    e->flags = static_cast<uint16_t>(dateFlags << 8);
    e->dateTime = dateTime;
    e->order = order;
    return;
  }
  // The test order settles mixed formats: "$0.0%" is percent with one decimal, not currency.
  e->display = exponent ? CHDT_EXPONENTIAL
               : percent ? CHDT_PERCENT
               : currency ? CHDT_CURRENCY
               : digits ? CHDT_FIXED
                        : CHDT_GENERAL;
  e->flags = thousands ? 8 : 0;
  e->order = static_cast<uint16_t>(e->display == CHDT_GENERAL ? 0 : decimals);
}
