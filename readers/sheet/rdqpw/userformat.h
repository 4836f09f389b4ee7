// User-defined number formats of Quattro Pro for Windows (record 0xE6): a format string read
// into the display fields the built-in formats use. Only the first section (up to ';') counts:
//   digits ('0', '#', '?') and '.' give fixed with the digits after '.' as decimals; ','
//   thousands; '%' percent; "E+" or "E-" exponential; '$' currency;
//   d or dd the day, ddd and dddd the weekday; m, mm the month number, mmm its short and mmmm
//   its full name; yy two-digit, yyyy four-digit years; h the hour, mm right after the hour or
//   before seconds the minutes, ss the seconds, AM/PM (or A/P) the twelve-hour clock; the first
//   of '/', '-', '.' or ' ' between date parts their separator;
//   each date part and the time take the next slot of the order word in the order met;
//   text in quotes, an escaped character and letters without a meaning are ignored.
#pragma once

#include <cstdint>

#pragma pack(push, 1)
struct QPWUSERFORMAT {
  uint16_t id;
  uint16_t display;   // CHDT_*
  uint16_t order;     // the cell's +10: decimals, or the date order word
  uint16_t flags;     // the cell's +6 word: number flags, date flags in the high byte
  uint16_t dateTime;  // the cell's +8
};
#pragma pack(pop)
static_assert(sizeof(QPWUSERFORMAT) == 10);

// Fills e's fields but the id from a NUL-terminated format string.
void QpwParseUserFormat(const char* text, QPWUSERFORMAT* e);
