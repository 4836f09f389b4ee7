// The reader lists: what a rebuild writes, which reader an id goes to, and when the lists are
// built again.
#include <cstdio>
#include <cstring>
#include <fstream>

#include <fileid.h>

#include "hub_fixture.h"

namespace {

using Lists = HubTest;

// Walks the identification table as the lists should mirror it. The record with FIID_EMPTY ends
// the walk and is left out of the result.
std::vector<FIFORMATREC> FormatTable() {
  std::vector<FIFORMATREC> out;
  FIENUMSTATE s{};
  FIFORMATREC r{};
  _FIGETFIRSTID(&s, &r);
  while (r.id != FIID_EMPTY) {
    out.push_back(r);
    _FIGETNEXTID(&s, &r);
  }
  return out;
}

// Overwrites the display name of id in the stored id list, so a test sees whether a later start
// rebuilt the list (the name comes back) or kept it.
void MarkIdList(HLOCAL chainFile, int16_t id, const char* name) {
  HLOCAL chain = _CAOPENCHAIN(chainFile, PLXIDLISTCHAIN);
  ASSERT_NE(chain, 0);
  PLXIDLISTHEADER h{};
  _CAGETHEADER(chain, &h);
  // Visits each block that holds records. With 155 ids and 46 to a block, the starts 0, 46, 92 and
  // 138 lie below the count and 184 does not, so four blocks are read.
  for (int b = 0; b * PLXIDRECSPERBLOCK < h.count; ++b) {
    HGLOBAL block = _CAGETBLOCK(chain, b);
    auto* recs = static_cast<PLXIDREC*>(GlobalLock(block));
    bool hit = false;
    for (int i = 0; i < PLXIDRECSPERBLOCK; ++i)
      if (recs[i].id == id) {
        // Cleared first so that no tail of a longer old name stays behind the new one.
        std::memset(recs[i].name, 0, sizeof recs[i].name);
        std::strcpy(recs[i].name, name);
        hit = true;
      }
    GlobalUnlock(block);
    // The change is made in the block's memory and reaches the chain through this call, so blocks
    // without the id are not written.
    if (hit) _CASETBLOCK(chain, b, block);
  }
  _CACLOSECHAIN(chain);
}

// The result of _LVIDGETNAME is ignored, so an id that is not listed gives "Invalid File Id" here.
std::string NameOf(int16_t id) {
  char name[32] = {};
  _LVIDGETNAME(id, name);
  return name;
}

// Checks both stored lists against their sources: the id list against the format table, record by
// record, and the reader list against the one installed reader.
TEST_F(Lists, FreshChainFileListsEveryFormatIdInTableOrder) {
  Install("rdtgood");
  ASSERT_EQ(_LVIDINIT(chainFile_), 1);

  PLXIDLISTHEADER h{};
  auto ids = ReadList<PLXIDREC>(PLXIDLISTCHAIN, &h);
  EXPECT_EQ(h.recordSize, 44);
  // 46 records of 44 bytes and, in the reader list, 44 records of 46 bytes both come to 2024
  // bytes.
  EXPECT_EQ(h.perBlock, 46);
  auto table = FormatTable();
  // Pins the table's length. A format added to the table changes this number, and may change the
  // block count the header cases below rely on.
  ASSERT_EQ(table.size(), 155u);
  ASSERT_EQ(ids.size(), table.size());
  for (size_t i = 0; i < ids.size(); ++i) {
    EXPECT_EQ(ids[i].id, table[i].id) << i;
    EXPECT_STREQ(ids[i].name, table[i].name) << i;
    bool served = ids[i].id == 1000 || ids[i].id == 1001;
    EXPECT_EQ(ids[i].flags, served ? PLXIDF_SERVED : 0) << ids[i].id;
    // An id without a reader keeps an empty name, not just a cleared flag.
    EXPECT_STREQ(ids[i].reader, served ? "RDTGOOD.DLL" : "") << ids[i].id;
  }

  PLXFILTERLISTHEADER fh{};
  auto readers = ReadList<PLXFILTERREC>(PLXFILTERLISTCHAIN, &fh);
  EXPECT_EQ(fh.recordSize, 46);
  EXPECT_EQ(fh.perBlock, 44);
  ASSERT_EQ(readers.size(), 1u);
  EXPECT_STREQ(readers[0].name, "RDTGOOD.DLL");
  ASSERT_EQ(readers[0].idCount, 2);
  EXPECT_EQ(readers[0].ids[0], 1000);
  EXPECT_EQ(readers[0].ids[1], 1001);

  EXPECT_EQ(NameOf(1218), "Microsoft Access");
  EXPECT_EQ(_LVIDHAVEFILTER(1000), 1);
  EXPECT_EQ(_LVIDHAVEFILTER(1002), 0);
}

TEST_F(Lists, UnknownIdsHaveNoName) {
  ASSERT_EQ(_LVIDINIT(chainFile_), 1);
  char name[32] = {};
  EXPECT_EQ(_LVIDGETNAME(1029, name), 0);  // identified by a pattern, not in the table
  EXPECT_STREQ(name, "Invalid File Id");
  EXPECT_EQ(_LVIDGETNAME(0, name), 0);     // the closing record is never listed
  EXPECT_EQ(_LVIDGETNAME(1054, name), 1);
  EXPECT_STREQ(name, "Word for Windows 1.x");
}

// Both readers serve 1000. They are processed in name order and a later one replaces an earlier
// one, so RDTDUPB gets 1000 while RDTDUPA keeps 1003. Installing them in reverse shows that the
// order of creation does not matter.
TEST_F(Lists, LaterReaderInNameOrderTakesAnIdOver) {
  Install("rdtdupb");  // installed first, found second
  Install("rdtdupa");
  ASSERT_EQ(_LVIDINIT(chainFile_), 1);
  EXPECT_EQ(ReaderOf(1000), "RDTDUPB.DLL");
  EXPECT_EQ(ReaderOf(1003), "RDTDUPA.DLL");
  PLXFILTERLISTHEADER fh{};
  auto readers = ReadList<PLXFILTERREC>(PLXFILTERLISTCHAIN, &fh);
  ASSERT_EQ(readers.size(), 2u);
  EXPECT_STREQ(readers[0].name, "RDTDUPA.DLL");
  EXPECT_STREQ(readers[1].name, "RDTDUPB.DLL");
}

// Puts four unusable files beside one good reader. Each must be passed over without stopping the
// scan or failing _LVIDINIT.
TEST_F(Lists, FilesThatAreNoProperReaderAreLeftOut) {
  Install("rdtnoent");                          // no ordinal 80
  Install("rdtmark");                           // wrong marker
  Install("rdtgood", "rdtoolongname.so");       // "RDTOOLONGNAME.DLL" does not fit a record
  { std::ofstream(readerDir_.File("RDJUNK.DLL")) << "not a library"; }
  Install("rdtmany");                           // describes 20 ids
  ASSERT_EQ(_LVIDINIT(chainFile_), 1);

  PLXFILTERLISTHEADER fh{};
  auto readers = ReadList<PLXFILTERREC>(PLXFILTERLISTCHAIN, &fh);
  ASSERT_EQ(readers.size(), 1u);
  EXPECT_STREQ(readers[0].name, "RDTMANY.DLL");
  ASSERT_EQ(readers[0].idCount, PLXFILTERMAXIDS);
  // The kept ids run from 1005 to 1019, which is 15 of the 20 described.
  EXPECT_EQ(readers[0].ids[14], 1019);
  EXPECT_EQ(ReaderOf(1019), "RDTMANY.DLL");
  EXPECT_EQ(ReaderOf(1020), "");  // the 16th id is cut off
  // The reader that serves 1000 is here under a name too long to list, so the id stays without a
  // reader.
  EXPECT_EQ(ReaderOf(1000), "");
  EXPECT_EQ(ReaderOf(1004), "");
}

// The altered name is the probe: a rebuild would bring back the name from the format table, so
// finding "Kept" proves that the stored list was reused.
TEST_F(Lists, AnUnchangedInstallationKeepsItsLists) {
  Install("rdtgood");
  ASSERT_EQ(_LVIDINIT(chainFile_), 1);
  EXPECT_EQ(_LVIDINIT(chainFile_), 1);  // once per load
  MarkIdList(chainFile_, 1218, "Kept");
  ASSERT_EQ(Restart(), 1);
  EXPECT_EQ(NameOf(1218), "Kept");
}

// Each change to the installation makes the next start rebuild the lists.
struct Change {
  const char* what;
  // A plain function pointer, so the lambdas in the cases cannot capture anything and work through
  // the fixture they are given.
  void (*apply)(HubTest&);
};

// Lets the test framework print the case's description instead of the raw bytes of the struct.
void PrintTo(const Change& c, std::ostream* os) { *os << c.what; }

class ListRebuilds : public HubTest, public ::testing::WithParamInterface<Change> {};

// The first restart is the control: the altered name must survive it, so that the rebuild after
// the change can be put down to the change alone.
TEST_P(ListRebuilds, AfterTheChange) {
  Install("rdtgood");
  Install("rdtdupa");
  ASSERT_EQ(_LVIDINIT(chainFile_), 1);
  MarkIdList(chainFile_, 1218, "Stale");
  ASSERT_EQ(Restart(), 1);
  ASSERT_EQ(NameOf(1218), "Stale");

  GetParam().apply(*this);
  ASSERT_EQ(Restart(), 1);
  EXPECT_EQ(NameOf(1218), "Microsoft Access") << GetParam().what;
}

// Treats either list's header as a row of 16-bit words. The cases use word 0 for the record size,
// 1 for the records per block and 2 for the count.
void CorruptHeader(HubTest& t, const char* chainName, int word, int16_t value) {
  HLOCAL chain = _CAOPENCHAIN(t.chainFile_, chainName);
  ASSERT_NE(chain, 0);
  int16_t h[6] = {};
  _CAGETHEADER(chain, h);
  h[word] = value;
  _CASETHEADER(chain, h);
  _CACLOSECHAIN(chain);
}

// The bad counts sit just past the limit: 155 ids take four blocks with room for 4 * 46 = 184, so
// 185 does not fit, and 45 exceeds the single block of 44 readers. A per-block value of 0 must be
// caught before it is used as a divisor. Cases are named by index because the descriptions contain
// spaces, which test names may not.
INSTANTIATE_TEST_SUITE_P(
    Changes, ListRebuilds,
    ::testing::Values(
        Change{"a reader added", [](HubTest& t) { t.Install("rdtdupb"); }},
        Change{"a reader removed", [](HubTest& t) { t.Remove("rdtdupa.so"); }},
        Change{"a reader replaced by a newer file", [](HubTest& t) { t.Touch("rdtdupa.so", 3600); }},
        Change{"the readers replaced by older files", [](HubTest& t) {
          // Both files move back together, so no reader is newer than before. A check that looked
          // just for newer files would miss this.
          t.Touch("rdtgood.so", -7200);
          t.Touch("rdtdupa.so", -7200);
        }},
        Change{"a file that is no reader added", [](HubTest& t) { t.Install("rdtnoent"); }},
        Change{"a stamp file added", [](HubTest& t) { std::ofstream(t.readerDir_.File("PX3FI.DLL")) << "x"; }},
        Change{"id list count beyond its blocks",
               [](HubTest& t) { CorruptHeader(t, PLXIDLISTCHAIN, 2, 4 * 46 + 1); }},
        Change{"id list count negative", [](HubTest& t) { CorruptHeader(t, PLXIDLISTCHAIN, 2, -5); }},
        Change{"id list record size", [](HubTest& t) { CorruptHeader(t, PLXIDLISTCHAIN, 0, 40); }},
        Change{"filter list count beyond its blocks",
               [](HubTest& t) { CorruptHeader(t, PLXFILTERLISTCHAIN, 2, 45); }},
        Change{"filter list per-block", [](HubTest& t) { CorruptHeader(t, PLXFILTERLISTCHAIN, 1, 0); }}),
    [](const ::testing::TestParamInfo<Change>& info) { return "Case" + std::to_string(info.index); });

TEST_F(Lists, StampFileCountsOnlyWhenItChanges) {
  Install("rdtgood");
  // The temporary stream closes at the end of the statement, so the file is complete before its
  // time is read.
  std::ofstream(readerDir_.File("PX3FI.DLL")) << "x";
  ASSERT_EQ(_LVIDINIT(chainFile_), 1);
  PLXIDLISTHEADER h{};
  ReadList<PLXIDREC>(PLXIDLISTCHAIN, &h);
  WORD date = 0, time = 0;
  ASSERT_TRUE(PlxGetFileDateTime(readerDir_.File("PX3FI.DLL").c_str(), &date, &time));
  // The header records the stamp file's date and time, and later starts compare against these.
  EXPECT_EQ(h.stampDate, date);
  EXPECT_EQ(h.stampTime, time);

  MarkIdList(chainFile_, 1218, "Kept");
  ASSERT_EQ(Restart(), 1);
  EXPECT_EQ(NameOf(1218), "Kept");  // same stamp
  Remove("PX3FI.DLL");
  ASSERT_EQ(Restart(), 1);
  EXPECT_EQ(NameOf(1218), "Kept");  // a missing stamp file asks for nothing
  std::ofstream(readerDir_.File("PX3FI.DLL")) << "y";
  // A day back makes the stamp differ from the recorded one even if the file was recreated within
  // the same clock step. It also shows that an older stamp counts as a change.
  Touch("PX3FI.DLL", -86400);
  ASSERT_EQ(Restart(), 1);
  EXPECT_EQ(NameOf(1218), "Microsoft Access");
}

TEST_F(Lists, ReaderAddedLaterIsSeen) {
  // An empty reader directory is no error: the ids are listed, none of them served.
  ASSERT_EQ(_LVIDINIT(chainFile_), 1);
  EXPECT_EQ(_LVIDHAVEFILTER(1000), 0);
  Install("rdtgood");
  ASSERT_EQ(Restart(), 1);
  EXPECT_EQ(_LVIDHAVEFILTER(1000), 1);
}

// With one reader gone the new list is shorter than the stored one. The header's count decides
// what is read, so leftovers from the earlier build must not show.
TEST_F(Lists, ShorterRebuildKeepsOldBlocksUnread) {
  Install("rdtgood");
  Install("rdtdupa");
  ASSERT_EQ(_LVIDINIT(chainFile_), 1);
  Remove("rdtgood.so");
  ASSERT_EQ(Restart(), 1);
  PLXFILTERLISTHEADER fh{};
  auto readers = ReadList<PLXFILTERREC>(PLXFILTERLISTCHAIN, &fh);
  ASSERT_EQ(readers.size(), 1u);
  EXPECT_STREQ(readers[0].name, "RDTDUPA.DLL");
  EXPECT_EQ(fh.fileCount, 1);
  // 1001 came from the removed reader, so its old assignment must be gone as well.
  EXPECT_EQ(ReaderOf(1001), "");
}

// Chains made with other sizes cannot be remade in place; the lists then live in memory and are
// built again at every start.
TEST_F(Lists, ChainsOfAnotherShapeStillGiveWorkingLists) {
  struct Shape {
    const char* chain;
    int blockSize, headerSize;
  };
  // Each shape differs from the expected one in either the block size or the header size, for both
  // chains.
  for (Shape shape : {Shape{PLXIDLISTCHAIN, 1000, 10}, Shape{PLXIDLISTCHAIN, 2024, 4},
                      Shape{PLXFILTERLISTCHAIN, 4096, 12}, Shape{PLXFILTERLISTCHAIN, 2024, 6}}) {
    SCOPED_TRACE(std::string(shape.chain) + " " + std::to_string(shape.blockSize) + "/" +
                 std::to_string(shape.headerSize));
    CloseChainFile();
    // The chain file is deleted between shapes, while closed, so that each chain is created afresh
    // with its odd sizes.
    std::filesystem::remove(ChainPath());
    OpenChainFile();
    HLOCAL chain = _CACREATECHAIN(chainFile_, shape.chain, shape.blockSize, shape.headerSize, 0);
    ASSERT_NE(chain, 0);
    _CACLOSECHAIN(chain);
    Install("rdtgood");
    ASSERT_EQ(Restart(), 1);
    EXPECT_EQ(NameOf(1218), "Microsoft Access");
    EXPECT_EQ(_LVIDHAVEFILTER(1001), 1);
    // The second start meets the same unsuitable chain and must again end with working lists.
    ASSERT_EQ(Restart(), 1);
    EXPECT_EQ(_LVIDHAVEFILTER(1001), 1);
  }
}

// Installs exactly as many readers as one block holds, the boundary where the last block is full
// when the scan ends.
TEST_F(Lists, FullLastBlockIsWrittenOnceMore) {
  for (int i = 0; i < PLXFILTERRECSPERBLOCK; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "rdtn%02d.so", i);
    Install("rdtgood", name);
  }
  ASSERT_EQ(_LVIDINIT(chainFile_), 1);
  HLOCAL chain = _CAOPENCHAIN(chainFile_, PLXFILTERLISTCHAIN);
  ASSERT_NE(chain, 0);
  PLXFILTERLISTHEADER h{};
  _CAGETHEADER(chain, &h);
  EXPECT_EQ(h.count, PLXFILTERRECSPERBLOCK);
  // 44 records fit in one block, yet two are stored. The second repeats the first, and the count
  // of 44 keeps readers of the list out of it.
  ASSERT_EQ(PlxCaGetBlockCount(chain), 2);
  std::vector<BYTE> first(PLXLISTBLOCKSIZE), second(PLXLISTBLOCKSIZE);
  for (int b = 0; b < 2; ++b) {
    HGLOBAL block = _CAGETBLOCK(chain, b);
    std::memcpy((b ? second : first).data(), GlobalLock(block), PLXLISTBLOCKSIZE);
    GlobalUnlock(block);
  }
  _CACLOSECHAIN(chain);
  EXPECT_EQ(first, second);
  // All 44 copies serve 1000, so the last in name order, number 43, holds it.
  EXPECT_EQ(ReaderOf(1000), "RDTN43.DLL");
}

// A failed start must not count as done: the next call with a valid chain file builds the lists
// without a restart in between.
TEST_F(Lists, InitThatFailsIsTriedAgain) {
  EXPECT_EQ(_LVIDINIT(0), 0);  // no chain file
  char name[32];
  EXPECT_EQ(_LVIDGETNAME(1218, name), 0);
  Install("rdtgood");
  EXPECT_EQ(_LVIDINIT(chainFile_), 1);
  EXPECT_EQ(_LVIDHAVEFILTER(1000), 1);
}

TEST_F(Lists, ListsSurviveClosingTheChainFile) {
  Install("rdtgood");
  ASSERT_EQ(_LVIDINIT(chainFile_), 1);
  // Reopening gives a new handle, which Restart passes on, so what is found afterwards was read
  // from the file.
  CloseChainFile();
  OpenChainFile();
  MarkIdList(chainFile_, 1218, "Kept");
  ASSERT_EQ(Restart(), 1);
  EXPECT_EQ(NameOf(1218), "Kept");
  EXPECT_EQ(_LVIDHAVEFILTER(1001), 1);
}

}  // namespace
