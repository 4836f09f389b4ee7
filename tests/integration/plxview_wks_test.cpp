// Worksheet-family files, builder-made and real, through plxview once the spreadsheet engine is
// built, and beside LibreOffice's CSV where it is installed: the labels and whole numbers each
// shows are the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "bitmap_pixels.h"
#include "peers.h"
#include "plxview_run.h"
#include "tempfiles.h"
#include "test_env.h"
#include "wksbuilder.h"

namespace fs = std::filesystem;

namespace {

bool Built(const char* module) { return fs::exists(std::string(PLX_BIN_DIR) + "/" + module); }

// The fields of a CSV text that are labels or whole numbers, unquoted.
std::vector<std::string> CsvWords(const std::string& csv) {
  std::vector<std::string> out;
  std::string field;
  bool quoted = false;
  auto flush = [&] {
    bool number = !field.empty() && field.find_first_not_of("-0123456789") == std::string::npos;
    bool label = !field.empty() && field.find_first_of("0123456789.,") == std::string::npos;
    if (number || label) out.push_back(field);
    field.clear();
  };
  for (size_t i = 0; i < csv.size(); ++i) {
    char c = csv[i];
    if (quoted) {
      if (c == '"' && i + 1 < csv.size() && csv[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',' || c == '\n' || c == '\r') {
      flush();
    } else {
      field += c;
    }
  }
  flush();
  return out;
}

class WksDocs : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Built("rdwks.so") || !Built("sheetview.so")) GTEST_SKIP() << "the sheet reader or engine is not built";
  }
  std::string Builder() {
    WksFile w;
    w.Label(0, 0, "north").Label(1, 0, "south").Integer(2, 0, 42);
    w.Label(0, 1, "east").Integer(1, 1, -7).Number(2, 1, 1.5, 0x02);
    w.StringFormula(0, 2).String(0, 2, "west");
    return w.WriteFile(dir_.path(), "BUILT.WK1");
  }
  ScopedTempDir dir_;
};

TEST_F(WksDocs, PlxviewShowsTheCells) {
  PlxviewRun r = RunPlxview("text '" + Builder() + "' 2>/dev/null");
  EXPECT_EQ(r.status, 0);
  for (const char* word : {"north", "south", "42", "east", "-7", "west"})
    EXPECT_NE(r.out.find(word), std::string::npos) << word << " in " << r.out;
}

TEST_F(WksDocs, LibreOfficeReadsThemAlike) {
  PLX_REQUIRE_TOOLS("soffice");
  std::vector<std::string> files = {Builder()};
  for (const char* s : {"PF.WK1", "testLotus123.wks", "KSBASE.WQ1"}) {
    std::string path = std::string(PLX_SAMPLES_DIR) + "/" + s;
    if (fs::exists(path)) files.push_back(path);
  }
  for (const std::string& path : files) {
    std::string csv = SofficeConvert(path, "csv", dir_.path() + "/lo");
    ASSERT_FALSE(csv.empty()) << "LibreOffice wrote no CSV of " << path;
    std::stringstream theirs(ReadTextFile(csv));
    PlxviewRun ours = RunPlxview("text '" + path + "' 2>/dev/null");
    EXPECT_EQ(ours.status, 0) << path;
    // Labels and whole numbers only: fractions and dates are formatted differently by each.
    for (const std::string& word : CsvWords(theirs.str()))
      EXPECT_NE(ours.out.find(word), std::string::npos) << path << ": " << word;
  }
}


