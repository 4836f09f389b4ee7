// String and character helpers on code page 1252, and wsprintf with Win16 argument sizes.
#include <windows.h>

#include <climits>
#include <cstdint>
#include <cstring>

#include "kernel/charset.h"

using plx::ToLower1252;
using plx::ToUpper1252;

// The move allows src and dst to overlap. A null src counts as an empty string, so dst is still
// terminated.
PLXAPI LPSTR lstrcpy(LPSTR dst, LPCSTR src) {
  if (!dst) return nullptr;
  if (!src) src = "";
  std::memmove(dst, src, std::strlen(src) + 1);
  return dst;
}

// Copies at most size - 1 bytes and always ends the copy (for size >= 1).
PLXAPI LPSTR lstrcpyn(LPSTR dst, LPCSTR src, int size) {
  if (!dst || size <= 0) return dst;
  if (!src) src = "";
  // n stops one short of size, keeping a byte for the NUL: with size 4, "abcdef" is copied as
  // "abc".
  size_t n = 0;
  while (n + 1 < size_t(size) && src[n]) ++n;
  std::memmove(dst, src, n);
  dst[n] = 0;
  return dst;
}

// Nothing bounds the result: dst must already be terminated and have room for both strings and one
// NUL.
PLXAPI LPSTR lstrcat(LPSTR dst, LPCSTR src) {
  if (!dst) return nullptr;
  if (!src) return dst;
  std::memmove(dst + std::strlen(dst), src, std::strlen(src) + 1);
  return dst;
}

PLXAPI int lstrlen(LPCSTR s) { return s ? int(std::strlen(s)) : 0; }

PLXAPI int lstrcmpi(LPCSTR a, LPCSTR b) {
  if (!a) a = "";
  if (!b) b = "";
  for (;; ++a, ++b) {
    int ca = ToLower1252(BYTE(*a)), cb = ToLower1252(BYTE(*b));
    if (ca != cb) return ca < cb ? -1 : 1;
    if (!ca) return 0;
  }
}

// Windows orders words as a dictionary does: letters compare without case first, and only
// strings that are equal that way are told apart by case, lower case first ("abc" < "Abc").
PLXAPI int lstrcmp(LPCSTR a, LPCSTR b) {
  int r = lstrcmpi(a, b);
  if (r) return r;
  if (!a) a = "";
  if (!b) b = "";
  // Strings equal without case have the same length, so testing *a also keeps b in bounds. At the
  // first differing byte one side is lower case, and that side sorts first.
  for (; *a; ++a, ++b) {
    if (*a != *b) return plx::IsLower1252(BYTE(*a)) ? -1 : 1;
  }
  return 0;
}

// ---- wsprintf ------------------------------------------------------------------------------

namespace {

constexpr size_t kWsprintfLimit = 1024;  // bytes including the ending NUL

// Collects output in the caller's buffer. n_ never passes kWsprintfLimit - 1, so End has room for
// the NUL; bytes past that are dropped, and End's count covers only those stored.
class Out {
 public:
  explicit Out(char* p) : p_(p) {}
  void Put(char c) {
    if (n_ + 1 < kWsprintfLimit) p_[n_++] = c;
  }
  void Repeat(char c, int count) {
    for (int i = 0; i < count; ++i) Put(c);
  }
  int End() {
    p_[n_] = 0;
    return int(n_);
  }

 private:
  char* p_;
  size_t n_ = 0;
};

}  // namespace

