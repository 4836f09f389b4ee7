// The pattern table: an ordered list of patterns, each a short run of items (byte comparisons,
// seeks, range tests) ending in a result id or in one of the built-in format tests.
//
// The items are matched as they stand; there is no byte-coded form, so no operand value can be
// taken for the end of a pattern.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>

#include "fistream.h"

enum class FiOp : uint8_t {
  kSeek,         // to value from the start of the file
  kSeekEnd,      // to value (signed) from the end of the file
  kBytes,        // the next file bytes must be bytes[0..count)
  kNotByte,      // the next byte must exist and must not be lo
  kEither,       // the next byte must be lo or hi
  kByteRange,    // each of the next value bytes must lie in lo..hi
  kWordOutside,  // each of the next value LE words must lie outside lo..hi and not be 0xFFFF
  kSkip,         // skip value bytes
  kExtension,    // the next count characters of the extension must be bytes[0..count)
  kResult,       // matched: the pattern's answer is value
  kTest,         // the answer is the built-in test for value
};

inline constexpr int kFiMaxBytes = 20;

struct FiItem {
  FiOp op{};
  uint8_t count = 0;
  uint16_t lo = 0, hi = 0;
  int32_t value = 0;
  std::array<uint8_t, kFiMaxBytes> bytes{};
};

inline constexpr int kFiMaxItems = 10;

struct FiPattern {
  std::array<FiItem, kFiMaxItems> items{};
  uint8_t count = 0;
  constexpr FiPattern(std::initializer_list<FiItem> list) {
    for (const FiItem& item : list) {
      if (count == kFiMaxItems) throw "pattern too long";  // a compile-time error in the table
      items[count++] = item;
    }
  }
  constexpr std::span<const FiItem> Items() const { return {items.data(), count}; }
};

// ---- Builders for the table --------------------------------------------------------------
consteval uint8_t FiHexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  throw "bad hex digit";
}
// "31 BE 00": literal file bytes.
consteval FiItem Bytes(const char* hex) {
  FiItem item{FiOp::kBytes};
  for (const char* p = hex; *p;) {
    if (*p == ' ') { ++p; continue; }
    if (item.count == kFiMaxBytes) throw "too many bytes";
    item.bytes[item.count++] = FiHexDigit(p[0]) << 4 | FiHexDigit(p[1]);
    p += 2;
  }
  return item;
}
consteval FiItem Seek(int32_t offset) { return {FiOp::kSeek, 0, 0, 0, offset}; }
consteval FiItem SeekEnd(int32_t delta) { return {FiOp::kSeekEnd, 0, 0, 0, delta}; }
consteval FiItem Not(uint8_t b) { return {FiOp::kNotByte, 0, b}; }
consteval FiItem Either(uint8_t a, uint8_t b) { return {FiOp::kEither, 0, a, b}; }
consteval FiItem Range(int32_t n, uint8_t lo, uint8_t hi) { return {FiOp::kByteRange, 0, lo, hi, n}; }
consteval FiItem WordOutside(int32_t n, uint16_t lo, uint16_t hi) {
  return {FiOp::kWordOutside, 0, lo, hi, n};
}
consteval FiItem Skip(int32_t n) { return {FiOp::kSkip, 0, 0, 0, n}; }
consteval FiItem Ext(const char* chars) {
  FiItem item{FiOp::kExtension};
  for (const char* p = chars; *p; ++p) item.bytes[item.count++] = static_cast<uint8_t>(*p);
  return item;
}
consteval FiItem Result(int32_t id) { return {FiOp::kResult, 0, 0, 0, id}; }
consteval FiItem Test(int32_t id) { return {FiOp::kTest, 0, 0, 0, id}; }

// The table, in the order the patterns are tried.
std::span<const FiPattern> FiPatternTable();

// Three bytes of the file name's extension, upper-cased; 0 where the name gives fewer.
struct FiExtension {
  char chars[3] = {0, 0, 0};
};
FiExtension FiExtensionOf(const char* path);

// Runs one pattern from wherever the stream stands: its answer, or 0 when it does not match.
int FiMatchPattern(const FiPattern& pattern, FiStream& stream, const FiExtension& ext);

// The whole identification over an initialised stream: the first pattern's nonzero answer, or
// FIID_UNKNOWN. Leaves the stream at offset 0. *matched, when given, gets the number (from 1) of
// the pattern that answered, 0 when none did.
int FiIdentifyStream(FiStream& stream, const FiExtension& ext, int* matched = nullptr);

// The built-in tests, selected by the id of a kTest item: a format id, or 0.
bool FiHasFormatTest(int selector);
int FiFormatTest(int selector, FiStream& stream);
int FiWp42Scan(FiStream& stream);
