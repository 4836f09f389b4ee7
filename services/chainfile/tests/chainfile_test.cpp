// Chain files against their byte layout: sizes, directory, records, free list and damage.
#include <gtest/gtest.h>
#include <chainfile.h>

#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "test_env.h"

namespace {

using Bytes = std::vector<unsigned char>;

class ChainFile : public testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.File("viewwin.CA");
  }

  Bytes Contents() const {
    std::ifstream in(path_, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), {});
  }
  void Patch(long at, const Bytes& b) const {
    std::fstream io(path_, std::ios::binary | std::ios::in | std::ios::out);
    io.seekp(at);
    io.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  }
  long Size() const { return long(std::filesystem::file_size(path_)); }
  static int Word(const Bytes& b, long at) { return b[size_t(at)] | (b[size_t(at) + 1] << 8); }

  static HGLOBAL Buffer(const std::string& text, long size) {
    HGLOBAL h = GlobalAlloc(GHND, DWORD(size));
    char* p = static_cast<char*>(GlobalLock(h));
    std::memcpy(p, text.data(), std::min<size_t>(text.size(), size_t(size)));
    GlobalUnlock(h);
    return h;
  }
  static std::string Block(HLOCAL chain, int index, long size) {
    HGLOBAL h = _CAGETBLOCK(chain, index);
    if (!h) return "<none>";
    const char* p = static_cast<const char*>(GlobalLock(h));
    std::string s(p, size_t(size));
    GlobalUnlock(h);
    return s.substr(0, s.find('\0'));
  }

  ScopedTempDir dir_;
  std::string path_;
};

TEST_F(ChainFile, FreshFileIsTheBareHeader) {
  HLOCAL f = _CACREATECHAINFILE(path_.c_str());
  ASSERT_NE(f, 0);
  Bytes b = Contents();
  ASSERT_EQ(b.size(), 1536u);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 8), "PLXCA101");
  for (size_t i = 8; i < b.size(); ++i) ASSERT_EQ(b[i], 0) << i;
  EXPECT_EQ(_CACLOSECHAINFILE(f), 1);
  EXPECT_NE(_CAOPENCHAINFILE(path_.c_str()), 0);
}

TEST_F(ChainFile, ChainWithTenByteHeader) {
  HLOCAL f = _CACREATECHAINFILE(path_.c_str());
  HLOCAL c = _CACREATECHAIN(f, "PLXVWOP", 0, 10, 0);
  ASSERT_NE(c, 0);
  EXPECT_EQ(Size(), 1536 + 1088);  // 1034 bytes padded to 17 units
  ASSERT_EQ(_CASETHEADER(c, "0123456789"), 1);
  EXPECT_EQ(_CACLOSECHAIN(c), 1);

  Bytes b = Contents();
  EXPECT_EQ(Word(b, 8), 1);                                   // chain count
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&b[10])), "PLXVWOP");
  for (int i = 10 + 7; i < 10 + 16; ++i) EXPECT_EQ(b[size_t(i)], 0);
  EXPECT_EQ(Word(b, 26), 24);                                 // start unit
  EXPECT_EQ(Word(b, 28), 0);                                  // block size
  EXPECT_EQ(Word(b, 30), 10);                                 // header size
  for (long i = 1536; i < 1536 + 1024; ++i) ASSERT_EQ(b[size_t(i)], 0);  // empty record
  EXPECT_EQ(std::string(&b[1536 + 1024], &b[1536 + 1034]), "0123456789");
  for (long i = 1536 + 1034; i < long(b.size()); ++i) ASSERT_EQ(b[size_t(i)], 0);

  // Reopened from disk, in other letter case.
  HLOCAL g = _CAOPENCHAINFILE(path_.c_str());
  HLOCAL d = _CAOPENCHAIN(g, "plxvwop");
  ASSERT_NE(d, 0);
  char header[10];
  EXPECT_EQ(PlxCaGetHeaderSize(d), 10);
  EXPECT_EQ(_CAGETHEADER(d, header), 1);
  EXPECT_EQ(std::string(header, 10), "0123456789");
  _CACLOSECHAIN(d);
  EXPECT_EQ(_CAOPENCHAIN(g, "NOSUCH"), 0);
}

TEST_F(ChainFile, NamesAreCaseInsensitiveAndBounded) {
  HLOCAL f = _CACREATECHAINFILE(path_.c_str());
  HLOCAL c = _CACREATECHAIN(f, "LVIdList", 64, 4, 0);
  ASSERT_NE(c, 0);
  EXPECT_EQ(_CACREATECHAIN(f, "lvidlist", 64, 4, 0), 0);
  EXPECT_EQ(_CACREATECHAIN(f, "0123456789ABCDEF", 0, 4, 0), 0);  // 16 characters
  EXPECT_EQ(_CACREATECHAIN(f, "neg", -1, 4, 0), 0);
  EXPECT_NE(_CACREATECHAIN(f, "0123456789ABCDE", 0, 4, 0), 0);   // 15 fit
}