// Every word-processor block that plxview copy writes is whole: its binary length field (which
// holds zero bytes for a short copy) is followed by the text, up to the length it states.
TEST_F(WksDocs, CopyWritesEveryBlockWhole) {
  // Options of its own, so no other test sees them.
  fs::create_directories(dir_.File("win"));
  auto run = [&](const std::string& args) {
    return RunShell("PLX_WINDIR='" + dir_.File("win") + "' " + PLX_BIN_DIR + "/plxview " + args);
  };
  const struct {
    const char* layout;
    const char* file;
    size_t head;      // bytes before the length field
    size_t lengthBytes;
  } kCases[] = {
      {"tabs", "Ami_Text_Format.txt", 1, 2},
      {"tabs", "Am__Text_Format.txt", 1, 2},
      {"tabs", "ProWrite_Plus_Text_Format.txt", 1, 4},
      {"table", "Ami_Frame_Format.txt", 2, 2},
  };
  std::string sheet = Builder();
  for (const char* layout : {"tabs", "table"}) {
    ASSERT_EQ(run(std::string("options --sheet-clip-formats text,ami,ami12,pwplus --sheet-ami-layout ") +
                         layout + " >/dev/null 2>&1")
                  .status,
              0);
    std::string out = dir_.File(std::string("copy-") + layout);
    ASSERT_EQ(run("copy '" + sheet + "' -o '" + out + "' >/dev/null 2>&1").status, 0) << layout;
    for (const auto& c : kCases) {
      if (std::string(c.layout) != layout) continue;
      std::ifstream in(out + "/" + c.file, std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      ASSERT_GT(bytes.size(), c.head + c.lengthBytes) << c.file;
      size_t length = 0;
      for (size_t i = 0; i < c.lengthBytes; ++i)
        length |= size_t(static_cast<unsigned char>(bytes[c.head + i])) << (8 * i);
      EXPECT_EQ(length, bytes.size()) << c.file;
      for (const char* word : {"north", "south", "east", "west", "42"})
        EXPECT_NE(bytes.find(word), std::string::npos) << c.file << ": " << word;
    }
  }
}

// A match in the first cell, where the search starts, is found with the others.
TEST_F(WksDocs, FindStartsInTheFirstCell) {
  PlxviewRun r = RunPlxview("find '" + Builder() + "' -i -- T 2>/dev/null");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "1:1: north\n1:2: south\n2:1: east\n3:1: west\n");
}

// A sheet stretched to its last row and column (IV8192) by its one cell, and one with a number
// at each corner: every command ends within a memory bound with the far cell where it is, and
// the print holds only the pages that have a cell, as poppler reads them.
TEST_F(WksDocs, ASheetStretchedToItsLastCellEndsEveryCommand) {
  PLX_REQUIRE_TOOLS("pdfinfo", "pdftotext");
  WksFile last, corners;
  last.Label(255, 8191, "far");
  corners.Number(0, 0, 1.5).Number(255, 8191, 2.5);
  const struct {
    std::string path;
    const char* far;
    int pages;
  } kCases[] = {{last.WriteFile(dir_.path(), "LAST.WK1"), "far", 1}, {corners.WriteFile(dir_.path(), "CORNERS.WK1"), "2.5", 2}};
  for (const auto& c : kCases) {
    const std::string out = dir_.File(fs::path(c.path).stem().string());
    fs::create_directories(out);
    auto run = [&](const std::string& args) {
      return RunShell("ulimit -v 2000000; " + std::string(PLX_BIN_DIR) + "/plxview " + args + " 2>/dev/null");
    };
    PlxviewRun text = run("text '" + c.path + "'");
    EXPECT_EQ(text.status, 0) << c.path;
    const std::string end = std::string(c.far) + "\n";
    EXPECT_TRUE(text.out.size() > end.size() && text.out.compare(text.out.size() - end.size(), end.size(), end) == 0)
        << c.path;
    EXPECT_EQ(run("pdf '" + c.path + "' -o '" + out + "/p.pdf'").status, 0) << c.path;
    EXPECT_EQ(RunShell("pdfinfo '" + out + "/p.pdf' | grep '^Pages:' | tr -s ' '").out,
              "Pages: " + std::to_string(c.pages) + "\n") << c.path;
    const std::string printed = RunShell("pdftotext -layout '" + out + "/p.pdf' -").out;
    for (const char* word : {c.far, "IV", "8192"}) EXPECT_NE(printed.find(word), std::string::npos) << c.path << ": " << word;
    for (const char* command : {"png", "rtf", "copy"}) {
      const std::string to = out + "/" + command + (std::strcmp(command, "copy") ? std::string(".") + command : "");
      EXPECT_EQ(run(std::string(command) + " '" + c.path + "' -o '" + to + "'").status, 0) << c.path << ": " << command;
    }
    EXPECT_NE(RunShell("tail -c 4000 '" + out + "/rtf.rtf'").out.find(c.far), std::string::npos) << c.path;
    EXPECT_EQ(run("info '" + c.path + "'").status, 0) << c.path;
  }
  EXPECT_EQ(RunPlxview("find '" + kCases[0].path + "' far 2>/dev/null").out, "8192:256: far\n");
}

