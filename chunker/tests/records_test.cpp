// Database and archive sections: records of fields and of items.
#include "fixture.h"
#include "restart_equivalence.h"

namespace {

std::string Fields() {
  // Types: 0 (4 bytes), 4 (8 bytes), 11 (fixed text of 5), 12 (variable), 13 (no size).
  return "type 2\nfieldstart\nfieldinfo 0 0 count\nfieldinfo 4 0 real\nfieldinfo 11 5 code\n"
         "fieldinfo 12 0 note\nfieldinfo 13 0 odd\n";
}

TEST(ChunkerDatabase, FieldValuesAndSlots) {
  ScriptDoc doc("charset 2\n" + Fields() +
                "record f:01020304 - f:410000d8ad v:ab|cd f:99\n"
                "record f:05 f:0102030405060708 f:4243444546 v:x\\x00yz f:99 f:77 f:66\neof");
  doc->ReadAll();
  std::vector<BYTE> c = doc->Chunk(0, 0);
  ASSERT_EQ(c.size(), size_t{CH_CHUNKSIZE});
  // Record 0: slots 0 to 4.
  EXPECT_EQ(LeWord(c, 4094), 0);
  EXPECT_EQ(LeWord(c, 4092), 0x8000);            // null value
  EXPECT_EQ(LeWord(c, 4090), 4);                 // fixed text
  EXPECT_EQ(std::vector<BYTE>(c.begin() + 4, c.begin() + 9), (std::vector<BYTE>{'A', 0, 0, 0xFF, '?'}));
  EXPECT_EQ(LeWord(c, 4088), 9);                 // variable value in two pieces
  EXPECT_EQ(LeWord(c, 9), 4);
  EXPECT_EQ(std::string(c.begin() + 11, c.begin() + 15), "abcd");
  EXPECT_EQ(LeWord(c, 4086), 0x8000);            // a type without a size is empty
  // Record 1: its variable value ends at the zero byte; fields past the list are ignored.
  EXPECT_EQ(LeWord(c, 4084), 15);
  EXPECT_EQ(LeWord(c, 4078), 15 + 4 + 8 + 5);
  EXPECT_EQ(LeWord(c, 32), 1);
  EXPECT_EQ(c[34], 'x');
  EXPECT_EQ(LeWord(c, 4076), 0x8000);
  EXPECT_EQ(LeWord(c, 4074), 0);                 // nothing past the second record's slots
  CHCHUNKENTRY e = doc->Entry(0, 0);
  EXPECT_EQ(e.u.db.firstRecord, 0);
  EXPECT_EQ(e.u.db.lastRecord, 1);
}

TEST(ChunkerDatabase, ChunksOfWholeRecordsEqualTheirRebuilds) {
  std::string s = Fields();
  for (int i = 0; i < 400; i++)
    s += "record f:" + std::to_string(1000 + i) + " - f:4142434445 v:" + std::string(i % 50, 'n') + "|tail f:1\n";
  ScriptDoc doc(s + "eof");
  RestartReport r = CheckRestartEquivalence(doc.host());
  for (auto& m : r.mismatches) ADD_FAILURE() << m;
  CHSECTIONINFO info = doc->Section(0);
  ASSERT_GT(info.lastChunk, 2);
  LONG next = 0;
  for (int c = 0; c <= info.lastChunk; c++) {
    CHCHUNKENTRY e = doc->Entry(0, c);
    EXPECT_EQ(e.u.db.firstRecord, next) << c;
    next = e.u.db.lastRecord + 1;
  }
  EXPECT_EQ(next, 400);
}

TEST(ChunkerDatabase, ARecordLargerThanAChunkIsCut) {
  std::string big(3000, 'b');
  ScriptDoc doc(Fields() + "record f:1 - f:1 v:" + big + "|" + big + " -\nrecord f:2\neof");
  EXPECT_LT(doc->ReadAll(50), 50);
  RestartReport r = CheckRestartEquivalence(doc.host());
  EXPECT_TRUE(r.mismatches.empty());
  std::vector<BYTE> c = doc->Chunk(0, 0);
  WORD at = LeWord(c, 4088);
  ASSERT_NE(at, 0x8000);
  EXPECT_GT(LeWord(c, at), 3000);
  EXPECT_LE(at + 2 + LeWord(c, at), 4094 - 2 * 4);
}

TEST(ChunkerArchive, RecordsOfItems) {
  std::string s = "type 5\n";
  for (int i = 0; i < 300; i++) s += "arecord 1:" + std::string(2 * (i % 40), 'a') + " 2:beef\n";
  s += "arecord 3:" + std::string(9000, 'c') + "\narecord 4:01\neof";
  ScriptDoc doc(s);
  EXPECT_LT(doc->ReadAll(200), 200);
  RestartReport r = CheckRestartEquivalence(doc.host());
  for (auto& m : r.mismatches) ADD_FAILURE() << m;
  std::vector<BYTE> c = doc->Chunk(0, 0);
  // The first record: item 1 (no data), item 2, the end mark; the second begins after it.
  EXPECT_EQ(LeWord(c, 4094), 0);
  EXPECT_EQ(LeWord(c, 0), 1);
  EXPECT_EQ(LeWord(c, 2), 0);
  EXPECT_EQ(LeWord(c, 4), 2);
  EXPECT_EQ(LeWord(c, 6), 2);
  EXPECT_EQ(LeWord(c, 10), 0xFFFF);
  EXPECT_EQ(LeWord(c, 4092), 12);
  CHSECTIONINFO info = doc->Section(0);
  WORD next = 0;
  for (int k = 0; k <= info.lastChunk; k++) {
    CHCHUNKENTRY e = doc->Entry(0, k);
    EXPECT_EQ(e.u.archive.firstRecord, next) << k;
    next = static_cast<WORD>(e.u.archive.lastRecord + 1);
  }
  EXPECT_EQ(next, 302);
}

}  // namespace
