// Writes the builder-made spreadsheet files the sheet benchmarks time:
//   sheet_files DIR ROWS COLUMNS   ->  DIR/s.wk1 DIR/s.xls (BIFF4) DIR/s.wk3 DIR/s.wb1 DIR/s.fcs
//                                      DIR/s.pln
// Each cell alternates a number and a short label, so every reader walks the same grid.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fcsbuilder.h"
#include "pplbuilder.h"
#include "qpwbuilder.h"
#include "wk3builder.h"
#include "wksbuilder.h"
#include "xlbuilder.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: sheet_files DIR ROWS COLUMNS\n");
    return 2;
  }
  std::string dir = argv[1];
  int rows = std::atoi(argv[2]), columns = std::atoi(argv[3]);
  if (rows < 1 || rows > 65000 || columns < 1 || columns > 200) return 2;
  WksFile wk1;
  wk1.Range(0, 0, uint16_t(columns - 1), uint16_t(rows - 1));
  XlFile xl(4);
  xl.Dimensions(0, uint16_t(rows), 0, uint16_t(columns));
  Wk3File wk3(0, uint8_t(columns - 1), uint16_t(rows - 1));
  QpwFile qpw;
  qpw.BeginSheet(0).Dimension(0, 0, uint16_t(columns - 1), uint16_t(rows - 1));
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      std::string label = "r" + std::to_string(r) + "c" + std::to_string(c);
      double v = r * 1.25 + c;
      if ((r + c) % 2) {
        wk1.Label(uint16_t(c), uint16_t(r), label);
        xl.Label(uint16_t(r), uint16_t(c), label);
        wk3.Label(0, uint16_t(r), uint8_t(c), label);
      } else {
        wk1.Number(uint16_t(c), uint16_t(r), v);
        xl.Number(uint16_t(r), uint16_t(c), v);
        wk3.Number(0, uint16_t(r), uint8_t(c), v);
      }
    }
  }
  // Quattro Pro for Windows keeps its cells column by column.
  for (int c = 0; c < columns; ++c)
    for (int r = 0; r < rows; ++r) {
      if ((r + c) % 2) qpw.Label(uint8_t(c), uint16_t(r), "r" + std::to_string(r) + "c" + std::to_string(c));
      else qpw.Number(uint8_t(c), uint16_t(r), r * 1.25 + c);
    }
  qpw.EndSheet();
  // First Choice: numbers in every column after the first, pool texts in the first.
  FcsFile fcs{static_cast<uint16_t>(columns), static_cast<uint16_t>(rows)};
  for (int r = 1; r <= rows; ++r) {
    fcs.Text(1, uint16_t(r), "r" + std::to_string(r));
    for (int c = 2; c <= columns; ++c) fcs.Number(uint16_t(c), uint16_t(r), r * 1.25 + c);
  }
  fcs.WriteFile(dir, "s.fcs");
  // PFS: Plan: row titles, then the cells column by column.
  PplFile ppl;
  for (int c = 1; c < columns; ++c) ppl.Column(static_cast<uint8_t>(c), 0, "c" + std::to_string(c));
  for (int r = 1; r <= rows; ++r) ppl.RowTitle(static_cast<uint16_t>(r), "r" + std::to_string(r));
  for (int c = 1; c < columns; ++c)
    for (int r = 1; r <= rows; ++r) ppl.Number(static_cast<uint8_t>(c), static_cast<uint16_t>(r), 0, r * 1.25 + c);
  ppl.WriteFile(dir, "s.pln");
  wk1.WriteFile(dir, "s.wk1");
  xl.WriteFile(dir, "s.xls");
  wk3.WriteFile(dir, "s.wk3");
  qpw.WriteFile(dir, "s.wb1");
  return 0;
}
