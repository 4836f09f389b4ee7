/*
 * Loads two small test modules and checks how modules are found, counted, started, searched for
 * exports and let go. The modules report back through the environment: their exit routine sets
 * KTMOD_WEP, and KTMOD_FAIL makes the second one refuse to start. Since the environment, the use
 * counts and the keep setting belong to the whole process, tests clear the mark before relying on
 * it and free what they load. A load answers with a handle of at least 32 or a smaller error code.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "test_env.h"

namespace fs = std::filesystem;

namespace {

const std::string kModA = std::string(PLX_TESTMODS_DIR) + "/KTMODA.DLL";
const std::string kModB = std::string(PLX_TESTMODS_DIR) + "/ktmodb.dll";

// Casts through void* to reach the wanted function type. A name that is not found gives a null
// pointer, so call the result only where the export is known to exist.
template <typename F>
F Proc(HINSTANCE m, LPCSTR name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(m, name)));
}

// Code inside the test program itself, used both as an export to register and as an address that
// belongs to no loaded library.
int ProgramMarker() { return 7; }

}  // namespace

TEST(KernelModules, LoadCallsLibMainAndFreeCallsWep) {
  unsetenv("KTMOD_WEP");
  HINSTANCE a = LoadLibrary(kModA.c_str());
  ASSERT_GE(a, 32);
  EXPECT_EQ(GetModuleUsage(a), 1);
  EXPECT_EQ(Proc<HINSTANCE (*)()>(a, "Instance")(), a);  // LibMain got the instance
  EXPECT_EQ(LoadLibrary(kModA.c_str()), a);
  // Another spelling, with the extension .so, reaches the module already loaded and raises its
  // count instead of loading a second copy.
  EXPECT_EQ(LoadLibrary((std::string(PLX_TESTMODS_DIR) + "/ktmoda.so").c_str()), a);
  EXPECT_EQ(GetModuleUsage(a), 3);
  EXPECT_EQ(GetModuleHandle("KTMODA"), a);
  EXPECT_EQ(GetModuleHandle("ktmoda.dll"), a);
  FreeLibrary(a);
  FreeLibrary(a);
  // Three loads need three frees: after two the count is still 1 and the exit routine has not run.
  EXPECT_EQ(std::getenv("KTMOD_WEP"), nullptr);
  FreeLibrary(a);
  ASSERT_NE(std::getenv("KTMOD_WEP"), nullptr);
  // The module writes "A" only when its exit routine was passed WEP_FREE_DLL, so this checks the
  // argument as well as the call.
  EXPECT_STREQ(std::getenv("KTMOD_WEP"), "A");
  EXPECT_EQ(GetModuleUsage(a), 0);
  EXPECT_EQ(GetModuleHandle("KTMODA"), 0);
  EXPECT_EQ(GetProcAddress(a, "Answer"), nullptr);
  FreeLibrary(a);  // a stale handle is ignored
}

// Kept modules: freed by their last user they stay loaded, unstarted and unnamed, until taken
// up again (the same module, its state as it was) or let go when keeping ends.
TEST(KernelModules, KeptModulesServeTheNextLoadAndGoWhenKeepingEnds) {
  unsetenv("KTMOD_WEP");
  PlxKeepModules(TRUE);
  HINSTANCE a = LoadLibrary(kModA.c_str());
  ASSERT_GE(a, 32);
  auto answer = Proc<int (*)()>(a, "Answer");
  FreeLibrary(a);
  // The count is 0 and the name is gone, yet the exit routine has not run: it is put off until
  // keeping ends.
  EXPECT_EQ(std::getenv("KTMOD_WEP"), nullptr);
  EXPECT_EQ(GetModuleUsage(a), 0);
  EXPECT_EQ(GetModuleHandle("KTMODA"), 0);
  FreeLibrary(a);  // once more: nothing left to free
  EXPECT_EQ(LoadLibrary(kModA.c_str()), a);
  EXPECT_EQ(GetModuleUsage(a), 1);
  EXPECT_EQ(GetModuleHandle("KTMODA"), a);
  EXPECT_EQ(Proc<int (*)()>(a, "Answer"), answer);  // not loaded anew
  FreeLibrary(a);
  // Ending the keeping runs the exit routine of a module without users, after which its handle is
  // stale.
  PlxKeepModules(FALSE);
  ASSERT_NE(std::getenv("KTMOD_WEP"), nullptr);
  EXPECT_STREQ(std::getenv("KTMOD_WEP"), "A");
  EXPECT_EQ(GetProcAddress(a, "Answer"), nullptr);
  // In use when keeping ends, a module goes at its last FreeLibrary as ever.
  unsetenv("KTMOD_WEP");
  PlxKeepModules(TRUE);
  HINSTANCE b = LoadLibrary(kModA.c_str());
  PlxKeepModules(FALSE);
  EXPECT_EQ(GetModuleUsage(b), 1);
  EXPECT_EQ(std::getenv("KTMOD_WEP"), nullptr);
  FreeLibrary(b);
  EXPECT_NE(std::getenv("KTMOD_WEP"), nullptr);
  EXPECT_EQ(GetModuleHandle("KTMODA"), 0);
}

TEST(KernelModules, SameNamesInTwoModulesStayApart) {
  HINSTANCE a = LoadLibrary(kModA.c_str());
  HINSTANCE b = LoadLibrary(kModB.c_str());
  ASSERT_GE(a, 32);
  ASSERT_GE(b, 32);
  EXPECT_NE(a, b);
  EXPECT_EQ(Proc<int (*)()>(a, "Answer")(), 1);
  EXPECT_EQ(Proc<int (*)()>(b, "Answer")(), 2);
  // MAKEINTRESOURCE asks by ordinal. Both modules use 2 for Answer, while 3 exists only in the
  // first.
  EXPECT_EQ(Proc<int (*)()>(a, MAKEINTRESOURCE(2))(), 1);
  EXPECT_EQ(Proc<int (*)()>(b, MAKEINTRESOURCE(2))(), 2);
  EXPECT_EQ(Proc<int (*)()>(a, "answer")(), 1);  // export names ignore case
  EXPECT_EQ(GetProcAddress(b, MAKEINTRESOURCE(3)), nullptr);
  EXPECT_EQ(GetProcAddress(a, MAKEINTRESOURCE(0)), nullptr);
  // Found by dlsym when not in the table, but only in the module itself.
  EXPECT_EQ(Proc<int (*)()>(a, "PlainSymbol")(), 41);
  // GetVersion exists in the process but not in this module, so the search must not stray into
  // other libraries.
  EXPECT_EQ(GetProcAddress(a, "GetVersion"), nullptr);
  EXPECT_EQ(GetProcAddress(b, "NoSuchName"), nullptr);
  EXPECT_EQ(Proc<HINSTANCE (*)()>(a, "SelfFromAddress")(), a);
  EXPECT_EQ(PlxModuleFromAddress(reinterpret_cast<void*>(GetProcAddress(b, "Answer"))), b);

  char path[PLX_MAXPATH];
  int n = GetModuleFileName(a, path, sizeof path);
  // The directory comes back resolved, but the file name is as it was asked for at the first load.
  EXPECT_EQ(std::string(path), fs::canonical(PLX_TESTMODS_DIR).string() + "/KTMODA.DLL");
  EXPECT_EQ(n, int(std::strlen(path)));
  char small[5];
  // Five bytes hold four characters and the terminator, and the count leaves the terminator out.
  EXPECT_EQ(GetModuleFileName(a, small, sizeof small), 4);
  EXPECT_EQ(GetModuleFileName(0x7777, path, sizeof path), 0);
  FreeLibrary(a);
  FreeLibrary(b);
}

TEST(KernelModules, FailedStartUpAndMissingOrBadFiles) {
  setenv("KTMOD_FAIL", "1", 1);
  // LibMain returned 0, so the load fails with 11, and the module must not stay findable by name.
  EXPECT_EQ(LoadLibrary(kModB.c_str()), 11);
  unsetenv("KTMOD_FAIL");
  EXPECT_EQ(GetModuleHandle("KTMODB"), 0);
  EXPECT_EQ(LoadLibrary("C:\\NOWHERE\\RDNONE.DLL"), 2);
  EXPECT_EQ(LoadLibrary("TOOLHELP.DLL"), 2);
  EXPECT_EQ(LoadLibrary(""), 2);
  EXPECT_EQ(LoadLibrary(nullptr), 2);
  EXPECT_EQ(LoadLibrary(std::string(PLX_MAXPATH + 10, 'x').c_str()), 2);
  ScopedTempDir dir;
  std::ofstream(dir.File("junk.so")) << "not a shared object";
  // JUNK.DLL is matched to junk.so, so the file is found but cannot be loaded: 11, where a missing
  // file gives 2.
  EXPECT_EQ(LoadLibrary(dir.File("JUNK.DLL").c_str()), 11);
}

TEST(KernelModules, NameWithoutDirectoryLooksInTheCurrentDirectory) {
  char cwd[PLX_MAXPATH];
  ASSERT_TRUE(getcwd(cwd, sizeof cwd));
  ASSERT_EQ(chdir(PLX_TESTMODS_DIR), 0);
  HINSTANCE a = LoadLibrary("KTMODA.DLL");
  // Goes back before a is checked, since a failed assertion would leave later tests in the wrong
  // directory.
  ASSERT_EQ(chdir(cwd), 0);
  ASSERT_GE(a, 32);
  EXPECT_EQ(Proc<int (*)()>(a, "Answer")(), 1);
  FreeLibrary(a);
}

TEST(KernelModules, BuiltInModules) {
  HMODULE k = GetModuleHandle("KERNEL");
  ASSERT_NE(k, 0);
  EXPECT_EQ(GetModuleHandle("kernel.exe"), k);
  EXPECT_NE(GetModuleHandle("KEYBOARD"), 0);
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(k, "GetVersion")), reinterpret_cast<void*>(&GetVersion));
  EXPECT_NE(GetProcAddress(k, "THHOOK"), nullptr);
  EXPECT_EQ(LoadLibrary("KERNEL"), k);
  FreeLibrary(k);
  // One free more than there were loads: a built-in module must survive that too.
  FreeLibrary(k);
  EXPECT_EQ(GetModuleHandle("KERNEL"), k);  // never unloaded
  EXPECT_EQ(PlxModuleFromAddress(reinterpret_cast<void*>(&GlobalAlloc)), k);
  EXPECT_EQ(GetModuleHandle(nullptr), 0);
  EXPECT_EQ(GetModuleHandle("NOMODULE"), 0);
}

TEST(KernelModules, RegisteredAndLinkedInModules) {
  // Static, so the table still stands after the test returns; the registration is not undone here.
  static const PLXEXPORT exports[] = {{5, "Marker", reinterpret_cast<void*>(&ProgramMarker)}, PLX_EXPORT_END};
  HINSTANCE m = PlxRegisterModule("TESTPROG", exports, nullptr);
  ASSERT_GE(m, 32);
  // Case and extension do not count in the name, so this finds the first registration instead of
  // making a second.
  EXPECT_EQ(PlxRegisterModule("testprog.exe", exports, nullptr), m);
  EXPECT_EQ(GetModuleHandle("TESTPROG"), m);
  EXPECT_EQ(Proc<int (*)()>(m, MAKEINTRESOURCE(5))(), 7);
  EXPECT_EQ(GetProcAddress(m, "GetVersion"), nullptr);  // a program's table is its own
  EXPECT_EQ(PlxRegisterModule(nullptr, exports, nullptr), 0);
  // The program itself becomes a module when its code is asked about.
  HINSTANCE self = PlxModuleFromAddress(reinterpret_cast<void*>(&ProgramMarker));
  ASSERT_GE(self, 32);
  EXPECT_EQ(PlxModuleFromAddress(reinterpret_cast<void*>(&ProgramMarker)), self);
  EXPECT_EQ(PlxModuleFromAddress(nullptr), 0);
}
