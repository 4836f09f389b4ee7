/*
 * Walks the recorded calls in order and gives one line for each, passing objects and attributes
 * through the item dumper and copying the text of the others.
 */
#include "vector_log.h"

#include <cstdlib>

#include "vector_builder.h"
#include "vector_dump.h"

std::vector<std::string> VectorLog(const RecordingRoutines& rec) {
  std::vector<std::string> out;
  for (const SortnRecord& c : rec.Calls()) {
    if (c.id != SORTN_VECTOROBJECT && c.id != SORTN_VECTORATTR) {
      out.push_back(c.text);
      continue;
    }
    // "VOBJECT <id> <hex>": the id from the log line, the data from the record.
    const size_t space = c.text.find(' ');
    const WORD id = static_cast<WORD>(std::strtoul(c.text.c_str() + space + 1, nullptr, 10));
    // The record holds only the item's data, so its id and length are put back in front to give
    // the dumper complete framing.
    std::string line = DumpVectorItems(VectorItems().Item(id, c.data.data(), c.data.size()).End().bytes());
    // Keeps the item's line and drops the "END" line after it.
    line.erase(line.find('\n'));
    out.push_back(line);
  }
  return out;
}

std::string VectorLogJoined(const RecordingRoutines& rec, const char* separator) {
  std::string s;
  for (const std::string& l : VectorLog(rec)) {
    if (!s.empty()) s += separator;
    s += l;
  }
  return s;
}
