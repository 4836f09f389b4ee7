// Checks a library's export table through the layer's loader: each ordinal answers the entry
// point it names, as callers that bind by ordinal see it.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

struct ExpectedExport {
  int ordinal;
  const void* address;
};

template <size_t N>
void ExpectExports(const char* dosName, const ExpectedExport (&table)[N]) {
  HINSTANCE module = LoadLibrary((std::string(PLX_BIN_DIR) + "/" + dosName).c_str());
  ASSERT_GE(module, 32) << dosName;
  for (const ExpectedExport& e : table)
    EXPECT_EQ(reinterpret_cast<const void*>(GetProcAddress(module, MAKEINTRESOURCE(e.ordinal))), e.address)
        << dosName << " ordinal " << e.ordinal;
  FreeLibrary(module);
}

#define EXPORT_AT(ord, fn) ExpectedExport{ord, reinterpret_cast<const void*>(&fn)}