TEST_F(ChainFile, FortySeventhChainIsRefused) {
  HLOCAL f = _CACREATECHAINFILE(path_.c_str());
  for (int i = 0; i < 46; ++i) {
    HLOCAL c = _CACREATECHAIN(f, ("C" + std::to_string(i)).c_str(), 0, 0, 0);
    ASSERT_NE(c, 0) << i;
    _CACLOSECHAIN(c);
  }
  long size = Size();
  EXPECT_EQ(size, 1536 + 46 * 1024);
  EXPECT_EQ(_CACREATECHAIN(f, "C46", 0, 0, 0), 0);
  EXPECT_EQ(Size(), size);
  EXPECT_EQ(Word(Contents(), 8), 46);
  EXPECT_NE(_CAOPENCHAINFILE(path_.c_str()), 0);
}

TEST_F(ChainFile, BlocksRoundTripAndLimits) {
  HLOCAL f = _CACREATECHAINFILE(path_.c_str());
  HLOCAL c = _CACREATECHAIN(f, "LIST", 65, 0, 0);  // 65 bytes round up to 2 units
  ASSERT_NE(c, 0);
  long before = Size();
  HGLOBAL a = Buffer("alpha", 65), b = Buffer("beta", 65), x = Buffer("gamma", 65);
  EXPECT_EQ(_CAADDBLOCK(c, a), 0);
  EXPECT_EQ(_CAADDBLOCK(c, b), 1);
  EXPECT_EQ(Size(), before + 2 * 128);
  EXPECT_EQ(Block(c, 1, 65), "beta");
  EXPECT_EQ(Block(c, 0, 65), "alpha");
  EXPECT_EQ(Block(c, 2, 65), "<none>");
  EXPECT_EQ(Block(c, -1, 65), "<none>");
  EXPECT_EQ(_CASETBLOCK(c, 1, x), 1);
  EXPECT_EQ(_CASETBLOCK(c, 2, x), 0);
  EXPECT_EQ(Block(c, 1, 65), "gamma");
  HGLOBAL small = Buffer("tiny", 10);  // shorter than a block: refused, never read past
  EXPECT_EQ(_CAADDBLOCK(c, small), -1);
  EXPECT_EQ(_CASETBLOCK(c, 0, small), 0);
  _CACLOSECHAIN(c);

  // The 509th block of one chain is refused.
  HLOCAL d = _CACREATECHAIN(f, "MANY", 1, 0, 0);
  HGLOBAL one = Buffer("z", 1);
  for (int i = 0; i < 508; ++i) ASSERT_EQ(_CAADDBLOCK(d, one), i);
  EXPECT_EQ(_CAADDBLOCK(d, one), -1);
  EXPECT_EQ(PlxCaGetBlockCount(d), 508);
  _CACLOSECHAIN(d);
  for (HGLOBAL h : {a, b, x, small, one}) GlobalFree(h);

  HLOCAL g = _CAOPENCHAINFILE(path_.c_str());
  HLOCAL e = _CAOPENCHAIN(g, "list");
  EXPECT_EQ(PlxCaGetBlockCount(e), 2);
  EXPECT_EQ(Block(e, 1, 65), "gamma");
}

TEST_F(ChainFile, FreedSpaceIsReusedByExactLength) {
  HLOCAL f = _CACREATECHAINFILE(path_.c_str());
  HLOCAL c = _CACREATECHAIN(f, "A", 200, 0, 0);  // blocks of 4 units
  HGLOBAL buf = Buffer("block", 200);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(_CAADDBLOCK(c, buf), i);
  // record at 24 (16 units), blocks at 40, 44, 48
  ASSERT_EQ(_CADELETEREMAINING(c, 1), 1);
  EXPECT_EQ(PlxCaGetBlockCount(c), 1);
  EXPECT_EQ(Block(c, 1, 200), "<none>");
  Bytes b = Contents();
  EXPECT_EQ(Word(b, 1024), 2);  // free entries
  EXPECT_EQ(Word(b, 1028), 4);
  EXPECT_EQ(Word(b, 1030), 44);
  EXPECT_EQ(Word(b, 1032), 4);
  EXPECT_EQ(Word(b, 1034), 48);
  EXPECT_EQ(Word(b, 24 * 64), 1);  // block count in the record
  EXPECT_EQ(Word(b, 24 * 64 + 4), 0);
  long size = Size();

  // A chain with 3-unit blocks cannot use a 4-unit hole: it goes to the end.
  HLOCAL d = _CACREATECHAIN(f, "B", 150, 0, 0);  // its record: 16 units at the end
  long recordEnd = Size();
  EXPECT_EQ(recordEnd, size + 1024);
  EXPECT_EQ(_CAADDBLOCK(d, buf), 0);
  EXPECT_EQ(Size(), recordEnd + 3 * 64);
  // A 4-unit block takes the first hole; the second moves down.
  EXPECT_EQ(_CAADDBLOCK(c, buf), 1);
  b = Contents();
  EXPECT_EQ(Word(b, 24 * 64 + 4), 44);
  EXPECT_EQ(Word(b, 1024), 1);
  EXPECT_EQ(Word(b, 1028), 4);
  EXPECT_EQ(Word(b, 1030), 48);
  EXPECT_EQ(Word(b, 1032), 0);
  EXPECT_EQ(Word(b, 1034), 0);
  EXPECT_EQ(Size(), recordEnd + 3 * 64);
  GlobalFree(buf);
}

