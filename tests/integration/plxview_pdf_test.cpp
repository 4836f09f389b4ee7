// plxview pdf as a user runs it, read back by poppler's own tools (pdftotext, pdfinfo,
// pdfimages): the words of the document with its title and page numbers, the paper, the margins
// and the header, and no file at all when the print cannot be whole.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <windows.h>

#include "legbuilder.h"
#include "plxview_run.h"
#include "test_env.h"
#include "peers.h"

namespace {

bool Have(const char* tool) { return RunShell(std::string("command -v ") + tool + " >/dev/null && echo y").out == "y\n"; }
bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

#define NEED_POPPLER()                                                                          \
  PLX_REQUIRE_TOOLS("pdftotext", "pdfinfo");

std::vector<std::string> Words(const std::string& s) {
  std::vector<std::string> w;
  std::istringstream in(s);
  for (std::string x; in >> x;) w.push_back(x);
  return w;
}

struct Info {
  int pages = 0;
  double width = 0, height = 0;
  std::string paper;
};
Info PdfInfo(const std::string& pdf) {
  Info i;
  std::string out = RunShell("pdfinfo '" + pdf + "'").out;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("Pages:", 0) == 0) i.pages = std::stoi(line.substr(6));
    if (line.rfind("Page size:", 0) == 0) {
      char paper[32] = {};
      std::sscanf(line.c_str(), "Page size: %lf x %lf pts (%31[^)])", &i.width, &i.height, paper);
      i.paper = paper;
    }
  }
  return i;
}

struct Word {
  double x0, y0, x1, y1;
  std::string text;
  int page;
};
std::vector<Word> BoxedWords(const std::string& pdf) {
  std::vector<Word> words;
  std::istringstream in(RunShell("pdftotext -bbox '" + pdf + "' -").out);
  int page = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.find("<page ") != std::string::npos) page++;
    Word w{};
    char text[256] = {};
    if (std::sscanf(line.c_str(), " <word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\">%255[^<]</word>", &w.x0, &w.y0, &w.x1,
                    &w.y1, text) == 5) {
      w.text = text;
      w.page = page;
      words.push_back(w);
    }
  }
  return words;
}

std::string Numbered(int lines) {
  std::string t;
  char line[80];
  for (int i = 1; i <= lines; i++) {
    std::snprintf(line, sizeof line, "Line %d of a long generated text with several words\n", i);
    t += line;
  }
  return t;
}

class PlxviewPdf : public ::testing::Test {
 protected:
  std::string Put(const std::string& name, const std::string& bytes) {
    std::string p = dir_.File(name);
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  ScopedTempDir dir_;
};

// The words of the document (as plxview text gives them) and, on each page, the title and
// "Page N": nothing lost, nothing drawn as a picture.
TEST_F(PlxviewPdf, WordsOfTheDocumentWithTitleAndPageNumbers) {
  NEED_POPPLER();
  struct Case {
    std::string file;
    std::string title;
  };
  std::vector<Case> cases = {{Put("long.txt", Numbered(400)), "long.txt"}};
  for (const char* sample : {"testRTF.rtf", "testWordPerfect_51_52.doc"})
    if (Exists(SamplePath(sample))) cases.push_back({SamplePath(sample), sample});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string pdf = dir_.File(c.title + ".pdf");
    ASSERT_EQ(RunPlxview("pdf '" + c.file + "' -o '" + pdf + "' 2>/dev/null").status, 0);
    const Info info = PdfInfo(pdf);
    ASSERT_GT(info.pages, 0);
    std::vector<std::string> want = Words(RunShell(std::string(PLX_BIN_DIR) + "/plxview text '" + c.file + "' 2>/dev/null | iconv -f CP1252 -t UTF-8").out);
    for (int p = 1; p <= info.pages; p++) {
      want.push_back(c.title);
      want.push_back("Page");
      want.push_back(std::to_string(p));
    }
    std::vector<std::string> got = Words(RunShell("pdftotext '" + pdf + "' -").out);
    std::sort(want.begin(), want.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want);
    // No picture of text: at most the header's rule, two dots high.
    if (Have("pdfimages")) {
      EXPECT_EQ(RunShell("pdfimages -list '" + pdf + "' | tail -n +3 | awk '$5 > 2' | wc -l").out, "0\n");
    }
  }
}

