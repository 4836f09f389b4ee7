// plxview over WordPerfect 5.1 documents with pictures: linked files beside the document and
// pictures embedded in its bytes drawn in place, the crossed box where a picture cannot be had,
// and OLE 1.0 objects drawn through their stored presentation. Pictures come from ImageMagick.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "bytebuilder.h"
#include "plxview_run.h"
#include "test_env.h"
#include "wpbuilder.h"
#include "wpgbuilder.h"
#include "peers.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Two halves: red on the left, blue on the right (64 x 48 pixels), in the given ImageMagick
// output form. ImageMagick writes the fewest bits the colours need: options may add a row of
// other colours below the halves for deeper pictures.
std::string MakePicture(const std::string& dir, const std::string& name, const std::string& options,
                        const std::string& coder) {
  std::string path = dir + "/" + name;
  std::string cmd = "convert -size 32x48 xc:'rgb(200,30,40)' -size 32x48 xc:'rgb(30,40,200)' +append " + options + " '" +
                    coder + path + "' 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) return "";
  return path;
}

// The bounding box "W H X Y" of the pixels of one colour in an image ("" when none).
std::string BoxOf(const std::string& image, const std::string& colour) {
  PlxviewRun r = RunShell("convert '" + image + "' -fill white +opaque '" + colour +
                          "' -fuzz 0 -format '%@' info: 2>/dev/null");
  int w, h, x, y;
  if (std::sscanf(r.out.c_str(), "%dx%d+%d+%d", &w, &h, &x, &y) != 4) return "";
  return std::to_string(w) + " " + std::to_string(h) + " " + std::to_string(x) + " " + std::to_string(y);
}

// Pixels of one colour, in the whole image or in a crop geometry of it.
int CountOf(const std::string& image, const std::string& colour, const std::string& crop = "") {
  std::string cropping = crop.empty() ? "" : " -crop " + crop + " +repage";
  PlxviewRun r = RunShell("convert '" + image + "'" + cropping + " -fill black +opaque '" + colour + "' -fill white -opaque '" + colour +
                          "' -format '%[fx:int(mean*w*h+0.5)]' info: 2>/dev/null");
  return std::atoi(r.out.c_str());
}

// A one-box document; box.flags 2 links box.name, 0x80 embeds picture 0 of the document.
std::string WriteDocument(const std::string& dir, const Wp5Codes::Box& box, const std::string& embedded = "",
                          const std::string& named = "") {
  Wp5Doc doc;
  if (!embedded.empty()) doc.Picture(embedded);
  if (!named.empty()) doc.NamedBlock("Obj 7", named);
  doc.Body(Wp5Codes().GraphicBox(box));
  return doc.WriteFile(dir, "DOC.WP");
}

PlxviewRun Png(const std::string& dir, const std::string& doc, const std::string& out) {
  // Linked pictures are named relative to where the viewer runs.
  return RunShell("cd '" + dir + "' && " + std::string(PLX_BIN_DIR) + "/plxview png '" + doc + "' -o '" + out +
                  "' --size 400x300 --mode normal 2>&1");
}

// Inside the box of the default one-box document (96 pixels square at the top left of the page,
// 10 pixels in), clear of its frame.
const char kInsideBox[] = "80x80+18+8";

class PlxviewGraphics : public ::testing::Test {
 protected:
  void SetUp() override {
    PLX_REQUIRE_TOOLS("convert");
  }
  ScopedTempDir dir_;
};

struct PictureCase {
  const char* name;
  const char* options;
  const char* coder;
};

