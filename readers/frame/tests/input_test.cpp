// The shared input routines against real files, short ones above all.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bytebuilder.h"
#include "input.h"
#include "test_env.h"

namespace {

// The byte at offset i of the test files.
uint8_t At(size_t i) { return uint8_t(i * 31 + i / 256); }

class InputTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (HFILE f : files_) _lclose(f);
  }
  // A file of n bytes At(0), At(1), ... opened for reading.
  HFILE Open(size_t n) {
    ByteBuilder b;
    for (size_t i = 0; i < n; ++i) b.U8(At(i));
    path_ = b.WriteFile(dir_.path(), "IN.BIN");
    HFILE f = _lopen(path_.c_str(), OF_READ);
    files_.push_back(f);
    return f;
  }
  // Changes the file on disk behind the reader's back: a reread would see 0xAA.
  void Scribble() {
    FILE* f = std::fopen(path_.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    std::vector<uint8_t> junk(std::filesystem::file_size(path_), 0xAA);
    std::fwrite(junk.data(), 1, junk.size(), f);
    std::fclose(f);
  }
  ScopedTempDir dir_;
  std::string path_;
  std::vector<HFILE> files_;
};

TEST_F(InputTest, LittleEndianValuesOfTheStream) {
  ByteBuilder b;
  b.Bytes({0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xFF});
  HFILE f = _lopen(b.WriteFile(dir_.path(), "LE.BIN").c_str(), OF_READ);
  files_.push_back(f);
  VXBUFFER vx;
  VXINIT(&vx, f);
  EXPECT_EQ(READWORDLE(&vx), 0x1234);
  EXPECT_EQ(READDWORDLE(&vx), 0x12345678u);
  EXPECT_EQ(READWORDLE(&vx), 0xFFFF);  // one byte and the end
  const uint8_t table[] = {0xCD, 0xAB};
  EXPECT_EQ(FETCHWORD(table), 0xABCD);
}

TEST_F(InputTest, AllocLockGivesALockedMoveableBlock) {
  HGLOBAL h = 0;
  void* p = nullptr;
  int16_t flag = 0;
  ASSERT_EQ(ALLOCLOCK(&h, &p, 300, &flag), 0);
  EXPECT_NE(h, 0);
  EXPECT_EQ(p, GlobalLock(h));
  GlobalUnlock(h);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 1u);
  GlobalUnlock(h);
  GlobalFree(h);
}

// ---- 4 KB block buffer ----

TEST_F(InputTest, BlockBufferReadsShortFilesExactly) {
  for (size_t n : {size_t(0), size_t(1), size_t(4095), size_t(4096), size_t(4097), size_t(9000)}) {
    HFILE f = Open(n);
    auto rb = std::make_unique<RBBUFFER>();
    for (size_t i = 0; i < n; ++i) ASSERT_EQ(RbGetByte(f, rb.get()), At(i)) << n << " at " << i;
    EXPECT_EQ(RbGetByte(f, rb.get()), 255) << n;
    EXPECT_TRUE(rb->atEnd) << n;
    EXPECT_EQ(RbGetByte(f, rb.get()), 255) << n;
    EXPECT_EQ(RBTELL(rb.get()), int32_t(n)) << n;
  }
}

TEST_F(InputTest, BlockBufferNeverCountsStaleBytesOfAnEarlierBlock) {
  HFILE f = Open(4096 + 10);
  auto rb = std::make_unique<RBBUFFER>();
  for (int i = 0; i < 100; ++i) RbGetByte(f, rb.get());  // a full first block in memory
  ASSERT_EQ(RBSEEK(f, rb.get(), 4096 + 5, 0), 0);  // the short last block
  for (size_t i = 4096 + 5; i < 4096 + 10; ++i) ASSERT_EQ(RbGetByte(f, rb.get()), At(i));
  EXPECT_EQ(RBTELL(rb.get()), 4096 + 10);
  // Bytes 10 and on of the block still hold the first block's data; none may come back.
  EXPECT_EQ(RbGetByte(f, rb.get()), 255);
  EXPECT_TRUE(rb->atEnd);
  EXPECT_EQ(RBTELL(rb.get()), 4096 + 10);
}

TEST_F(InputTest, BlockBufferSeeksInsideTheBlockWithoutReading) {
  HFILE f = Open(5000);
  auto rb = std::make_unique<RBBUFFER>();
  for (int i = 0; i < 10; ++i) RbGetByte(f, rb.get());
  Scribble();
  ASSERT_EQ(RBSEEK(f, rb.get(), 3, 0), 0);
  EXPECT_EQ(RbGetByte(f, rb.get()), At(3));
  ASSERT_EQ(RBSEEK(f, rb.get(), 100, 1), 0);
  EXPECT_EQ(RBTELL(rb.get()), 104);
  EXPECT_EQ(RbGetByte(f, rb.get()), At(104));
  // Outside the block the file is read again.
  ASSERT_EQ(RBSEEK(f, rb.get(), 4500, 0), 0);
  EXPECT_EQ(RbGetByte(f, rb.get()), 0xAA);
  EXPECT_EQ(RBSEEK(f, rb.get(), -5, 0), -1);
}

