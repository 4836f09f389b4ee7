// rdtiff through the chunker: every chunk rebuilt from its spot equals its first build, and the
// pictures the chunks hold equal what the image tools decode from the same files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bitmap_pixels.h"
#include "bytebuilder.h"
#include "restart_equivalence.h"
#include "test_env.h"
#include "peers.h"

namespace {

std::string RdtiffModule() { return std::string(PLX_BIN_DIR) + "/rdtiff.so"; }

// Takes the path of a finished file and rebuilds its chunks in a host of its own, so it shares no
// reader state with CheckPixels. A failed ASSERT here returns from this helper alone, and the
// calling test goes on with its next file.
void CheckRestart(const std::string& path, int16_t id = 1501) {
  ReaderHost host(RdtiffModule(), path, id);
  ASSERT_TRUE(host.ok()) << path;
  RestartReport r = CheckRestartEquivalence(host);
  // A file that gave no chunks would also give no mismatches, so an empty run has to fail by
  // itself.
  EXPECT_GT(r.chunks, 0) << path;
  for (auto& m : r.mismatches) ADD_FAILURE() << path << ": " << m;
}

// Each section's picture against the tool's decoding of the same image; `sections` of them.
void CheckPixels(const std::string& path, int sections = 1, int16_t id = 1501, int tolerance = 0) {
  ReaderHost host(RdtiffModule(), path, id);
  ASSERT_TRUE(host.ok()) << path;
  host.ReadAll();
  // A missing or extra page fails here, before pictures are paired by index.
  ASSERT_EQ(host.SectionCount(), sections) << path;
  for (int s = 0; s < host.SectionCount(); ++s) {
    // The tool takes a page number in brackets after the file name, counted from 0 like the
    // sections, so section 2 is compared with "[2]".
    std::string frame = "[" + std::to_string(s) + "]";
    // Whatever the file's sample format, the tool's side becomes 8-bit RGB, and a single
    // comparison serves bilevel, grey, palette and colour.
    RgbImage theirs = ParsePpm(RunTool("convert '" + path + frame + "' -depth 8 ppm:-"));
    ASSERT_GT(theirs.width, 0) << path << frame;
    EXPECT_EQ(DescribeImageDifference(SectionImage(host, s), theirs, tolerance), "") << path << frame;
  }
}

// Each test starts with its own directory holding src.ppm (colour) and bw.tif (uncompressed,
// bilevel), from which the other files are derived.
class RdTiffTools : public ::testing::Test {
 protected:
  void SetUp() override {
    PLX_REQUIRE_TOOLS("convert", "tiffcp");
    // The odd width leaves rows that end inside a byte: 301 bilevel pixels take 38 bytes with 5
    // bits used in the last, and 301 4-bit pixels take 151 with half of the last unused.
    ASSERT_EQ(Sh("convert -size 301x203 gradient:red-blue -swirl 200 -fill yellow -draw 'circle 150,100 150,60' "
                 "-depth 8 src.ppm && convert src.ppm -colorspace gray -threshold 50% -depth 1 -compress none bw.tif"),
              0);
  }
  // Runs the command inside the test's directory, so bare file names work. The parts are joined
  // with &&, so a failure in an earlier step also gives a nonzero result.
  int Sh(const std::string& command) {
    return std::system(("cd '" + dir_.path() + "' && " + command + " 2>/dev/null").c_str());
  }
  std::string File(const std::string& name) { return dir_.File(name); }
  ScopedTempDir dir_;
};

TEST_F(RdTiffTools, BilevelInEveryCompression) {
  // The -r values cut the 203 rows differently: 16 gives 13 strips with 11 rows in the last, 7
  // gives 29 full strips, and 3 gives 68 with 2 rows in the last. -B writes big-endian files and
  // -f lsb2msb reverses the bit order within bytes.
  const char* options[] = {"-c none", "-c lzw", "-c packbits", "-c g3:1d", "-c g3:2d", "-c g3:2d:fill", "-c g4",
                           "-c g4 -r 16", "-c g3:2d -r 7 -f lsb2msb", "-c none -f lsb2msb", "-c g4 -B",
                           "-c packbits -B -r 3", "-c g3:1d:fill -f lsb2msb -B"};
  int n = 0;
  for (const char* o : options) {
    SCOPED_TRACE(o);
    std::string name = "bw" + std::to_string(n++) + ".tif";
    ASSERT_EQ(Sh(std::string("tiffcp ") + o + " bw.tif " + name), 0);
    CheckRestart(File(name));
    CheckPixels(File(name));
  }
  // Min-is-black coded as Group 4 keeps its photometric.
  ASSERT_EQ(Sh("convert bw.tif -negate -define tiff:photometric=min-is-black -compress none mib.tif && "
               "tiffcp -c g4 mib.tif mibg4.tif && tiffcp -c g3:2d mib.tif mibg3.tif"),
            0);
  CheckPixels(File("mibg4.tif"));
  CheckPixels(File("mibg3.tif"));
}

TEST_F(RdTiffTools, GreyPaletteAndColour) {
  const struct {
    const char* file;
    const char* command;
  } cases[] = {
      {"grey8.tif", "convert src.ppm -colorspace gray -depth 8 grey8.tif"},
      {"grey4.tif", "convert src.ppm -colorspace gray -depth 4 grey4.tif"},
      {"grey2.tif", "convert src.ppm -colorspace gray -depth 2 grey2.tif"},
      {"greylzw.tif", "convert src.ppm -colorspace gray -depth 8 g.tif && tiffcp -c lzw:2 -r 9 g.tif greylzw.tif"},
      {"minwhite.tif", "convert src.ppm -colorspace gray -depth 8 -define tiff:photometric=min-is-white minwhite.tif"},
      {"pal8.tif", "convert src.ppm -colors 200 -type Palette pal8.tif"},
      {"pal4.tif", "convert src.ppm -colors 16 -type Palette pal4.tif"},
      {"pal2.tif", "convert src.ppm -colors 4 -type Palette pal2.tif"},
      {"pal4pb.tif", "convert src.ppm -colors 16 -type Palette p.tif && tiffcp -c packbits -r 11 p.tif pal4pb.tif"},
      {"rgb.tif", "convert src.ppm -depth 8 rgb.tif"},
      {"rgblzw.tif", "convert src.ppm -depth 8 r.tif && tiffcp -c lzw:2 -r 5 r.tif rgblzw.tif"},
      {"rgbpb.tif", "convert src.ppm -depth 8 r2.tif && tiffcp -c packbits -B r2.tif rgbpb.tif"},
      {"rgba.tif", "convert src.ppm -depth 8 -alpha on -channel A -fx 'i/w' +channel rgba.tif"},
      {"rgb16.tif", "convert src.ppm -depth 16 rgb16.tif"},
      // 16-bit samples with LZW and horizontal differencing: what the image tools write by default.
      {"rgb16lzw.tif", "convert src.ppm -depth 16 -compress LZW rgb16lzw.tif"},
      {"rgb16lzwbig.tif", "convert src.ppm -depth 16 r16.tif && tiffcp -B -c lzw:2 -r 7 r16.tif rgb16lzwbig.tif"},
      {"grey16lzw.tif",
       "convert src.ppm -colorspace gray -depth 8 g8.pgm && convert g8.pgm -depth 16 -compress LZW grey16lzw.tif"},
  };
  // The 16-bit files match with tolerance 0 because their samples come from 8-bit ones: 0x5A is
  // stored as 0x5A5A, and the high byte the reader keeps is 0x5A again. The grey case goes through
  // an 8-bit file first for the same effect; finer grey values could round differently in the
  // tool.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_EQ(Sh(c.command), 0);
    CheckRestart(File(c.file));
    CheckPixels(File(c.file));
  }
}

