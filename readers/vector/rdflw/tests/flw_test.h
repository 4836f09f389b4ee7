// What rdflw's tests share: reading a built file through the routine table and compact views
// of the log.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fileid.h>
#include <vector.h>

#include "rdflw.h"

#include "flwbuilder.h"
#include "reader_driver.h"
#include "test_env.h"
#include "vector_log.h"

// The palette and header the first section declares, and every item and break the reads send
// (section declarations of later pages left out).
struct Section {
  std::string header;
  std::vector<std::string> palette;
  std::vector<std::string> items;
};

template <class T>
std::string Hex(const T& record) {
  std::string s = "VECTORHEADER ";
  const auto* b = reinterpret_cast<const unsigned char*>(&record);
  for (size_t i = 0; i < sizeof record; ++i) {
    char h[3];
    std::snprintf(h, sizeof h, "%02X", b[i]);
    s += h;
  }
  return s;
}

class FlwTest : public ::testing::Test {
 protected:
  Section Read(const FlwFile& f, bool = false) {
    Section s;
    ReaderDriver r(VWGETRTNS);
    EXPECT_EQ(r.Open(f.WriteFile(dir_.path(), "A.PRS"), FIID_FREELANCE), VWERR_OK);
    r.Section();
    for (const std::string& l : VectorLog(r.Rec())) {
      if (l.rfind("VECTORHEADER", 0) == 0) s.header = l;
      if (l.rfind("PALETTE", 0) == 0) s.palette.push_back(l);
    }
    r.Rec().Clear();
    EXPECT_GT(r.ReadToEnd(), 0);
    for (const std::string& l : VectorLog(r.Rec())) {
      static const char* const kSkip[] = {"SECTIONTYPE", "SECTIONNAME", "STARTPALETTE", "PALETTE", "ENDPALETTE",
                                          "VECTORHEADER"};
      bool skip = false;
      for (const char* k : kSkip) skip = skip || l.rfind(k, 0) == 0;
      if (!skip) s.items.push_back(l);
    }
    return s;
  }
  ScopedTempDir dir_;
};

// Point lists and breaks only: "BEGINPOINTS type count", "POINTS n" ...
inline std::string Shape(const RecordingRoutines& rec) {
  std::string out;
  const auto add = [&](const std::string& s) { out += (out.empty() ? "" : " | ") + s; };
  for (const SortnRecord& c : rec.Calls()) {
    if (c.text == "BREAK VECTORGROUP") add("BREAK");
    if (c.id != SORTN_VECTOROBJECT) continue;
    const int id = std::atoi(c.text.c_str() + c.text.find(' ') + 1);
    if (id == SOVO_BEGINPOINTS && c.data.size() >= 4)
      add("BEGINPOINTS " + std::to_string(c.data[0] | c.data[1] << 8) + " " + std::to_string(c.data[2] | c.data[3] << 8));
    if (id == SOVO_POINTS) add("POINTS " + std::to_string(c.data.size() / 4));
    if (id == SOVO_ENDPOINTS) add("ENDPOINTS");
    if (id == SOVO_BEGINPATH) add("BEGINPATH");
    if (id == SOVO_ENDPATH) add("ENDPATH");
    if (id == SOVO_DRAWPATH) add("DRAWPATH");
  }
  return out;
}

// The points of every SOVO_POINTS item.
inline std::string Points(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& l : items)
    if (l.rfind("SOVO_POINTS ", 0) == 0) out += (out.empty() ? "" : " | ") + l.substr(12);
  return out;
}

// The lines that begin with one of the prefixes.
inline std::vector<std::string> Only(const std::vector<std::string>& items, std::initializer_list<const char*> keys) {
  std::vector<std::string> out;
  for (const std::string& l : items)
    for (const char* k : keys)
      if (l.rfind(k, 0) == 0) {
        out.push_back(l);
        break;
      }
  return out;
}