// Unit numbers are 16-bit: space past unit 65,535 would wrap onto the header.
TEST_F(ChainFile, NothingIsPlacedPastTheLastUnit) {
  HLOCAL f = _CACREATECHAINFILE(path_.c_str());
  HLOCAL c = _CACREATECHAIN(f, "BIG", 384, 0, 0);  // 6-unit blocks
  ASSERT_NE(c, 0);
  std::filesystem::resize_file(path_, 65530L * 64);
  HGLOBAL buf = Buffer("last", 384);
  EXPECT_EQ(_CAADDBLOCK(c, buf), 0);  // units 65530 to 65535
  EXPECT_EQ(Size(), 65536L * 64);
  EXPECT_EQ(_CAADDBLOCK(c, buf), -1);
  EXPECT_EQ(_CACREATECHAIN(f, "MORE", 0, 0, 0), 0);
  EXPECT_EQ(Size(), 65536L * 64);
  EXPECT_EQ(Block(c, 0, 384), "last");
  Bytes b = Contents();
  EXPECT_EQ(std::string(b.begin(), b.begin() + 8), "PLXCA101");
  GlobalFree(buf);
}

// A tail off the unit grid (a torn write) is never overwritten by new space.
TEST_F(ChainFile, NewSpaceStartsAfterATornTail) {
  HLOCAL f = _CACREATECHAINFILE(path_.c_str());
  HLOCAL c = _CACREATECHAIN(f, "T", 64, 0, 0);
  long size = Size();
  Patch(size, Bytes(10, 0xEE));
  HGLOBAL buf = Buffer("x", 64);
  EXPECT_EQ(_CAADDBLOCK(c, buf), 0);
  EXPECT_EQ(Size(), size + 64 + 64);
  EXPECT_EQ(Contents()[size_t(size)], 0xEE);
  GlobalFree(buf);
}

TEST_F(ChainFile, ReadFailuresAreReported) {
  HLOCAL f = _CACREATECHAINFILE(path_.c_str());
  HLOCAL c = _CACREATECHAIN(f, "R", 100, 0, 0);
  HGLOBAL buf = Buffer("data", 100);
  ASSERT_EQ(_CAADDBLOCK(c, buf), 0);
  std::filesystem::resize_file(path_, Size() - 64);  // cut the block short under the chain
  EXPECT_EQ(_CAGETBLOCK(c, 0), 0);
  GlobalFree(buf);
}

// Writes that cannot extend the file fail visibly and change nothing that was there.
TEST_F(ChainFile, WriteFailuresAreReported) {
  EXPECT_EQ(_CACREATECHAINFILE("/dev/full"), 0);
  HLOCAL f = _CACREATECHAINFILE(path_.c_str());
  HLOCAL c = _CACREATECHAIN(f, "W", 64, 0, 0);
  HGLOBAL buf = Buffer("kept", 64);
  ASSERT_EQ(_CAADDBLOCK(c, buf), 0);
  long size = Size();

  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit capped = old;
  capped.rlim_cur = rlim_t(size);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &capped), 0);
  int added = _CAADDBLOCK(c, buf);
  HLOCAL more = _CACREATECHAIN(f, "MORE", 0, 0, 0);
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(added, -1);
  EXPECT_EQ(more, 0);
  EXPECT_EQ(PlxCaGetBlockCount(c), 1);
  EXPECT_EQ(Size(), size);
  EXPECT_EQ(Word(Contents(), 8), 1);
  EXPECT_EQ(Block(c, 0, 64), "kept");
  EXPECT_EQ(_CAADDBLOCK(c, buf), 1);  // the space is there again once the file may grow
  GlobalFree(buf);
}