TEST_F(RdTiffTools, SeveralPages) {
  // The pages differ in format (RGB, palette, bilevel), so settings left over from one page would
  // spoil the next.
  ASSERT_EQ(Sh("convert src.ppm -depth 8 rgb.tif && convert src.ppm -colors 16 -type Palette pal.tif && "
               "tiffcp -c lzw rgb.tif pal.tif bw.tif pages.tif"),
            0);
  CheckRestart(File("pages.tif"));
  CheckPixels(File("pages.tif"), 3);
}

// Tall coded pages: chunks begin in the middle of CCITT strips, and are rebuilt after other
// strips and other pages were read.
TEST_F(RdTiffTools, CcittRestartsInsideStrips) {
  // At 700 rows a strip the 2200 rows make three full strips and one of 100; at 500, four full
  // ones and one of 200.
  ASSERT_EQ(Sh("convert -size 1400x2200 xc:white -fill black -draw 'circle 700,1100 700,300' "
               "-draw 'rectangle 100,100 300,2100' -alpha off -threshold 50% -depth 1 -compress none tall.tif && "
               "tiffcp -c g4 -r 700 tall.tif bw.tif tall.tif g4.tif && tiffcp -c g3:2d -r 500 tall.tif bw.tif g3.tif"),
            0);
  for (const char* f : {"g4.tif", "g3.tif"}) {
    SCOPED_TRACE(f);
    CheckRestart(File(f));
  }
  // Outside the loop because the page counts differ.
  CheckPixels(File("g4.tif"), 3);
  CheckPixels(File("g3.tif"), 2);
}

