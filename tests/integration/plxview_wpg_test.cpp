// WordPerfect graphics and metafiles through plxview: identification finds each format, the
// bitmaps of both generations are shown as wpg2svg decodes them, and bad files get their
// refusal.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "plxview_run.h"
#include "tempfiles.h"
#include "test_env.h"
#include "wpgbuilder.h"
#include "wpgchecks.h"
#include "peers.h"

namespace {

bool Built(std::initializer_list<const char*> modules) {
  for (const char* m : modules)
    if (!std::filesystem::exists(std::string(PLX_BIN_DIR) + "/" + m)) return false;
  return true;
}

std::vector<uint32_t> Colours() {
  std::vector<uint32_t> c;
  for (uint32_t i = 0; i < 256; ++i) c.push_back((i * 0x3F1D27u) & 0xFFFFFF);
  return c;
}

// A placeable metafile: the 22-byte placeable header, then a metafile header and one record.
ByteBuilder Metafile() {
  ByteBuilder b;
  b.Le32(0x9AC6CDD7u).Le16(0).Le16(0).Le16(0).Le16(100).Le16(100).Le16(1440).Le32(0).Le16(0);
  b.Le16(2).Le16(9).Le16(0x0300).Le32(9 + 3).Le16(0).Le32(3).Le16(0);  // 9 header words, one record
  b.Le32(3).Le16(0);                                                   // the end record
  return b;
}

TEST(WpgFiles, IdentifiedByTheirBytes) {
  if (!Built({"rdwpg.so"})) GTEST_SKIP() << "the readers are not built";
  ScopedTempDir dir;
  Wpg1File one;
  one.Start(99, 99).Rectangle(0, 0, 9, 9).End();
  Wpg2File two;
  two.Start(1200, 1200, 0, 0, 0, 99, 99).Rectangle(Wpg2Attr(), 0, 0, 9, 9).End();
  const std::string a = one.WriteFile(dir.path(), "ONE.WPG"), b = two.WriteFile(dir.path(), "TWO.WPG"),
                    c = Metafile().WriteFile(dir.path(), "META.WMF");
  PlxviewRun r = RunPlxview("id '" + a + "' '" + b + "' '" + c + "'");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, a + ": 1507 WordPerfect Graphic\n" + b + ": 1527 WordPerfect Graphic 2\n" + c +
                       ": 1508 Windows Metafile\n");
}

TEST(WpgFiles, BitmapsShownAsWpg2svgDecodesThem) {
  if (!Built({"rdwpg.so", "rdwpg2.so", "bitmapview.so"})) GTEST_SKIP() << "the readers or the bitmap engine are not built";
  PLX_REQUIRE_TOOLS("wpg2svg", "convert");
  ScopedTempDir dir;
  Wpg1File one;
  one.Start(16, 6).ColourMap(0, Colours());
  one.Bitmap(16, 6, 8, {0x88, 3, 0x08, 1, 2, 3, 4, 5, 6, 7, 8, 0x00, 2, 0x90, 9, 0x80, 16, 0x10, 20, 21, 22, 23, 24,
                        25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35});
  one.End();
  Wpg2File two;
  two.Start(300, 300, 0, 0, 0, 16, 6).Palette(0, Colours());
  two.Bitmap(16, 6, 4, 1, {0x87, 3, 0x07, 1, 2, 3, 4, 5, 6, 7, 8, 0xFE, 1, 0x8F, 9, 0x7F, 15, 0xFF, 15, 0x0F, 20, 21,
                           22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35});
  two.End();
  for (const std::string& path : {one.WriteFile(dir.path(), "ONE.WPG"), two.WriteFile(dir.path(), "TWO.WPG")}) {
    SCOPED_TRACE(path);
    const std::string png = path + ".png";
    ASSERT_EQ(RunPlxview("png '" + path + "' -o '" + png + "' 2>/dev/null").status, 0);
    RgbImage shown = ParsePpm(RunTool("convert '" + png + "' -crop 16x6+0+0 +repage -depth 8 ppm:-"));
    RgbImage theirs = Wpg2svgImage(path);
    ASSERT_GT(theirs.width, 0);
    EXPECT_EQ(DescribeImageDifference(shown, theirs), "");
  }
}

// The share of dark pixels in a PNG.
double DarkShare(const std::string& png) {
  RgbImage img = ParsePpm(RunTool("convert '" + png + "' -depth 8 ppm:-"));
  if (img.width == 0) return 0;
  long dark = 0;
  for (size_t i = 0; i + 2 < img.rgb.size(); i += 3)
    if (img.rgb[i] < 64 && img.rgb[i + 1] < 64 && img.rgb[i + 2] < 64) ++dark;
  return double(dark) / (double(img.width) * img.height);
}

// Drawings need the vector engine: a box filled black shows as ink over much of the picture.
TEST(WpgFiles, DrawingsShownByTheVectorEngine) {
  if (!Built({"rdwpg.so", "rdwpg2.so", "vectorview.so"})) GTEST_SKIP() << "the readers or the vector engine are not built";
  PLX_REQUIRE_TOOLS("convert");
  ScopedTempDir dir;
  Wpg1File one;
  one.Start(2400, 1200).Line(1, 0, 1).Fill(1, 0).Rectangle(0, 0, 2400, 1200).End();
  Wpg2File two;
  two.Start(1200, 1200, 0, 0, 0, 2400, 1200).Rectangle(Wpg2Attr(0xA000), 0, 0, 2400, 1200).End();
  for (const std::string& path : {one.WriteFile(dir.path(), "ONE.WPG"), two.WriteFile(dir.path(), "TWO.WPG")}) {
    const std::string png = path + ".png";
    ASSERT_EQ(RunPlxview("png '" + path + "' -o '" + png + "' 2>/dev/null").status, 0) << path;
    EXPECT_GT(DarkShare(png), 0.05) << path;
  }
}

TEST(WpgFiles, BadFilesGetTheirRefusal) {
  if (!Built({"rdwpg.so", "rdwmf.so"})) GTEST_SKIP() << "the readers are not built";
  ScopedTempDir dir;
  ByteBuilder shortMeta = Metafile();
  shortMeta.Resize(30);
  const struct {
    const char* name;
    ByteBuilder file;
    const char* message;
  } cases[] = {
      {"ENC.WPG", Wpg1File(true, 5).Start(9, 9).Rectangle(0, 0, 1, 1).Bytes(), "password protected/encrypted"},
      {"EMPTY.WPG", Wpg1File().Start(9, 9).End().Bytes(), "This file contains no data"},
      {"NOROWS.WPG", Wpg1File().Start(9, 9).Bitmap(9, 0, 8, {}).Bytes(), "This file contains no data"},
      {"SHORT.WMF", shortMeta, "bad file"},
  };
  for (const auto& c : cases) {
    const std::string path = c.file.WriteFile(dir.path(), c.name);
    PlxviewRun r = RunPlxview("png '" + path + "' -o '" + path + ".png' 2>&1");
    EXPECT_NE(r.status, 0) << c.name;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.name << ": " << r.out;
  }
}

}  // namespace
