// Checks for bitmap readers over real files: restart equivalence through the chunker, and each
// section's picture against an image tool's decoding of the same file.
//
//   CheckBitmapRestart(module, path, FIID_PCX);
//   CheckBitmapPixels(module, path, FIID_PCX, "pcxtoppm 'FILE'");   // FILE: the path
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "bitmap_pixels.h"
#include "restart_equivalence.h"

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
