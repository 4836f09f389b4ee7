// A document played by the script reader and read through the chunker.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "chunk_dump.h"
#include "reader_host.h"
#include "script_reader.h"
#include "test_env.h"

#include <utils.h>

class ScriptDoc {
 public:
  // With open false the reader is opened later, by Open().
  explicit ScriptDoc(const std::string& script, const std::string& variant = "", bool open = true)
      : variant_(variant) {
    ScriptWriter w;
    w.Line(script);
    path_ = w.WriteTo(dir_.path());
    if (open) Open();
  }
  void Open() { host_ = std::make_unique<ReaderHost>(ScriptReaderModule(variant_), path_, SCRIPT_FORMAT_ID); }
  ReaderHost& host() { return *host_; }
  ReaderHost* operator->() { return host_.get(); }

 private:
  // The reader lets go of the file before its directory is removed.
  ScopedTempDir dir_;
  std::string variant_, path_;
  std::unique_ptr<ReaderHost> host_;
};

inline std::vector<BYTE> Bytes(const std::string& s) { return std::vector<BYTE>(s.begin(), s.end()); }

// The bail-out code f leaves by, 0 when it returns.
inline int BailCode(const std::function<void()>& f) {
  try {
    f();
  } catch (const UtBailOut& b) {
    return b.code;
  }
  return 0;
}

// The little-endian word at a chunk offset.
inline WORD LeWord(const std::vector<BYTE>& c, size_t at) { return static_cast<WORD>(c[at] | c[at + 1] << 8); }
