// Byte images for the identification tests: hex bytes placed at offsets, written to a file.
#pragma once

#include <fileid.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "bytebuilder.h"
#include "patterns.h"
#include "test_env.h"

class Image {
 public:
  Image() = default;
  // "0:31 BE 00 96:00": bytes at offsets; a gap between them is zero-filled.
  explicit Image(std::string_view layout) { Spec(layout); }

  Image& Spec(std::string_view layout) {
    size_t at = 0;
    size_t i = 0;
    while (i < layout.size()) {
      if (layout[i] == ' ') {
        ++i;
        continue;
      }
      size_t end = std::min(layout.find(' ', i), layout.size());
      std::string word(layout.substr(i, end - i));
      if (size_t colon = word.find(':'); colon != std::string::npos) {
        at = std::stoul(word.substr(0, colon));
        word = word.substr(colon + 1);
      }
      if (!word.empty()) U8(at++, static_cast<uint8_t>(std::stoul(word, nullptr, 16)));
      i = end;
    }
    return *this;
  }
  Image& U8(size_t at, uint8_t v) {
    if (bytes_.size() <= at) bytes_.resize(at + 1);
    bytes_[at] = v;
    return *this;
  }
  Image& Fill(size_t at, size_t n, uint8_t v) {
    for (size_t i = 0; i < n; ++i) U8(at + i, v);
    return *this;
  }
  Image& Text(size_t at, std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) U8(at + i, static_cast<uint8_t>(text[i]));
    return *this;
  }
  Image& Le16(size_t at, uint16_t v) { return U8(at, v & 0xFF).U8(at + 1, v >> 8); }
  Image& Be16(size_t at, uint16_t v) { return U8(at, v >> 8).U8(at + 1, v & 0xFF); }
  Image& Le32(size_t at, uint32_t v) { return Le16(at, v & 0xFFFF).Le16(at + 2, v >> 16); }
  Image& Be32(size_t at, uint32_t v) { return Be16(at, v >> 16).Be16(at + 2, v & 0xFFFF); }
  Image& Append(std::string_view text) { return Text(bytes_.size(), text); }
  Image& AppendByte(uint8_t v) { return U8(bytes_.size(), v); }
  Image& Resize(size_t n, uint8_t fill = 0) {
    bytes_.resize(n, fill);
    return *this;
  }
  size_t Size() const { return bytes_.size(); }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

// A file holding an image, removed with its directory at the end of the test.
class ImageFile {
 public:
  ImageFile(const Image& image, const std::string& name = "FILE")
      : dir_(PlxTestTempDir()), path_(dir_ + "/" + name) {
    EXPECT_TRUE(WriteBytesToFile(path_, image.Bytes().data(), image.Size()));
  }
  ~ImageFile() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string dir_, path_;
};

// An image opened as identification opens it, with a stream of its own.
class ImageStream {
 public:
  explicit ImageStream(const Image& image, const std::string& name = "FILE")
      : file_(image, name), stream_(vx_) {
    handle_ = _lopen(file_.Path().c_str(), OF_READ);
    EXPECT_NE(handle_, HFILE_ERROR);
    stream_.Init(handle_);
  }
  ~ImageStream() {
    if (handle_ != HFILE_ERROR) _lclose(handle_);
  }
  FiStream& Stream() { return stream_; }
  VXBUFFER& Record() { return vx_; }
  const std::string& Path() const { return file_.Path(); }

 private:
  ImageFile file_;
  VXBUFFER vx_{};
  FiStream stream_;
  HFILE handle_ = HFILE_ERROR;
};

// The id identification gives an image stored under name; *pattern gets the answering pattern.
inline int IdentifyImage(const Image& image, const std::string& name = "FILE", int* pattern = nullptr) {
  ImageStream is(image, name);
  return FiIdentifyStream(is.Stream(), FiExtensionOf(is.Path().c_str()), pattern);
}

// The answer of one built-in test on an image.
inline int RunFormatTest(int selector, const Image& image) {
  ImageStream is(image);
  return FiFormatTest(selector, is.Stream());
}
