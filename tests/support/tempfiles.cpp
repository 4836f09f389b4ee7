/*
 * Makes uniquely named directories with mkdtemp and moves whole files through C stdio, with an
 * empty string as the sign of failure that the cleanup code tests before it records or removes a
 * path.
 */
#include "tempfiles.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

std::string MakeTempDir(const std::string& parent) {
  std::string base = parent;
  if (base.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    base = tmp && *tmp ? tmp : "/tmp";
  }
  std::string t = base + "/plxtest.XXXXXX";
  if (!mkdtemp(t.data())) return {};
  return t;
}

std::string MakeTempDirForRun(const std::string& parent) {
  static std::vector<std::string> made;
  std::string dir = MakeTempDir(parent);
  if (dir.empty()) return dir;
  // Registered at the first success only, so one handler covers the whole list. The list is
  // constructed before the handler is registered, so it is destroyed after the handler has run.
  if (made.empty())
    std::atexit([] {
      std::error_code ec;
      for (const std::string& d : made) std::filesystem::remove_all(d, ec);
    });
  made.push_back(dir);
  return dir;
}

bool WriteBytesToFile(const std::string& path, const void* data, size_t n) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = (n == 0 || std::fwrite(data, 1, n, f) == n);
  // Closing flushes the buffer and can fail by itself; it comes first so that a short write still
  // closes the file.
  return std::fclose(f) == 0 && ok;
}

std::string ReadBytesFromFile(const std::string& path) {
  std::string bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return bytes;
  char buf[65536];
  while (size_t n = std::fread(buf, 1, sizeof buf, f)) bytes.append(buf, n);
  std::fclose(f);
  return bytes;
}

ScopedTempDir::ScopedTempDir() : path_(MakeTempDir()) {}

ScopedTempDir::~ScopedTempDir() {
  if (path_.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}
