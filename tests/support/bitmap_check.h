// Checks for bitmap readers over real files: restart equivalence through the chunker, and each
// section's picture against an image tool's decoding of the same file.
//
//   CheckBitmapRestart(module, path, FIID_PCX);
//   CheckBitmapPixels(module, path, FIID_PCX, "pcxtoppm 'FILE'");   // FILE: the path
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bitmap_pixels.h"
#include "restart_equivalence.h"
#include "tempfiles.h"
#include "peers.h"

inline void CheckBitmapRestart(const std::string& module, const std::string& path, int16_t id) {
  ReaderHost host(module, path, id);
  ASSERT_TRUE(host.ok()) << path;
  RestartReport r = CheckRestartEquivalence(host);
  EXPECT_GT(r.chunks, 0) << path;
  for (auto& m : r.mismatches) ADD_FAILURE() << path << ": " << m;
}

// command names the file as FILE; for a file of several sections, FRAME becomes "[n]".
inline void CheckBitmapPixels(const std::string& module, const std::string& path, int16_t id,
                              const std::string& command, int tolerance = 0) {
  ReaderHost host(module, path, id);
  ASSERT_TRUE(host.ok()) << path;
  host.ReadAll();
  ASSERT_GT(host.SectionCount(), 0) << path;
  for (int s = 0; s < host.SectionCount(); ++s) {
    std::string c = command;
    std::string frame = host.SectionCount() > 1 ? "[" + std::to_string(s) + "]" : "";
    for (size_t at; (at = c.find("FRAME")) != std::string::npos;) c.replace(at, 5, frame);
    for (size_t at; (at = c.find("FILE")) != std::string::npos;) c.replace(at, 4, path);
    RgbImage theirs = ParsePpm(RunTool(c));
    ASSERT_GT(theirs.width, 0) << c;
    EXPECT_EQ(DescribeImageDifference(SectionImage(host, s), theirs, tolerance), "") << c;
  }
}

// Files made by the image tools in a temporary directory, from two pictures made there first:
// src.ppm (301 x 203, gradients and curves, so every palette and coding is exercised) and
// small.ppm (97 x 61, an odd width).
class BitmapToolsTest : public ::testing::Test {
 protected:
  struct Made {
    const char* file;
    const char* command;  // writes the file on its standard output
    const char* decode = nullptr;  // the tool decoding it (CheckBitmapPixels' form); null: the default
  };
  void SetUp() override {
    PLX_REQUIRE_TOOLS("convert", "pnmquant");
    ASSERT_EQ(Sh("convert -size 301x203 gradient:red-blue -swirl 200 -fill yellow -draw 'circle 150,100 150,60' "
                 "src.ppm && convert src.ppm -resize 97x61! small.ppm"),
              0);
  }
  int Sh(const std::string& command) {
    return std::system(("cd '" + dir_.path() + "' && " + command + " 2>/dev/null").c_str());
  }
  std::string File(const std::string& name) { return dir_.File(name); }
  // Makes each file, then checks its restart equivalence and its pixels.
  void CheckMade(const std::string& module, int16_t id, const std::vector<Made>& files, const char* decode) {
    for (const Made& m : files) {
      SCOPED_TRACE(m.file);
      ASSERT_EQ(Sh(std::string(m.command) + " > " + m.file), 0);
      CheckBitmapRestart(module, File(m.file), id);
      CheckBitmapPixels(module, File(m.file), id, m.decode ? m.decode : decode);
    }
  }
  ScopedTempDir dir_;
};
