// hexview's line text and block reads, over real files.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "hexview.h"
#include "test_env.h"

namespace {

// Checks hexview's line text and block reads against real temporary files. HexFile writes the
// bytes, opens the file and fills in the display fields a line needs, so HxFormatLine runs without
// a window. Its block buffer and cached block number last from one Line call to the next, which is
// how the tests meet a buffer that holds another block. The last test calls the window procedure
// with no instance.
class HexFile {
 public:
  explicit HexFile(const std::string& bytes, int64_t sparseSize = 0) {
    std::string path = dir_.File("f.bin");
    std::ofstream(path, std::ios::binary) << bytes;
    if (sparseSize) {
      // Mostly holes: the bytes given, then markers placed by the test.
      EXPECT_EQ(::truncate(path.c_str(), off_t(sparseSize)), 0);
    }
    path_ = path;
    hx_.header.dosFile = int16_t(_lopen(path.c_str(), OF_READ));
    hx_.fileSize = LONG(sparseSize ? sparseSize : int64_t(bytes.size()));
    // hx_ starts zeroed, and a cachedBlock of 0 would claim that block 0 is already in the empty
    // buffer.
    hx_.cachedBlock = -1;  // nothing read yet
  }
  ~HexFile() {
    _lclose(hx_.header.dosFile);
  }
  std::string Line(LONG n) {
    char out[128];
    int len = HxFormatLine(&hx_, buf_, n, out);
    return std::string(out, size_t(len));
  }
  void Put(int64_t at, const std::string& bytes) {
    int fd = ::open(path_.c_str(), O_WRONLY);
    EXPECT_EQ(::pwrite(fd, bytes.data(), bytes.size(), off_t(at)), ssize_t(bytes.size()));
    ::close(fd);
  }
  HXDISPLAYINFO hx_ = {};
  BYTE buf_[HX_BLOCKSIZE + 1] = {};
  std::string path_;

 private:
  ScopedTempDir dir_;
};

TEST(HexLine, SeventeenBytesMakeTwoLines) {
  HexFile f("ABCDEFGHIJKLMNOP\x01");
  EXPECT_EQ(f.Line(0), " 0000:   41 42 43 44 45 46 47 48 - 49 4A 4B 4C 4D 4E 4F 50   ABCDEFGHIJKLMNOP");
  std::string second = f.Line(1);
  EXPECT_EQ(second, " 0010:   " + std::string("01 ") + std::string(21, ' ') + "- " + std::string(24, ' ') + "  " + "." +
                        std::string(15, ' '));
  // The width is 5 + 1 + 3 + 24 + 2 + 24 + 2 + 16 = 77, from the offset to the text column.
  EXPECT_EQ(f.Line(0).size(), 77u);
}

TEST(HexLine, OffsetsWidenPastFourDigits) {
  std::string bytes(0x12350, 'z');
  HexFile f(bytes);
  EXPECT_EQ(f.Line(0x123).substr(0, 6), " 1230:");
  EXPECT_EQ(f.Line(0x1234).substr(0, 6), "12340:");
}

TEST(HexLine, LastLineOfWholeBlocksStopsAtTheEnd) {
  std::string bytes(2 * HX_BLOCKSIZE, '\0');
  bytes[2 * HX_BLOCKSIZE - 1] = '\x7F';
  HexFile f(bytes);
  std::string last = f.Line(2 * HX_BLOCKSIZE / 16 - 1);
  EXPECT_NE(last.find("00 7F"), std::string::npos);
  EXPECT_EQ(last.substr(last.size() - 16), "...............\x2E");
  // Past the end: an empty line, never stale bytes of the previous block.
  EXPECT_EQ(f.Line(2 * HX_BLOCKSIZE / 16).substr(9, 8), std::string(8, ' '));
}

TEST(HexLine, ShortReadLeavesNoStaleBytes) {
  HexFile f(std::string(HX_BLOCKSIZE + 8, 'A'));
  f.Line(0);
  // The file claims more than it holds: the missing bytes read as zeros.
  f.hx_.fileSize = 2 * HX_BLOCKSIZE;
  EXPECT_EQ(f.Line(HX_BLOCKSIZE / 16 + 1).substr(9, 3), "00 ");
}

TEST(HexLine, BlocksPast256MBNeverAliasTheFirstOnes) {
  // Block 65,536 starts at 256 MB: a 16-bit block number would take it for block 0.
  const int64_t far = int64_t(0x10000) * HX_BLOCKSIZE;
  HexFile f("first", far + HX_BLOCKSIZE);
  f.Put(far, "far!");
  // The order far, near, far changes the block at each call, so a wrong match with the cached
  // number would show.
  EXPECT_NE(f.Line(LONG(far / 16)).find("far!"), std::string::npos);
  EXPECT_NE(f.Line(0).find("first"), std::string::npos);
  EXPECT_NE(f.Line(LONG(far / 16)).find("far!"), std::string::npos);
}

TEST(HexInfo, AnswersTheQueries) {
  char name[16] = {};
  EXPECT_EQ(LVHEXWNDPROC(0, PLXD_GETINFO, PLXDGI_INSTANCESIZE, 0, nullptr), 116);
  EXPECT_EQ(LVHEXWNDPROC(0, PLXD_GETINFO, PLXDGI_DISPLAYCLASS, 0, nullptr), PLXDC_HEX);
  for (WPARAM k : {5, 6, 7, 9}) EXPECT_EQ(LVHEXWNDPROC(0, PLXD_GETINFO, k, 0, nullptr), 0);
  LVHEXWNDPROC(0, PLXD_GETINFO, PLXDGI_NAME, reinterpret_cast<LPARAM>(name), nullptr);
  EXPECT_STREQ(name, "Hex");
}

}  // namespace