// Walks the format once. Each conversion reduces its argument to prefix, zeros and text, and the
// shared code after the switch adds the padding. The caller's buffer must hold up to
// kWsprintfLimit bytes, since no size is passed in.
PLXAPI int wvsprintf(LPSTR out, LPCSTR format, va_list args) {
  if (!out) return 0;
  Out o(out);
  if (!format) return o.End();
  for (const char* f = format; *f; ++f) {
    if (*f != '%') {
      o.Put(*f);
      continue;
    }
    const char* start = f++;
    bool left = false, zero = false, alt = false;
    for (;; ++f) {
      if (*f == '-') left = true;
      else if (*f == '0') zero = true;
      else if (*f == '#') alt = true;
      else break;
    }
    // Nothing wider than the output can show: larger numbers are read but held there.
    auto number = [&f] {
      // The test comes before the multiplication, so 1023 can still take one more digit; v stays
      // at 10239 or less and cannot overflow.
      int v = 0;
      for (; *f >= '0' && *f <= '9'; ++f)
        if (v < int(kWsprintfLimit)) v = v * 10 + (*f - '0');
      return v;
    };
    int width = number();
    // -1 means no precision was given. "%.d" yields 0 instead, because number() answers 0 when it
    // finds no digits.
    int prec = -1;
    if (*f == '.') {
      ++f;
      prec = number();
    }
    bool lng = false;
    if (*f == 'l' || *f == 'L') {
      lng = true;
      ++f;
    } else if (*f == 'h') {
      // h is skipped without effect: 16 bits are already the size of a number without l.
      ++f;
    }
    char type = *f;
    if (type == 0) {
      // A format cut short is copied as it stands.
      for (const char* p = start; *p; ++p) o.Put(*p);
      break;
    }
    char buf[40];
    const char* text = buf;
    size_t len = 0;
    int zeros = 0;  // a number's precision zeros, put out ahead of its digits
    const char* prefix = "";
    switch (type) {
      case '%':
        o.Put('%');
        continue;
      case 'c':
        buf[0] = char(va_arg(args, int));
        len = 1;
        prec = -1;
        break;
      case 's': {
        text = va_arg(args, const char*);
        if (!text) text = "(null)";
        len = std::strlen(text);
        if (prec >= 0 && size_t(prec) < len) len = size_t(prec);
        prec = -1;
        break;
      }
      case 'd':
      case 'i':
      case 'u':
      case 'x':
      case 'X': {
        // An unsigned is taken from the list with or without l; the l only decides how many bits
        // count. Without it 40000 prints as -25536 under %d.
        unsigned raw = va_arg(args, unsigned);
        bool neg = false;
        uint32_t mag;
        if (type == 'd' || type == 'i') {
          int32_t v = lng ? int32_t(raw) : int32_t(int16_t(raw));
          neg = v < 0;
          // Subtracting as unsigned also works for the lowest int32_t, whose magnitude 2147483648
          // has no positive int32_t.
          mag = neg ? uint32_t(0) - uint32_t(v) : uint32_t(v);
        } else {
          mag = lng ? uint32_t(raw) : uint32_t(uint16_t(raw));
        }
        const unsigned base = (type == 'x' || type == 'X') ? 16 : 10;
        const char* digits = type == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
        char tmp[16];
        int nd = 0;
        // The loop runs at least once so that 0 gives a digit. Digits come out lowest first, 42 as
        // '2' then '4', and are reversed into buf below.
        do {
          tmp[nd++] = digits[mag % base];
          mag /= base;
        } while (mag);
        if (prec == 0 && nd == 1 && tmp[0] == '0') nd = 0;  // "%.0d" of 0 prints nothing
        zeros = prec > nd ? prec - nd : 0;
        if (neg) prefix = "-";
        else if (alt && base == 16 && !(nd == 1 && tmp[0] == '0')) prefix = type == 'X' ? "0X" : "0x";
        char* p = buf;
        while (nd) *p++ = tmp[--nd];
        len = size_t(p - buf);
        break;
      }
      default:
        // Unknown conversions print the character itself.
        o.Put(type);
        continue;
    }
    const int plen = int(std::strlen(prefix));
    const int body = int(len) + zeros + plen;
    const int pad = width > body ? width - body : 0;
    // A precision or the - flag turns zero padding off. Padding zeros go after the sign: "%05d" of
    // -42 has body 3 and pad 2, giving "-0042", while "%6.4d" of 42 gives two spaces and "0042".
    const bool padZero = zero && !left && type != 's' && type != 'c' && prec < 0;
    if (!left && !padZero) o.Repeat(' ', pad);
    for (const char* p = prefix; *p; ++p) o.Put(*p);
    if (padZero) o.Repeat('0', pad);
    o.Repeat('0', zeros);
    for (size_t i = 0; i < len; ++i) o.Put(text[i]);
    if (left) o.Repeat(' ', pad);
  }
  return o.End();
}

