// plxview over Windows metafiles, which the vector engine plays from the file itself: png, and
// copy's picture.wmf, bitmap.bmp and dib.bmp read back by other programs. Needs the metafile
// reader; skipped without it.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <windows.h>

#include "plxview_run.h"
#include "test_env.h"
#include "peers.h"

namespace {

// A placeable metafile from the platform's recorder: a red box over the left half of a
// 2 x 1 inch picture. A white box covers the whole picture first, since wmf2gd fits what is
// drawn, not the header's box, into its image.
std::string WriteMetafile(const std::string& path) {
  HDC mdc = CreateMetaFile(nullptr);
  SetWindowOrgEx(mdc, 0, 0, nullptr);
  SetWindowExtEx(mdc, 2000, 1000, nullptr);
  HBRUSH red = CreateSolidBrush(RGB(220, 0, 0));
  SelectObject(mdc, GetStockObject(NULL_PEN));
  SelectObject(mdc, GetStockObject(WHITE_BRUSH));
  Rectangle(mdc, 0, 0, 2000, 1000);
  SelectObject(mdc, red);
  Rectangle(mdc, 0, 0, 1000, 1000);
  HMETAFILE mf = CloseMetaFile(mdc);
  DeleteObject(red);
  HGLOBAL file = PlxPlaceableMetaFile(mf, 2 * 2540, 2540);
  std::ofstream(path, std::ios::binary).write(static_cast<const char*>(GlobalLock(file)), std::streamsize(GlobalSize(file)));
  GlobalUnlock(file);
  GlobalFree(file);
  DeleteMetaFile(mf);
  return path;
}

bool HaveMetafileReader() { return std::filesystem::exists(std::string(PLX_BIN_DIR) + "/rdwmf.so"); }

// The colour at (x, y) of an image file, as "R,G,B", through ImageMagick.
std::string PixelOf(const std::string& image, int x, int y) {
  PlxviewRun r = RunShell("convert '" + image + "' -format '%[fx:int(255*p{" + std::to_string(x) + "," + std::to_string(y) +
                          "}.r)],%[fx:int(255*p{" + std::to_string(x) + "," + std::to_string(y) + "}.g)],%[fx:int(255*p{" +
                          std::to_string(x) + "," + std::to_string(y) + "}.b)]' info: 2>/dev/null");
  return r.out;
}

TEST(PlxviewVector, MetafileShownAndCopied) {
  if (!HaveMetafileReader()) GTEST_SKIP() << "the metafile reader is not built";
  PLX_REQUIRE_TOOLS("convert");
  ScopedTempDir dir;
  std::string wmf = WriteMetafile(dir.File("box.wmf"));
  PlxviewRun png = RunPlxview("png '" + wmf + "' -o '" + dir.File("box.png") + "' --size 400x300 2>&1");
  ASSERT_EQ(png.status, 0) << png.out;
  // Fit to window: 2 x 1 inch into 400 pixels across.
  EXPECT_EQ(PixelOf(dir.File("box.png"), 50, 50), "220,0,0");
  EXPECT_EQ(PixelOf(dir.File("box.png"), 300, 50), "255,255,255");
  std::string out = dir.File("copy");
  PlxviewRun copy = RunPlxview("copy '" + wmf + "' -o '" + out + "' 2>&1");
  ASSERT_EQ(copy.status, 0) << copy.out;
  for (const char* f : {"picture.wmf", "bitmap.bmp", "dib.bmp"}) EXPECT_TRUE(std::filesystem::exists(out + "/" + f)) << f;
  EXPECT_EQ(PixelOf(out + "/dib.bmp", 10, 10), "220,0,0");
  PLX_REQUIRE_TOOLS("wmf2gd");
  ASSERT_EQ(std::system(("wmf2gd -t png --maxwidth=200 --maxheight=100 -o '" + dir.File("gd.png") + "' '" + out +
                         "/picture.wmf' > /dev/null 2>&1").c_str()),
            0);
  // wmf2gd picks its own resolution within the bounds: look a tenth in from either side.
  PlxviewRun size = RunShell("identify -format '%w %h' '" + dir.File("gd.png") + "' 2>/dev/null");
  int w = 0, h = 0;
  ASSERT_EQ(std::sscanf(size.out.c_str(), "%d %d", &w, &h), 2) << size.out;
  EXPECT_EQ(w, 2 * h);
  EXPECT_EQ(PixelOf(dir.File("gd.png"), w / 10, h / 2), "220,0,0");
  EXPECT_EQ(PixelOf(dir.File("gd.png"), w - w / 10, h / 2), "255,255,255");
}

}  // namespace
