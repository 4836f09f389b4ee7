// Other programs the tests compare with: finding them, and LibreOffice run headless.
//
// A comparison that is skipped proves nothing, so under CI (CI=true) a missing peer fails the test
// by name; elsewhere the test skips, as a developer may not have every peer installed.
//
//   PLX_REQUIRE_TOOLS("wpd2text", "iconv");
//   std::string csv = SofficeConvert(path, "csv", dir.path());
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

// Whether a command is on the PATH.
bool ToolPresent(const std::string& name);

// Whether the tests run under CI ($CI is "true" or "1").
bool PlxUnderCi();

// The tools of the list that are not on the PATH, joined by spaces ("" when all are there).
std::string MissingTools(std::initializer_list<const char*> tools);

// Skips the test (fails it under CI) when one of the tools is missing. For a test body or SetUp.
#define PLX_REQUIRE_TOOLS(...)                                                                \
  do {                                                                                        \
    const std::string plx_missing_ = MissingTools({__VA_ARGS__});                             \
    if (!plx_missing_.empty()) {                                                              \
      if (PlxUnderCi()) GTEST_FAIL() << "peer missing under CI: " << plx_missing_;            \
      GTEST_SKIP() << "peer missing: " << plx_missing_ << " (scripts/deps installs it)";      \
    }                                                                                         \
  } while (0)

// LibreOffice's command ("soffice" or "libreoffice"), "" when it is not installed.
std::string OfficeCommand();

// Converts `in` with LibreOffice headless into `outdir`, as `--convert-to <format>` does
// ("txt:Text (encoded):UTF8", "csv:Text - txt - csv (StarCalc):44,34,76", "wk1", "rtf" ...),
// with a profile of its own in `outdir` so that runs at once never share one. Returns the path
// of the written file, "" when LibreOffice wrote nothing.
std::string SofficeConvert(const std::string& in, const std::string& format, const std::string& outdir);

// A text file's bytes without a leading UTF-8 byte-order mark ("" when it cannot be read).
std::string ReadTextFile(const std::string& path);

// The bytes without a leading UTF-8 byte-order mark.
std::string WithoutBom(std::string text);
