// Byte builder: writes a file of some format in a few lines of a test.
//
//   ByteBuilder b;
//   b.Str("MAGIC").Le16(2).Le32(0x1234).PadTo(128).Be16(7);
//   std::string path = b.WriteFile(dir, "TEST.DOC");
//
// Every writer writes at the write position, which follows what was written: bytes are appended
// until At(offset) moves it, after which they overwrite what is there (and extend past the end).
//
//   ByteBuilder().Hex("0:31 BE 96:00").At(200).Str("NAME")   // bytes at offsets, gaps zero
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tempfiles.h"

class ByteBuilder {
 public:
  ByteBuilder& U8(uint8_t v);
  ByteBuilder& Le16(uint16_t v);
  ByteBuilder& Le32(uint32_t v);
  ByteBuilder& Be16(uint16_t v);
  ByteBuilder& Be32(uint32_t v);
  ByteBuilder& Bytes(const void* data, size_t n);
  ByteBuilder& Bytes(std::initializer_list<uint8_t> bytes);
  ByteBuilder& Str(std::string_view text);   // the characters, no terminator
  ByteBuilder& CStr(std::string_view text);  // the characters and a 0 byte
  // A text in a fixed field of n bytes, cut or padded with fill.
  ByteBuilder& Field(std::string_view text, size_t n, uint8_t fill = 0);
  ByteBuilder& Repeat(uint8_t v, size_t n);
  ByteBuilder& PadTo(size_t offset, uint8_t fill = 0);   // no-op when already past it
  ByteBuilder& Align(size_t multiple, uint8_t fill = 0);
  // Appends other's bytes at the end, wherever the write position is.
  ByteBuilder& Append(const ByteBuilder& other);

  // Moves the write position to offset; a gap past the end is zero-filled.
  ByteBuilder& At(size_t offset);
  // Hex bytes written from the write position; "n:" moves it to the decimal offset n first:
  // "0:31 BE 00 96:00".
  ByteBuilder& Hex(std::string_view layout);
  // Cuts or extends (with fill) the bytes to n; the write position goes to the end.
  ByteBuilder& Resize(size_t n, uint8_t fill = 0);

  // Overwrites bytes already written (a length or an offset known only later).
  ByteBuilder& PatchLe16(size_t at, uint16_t v);
  ByteBuilder& PatchLe32(size_t at, uint32_t v);

  size_t Size() const { return bytes_.size(); }
  const std::vector<uint8_t>& Data() const { return bytes_; }
  std::string String() const { return std::string(bytes_.begin(), bytes_.end()); }

  // Writes the bytes to dir/name and answers the path.
  std::string WriteFile(const std::string& dir, const std::string& name) const;

 private:
  std::vector<uint8_t> bytes_;
  size_t pos_ = 0;
};
