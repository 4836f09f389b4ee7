// User-defined number formats of the sheet programs (Quattro Pro for Windows record 0xE6, Excel
// FORMAT records): a format string read into the display fields the built-in formats use.
// Sections are split at ';' (outside quotes). The first section decides the kind:
//   digits ('0', '#', '?') and '.' give fixed with the digits after '.' as decimals; ','
//   thousands; '%' percent; "E+" or "E-" exponential; '$' currency;
//   d or dd the day, ddd and dddd the weekday; m, mm the month number, mmm its short and mmmm
//   its full name; yy two-digit, yyyy four-digit years; h the hour, mm right after the hour or
//   before seconds the minutes, ss the seconds, AM/PM (or A/P) the twelve-hour clock; the first
//   of '/', '-', '.' or ' ' between date parts their separator;
//   each date part and the time take the next slot of the order word in the order met;
//   text in quotes, an escaped character, "_x" (room of x), "*x" (fill with x), [colour] and
//   letters without a meaning are ignored.
// The second section shows negative numbers: parentheses there set the parentheses flag
// ([Red] with them the red one). A third section without digits is text that zero shows.
// A fraction ('/' after digits) or a text-only format is not readable.
#pragma once

#include <cstdint>

struct SHEETUSERFORMAT {
  uint16_t display;   // CHDT_*
  uint16_t order;     // the cell's +10: decimals, or the date order word
  uint16_t flags;     // the cell's +6 word: number flags, date flags in the high byte
  uint16_t dateTime;  // the cell's +8
  bool readable;      // false: the caller keeps its own fallback
  bool zeroLiteral;   // zero shows zeroText instead of a number
  char zeroText[24];
};

// Fills out from a NUL-terminated format string.
void SheetParseUserFormat(const char* text, SHEETUSERFORMAT* out);