// A linked picture in every bitmap form is drawn whole in its box: both halves, side by side,
// the same size.
TEST_F(PlxviewGraphics, LinkedPicturesDrawInTheirBox) {
  const PictureCase cases[] = {
      {"P1.BMP", "-type Palette", "BMP3:"},
      {"P4.BMP", "\\( -size 64x1 gradient:'rgb(0,255,0)'-'rgb(255,255,0)' -colors 3 \\) -append -type Palette", "BMP3:"},
      {"P8.BMP", "\\( -size 64x1 gradient:'rgb(0,255,0)'-'rgb(255,255,0)' \\) -append -type Palette", "BMP3:"},
      {"P24.BMP", "-type TrueColor", "BMP3:"},
      {"P.PCX", "", "PCX:"},                         {"P.GIF", "", "GIF:"},
  };
  for (const PictureCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(MakePicture(dir_.path(), c.name, c.options, c.coder), "");
    Wp5Codes::Box box;
    box.flags = 2;
    box.name = c.name;
    std::string doc = WriteDocument(dir_.path(), box);
    std::string png = dir_.File("out.png");
    PlxviewRun r = Png(dir_.path(), doc, png);
    ASSERT_EQ(r.status, 0) << r.out;
    std::string red = BoxOf(png, "rgb(200,30,40)"), blue = BoxOf(png, "rgb(30,40,200)");
    ASSERT_NE(red, "");
    ASSERT_NE(blue, "");
    int rw, rh, rx, ry, bw, bh, bx, by;
    std::sscanf(red.c_str(), "%d %d %d %d", &rw, &rh, &rx, &ry);
    std::sscanf(blue.c_str(), "%d %d %d %d", &bw, &bh, &bx, &by);
    EXPECT_EQ(ry, by);
    EXPECT_EQ(rh, bh);
    EXPECT_NEAR(bx, rx + rw, 1);
    EXPECT_NEAR(rw, bw, 1);
    // Solid: every pixel of the box is the picture's.
    EXPECT_EQ(CountOf(png, "rgb(200,30,40)"), rw * rh);
  }
}

TEST_F(PlxviewGraphics, MissingLinkedFileIsTheCrossedBox) {
  Wp5Codes::Box box;
  box.flags = 2;
  box.name = "GONE.BMP";
  std::string png = dir_.File("out.png");
  PlxviewRun r = Png(dir_.path(), WriteDocument(dir_.path(), box), png);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_GT(CountOf(png, "rgb(192,192,192)", kInsideBox), 80 * 80 * 9 / 10);
}

// An embedded picture is copied out of the document and drawn; no copy is left behind.
TEST_F(PlxviewGraphics, EmbeddedWpgDraws) {
  Wpg1File wpg;
  wpg.Start(1200, 1200).Fill(1, 4).Rectangle(0, 0, 1200, 1200).End();
  Wp5Codes::Box box;
  std::string doc = WriteDocument(dir_.path(), box, ReadAll(wpg.WriteFile(dir_.path(), "A.WPG")));
  std::string png = dir_.File("out.png");
  std::string tmp = dir_.File("tmp");
  std::filesystem::create_directories(tmp);
  PlxviewRun r = RunShell("cd '" + dir_.path() + "' && TMPDIR='" + tmp + "' TEMP='" + tmp + "' " + PLX_BIN_DIR +
                          "/plxview png '" + doc + "' -o '" + png + "' --size 400x300 --mode normal 2>&1");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(CountOf(png, "rgb(192,192,192)", kInsideBox), 0) << r.out;
  EXPECT_EQ(CountOf(png, "rgb(170,0,0)", kInsideBox), 80 * 80);
  EXPECT_TRUE(std::filesystem::is_empty(tmp));
}

}  // namespace

