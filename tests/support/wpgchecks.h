// Checks the WordPerfect Graphics readers' tests share: restart equivalence through the real
// chunker, and a bitmap section's picture against the one wpg2svg embeds for the same file.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "bitmap_pixels.h"
#include "restart_equivalence.h"

// The picture wpg2svg embeds in its drawing of the file (decoded by ImageMagick, flattened on
// white); empty when either tool fails.
inline RgbImage Wpg2svgImage(const std::string& path) {
  const std::string bmp = path + ".bmp";
  return ParsePpm(RunTool("wpg2svg '" + path + "' | grep -o 'base64,[^\\\"]*' | cut -c8- | base64 -d > '" + bmp +
                          "' && convert '" + bmp + "' -background white -flatten -depth 8 ppm:-"));
}

inline void WpgCheckRestart(const std::string& module, const std::string& path, int16_t id, int minChunks) {
  ReaderHost host(module, path, id);
  ASSERT_TRUE(host.ok()) << path;
  RestartReport r = CheckRestartEquivalence(host);
  EXPECT_GE(r.chunks, minChunks) << path;
  for (auto& m : r.mismatches) ADD_FAILURE() << path << ": " << m;
}

inline void WpgCheckPixels(const std::string& module, const std::string& path, int16_t id) {
  ReaderHost host(module, path, id);
  ASSERT_TRUE(host.ok()) << path;
  host.ReadAll();
  RgbImage theirs = Wpg2svgImage(path);
  ASSERT_GT(theirs.width, 0) << path;
  EXPECT_EQ(DescribeImageDifference(SectionImage(host, 0), theirs), "") << path;
}