TEST_F(InputTest, BlockBufferValuesAndSpotForms) {
  HFILE f = Open(6000);
  auto rb = std::make_unique<RBBUFFER>();
  ASSERT_EQ(RBSEEK(f, rb.get(), 4094, 0), 0);
  EXPECT_EQ(RBGETLONG(f, rb.get()), At(4094) | At(4095) << 8 | At(4096) << 16 | uint32_t(At(4097)) << 24);
  EXPECT_EQ(RBGETINT(f, rb.get()), At(4098) | At(4099) << 8);
  int32_t spot = 0;
  RbStreamTell(rb.get(), &spot);
  EXPECT_EQ(spot, 4100);
  auto other = std::make_unique<RBBUFFER>();
  VWPROCFRAME frame{};
  HFILE g = _lopen(path_.c_str(), OF_READ);
  files_.push_back(g);
  ASSERT_EQ(RbStreamSeek(g, other.get(), &frame, &spot), 0);
  EXPECT_EQ(frame.stream.handle, g);
  EXPECT_EQ(RbGetByte(g, other.get()), At(4100));
}

// ---- Two-window buffer ----

std::unique_ptr<BUFWINDOWS> Windows(HFILE f, int32_t split, int16_t windowSize) {
  auto bw = std::make_unique<BUFWINDOWS>();
  bw->file = static_cast<int16_t>(f);
  bw->split = split;
  bw->windowSize = windowSize;
  return bw;
}

TEST_F(InputTest, TwoWindowsKeepTheirBytesAcrossJumps) {
  auto bw = Windows(Open(3000), 1000, 256);
  ASSERT_EQ(BUFSEEK(bw.get(), 10, 0), 0);
  EXPECT_EQ(BUFGETBYTE(bw.get()), At(10));
  ASSERT_EQ(BUFSEEK(bw.get(), 2000, 0), 0);  // window B
  EXPECT_EQ(BUFGETWORD(bw.get()), At(2000) | At(2001) << 8);
  Scribble();
  // Back below the split: window A still holds its bytes, and B keeps its own.
  ASSERT_EQ(BUFSEEK(bw.get(), 20, 0), 0);
  EXPECT_FALSE(bw->activeB);
  EXPECT_EQ(BUFGETBYTE(bw.get()), At(20));
  EXPECT_EQ(BUFTELL(bw.get()), 21);
  ASSERT_EQ(BUFSEEK(bw.get(), 2100, 0), 0);
  EXPECT_TRUE(bw->activeB);
  EXPECT_EQ(BUFGETBYTE(bw.get()), At(2100));
  // A window read with a larger size does not overwrite the other window.
  bw->windowSize = 4096;
  ASSERT_EQ(BUFSEEK(bw.get(), 2600, 0), 0);
  EXPECT_EQ(BUFGETBYTE(bw.get()), 0xAA);
  ASSERT_EQ(BUFSEEK(bw.get(), 30, 0), 0);
  EXPECT_EQ(BUFGETBYTE(bw.get()), At(30));
}

TEST_F(InputTest, TwoWindowsStepFromTheCurrentPositionInTheActiveWindow) {
  auto bw = Windows(Open(3000), 1000, 256);
  ASSERT_EQ(BUFSEEK(bw.get(), 2000, 0), 0);  // window B
  EXPECT_EQ(BUFGETBYTE(bw.get()), At(2000));
  ASSERT_EQ(BUFSEEK(bw.get(), 10, 0), 0);  // window A
  EXPECT_EQ(BUFGETBYTE(bw.get()), At(10));
  // Across the split from the current position: still window A, read afresh at the target,
  // and window B keeps what it holds.
  ASSERT_EQ(BUFSEEK(bw.get(), 1989, 1), 0);
  EXPECT_FALSE(bw->activeB);
  EXPECT_EQ(BUFTELL(bw.get()), 2000);
  EXPECT_EQ(BUFGETBYTE(bw.get()), At(2000));
  EXPECT_EQ(bw->startB, 2000);
  ASSERT_EQ(BUFSEEK(bw.get(), -1981, 1), 0);  // back to 20: window A again
  EXPECT_FALSE(bw->activeB);
  EXPECT_EQ(BUFGETBYTE(bw.get()), At(20));
  ASSERT_EQ(BUFSEEK(bw.get(), 2001, 0), 0);  // from the start: window B, its bytes still there
  EXPECT_TRUE(bw->activeB);
  EXPECT_EQ(BUFGETBYTE(bw.get()), At(2001));
}

