// Bitmap files made by the image tools, through plxview as a user runs it: `plxview copy` writes
// dib.bmp, whose pixels equal the tools' own decoding of the file, and `plxview png` shows it.
// Files the readers refuse end with the view's status text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bitmap_pixels.h"
#include "plxview_run.h"
#include "tempfiles.h"
#include "test_env.h"
#include "peers.h"

namespace fs = std::filesystem;

namespace {

bool Built(const char* module) { return fs::exists(std::string(PLX_BIN_DIR) + "/" + module); }

class PlxviewBitmaps : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* m : {"rdgif.so", "rdpcx.so", "rdtga.so", "rdimg.so", "rdbmp.so", "bitmapview.so"}) {
      if (!Built(m)) GTEST_SKIP() << m << " not built";
    }
    PLX_REQUIRE_TOOLS("convert", "pamtogif", "ppmtopcx", "pamtotga", "pbmtogem", "gemtopnm");
    ASSERT_EQ(Sh("convert -size 203x151 gradient:red-blue -swirl 200 -fill yellow -draw 'circle 100,75 100,40' "
                 "src.ppm"),
              0);
  }
  int Sh(const std::string& command) {
    return std::system(("cd '" + dir_.path() + "' && " + command + " 2>/dev/null").c_str());
  }
  ScopedTempDir dir_;
};

TEST_F(PlxviewBitmaps, CopiedPicturesEqualTheToolsDecoding) {
  const struct {
    const char* file;
    const char* make;
    const char* decode;  // FILE: the file's path
  } cases[] = {
      {"inter.gif", "pnmquant 200 src.ppm | pamtogif -interlace", "convert 'FILE' -depth 8 ppm:-"},
      {"c4.gif", "pnmquant 4 src.ppm | pamtogif", "convert 'FILE' -depth 8 ppm:-"},
      {"two.gif", "convert src.ppm -colors 20 \\( src.ppm -flop -colors 90 \\) GIF:-", "convert 'FILE[0]' -depth 8 ppm:-"},
      {"p24.pcx", "pamcut -width 101 src.ppm | ppmtopcx -24bit", "convert 'FILE' -depth 8 ppm:-"},
      {"p16.pcx", "pnmquant 16 src.ppm | ppmtopcx -planes 4", "convert 'FILE' -depth 8 ppm:-"},
      {"p8.pcx", "pnmquant 256 src.ppm | ppmtopcx -8bit", "convert 'FILE' -depth 8 ppm:-"},
      {"rle.tga", "convert src.ppm -compress RLE TGA:-", "convert 'FILE' -auto-orient -depth 8 ppm:-"},
      {"cmap.tga", "pnmquant 100 src.ppm | pamtotga -cmap", "convert 'FILE' -auto-orient -depth 8 ppm:-"},
      {"grey.tga", "ppmtopgm src.ppm | pamtotga -mono -norle", "convert 'FILE' -auto-orient -depth 8 ppm:-"},
      {"mono.img", "ppmtopgm src.ppm | pamthreshold | pamtopnm | pbmtogem", "gemtopnm 'FILE' | convert - -depth 8 ppm:-"},
      {"rle8.bmp", "convert src.ppm -colors 100 -type Palette -compress RLE BMP3:-", "convert 'FILE' -depth 8 ppm:-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_EQ(Sh(std::string(c.make) + " > " + c.file), 0);
    std::string path = dir_.File(c.file), out = dir_.File(std::string(c.file) + ".out");
    fs::create_directories(out);
    PlxviewRun r = RunPlxview("copy '" + path + "' -o '" + out + "' 2>&1");
    ASSERT_EQ(r.status, 0) << r.out;
    RgbImage mine = ParsePpm(RunTool("convert '" + out + "/dib.bmp' -depth 8 ppm:-"));
    std::string decode = c.decode;
    decode.replace(decode.find("FILE"), 4, path);
    RgbImage theirs = ParsePpm(RunTool(decode + " 2>/dev/null"));
    ASSERT_GT(theirs.width, 0);
    EXPECT_EQ(DescribeImageDifference(mine, theirs), "");

    std::string png = dir_.File(std::string(c.file) + ".png");
    r = RunPlxview("png '" + path + "' -o '" + png + "' 2>&1");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_GT(fs::exists(png) ? fs::file_size(png) : 0, 100u);
  }
}

TEST_F(PlxviewBitmaps, ToolFilesAreIdentified) {
  const struct {
    const char* file;
    const char* make;
    const char* id;
  } cases[] = {
      {"a.gif", "pnmquant 16 src.ppm | pamtogif", "1503"},
      {"b.gif", "convert src.ppm -colors 50 GIF87:-", "1503"},
      {"a.pcx", "ppmtopcx -24bit src.ppm", "1502"},
      {"b.pcx", "convert src.ppm -colors 50 PCX:-", "1502"},
      {"a.tga", "pamtotga -rgb src.ppm", "1512"},
      {"B.TGA", "convert src.ppm TGA:-", "1512"},
      {"a.img", "ppmtopgm src.ppm | pamthreshold | pamtopnm | pbmtogem", "1513"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(Sh(std::string(c.make) + " > " + c.file), 0) << c.file;
    PlxviewRun r = RunPlxview("id '" + dir_.File(c.file) + "'");
    EXPECT_NE(r.out.find(std::string(": ") + c.id + " "), std::string::npos) << c.file << ": " << r.out;
  }
}

TEST_F(PlxviewBitmaps, RefusedFilesEndWithTheViewsStatus) {
  const struct {
    const char* file;
    const char* bytes;  // printf format
    const char* status;
  } cases[] = {
      {"none.gif", "GIF89a\\001\\000\\001\\000\\000\\000\\000;", "This file contains no data"},
      {"deep.tga", "\\000\\000\\002\\000\\000\\000\\000\\000\\000\\000\\000\\000\\002\\000\\002\\000\\010\\000abcd",
       "bad file"},
      {"backwards.pcx", "\\012\\005\\001\\010\\012\\000\\000\\000\\002\\000\\000\\000", "bad file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_EQ(Sh(std::string("(printf '") + c.bytes + "'; head -c 128 /dev/zero) > " + c.file), 0);
    PlxviewRun r = RunPlxview("png '" + dir_.File(c.file) + "' -o '" + dir_.File("x.png") + "' 2>&1");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.out.find(c.status), std::string::npos) << r.out;
  }
}

}  // namespace
