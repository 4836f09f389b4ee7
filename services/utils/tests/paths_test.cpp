/*
 * Runs a table of DOS and Unix style paths through both split calls, checking that the separator
 * stays with the directory and that the name is a pointer into the given path.
 */
#include <gtest/gtest.h>
#include <utils.h>

#include <string>

TEST(Paths, SplitAtTheLastSeparator) {
  const struct { const char *path, *dir, *name; } cases[] = {
      {"C:\\DOCS\\A.TXT", "C:\\DOCS\\", "A.TXT"},
      {"C:A.TXT", "C:", "A.TXT"},
      {"\\A.TXT", "\\", "A.TXT"},
      {"A.TXT", "", "A.TXT"},
      {"C:\\DOCS\\", "C:\\DOCS\\", ""},
      {"/home/u/docs/report.doc", "/home/u/docs/", "report.doc"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    // Filled beforehand, so a path without a directory must really write the empty string.
    char dir[64] = "garbage";
    _UTGETDIRNAMEFROMPATH(c.path, dir);
    EXPECT_STREQ(dir, c.dir) << c.path;
    const char* name = _UTGETFILENAMEFROMPATH(c.path);
    EXPECT_STREQ(name, c.name) << c.path;
    EXPECT_TRUE(name >= c.path && name <= c.path + std::string(c.path).size());  // points into it
  }
}
