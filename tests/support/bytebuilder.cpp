/*
 * Writes bytes at a cursor, pos_, which may sit inside bytes_ or at its end but not past it. The
 * typed and text writers break their values down to Bytes(data, n), which alone decides what is
 * overwritten and what is appended. At and Resize move the cursor after changing the vector
 * directly, while the Patch calls store around it.
 */
#include "bytebuilder.h"

#include <algorithm>
#include <string>

ByteBuilder& ByteBuilder::Bytes(const void* data, size_t n) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  // The run splits at the current end: with 10 bytes held, pos_ 8 and n 5, two bytes are
  // overwritten, three appended, and pos_ becomes 13.
  size_t over = pos_ < bytes_.size() ? std::min(n, bytes_.size() - pos_) : 0;
  std::copy(p, p + over, bytes_.begin() + pos_);
  bytes_.insert(bytes_.end(), p + over, p + n);
  pos_ += n;
  return *this;
}

ByteBuilder& ByteBuilder::U8(uint8_t v) { return Bytes(&v, 1); }
ByteBuilder& ByteBuilder::Le16(uint16_t v) { return U8(v & 0xFF).U8(v >> 8); }
ByteBuilder& ByteBuilder::Le32(uint32_t v) { return Le16(v & 0xFFFF).Le16(v >> 16); }
ByteBuilder& ByteBuilder::Be16(uint16_t v) { return U8(v >> 8).U8(v & 0xFF); }
ByteBuilder& ByteBuilder::Be32(uint32_t v) { return Be16(v >> 16).Be16(v & 0xFFFF); }

ByteBuilder& ByteBuilder::Bytes(std::initializer_list<uint8_t> bytes) { return Bytes(bytes.begin(), bytes.size()); }

ByteBuilder& ByteBuilder::Str(std::string_view text) { return Bytes(text.data(), text.size()); }
ByteBuilder& ByteBuilder::CStr(std::string_view text) { return Str(text).U8(0); }

ByteBuilder& ByteBuilder::Field(std::string_view text, size_t n, uint8_t fill) {
  size_t len = text.size() < n ? text.size() : n;
  return Bytes(text.data(), len).Repeat(fill, n - len);
}

ByteBuilder& ByteBuilder::Repeat(uint8_t v, size_t n) {
  std::vector<uint8_t> run(n, v);
  return Bytes(run.data(), n);
}

ByteBuilder& ByteBuilder::PadTo(size_t offset, uint8_t fill) {
  // Unlike At, this writes fill over bytes already held between pos_ and offset.
  if (pos_ < offset) Repeat(fill, offset - pos_);
  return *this;
}

ByteBuilder& ByteBuilder::Align(size_t multiple, uint8_t fill) {
  // Rounds the write position up, not the size: 13 with multiple 8 gives 20 / 8 * 8 = 16, and 16
  // stays 16. A multiple of 0 is skipped because it would divide by zero.
  if (multiple) PadTo((pos_ + multiple - 1) / multiple * multiple, fill);
  return *this;
}

ByteBuilder& ByteBuilder::Append(const ByteBuilder& other) {
  return At(bytes_.size()).Bytes(other.bytes_.data(), other.bytes_.size());
}

ByteBuilder& ByteBuilder::At(size_t offset) {
  if (bytes_.size() < offset) bytes_.resize(offset);
  pos_ = offset;
  return *this;
}

ByteBuilder& ByteBuilder::Hex(std::string_view layout) {
  size_t i = 0;
  while (i < layout.size()) {
    if (layout[i] == ' ') {
      ++i;
      continue;
    }
    // The last word has no space after it, so find gives npos and the minimum turns that into the
    // layout's end.
    size_t end = std::min(layout.find(' ', i), layout.size());
    std::string word(layout.substr(i, end - i));
    if (size_t colon = word.find(':'); colon != std::string::npos) {
      At(std::stoul(word.substr(0, colon)));
      word = word.substr(colon + 1);
    }
    // A word such as "96:" leaves nothing here and only moves the position. A value above FF keeps
    // its low byte, and a word that is no number makes stoul throw.
    if (!word.empty()) U8(static_cast<uint8_t>(std::stoul(word, nullptr, 16)));
    i = end;
  }
  return *this;
}

ByteBuilder& ByteBuilder::Resize(size_t n, uint8_t fill) {
  bytes_.resize(n, fill);
  pos_ = n;
  return *this;
}

ByteBuilder& ByteBuilder::PatchLe16(size_t at, uint16_t v) {
  // The write position stays where it was, or at the end when it was there.
  bool atEnd = pos_ == bytes_.size();
  if (bytes_.size() < at + 2) bytes_.resize(at + 2);
  bytes_[at] = v & 0xFF;
  bytes_[at + 1] = v >> 8;
  if (atEnd) pos_ = bytes_.size();
  return *this;
}

ByteBuilder& ByteBuilder::PatchLe32(size_t at, uint32_t v) {
  return PatchLe16(at, v & 0xFFFF).PatchLe16(at + 2, v >> 16);
}

std::string ByteBuilder::WriteFile(const std::string& dir, const std::string& name) const {
  std::string path = dir + "/" + name;
  // An empty string tells the caller that the write failed.
  return WriteBytesToFile(path, bytes_.data(), bytes_.size()) ? path : std::string();
}
