// Spreadsheet sections: bands, chunks measured and built on first fetch, cells and their text.
#include <algorithm>

#include "fixture.h"
#include "restart_equivalence.h"
#include "script_cells.h"

namespace {

// Columns(2) gives "type 1", "cellinfo", "colinfo 10 C0" and "colinfo 10 C1". It must stand before
// the content lines, because the reader's Section plays declarations only until the first other
// event.
std::string Columns(int n) {
  std::string s = "type 1\ncellinfo\n";
  for (int i = 0; i < n; i++) s += "colinfo 10 C" + std::to_string(i) + "\n";
  return s;
}

// What ReadSheetCells gives for a generated cell form ("" for none).
std::string Expected(const std::string& form) {
  if (form == "-" || form == "x") return "";
  if (form.rfind("t:", 0) == 0) {
    std::string t = form.substr(2);
    // The pieces of a text cell arrive as one text, so the bars go: "t:ab|cde|f" becomes
    // "t:abcdef".
    t.erase(std::remove(t.begin(), t.end(), '|'), t.end());
    return "t:" + t;
  }
  size_t colon = form.find(':', 2);
  std::string hex = form.substr(colon + 1);
  // The reader clears the cell before it copies the value in, so a short value reads back with
  // zeros behind it: "d:4:0102" becomes "d:4:" and 0102 followed by sixteen zeros.
  hex.resize(20, '0');
  return "d:" + form.substr(2, colon - 2) + ":" + hex;
}

// Chunks further down the sheet repeat the same column range, so each range is kept once and then
// sorted. The caller reads the whole section first, since only chunks up to lastChunk are seen.
std::vector<std::pair<int, int>> Bands(ReaderHost& host, int section) {
  std::vector<std::pair<int, int>> bands;
  CHSECTIONINFO s = host.Section(section);
  for (int c = 0; c <= s.lastChunk; c++) {
    CHCHUNKENTRY e = host.Entry(section, c);
    std::pair<int, int> b{e.u.sheet.firstCol, e.u.sheet.lastCol};
    if (std::find(bands.begin(), bands.end(), b) == bands.end()) bands.push_back(b);
  }
  std::sort(bands.begin(), bands.end());
  return bands;
}

TEST(ChunkerSheet, BandsOfTheColumns) {
  // A band holds at most 24 columns. Where a full band would leave a narrow rest, the last two
  // bands share the columns instead: 30 gives 16 and 14 rather than 24 and 6, and 50 gives 24,
  // then the other 26 as 14 and 12. A rest of 12, as with 60, stands alone.
  struct Case {
    int columns;
    std::vector<std::pair<int, int>> bands;
  } cases[] = {
      {30, {{0, 15}, {16, 29}}},
      {24, {{0, 23}}},
      {48, {{0, 23}, {24, 47}}},
      {60, {{0, 23}, {24, 47}, {48, 59}}},
      {50, {{0, 23}, {24, 37}, {38, 49}}},
  };
  for (const Case& c : cases) {
    ScriptDoc doc(Columns(c.columns) + "gensheet 400 " + std::to_string(c.columns) + "\neof");
    doc->ReadAll();
    EXPECT_EQ(Bands(doc.host(), 0), c.bands) << c.columns << " columns";
  }
}

TEST(ChunkerSheet, WideSheetsAreMeasuredThenBuiltOnFirstFetch) {
  // Random widths and lengths: every chunk equals its rebuild and the chunks hold exactly the
  // script's cells, each once.
  for (int columns : {25, 30, 41, 60, 100}) {
    for (int rows : {1, 9, 250, 1200}) {
      ScriptDoc doc(Columns(columns) + "gensheet " + std::to_string(rows) + " " + std::to_string(columns) + "\neof");
      RestartReport r = CheckRestartEquivalence(doc.host());
      for (auto& m : r.mismatches) ADD_FAILURE() << columns << "x" << rows << ": " << m;
      SheetContent got = ReadSheetCells(doc.host(), 0);
      for (auto& p : got.problems) ADD_FAILURE() << columns << "x" << rows << ": " << p;
      size_t expected = 0;
      for (int row = 0; row < rows; row++) {
        for (int col = 0; col < columns; col++) {
          std::string want = Expected(GeneratedCell(row, col, columns));
          auto it = got.cells.find({row, col});
          // A cell missing from the map counts as "", which is also what Expected gives for an
          // empty cell, so one comparison covers both.
          std::string have = it == got.cells.end() ? "" : it->second;
          if (!want.empty()) expected++;
          if (have != want) ADD_FAILURE() << columns << "x" << rows << " cell " << row << "," << col << ": " << have;
        }
      }
      // The loop looks only at positions inside the sheet; the count also catches cells stored
      // outside it.
      EXPECT_EQ(got.cells.size(), expected);
      CHSECTIONINFO s = doc->Section(0);
      EXPECT_TRUE(s.flags & CHSF_COMPLETE);
      EXPECT_EQ(s.completeChunks, s.lastChunk + 1);
    }
  }
}

TEST(ChunkerSheet, OneBandBuildsEveryChunkWhileReadingAhead) {
  ScriptDoc doc(Columns(24) + "gensheet 600 24\neof");
  int steps = doc->ReadAll();
  CHSECTIONINFO s = doc->Section(0);
  // Several chunks are needed for the step count below to mean anything.
  EXPECT_GT(s.lastChunk, 2);
  EXPECT_EQ(steps, s.lastChunk + 1);  // one step per chunk, each built as it is read
  RestartReport r = CheckRestartEquivalence(doc.host());
  EXPECT_TRUE(r.mismatches.empty());
}

TEST(ChunkerSheet, ASheetWithoutCellsDropsItsOnlyChunk) {
  for (int columns : {5, 30}) {
    std::string rows;
    // The row names five cells; with 30 columns the reader sends the others as empty cells too, so
    // both the narrow and the wide sheet stay without content.
    for (int i = 0; i < 40; i++) rows += "srow - - - - -\n";
    ScriptDoc doc(Columns(columns) + rows + "eof");
    int16_t section = -1, fresh = -1;
    // The step still reports its new section, the next one that the input is over.
    EXPECT_EQ(doc->Step(&section, &fresh), 1);
    EXPECT_EQ(fresh, 1);
    EXPECT_EQ(doc->Step(), 0);
    CHSECTIONINFO s = doc->Section(0);
    EXPECT_EQ(s.completeChunks, 0);
    // The mask picks out three flags: complete and empty must be set, and CHSF_LASTDROPPED must be
    // clear even though the only chunk went.
    EXPECT_EQ(s.flags & (CHSF_COMPLETE | CHSF_EMPTY | CHSF_LASTDROPPED), CHSF_COMPLETE | CHSF_EMPTY);
  }
}

TEST(ChunkerSheet, CellRecordsAndSlots) {
  // An empty cell takes only a slot; a text cell in three pieces one record; a missing cell an
  // empty slot too.
  ScriptDoc doc(Columns(4) + "srow - t:ab|cde|f x d:4:0102\neof");
  doc->ReadAll();
  std::vector<BYTE> c = doc->Chunk(0, 0);
  // The fixed offsets below need a whole chunk. Slots are words that run down from its end, column
  // 0 at 4094 and column 3 at 4088; each holds 0x8000 for an empty cell or else the offset of its
  // record. The text record has its length at 8 and its six bytes from 10 to 15, so the data
  // record starts at 16, with its value bytes from 34.
  ASSERT_EQ(c.size(), size_t{CH_CHUNKSIZE});
  EXPECT_EQ(LeWord(c, 4094), 0x8000);
  EXPECT_EQ(LeWord(c, 4092), 0);
  EXPECT_EQ(LeWord(c, 4090), 0x8000);
  EXPECT_EQ(LeWord(c, 4088), 16);
  EXPECT_EQ(LeWord(c, 0), CHCELL_TEXT);
  EXPECT_EQ(LeWord(c, 8), 6);
  EXPECT_EQ(std::string(c.begin() + 10, c.begin() + 16), "abcdef");
  EXPECT_EQ(LeWord(c, 16), CHCELL_DATA);
  EXPECT_EQ(LeWord(c, 18), sizeof(CHCELL));
  EXPECT_EQ(LeWord(c, 20), CHST_DOUBLE);
  EXPECT_EQ(c[34], 1);
  EXPECT_EQ(c[35], 2);
}

TEST(ChunkerSheet, TextThroughTheTableKeepsFfAndMarksUnmapped) {
  // Macintosh 0xD8 is ANSI 0xFF, 0xAD (not equal) has no ANSI form.
  ScriptDoc doc("charset 2\n" + Columns(1) + "srow t:a\\xd8\\xadb\neof");
  doc->ReadAll();
  std::vector<BYTE> c = doc->Chunk(0, 0);
  // 0xFF is a proper result of the mapping here and must not be taken for a missing one; only the
  // unmapped byte turns into a question mark.
  EXPECT_EQ(std::vector<BYTE>(c.begin() + 10, c.begin() + 14), (std::vector<BYTE>{'a', 0xFF, '?', 'b'}));
}

TEST(ChunkerSheet, ARowLargerThanAChunkIsCutNotReadForEver) {
  std::string big(1500, 'q');
  std::string row = "srow";
  for (int i = 0; i < 6; i++) row += " t:" + big;
  std::string rows;
  for (int i = 0; i < 3; i++) rows += row + "\n";
  for (int columns : {6, 30}) {
    ScriptDoc doc(Columns(columns) + rows + "eof");
    // A result below the limit of 100 shows that reading came to an end by itself.
    EXPECT_LT(doc->ReadAll(100), 100);
    RestartReport r = CheckRestartEquivalence(doc.host());
    EXPECT_TRUE(r.mismatches.empty());
    SheetContent got = ReadSheetCells(doc.host(), 0);
    EXPECT_TRUE(got.problems.empty());
    for (uint32_t i = 0; i < 3; i++) {
      // Each row is alone in its chunk: its first cells whole, one cut, the rest dropped.
      auto cell = [&](uint32_t col) {
        auto it = got.cells.find(std::make_pair(i, col));
        return it == got.cells.end() ? std::string() : it->second;
      };
      EXPECT_EQ(cell(0), "t:" + big) << i;
      EXPECT_EQ(cell(1), "t:" + big);
      // The prefix "t:" is two characters long, so more than two means that some of the third text
      // was kept. Two texts of 1500 bytes leave about a thousand bytes of the chunk for it.
      EXPECT_GT(cell(2).size(), 2u);
      EXPECT_LT(cell(2).size(), big.size());
      EXPECT_EQ(cell(3), "");
    }
  }
}

// With no colinfo the chunker asks for column 0 alone. The reader sends just the columns asked
// for, so "t:b" never reaches the chunk.
TEST(ChunkerSheet, ASheetWithoutColumnsHasOneColumn) {
  ScriptDoc doc("type 1\nsrow t:a t:b\nsrow t:c\neof");
  doc->ReadAll();
  SheetContent got = ReadSheetCells(doc.host(), 0);
  // The size is checked before the lookups, because operator[] on a map would add a missing key.
  EXPECT_EQ(got.cells.size(), 2u);
  EXPECT_EQ(got.cells[std::make_pair(0u, 0u)], "t:a");
  EXPECT_EQ(got.cells[std::make_pair(1u, 0u)], "t:c");
}

TEST(ChunkerSheet, ColumnRecordsOnlyWhileDeclared) {
  ScriptDoc doc(Columns(3) + "srow t:a\neof");
  doc->ReadAll();
  CHSECTIONINFO s = doc->Section(0);
  EXPECT_EQ(s.hdr.sheet.count, 3);
  GlobalLocked<CHCOLUMNINFO> cols(_CHGETSECDATA(doc->filter(), 0));
  ASSERT_TRUE(cols);
  EXPECT_STREQ(cols.get()[2].heading, "C2");
}

}  // namespace

