// The pattern table: its shape, one row per pattern, the cases where patterns overlap, the
// extension rule, and offsets taken from file data.
#include <fileid.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "fitest.h"
#include "formats.h"
#include "images.h"

namespace {

// Only the return value matters; the record is filled and dropped. The ids passed here fit in 16
// bits.
bool HasFormatRecord(int id) {
  FIFORMATREC rec;
  return PlxFiFindFormat(static_cast<int16_t>(id), &rec);
}

// Lists the ops that need no file position: seeks set one, an extension check looks at the name,
// and a result or test ends the pattern. An op added to FiOp counts as reading until it is listed
// here, so the seek check below covers it by default.
bool ReadsFile(FiOp op) {
  return op != FiOp::kSeek && op != FiOp::kSeekEnd && op != FiOp::kExtension && op != FiOp::kResult &&
         op != FiOp::kTest;
}

// Checks the table without identifying anything: how a pattern ends, that it seeks before it
// reads, that its operands make sense, and that its answer is a permitted id.
TEST(FileIdPatterns, EveryPatternIsWellFormed) {
  auto table = FiPatternTable();
  ASSERT_EQ(table.size(), 149u);
  // Ids that exist for readers and for the view window's choices, never for identification.
  const std::set<int> never = {0, 1026, 1055, 1056, 1070, 1071, 1072, 1211, 1700, 4000, 4001, 5000, 5001, 5002, 5003};
  for (size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE("pattern " + std::to_string(i + 1));
    auto items = table[i].Items();
    ASSERT_FALSE(items.empty());
    const FiItem& last = items.back();
    // The closing item gives the answer, either directly or through a built-in test. This and the
    // check above are ASSERTs because the rest of the loop relies on them.
    ASSERT_TRUE(last.op == FiOp::kResult || last.op == FiOp::kTest);
    bool positioned = false;
    // Stops before the closing item, which is checked separately. A result or test in the middle
    // would leave the items after it without effect.
    for (size_t k = 0; k + 1 < items.size(); ++k) {
      const FiItem& item = items[k];
      EXPECT_NE(item.op, FiOp::kResult);
      EXPECT_NE(item.op, FiOp::kTest);
      // Stays set for the rest of the pattern: one seek is enough, since later reads go on from
      // where the last one ended.
      if (item.op == FiOp::kSeek || item.op == FiOp::kSeekEnd) positioned = true;
      // The stream is not rewound between patterns: each one seeks before it reads.
      if (ReadsFile(item.op)) {
        EXPECT_TRUE(positioned);
      }
      // A comparison of zero length would have nothing to compare, so it could not tell one file
      // from another.
      if (item.op == FiOp::kBytes || item.op == FiOp::kExtension) {
        EXPECT_GT(item.count, 0);
      }
      // With lo above hi no value lies between the bounds. Equal bounds are allowed and stand for
      // a single value.
      if (item.op == FiOp::kByteRange || item.op == FiOp::kWordOutside) {
        EXPECT_LE(item.lo, item.hi);
      }
    }
    // For a test the value is a selector, so it must have a built-in test behind it. In the rows
    // below it is also the id expected for that test's image: 1007 selects the test of pattern 18,
    // whose row expects 1007.
    if (last.op == FiOp::kTest) {
      EXPECT_TRUE(FiHasFormatTest(last.value)) << last.value;
    } else {
      // 1029 and 1037, the answers of patterns 40 and 54, are let through because they have no
      // format record.
      EXPECT_TRUE(HasFormatRecord(last.value) || last.value == 1029 || last.value == 1037) << last.value;
    }
    EXPECT_EQ(never.count(last.value), 0u) << last.value;
    // Both bounds are in use: pattern 1 answers 1000 and pattern 58 answers 1804. A new id outside
    // them needs a change here.
    EXPECT_GE(last.value, 1000);
    EXPECT_LE(last.value, 1804);
  }
}

// One expected match. The image is written as offsets in decimal, each followed by bytes in hex:
// "0:1D 7D 00 00 50 125:7D 00 1D" puts five bytes at the start and three at 125 to 127.
struct Row {
  // Counted from 1, so row i of the array holds pattern i + 1.
  int pattern;
  const char* image;  // "TEST": the image its built-in test accepts
  // Without the point; empty for a file name that has no extension.
  const char* ext;
  int id;
};

// One minimal image per pattern; each must be answered by its own pattern, no earlier one.
const Row kRows[] = {
    {1, "0:31 BE 00 00 00 AB 00 96:00 116:00", "", 1000},
    {2, "0:31 BE 00 00 00 AB 00 96:00 116:03", "", 1001},
    {3, "0:31 BE 00 00 00 AB 00 96:00 116:08", "", 1076},
    {4, "0:DB DB 00 00 00 AB 00 116:08", "", 1076},
    {5, "0:31 BE 00 00 00 AB 00 96:01 116:00", "", 1047},
    {6, "0:01 FE 00", "", 1048},
    {7, "0:01 FE 01", "", 1049},
    {8, "0:01 FE 02 40", "", 1068},
    {9, "0:1D 7D 00 00 50 125:7D 00 1D", "", 1002},
    {10, "0:1D 7D 00 00 55 125:7D 00 1D", "", 1002},
    {11, "0:1D 7D 00 00 60 125:7D 00 1D", "", 1050},
    {12, "0:1D 7D 00 00 70 125:7D 00 1D", "", 1067},
    {13, "0:7F 20 57 53 32 30 30 30 FF 31 2E 30 30 FF FF FF FF", "", 1004},
    {14, "0:FF 57 50 43 00 00 00 00 01 0A 00 00 00 00 00 00", "", 1005},
    {15, "0:FF 57 50 43 00 00 00 00 01 0A 00 01 00 00 00 00", "", 1038},
    {16, "0:FF 57 50 43 00 00 00 00 01 0A 02 00", "", 1075},
    {17, "0:FF 57 50 43 00 00 00 00 01 2C 02 00 00 00 00 00", "", 1059},
    {18, "TEST", "", 1007},
    {19, "TEST", "", 1041},
    {20, "0:00 05 E1 03 00 00 09 E2 05 00", "", 1008},
    {21, "0:1A 53 00 00 03 00", "", 1011},
    {22, "640:06 57 52 44 20 50 43 00 00 32 2E 30 30", "", 1013},
    {23, "640:06 54 59 50 45 20 32 00 00 32 2E 30 30", "", 1013},
    {24, "640:06 57 52 44 20 50 43", "", 1012},
    {25, "640:06 49 42 4D 20 20 20", "", 1016},
    {26, "640:06 54 59 50 45 20 33", "", 1014},
    {27, "640:06 54 59 50 45 20 34", "", 1015},
    {28, "8:0C 47 45 52 42 49 4C 44 4F 43 33", "", 1058},
    {29, "8:0C 47 45 52 42 49 4C 44 4F 43", "", 1017},
    {30, "0:34 2E 30", "", 1051},
    {31, "0:00 65:57 50 44 30 53 53 49 57", "", 1035},
    {32, "0:00 65:57 50 44 31 57 50 43 32", "", 1059},
    {33, "0:00 65:41 57 57 50 50 53 49 32", "", 1060},
    {34, "0:00 00 00 00 12:00 00 00 00 00 01", "", 1060},
    {35, "0:00 65:41 57 44 42 50 53 49 32", "", 1215},
    {36, "0:00 00 00 00 16:00 02", "", 1215},
    {37, "0:00 65:41 57 53 53 50 53 49 32", "", 1417},
    {38, "0:00 00 00 00 16:00 03", "", 1417},
    {39, "0:7B 5C 72 74 66", "", 1028},
    {40, "0:FE 34 120:00 00 01 00", "", 1029},
    {41, "0:FE 37 00 23 20:00 00 01 00", "", 1073},
    {42, "0:FE 37 20:00 00 01 00", "", 1030},
    {43, "0:00 65:57 44 42 4E 4D 53 57 44", "", 1030},
    {44, "0:9B A5 18:00 00 00 00 00 00", "", 1054},
    {45, "0:DB A5 2D 00", "", 1065},
    {46, "0:5B 76 65 72 5D 0D 0A", "PWP", 1061},
    {47, "0:5B 76 65 72 5D 0D 0A", "", 1057},
    {48, "0:5B 65 6E 63 72 79 70 74 5D 0D 0A", "", 1057},
    {49, "0:23 20 56 45 20 23 20 34 2E 30 30", "", 1062},
    {50, "0:23 20 56 56 20 23 20 35 2E 30 30", "", 1064},
    {51, "0:46 46 46 46 49 49 49 49 00", "", 1066},
    {52, "0:46 46 46 46 49 49 49 49 07 00", "", 1069},
    {53, "0:5A 00 92:C9 00 296:C9 00", "", 1031},
    {54, "91:1C 293:1D 495:05 81", "", 1037},
    {55, "0:00 2E 00 2E 135:06 12 01 00", "", 1032},
    {56, "0:00 65:4D 57 32 44 4D 57 49 49", "", 1032},
    {57, "TEST", "", 1010},
    {58, "0:1A 08", "", 1804},
    {59, "0:49 49 2A 00", "", 1501},
    {60, "0:4D 4D 00 2A", "", 1501},
    {61, "0:42 4D 14:28 00 00 00", "", 1500},
    {62, "0:42 4D 14:0C 00 00 00", "", 1514},
    {63, "TEST", "", 1515},
    {64, "0:47 49 46 38 37", "", 1503},
    {65, "0:C5 D0 D3 C6", "", 1504},
    {66, "0:FF 57 50 43 00 00 00 00 01 16 02", "", 1527},
    {67, "0:FF 57 50 43 00 00 00 00 01 16", "", 1507},
    {68, "0:00 00 00 00 00 507:00 00 00 00 00 522:00 11 02 FF 0C 00", "", 1506},
    {69, "0:00 00 00 00 00 507:00 00 00 00 00 522:11 01", "", 1510},
    {70, "0:01 00 00 00 01 00 08 00 44 00 00 00 00 0C 7F 09 06", "", 1509},
    {71, "0:53 4D", "", 1511},
    {72, "0:D7 CD C6 9A", "", 1508},
    {73, "0:01 FF 01 04 03", "", 1517},
    {74, "", "TGA", 1512},
    {75, "", "PGL", 1522},
    {76, "0:48 47 42 33 00 00", "", 1523},
    {77, "0:48 47 42 31 00 00", "", 1525},
    {78, "0:46 61 6C 63 00 00", "", 1524},
    {79, "0:00 01 00 00 44 45 42 52 00 00 04 00 01 00", "", 1526},
    {80, "0:00 01 00 08", "IMG", 1513},
    {81, "0:52 49 46 46 00 00 00 00 43 44 52 20", "", 1521},
    {82, "0:57 4C 66 00", "", 1520},
    {83, "0:50 4B 03 04", "", 1802},
    {84, "0:50 4B 07 08 50 4B 03 04", "", 1802},
    {85, "0:4D 5A 50:50 4B 57 41 52 45", "", 1803},
    {86, "0:4D 5A", "", 1800},
    {87, "", "COM", 1801},
    {88, "0:80 00 00 09 20 00 4F 7B 4A 5D 02", "", 1009},
    {89, "0:80 00 00 09 20 00 4F 7B 4A 5D 18 27:00", "", 1036},
    {90, "0:80 00 00 09 20 00 4F 7B 4A 5D 18 27:01", "", 1053},
    {91, "0:54 42 57 50 00", "", 1040},
    {92, "0:54 42 54 58 00", "", 1040},
    {93, "0:00 00 00 00 00 00 ED FB 00 00 00 00 C9 00", "", 1203},
    {94, "0:53 04 03 31 E0 03", "", 1200},
    {95, "0:53 04 01 01 14", "", 1404},
    {96, "0:00 00 02 00 04 04 05 54 02 00 00 00", "", 1407},
    {97, "0:00 00 02 00 04 04 05 54 02 00 00 44", "", 1418},
    {98, "0:20 54 02 00 00 00 05 54 02 00 00 44", "", 1216},
    {99, "0:00 00 02 00 04 04 F3 00 02 00 00 00", "", 1408},
    {100, "0:00 00 02 00 04 04", "", 1401},
    {101, "0:00 00 02 00 06 04", "", 1402},
    {102, "0:00 00 1A 00 00 10", "", 1403},
    {103, "0:00 00 1A 00 02 10", "", 1421},
    {104, "0:00 00 02 00 05 04", "", 1400},
    {105, "0:00 00 02 00 07 22", "", 1409},
    {106, "0:00 00 02 00 01 10", "", 1420},
    {107, "0:00 00 02 00 20 51", "", 1411},
    {108, "0:00 00 02 00 0B 0A", "", 1412},
    {109, "0:53 75 70 65 72 43 61 6C 63 39 30 62 02 04", "", 1410},
    {110, "0:06 00 0C 00 44 6F 6C 70 68 20 31 2E 30", "", 1413},
    {111, "0:00 00 00 00 00 00 00 00 0C 4A 45 44", "", 1414},
    {112, "8:0C 47 45 52 42 49 4C 44 42", "", 1214},
    {113, "0:09 00 04 00 02 00 10 00", "", 1405},
    {114, "0:09 02 01 00 00 00 10 00", "", 1415},
    {115, "0:09 04 01 00 00 00 10 00", "", 1419},
    {116, "0:2A 52 31 0D 0A", "", 1044},
    {117, "0:2A 52 32 0D 0A", "", 1045},
    {118, "0:81 CD AB 00 00 40", "", 1074},
    {119, "0:81 CD AB", "", 1046},
    {120, "0:02 CD AB", "", 1406},
    {121, "0:50 43 46 3A 64 42 3B", "", 1043},
    {122, "0:50 43 46 2B 33 3B", "", 1043},
    {123, "0:20 54 02 00 00 00 05 54 02 00 00 00", "", 1204},
    {124, "TEST", "", 1201},
    {125, "0:17 00 31:01 01 01 01 01", "", 1205},
    {126, "TEST", "", 1416},
    {127, "0:53 59 4D 41 4E 54 45 43 20 54 4F 55 43 48 42 41", "", 1208},
    {128, "1030:52 69 63 68", "", 1218},
    {129, "4:52 65 66 6C 65 78 32", "", 1209},
    {130, "0:30 02 FE FC FE 01 00", "", 1063},
    {131, "0:0A 00 00 64:00", "", 1502},
    {132, "TEST", "", 1206},
    {133, "TEST", "", 1023},
    {134, "0:9D 46 72 6F 6D 3A", "", 1023},
    {135, "TEST", "", 1003},
    {136, "TEST", "", 1034},
    {137, "TEST", "", 1528},
    {138, "TEST", "", 1019},
    {139, "TEST", "", 1020},
    {140, "TEST", "", 1018},
    {141, "TEST", "", 1210},
    {142, "TEST", "", 1021},
    {143, "TEST", "", 1077},
    {144, "TEST", "", 1025},
    {145, "TEST", "", 1212},
    {146, "TEST", "", 1213},
    {147, "TEST", "", 1518},
    {148, "0:00 65:50 4E 54 47", "", 1518},
    {149, "TEST", "", 1505},
};

TEST(FileIdPatterns, EachPatternIdentifiesItsImage) {
  // Must come first: the loop indexes the pattern table by row, and a missing row would leave a
  // pattern untested.
  ASSERT_EQ(std::size(kRows), FiPatternTable().size());
  for (size_t i = 0; i < std::size(kRows); ++i) {
    const Row& row = kRows[i];
    SCOPED_TRACE("pattern " + std::to_string(row.pattern));
    // Stops at the first row out of place, since the image for a "TEST" row is chosen from the
    // pattern at the same index.
    ASSERT_EQ(row.pattern, static_cast<int>(i) + 1);
    // For a "TEST" row the value of this item is the selector given to TestImage. A selector
    // TestImage does not know yields an empty image.
    const auto& last = FiPatternTable()[i].Items().back();
    ByteBuilder image = std::string(row.image) == "TEST" ? TestImage(last.value) : Image(row.image);
    std::string name = std::string("FILE") + (*row.ext ? "." : "") + row.ext;
    // Zero is no pattern's number, so a file that matched nothing cannot pass the check below.
    int matched = 0;
    // The id alone would not prove which pattern answered: 9 and 10 both give 1002. The pattern
    // number tells them apart and shows that no earlier pattern took the image.
    EXPECT_EQ(IdentifyImage(image, name, &matched), row.id);
    EXPECT_EQ(matched, row.pattern);
  }
}

// A case where two patterns could compete, or where a small change of the data must lose the
// match.
struct Overlap {
  // Shown when a case fails; numbers at its start are pattern numbers.
  const char* what;
  const char* image;
  // The whole file name, extension included, unlike Row, which holds the extension alone.
  const char* name;
  int id;
};

// Guards the order of the table. An image ending in 01 16 02 fits both 66 and 67, and 66 must
// answer 1527 because it comes first; with 05 in place of 02 only 67 fits and gives 1507. Moving
// the shorter pattern ahead would hide the longer one.
TEST(FileIdPatterns, OverlappingPatternsAreTriedInOrder) {
  const Overlap cases[] = {
      // Later 6.x files keep 6.0's structure and differ only in the minor version byte.
      {"16 on a 6.1 minor version", "0:FF 57 50 43 00 00 00 00 01 0A 02 01", "FILE", 1075},
      {"16 on any minor version", "0:FF 57 50 43 00 00 00 00 01 0A 02 FF", "FILE", 1075},
      {"16 needs the minor byte", "0:FF 57 50 43 00 00 00 00 01 0A 02", "FILE", FIID_UNKNOWN},
      {"66 before the shorter 67", "0:FF 57 50 43 00 00 00 00 01 16 02", "FILE", 1527},
      {"67 without 02", "0:FF 57 50 43 00 00 00 00 01 16 05", "FILE", 1507},
      {"96 before 97", "0:00 00 02 00 04 04 05 54 02 00 00 00", "FILE", 1407},
      {"97", "0:00 00 02 00 04 04 05 54 02 00 00 46", "FILE", 1418},
      {"52 on the word 7", "0:46 46 46 46 49 49 49 49 07 00", "FILE", 1069},
      {"51 on 02", "0:46 46 46 46 49 49 49 49 02 00", "FILE", 1066},
      {"neither on the word 5", "0:46 46 46 46 49 49 49 49 05 00", "FILE", FIID_UNKNOWN},
      {"PICT2", "0:00 00 00 00 00 507:00 00 00 00 00 522:00 11 02 FF 0C 00", "FILE", 1506},
      {"PICT2 start without FF 0C 00 is neither", "0:00 00 00 00 00 507:00 00 00 00 00 522:00 11 02 00 0C 00 2E",
       "FILE", FIID_UNKNOWN},
      {"empty .TGA", "", "X.TGA", 1512},
      {"empty .PGL", "", "X.pgl", 1522},
      {"empty .COM", "", "X.Com", 1801},
      {"empty .TG", "", "X.TG", FIID_UNKNOWN},
      {"empty, no extension", "", "X", FIID_UNKNOWN},
      {"unmatched bytes .TGA", "0:41 42 43", "X.TGA", 1512},
      {"Ami Pro bytes .PWP", "0:5B 76 65 72 5D 0D 0A", "A.PWP", 1061},
      {"Ami Pro bytes .SAM", "0:5B 76 65 72 5D 0D 0A", "A.SAM", 1057},
      // Bitmaps as current programs write them are not taken for MacPaint further down.
      {"61 on a version 5 header", "0:42 4D 14:7C 00 00 00 512:00 00", "FILE", 1500},
      {"62 on an OS/2 2.x header", "0:42 4D 14:40 00 00 00", "FILE", 1514},
  };
  for (const Overlap& c : cases) {
    SCOPED_TRACE(c.what);
    // Compares the id only, so a case cannot show a swap between two patterns that share an id.
    EXPECT_EQ(IdentifyImage(Image(c.image), c.name), c.id);
  }
}

TEST(FileIdPatterns, ExtensionRule) {
  struct Case {
    const char* path;
    // Exactly three characters with no room for a terminator, so this must not be used as a C
    // string.
    const char ext[3];
  };
  const Case cases[] = {
      {"a.tga", {'T', 'G', 'A'}},
      {"/x/y.b/c.Pg", {'P', 'G', 0}},
      {"C:\\DOCS\\LETTER.doc", {'D', 'O', 'C'}},
      {"dir.x/README", {0, 0, 0}},
      {"dir.x\\README", {0, 0, 0}},
      {"name.tgax", {'T', 'G', 'A'}},  // up to three characters after the point
      {"name.", {0, 0, 0}},
      {"a.b/", {0, 0, 0}},
      {"x.1_z", {'1', '_', 'Z'}},
      {"x.\xE9t", {'\xE9', 'T', 0}},  // only a to z change case
      {".tga", {'T', 'G', 'A'}},
      {"", {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    FiExtension ext = FiExtensionOf(c.path);
    // Compared character by character because a full extension such as TGA has no NUL after it.
    EXPECT_EQ(ext.chars[0], c.ext[0]);
    EXPECT_EQ(ext.chars[1], c.ext[1]);
    EXPECT_EQ(ext.chars[2], c.ext[2]);
  }
  // A null path counts as a name without an extension and must not be read.
  EXPECT_EQ(FiExtensionOf(nullptr).chars[0], 0);
}

TEST(FileIdPatterns, IdentificationLeavesTheStreamAtTheStart) {
  // The first image matches pattern 39 and the second matches no pattern, so both ways out of
  // identification are covered.
  for (const char* layout : {"0:7B 5C 72 74 66 31", "0:41 42 43 44"}) {
    ImageStream is{Image(layout)};
    FiIdentifyStream(is.Stream(), FiExtension{});
    // The position is checked before the read, since Get moves it. The read then shows that the
    // next byte really is the first of the file, not one left from the last pattern tried.
    EXPECT_EQ(VXTELL(&is.Record()), 0);
    EXPECT_EQ(is.Stream().Get(), Image(layout).Data()[0]);
  }
}

// Seeks to offsets from file data that point before the start or far past the end leave nothing
// to read there: the pattern or test fails, it never reads from wherever the handle stood.
TEST(FileIdPatterns, OffsetsFromFileDataOutsideTheFileReadNothing) {
  ImageStream is{Image("0:41 42 43")};
  FiStream& s = is.Stream();
  s.Seek(-5);
  EXPECT_EQ(s.Get(), -1);
  // The low 32 bits of this offset are all zero. Cut to 32 bits it would become a seek to the
  // start, and Get would return 0x41 instead of -1.
  s.Seek(int64_t{1} << 40);
  EXPECT_EQ(s.Get(), -1);
  // Ten bytes back from the end of a three-byte file is offset -7, before the start.
  s.SeekEnd(-10);
  EXPECT_EQ(s.Get(), -1);
  // A seek inside the file must work again after the failed ones: an earlier bad offset may not
  // leave the stream unusable.
  s.Seek(1);
  EXPECT_EQ(s.Get(), 0x42);
  // One byte back from the end is offset 2, the last byte; the read after it meets the end of the
  // file.
  s.SeekEnd(-1);
  EXPECT_EQ(s.Get(), 0x43);
  EXPECT_EQ(s.Get(), -1);
  // Signature 130 looks 7 bytes before the end of a 3-byte file.
  EXPECT_EQ(IdentifyImage(Image("0:30 02 FE")), FIID_UNKNOWN);
}

}  // namespace
