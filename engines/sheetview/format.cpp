// Data cells to display text: numbers through 18 decimal digits, dates, times, booleans.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include <fileid.h>

#include "sheetview.h"

namespace {

// Turns a data cell's stored bytes into the text a sheet shows, and shortens that text when a
// column is too narrow. Format settles the kind of display: dates and times go to DateText, while
// other numbers pass through Unpack, the scale factor and ToDigits, then FixedText or ExpText lays
// out the digits and Format adds sign, currency, separators and percent. Shown caps the result for
// both public paths, SSFORMATCELL and SsFitCell. Nothing is kept between calls; the tables are
// constant.
enum Status { kUsable, kZero, kNaN, kInfinity, kDenormal, kBad };

// Stands for d[0].d[1]d[2]... times 10^exp, in ASCII digits with no terminator: 1234.5 is 12345
// followed by zeros, with exp 3.
struct Digits {
  bool negative = false;
  int exp = 0;
  char d[18];
};

struct Scale {
  long double factor;
  int decimals;
};

// Indexed by the top four bits of numberFlags. Code 8 turns a stored 3 into 3 * 0.0625 = 0.1875,
// and its 4 decimals are just enough to show it.
const Scale kScales[16] = {{1, 0},        {0.01, 2},     {5000, 0},    {500, 0},      {0.05, 2},   {0.005, 3},
                           {0.0005, 4},   {0.00005, 5},  {0.0625, 4},  {0.015625, 6}, {0.0001, 4}, {1, 0},
                           {1, 0},        {1, 0},        {1, 0},       {1, 0}};

const char* const kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                 "July",    "August",   "September", "October", "November", "December"};
const char* const kShortMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kDays[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kShortDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thr", "Fri", "Sat"};

uint64_t Bits(const BYTE* p, int n) {
  uint64_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

// Byte 0 holds the sign and an exponent offset by 70, bytes 1 to 7 fourteen decimal digits read as
// a whole number. 39 10 00 00 00 00 00 00 is 10^13 * 10^(57 - 70) = 1.
double BcdToDouble(const BYTE* v) {
  if (v[0] == 0) return 0;
  double m = 0;
  for (int i = 1; i < 8; ++i) m = m * 100 + (v[i] >> 4) * 10 + (v[i] & 15);
  double r = m * std::pow(10.0, int(v[0] & 0x7F) - 70);
  return (v[0] & 0x80) ? -r : r;
}

// The value as a long double with its IEEE status (integers and BCD are always usable).
Status Unpack(const CHCELL* c, long double* out) {
  const BYTE* v = c->value;
  switch (c->storage) {
    case CHST_INT16: *out = int32_t(Bits(v, 4)); return kUsable;
    case CHST_INT32: *out = uint32_t(Bits(v, 4)); return kUsable;
    case CHST_BCD: {
      double d = BcdToDouble(v);
      *out = d;
      return d == 0 ? kZero : std::isfinite(d) ? kUsable : kInfinity;
    }
    case CHST_FLOAT: {
      uint32_t b = uint32_t(Bits(v, 4));
      uint32_t e = (b >> 23) & 0xFF, m = b & 0x7FFFFF;
      // Here and in the other IEEE formats, specials and zero return without setting out, so the
      // caller must look at the status first.
      if (e == 0xFF) return m ? kNaN : kInfinity;
      if (e == 0) return m ? kDenormal : kZero;
      float f;
      std::memcpy(&f, &b, 4);
      *out = f;
      return kUsable;
    }
    case CHST_DOUBLE: {
      uint64_t b = Bits(v, 8);
      uint64_t e = (b >> 52) & 0x7FF, m = b & ((uint64_t(1) << 52) - 1);
      if (e == 0x7FF) return m ? kNaN : kInfinity;
      if (e == 0) return m ? kDenormal : kZero;
      double d;
      std::memcpy(&d, &b, 8);
      *out = d;
      return kUsable;
    }
    case CHST_REAL10: {
      uint64_t m = Bits(v, 8);
      unsigned se = unsigned(Bits(v + 8, 2));
      unsigned e = se & 0x7FFF;
      if (e == 0x7FFF) return m ? kNaN : kInfinity;
      if (e == 0) return m ? kDenormal : kZero;
      if (!(m >> 63)) return kBad;  // no explicit leading bit: not a normal number
      // The mantissa is taken as a whole number, so the exponent loses 63 besides the bias: 2^63
      // with e = 16383 gives 1.
      long double x = std::ldexp((long double)m, int(e) - 16383 - 63);
      *out = (se & 0x8000) ? -x : x;
      return kUsable;
    }
    default: return kBad;
  }
}

// 18 significant digits of v (zero gives 18 zeros and exponent 0).
Digits ToDigits(long double v) {
  Digits g;
  g.negative = v < 0;
  if (v == 0) {
    std::memset(g.d, '0', 18);
    return g;
  }
  char t[64];
  std::snprintf(t, sizeof t, "%.17Le", std::fabs(v));
  int k = 0;
  for (const char* p = t; *p && *p != 'e' && k < 18; ++p)
    if (*p >= '0' && *p <= '9') g.d[k++] = *p;
  while (k < 18) g.d[k++] = '0';
  const char* e = std::strchr(t, 'e');
  g.exp = e ? std::atoi(e + 1) : 0;
  return g;
}

// Adds 5 at digit p and carries; a carry out of the first digit gives 1 and zeros.
void Round(Digits* g, int p) {
  // p is the first digit to be dropped. For 9.96 at one decimal p is 2: 6 + 5 carries through both
  // nines, leaving 1, zeros and exp 1, which prints as 10.0. Without a carry out of the front, the
  // digits from p on are leftovers and must not be shown.
  if (p < 0 || p >= 18) return;
  g->d[p] = char(g->d[p] + 5);
  for (int i = p; i > 0 && g->d[i] > '9'; --i) {
    g->d[i] = char(g->d[i] - 10);
    g->d[i - 1] = char(g->d[i - 1] + 1);
  }
  if (g->d[0] > '9') {
    g->d[0] = '1';
    std::memset(g->d + 1, '0', 17);
    g->exp++;
  }
}

char DigitAt(const Digits& g, int i) { return i >= 0 && i < 18 ? g.d[i] : '0'; }

const std::string kHashes(39, '#');

std::string FixedText(Digits g, int n) {
  // Rounding comes before the test of exp, since it can raise it. At one decimal, 0.07 has p = -2
  // + 1 + 1 = 0, becomes 1 with exp -1 and prints 0.1, while 0.03 prints 0.0.
  Round(&g, g.exp + n + 1);
  std::string s;
  if (g.exp < 0) {
    if (n == 0) return "0";
    if (2 + n > 39) return kHashes;
    s = "0.";
    // Place k after the point (10^-k) holds digit exp + k.
    for (int k = 1; k <= n; ++k) s += DigitAt(g, k + g.exp);
    return s;
  }
  if (g.exp + 2 + (n > 0 ? n + 1 : 0) > 39) return kHashes;
  for (int i = 0; i <= g.exp + n; ++i) {
    s += DigitAt(g, i);
    if (i == g.exp && n > 0) s += '.';
  }
  return s;
}

std::string ExpText(Digits g, int n) {
  if (n + 8 > 39) return kHashes;
  if (n + 1 < 18) Round(&g, n + 1);
  std::string s(1, g.d[0]);
  if (n > 0) {
    s += '.';
    for (int i = 1; i <= n; ++i) s += DigitAt(g, i);
  }
  char t[16];
  std::snprintf(t, sizeof t, "E%c%02d", g.exp < 0 ? '-' : '+', std::abs(g.exp));
  return s + t;
}

// Julian day number to day, month (0 when before the calendar's start), year, weekday.
struct Date {
  int day = 0, month = 0, year = 0, weekday = 0;
};

Date JdnToDate(int64_t j, WORD dateFlags) {
  Date d;
  // This numbering counts a 29 February 1900 that the calendar lacks. 2415079 is 28 February;
  // 2415080 steps back onto the same date, and 2415081 becomes 1 March.
  if ((dateFlags & SODATE_1900LEAP) && j > 2415079) --j;
  d.weekday = int(((j - 2445127) % 7 + 7) % 7);
  if (j < 1721424) return d;
  // Counts from March, so that the leap day ends the year; months 10 and 11 are then January and
  // February of the next one. 2451545 gives y 19, d2 99, m 10 and day 1: 1 January 2000.
  int64_t jj = j - 1721119;
  int64_t y = (4 * jj - 1) / 146097;
  int64_t dd = (4 * jj - 1 - 146097 * y) / 4;
  int64_t d2 = (4 * dd + 3) / 1461;
  int64_t d3 = (4 * dd + 3 - 1461 * d2 + 4) / 4;
  int64_t m = (5 * d3 - 3) / 153;
  d.day = int((5 * d3 - 3 - 153 * m + 5) / 5);
  d.year = int(100 * y + d2);
  if (m < 10) {
    d.month = int(m + 3);
  } else {
    d.month = int(m - 9);
    d.year++;
  }
  return d;
}

// Seconds of a fraction of a day, rounded at the tenth.
int64_t FractionSeconds(long double f) {
  int64_t tenths = int64_t(f * 864000);
  return tenths % 10 < 5 ? tenths / 10 : (tenths + 5) / 10;
}

std::string TimeText(int64_t secs, WORD form) {
  int64_t h = secs / 3600, m = secs % 3600 / 60, s = secs % 60;
  // Hours 0 and 12 both become 12, and 13 becomes 1.
  int h12 = int((h + 11) % 12 + 1);
  const char* ap = h >= 12 ? "pm" : "am";
  char t[64];
  switch (form) {
    case 2: std::snprintf(t, sizeof t, "%lld:%.2lld", (long long)h, (long long)m); break;
    case 4: std::snprintf(t, sizeof t, "%lld:%2.2lld:%2.2lld", (long long)h, (long long)m, (long long)s); break;
    case 10: std::snprintf(t, sizeof t, "%i:%.2lld %s", h12, (long long)m, ap); break;
    case 12: std::snprintf(t, sizeof t, "%i:%2.2lld:%2.2lld %s", h12, (long long)m, (long long)s, ap); break;
    case 18: std::snprintf(t, sizeof t, "%lldh%.2lldm", (long long)h, (long long)m); break;
    case 20: std::snprintf(t, sizeof t, "%lldh%2.2lldm%2.2llds", (long long)h, (long long)m, (long long)s); break;
    default: return "";
  }
  return t;
}

// The date or time text; false when the value has no date (it then shows as a number).
bool DateText(const CHCELL* c, DWORD base, WORD dateFlags, long double factor, std::string* out) {
  long double v;
  if (c->storage == CHST_BCD) {
    v = BcdToDouble(c->value);
  } else {
    Status st = Unpack(c, &v);
    // Unpack leaves v unset for an IEEE zero, yet zero is a usable day or time.
    if (st == kZero) v = 0;
    else if (st != kUsable) return false;
    v *= factor;
  }
  if (!std::isfinite(v)) return false;
  Date date;
  bool haveDate = c->display != CHDT_TIME;
  int64_t secs = 0;
  if (haveDate) {
    long double days = v + (long double)base;
    if (days < 1721424 || days > 1e12) return false;
    int64_t j = int64_t(days);
    date = JdnToDate(j, dateFlags);
    if (date.month == 0) return false;
    if (c->display == CHDT_DATETIME) secs = FractionSeconds(days - (long double)j);
  } else {
    if (v < 0 || v > 1e15) return false;
    // From 1 up the value is a count of seconds, below 1 a fraction of a day: 90 is 0:01:30 and
    // 0.5 is 12:00:00.
    secs = v >= 1 ? int64_t(v) : FractionSeconds(v);
  }
  BYTE df = c->dateFlags;
  WORD dtf = c->dateTimeFlags;
  const char* sep = (df & 0x01) ? "/" : (df & 0x02) ? "-" : (df & 0x04) ? "." : (df & 0x08) ? " " : "";
  char t[32];
  std::string day, month, year, weekday;
  std::string time = TimeText(secs, WORD(dtf & 0x1E));
  if (haveDate) {
    if (dtf & 0x0020) day = std::to_string(date.day);
    if (df & 0x10) month = kMonths[date.month - 1];
    else if (df & 0x20) month = kShortMonths[date.month - 1];
    else if (df & 0x40) std::snprintf(t, sizeof t, "%2i", date.month), month = t;
    // Years outside 1900 to 1999 get four digits even where two are asked for, so 2005 cannot pass
    // for 1905.
    if ((df & 0x80) || date.year < 1900 || date.year > 1999) std::snprintf(t, sizeof t, "%4.4i", date.year), year = t;
    else if (dtf & 0x0001) std::snprintf(t, sizeof t, "%2.2i", date.year % 100), year = t;
    if (dtf & 0x0040) weekday = kDays[date.weekday];
    else if (dtf & 0x0080) weekday = kShortDays[date.weekday];
  }
  // For dates the decimals field holds five places of 3 bits. 1672 = 1 << 3 | 2 << 6 | 3 << 9 puts
  // month, day and year in that order, with weekday and time at 0, which put drops. If two parts
  // share a place, the later put wins.
  WORD order = c->decimals;
  auto slot = [&](int shift) { return (order >> shift) & 7; };
  int sWeek = slot(0), sMonth = slot(3), sDay = slot(6), sYear = slot(9), sTime = slot(12);
  std::string slots[6];
  auto put = [&](int s, const std::string& text) {
    if (s >= 1 && s <= 5) slots[s] = text;
  };
  put(sMonth, month);
  put(sDay, day);
  put(sYear, year);
  put(sTime, time);
  put(sWeek, weekday);
  auto isDatePart = [&](int s) { return s != 0 && (s == sDay || s == sMonth || s == sYear); };
  out->clear();
  for (int s = 1; s <= 5; ++s) {
    if (slots[s].empty()) continue;
    *out += slots[s];
    *out += isDatePart(s) && isDatePart(s + 1) ? sep : " ";
  }
  return true;
}

// Groups only the leading digits: 1234567.5 becomes 1,234,567.5, while 1.23E+04 and a row of #
// stay as they are.
std::string Thousands(const std::string& num) {
  size_t run = 0;
  while (run < num.size() && num[run] >= '0' && num[run] <= '9') ++run;
  std::string s;
  for (size_t i = 0; i < run; ++i) {
    if (i > 0 && (run - i) % 3 == 0) s += ',';
    s += num[i];
  }
  return s + num.substr(run);
}

std::string Format(DWORD base, WORD dateFlags, const CHCELL* c) {
  WORD storage = c->storage;
  if (storage == CHST_EMPTY) return "";
  if (storage == CHST_ERROR || !(storage <= 2 || storage == 4 || storage == 6 || storage == 8)) return "[Error]";
  WORD display = c->display > CHDT_BOOLEAN ? WORD(CHDT_GENERAL) : c->display;
  bool integer = storage == CHST_INT16 || storage == CHST_INT32;
  const Scale& sc = kScales[c->numberFlags >> 4];
  int code = c->numberFlags >> 4;
  bool scaled = code >= 1 && code <= 10;
  long double factor = sc.factor;
  int significant = storage == CHST_FLOAT ? 9 : integer ? sc.decimals : 14;
  if (display == CHDT_PERCENT) {
    factor *= 100;
    scaled = true;
  }
  if (display == CHDT_DATETIME || display == CHDT_DATE || display == CHDT_TIME) {
    std::string s;
    if (DateText(c, base, dateFlags, factor, &s)) return s;
    display = CHDT_GENERAL;  // no calendar date for the value: show the number
  }
  long double v = 0;
  Status st = Unpack(c, &v);
  if (display == CHDT_BOOLEAN) {
    // Only the low 16 bits decide, here and for floating values below: 65536 is False, and so is
    // 0.5, cut to 0.
    if (integer) return (Bits(c->value, 2) != 0) ? "True" : "False";
    if (st != kUsable) return "False";
    long double t = std::trunc(v);
    long double low = std::fmod(t, 65536.0L);
    return low != 0 ? "True" : "False";
  }
  if (!integer) {
    switch (st) {
      // A zero that is not stored as an integer is 0 in every number format, with no currency
      // sign, percent or decimals.
      case kZero: return "0";
      case kNaN: return "IEEE NaN";
      case kInfinity: return "IEEE Infinity";
      case kDenormal: return "IEEE Denorm";
      case kBad: return "IEEE Bad";
      default: break;
    }
  }
  if (scaled) v *= factor;
  Digits g = ToDigits(v);
  std::string num;
  if (display == CHDT_GENERAL) {
    if ((g.exp > 10 || g.exp < -5) && g.exp > -100) {
      num = ExpText(g, 2);
    } else {
      // Integers carry their decimals in the scale code; floating values their precision.
      int n = integer ? significant : significant >= g.exp ? significant - g.exp : 0;
      num = FixedText(g, n);
      // 1234.5 as a double gets n = 14 - 3 = 11 decimals, and the spare zeros go again here. With
      // n = 0 there is no point, and trimming would turn 100 into 1.
      if (n > 0 && num[0] != '#') {
        while (!num.empty() && num.back() == '0') num.pop_back();
        if (!num.empty() && num.back() == '.') num.pop_back();
      }
    }
  } else if (display == CHDT_EXPONENTIAL) {
    num = ExpText(g, c->decimals);
  } else {
    num = FixedText(g, c->decimals);
  }
  // -1234.5 as currency with 2 decimals, separators and bit 0x01 or 0x04 comes out as ($1,234.50).
  bool parens = g.negative && (c->numberFlags & 0x05);
  std::string s;
  if (g.negative) s += parens ? "(" : "-";
  if (display == CHDT_CURRENCY) s += "$";
  s += (c->numberFlags & 0x08) ? Thousands(num) : num;
  if (display == CHDT_PERCENT) s += "%";
  if (parens) s += ")";
  return s;
}

// The text of a data cell, at most 99 bytes.
std::string Shown(DWORD base, WORD dateFlags, const CHCELL* c) {
  std::string s = Format(base, dateFlags, c);
  if (s.size() > 99) s.resize(99);
  return s;
}

// A number, date or time (not an error, a boolean or an IEEE special).
bool IsNumber(const CHCELL* c) {
  if (c->storage == CHST_EMPTY || c->storage == CHST_ERROR || c->display == CHDT_BOOLEAN) return false;
  long double v;
  Status st = Unpack(c, &v);
  return st == kUsable || st == kZero;
}

// The number shown in another form with n decimals, as General shows it: no trailing zeros
// after the point.
std::string Rewritten(const SSINFO* ss, const CHCELL* cell, WORD display, int n) {
  CHCELL c = *cell;
  c.display = display;
  c.decimals = WORD(n);
  std::string t = Shown(ss->dateBase, ss->dateFlags, &c);
  // Trims zeros in front of the exponent: 1.50E+03 becomes 1.5E+03, and 2.00E+03 loses its point
  // too.
  size_t end = display == CHDT_EXPONENTIAL ? t.find('E') : t.size();
  size_t point = t.find('.');
  if (point == std::string::npos || end == std::string::npos || point > end) return t;
  size_t cut = end;
  while (cut > point + 1 && t[cut - 1] == '0') --cut;
  if (cut == point + 1) --cut;
  return t.substr(0, cut) + t.substr(end);
}

}  // namespace

void SSFORMATCELL(DWORD dateBase, WORD dateFlags, char* out, const CHCELL* cell) {
  std::string s = Shown(dateBase, dateFlags, cell);
  // Shown gives at most 99 bytes, so out needs room for 100 with the terminator.
  std::memcpy(out, s.c_str(), s.size() + 1);
}

char SsOverflowFill(const SSINFO* ss) {
  const int16_t id = ss->header.formatId;
  return id == FIID_EXCEL2 || id == FIID_EXCEL3 || id == FIID_EXCEL4 ? '#' : '*';
}

// A General number that does not fit loses decimals, then turns exponential, and at last becomes
// fill characters; cutting digits off would show another value. Numbers in other forms go straight
// to the fill. Errors, booleans and IEEE specials come back whole, even when too wide.
std::string SsFitCell(const SSINFO* ss, const CHCELL* cell, LONG room, const std::function<LONG(const std::string&)>& measure) {
  std::string full = Shown(ss->dateBase, ss->dateFlags, cell);
  if (full.empty() || measure(full) <= room || !IsNumber(cell)) return full;
  if (cell->display == CHDT_GENERAL) {
    size_t e = full.find('E'), point = full.find('.');
    int decimals = point == std::string::npos ? 0 : int((e == std::string::npos ? full.size() : e) - point - 1);
    if (e == std::string::npos) {
      for (int n = decimals - 1; n >= 0; --n) {
        std::string t = Rewritten(ss, cell, CHDT_FIXED, n);
        if (measure(t) <= room) return t;
      }
      // 123.456 has by now tried 123.46, 123.5 and 123; the exponential form starts afresh from 14
      // decimals.
      decimals = 14;
    }
    // A text already in exponential form starts one decimal lower: 1.23E+11 tries 1.2E+11, then
    // 1E+11.
    for (int n = std::min(decimals, 14) - (e == std::string::npos ? 0 : 1); n >= 0; --n) {
      std::string t = Rewritten(ss, cell, CHDT_EXPONENTIAL, n);
      if (measure(t) <= room) return t;
    }
  }
  const char fill = SsOverflowFill(ss);
  const LONG one = std::max<LONG>(1, measure(std::string(1, fill)));
  // A room of 50 and a width of 8 give 6 characters; one is shown however narrow the column.
  return std::string(size_t(std::max<LONG>(1, std::min<LONG>(room / one, 99))), fill);
}
