#include <gtest/gtest.h>
#include <windows.h>

// Each test runs in a fresh process, so this is the first thing the layer is asked.
TEST(KernelBuiltins, EveryBuiltInModuleIsThereBeforeAnyDrawing) {
  for (const char* name : {"KERNEL", "KEYBOARD", "USER", "GDI", "OLECLI", "PLXPDF.DRV"})
    EXPECT_NE(GetModuleHandle(name), 0) << name;
  HINSTANCE driver = LoadLibrary("PLXPDF.DRV");
  ASSERT_GE(driver, 32);
  EXPECT_NE(GetProcAddress(driver, MAKEINTRESOURCE(13)), nullptr) << "DeviceMode";
  FreeLibrary(driver);
}
