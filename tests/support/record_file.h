// A spreadsheet file of records each led by its type and body length (16-bit little-endian),
// closed by the end record (type 1, empty). The file builders derive from it:
//
//   class XxxFile : public Le16RecordFile<XxxFile> { ... Record(14, body) ... };
#pragma once

#include <cstdint>
#include <string>

#include "bytebuilder.h"

template <class File>
class Le16RecordFile {
 public:
  File& Record(uint16_t type, const ByteBuilder& body) {
    b_.Le16(type).Le16(static_cast<uint16_t>(body.Size())).Append(body);
    return static_cast<File&>(*this);
  }
  // Bytes as they stand, for records the builder does not make.
  File& Raw(const ByteBuilder& bytes) {
    b_.Append(bytes);
    return static_cast<File&>(*this);
  }

  std::string Bytes(bool end = true) const {
    ByteBuilder b = b_;
    if (end) b.Le16(1).Le16(0);
    return b.String();
  }
  std::string WriteFile(const std::string& dir, const std::string& name, bool end = true) const {
    return ByteBuilder().Str(Bytes(end)).WriteFile(dir, name);
  }

 private:
  ByteBuilder b_;
};
