// A tile the platform cannot make, even after the chunk cache is flushed, ends the view with its
// out-of-memory status: no crash, no hang, the file closed.
#include <gtest/gtest.h>

#include <chunker.h>
#include <viewwin.h>

#include "script_reader.h"
#include "view_kit.h"

namespace {

TEST(BitmapviewInView, ATileThatCannotBeMadeEndsTheViewOutOfMemory) {
  ViewKitOptions o;
  o.engines = {{"bitmapview.so", std::string(PLX_BIN_DIR) + "/bitmapview.so"}};
  ViewKit kit(o);
  ASSERT_TRUE(kit.loaded() && kit.view());
  // One line of 40,000 pixels a chunk: wider than any device bitmap can be.
  std::string script = "type 4\nbmpheader 0 40000 3 40000 1 8\ngenlines 3 40000 0\neof\n";
  kit.View(kit.Write("wide.script", script), SCRIPT_FORMAT_ID);
  ReadAll(kit.view());
  EXPECT_EQ(HIWORD(kit.Status()), PLXVWE_NOMEMORY);
  EXPECT_FALSE(kit.Flags() & (PLXVWF_FILEOPEN | PLXVWF_DISPLAY));
  EXPECT_EQ(VwText(PLXVWE_NOMEMORY), "View window has run out of memory");
}

}  // namespace
