// Presentations through plxview: info lists the pages by name, and png shows each page with its
// layout, shapes, poly-paths, bulleted text and charts (the pixels below were looked at once).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "flwbuilder.h"
#include "bitmap_pixels.h"
#include "plxview_run.h"
#include "test_env.h"
#include "peers.h"

namespace {

// Runs plxview on presentations generated by FlwShowcase and FlwFile, and judges the results from
// its printed listing, its exit status and single pixels of the pictures it writes. Every test
// first asks whether the reader and the vector engine were built and skips otherwise. The pixel
// checks also need ImageMagick, which reads the colour back from the finished PNG.
bool Built() {
  for (const char* m : {"rdflw.so", "vectorview.so"})
    if (!std::filesystem::exists(std::string(PLX_BIN_DIR) + "/" + m)) return false;
  return true;
}

std::string PixelAt(const std::string& png, int x, int y) {
  const std::string at = "p{" + std::to_string(x) + "," + std::to_string(y) + "}";
  // ImageMagick gives channels as fractions from 0 to 1, so each is scaled by 255 and cut to a
  // whole number, giving text such as "16,65,96". If convert fails the result is empty and matches
  // no expected colour.
  return RunShell("convert '" + png + "' -format '%[fx:int(255*" + at + ".r)],%[fx:int(255*" + at + ".g)],%[fx:int(255*" + at +
                  ".b)]' info: 2>/dev/null")
      .out;
}

TEST(PlxviewFlw, InfoListsThePages) {
  if (!Built()) GTEST_SKIP() << "the reader or the vector engine is not built";
  ScopedTempDir dir;
  const std::string path = FlwShowcase(5).WriteFile(dir.path(), "FIVE.PRS");
  PlxviewRun r = RunPlxview("info '" + path + "' 2>&1");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("format: 1526 Freelance\n"), std::string::npos) << r.out;
  // Sections count from 0 and page names from 1, so section 4 is "Page 5".
  for (const char* page : {"section 0: type 6, \"Page 1 Title\"", "section 1: type 6, \"Page 2\"",
                           "section 4: type 6, \"Page 5\"", "sections: 5\n"})
    EXPECT_NE(r.out.find(page), std::string::npos) << page << "\n" << r.out;
}

TEST(PlxviewFlw, EachPageShown) {
  if (!Built()) GTEST_SKIP() << "the reader or the vector engine is not built";
  PLX_REQUIRE_TOOLS("convert");
  ScopedTempDir dir;
  const std::string path = FlwShowcase(5).WriteFile(dir.path(), "FIVE.PRS");
  const struct {
    int section, x, y;
    const char* rgb;
  } cases[] = {
      {0, 100, 550, "208,177,161"},  // the "Title" layout's band
      {1, 300, 20, "113,178,207"},   // the "Basic Layout" band
      {1, 135, 447, "16,65,96"},     // a filled shape
      {2, 120, 450, "66,66,130"},    // the first bar
      {3, 100, 200, "96,49,129"},    // a pie slice
      {4, 600, 350, "255,255,255"},  // inside the value table
  };
  for (const auto& c : cases) {
    // The picture is named by section, so the two cases for section 1 write the same file, each
    // reading its pixel before the next run.
    const std::string png = dir.File("p" + std::to_string(c.section) + ".png");
    PlxviewRun r = RunPlxview("png '" + path + "' -o '" + png + "' --section " + std::to_string(c.section) + " 2>&1");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(PixelAt(png, c.x, c.y), c.rgb) << c.section << " at " << c.x << "," << c.y;
  }
}

TEST(PlxviewFlw, RefusedAndCutFiles) {
  if (!Built()) GTEST_SKIP() << "the reader or the vector engine is not built";
  ScopedTempDir dir;
  FlwFile nodata(30, 0x00090005);
  // Ended straight after its header, with no pages added: info has to fail on it.
  nodata.End();
  FlwFile cut = FlwShowcase(5);
  // Keeps only the first half of a good five-page file. Unlike the file without data, this one
  // must still give a picture and status 0.
  cut.Raw().Resize(cut.Bytes().Data().size() / 2);
  PlxviewRun bad = RunPlxview("info '" + nodata.WriteFile(dir.path(), "NODATA.PRS") + "' 2>&1");
  EXPECT_NE(bad.status, 0) << bad.out;
  PlxviewRun half = RunPlxview("png '" + cut.WriteFile(dir.path(), "HALF.PRS") + "' -o '" + dir.File("h.png") + "' 2>&1");
  EXPECT_EQ(half.status, 0) << half.out;
}

}  // namespace
