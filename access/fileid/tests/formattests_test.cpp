// The built-in format tests: each one's positive image, the forms it tells apart, and images
// that come close but are not of its format.
#include <fileid.h>
#include <gtest/gtest.h>

#include <string>

#include "fitest.h"
#include "images.h"

namespace {

// Feeds small hand-built byte images to the built-in format tests and checks the id each one
// returns. Table rows go through RunFormatTest, which writes the image to a temporary file, opens
// it on a stream of its own and calls FiFormatTest, so no row depends on another. The WKS census
// is checked separately because it must start partway into the file. The last test covers the
// bit-reversal table and the routine that applies it to a buffer.
struct Case {
  const char* what;
  // Passed to FiFormatTest. It need not equal the expected id, since one test can tell several
  // formats apart: selector 1034 is expected to give 1034, 1022 or 1033 depending on the image.
  int selector;
  ByteBuilder image;
  // The expected answer; 0 means the test must reject the image.
  int id;
};

// Takes the image by value, so the patch lands on a copy and the builder's result is otherwise
// kept. Offsets in the layout are decimal and bytes are hex: "511:04" puts 0x04 at offset 511.
ByteBuilder With(ByteBuilder image, const char* layout) { return image.Hex(layout); }

TEST(FileIdFormatTests, PositiveAndNegativeImages) {
  // Near misses mostly sit beside an accepted image, so a failing row points at one rule. In the
  // long Volkswriter images the layout record starts at 7680, 512 bytes before the end at 8192,
  // and is accepted; starting at 128 it is not. In the odd-length CGM image, 00 23 carries length
  // 3 in its low five bits, so 41 42 43 is followed by a 00 pad byte before the next element at 10
  // 22.
  const Case cases[] = {
      {"WordStar 4", 1003, WordStar4Image(), 1003},
      {"WordStar 4 one byte past a record", 1003, WordStar4Image().Resize(129, 0x1A), 1003},
      {"WordStar 4 length not a record multiple", 1003, WordStar4Image().Resize(130, 0x1A), 0},
      {"WordStar 4 plain text", 1003, Image().Str("plain words\r\nand more\r\n").Resize(128, 0x1A), 0},
      {"WordStar 4 ruler line", 1003,
       Image("0:58").Str("\r\n.RR").Str(std::string(16, '-')).Str("\r").Resize(128, 0x1A), 1003},
      {"MultiMate Advantage II", 1007, MultiMateAdvImage(), 1007},
      {"MultiMate 3.6", 1007, With(MultiMateAdvImage(), "420:00 467:00"), 1006},
      {"MultiMate 4.0", 1007, With(MultiMateAdvImage(), "511:04"), 1039},
      {"MultiMate 4.0 block word below 2", 1007, With(MultiMateAdvImage(), "511:04 512:01 513:00"), 0},
      {"MultiMate byte 441 set", 1007, With(MultiMateAdvImage(), "441:01"), 0},
      {"MultiMate without the block mark", 1007, With(MultiMateAdvImage(), "1028:B4"), 0},
      {"MultiMate Note", 1041, MultiMateNoteImage(), 1041},
      {"MultiMate Note, other base", 1041, With(MultiMateNoteImage(), "0:00 01 1840:00 3604:B3"), 1041},
      {"MultiMate Note without the mark", 1041, With(MultiMateNoteImage(), "1840:B4"), 0},
      {"MultiMate Note, no entry of type 99", 1041, Image("0:82 00 00 00 62 00"), 0},
      {"SmartWare II", 1010, SmartWareImage(), 1010},
      {"SmartWare II checksum off", 1010, With(SmartWareImage(), "8:CC"), 0},
      {"SmartWare II header past 2048", 1010, With(SmartWareImage(), "4:F0 07"), 0},
      {"SmartWare II empty range sums to 0", 1010, Image("0:53 04 02 01 04 00 08 00 00 00"), 1010},
      {"WordMarc", 1018, WordMarcImage(), 1018},
      {"WordMarc, last block cut short", 1018, Image("0:00 02 00 02 00 02 00 03"), 0},
      {"WordMarc, block past 2048", 1018, Image("0:09 00").At(0x900 - 2).Be16(0x900), 0},
      {"Navy DIF", 1019, NavyDifImage(), 1019},
      {"Navy DIF without zeros", 1019, Image("0:1B 5B 31 24 4B"), 1019},
      {"Navy DIF broken", 1019, Image("0:1B 5B 30 32 24 4B"), 0},
      {"Volkswriter", 1020, VolkswriterImage(), 1020},
      {"Total Word", 1020, VolkswriterImage(0x05), 1024},
      {"Volkswriter without the layout record", 1020, Image().Str("Hello").Resize(384, 0x1A), 0},
      {"Volkswriter, the window at the end of a long file", 1020,
       Image().Repeat('a', 7680).Repeat(0x1A, 2).Str("LAYOUT 000\r\n").Repeat(0x1A, 114)
           .Hex("7808:01 02 02").Resize(8192, 0x20),
       1020},
      {"Volkswriter, layout record before the window", 1020,
       Image().Repeat(0x1A, 128).Repeat(0x1A, 2).Str("LAYOUT 000\r\n").Repeat(0x1A, 114)
           .Hex("256:01 02 02").Resize(8192, 'a'),
       0},
      {"Volkswriter length not a record multiple", 1020, VolkswriterImage().Resize(385 + 1, 0x20), 0},
      {"DEC DX", 1021, DecDxImage(), 1021},
      {"DEC DX without @", 1021, With(DecDxImage(), "122:20"), 0},
      {"DEC DX 3.1", 1077, DecDx31Image(), 1077},
      {"DEC DX 3.1 cut short", 1077, Image("118:7C 4E 40 7C 4F"), 0},
      {"Wang IWP", 1025, WangImage(), 1025},
      {"Wang IWP without the block mark", 1025, With(WangImage(), "2048:85"), 0},
      {"Wang IWP word 258 set", 1025, With(WangImage(), "258:01"), 0},
      {"DCA/FFT", 1034, DcaFftImage(), 1034},
      {"DCA/FFT one code short", 1034, Image("0:2B D1 20 20"), 0},
      {"Sprint", 1034, Image("0:0A 0B 52 0A 0B 52 0E 0D 0A"), 1022},
      {"XyWrite", 1034, Image("0:AE 41 4C 20 AE 4C 4D 20 AE 55 4C"), 1033},
      {"XyWrite unknown commands", 1034, Image("0:AE 41 41 20 AE 41 41 20 AE 41 41"), 0},
      {"dBASE III", 1201, DbaseImage(), 1201},
      {"dBASE III 0x83", 1201, DbaseImage(0x83), 1201},
      {"dBASE IV", 1201, DbaseImage(0x30), 1202},
      {"dBASE month 13", 1201, With(DbaseImage(), "2:0D"), 0},
      {"dBASE header length 1", 1201, With(DbaseImage(), "8:01 00"), 0},
      {"Paradox 2 or 3", 1206, ParadoxImage(), 1206},
      {"Paradox 3.5", 1206, With(ParadoxImage(), "2:00 08"), 1207},
      {"Paradox 4", 1206, Image("33:01 57:09 62:1F 0F 120:01 00 01 00 05 00 02 00 05 00"), 1217},
      {"Paradox field type 7", 1206, With(ParadoxImage(), "88:07"), 0},
      {"Paradox sizes differ", 1206, With(ParadoxImage(), "96:06"), 0},
      {"R:Base System V", 1210, RbaseSysVImage(), 1210},
      {"R:Base System V chain broken", 1210, RbaseSysVImage().At(35).Le32(17), 0},
      {"R:Base System V, negative pointer", 1210, Image().Le32(0x80000000u), 0},
      {"R:Base File 1", 1212, RbaseFile1Image(), 1212},
      {"R:Base File 1, copy 42 further", 1212, RbaseFile1Image(1066), 1212},
      {"R:Base File 1 name not repeated", 1212, RbaseFile1Image(1030), 0},
      {"R:Base File 1 offset below 1024", 1212, With(RbaseFile1Image(), "14:00 03"), 0},
      {"R:Base File 3", 1213, RbaseFile3Image(), 1213},
      {"R:Base File 3 length 513", 1213, RbaseFile3Image().Resize(513), 0},
      {"R:Base File 3 marker off the grid", 1213, Image("25:FF FF FF 7F").Resize(512), 0},
      {"Fax", 1505, FaxImage(), 1505},
      {"Fax, codes not byte aligned", 1505, Image("0:00 50 36 01 50 36 01"), 1505},
      {"Fax, one code", 1505, Image("0:00 28 9B"), 0},
      {"Fax, two bytes", 1505, Image("0:00 28"), 0},
      {"Icon", 1515, IconImage(), 1515},
      {"Cursor", 1515, IconImage(2), 1516},
      {"Icon kind 3", 1515, IconImage(3), 0},
      {"Icon without a 40-byte header", 1515, With(IconImage(), "22:0C"), 0},
      {"Icon image offset past 2 GB", 1515, With(IconImage(), "18:F0 FF FF FF"), 0},
      {"MacPaint", 1518, MacPaintImage(), 1518},
      {"MacPaint literal runs", 1518,
       [] {
         ByteBuilder img;  // each row: header 71 and its 72 bytes
         // Rows begin at 512; the gap before them is zero-filled.
         img.At(512);
         // Eleven rows are enough to be accepted, while the ten-row image below must fail. Each
         // row takes 73 bytes here, so the data ends at 512 + 11 * 73 = 1315.
         for (int row = 0; row < 11; ++row) img.U8(71).Repeat(0x55, 72);
         return img;
       }(),
       1518},
      {"MacPaint, ten rows only", 1518, MacPaintImage().Resize(512 + 20), 0},
      {"MacPaint header 73", 1518, With(MacPaintImage(), "512:49"), 0},
      {"MacPaint row too wide", 1518, With(MacPaintImage(), "512:B8"), 0},
      {"MacPaint, zero runs", 1518,
       [] {
         ByteBuilder img;
         // Read as PackBits, a zero header means one literal byte, so these 16 bytes form eight
         // pairs that yield only 8 bytes of a 72-byte row.
         img.At(512).Repeat(0, 16);
         // As a PackBits header 0xB9 is -71, a run of 72 copies, so the filler alone would make
         // rows of the right width. After the 8 bytes already produced it reaches 80 and overruns
         // the row.
         return img.Resize(2000, 0xB9);
       }(),
       0},
      {"CGM", 1528, CgmImage(), 1528},
      {"CGM with an odd parameter length", 1528, Image("0:00 23 41 42 43 00 10 22 00 01 00 40"), 1528},
      {"CGM without END METAFILE", 1528, Image("0:00 22 41 42 10 22 00 01 00 41"), 0},
      {"CGM version 2", 1528, Image("0:00 22 41 42 10 22 00 02 00 40"), 0},
  };
  for (const Case& c : cases) {
    // Adds the row's name to a failure message, which otherwise would show only the two ids.
    SCOPED_TRACE(c.what);
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch.
    EXPECT_EQ(RunFormatTest(c.selector, c.image), c.id);
  }
}

// The WKS census goes on where its pattern left the stream, after the first record header.
TEST(FileIdFormatTests, WksCensusContinuesAfterItsPattern) {
  // RunFormatTest can't serve here because it gives no chance to move the stream before the test.
  // The images are chains of records, each a little-endian type word, a length word and then the
  // data: 06 00 08 00 is type 6 with eight bytes following.
  auto census = [](const ByteBuilder& image) {
    ImageStream is(image);
    // Skips the first record's type and length words, leaving the stream at its two data bytes.
    // Without this the census would start at the wrong place.
    is.Stream().Seek(4);
    return FiFormatTest(1416, is.Stream());
  };
  EXPECT_EQ(census(WksImage()), 1416);
  // The range record and only one mark.
  EXPECT_EQ(census(Image("0:00 00 02 00 99 99 06 00 08 00 00 00 00 00 00 00 00 00 "
                         "02 00 01 00 00 10 00 00 00 10 00 00 00 10 00 00 00")),
            0);
  // A record longer than 128.
  EXPECT_EQ(census(Image("0:00 00 02 00 99 99 06 00 81 00").Resize(400)), 0);
  // Record 2 must have length 1.
  EXPECT_EQ(census(Image("0:00 00 02 00 99 99 06 00 08 00 00 00 00 00 00 00 00 00 "
                         "02 00 02 00 00 00 03 00 01 00 00 10 00 00 00 10 00 00 00")),
            0);
  // Pattern 126 is the census's way in.
  EXPECT_EQ(IdentifyImage(WksImage()), 1416);
}

TEST(FileIdFormatTests, BitReversal) {
  BYTE table[256];
  // Must come first: the table is uninitialised until this call fills it, and every later check
  // reads it.
  EXPECT_EQ(BITREVERSETABLE(table), 0);
  EXPECT_EQ(table[0x01], 0x80);
  EXPECT_EQ(table[0x80], 0x01);
  // 0x14 is 00010100, which reversed is 00101000, or 0x28. Such mixed patterns catch errors that
  // single-bit values could miss.
  EXPECT_EQ(table[0x14], 0x28);
  EXPECT_EQ(table[0xD9], 0x9B);
  // Reversing twice must give back the original value, which checks all 256 entries. The counter
  // is an int because a BYTE would wrap to 0 before reaching 256 and the loop would not end.
  for (int i = 0; i < 256; ++i) EXPECT_EQ(table[table[i]], i);
  // The third byte would become 0x0F if translated, so a run past the count would show.
  BYTE buffer[] = {0x01, 0x03, 0xF0};
  // Translates in place, and needs the table already filled. The count of 2 is deliberately one
  // less than the buffer's size.
  TRANSLATEBYTES(buffer, 2, table);
  EXPECT_EQ(buffer[0], 0x80);
  EXPECT_EQ(buffer[1], 0xC0);
  EXPECT_EQ(buffer[2], 0xF0);  // beyond count: untouched
}

}  // namespace
