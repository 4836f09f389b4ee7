// Harvard Graphics charts and presentations and Micrografx drawings through plxview: each kind
// is shown by the vector engine, a presentation's charts and a version-4 chart's pages are its
// sections, named from the list and the slide table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bitmap_pixels.h"
#include "drwbuilder.h"
#include "hgbuilder.h"
#include "plxview_run.h"
#include "tempfiles.h"
#include "test_env.h"
#include "peers.h"

namespace {

// A test needs both readers and the engine, so one missing module is enough for false; the callers
// then skip instead of failing.
bool Built() {
  for (const char* m : {"rdhgs.so", "rddrw.so", "vectorview.so"})
    if (!std::filesystem::exists(std::string(PLX_BIN_DIR) + "/" + m)) return false;
  return true;
}

// A chart whose one group fills its page black.
HgBuilder BlackChart3(bool version4 = false) {
  HgBuilder c = HgBuilder::Chart3(version4);
  // Two names for the two pages written below: the first names the black page, the second the page
  // with the ellipse.
  if (version4) c.SlideTable({"Opening", "Closing"});
  c.Header3(0, 0, 10000, 7500).Group(0, 0, 10000, 7500).Colour(0x110B, 255, 0, 0, 0).Colour(0x1100, 255, 0, 0, 0);
  c.Rect(0x1071, 1, 0, 0, 7500, 10000, 0).EndGroup();
  // Only a version-4 chart closes its pages, so the black page must end here before the second
  // header opens the next one.
  if (version4) c.PageEnd().Header3(0, 0, 10000, 7500).Group(0, 0, 1, 1).Ellipse(0x1021, 5, 5, 1, 1).EndGroup().PageEnd();
  return c.End();
}

HgBuilder BlackChart2() {
  HgBuilder c = HgBuilder::Chart2();
  c.Header2(0, 5000, 0, 0).Objects({HgBuilder::CodeWords({25, 0, 0, 10760, 13925, 0, 0, 1})});
  return c.End();
}

DrwBuilder BlackDrawing(uint8_t coding) {
  DrwBuilder d(coding);
  // The object spans the whole extent, 3000 by 4000, so the drawing comes out dark whichever
  // coding is asked for.
  d.Extent(0, 0, 3000, 4000).Version(5).Object(DrwObject(10).Fill(0x20, 0, 0, 0).Words({0, 0, 3000, 4000, 0}));
  return d.End();
}

TEST(HarvardAndMicrografx, EachKindIsShown) {
  if (!Built()) GTEST_SKIP() << "the readers or the vector engine are not built";
  PLX_REQUIRE_TOOLS("convert");
  ScopedTempDir dir;
  const std::string files[] = {
      BlackChart3().Bytes().WriteFile(dir.path(), "BLACK.CH3"),
      BlackChart3(true).Bytes().WriteFile(dir.path(), "PAGES.CH3"),
      BlackChart2().Bytes().WriteFile(dir.path(), "BLACK.CHT"),
      BlackDrawing(1).Bytes().WriteFile(dir.path(), "PLAIN.DRW"),
      BlackDrawing(2).Bytes().WriteFile(dir.path(), "CODED.DRW"),
  };
  for (const std::string& path : files) {
    // The suffix is added to the full name, so BLACK.CH3 and BLACK.CHT get separate pictures.
    const std::string png = path + ".png";
    // A failed run ends the test here, since there would be no picture to measure.
    ASSERT_EQ(RunPlxview("png '" + path + "' -o '" + png + "' 2>/dev/null").status, 0) << path;
    EXPECT_GT(DarkPixelShare(png), 0.3) << path;
  }
}

TEST(HarvardAndMicrografx, PresentationsAndPagesAreSections) {
  if (!Built()) GTEST_SKIP() << "the readers or the vector engine are not built";
  ScopedTempDir dir;
  // The case on disk differs from the list's on purpose: FIRST.CH3 is listed with a DOS folder,
  // yet must be found as first.ch3 beside the presentation.
  BlackChart3().Bytes().WriteFile(dir.path(), "first.ch3");
  BlackChart2().Bytes().WriteFile(dir.path(), "SECOND.CHT");
  HgBuilder p = HgBuilder::Presentation();
  // GONE.CH3 is never written. It must take no section number, so second.cht, third in the list,
  // becomes section 1.
  p.Name404(20, "C:\\CHARTS\\FIRST.CH3").Name404(20, "GONE.CH3").Name404(20, "second.cht").End();
  const std::string show = p.Bytes().WriteFile(dir.path(), "SHOW.PRS");
  PlxviewRun r = RunPlxview("info '" + show + "' 2>/dev/null");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("section 0: type 6, \"C:\\CHARTS\\FIRST.CH3\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("section 1: type 6, \"second.cht\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("sections: 2"), std::string::npos) << r.out;
  PlxviewRun pages = RunPlxview("info '" + BlackChart3(true).Bytes().WriteFile(dir.path(), "P.CH3") + "' 2>/dev/null");
  EXPECT_NE(pages.out.find("section 0: type 6, \"Opening\""), std::string::npos) << pages.out;
  EXPECT_NE(pages.out.find("section 1: type 6, \"Closing\""), std::string::npos) << pages.out;
}

// The metafile copy of a chart measures its centred text as the view does: the text starts
// between the frame's left edge and its centre, where the view draws it.
TEST(HarvardAndMicrografx, CopiedMetafileKeepsCentredTextInItsFrame) {
  if (!Built()) GTEST_SKIP() << "the readers or the vector engine are not built";
  ScopedTempDir dir;
  HgBuilder c = HgBuilder::Chart3();
  // The frame runs from 2000 to 8000 across, so its centre is at 5000; the checks at the end rest
  // on these numbers.
  c.Header3(0, 0, 10000, 7500).Group(0, 0, 10000, 7500).Text(2000, 5000, 8000, 4000, "Quarterly results", 4.0f, 2);
  c.EndGroup();
  const std::string chart = c.End().Bytes().WriteFile(dir.path(), "TITLE.CH3");
  PlxviewRun copy = RunPlxview("copy '" + chart + "' -o '" + dir.File("copy") + "' 2>&1");
  ASSERT_EQ(copy.status, 0) << copy.out;
  std::ifstream in(dir.File("copy") + "/picture.wmf", std::ios::binary);
  const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Reads a little-endian word, or 0 past the end, so a missing or short file gives no text
  // records instead of a bad read.
  auto word = [&](size_t at) { return at + 2 <= b.size() ? int(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8) : 0; };
  std::vector<int> xs;
  // Skips the 22-byte placeable header and the 18-byte metafile header to reach the first record.
  for (size_t at = 22 + 18; at + 6 <= b.size();) {
    const size_t words = size_t(word(at)) | size_t(word(at + 2)) << 16;
    // A record's size and function alone take 3 words; a smaller size is damage, and a size of 0
    // would loop forever.
    if (words < 3) break;
    // The function is at byte 4, y at 6 and x at 8; coordinates are signed.
    if (word(at + 4) == 0x0A32) xs.push_back(int16_t(word(at + 8)));  // ExtTextOut: y, x, ...
    // Record sizes count 16-bit words, hence the doubling.
    at += 2 * words;
  }
  ASSERT_EQ(xs.size(), 1u) << copy.out;
  // A start at 2000 would mean left-aligned text, and one at 5000 text measured as having no
  // width.
  EXPECT_GT(xs[0], 2000);
  EXPECT_LT(xs[0], 5000);
}

}  // namespace