TEST_F(ChainFile, HandlesOfTheWrongKindAreRefused) {
  HLOCAL f = _CACREATECHAINFILE(path_.c_str());
  HLOCAL c = _CACREATECHAIN(f, "K", 8, 8, 0);
  char buf[8];
  EXPECT_EQ(_CAGETHEADER(f, buf), 0);
  EXPECT_EQ(_CAOPENCHAIN(c, "K"), 0);
  EXPECT_EQ(_CACLOSECHAINFILE(c), 0);
  EXPECT_EQ(_CACLOSECHAIN(c), 1);
  EXPECT_EQ(_CACLOSECHAIN(c), 0);  // stale
  EXPECT_EQ(_CAGETBLOCK(c, 0), 0);
}

// Damage anywhere in the header or a chain record makes the file absent; the owner then
// builds a new one in its place.
TEST_F(ChainFile, DamagedFilesAreRefusedAndRebuilt) {
  auto build = [&] {
    HLOCAL f = _CACREATECHAINFILE(path_.c_str());
    HLOCAL c = _CACREATECHAIN(f, "LVIdList", 32, 10, 0);
    HGLOBAL buf = Buffer("entry", 32);
    _CAADDBLOCK(c, buf);
    _CADELETEREMAINING(c, 0);  // one free entry {1, 41}
    _CAADDBLOCK(c, buf);       // takes it back
    _CAADDBLOCK(c, buf);
    _CACLOSECHAIN(c);
    _CACLOSECHAINFILE(f);
    GlobalFree(buf);
  };
  const struct {
    const char* what;
    long at;
    Bytes bytes;
  } cases[] = {
      {"magic", 0, {'X'}},
      {"47 chains", 8, {47, 0}},
      {"negative chain count", 8, {0xFF, 0xFF}},
      {"name without its NUL", 10, Bytes(16, 'N')},
      {"record inside the header", 26, {5, 0}},
      {"record past the end", 26, {0xF0, 0xFF}},
      {"negative header size", 30, {0xFF, 0xFF}},
      {"header past the end", 30, {0xFF, 0x7F}},
      {"128 free entries", 1024, {128, 0}},
      {"free entry in the header", 1024, {1, 0, 0, 0, 1, 0, 3, 0}},
      {"509 blocks", 24 * 64, {0xFD, 0x01}},
      {"block past the end", 24 * 64 + 2, {0x00, 0xF0}},
      {"block inside the header", 24 * 64 + 2, {0x02, 0x00}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    build();
    ASSERT_NE(_CAOPENCHAINFILE(path_.c_str()), 0);
    Patch(c.at, c.bytes);
    EXPECT_EQ(_CAOPENCHAINFILE(path_.c_str()), 0);
    EXPECT_EQ(_CAOPENCHAINFILEREADONLY(path_.c_str()), 0);
  }
  std::filesystem::resize_file(path_, 1000);
  EXPECT_EQ(_CAOPENCHAINFILE(path_.c_str()), 0);

  // Rebuilt in place, the file works again.
  HLOCAL f = _CACREATECHAINFILE(path_.c_str());
  ASSERT_NE(f, 0);
  EXPECT_EQ(Size(), 1536);
  HLOCAL c = _CACREATECHAIN(f, "LVIdList", 32, 10, 0);
  EXPECT_NE(c, 0);
}

// A chain file object that was opened stays usable while the disk copy is damaged behind it:
// the first chain operation reads the header again and refuses it.
TEST_F(ChainFile, HeaderIsCheckedAgainWhenTheFirstChainOpens) {
  HLOCAL f = _CACREATECHAINFILE(path_.c_str());
  _CACLOSECHAIN(_CACREATECHAIN(f, "X", 0, 4, 0));
  Patch(8, {60, 0});
  EXPECT_EQ(_CAOPENCHAIN(f, "X"), 0);
  EXPECT_EQ(_CACREATECHAIN(f, "Y", 0, 4, 0), 0);
  Patch(8, {1, 0});
  HLOCAL c = _CAOPENCHAIN(f, "X");
  EXPECT_NE(c, 0);
  _CACLOSECHAIN(c);
}

}  // namespace

namespace {

// Whoever can write the cache's directory must not make a run write another file through a link.
TEST_F(ChainFile, ALinkInItsPlaceIsNeverFollowed) {
  const std::string victim = dir_.File("victim");
  std::ofstream(victim) << "the user's file";
  std::filesystem::create_symlink(victim, path_);
  EXPECT_EQ(_CAOPENCHAINFILE(path_.c_str()), 0);
  EXPECT_EQ(_CAOPENCHAINFILEREADONLY(path_.c_str()), 0);
  HLOCAL f = _CACREATECHAINFILE(path_.c_str());
  ASSERT_NE(f, 0);
  HLOCAL c = _CACREATECHAIN(f, "X", 64, 0, 0);
  ASSERT_NE(c, 0);
  _CACLOSECHAIN(c);
  _CACLOSECHAINFILE(f);
  EXPECT_FALSE(std::filesystem::is_symlink(path_));
  std::ifstream in(victim);
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "the user's file");
}

}  // namespace
