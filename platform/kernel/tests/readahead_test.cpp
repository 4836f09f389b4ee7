// Handles opened for reading read ahead: every read and seek answers as the plain system calls
// would, whatever was buffered.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "test_env.h"

namespace {

std::string Content(size_t n) {
  std::string s(n, '\0');
  std::mt19937 rng(11);
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

class KernelReadAhead : public testing::Test {
 protected:
  std::string Write(const std::string& data) {
    std::string path = dir_.File("in.dat");
    std::ofstream(path, std::ios::binary) << data;
    return path;
  }
  ScopedTempDir dir_;
};

TEST_F(KernelReadAhead, SmallReadsGiveTheFileAndTheirPositions) {
  const std::string data = Content(300000);
  HFILE f = _lopen(Write(data).c_str(), OF_READ);
  ASSERT_NE(f, HFILE_ERROR);
  std::string got;
  char buf[70000];
  // Sizes below and above the largest read-ahead, the 512 of the stream buffer among them.
  const UINT sizes[] = {1, 512, 7, 512, 512, 4096, 65536, 69999, 3, 512};
  for (size_t i = 0; got.size() < data.size(); ++i) {
    UINT n = _lread(f, buf, sizes[i % 10]);
    ASSERT_NE(n, UINT(HFILE_ERROR));
    got.append(buf, n);
    ASSERT_EQ(_llseek(f, 0, 1), LONG(got.size()));
  }
  EXPECT_EQ(got, data);
  EXPECT_EQ(_lread(f, buf, 512), 0u);
  EXPECT_EQ(_lread(f, buf, 512), 0u);
  EXPECT_EQ(_llseek(f, 0, 1), LONG(data.size()));
  _lclose(f);
}

TEST_F(KernelReadAhead, SeeksInsideAndOutsideWhatIsBuffered) {
  const std::string data = Content(200000);
  HFILE f = _lopen(Write(data).c_str(), OF_READ);
  ASSERT_NE(f, HFILE_ERROR);
  char buf[600];
  for (int i = 0; i < 40; ++i) ASSERT_EQ(_lread(f, buf, 512), 512u);  // well into read-ahead
  struct {
    LONG offset;
    int origin;
    LONG want;  // the answer: the new position, or HFILE_ERROR
  } seeks[] = {  // each followed by a read of 600 bytes
      {-100, 1, 40 * 512 - 100},  // back a little
      {20000, 0, 20000},          // just ahead
      {150000, 0, 150000},        // far ahead
      {-10, 2, 200000 - 10},      // from the end
      {0, 2, 200000},             // the end itself
      {5, 0, 5},                  // back to the start
      {-606, 1, HFILE_ERROR},     // before the start (5 + 600 read): refused, the position stays
      {0, 1, 1205},
      {250000, 0, 250000},        // past the end: allowed, reads give nothing
  };
  for (const auto& s : seeks) {
    LONG before = _llseek(f, 0, 1);
    LONG at = _llseek(f, s.offset, s.origin);
    ASSERT_EQ(at, s.want) << s.offset << " from " << s.origin;
    LONG pos = at == HFILE_ERROR ? before : at;
    UINT n = _lread(f, buf, sizeof buf);
    size_t left = pos < LONG(data.size()) ? data.size() - size_t(pos) : 0;
    ASSERT_EQ(n, std::min<size_t>(sizeof buf, left)) << s.offset << " from " << s.origin;
    EXPECT_EQ(std::string(buf, n), data.substr(std::min<size_t>(size_t(pos), data.size()), n));
  }
  _lclose(f);
}

// Any mix of reads and seeks on two handles of one file answers as a model of the file does.
TEST_F(KernelReadAhead, RandomReadsAndSeeksMatchTheFile) {
  const std::string data = Content(150001);
  std::string path = Write(data);
  HFILE h[2] = {_lopen(path.c_str(), OF_READ), _lopen(path.c_str(), OF_READ | OF_SHARE_DENY_NONE)};
  ASSERT_NE(h[0], HFILE_ERROR);
  ASSERT_NE(h[1], HFILE_ERROR);
  LONG pos[2] = {0, 0};
  std::mt19937 rng(3);
  std::vector<char> buf(80000);
  for (int step = 0; step < 4000; ++step) {
    int k = rng() % 2;
    int op = rng() % 10;
    if (op < 6) {
      UINT n = op < 4 ? 512 : rng() % (op == 4 ? 600 : 80000);
      UINT got = _lread(h[k], buf.data(), n);
      size_t left = pos[k] < LONG(data.size()) ? data.size() - size_t(pos[k]) : 0;
      ASSERT_EQ(got, std::min<size_t>(n, left)) << "step " << step;
      ASSERT_EQ(std::string(buf.data(), got), data.substr(std::min<size_t>(size_t(pos[k]), data.size()), got))
          << "step " << step;
      pos[k] += LONG(got);
    } else {
      int origin = rng() % 3;
      LONG offset = LONG(rng() % 160000) - (origin == 0 ? 0 : 80000);
      LONG from = origin == 0 ? 0 : origin == 1 ? pos[k] : LONG(data.size());
      LONG want = from + offset < 0 ? HFILE_ERROR : from + offset;
      ASSERT_EQ(_llseek(h[k], offset, origin), want) << "step " << step;
      if (want != HFILE_ERROR) pos[k] = want;
    }
    ASSERT_EQ(_llseek(h[k], 0, 1), pos[k]) << "step " << step;
  }
  _lclose(h[0]);
  _lclose(h[1]);
}

TEST_F(KernelReadAhead, AHandleOpenedAgainAfterCloseStartsAfresh) {
  std::string path = Write("first contents");
  HFILE f = _lopen(path.c_str(), OF_READ);
  char buf[8] = {};
  ASSERT_EQ(_lread(f, buf, 5), 5u);
  _lclose(f);
  std::ofstream(path, std::ios::binary) << "second";
  HFILE g = _lopen(path.c_str(), OF_READ);
  ASSERT_NE(g, HFILE_ERROR);
  EXPECT_EQ(_llseek(g, 0, 1), 0);
  ASSERT_EQ(_lread(g, buf, 8), 6u);
  EXPECT_EQ(std::string(buf, 6), "second");
  _lclose(g);
}

TEST_F(KernelReadAhead, OpenFileForReadingReadsAheadToo) {
  const std::string data = Content(20000);
  OFSTRUCT of{};
  HFILE f = OpenFile(Write(data).c_str(), &of, OF_READ);
  ASSERT_NE(f, HFILE_ERROR);
  std::string got;
  char buf[512];
  for (UINT n; (n = _lread(f, buf, sizeof buf)) > 0;) got.append(buf, n);
  EXPECT_EQ(got, data);
  EXPECT_EQ(_llseek(f, 100, 0), 100);
  ASSERT_EQ(_lread(f, buf, 10), 10u);
  EXPECT_EQ(std::string(buf, 10), data.substr(100, 10));
  _lclose(f);
}

}  // namespace

namespace {

TEST_F(KernelReadAhead, AWriteOnAReadingHandleKeepsItsPosition) {
  const std::string data = Content(30000);
  HFILE f = _lopen(Write(data).c_str(), OF_READ);
  ASSERT_NE(f, HFILE_ERROR);
  char buf[600];
  for (int i = 0; i < 5; ++i) ASSERT_EQ(_lread(f, buf, 512), 512u);  // reading ahead by now
  EXPECT_EQ(_lwrite(f, "x", 1), UINT(HFILE_ERROR));  // opened for reading only
  EXPECT_EQ(_llseek(f, 0, 1), 5 * 512);
  ASSERT_EQ(_lread(f, buf, 600), 600u);
  EXPECT_EQ(std::string(buf, 600), data.substr(5 * 512, 600));
  _lclose(f);
}

}  // namespace
