// Documents for the writers' tests: scripted content read to its end through the chunker, and a
// writer job over its first section.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "kit.h"
#include "reader_host.h"
#include "script_reader.h"
#include "tempfiles.h"

namespace wrtest {

inline std::string ReadFile(const std::string& path) {
  std::string s;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    std::fclose(f);
  }
  return s;
}

// A scripted document read to its end through the chunker, and a job over its first section.
class Doc {
 public:
  explicit Doc(const std::string& script) {
    ScriptWriter w;
    w.Line(script);
    host_ = std::make_unique<ReaderHost>(ScriptReaderModule(), w.WriteTo(dir_.path()), SCRIPT_FORMAT_ID);
    EXPECT_TRUE(host_->ok());
    host_->ReadAll();
    CHSECTIONINFO s = host_->Section(0);
    WrDefaultOptions(&job.options);
    job.options.pitchAndFamily = 0x22;
    WrSourceFromSection(&s, host_->filter(), 0, &job.source);
    last_ = s.lastChunk;
  }
  WRPOS Start() const { return {0, 0}; }
  WRPOS End() const { return {last_, 0xFFFF}; }
  WORD lastChunk() const { return last_; }
  std::string Dir() const { return dir_.path(); }
  std::string Rtf() {
    HGLOBAL h = WrWriteRtf(&job, Start(), End(), FALSE);
    std::string s = TextOf(Bytes(h));
    if (h) GlobalFree(h);
    return s;
  }
  std::string Text() {
    EXPECT_TRUE(OpenClipboard(0));
    EmptyClipboard();
    WrWriteText(&job, Start(), End());
    std::string s = TextOf(Bytes(GetClipboardData(CF_TEXT)));
    CloseClipboard();
    return s;
  }

  WRJOB job{};

 private:
  ScopedTempDir dir_;  // outlives the reader's hold on the file
  std::unique_ptr<ReaderHost> host_;
  WORD last_ = 0;
};

// Script lines, each ended.
inline std::string Lines(std::initializer_list<const char*> lines) {
  std::string s;
  for (const char* l : lines) s += std::string(l) + "\n";
  return s;
}

}  // namespace wrtest
