// Sheets as grids of shown texts, for comparing our cells with another program's, cell by cell at
// grid positions: our plain text (each row a line, each cell after a TAB), a CSV, or an HTML
// table. Two texts match when they are the same, or show the same number to the precision the
// coarser of the two shows, or the same day.
#pragma once

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using SheetGrid = std::vector<std::vector<std::string>>;

inline std::string GridTrim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n\xA0");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r\n\xA0");
  return s.substr(a, b - a + 1);
}

// Our `plxview text` of a sheet: a line per row, its cells separated by TABs.
inline SheetGrid GridFromText(const std::string& text) {
  SheetGrid g;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> row;
    size_t p = 0;
    for (;;) {
      size_t t = line.find('\t', p);
      row.push_back(line.substr(p, t == std::string::npos ? std::string::npos : t - p));
      if (t == std::string::npos) break;
      p = t + 1;
    }
    g.push_back(row);
    at = end + 1;
  }
  return g;
}

// A CSV with '"' quoting and ',' between fields.
inline SheetGrid GridFromCsv(const std::string& csv) {
  SheetGrid g(1);
  std::string field;
  bool quoted = false;
  for (size_t i = 0; i < csv.size(); ++i) {
    char c = csv[i];
    if (quoted) {
      if (c == '"' && i + 1 < csv.size() && csv[i + 1] == '"') field += '"', ++i;
      else if (c == '"') quoted = false;
      else field += c;
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      g.back().push_back(field), field.clear();
    } else if (c == '\n') {
      g.back().push_back(field), field.clear();
      g.emplace_back();
    } else if (c != '\r') {
      field += c;
    }
  }
  if (!field.empty() || !g.back().empty()) g.back().push_back(field);
  if (g.back().empty()) g.pop_back();
  return g;
}

// The rows and cells of the first HTML table (tags inside a cell dropped, a few entities read).
inline SheetGrid GridFromHtml(const std::string& html) {
  SheetGrid g;
  size_t at = 0;
  for (;;) {
    size_t tr = html.find("<tr", at);
    if (tr == std::string::npos) break;
    size_t trEnd = html.find("</tr>", tr);
    if (trEnd == std::string::npos) trEnd = html.size();
    std::vector<std::string> row;
    for (size_t td = html.find("<td", tr); td != std::string::npos && td < trEnd; td = html.find("<td", td + 1)) {
      size_t open = html.find('>', td);
      size_t close = html.find("</td>", open);
      if (open == std::string::npos || close == std::string::npos) break;
      std::string cell, raw = html.substr(open + 1, close - open - 1);
      bool tag = false;
      for (char c : raw) {
        if (c == '<') tag = true;
        else if (c == '>') tag = false;
        // White space runs are one blank, as HTML shows them.
        else if (!tag && (c == '\n' || c == '\t' || c == '\r' || c == ' ')) {
          if (cell.empty() || cell.back() != ' ') cell += ' ';
        } else if (!tag) {
          cell += c;
        }
      }
      for (auto [from, to] : {std::pair<const char*, const char*>{"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"},
                              {"&quot;", "\""}, {"&#39;", "'"}, {"&nbsp;", " "}}) {
        for (size_t p = cell.find(from); p != std::string::npos; p = cell.find(from, p + 1))
          cell.replace(p, std::string(from).size(), to);
      }
      row.push_back(cell);
    }
    g.push_back(row);
    at = trEnd;
  }
  return g;
}

inline std::string GridAt(const SheetGrid& g, size_t r, size_t c) {
  return r < g.size() && c < g[r].size() ? GridTrim(g[r][c]) : "";
}

struct ShownNumber {
  double value;
  double precision;  // half a unit of the last digit shown
};

// A number as shown: sign, '$', thousands separators, parentheses for negatives, '%', E notation.
inline std::optional<ShownNumber> ParseShownNumber(std::string s) {
  s = GridTrim(s);
  bool negative = false, percent = false;
  if (s.size() > 2 && s.front() == '(' && s.back() == ')') negative = true, s = GridTrim(s.substr(1, s.size() - 2));
  if (!s.empty() && s[0] == '-') negative = !negative, s.erase(0, 1);
  if (!s.empty() && s[0] == '$') s.erase(0, 1);
  if (!s.empty() && s.back() == '%') percent = true, s.pop_back();
  std::string digits;
  for (char c : s)
    if (c != ',') digits += c;
  if (digits.empty() || digits.find_first_not_of("0123456789.Ee+-") != std::string::npos) return std::nullopt;
  if (!std::isdigit(static_cast<unsigned char>(digits[0])) && digits[0] != '.') return std::nullopt;
  char* end = nullptr;
  double v = std::strtod(digits.c_str(), &end);
  if (!end || *end) return std::nullopt;
  size_t e = digits.find_first_of("Ee");
  std::string mantissa = digits.substr(0, e);
  size_t point = mantissa.find('.');
  int decimals = point == std::string::npos ? 0 : int(mantissa.size() - point - 1);
  double unit = std::pow(10.0, -decimals) / 2;
  if (e != std::string::npos) unit *= std::pow(10.0, std::atoi(digits.c_str() + e + 1));
  if (percent) v /= 100, unit /= 100;
  return ShownNumber{negative ? -v : v, unit};
}

