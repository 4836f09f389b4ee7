// The MultiMate restart tests' shared part: a long document, built with either version's file
// builder (MmFile, Mm36File), and its restart check through a reader module.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "mmbuilder.h"
#include "reader_host.h"
#include "restart_equivalence.h"

// Pages of several blocks with format lines inside them, attributes open across paragraphs,
// newspaper columns, headers and decimal tabs.
template <class File>
File MmLongDocument(int pages) {
  File f;
  for (int i = 0; i < pages; ++i) {
    std::string t = MmFile::Format(i % 2 ? "2" : "1", "[---\xAF-----\xAF------]");
    if (i % 5 == 0) t += "\xD7\xAEHeader " + std::to_string(i) + "\xAE\xD7\xAE";
    for (int k = 0; k < 40; ++k) {
      if (k % 7 == 0) t += "\xB2";
      if (k == 20) t += MmFile::Format("1", "[--\xAF--]2   \xAE");
      t += "Words of paragraph " + std::to_string(k) + " on page " + std::to_string(i);
      if (k % 6 == 0) t += "\xFE" "12.5";
      if (k == 30) t += "\x11";
      t += "\xAE";
    }
    f.Page(t);
  }
  return f;
}

template <class File>
RestartReport MmRestartCheck(File& f, const std::string& module, int16_t fileId, const std::string& dir) {
  RestartReport r;
  ReaderHost host(module, f.WriteFile(dir, "LONG.DOC"), fileId);
  EXPECT_TRUE(host.ok());
  if (host.ok()) r = CheckRestartEquivalence(host);
  return r;
}
