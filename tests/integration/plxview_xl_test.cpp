// Excel 2 to 4 files made by the builder, through plxview and the sheet engine: the labels,
// numbers and string results each version holds come out as text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "plxview_run.h"
#include "tempfiles.h"
#include "test_env.h"
#include "xlbuilder.h"

namespace {

TEST(XlDocs, PlxviewShowsTheCells) {
  for (const char* m : {"rdxl.so", "sheetview.so"})
    if (!std::filesystem::exists(std::string(PLX_BIN_DIR) + "/" + m))
      GTEST_SKIP() << "the Excel reader or the sheet engine is not built";
  ScopedTempDir dir;
  const uint8_t str[8] = {0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
  for (int version : {2, 3, 4}) {
    SCOPED_TRACE(version);
    XlFile x(version);
    x.Dimensions(0, 3, 0, 3);
    x.Label(0, 0, "north").Label(0, 1, "east").Integer(1, 0, 42);
    x.Formula(1, 1, str).StringResult("west");
    if (version > 2) x.Rk(2, 0, (static_cast<uint32_t>(-7) << 2) | 2);
    PlxviewRun r = RunPlxview("text '" + x.WriteFile(dir.path(), "B" + std::to_string(version) + ".XLS") +
                              "' 2>/dev/null");
    EXPECT_EQ(r.status, 0);
    for (const char* word : {"north", "east", "42", "west"})
      EXPECT_NE(r.out.find(word), std::string::npos) << word << " in " << r.out;
    if (version > 2) {
      EXPECT_NE(r.out.find("-7"), std::string::npos) << r.out;
    }
  }
}

}  // namespace
