// The word processor restart tests' whole check on one long document: the file reads as one
// section of more than three chunks, and every chunk rebuilt from its own spot equals its first
// build byte for byte.
//
//   ExpectDocumentRebuilds(PLX_BIN_DIR "/rdxxx.so", f.WriteFile(dir.path(), "LONG.XXX"), 1010);
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "reader_host.h"
#include "restart_equivalence.h"

inline void ExpectDocumentRebuilds(const std::string& module, const std::string& file, int16_t fileId) {
  ReaderHost host(module, file, fileId);
  ASSERT_TRUE(host.ok());
  RestartReport r = CheckRestartEquivalence(host);
  EXPECT_EQ(r.sections, 1);
  EXPECT_GT(r.chunks, 3);
  EXPECT_TRUE(r.mismatches.empty()) << r.mismatches.front();
}
