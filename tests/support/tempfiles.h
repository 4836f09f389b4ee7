// Temporary directories and files for tests and fuzz targets.
//
//   ScopedTempDir dir;                       // a fresh empty directory
//   std::string path = dir.File("DOC.TXT");  // removed with the directory, whatever the test does
#pragma once

#include <cstddef>
#include <string>

// A new empty directory below parent (default: $TMPDIR, else /tmp); "" when none can be made.
// The caller removes it.
std::string MakeTempDir(const std::string& parent = {});

// As MakeTempDir, removed with everything in it when the process exits (for fuzz targets,
// which keep one working directory for the whole run).
std::string MakeTempDirForRun(const std::string& parent = {});

// Writes bytes to a file (creating or replacing it); false when it cannot be written.
bool WriteBytesToFile(const std::string& path, const void* data, size_t n);
// A file's bytes, "" when it cannot be read.
std::string ReadBytesFromFile(const std::string& path);

// A fresh empty directory for one scope: it and everything in it are removed when the fixture
// goes, also when a failed assertion leaves the test early.
class ScopedTempDir {
 public:
  ScopedTempDir();
  ~ScopedTempDir();
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;

  const std::string& path() const { return path_; }
  // The path of name inside the directory.
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};
