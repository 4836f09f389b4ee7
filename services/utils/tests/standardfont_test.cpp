// The shared pair of dialog fonts.
#include <gtest/gtest.h>
#include <utils.h>

#include <string>

namespace {

TEST(StandardFont, MadeOnceAndCounted) {
  PlxSetFixedMetricFonts(TRUE);
  UTSTANDARDFONT a{}, b{};
  _UTGETSTANDARDFONT(0, &a);
  _UTGETSTANDARDFONT(0, &b);
  EXPECT_NE(a.normal, 0);
  EXPECT_NE(a.bold, 0);
  EXPECT_EQ(a.normal, b.normal);
  // 8 * 96 / 72 is 10.67, which MulDiv rounds to 11.
  EXPECT_EQ(a.height, 11);  // 8 points at 96 dpi
  LOGFONT lf{};
  GetObject(a.bold, sizeof lf, &lf);
  EXPECT_EQ(lf.lfWeight, 700);
  EXPECT_EQ(std::string(lf.lfFaceName), "MS Sans Serif");
  _UTRELEASESTANDARDFONT();
  _UTRELEASESTANDARDFONT();
  // If this took the count to -1, the get below would skip creation and return zero handles, which
  // the check on c.normal would catch.
  _UTRELEASESTANDARDFONT();  // unmatched: nothing
  UTSTANDARDFONT c{};
  _UTGETSTANDARDFONT(0, &c);
  EXPECT_NE(c.normal, 0);
  _UTRELEASESTANDARDFONT();
  PlxSetFixedMetricFonts(FALSE);
}

}  // namespace
