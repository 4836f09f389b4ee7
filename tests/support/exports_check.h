// The ordinals a caller binds in a library it calls, checked through the layer's loader: each
// answers the entry point the caller means. Each library's tests list the ordinals it uses of
// the libraries below it:
//
//   ExpectExports("UTILS.DLL", {EXPORT_AT(24, _UTBAILOUT), EXPORT_AT(21, _UTGETFONT)});
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <initializer_list>
#include <string>

struct ExpectedExport {
  int ordinal;
  const void* address;
};

inline void ExpectExports(const char* dosName, std::initializer_list<ExpectedExport> table) {
  HINSTANCE module = LoadLibrary((std::string(PLX_BIN_DIR) + "/" + dosName).c_str());
  ASSERT_GE(module, 32) << dosName;
  for (const ExpectedExport& e : table)
    EXPECT_EQ(reinterpret_cast<const void*>(GetProcAddress(module, MAKEINTRESOURCE(e.ordinal))), e.address)
        << dosName << " ordinal " << e.ordinal;
  FreeLibrary(module);
}

#define EXPORT_AT(ord, fn) ExpectedExport{ord, reinterpret_cast<const void*>(&fn)}
