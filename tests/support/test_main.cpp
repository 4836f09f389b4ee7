// The main of every test program: each test process gets a fresh Windows directory
// (PLX_WINDIR), so no test reads or changes the user's configuration or another test's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "test_env.h"

namespace {
std::string g_windir;
}

const char* PlxTestWinDir() { return g_windir.c_str(); }

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  g_windir = MakeTempDir();
  setenv("PLX_WINDIR", g_windir.c_str(), 1);
  int rc = RUN_ALL_TESTS();
  std::error_code ec;
  std::filesystem::remove_all(g_windir, ec);
  return rc;
}