PLXAPI int wsprintf(LPSTR out, LPCSTR format, ...) {
  va_list args;
  va_start(args, format);
  int n = wvsprintf(out, format, args);
  va_end(args);
  return n;
}

// ---- Case and character classes -------------------------------------------------------------

namespace {

// A pointer whose bits above the low 16 are all zero carries a character in its low byte, as Win16
// callers pass it. Null falls here too, so it is never dereferenced.
bool IsOneChar(LPCSTR s) { return (uintptr_t(s) >> 16) == 0; }

}  // namespace

PLXAPI LPSTR AnsiUpper(LPSTR s) {
  if (IsOneChar(s)) return reinterpret_cast<LPSTR>(uintptr_t(ToUpper1252(BYTE(uintptr_t(s)))));
  for (char* p = s; *p; ++p) *p = char(ToUpper1252(BYTE(*p)));
  return s;
}

PLXAPI LPSTR AnsiLower(LPSTR s) {
  if (IsOneChar(s)) return reinterpret_cast<LPSTR>(uintptr_t(ToLower1252(BYTE(uintptr_t(s)))));
  for (char* p = s; *p; ++p) *p = char(ToLower1252(BYTE(*p)));
  return s;
}

// Length 0 means 65536 bytes in Win16; here it converts nothing (a zero-length call is common).
PLXAPI UINT AnsiUpperBuff(LPSTR s, UINT length) {
  if (!s) return 0;
  for (UINT i = 0; i < length; ++i) s[i] = char(ToUpper1252(BYTE(s[i])));
  return length;
}

PLXAPI UINT AnsiLowerBuff(LPSTR s, UINT length) {
  if (!s) return 0;
  for (UINT i = 0; i < length; ++i) s[i] = char(ToLower1252(BYTE(s[i])));
  return length;
}

// Stays on the ending NUL, so a loop stepping with it cannot run past the string.
PLXAPI LPSTR AnsiNext(LPCSTR s) {
  if (!s) return nullptr;
  return const_cast<LPSTR>(*s ? s + 1 : s);
}

PLXAPI LPSTR AnsiPrev(LPCSTR start, LPCSTR s) {
  if (!s || s <= start) return const_cast<LPSTR>(start);
  return const_cast<LPSTR>(s - 1);
}

PLXAPI BOOL IsCharAlpha(char c) { return plx::IsAlpha1252(BYTE(c)); }
PLXAPI BOOL IsCharAlphaNumeric(char c) { return plx::IsAlpha1252(BYTE(c)) || (c >= '0' && c <= '9'); }
PLXAPI BOOL IsCharUpper(char c) { return plx::IsUpper1252(BYTE(c)); }
PLXAPI BOOL IsCharLower(char c) { return plx::IsLower1252(BYTE(c)); }

// number * numerator / denominator with a 64-bit product, rounded half away from zero.
PLXAPI int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  int64_t n = int64_t(number) * numerator;
  int64_t d = denominator;
  bool neg = (n < 0) != (d < 0);
  uint64_t un = n < 0 ? uint64_t(-n) : uint64_t(n);
  uint64_t ud = d < 0 ? uint64_t(-d) : uint64_t(d);
  // Adding half the divisor before dividing rounds the magnitude: 5 * 1 / 2 gives (5 + 1) / 2 = 3,
  // and -5 gives -3 because the sign is put back afterwards.
  uint64_t q = (un + ud / 2) / ud;
  // A negative result may reach 2147483648 in magnitude, one more than a positive one. -1 is also
  // a possible true result, so callers cannot tell it from an error by value alone.
  if (q > uint64_t(INT_MAX) + (neg ? 1 : 0)) return -1;
  return neg ? int(-int64_t(q)) : int(q);
}
