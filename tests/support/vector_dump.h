// Prints a run of vector items (a vector chunk, or items as a reader gave them) one line per
// item, by name: "SOVA_PEN 0 1,0 0x000000FF", "SOVO_LINE 0,0 10,10", "SOVO_TEXT 5,5 0 \"Hi\"",
// "END" at the end mark. An item shorter than its fields ends with " SHORT", one with bytes
// beyond them with " +N"; an unknown id prints as "ITEM 0x0123 N"; framing that runs past the
// data prints "CUT" and stops.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <vector.h>

std::string DumpVectorItems(const BYTE* data, size_t size);
inline std::string DumpVectorItems(const std::vector<BYTE>& items) {
  return DumpVectorItems(items.data(), items.size());
}

// The name of an item id ("SOVO_LINE"), or nullptr for an id no item has.
const char* VectorItemName(WORD id);
