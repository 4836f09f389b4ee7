// Vector sections: items in chunks cut at group ends, continued runs, the palette.
#include "fixture.h"
#include "restart_equivalence.h"

namespace {

const char* kHeader = "type 6\nvheader 0 0 1000 800 1000 1000 0 16777215\n";

TEST(ChunkerVector, ADrawingInOneChunk) {
  ScriptDoc doc(std::string(kHeader) + "vobject 768 0102\nvattr 256 03\nvgroup\nvobject 769 04\nvgroup\nvobject 770\neof");
  doc->ReadAll();
  CHSECTIONINFO s = doc->Section(0);
  EXPECT_EQ(s.lastChunk, 0);
  EXPECT_EQ(s.flags & (CHSF_COMPLETE | CHSF_EMPTY), CHSF_COMPLETE);
  EXPECT_EQ(s.hdr.vector.bounds[2], 1000);
  std::vector<BYTE> c = doc->Chunk(0, 0);
  // An item takes 4 bytes of header plus its data: 768 fills 0 to 5, 256 starts at 6, 769 at 11
  // and 770, without data, at 16. The end mark follows at 20.
  EXPECT_EQ(LeWord(c, 0), 768);
  EXPECT_EQ(LeWord(c, 2), 2);
  EXPECT_EQ(LeWord(c, 6), 256);
  EXPECT_EQ(LeWord(c, 11), 769);
  EXPECT_EQ(LeWord(c, 16), 770);
  EXPECT_EQ(LeWord(c, 20), 0xFFFF);
  // The entry keeps the last group end, after item 769; the end of input does not move it to 20.
  EXPECT_EQ(doc->Entry(0, 0).u.vec.groupEnd, 16);
}

TEST(ChunkerVector, AFullChunkEndsAtItsLastGroupEnd) {
  // Groups of two 604-byte items: three fit, the fourth starts the next chunk.
  ScriptDoc doc(std::string(kHeader) + "genitems 20 600 2\neof");
  RestartReport r = CheckRestartEquivalence(doc.host());
  for (auto& m : r.mismatches) ADD_FAILURE() << m;
  std::vector<BYTE> c0 = doc->Chunk(0, 0), c1 = doc->Chunk(0, 1);
  // Item 6 would bring the fill to 7 x 604 = 4,228 bytes. The chunk closes at the group end at
  // 3,624, and the next one is read from the spot saved there, so it is not a continued one.
  EXPECT_EQ(doc->Entry(0, 0).u.vec.groupEnd, 6 * 604);
  EXPECT_EQ(LeWord(c0, 6 * 604), 0xFFFF);
  EXPECT_EQ(c1[4], 6);  // the first data byte of item 6
  EXPECT_EQ(doc->Entry(0, 1).u.vec.firstItem, 6);
  EXPECT_FALSE(doc->Entry(0, 1).flags2 & CHCF_CONTINUED);
}

TEST(ChunkerVector, AGroupLongerThanAChunkGoesOnInContinuedChunks) {
  // A group size of 0 marks no group end. Four 1,004-byte items fit a chunk, so the chunks hold
  // items 0 to 3, 4 to 7, and 8 and 9.
  ScriptDoc doc(std::string(kHeader) + "genitems 10 1000 0\neof");
  RestartReport r = CheckRestartEquivalence(doc.host());
  for (auto& m : r.mismatches) ADD_FAILURE() << m;
  CHSECTIONINFO s = doc->Section(0);
  ASSERT_EQ(s.lastChunk, 2);
  EXPECT_FALSE(doc->Entry(0, 0).flags2 & CHCF_CONTINUED);
  EXPECT_TRUE(doc->Entry(0, 1).flags2 & CHCF_CONTINUED);
  EXPECT_TRUE(doc->Entry(0, 2).flags2 & CHCF_CONTINUED);
  EXPECT_EQ(doc->Entry(0, 2).spot, doc->Entry(0, 0).spot);
  // Rebuilding chunk 2 starts at chunk 0's spot and skips eight items by count before storing one.
  doc->EvictAll();
  std::vector<BYTE> c2 = doc->Chunk(0, 2);
  EXPECT_EQ(c2[4], 8);  // rebuilt alone, it starts at item 8
  EXPECT_EQ(LeWord(c2, 2 * 1004), 0xFFFF);
}

TEST(ChunkerVector, ItemsNoChunkHoldsAreDropped) {
  std::string huge(2 * 4091, 'a');
  ScriptDoc doc(std::string(kHeader) + "vobject 768 01\nvobject 769 " + huge + "\nvobject 770 02\nvgroup\neof");
  // The limit of ten steps catches a read that does not end, as it would if the 4,091-byte item
  // were moved to one fresh chunk after another.
  EXPECT_LT(doc->ReadAll(10), 10);
  std::vector<BYTE> c = doc->Chunk(0, 0);
  EXPECT_EQ(LeWord(c, 0), 768);
  EXPECT_EQ(LeWord(c, 5), 770);
  EXPECT_EQ(LeWord(c, 10), 0xFFFF);
}

TEST(ChunkerVector, RandomRunsEqualTheirRebuilds) {
  for (int seed = 1; seed <= 6; seed++) {
    std::string s = kHeader;
    for (int i = 0; i < 12; i++) {
      int size = (seed * 37 + i * 101) % 1500;
      // Every fourth run has no group end, so continued chunks and group cuts mix. Seed 1 with i =
      // 3 gives 8 items of 340 bytes in such a run.
      int group = (seed + i) % 4 == 0 ? 0 : (seed + i) % 7 + 1;
      s += "genitems " + std::to_string(5 + (seed * i) % 40) + " " + std::to_string(size) + " " + std::to_string(group) +
           "\n";
      if (i % 3 == 0) s += "vgroup\n";
    }
    ScriptDoc doc(s + "eof");
    RestartReport r = CheckRestartEquivalence(doc.host());
    for (auto& m : r.mismatches) ADD_FAILURE() << "seed " << seed << ": " << m;
  }
}

TEST(ChunkerVector, PaletteEntriesAreBlueGreenRed) {
  std::string s = kHeader + std::string("palette\n");
  for (int i = 0; i < 20; i++) s += "pal " + std::to_string(i) + " " + std::to_string(i + 100) + " " + std::to_string(i + 200) + "\n";
  // Palette calls while reading do nothing.
  ScriptDoc doc(s + "rpalette\nrpal 1 1 1\nvobject 768 01\neof");
  doc->ReadAll();
  CHSECTIONINFO info = doc->Section(0);
  // Had rpalette taken effect, it would have freed the table, and rpal would leave a count of 1.
  EXPECT_EQ(info.geometry.vec.count, 20);
  GlobalLocked<BYTE> p(info.geometry.vec.palette);
  ASSERT_TRUE(p);
  // The palette grows by 16 entries of 4 bytes: the 17th makes room for 32.
  EXPECT_EQ(p.bytes(), 32u * 4u);
  EXPECT_EQ(std::vector<BYTE>(p.get() + 4 * 19, p.get() + 4 * 20), (std::vector<BYTE>{219, 119, 19, 0}));
}

}  // namespace
