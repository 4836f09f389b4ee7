// Byte images for the identification tests: bytes placed at offsets, written to a file.
#pragma once

#include <fileid.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "bytebuilder.h"
#include "patterns.h"
#include "test_env.h"

// An image: hex bytes at offsets ("0:31 BE 00 96:00"), a gap between them zero-filled.
inline ByteBuilder Image(std::string_view layout = {}) { return ByteBuilder().Hex(layout); }

// A file holding an image, removed with its directory at the end of the test.
class ImageFile {
 public:
  ImageFile(const ByteBuilder& image, const std::string& name = "FILE") : path_(dir_.File(name)) {
    EXPECT_TRUE(WriteBytesToFile(path_, image.Data().data(), image.Size()));
  }
  const std::string& Path() const { return path_; }

 private:
  ScopedTempDir dir_;
  std::string path_;
};

// An image opened as identification opens it, with a stream of its own.
class ImageStream {
 public:
  explicit ImageStream(const ByteBuilder& image, const std::string& name = "FILE")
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
inline int IdentifyImage(const ByteBuilder& image, const std::string& name = "FILE", int* pattern = nullptr) {
  ImageStream is(image, name);
  return FiIdentifyStream(is.Stream(), FiExtensionOf(is.Path().c_str()), pattern);
}

// The answer of one built-in test on an image.
inline int RunFormatTest(int selector, const ByteBuilder& image) {
  ImageStream is(image);
  return FiFormatTest(selector, is.Stream());
}
