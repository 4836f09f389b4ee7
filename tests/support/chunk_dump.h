// Prints a word-processing chunk as one line per token or run of text, for test failures and
// for tests that compare chunks in words: "TABS 20", "TEXT Hi", "BREAK PARA", "END".
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <chunker.h>

std::string DumpWpChunk(const BYTE* data, size_t size);
inline std::string DumpWpChunk(const std::vector<BYTE>& chunk) { return DumpWpChunk(chunk.data(), chunk.size()); }