// A number wider than its column stays inside its cell, on screen and on paper: General shows the
// digits that fit, a fixed format too wide shows asterisks (a 1-2-3 file); the text keeps the
// whole values.
TEST_F(WksDocs, NumberWiderThanItsColumnStaysInItsCell) {
  PLX_REQUIRE_TOOLS("convert", "pdftotext");
  const double kWide = 0.14963475091262;
  auto sheet = [&](bool withB, const char* name) {
    WksFile w;
    w.Width(0, 12).Width(1, 5).Width(2, 12);
    // Row by row, as the programs write them.
    if (withB) w.Number(1, 0, kWide, 0x71);
    w.Label(2, 0, "c");
    if (withB) w.Number(1, 1, 1234567.891, 0x02);
    w.Number(0, 2, 46.7, 0x71);
    if (withB) w.Number(1, 2, kWide, 0x71);
    return w.WriteFile(dir_.path(), name);
  };
  const std::string with = sheet(true, "WIDE.WK1"), without = sheet(false, "BARE.WK1");
  PlxviewRun text = RunPlxview("text '" + with + "' 2>/dev/null");
  ASSERT_EQ(text.status, 0);
  EXPECT_NE(text.out.find("46.7\t0.14963475091262"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("1234567.89"), std::string::npos) << text.out;

  // Drawn: the two pictures differ only inside column B, whose edges are the black frames of the
  // heading boxes on the picture's second line.
  RgbImage pictures[2];
  for (int i = 0; i < 2; ++i) {
    const std::string png = dir_.File(i ? "bare.png" : "wide.png");
    ASSERT_EQ(RunPlxview("png '" + (i ? without : with) + "' -o '" + png + "' --size 500x200 2>/dev/null").status, 0);
    pictures[i] = ParsePpm(RunTool("convert '" + png + "' -depth 8 ppm:-"));
    ASSERT_GT(pictures[i].width, 0);
  }
  const RgbImage& a = pictures[0];
  const RgbImage& b = pictures[1];
  ASSERT_EQ(a.width, b.width);
  ASSERT_EQ(a.height, b.height);
  std::vector<int> edges;
  for (int x = 0; x < b.width; ++x)
    if (b.At(x, 1)[0] < 64 && b.At(x, 1)[1] < 64 && b.At(x, 1)[2] < 64) edges.push_back(x);
  ASSERT_GE(edges.size(), 3u);  // the row headings', column A's and column B's right edges
  const int bLeft = edges[1], bRight = edges[2];
  int inside = 0, outside = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      if (std::memcmp(a.At(x, y), b.At(x, y), 3) != 0) (x > bLeft && x < bRight ? inside : outside)++;
  EXPECT_GT(inside, 0);
  EXPECT_EQ(outside, 0) << "column B spans x " << bLeft << " to " << bRight;

  // Printed: the numbers as they fit the column, each a word of its own.
  const std::string pdf = dir_.File("wide.pdf");
  ASSERT_EQ(RunPlxview("pdf '" + with + "' -o '" + pdf + "' 2>/dev/null").status, 0);
  std::istringstream words(RunShell("pdftotext '" + pdf + "' -").out);
  std::vector<std::string> got;
  for (std::string word; words >> word;) got.push_back(word);
  auto has = [&](const std::string& w) { return std::find(got.begin(), got.end(), w) != got.end(); };
  EXPECT_TRUE(has("46.7"));
  EXPECT_FALSE(has("0.14963475091262"));
  EXPECT_FALSE(has("1234567.89"));
  bool rounded = false, stars = false;
  for (const std::string& w : got) {
    rounded |= w.rfind("0.14", 0) == 0 && w.size() < 16;
    stars |= w.find_first_not_of('*') == std::string::npos;
  }
  EXPECT_TRUE(rounded);
  EXPECT_TRUE(stars);
}

}  // namespace