namespace {

// An OLE 1.0 object stream around a DIB presentation: embedded (with native data) or static.
std::string OleStream(const std::string& dib, bool isStatic) {
  ByteBuilder b;
  auto str = [&](const std::string& s) { b.Le32(uint32_t(s.size() + 1)).CStr(s); };
  b.Le32(0x0501).Le32(isStatic ? 3 : 2);
  if (!isStatic) {
    str("PBrush");
    str("");
    str("");
    b.Le32(4).Str("NATV");
    b.Le32(0x0501).Le32(5);
  }
  str("DIB");
  b.Le32(2540).Le32(1270).Le32(uint32_t(dib.size())).Str(dib);
  return b.String();
}

class PlxviewOle : public PlxviewGraphics {};

// The box of a 2:1 picture kept in its aspect and centred in the 96-pixel square: 96 x 48.
TEST_F(PlxviewOle, PresentationDrawsKeptInAspect) {
  std::string bmp = MakePicture(dir_.path(), "O.BMP", "-type TrueColor", "BMP3:");
  ASSERT_NE(bmp, "");
  const std::string dib = ReadAll(bmp).substr(14);
  Wpg1File wpg;
  wpg.Start(1200, 1200).Fill(1, 4).Rectangle(0, 0, 1200, 1200).End();
  const std::string picture = ReadAll(wpg.WriteFile(dir_.path(), "A.WPG"));
  struct Case {
    const char* name;
    std::string object;
    bool drawsObject;
  } cases[] = {
      {"embedded", OleStream(dib, false), true},
      {"static", OleStream(dib, true), true},
      {"damaged: the picture source", OleStream(dib, false).substr(0, 60), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Wp5Codes::Box box;
    box.name = "OLE7";
    box.useNamed = 1;
    std::string png = dir_.File("out.png");
    PlxviewRun r = Png(dir_.path(), WriteDocument(dir_.path(), box, picture, c.object), png);
    ASSERT_EQ(r.status, 0) << r.out;
    if (!c.drawsObject) {
      EXPECT_EQ(CountOf(png, "rgb(170,0,0)", kInsideBox), 80 * 80);
      continue;
    }
    int rw, rh, rx, ry, bw, bh, bx, by;
    ASSERT_EQ(std::sscanf(BoxOf(png, "rgb(200,30,40)").c_str(), "%d %d %d %d", &rw, &rh, &rx, &ry), 4);
    ASSERT_EQ(std::sscanf(BoxOf(png, "rgb(30,40,200)").c_str(), "%d %d %d %d", &bw, &bh, &bx, &by), 4);
    EXPECT_EQ(rh, bh);
    EXPECT_EQ(ry, by);
    EXPECT_EQ(bx, rx + rw);
    // The square is at (10, 0); the half-height picture sits in its middle.
    EXPECT_EQ(rx, 10);
    EXPECT_EQ(ry, 24);
    EXPECT_EQ(rw + bw, 96);
    EXPECT_EQ(CountOf(png, "rgb(192,192,192)", kInsideBox), 0);
  }
}

}  // namespace

namespace {

// Printing draws each picture straight into the printer's context, on every page it is on.
TEST_F(PlxviewGraphics, PrintedOnEveryPage) {
  PLX_REQUIRE_TOOLS("pdfimages");
  ASSERT_NE(MakePicture(dir_.path(), "P.BMP", "-type TrueColor", "BMP3:"), "");
  Wp5Codes::Box box;
  box.flags = 2;
  box.name = "P.BMP";
  Wp5Doc doc;
  doc.Body(Wp5Codes().GraphicBox(box).HardReturn().Byte(0x0C).GraphicBox(box).HardReturn());
  std::string path = doc.WriteFile(dir_.path(), "DOC.WP");
  std::string pdf = dir_.File("out.pdf");
  PlxviewRun r = RunShell("cd '" + dir_.path() + "' && " + std::string(PLX_BIN_DIR) + "/plxview pdf '" + path + "' -o '" +
                          pdf + "' 2>&1");
  ASSERT_EQ(r.status, 0) << r.out;
  // The colour picture on each of the two pages (the rules under the headers are grey), a
  // 64 x 48 picture kept in its aspect in a 1-inch box at 300 dots per inch.
  PlxviewRun list = RunShell("pdfimages -list '" + pdf + "' | tail -n +3 | awk '$6 == \"rgb\" {print $1, $4, $5}'");
  EXPECT_EQ(list.out, "1 300 225\n2 300 225\n") << RunShell("pdfimages -list " + pdf).out;
}

}  // namespace
