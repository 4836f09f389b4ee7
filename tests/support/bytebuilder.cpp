#include "bytebuilder.h"

#include <cstdio>
#include <cstring>

ByteBuilder& ByteBuilder::U8(uint8_t v) {
  bytes_.push_back(v);
  return *this;
}

ByteBuilder& ByteBuilder::Le16(uint16_t v) { return U8(v & 0xFF).U8(v >> 8); }
ByteBuilder& ByteBuilder::Le32(uint32_t v) { return Le16(v & 0xFFFF).Le16(v >> 16); }
ByteBuilder& ByteBuilder::Be16(uint16_t v) { return U8(v >> 8).U8(v & 0xFF); }
ByteBuilder& ByteBuilder::Be32(uint32_t v) { return Be16(v >> 16).Be16(v & 0xFFFF); }

ByteBuilder& ByteBuilder::Bytes(const void* data, size_t n) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  bytes_.insert(bytes_.end(), p, p + n);
  return *this;
}

ByteBuilder& ByteBuilder::Bytes(std::initializer_list<uint8_t> bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

ByteBuilder& ByteBuilder::Str(std::string_view text) { return Bytes(text.data(), text.size()); }
ByteBuilder& ByteBuilder::CStr(std::string_view text) { return Str(text).U8(0); }

ByteBuilder& ByteBuilder::Field(std::string_view text, size_t n, uint8_t fill) {
  size_t len = text.size() < n ? text.size() : n;
  return Bytes(text.data(), len).Repeat(fill, n - len);
}

ByteBuilder& ByteBuilder::Repeat(uint8_t v, size_t n) {
  bytes_.insert(bytes_.end(), n, v);
  return *this;
}

ByteBuilder& ByteBuilder::PadTo(size_t offset, uint8_t fill) {
  if (bytes_.size() < offset) Repeat(fill, offset - bytes_.size());
  return *this;
}

ByteBuilder& ByteBuilder::Align(size_t multiple, uint8_t fill) {
  if (multiple) PadTo((bytes_.size() + multiple - 1) / multiple * multiple, fill);
  return *this;
}

ByteBuilder& ByteBuilder::Append(const ByteBuilder& other) {
  return Bytes(other.bytes_.data(), other.bytes_.size());
}

ByteBuilder& ByteBuilder::PatchLe16(size_t at, uint16_t v) {
  if (bytes_.size() < at + 2) bytes_.resize(at + 2);
  bytes_[at] = v & 0xFF;
  bytes_[at + 1] = v >> 8;
  return *this;
}

ByteBuilder& ByteBuilder::PatchLe32(size_t at, uint32_t v) {
  return PatchLe16(at, v & 0xFFFF).PatchLe16(at + 2, v >> 16);
}

std::string ByteBuilder::WriteFile(const std::string& dir, const std::string& name) const {
  std::string path = dir + "/" + name;
  return WriteBytesToFile(path, bytes_.data(), bytes_.size()) ? path : std::string();
}

bool WriteBytesToFile(const std::string& path, const void* data, size_t n) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = (n == 0 || std::fwrite(data, 1, n, f) == n);
  return std::fclose(f) == 0 && ok;
}
