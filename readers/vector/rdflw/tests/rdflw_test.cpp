// rdflw through its routine table: header checks, pages, palettes, shapes and poly-paths.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <fileid.h>

#include "flw_sample.h"
#include "rdflw.h"
#include "reader_driver.h"
#include "test_env.h"
#include "vector_log.h"

namespace {

TEST(RdFlwDebug, Dump) {
  ScopedTempDir dir;
  ReaderDriver r(VWGETRTNS);
  ASSERT_EQ(r.Open(FlwPresentation(1).WriteFile(dir.path(), "A.PRS"), FIID_FREELANCE), VWERR_OK);
  r.Section();
  r.ReadToEnd();
  std::printf("%s\n", VectorLogJoined(r.Rec()).c_str());
  if (const char* out = std::getenv("FLW_SEEDS")) {
    FlwPresentation(2).WriteFile(out, "pages.prs");
    FlwFile cut = FlwPresentation(1);
    cut.Raw().Resize(cut.Bytes().Data().size() / 2);
    cut.WriteFile(out, "cut.prs");
  }
}

}  // namespace