namespace {

// Row numbers are 16-bit words, so row 65999, the last generated one, would wrap to 463. Two
// columns make a single band, which is why the chunks can be expected in row order; with more
// bands the first row would go back at each new band.
TEST(ChunkerSheet, RowsPastTheLastRowNumberAreReadPastNotWrapped) {
  ScriptDoc doc(Columns(2) + "gensheet 66000 2\nsrow t:after\neof");
  EXPECT_LT(doc->ReadAll(), 1000000);
  CHSECTIONINFO s = doc->Section(0);
  EXPECT_TRUE(s.flags & CHSF_COMPLETE);
  WORD last = 0;
  for (int c = 0; c <= s.lastChunk; c++) {
    CHCHUNKENTRY e = doc->Entry(0, c);
    EXPECT_LE(e.u.sheet.firstRow, e.u.sheet.lastRow) << c;
    EXPECT_GE(e.u.sheet.firstRow, last) << c;  // rows only grow: nothing wrapped to the top
    last = e.u.sheet.lastRow;
  }
  EXPECT_GE(last, 65530);
}

}  // namespace

namespace {

TEST(ChunkerSheet, RandomSheetsHoldExactlyTheirCells) {
  // Texts of every length in pieces: chunks end in mid row and in mid cell, measured and built.
  for (uint32_t seed = 1; seed <= 12; seed++) {
    // This gives 25 to 84 columns, 32 for seed 1 and 28 for seed 9, so the sheet is always wider
    // than the 24 columns of a single band.
    int columns = 25 + static_cast<int>(seed * 7 % 60);
    std::map<std::pair<uint32_t, uint32_t>, std::string> want;
    ScriptDoc doc(RandomSheetScript(seed, columns, 150, &want));
    RestartReport r = CheckRestartEquivalence(doc.host());
    for (auto& m : r.mismatches) ADD_FAILURE() << "seed " << seed << ": " << m;
    SheetContent got = ReadSheetCells(doc.host(), 0);
    for (auto& p : got.problems) ADD_FAILURE() << "seed " << seed << ": " << p;
    // The loop below walks only the wanted cells, so a surplus cell shows up here alone.
    EXPECT_EQ(got.cells.size(), want.size()) << "seed " << seed;
    for (auto& [at, text] : want) {
      auto it = got.cells.find(at);
      if (it == got.cells.end() || it->second != text) {
        ADD_FAILURE() << "seed " << seed << " cell " << at.first << "," << at.second << ": "
                      << (it == got.cells.end() ? "missing" : it->second.substr(0, 40)) << " want " << text.substr(0, 40);
        // One bad cell per seed is enough; a shifted chunk would otherwise report nearly every
        // cell after it.
        break;
      }
    }
  }
}

}  // namespace