struct ShownDay {
  int year = -1, month = -1, day = -1;
};

// A date as shown: m/d/yy (or / - . between the parts, or a month name), year 2 or 4 digits.
inline std::optional<ShownDay> ParseShownDay(const std::string& text) {
  static const char* const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                        "jul", "aug", "sep", "oct", "nov", "dec"};
  std::vector<std::string> parts;
  std::string part;
  for (char c : GridTrim(text) + " ") {
    if (c == '/' || c == '-' || c == '.' || c == ' ' || c == ',') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
  ShownDay d;
  std::vector<int> numbers;
  for (const std::string& p : parts) {
    if (p.find_first_not_of("0123456789") == std::string::npos) {
      numbers.push_back(std::atoi(p.c_str()));
      continue;
    }
    for (int m = 0; m < 12; ++m)
      if (p.compare(0, 3, kMonths[m]) == 0) d.month = m + 1;
    if (d.month < 0) return std::nullopt;
  }
  auto year = [](int y) { return y < 100 ? (y < 30 ? 2000 + y : 1900 + y) : y; };
  if (d.month < 0) {
    if (numbers.size() != 3) return std::nullopt;
    d.month = numbers[0], d.day = numbers[1], d.year = year(numbers[2]);
  } else if (numbers.size() == 2) {
    d.day = numbers[0], d.year = year(numbers[1]);
  } else if (numbers.size() == 1) {
    (numbers[0] > 31 ? d.year : d.day) = numbers[0] > 31 ? year(numbers[0]) : numbers[0];
  }
  if (d.month < 1 || d.month > 12) return std::nullopt;
  return d;
}

// Whether two shown texts of one cell agree (see the file's head).
inline bool SameShown(const std::string& a, const std::string& b) {
  std::string x = GridTrim(a), y = GridTrim(b);
  if (x == y) return true;
  auto n = ParseShownNumber(x), m = ParseShownNumber(y);
  if (n && m) {
    double tolerance = std::max(n->precision, m->precision) * 1.0001 + 1e-12 * std::fabs(n->value);
    return std::fabs(n->value - m->value) <= tolerance;
  }
  auto d = ParseShownDay(x), e = ParseShownDay(y);
  if (d && e) {
    auto same = [](int p, int q) { return p < 0 || q < 0 || p == q; };
    return same(d->year, e->year) && same(d->month, e->month) && same(d->day, e->day);
  }
  return false;
}

struct GridComparison {
  int cells = 0;    // cells that are not empty on either side
  int matched = 0;
  int excused = 0;  // disagreements the caller's rule accepts
  std::vector<std::string> misses;  // "R3C2: 'ours' | 'theirs'", the first few
};

// Every cell not empty on either side, compared at its grid position. `excuse` (ours, theirs),
// when given, names disagreements that are known and accepted; they are counted apart.
inline GridComparison CompareGrids(const SheetGrid& ours, const SheetGrid& theirs,
                                   bool (*excuse)(const std::string&, const std::string&) = nullptr) {
  GridComparison r;
  size_t rows = std::max(ours.size(), theirs.size());
  for (size_t i = 0; i < rows; ++i) {
    size_t cols = std::max(i < ours.size() ? ours[i].size() : 0, i < theirs.size() ? theirs[i].size() : 0);
    for (size_t j = 0; j < cols; ++j) {
      std::string a = GridAt(ours, i, j), b = GridAt(theirs, i, j);
      if (a.empty() && b.empty()) continue;
      r.cells++;
      if (SameShown(a, b)) {
        r.matched++;
      } else if (excuse && excuse(a, b)) {
        r.excused++;
      } else if (r.misses.size() < 12) {
        r.misses.push_back("R" + std::to_string(i + 1) + "C" + std::to_string(j + 1) + ": '" + a + "' | '" + b + "'");
      }
    }
  }
  return r;
}
