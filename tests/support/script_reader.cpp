/*
 * Writes event scripts line by line and generates random ones from a seed. RandomScript hands its
 * seed to a Gen, whose methods draw from one shared random engine and append to one ScriptWriter.
 * RandomSheetScript has its own engine and, beside the script, records the cells a reader should
 * produce. With the same standard library, equal seeds and options give equal scripts, but adding,
 * removing or reordering a draw changes what follows it.
 */
#include "script_reader.h"

#include <algorithm>
#include <cstdio>
#include <random>

// Nothing is escaped, so a line break inside the argument would start another event.
ScriptWriter& ScriptWriter::Line(const std::string& line) {
  text_ += line;
  text_ += '\n';
  return *this;
}

ScriptWriter& ScriptWriter::Charset(int charset) { return Line("charset " + std::to_string(charset)); }

// Adds only the text event; the caller sends the para event. After 26 characters the letters start
// over, so 28 end in "zab".
ScriptWriter& ScriptWriter::LongText(size_t n) {
  std::string t;
  for (size_t i = 0; i < n; i++) t += static_cast<char>('a' + i % 26);
  return Text(t);
}

// Returns an empty path if the file cannot be opened.
std::string ScriptWriter::WriteTo(const std::string& dir, const std::string& name) const {
  std::string path = dir + "/" + name;
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return {};
  fwrite(text_.data(), 1, text_.size(), f);
  fclose(f);
  return path;
}

namespace {

// Meant for one script each: Make appends to w_ without clearing it, so a second call would write
// on after the eof event.
class Gen {
 public:
  Gen(uint32_t seed, const RandomScriptOptions& o) : rng_(seed), o_(o) {}
  // Both bounds are included, so Chance(30) holds for 1 to 30 out of 1 to 100.
  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool Chance(int percent) { return Int(1, 100) <= percent; }

  // A choice whose option is off, or a graphic that fails its 30 percent chance, falls through to
  // the plain "chars xyz" event.
  void Inline() {
    int k = Int(0, 9);
    if (k == 0) w_.Line("attr " + std::to_string(Int(2, 14)) + " " + std::to_string(Int(0, 1)));
    else if (k == 1) w_.Line("height " + std::to_string(Int(16, 48)));
    else if (k == 2 && o_.fonts) w_.Line("fontname " + std::to_string(Int(1, 7)) + " Face" + std::to_string(Int(0, 5)));
    else if (k == 3 && o_.fonts) w_.Line("fontid " + std::to_string(Int(1, 3)));
    else if (k == 4) w_.Line(Chance(50) ? "tag " + std::to_string(Int(1, 99)) : "endtag");
    else if (k == 5) w_.Line("special " + std::to_string(Int(1, 11)) + " " + std::to_string(Int(0, 1)));
    else if (k == 6) w_.Line("charx " + std::to_string(Int(32, 255)) + " " + std::to_string(Int(0, 5)));
    else if (k == 7 && o_.graphics && Chance(30)) w_.Line("graphic 1500");
    else if (k == 8) w_.Line("char " + std::to_string(Chance(20) ? 255 : Int(32, 300)));
    else w_.Line("chars xyz");
  }

  void Property() {
    int k = Int(0, 4);
    if (k == 0) w_.Line("align " + std::to_string(Int(1, 4)));
    else if (k == 1) w_.Line("indents " + std::to_string(Int(0, 1440)) + " " + std::to_string(Int(0, 720)) + " " + std::to_string(Int(-360, 360)));
    else if (k == 2) w_.Line("spacing 1 " + std::to_string(Int(0, 480)) + " " + std::to_string(Int(0, 240)) + " " + std::to_string(Int(0, 240)));
    else if (k == 3) w_.Line("margins " + std::to_string(Int(0, 1440)) + " " + std::to_string(Int(8000, 12000)));
    else {
      w_.Line("tabs");
      // One list in five has 21 to 30 stops, the others at most 6. Positions rise in steps of 360,
      // so 30 stops end at 10800.
      int n = Chance(20) ? Int(21, 30) : Int(0, 6);
      for (int i = 0; i < n; i++) w_.Line("tab " + std::to_string(Int(1, 4)) + " 46 0 " + std::to_string(360 * (i + 1)));
      w_.Line("endtabs");
    }
  }

  void Paragraph(int budget) {
    int left = Int(0, Chance(15) ? o_.maxParagraph : 300);
    // The budget matters when maxParagraph is below 300, since the usual draw goes up to 300. A
    // length of 0 leaves an empty paragraph.
    left = std::min(left, budget);
    while (left > 0) {
      if (Chance(10)) Property();
      if (Chance(25)) Inline();
      if (o_.subdocs && Chance(3)) Subdoc();
      // At least 1 while left is positive, so the loop ends.
      int n = std::min(left, Int(1, 400));
      std::string t;
      for (int i = 0; i < n; i++) t += static_cast<char>('A' + Int(0, 57));
      w_.Text(t);
      left -= n;
    }
    // Sends a property after the last text but before the paragraph closes.
    if (Chance(10)) Property();
    w_.Para();
  }

