// TIFF, EPS previews, raw fax pages and PICT files made by the image tools, through plxview:
// identified as their formats, and the copied device-independent bitmap equals the tools'
// decoding of the same file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bitmap_pixels.h"
#include "plxview_run.h"
#include "tempfiles.h"
#include "test_env.h"
#include "peers.h"

namespace {

// SetUp draws two source pictures into a temporary directory, and each test derives its own files
// from them with the image tools before handing them to plxview by full path. ScopedTempDir is a
// member, so each test gets a fresh directory and no outputs carry over.
class PlxviewTiffFaxPict : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* m : {"rdtiff.so", "rdfax.so", "rdpict.so", "bitmapview.so"})
      if (!std::filesystem::exists(std::string(PLX_BIN_DIR) + "/" + m)) GTEST_SKIP() << m << " is not built";
    PLX_REQUIRE_TOOLS("convert", "tiffcp", "pbmtog3", "g3topbm", "python3");
    // src.ppm is the 8-bit colour source. bw.tif is its two-level form, needed because the G4
    // coding the tests apply with tiffcp exists only for one-bit images.
    ASSERT_EQ(Sh("convert -size 301x203 gradient:red-blue -swirl 200 -fill yellow -draw 'circle 150,100 150,60' "
                 "-depth 8 src.ppm && convert src.ppm -colorspace gray -threshold 50% -depth 1 -compress none bw.tif"),
              0);
  }
  // Runs a shell command line inside the temporary directory, so the tests can use bare file
  // names. The result is the raw system() status, which is 0 only when the cd and every step of an
  // && chain succeeded.
  int Sh(const std::string& command) {
    return std::system(("cd '" + dir_.path() + "' && " + command + " 2>/dev/null").c_str());
  }
  // plxview copy's dib.bmp as a picture.
  RgbImage Copied(const std::string& file) {
    // Each input gets its own output directory, such as out-g4.tif, so one case can't read the
    // dib.bmp of another.
    std::string out = dir_.File("out-" + file);
    PlxviewRun r = RunPlxview("copy '" + dir_.File(file) + "' -o '" + out + "' >/dev/null 2>&1");
    // EXPECT rather than ASSERT, since a fatal gtest assertion can't be used in a function that
    // returns a value.
    EXPECT_EQ(r.status, 0) << file;
    return ParsePpm(RunTool("convert '" + out + "/dib.bmp' -depth 8 ppm:-"));
  }
  ScopedTempDir dir_;
};

TEST_F(PlxviewTiffFaxPict, IdentifiedAndCopiedAsTheToolsDecodeThem) {
  // prev.eps is a binary EPS: a 30-byte header ('<4s6IH' is 4 + 24 + 2, unpadded), the PostScript,
  // then the TIFF preview. The PostScript is the 24-byte line in ps, so the header places the
  // preview at 30 + 24 = 54. The preview is g4.tif byte for byte, which is why the table below
  // expects prev.eps to decode as g4.tif does.
  ASSERT_EQ(Sh("tiffcp -c g4 bw.tif g4.tif && convert src.ppm -depth 8 r.tif && tiffcp -c lzw:2 r.tif lzw.tif && "
               "convert src.ppm -colors 16 -type Palette pal.tif && "
               "printf '%%!PS-Adobe-3.0 EPSF-3.0\\n' > ps && python3 -c \"import struct; ps=open('ps','rb').read(); "
               "t=open('g4.tif','rb').read(); open('prev.eps','wb').write(struct.pack('<4s6IH', b'\\xc5\\xd0\\xd3\\xc6', "
               "30, len(ps), 0, 0, 30+len(ps), len(t), 0xffff)+ps+t)\" && "
               "convert -size 1728x200 xc:white -fill black -draw 'rectangle 100,60 900,140' -alpha off -threshold 50% "
               "fax.pbm && pbmtog3 -reversebits -align8 fax.pbm > fax.g3 && "
               "convert src.ppm pict2.pict && convert src.ppm -colors 16 pal.pict"),
            0);
  const struct {
    const char* file;
    const char* id;
    // " -depth 8 ppm:-" is appended to this text, so it must end in a convert command; the fax
    // entry therefore pipes g3topbm into "convert -".
    const char* decode;  // the tools' decoding of the file
  } cases[] = {
      {"g4.tif", "1501", "convert g4.tif"},
      {"lzw.tif", "1501", "convert lzw.tif"},
      {"pal.tif", "1501", "convert pal.tif"},
      {"prev.eps", "1504", "convert g4.tif"},
      {"fax.g3", "1505", "g3topbm -reversebits fax.g3 | convert -"},
      {"pict2.pict", "1506", "convert pict2.pict"},
      {"pal.pict", "1506", "convert pal.pict"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    PlxviewRun id = RunPlxview("id '" + dir_.File(c.file) + "'");
    // The colon and spaces around the number make it match as a whole field, not as part of a
    // longer number.
    EXPECT_NE(id.out.find(std::string(": ") + c.id + " "), std::string::npos) << id.out;
    RgbImage theirs = ParsePpm(RunTool("cd '" + dir_.path() + "' && " + c.decode + " -depth 8 ppm:-"));
    ASSERT_GT(theirs.width, 0);
    EXPECT_EQ(DescribeImageDifference(Copied(c.file), theirs), "");
  }
}

TEST_F(PlxviewTiffFaxPict, DamagedFilesAreRefused) {
  // cut.tif is a real TIFF cut off after 60 bytes. far.tif is a bare 8-byte header whose
  // little-endian directory offset, bytes 00 10 00 00, is 4096, far past its end. zero.g3 has no
  // set bit, so it can't contain a fax end-of-line code.
  ASSERT_EQ(Sh("tiffcp -c g4 bw.tif g4.tif && head -c 60 g4.tif > cut.tif && printf 'II*\\0\\0\\20\\0\\0' > far.tif && "
               "head -c 700 /dev/zero > zero.g3"),
            0);
  for (const char* f : {"cut.tif", "far.tif", "zero.g3"}) {
    PlxviewRun r = RunPlxview("copy '" + dir_.File(f) + "' -o '" + dir_.File("bad") + "' 2>&1");
    EXPECT_NE(r.status, 0) << f;
    EXPECT_NE(r.out.find("plxview: "), std::string::npos) << f << ": " << r.out;
  }
}

}  // namespace