TEST_F(InputTest, TwoWindowsAtTheEndOfAShortFile) {
  HFILE f = Open(700);
  auto bw = std::make_unique<BUFWINDOWS>();
  bw->file = static_cast<int16_t>(f);
  bw->split = 0x7FFFFFFF;
  ASSERT_EQ(BUFSEEK(bw.get(), -4, 2), 0);  // from the end
  EXPECT_EQ(BUFTELL(bw.get()), 696);
  EXPECT_EQ(BUFGETDWORD(bw.get()), At(696) | At(697) << 8 | At(698) << 16 | uint32_t(At(699)) << 24);
  EXPECT_EQ(BUFGETBYTE(bw.get()), -1);
  EXPECT_EQ(BUFGETBYTE(bw.get()), -1);
  EXPECT_EQ(BUFTELL(bw.get()), 700);
  EXPECT_EQ(BUFSEEK(bw.get(), -1000, 2), -1);
  EXPECT_EQ(BUFSEEK(bw.get(), -1, 0), -1);
  // Zero-sized windows read the default size.
  ASSERT_EQ(BUFSEEK(bw.get(), 0, 0), 0);
  for (size_t i = 0; i < 700; ++i) ASSERT_EQ(BUFGETBYTE(bw.get()), At(i)) << i;
}

// ---- Record buffer ----

TEST_F(InputTest, RecordBufferSeeksInsideAndAcrossItsBlock) {
  HFILE f = Open(2000);
  auto rec = std::make_unique<RECBUFFER>();
  rec->handle = static_cast<int16_t>(f);
  rec->blockSize = 512;
  ASSERT_EQ(RECSEEK(rec.get(), 600, 0), 0);
  for (int i = 0; i < 6; ++i) RecGetByte(rec.get());  // a record header
  Scribble();
  ASSERT_EQ(RECSEEK(rec.get(), -4, 1), 0);  // stays in the block
  EXPECT_EQ(RECTELL(rec.get()), 602);
  EXPECT_EQ(RECGETWORD(rec.get()), At(602) | At(603) << 8);
  ASSERT_EQ(RECSEEK(rec.get(), -10, 1), 0);  // back across the block's start
  EXPECT_EQ(RECTELL(rec.get()), 594);
  EXPECT_EQ(RecGetByte(rec.get()), 0xAA);  // read afresh from the target
}

TEST_F(InputTest, RecordBufferAtTheEnd) {
  HFILE f = Open(513);
  auto rec = std::make_unique<RECBUFFER>();
  rec->handle = static_cast<int16_t>(f);
  for (size_t i = 0; i < 513; ++i) ASSERT_EQ(RecGetByte(rec.get()), At(i)) << i;
  EXPECT_EQ(RecGetByte(rec.get()), -1);
  EXPECT_EQ(RECGETWORD(rec.get()), 0xFFFF);
  EXPECT_EQ(RECTELL(rec.get()), 513);
  // A seek beyond the end succeeds; the next take answers -1.
  ASSERT_EQ(RECSEEK(rec.get(), 10000, 0), 0);
  EXPECT_EQ(RecGetByte(rec.get()), -1);
  // Small blocks (32 bytes) serve readers that jump about.
  rec->blockSize = 32;
  ASSERT_EQ(RECSEEK(rec.get(), 100, 0), 0);
  for (size_t i = 100; i < 200; ++i) ASSERT_EQ(RecGetByte(rec.get()), At(i)) << i;
  EXPECT_EQ(rec->valid, 32);
}

TEST_F(InputTest, RecordBufferSpotForms) {
  HFILE f = Open(1000);
  auto rec = std::make_unique<RECBUFFER>();
  rec->handle = static_cast<int16_t>(f);
  for (int i = 0; i < 700; ++i) RecGetByte(rec.get());
  int32_t spot = 0;
  HFILE g = _lopen(path_.c_str(), OF_READ);
  files_.push_back(g);
  RecStreamTell(g, rec.get(), &spot);
  EXPECT_EQ(spot, 700);
  EXPECT_EQ(rec->handle, g);
  VWPROCFRAME frame{};
  auto back = std::make_unique<RECBUFFER>();
  ASSERT_EQ(RecStreamSeek(g, back.get(), &frame, &spot), 0);
  EXPECT_EQ(frame.stream.handle, g);
  EXPECT_EQ(RecGetByte(back.get()), At(700));
}

}  // namespace
