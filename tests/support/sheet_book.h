// What a sheet reader sent through the recording routines, by section: names, column widths
// and headings, and each cell (kind, text, alignment, the data-cell record), with the breaks
// other than the cell breaks and the number of user records saved.
//
//   ReaderDriver d(VWGETRTNS);
//   d.Open(path, id); d.Rec().SetColumns(0, 9); d.Section(); d.ReadToEnd();
//   SheetBook b = TakeSheetBook(d.Rec());   // b.sections[0].cells[3].kind == "D"
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include <chunker.h>

#include "reader_driver.h"
#include "recording_routines.h"

struct SheetOut {
  std::string kind;  // "." empty, "T" text, "D" data, "E" error
  std::string text;
  uint16_t alignment = 0;
  uint16_t attributes = 0;
  CHCELL cell{};
};

struct SheetSection {
  std::string name;
  std::vector<uint16_t> widths;
  std::vector<std::string> headings;
  std::vector<SheetOut> cells;
  std::string Kinds() const {
    std::string k;
    for (const SheetOut& o : cells) k += o.kind;
    return k;
  }
};

struct SheetBook {
  std::vector<SheetSection> sections;
  std::string breaks;  // "BREAK SECTION;BREAK EOF;"
  int saves = 0;
};

inline SheetBook TakeSheetBook(const RecordingRoutines& rec) {
  SheetBook b;
  auto section = [&]() -> SheetSection& {
    if (b.sections.empty()) b.sections.emplace_back();
    return b.sections.back();
  };
  for (const SortnRecord& c : rec.Calls()) {
    if (c.id == SORTN_PUTSECTIONTYPE) {
      b.sections.emplace_back();
    } else if (c.id == SORTN_PUTSECTIONNAME) {
      // SECTIONNAME "the name" (plain names are logged as they are)
      size_t q0 = c.text.find('"'), q1 = c.text.rfind('"');
      section().name = q0 != std::string::npos && q1 > q0 ? c.text.substr(q0 + 1, q1 - q0 - 1) : c.text;
    } else if (c.id == SORTN_PUTCOLUMNINFO) {
      CHCOLUMNINFO info;
      std::memcpy(&info, c.data.data(), sizeof info);
      section().widths.push_back(info.width);
      section().headings.push_back(info.heading);
    } else if (c.id == SORTN_PUTDATACELL) {
      SheetOut o;
      std::memcpy(&o.cell, c.data.data(), sizeof o.cell);
      o.kind = o.cell.storage == CHST_EMPTY ? "." : o.cell.storage == CHST_ERROR ? "E" : "D";
      o.alignment = o.cell.alignment;
      o.attributes = o.cell.attributes;
      section().cells.push_back(o);
    } else if (c.id == SORTN_PUTTEXTCELL) {
      SheetOut o;
      o.kind = "T";
      o.text.assign(c.data.begin(), c.data.end());
      // "TEXTCELL <the header's 6 bytes in hex> ...": size, alignment, attributes.
      size_t at = c.text.find(' ');
      if (at != std::string::npos && c.text.size() >= at + 13) {
        o.alignment = static_cast<uint16_t>(std::stoi(c.text.substr(at + 5, 2), nullptr, 16));
        o.attributes = static_cast<uint16_t>(std::stoi(c.text.substr(at + 9, 2), nullptr, 16));
      }
      section().cells.push_back(o);
    } else if (c.id == SORTN_PUTMORETEXT) {
      if (!section().cells.empty()) section().cells.back().text.append(c.data.begin(), c.data.end());
    } else if (c.id == SORTN_PUTBREAK && c.text != "BREAK CELL") {
      b.breaks += c.text + ";";
    } else if (c.id == SORTN_USERSAVEDATA) {
      ++b.saves;
    }
  }
  return b;
}

// Opens path with a reader linked into the test, declares the first section and reads to the
// end over the band [first, last]: the open's answer in *open, the book when it is 0.
inline SheetBook ReadSheetBook(VWGETRTNSPROC getRtns, const std::string& path, int16_t formatId,
                               uint16_t first, uint16_t last, int16_t* open, uint16_t userSize = 0) {
  ReaderDriver d(getRtns);
  if (userSize) d.Rec().SetUserSize(userSize);
  *open = d.Open(path, formatId);
  if (*open != VWERR_OK) return {};
  d.Rec().SetColumns(first, last);
  d.Section();
  d.ReadToEnd();
  return TakeSheetBook(d.Rec());
}
