/*
 * Turns option text into checked numbers: a margins value is split at commas and each part goes
 * through the length parser into twips, while a refused value is reported on standard error.
 */
#include "values.h"

#include <cstdio>
#include <cstdlib>

bool PlxBadValue(const std::string& option, const char* value, const std::string& wanted) {
  if (value)
    std::fprintf(stderr, "plxview: %s '%s': bad value; wanted: %s\n", option.c_str(), value, wanted.c_str());
  else
    std::fprintf(stderr, "plxview: %s: no value; wanted: %s\n", option.c_str(), wanted.c_str());
  return false;
}

bool PlxParseLength(const std::string& s, DWORD* twips) {
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  // Written as a negation so that "nan" is refused along with negative numbers.
  if (end == s.c_str() || !(v >= 0)) return false;
  const std::string unit = end;
  double perUnit;
  if (unit.empty() || unit == "in") perUnit = 1440;
  else if (unit == "cm") perUnit = 1440 / 2.54;
  else if (unit == "mm") perUnit = 144 / 2.54;
  else if (unit == "pt") perUnit = 20;
  else if (unit == "tw") perUnit = 1;
  else return false;
  // Half a twip rounds to the nearest: "2cm" gives 1133.86, plus 0.5, cut to 1134.
  const double t = v * perUnit + 0.5;
  // Refuses infinity too, which the cast could not hold.
  if (t > 1e6) return false;
  *twips = DWORD(t);
  return true;
}

std::vector<std::string> PlxSplitCommas(const std::string& s) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (size_t at; (at = s.find(',', from)) != std::string::npos; from = at + 1) parts.push_back(s.substr(from, at - from));
  parts.push_back(s.substr(from));
  return parts;
}

bool PlxParseMargins(const std::string& s, DWORD twips[4]) {
  std::vector<std::string> m = PlxSplitCommas(s);
  if (m.size() != 4) return false;
  for (int k = 0; k < 4; ++k)
    if (!PlxParseLength(m[size_t(k)], &twips[k])) return false;
  return true;
}
