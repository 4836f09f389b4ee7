// Dot-command measurements: a number with an optional decimal part, combined left to right by
// * + - /, then an optional unit.
#include <algorithm>

#include "rdws.h"

namespace {

// None means that no unit was written; what the number then counts depends on the form.
enum class Unit { None, Inches, Points, Centimetres };

// Keeps the arithmetic in range: the product of two clamped values is at most 10^18, which fits in
// 64 bits, and a clamped result fits in the returned int32_t.
constexpr int64_t kLimit = 1000000000;

int64_t Clamp(int64_t v) { return std::clamp<int64_t>(v, -kLimit, kLimit); }

bool IsDigit(uint16_t c) { return c >= '0' && c <= '9'; }

// One number at args[i]: whole units, or hundredths when it has a decimal part.
int64_t Number(const uint16_t* args, int& i, WsMeasureForm form, bool& decimal) {
  int64_t n = 0;
  while (IsDigit(args[i])) n = Clamp(n * 10 + (args[i++] - '0'));
  // The comma is a decimal mark for line heights only; in a tab list it separates the stops.
  if (args[i] == '.' || (form == WsMeasureForm::LineHeight && args[i] == ',')) {
    ++i;
    decimal = true;
    int64_t frac = 0;
    int digits = 0;
    for (; IsDigit(args[i]); ++i) {
      // Further digits are read but dropped, so 2.567 gives 256.
      if (digits < 2) frac = frac * 10 + (args[i] - '0'), ++digits;
    }
    // A single digit counts tenths: 2.5 becomes 250, not 205.
    if (digits == 1) frac *= 10;
    n = Clamp(n * 100 + frac);
  }
  return n;
}

}  // namespace

// Gives hundredths of a column for a tab and twips for a line height, and leaves *at behind the
// last character used, unit included. There is no operator precedence: 2+3*4 is 20.
int32_t WsMeasure(const uint16_t* args, int* at, WsMeasureForm form, uint8_t version) {
  int i = *at;
  while (args[i] == ' ' || args[i] == '+' || args[i] == '-') ++i;
  bool decimal = false;
  int64_t value = Number(args, i, form, decimal);
  while (args[i] == '*' || args[i] == '+' || args[i] == '-' || args[i] == '/') {
    uint16_t op = args[i++];
    int64_t next = Number(args, i, form, decimal);
    switch (op) {
      case '*': value = Clamp(value * next); break;
      case '+': value = Clamp(value + next); break;
      case '-': value = Clamp(value - next); break;
      default:
        // Division by zero leaves the value as it was.
        if (next != 0) value /= next;
        break;
    }
  }
  Unit unit = Unit::None;
  uint16_t c = args[i];
  if (c == '"') {
    unit = Unit::Inches;
  } else if (version > 2 && (c == 'p' || c == 'P')) {
    unit = Unit::Points;
  } else if (version > 2 && (c == 'c' || c == 'C')) {
    unit = Unit::Centimetres;
  } else if (version > 2 && (c == 'i' || c == 'I')) {
    unit = Unit::Inches;
  }
  if (unit != Unit::None) ++i;
  *at = i;
  // Must come before the unitless tab rule, which would turn 0 into -100.
  if (value == 0 && unit == Unit::None) return 0;
  if (!decimal && (form == WsMeasureForm::Tab || unit == Unit::Centimetres)) value = Clamp(value * 100);
  int64_t r = 0;
  if (form == WsMeasureForm::LineHeight) {
    switch (unit) {
      case Unit::None: r = value * 30; break;
      case Unit::Inches: r = value * 15; break;
      case Unit::Points: r = value * 20; break;
      case Unit::Centimetres: r = value * 57 / 10; break;
    }
  } else {
    switch (unit) {
      // Columns are written from 1 but stored from 0: tab 6 is 600 - 100 = 500.
      case Unit::None: r = value - 100; break;
      case Unit::Inches: r = value * 10; break;
      case Unit::Points: r = 0; break;
      case Unit::Centimetres: r = value * 4; break;
    }
  }
  return static_cast<int32_t>(Clamp(r));
}
