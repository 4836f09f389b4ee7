// Identification of real files made by other programs, when they are present.
#include <fileid.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "test_env.h"

namespace {

TEST(FileIdSamples, RealFiles) {
  struct Sample {
    const char* name;
    int id;
  };
  const Sample samples[] = {
      {"testWordPerfect_51_52.doc", FIID_WP51},
      // A 6.1 document: 6.x files of any minor version are read as 6.0.
      {"testWordPerfect_6_61.wpd", FIID_WP60},
      {"testAmiPro30.sam", FIID_AMIPRO},
      {"testRTF.rtf", FIID_RTF},
      // This Write file has zero bytes at 96 and 116, as the Word 4 signature wants; that
      // signature is tried before Write's.
      {"testWindowsWrite.wri", FIID_WORD4},
      {"testIBM_DCA.rft", FIID_DCARFT},
      {"PF.WK1", FIID_123R2},
      {"testLotus123.wks", FIID_123R1},
      {"KSBASE.WQ1", FIID_QUATTROPRO},
  };
  int seen = 0;
  for (const Sample& s : samples) {
    std::string path = std::string(PLX_SAMPLES_DIR) + "/" + s.name;
    if (!std::filesystem::exists(path)) continue;
    ++seen;
    SCOPED_TRACE(s.name);
    int16_t id = -1;
    EXPECT_EQ(_FIIDFILE(path.c_str(), &id), 0);
    EXPECT_EQ(id, s.id);
  }
  if (seen == 0) GTEST_SKIP() << "no samples in " << PLX_SAMPLES_DIR;
}

}  // namespace