TEST_F(PlxviewPdf, PaperAndOrientation) {
  NEED_POPPLER();
  const std::string doc = Put("doc.txt", Numbered(200));
  struct Case {
    const char* flags;
    const char* paper;
    bool landscape;
  };
  const Case cases[] = {
      {"", "letter", false},
      {"--paper a4", "A4", false},
      {"--landscape", "letter", true},
      {"--paper a4 --landscape", "A4", true},
  };
  int portraitPages = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    const std::string pdf = dir_.File("out.pdf");
    ASSERT_EQ(RunPlxview("pdf " + doc + " -o " + pdf + " " + c.flags + " 2>/dev/null").status, 0);
    const Info i = PdfInfo(pdf);
    EXPECT_EQ(i.paper, c.paper);
    EXPECT_EQ(i.width > i.height, c.landscape);
    int headers = 0;
    for (const Word& w : BoxedWords(pdf)) headers += w.text == "Page";
    EXPECT_EQ(headers, i.pages);
    if (!c.landscape && std::string(c.paper) == "letter") portraitPages = i.pages;
    if (c.landscape && std::string(c.paper) == "letter") {
      EXPECT_GT(i.pages, portraitPages);
    }
  }
  // The flags held for that run only: the saved options are as they were.
  const std::string before = RunPlxview("options 2>&1").out;
  ASSERT_EQ(RunPlxview("pdf " + doc + " -o " + dir_.File("x.pdf") + " --header off --margins 2,2,2,2 --font Courier,14 2>/dev/null").status, 0);
  EXPECT_EQ(RunPlxview("options 2>&1").out, before);
}

// Letter, 72 points an inch: the body inside the margins asked, the header above it.
TEST_F(PlxviewPdf, TextInsideTheMarginsAndTheHeaderAbove) {
  NEED_POPPLER();
  const std::string doc = Put("doc.txt", Numbered(150));
  struct Case {
    const char* margins;
    double top, bottom, left, right;  // points
  };
  const Case cases[] = {
      {"1,1.5,2,0.5", 72, 108, 144, 36},
      {"2.54cm,720tw,36pt,25.4mm", 72, 36, 36, 72},
      // A top margin smaller than the header: the body starts below the header.
      {"0.1,1,1,1", 0, 72, 72, 72},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.margins);
    const std::string pdf = dir_.File("m.pdf");
    ASSERT_EQ(RunPlxview("pdf " + doc + " -o " + pdf + " --margins " + c.margins + " 2>/dev/null").status, 0);
    std::map<int, double> headerBottom, bodyTop;
    int body = 0;
    std::string previous;
    for (const Word& w : BoxedWords(pdf)) {
      const bool header = w.text == "doc.txt" || w.text == "Page" || previous == "Page";
      previous = w.text;
      if (header) {
        headerBottom[w.page] = std::max(headerBottom[w.page], w.y1);
        continue;
      }
      body++;
      bodyTop[w.page] = bodyTop.count(w.page) ? std::min(bodyTop[w.page], w.y0) : w.y0;
      EXPECT_GE(w.x0, c.left - 0.5) << w.text;
      EXPECT_LE(w.x1, 612 - c.right + 0.5) << w.text;
      EXPECT_GE(w.y0, c.top - 0.5) << w.text;
      EXPECT_LE(w.y1, 792 - c.bottom + 0.5) << w.text;
    }
    EXPECT_GT(body, 100);
    ASSERT_FALSE(headerBottom.empty());
    for (const auto& [page, top] : bodyTop) EXPECT_LT(headerBottom[page], top) << "page " << page;
  }
  // Without the header nothing is drawn above the body.
  ASSERT_EQ(RunPlxview("pdf " + doc + " -o " + dir_.File("n.pdf") + " --header off 2>/dev/null").status, 0);
  for (const Word& w : BoxedWords(dir_.File("n.pdf"))) EXPECT_NE(w.text, "Page");
}

TEST_F(PlxviewPdf, PrinterByItsWinIniName) {
  NEED_POPPLER();
  // A second printer, whose own settings ask for A4, beside the default one.
  WriteProfileString("devices", "Office PDF", "PLXPDF,None,FILE:");
  WriteProfileString("Office PDF", "Paper", "9");
  const std::string doc = Put("doc.txt", "a short text\n");
  ASSERT_EQ(RunPlxview("pdf " + doc + " -o " + dir_.File("o.pdf") + " --printer 'Office PDF' 2>/dev/null").status, 0);
  EXPECT_EQ(PdfInfo(dir_.File("o.pdf")).paper, "A4");
  PlxviewRun r = RunPlxview("pdf " + doc + " -o " + dir_.File("p.pdf") + " --printer Nowhere 2>&1");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("Nowhere"), std::string::npos) << r.out;
  EXPECT_FALSE(Exists(dir_.File("p.pdf")));
}

TEST_F(PlxviewPdf, CtrlCStopsThePrintAndLeavesNoFile) {
  const std::string doc = Put("big.txt", Numbered(60000));
  const std::string pdf = dir_.File("big.pdf");
  PlxviewRun r = RunShell(std::string(PLX_BIN_DIR) + "/plxview pdf " + doc + " -o " + pdf +
                          " 2>/dev/null & pid=$!; sleep 0.4; kill -INT $pid; wait $pid; echo $?");
  EXPECT_EQ(r.out, "130\n");
  EXPECT_FALSE(Exists(pdf));
  // Nor any temporary file of the run beside it.
  EXPECT_EQ(RunShell("ls -A " + dir_.path() + " | grep -v '^big.txt$' | wc -l").out, "0\n");
}