// The last chunk of a top-first image holding a single line.
TEST_F(RdTiffTools, LastChunkOfOneLine) {
  // 961 rows leave one over for any chunk height that divides 960. In the Group 4 copy that last
  // row is coded against the row before it, so its rebuild depends on the reference row kept in
  // the spot.
  ASSERT_EQ(Sh("convert -size 301x961 xc:white -fill black -draw 'circle 150,480 150,100' -alpha off -threshold 50% "
               "-depth 1 -compress none one.tif && tiffcp -c g4 one.tif oneg4.tif"),
            0);
  for (const char* f : {"one.tif", "oneg4.tif"}) {
    SCOPED_TRACE(f);
    CheckRestart(File(f));
    CheckPixels(File(f));
  }
}

TEST_F(RdTiffTools, EpsPreview) {
  // The header packs to 4 + 6 * 4 + 2 = 30 bytes and the PostScript text is 30 more, so the TIFF
  // begins at byte 60. It is appended unchanged: the offsets inside it still count from its own
  // start, not from that of the EPS file.
  PLX_REQUIRE_TOOLS("python3");
  // An EPS file with a preview header: the TIFF preview lies behind the PostScript.
  ASSERT_EQ(Sh("tiffcp -c lzw bw.tif pv.tif && printf '%%!PS-Adobe-3.0 EPSF-3.0\\n%%%%EOF\\n' > ps.eps && "
               "python3 -c \"import struct,sys; ps=open('ps.eps','rb').read(); tf=open('pv.tif','rb').read(); "
               "h=struct.pack('<4s6IH', b'\\xc5\\xd0\\xd3\\xc6', 30, len(ps), 0, 0, 30+len(ps), len(tf), 0xffff); "
               "open('prev.eps','wb').write(h+ps+tf)\""),
            0);
  CheckRestart(File("prev.eps"), 1504);
  ReaderHost host(RdtiffModule(), File("prev.eps"), 1504);
  ASSERT_TRUE(host.ok());
  host.ReadAll();
  // The expected picture comes from bw.tif, since the tool could render the PostScript instead of
  // the preview if given prev.eps. LZW is lossless, so the pixels must agree exactly.
  RgbImage theirs = ParsePpm(RunTool("convert '" + File("bw.tif") + "' -depth 8 ppm:-"));
  EXPECT_EQ(DescribeImageDifference(SectionImage(host, 0), theirs), "");
}

}  // namespace
