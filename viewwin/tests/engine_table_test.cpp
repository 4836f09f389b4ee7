// The engine table kept in the view's cache: a start-up over unchanged engine files loads none
// of them, and a changed, added or removed file is noticed.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "script_reader.h"
#include "test_env.h"
#include "view_kit.h"

namespace fs = std::filesystem;

namespace {

const std::string kDoc = "text Hello\npara\neof\n";

std::vector<PLXENGINEREC> Engines() {
  HMODULE lib = GetModuleHandle("VIEWWIN");
  auto count = reinterpret_cast<int (*)()>(reinterpret_cast<void*>(GetProcAddress(lib, "PlxVwEngineCount")));
  auto get = reinterpret_cast<BOOL (*)(int, PLXENGINEREC*)>(reinterpret_cast<void*>(GetProcAddress(lib, "PlxVwGetEngine")));
  std::vector<PLXENGINEREC> out;
  if (!count || !get) return out;
  for (int i = 0; i < count(); ++i) {
    PLXENGINEREC e = {};
    get(i, &e);
    out.push_back(e);
  }
  return out;
}

// What a start-up registered, one line per engine: file, class, section type, flags, features,
// name.
std::string Table() {
  std::string s;
  for (const PLXENGINEREC& e : Engines())
    s += std::string(e.fileName) + " " + std::to_string(e.displayClass) + " " + std::to_string(e.sectionType) + " " +
         std::to_string(e.flags) + " " + std::to_string(e.features) + " " + e.name + "\n";
  return s;
}

bool Loaded(const char* module) { return GetModuleHandle(module) != 0; }

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Touch(const std::string& path) { fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(2)); }

TEST(EngineTable, AnUnchangedSetIsNotLoadedUntilAViewBindsOne) {
  ViewKit kit;
  const std::string first = Table();
  ASSERT_EQ(first, "HEXVIEW.DLL 3 0 0 0 Hex\nSPYVIEW.DLL 1 0 1 0 SPYVIEW\n");
  const std::string cache = std::string(PlxTestWinDir()) + "/viewwin.CA";
  kit.Restart();
  EXPECT_EQ(Table(), first);
  EXPECT_FALSE(Loaded("SPYVIEW"));
  EXPECT_FALSE(Loaded("HEXVIEW"));
  ASSERT_EQ(kit.View(kit.Write("d.script", kDoc), SCRIPT_FORMAT_ID), PLXVWR_OK);
  EXPECT_TRUE(Loaded("SPYVIEW"));
  EXPECT_FALSE(Loaded("HEXVIEW"));
  EXPECT_EQ(Engines()[1].loadCount, 1);
  // A steady start-up writes nothing to the cache.
  kit.Restart();
  const std::string kept = Bytes(cache);
  kit.Restart();
  EXPECT_TRUE(Bytes(cache) == kept);
  EXPECT_EQ(Table(), first);
}

TEST(EngineTable, AChangedFileIsAskedAgain) {
  ViewKit kit;
  const std::string spy = kit.dir() + "/viewer/spyview.so";
  {
    // The spy answers from the environment: while its file is unchanged it is not asked.
    ScopedEnv features("SPYVIEW_FEATURES", "8");
    kit.Restart();
    EXPECT_EQ(Engines()[1].features, 0);
    Touch(spy);
    kit.Restart();
    EXPECT_EQ(Engines()[1].features, 8);
    EXPECT_TRUE(Loaded("SPYVIEW"));  // just asked, kept for its first use
  }
  kit.Restart();
  EXPECT_FALSE(Loaded("SPYVIEW"));
  // Another module under the same name, of another size.
  fs::copy_file(std::string(PLX_BIN_DIR) + "/hexview.so", spy, fs::copy_options::overwrite_existing);
  kit.Restart();
  EXPECT_EQ(Table(), "HEXVIEW.DLL 3 0 0 0 Hex\nSPYVIEW.DLL 3 0 0 0 Hex\n");
}

TEST(EngineTable, AnAddedOrRemovedFileIsNoticed) {
  ViewKit kit;
  fs::copy_file(std::string(PLX_TESTMODS_DIR) + "/spyview.so", kit.dir() + "/viewer/spy2view.so");
  kit.Restart();
  EXPECT_EQ(Table(), "HEXVIEW.DLL 3 0 0 0 Hex\nSPY2VIEW.DLL 1 0 1 0 SPY2VIEW\nSPYVIEW.DLL 1 0 1 0 SPYVIEW\n");
  EXPECT_TRUE(Loaded("SPY2VIEW"));
  EXPECT_FALSE(Loaded("SPYVIEW"));
  fs::remove(kit.dir() + "/viewer/hexview.so");
  kit.Restart();
  EXPECT_EQ(Table(), "SPY2VIEW.DLL 1 0 1 0 SPY2VIEW\nSPYVIEW.DLL 1 0 1 0 SPYVIEW\n");
  // Removed after start-up: still no engine when a view asks for it.
  fs::remove(kit.dir() + "/viewer/spy2view.so");
  fs::remove(kit.dir() + "/viewer/spyview.so");
  EXPECT_EQ(kit.View(kit.Write("d.script", kDoc), SCRIPT_FORMAT_ID), PLXVWR_UNKNOWN);
}

TEST(EngineTable, AViewStillLoadsAndSavesTheEnginesOptions) {
  ViewKit kit;
  ASSERT_EQ(kit.View(kit.Write("d.script", kDoc), SCRIPT_FORMAT_ID), PLXVWR_OK);
  EXPECT_TRUE(Contains(kit.Spy(), "LOADOPTIONS new"));
  kit.Restart();  // the view's end saves "old"
  EXPECT_TRUE(Contains(kit.Spy(), "SAVEOPTIONS"));
  kit.ClearSpy();
  ASSERT_EQ(kit.View(kit.Write("d.script", kDoc), SCRIPT_FORMAT_ID), PLXVWR_OK);
  EXPECT_EQ(kit.Spy().at(0), "SPYVIEW LOADOPTIONS old");
  kit.ClearSpy();
  kit.Restart();
  EXPECT_TRUE(Contains(kit.Spy(), "SAVEOPTIONS"));
}

}  // namespace
