// A presentation of several pages that the tests share: layouts, a palette, styles, bullet
// symbols, poly-paths and text blocks that cross chunks, and charts.
#pragma once

#include <string>
#include <vector>

#include "flwbuilder.h"

// Builds the presentation that several tests read back. Records that serve the whole document
// (drawing, palette, styles, symbols, layouts) go in first; then every page repeats one round of
// path, text, shape, bar chart and pie `scale` times. Palette entries come from a multiplication
// that gives each index its own colour, as 18 gives 0x12365A, so a wrong index shows up in the
// output.
inline uint32_t FlwTestColour(int i) { return uint32_t(i) * 0x010305u; }

inline FlwFile FlwPresentation(int pages, int scale = 1) {
  FlwFile f;
  f.Drawing(100, 0, 0, 26000, 20000);
  f.Palette(120, FlwTestColour);
  f.Styles({{1, "fs=300,fc=20,bu=\\217,bz=100,bc=21,ip=200,if=100"}, {2, "fs=200,fe=33,bu=\\13,bz=80"},
            {3, "fn=Times New Roman,qm=2,bu=\\218,bz=60"}});
  f.Record(FLW_SYMBOLS).Group();
  f.Shape(FLW_SHAPE, 0, {{{0, 0}, {50, 0}, {50, 50}, {0, 50}}});
  f.GroupEnd().Record(FLW_SYMBOLSEND);
  f.Layout("Title");
  f.Shape(FLW_SHAPE, 15, {{{0, 0}, {900, 0}, {900, 700}, {0, 700}}});
  f.Layout("Basic Layout");
  f.Shape(FLW_SHAPE, 0, {{{10, 10}, {90, 10}, {90, 70}, {10, 70}}});
  for (int page = 0; page < pages; ++page) {
    f.Page("Page " + std::to_string(page + 1), uint16_t(page % 2), uint32_t(18 + page));
    for (int k = 0; k < scale; ++k) {
      // The runs of 300 and 140 points are both longer than the 128 of FLW_POINTBUF, so neither
      // fits the reader's point buffer at once.
      std::vector<FlwSubPath> subs(3);
      for (int i = 0; i < 300; ++i) subs[0].points.push_back({int16_t(i), int16_t(page + k)});
      subs[1].bezier = true;
      for (int i = 0; i < 9; ++i) subs[1].points.push_back({int16_t(-i), int16_t(i)});
      for (int i = 0; i < 140; ++i) subs[2].points.push_back({int16_t(i * 2), int16_t(-i)});
      // The value 333 needs a scale of at least 2, since round 0 passes 0; so does the 500 of the
      // text below.
      f.Path(k % 2 == 0, {5, 5}, subs, k % 3 == 1 ? 333 : 0);
      // The filler grows by 37 characters a paragraph, up to 407, and adds up to 2442, more than
      // two text windows of 1024 bytes.
      std::string text;
      for (int para = 0; para < 12; ++para)
        text += "<Level" + std::to_string(1 + para % 3) + ">Paragraph " + std::to_string(para) + " of page " +
                std::to_string(page) + std::string(size_t(para * 37), 'x') + "<=";
      f.Text(text, "n....,r.1n....x...2,r.2n....x...3,r.3", {{{0, 5000}, {9000, 5000}, {9000, 0}, {0, 0}}},
             k % 2 ? 500 : 0);
      // On page 0 this shape has no width.
      f.Shape(FLW_SHAPE, 0, {{{0, 0}, {int16_t(page), 0}, {int16_t(page), 9}, {0, 9}}});
      f.Colours(0x0102, 7);
      // Two charts: bars with a legend and axes, then a pie.
      f.Chart(2, 0, 8000, 12000, 0);
      f.Series(1, {10, 20, 30, 45});
      f.Series(2, {5, 15, 25, 35});
      f.Series(3, {1, 2, 3, 4});
      f.Axis(0, 50, 10, 5);
      f.ChartItem(1112, 2, FlwBody().Word(1));
      f.ChartItem(1095, 12, FlwBody().Word(0).Word(2).Skip(6).Word(20).Skip(6).Word(0x21));
      f.ChartItem(2136, 2, FlwBody().Dword(0x4006));
      f.TextItem(1025, {"North", "South", "West"});
      f.TextItem(1537, {"Q1", "Q2", "Q3", "Q4"});
      // Six labels for the axis from 0 to 50 in steps of 10, both ends included.
      f.TextItem(355, {"0", "10", "20", "30", "40", "50"});
      f.TextItem(512, {"Sales", "by quarter"});
      f.ChartEnd();
      f.Chart(6, 0, 8000, 12000, 0);
      f.Series(1, {1, 1, 2});
      f.Series(2, {3, 1, 2});
      f.ChartItem(89, 19, FlwBody().Skip(10).Word(1).Skip(22).Word(0));
      f.TextItem(1537, {"Red", "Green", "Blue"});
      f.ChartItem(1880, 2, FlwBody().Word(2));
      f.ChartEnd();
    }
  }
  f.End();
  return f;
}
