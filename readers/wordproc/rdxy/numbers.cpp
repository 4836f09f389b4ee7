// Unit conversions of the number lists.
#include <algorithm>
#include <cstring>

#include "rdxy.h"

namespace {

// Converts a number with an optional unit into tenths or 1/144ths of an inch through a table of
// integer fractions, one pair for each target.
struct Unit {
  char name[3];
  int32_t num[2];
  int32_t den[2];
};
// Target 0 tenths of an inch, target 1 1/144 inch.
const Unit kUnits[] = {{"IN", {10, 144}, {1, 1}},       {"DI", {1, 72}, {1, 5}},
                       {"PI", {5, 24}, {3, 1}},         {"CM", {500, 7200}, {127, 127}},
                       {"MM", {50, 720}, {127, 127}},   {"CI", {222, 15984}, {125, 625}},
                       {"DD", {37, 552}, {250, 259}},   {"LI", {5, 24}, {3, 1}},
                       {"PT", {5, 2}, {36, 1}}};

const Unit* Find(const char* unit) {
  for (const Unit& u : kUnits) {
    if (std::strcmp(u.name, unit) == 0) return &u;
  }
  return nullptr;
}

int32_t Clamp(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

bool XyIsUnit(const char* unit) { return Find(unit) != nullptr; }

int32_t XyConvert(const XYVALUE& v, XyTarget target, int32_t multiplier) {
  // Names match exactly, in capitals. An unknown unit, such as a tab letter, returns the whole
  // part unscaled.
  if (v.unit[0]) {
    const Unit* u = Find(v.unit);
    if (!u) return v.n;
    int64_t num = u->num[target], den = u->den[target];
    // Both parts truncate separately: 2.54 CM in tenths is 7 + 2 = 9.
    return Clamp(int64_t(v.n) * num / den + (int64_t(v.f) * num / den) / 100);
  }
  // With multiplier 120, 1.5 gives 120 + 60 = 180.
  if (multiplier) return Clamp(int64_t(v.n) * multiplier + int64_t(v.f) * multiplier / 100);
  return v.n;
}