  void Table() {
    w_.Line("tbegin");
    int rows = Int(1, 6), cells = Int(1, 5);
    for (int r = 0; r < rows; r++) {
      // The cell count given here must match the cellfmt lines and the cells that follow.
      w_.Line("rowfmt 0 0 0 108 1 " + std::to_string(cells));
      for (int c = 0; c < cells; c++) w_.Line("cellfmt " + std::to_string(1440 + c));
      for (int c = 0; c < cells; c++) {
        if (Chance(30)) Property();
        std::string t;
        int n = Chance(10) ? Int(500, 2500) : Int(0, 60);
        for (int i = 0; i < n; i++) t += static_cast<char>('a' + Int(0, 25));
        // An empty draw becomes "-", so each cell has some text.
        w_.Text(t.empty() ? "-" : t);
        if (Chance(20)) w_.Para();
        w_.Line("cell");
      }
      w_.Line("row");
    }
    w_.Line("tend");
    w_.Para();
  }

  void Subdoc() {
    w_.Line("subdoc");
    w_.Text("note text");
    w_.Para();
    if (Chance(30)) {
      w_.Line("subdoc");
      w_.Text("nested");
      w_.Line("endsub");
    }
    w_.Line("endsub");
  }

  // Used at the start and again after each section event. The font numbers 1 to 3 are those that
  // Inline's fontid picks from.
  void Declarations() {
    w_.Line("type 0");
    if (Chance(50)) w_.Line("name Random section " + std::to_string(Int(1, 99)));
    if (o_.fonts) {
      w_.Line("fonttable");
      for (int i = 1; i <= 3; i++) w_.Line("font " + std::to_string(i) + " " + std::to_string(i + 1) + " Table face " + std::to_string(i));
      w_.Line("endfonttable");
    }
  }

  std::string Make() {
    w_.Charset(Chance(50) ? 3 : 1);
    Declarations();
    for (int p = 0; p < o_.paragraphs; p++) {
      // An option that is off passes its share on: without tables, 0 to 14 gives a sub-document
      // instead of 10 to 14. A section uses up one of the counted paragraphs.
      int k = Int(0, 99);
      if (o_.tables && k < 10) Table();
      else if (o_.subdocs && k < 15) Subdoc();
      else if (o_.sections && k < 18) {
        w_.Line("section");
        Declarations();
      } else Paragraph(o_.maxParagraph);
    }
    w_.Eof();
    return w_.str();
  }

 private:
  std::mt19937 rng_;
  RandomScriptOptions o_;
  ScriptWriter w_;
};

}  // namespace

std::string RandomScript(uint32_t seed, const RandomScriptOptions& options) {
  return Gen(seed, options).Make();
}

// cells may be null; otherwise entries are added to the map without clearing it first.
std::string RandomSheetScript(uint32_t seed, int columns, int rows,
                              std::map<std::pair<uint32_t, uint32_t>, std::string>* cells) {
  std::mt19937 rng(seed);
  auto in = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  ScriptWriter w;
  w.Line("type 1").Line("cellinfo");
  for (int c = 0; c < columns; c++) w.Line("colinfo 9 H" + std::to_string(c));
  for (int r = 0; r < rows; r++) {
    std::string row = "srow";
    // At most one long text a row, so that every row fits a chunk of its own whole.
    bool longGiven = false;
    // Whole rows without content now and then.
    bool blank = in(0, 9) == 0;
    for (int c = 0; c < columns; c++) {
      int k = blank ? 0 : in(0, 9);
      std::string text;
      if (k <= 2) {
        // These three forms leave no entry in *cells.
        row += k == 0 ? " -" : k == 1 ? " x" : " d:9:00";
      } else if (k <= 5) {
        char hex[16];
        snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(rng()));
        row += std::string(" d:4:") + hex;
        // The script gives four bytes, but ReadSheetCells prints ten, hence the 12 zero digits
        // after the 8 random ones.
        if (cells) (*cells)[{r, c}] = std::string("d:4:") + hex + "000000000000";
      } else {
        int pieces = in(1, 3);
        std::string form;
        for (int p = 0; p < pieces; p++) {
          bool isLong = !longGiven && in(0, 9) == 0;
          longGiven = longGiven || isLong;
          int n = isLong ? in(100, 2000) : in(0, 12);
          std::string piece;
          for (int i = 0; i < n; i++) piece += static_cast<char>('a' + in(0, 25));
          // The script keeps the piece breaks while the expected text joins them: "ab" and "cd"
          // give form "ab|cd" and text "abcd".
          form += (p ? "|" : "") + piece;
          text += piece;
        }
        row += " t:" + form;
        if (cells) (*cells)[{r, c}] = "t:" + text;
      }
    }
    w.Line(row);
  }
  w.Eof();
  return w.str();
}
