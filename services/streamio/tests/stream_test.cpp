// The buffered stream against files of known contents: get-byte, seek and tell.
#include <gtest/gtest.h>
#include <streamio.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "test_env.h"

namespace {

int ByteAt(long pos) { return int((pos * 7 + 3) & 0xFF); }

class StreamFile {
 public:
  explicit StreamFile(long length) : path_(dir_.File("data.bin")) {
    std::ofstream out(path_, std::ios::binary);
    for (long i = 0; i < length; ++i) out.put(char(ByteAt(i)));
    out.close();
    file_ = _lopen(path_.c_str(), OF_READ);
  }
  ~StreamFile() {
    if (file_ != HFILE_ERROR) _lclose(file_);
  }
  HFILE file() const { return file_; }

 private:
  ScopedTempDir dir_;
  std::string path_;
  HFILE file_ = HFILE_ERROR;
};

// One step of a case: take n bytes, seek, or check the position.
struct Op {
  enum Kind { Get, Seek, Tell } kind;
  long a = 0;    // Get: byte count; Seek: offset; Tell: expected position
  int b = 0;     // Seek: origin
  int want = 0;  // Seek: expected result
};
Op G(long n) { return {Op::Get, n}; }
Op S(long off, int origin, int want = 0) { return {Op::Seek, off, origin, want}; }
Op T(long pos) { return {Op::Tell, pos}; }

struct Case {
  const char* name;
  long length;
  std::vector<Op> ops;
};

// Runs the ops, tracking where the stream should be; every byte taken must be the file's byte
// at that position, or -1 once the position reaches the end.
void RunCase(const Case& c) {
  SCOPED_TRACE(c.name);
  StreamFile f(c.length);
  ASSERT_NE(f.file(), HFILE_ERROR);
  VXBUFFER vx;
  ASSERT_EQ(VXINIT(&vx, f.file()), &vx);
  long pos = 0;
  for (size_t i = 0; i < c.ops.size(); ++i) {
    const Op& op = c.ops[i];
    SCOPED_TRACE("op " + std::to_string(i));
    switch (op.kind) {
      case Op::Get:
        for (long n = 0; n < op.a; ++n) {
          int want = pos < c.length ? ByteAt(pos) : -1;
          int got = VxGetByte(&vx);
          ASSERT_EQ(got, want) << "at " << pos;
          if (got >= 0) ++pos;
        }
        break;
      case Op::Seek: {
        ASSERT_EQ(VXSEEK(&vx, op.a, SHORT(op.b)), op.want);
        if (op.want == 0) pos = op.b == 0 ? op.a : op.b == 1 ? pos + op.a : c.length + op.a;
        break;
      }
      case Op::Tell:
        ASSERT_EQ(VXTELL(&vx), op.a);
        ASSERT_EQ(pos, op.a);
        break;
    }
    // Between calls the handle stands at the end of the buffered range.
    ASSERT_EQ(_llseek(f.file(), 0, 1), vx.offset + vx.valid);
  }
}

TEST(Stream, GetSeekTellCases) {
  const Case cases[] = {
      {"empty file", 0, {T(0), G(1), T(0), G(3), T(0)}},
      {"exactly one buffer", 512, {G(512), T(512), G(1), T(512)}},
      {"one byte into the second buffer", 513, {G(512), T(512), G(1), T(513), G(2), T(513)}},
      {"back inside the buffer", 1000, {G(300), S(10, 0), T(10), G(5), T(15), S(-5, 1), T(10), G(600)}},
      {"forward inside the buffer", 1000, {G(2), S(400, 0), T(400), G(200), T(600)}},
      {"just past the buffer", 1000, {G(1), S(512, 0), T(512), G(10), T(522), S(0, 0), G(1000), T(1000)}},
      {"far outside the buffer", 5000, {G(10), S(4000, 0), G(5), T(4005), S(100, 0), G(3), T(103)}},
      {"origin 2, negative", 1500, {S(-10, 2), T(1490), G(11), T(1500), S(-1500, 2), G(1), T(1)}},
      {"origin 2 inside the buffer", 300, {G(5), S(-100, 2), T(200), G(100), T(300)}},
      {"origin 1 across buffers", 2000, {G(500), S(100, 1), T(600), S(-599, 1), T(1), G(1999), T(2000)}},
      {"seek after end of file", 700, {G(800), T(700), S(-1, 1), T(699), G(1), T(700)}},
      {"seek before the start fails", 800, {G(20), S(-30, 1, -1), T(20), S(-1, 0, -1), S(-900, 2, -1), T(20), G(800)}},
  };
  for (const Case& c : cases) RunCase(c);
}

// Past the end every get-byte refills and answers -1; the count must not creep down until it
// wraps and walks out of the buffer, and the position must stay at the length.
TEST(Stream, RepeatedReadsAtEndStayPinned) {
  for (long length : {0L, 100L, 512L}) {
    StreamFile f(length);
    VXBUFFER vx;
    VXINIT(&vx, f.file());
    for (long i = 0; i < length; ++i) ASSERT_EQ(VxGetByte(&vx), ByteAt(i));
    for (long i = 0; i < 70000; ++i) ASSERT_EQ(VxGetByte(&vx), -1) << "read " << i;
    EXPECT_EQ(vx.count, -1);
    EXPECT_EQ(VXTELL(&vx), length);
    // The stream still works: go back and read the last byte.
    if (length) {
      ASSERT_EQ(VXSEEK(&vx, -1, 2), 0);
      EXPECT_EQ(VxGetByte(&vx), ByteAt(length - 1));
    }
  }
}

// A seek to a byte already in the buffer reads nothing: the buffered copy is what comes back.
TEST(Stream, SeekInsideBufferDoesNotReread) {
  StreamFile f(600);
  VXBUFFER vx;
  VXINIT(&vx, f.file());
  for (int i = 0; i < 50; ++i) VxGetByte(&vx);
  vx.buffer[20] = BYTE(ByteAt(20) ^ 0xFF);
  ASSERT_EQ(VXSEEK(&vx, 20, 0), 0);
  EXPECT_EQ(vx.offset, 0);
  EXPECT_EQ(vx.valid, 512);
  EXPECT_EQ(VxGetByte(&vx), ByteAt(20) ^ 0xFF);
  // offset + valid is outside the buffer and reads afresh.
  ASSERT_EQ(VXSEEK(&vx, 512, 0), 0);
  EXPECT_EQ(vx.valid, 0);
  EXPECT_EQ(vx.offset, 512);
  EXPECT_EQ(VxGetByte(&vx), ByteAt(512));
}

// A failed seek leaves the stream exactly where it was, buffer and handle both.
TEST(Stream, FailedSeekKeepsTheStream) {
  StreamFile f(1200);
  VXBUFFER vx;
  VXINIT(&vx, f.file());
  for (int i = 0; i < 700; ++i) VxGetByte(&vx);
  VXBUFFER before = vx;
  EXPECT_EQ(VXSEEK(&vx, -5000, 2), -1);
  EXPECT_EQ(VXSEEK(&vx, -701, 1), -1);
  EXPECT_EQ(vx.offset, before.offset);
  EXPECT_EQ(vx.valid, before.valid);
  EXPECT_EQ(vx.count, before.count);
  EXPECT_EQ(vx.next, before.next);
  for (long i = 700; i < 1200; ++i) ASSERT_EQ(VxGetByte(&vx), ByteAt(i));
  EXPECT_EQ(VxGetByte(&vx), -1);
}

TEST(Stream, GiveBackAByte) {
  StreamFile f(513);
  VXBUFFER vx;
  VXINIT(&vx, f.file());
  for (long i = 0; i < 513; ++i) {
    int c = VxGetByte(&vx);
    ASSERT_EQ(c, ByteAt(i));
    VxUngetByte(&vx);
    ASSERT_EQ(VXTELL(&vx), i);
    ASSERT_EQ(VxGetByte(&vx), c);
  }
}

// A read error counts as end of input.
TEST(Stream, ReadErrorIsEndOfInput) {
  VXBUFFER vx;
  VXINIT(&vx, HFILE(9999));
  EXPECT_EQ(VxGetByte(&vx), -1);
  EXPECT_EQ(VxGetByte(&vx), -1);
  EXPECT_EQ(VXTELL(&vx), 0);
}

}  // namespace