TEST_F(PlxviewPdf, DamagedOrEmptyDocumentFailsWithTheViewsStatusAndNoPdf) {
  LegDoc d('E', '4');
  d.Fonts({"Arial"}).Style(LegStyle{.number = 1, .font = 0});
  d.Story("0001", LegText().Text("First story").Para());
  d.Story("0002", {LegRecord{LegText().Text("Second ")}, LegRecord{LegText().Text("story")}});
  d.Page(LegPage{.items = {LegItem{.story = "0001"}}}).Page(LegPage{.items = {LegItem{.story = "0002"}}});
  ByteBuilder b = d.Build();
  b.PatchLe16(d.ItemAt(1, 1) + 10, 0).PatchLe16(d.ItemAt(1, 1) + 30, 1);
  struct Case {
    std::string file;
    const char* says;
  };
  const Case cases[] = {
      {b.WriteFile(dir_.path(), "damaged.leg"), "View window has encountered a corrupt file"},
      {Put("empty.txt", ""), "This file contains no data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string pdf = dir_.File("out.pdf");
    PlxviewRun r = RunPlxview("pdf " + c.file + " -o " + pdf + " 2>&1");
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    EXPECT_FALSE(Exists(pdf));
  }
}


// A sheet prints as its cells with column and row headings: every word of its text is there.
TEST_F(PlxviewPdf, SheetsPrintEveryCell) {
  NEED_POPPLER();
  int printed = 0;
  for (const char* sample : {"testLotus123.wks", "PF.WK1"}) {
    if (!Exists(SamplePath(sample))) continue;
    SCOPED_TRACE(sample);
    const std::string pdf = dir_.File(std::string(sample) + ".pdf");
    ASSERT_EQ(RunPlxview("pdf '" + SamplePath(sample) + "' -o '" + pdf + "' 2>/dev/null").status, 0);
    std::vector<std::string> cells = Words(RunShell(std::string(PLX_BIN_DIR) + "/plxview text '" + SamplePath(sample) + "' 2>/dev/null").out);
    std::vector<std::string> got = Words(RunShell("pdftotext '" + pdf + "' -").out);
    std::map<std::string, int> have;
    for (const std::string& w : got) have[w]++;
    for (const std::string& w : cells) EXPECT_GT(have[w]--, 0) << w;
    EXPECT_GT(have["A"], 0);  // a column heading
    printed++;
  }
  if (!printed) GTEST_SKIP() << "no sheet sample";
}


// A bitmap written by ImageMagick prints as the image across the page width, in the chunks'
// own pictures: at 300 dots an inch, 7.5 inches wide and as tall as its proportions give.
TEST_F(PlxviewPdf, BitmapPrintsAcrossThePageWidth) {
  NEED_POPPLER();
  PLX_REQUIRE_TOOLS("convert", "pdfimages");
  const std::string bmp = dir_.File("image.bmp"), pdf = dir_.File("image.pdf");
  ASSERT_EQ(RunShell("convert -size 300x200 gradient:red-blue -type truecolor BMP3:" + bmp + " && echo ok").out, "ok\n");
  ASSERT_EQ(RunPlxview("pdf " + bmp + " -o " + pdf + " 2>/dev/null").status, 0);
  EXPECT_EQ(PdfInfo(pdf).pages, 1);
  // Rows of the image's pictures (the header's rule is two dots high and is left out).
  EXPECT_EQ(RunShell("pdfimages -list " + pdf + " | awk 'NR > 2 && $4 == 2250 { h += $5 } END { print h }'").out, "1500\n");
}


// Margins wider than the paper are shrunk, each in proportion, until half an inch is left.
TEST_F(PlxviewPdf, MarginsThatLeaveNoPageAreShrunk) {
  NEED_POPPLER();
  const std::string doc = Put("doc.txt", "one two three four five six\n");
  const std::string pdf = dir_.File("w.pdf");
  ASSERT_EQ(RunPlxview("pdf " + doc + " -o " + pdf + " --margins 6,6,5,5 --header off 2>/dev/null").status, 0);
  std::vector<Word> words = BoxedWords(pdf);
  ASSERT_EQ(words.size(), 6u);
  // Letter: 8.5 inches less 0.5 leaves 4 inches each side; 11 less 0.5 leaves 5.25 above and
  // below. The half inch holds a word or two a line, and three lines a page.
  for (const Word& w : words) {
    EXPECT_GE(w.x0, 288 - 0.5) << w.text;
    EXPECT_LE(w.x1, 324 + 0.5) << w.text;
    EXPECT_GE(w.y0, 378 - 0.5) << w.text;
    EXPECT_LE(w.y1, 414 + 0.5) << w.text;
  }
  EXPECT_LT(words[0].y0, words[2].y0);
  EXPECT_EQ(words[5].page, 2);
}

}  // namespace
