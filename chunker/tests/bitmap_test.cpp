// Bitmap sections: geometry, scan lines in chunks, placement, palettes and hostile headers.

#include <utils.h>

#include "fixture.h"
#include "wake_count.h"
#include "restart_equivalence.h"
#include "script_cells.h"

namespace {

// Feeds scripted bitmaps to the chunker and checks the chunks that come back. An Image is turned
// into a script whose line bytes depend only on column, line and byte number, so
// ExpectPlacedPixels can recompute each expected byte without keeping the source. Other tests
// write their scripts by hand to reach palettes, bad headers and unusual endings. The last tests
// compare chunks rebuilt after eviction, singly or in a run, with those fetched before. Some also
// count reader wakes in the shared g_readerWakes, which has to be zeroed just before the fetches
// being counted.
struct Image {
  int flags, width, height, tileWidth, tileHeight, bpp;
};

// Rounds up so that a partial tile gets its own column: width 700 with tiles of 250 gives 949 /
// 250 = 3.
int Tiles(const Image& im) { return (im.width + im.tileWidth - 1) / im.tileWidth; }
// The last column takes what is left: 700 in tiles of 250 gives 250, 250 and 200. With no
// remainder, as for 640 in tiles of 320, it keeps the full tile width.
int ColumnWidth(const Image& im, int c) {
  return c + 1 == Tiles(im) && im.width % im.tileWidth ? im.width % im.tileWidth : im.tileWidth;
}
// Bytes of one line as the reader sends it, without padding: 100 pixels of 1 bit take 13.
int LineBytes(int width, int bpp) { return (width * bpp + 7) / 8; }

std::string Header(const Image& im) {
  char h[128];
  snprintf(h, sizeof h, "type 4\nbmpheader %d %d %d %d %d %d\n", im.flags, im.width, im.height, im.tileWidth,
           im.tileHeight, im.bpp);
  return h;
}

// Each tile column's lines in arrival order, generated with the column number as seed.
std::string Script(const Image& im, const std::string& extra = "") {
  std::string s = Header(im);
  // The extra text follows every column, not just the last one.
  for (int c = 0; c < Tiles(im); c++)
    s += "genlines " + std::to_string(im.height) + " " + std::to_string(LineBytes(ColumnWidth(im, c), im.bpp)) + " " +
         std::to_string(c) + "\n" + extra;
  return s + "eof";
}

// Places every complete chunk as the bitmap engine does (its tile at y = H - first line -
// lines, bottom line first in memory) and compares the pixels with the lines sent.
void ExpectPlacedPixels(ReaderHost& host, const Image& im, const std::string& what) {
  CHSECTIONINFO s = host.Section(0);
  // Counts how often each line of each column turns up. The final loop wants exactly 1, which
  // catches both lost and repeated lines.
  std::vector<std::vector<int>> covered(Tiles(im), std::vector<int>(im.height, 0));
  bool bottomUp = (im.flags & CHBF_BOTTOMUP) != 0;
  for (int i = 0; i <= s.lastChunk; i++) {
    CHCHUNKENTRY e = host.Entry(0, i);
    // A failed ASSERT leaves only this helper; the calling test carries on with its next case.
    ASSERT_TRUE(e.flags & CHCF_COMPLETE) << what << " chunk " << i;
    std::vector<BYTE> c = host.Chunk(0, i);
    const auto& b = e.u.bmp;
    int column = b.tileX / im.tileWidth;
    ASSERT_EQ(b.chunkWidth, ColumnWidth(im, column));
    int stride = b.chunkBytes / b.linesPerChunk;
    // Lines in a chunk are padded to four bytes: 100 pixels of 1 bit take 131 / 32 * 4 = 16, of
    // which only the 13 sent are compared.
    EXPECT_EQ(stride, (b.chunkWidth * im.bpp + 31) / 32 * 4);
    int bytes = LineBytes(b.chunkWidth, im.bpp);
    for (int row = 0; row < b.lines; row++) {
      // Here y counts from the top and memory runs from the bottom. With height 480 and firstLine
      // 60, row 0 is y 419.
      int y = im.height - b.firstLine - 1 - row;
      ASSERT_TRUE(y >= 0 && y < im.height) << what;
      covered[column][y]++;
      int k = bottomUp ? im.height - 1 - y : y;
      for (int x = 0; x < bytes; x++) {
        BYTE want = GeneratedLineByte(column, k, x);
        // Swaps the first and third byte of each pixel: x of 3, 4 and 5 read generated bytes 5, 4
        // and 3.
        if (im.bpp == 24 && (im.flags & CHBF_RGBORDER)) want = GeneratedLineByte(column, k, x - x % 3 + 2 - x % 3);
        if (c[row * stride + x] != want) {
          ADD_FAILURE() << what << ": chunk " << i << " line " << row << " byte " << x;
          // One wrong byte is enough; going on would report nearly every later byte of a shifted
          // image.
          return;
        }
      }
    }
  }
  for (int c = 0; c < Tiles(im); c++)
    for (int y = 0; y < im.height; y++) EXPECT_EQ(covered[c][y], 1) << what << " column " << c << " line " << y;
}

TEST(ChunkerBitmap, Geometry) {
  // The expected values follow from padded line size and whole chunks per column. For 640x480 at 8
  // bits, 60 lines of 640 bytes make 38400, and 480 / 60 gives 8 chunks. With tiles of 320 by 16,
  // a chunk has 112 lines, a multiple of 16, so each of the two columns needs 5 chunks, the last
  // one partly filled.
  struct Case {
    Image im;
    int chunks, linesPerChunk, chunkBytes;
  } cases[] = {
      {{0, 640, 480, 640, 1, 8}, 8, 60, 38400},
      {{0, 100, 50, 100, 1, 1}, 1, 50, 800},
      {{0, 1000, 1000, 1000, 1000, 8}, 27, 38, 38000},  // a band of one tile is larger than a chunk
      {{0, 640, 480, 640, 1, 24}, 24, 20, 38400},       // a column of more than eight chunks
      {{0, 640, 480, 64, 16, 8}, 10, 480, 30720},       // narrow tile columns: one chunk each
      {{0, 640, 480, 320, 16, 8}, 10, 112, 35840},
  };
  for (const Case& c : cases) {
    ScriptDoc doc(Script(c.im));
    doc->ReadAll();
    CHSECTIONINFO s = doc->Section(0);
    std::string what = std::to_string(c.im.width) + "x" + std::to_string(c.im.height) + "x" + std::to_string(c.im.bpp);
    // Capacity, last index and complete count have to agree, so the table has neither spare nor
    // unfinished entries.
    EXPECT_EQ(s.tableCapacity, c.chunks) << what;
    EXPECT_EQ(s.lastChunk + 1, c.chunks) << what;
    EXPECT_EQ(s.completeChunks, c.chunks) << what;
    EXPECT_EQ(s.geometry.bmp.linesPerChunk, c.linesPerChunk) << what;
    EXPECT_EQ(doc->Chunk(0, 0).size(), size_t(c.chunkBytes)) << what;
    ExpectPlacedPixels(doc.host(), c.im, what);
  }
}

TEST(ChunkerBitmap, ChunksPlacedAsTheEngineDoesGiveTheSourcePixels) {
  for (int flags : {0, CHBF_BOTTOMUP}) {
    for (int tiles : {1, 3, 7}) {
      for (int tileHeight : {1, 16}) {
        for (int bpp : {1, 2, 4, 8, 24}) {
          // The widths are chosen to leave uneven last columns: 700 is one full tile, 250 leaves
          // 200 and 110 leaves 40 after six full ones.
          int tileWidth = tiles == 1 ? 700 : tiles == 3 ? 250 : 110;
          // The colour order flag is set only for 24 bits with three tiles, so the other 24-bit
          // cases cover the plain order.
          Image im{flags | (bpp == 24 && tiles == 3 ? CHBF_RGBORDER : 0), 700, 150, tileWidth, tileHeight, bpp};
          std::string what = "flags " + std::to_string(im.flags) + " tiles " + std::to_string(tiles) + " th " +
                             std::to_string(tileHeight) + " bpp " + std::to_string(bpp);
          ScriptDoc doc(Script(im));
          RestartReport r = CheckRestartEquivalence(doc.host());
          for (auto& m : r.mismatches) ADD_FAILURE() << what << ": " << m;
          ExpectPlacedPixels(doc.host(), im, what);
        }
      }
    }
  }
}

TEST(ChunkerBitmap, LinesPastTheirChunkAreNotWritten) {
  // A reader that ignores the answers sends more lines than the image has.
  Image im{0, 300, 200, 300, 1, 8};
  // The 50 surplus lines use seed 9 while the real column uses 0, so a surplus line stored over a
  // real one would show up as wrong bytes.
  ScriptDoc doc("deaf\n" + Script(im, "genlines 50 300 9\n"));
  doc->ReadAll();
  ExpectPlacedPixels(doc.host(), im, "deaf");
}

TEST(ChunkerBitmap, Palettes) {
  // Five entries are sent for a 2-bit image, which has four slots, and the later rpal entry must
  // not show up in the result either.
  ScriptDoc doc("type 4\nbmpheader 8 4 2 4 1 2\npalette\npal 1 2 3\npal 4 5 6\npal 7 8 9\npal 10 11 12\npal 13 14 15\n"
                "endpalette\nrpalette\nrpal 99 99 99\ngenlines 2 1 0\neof");
  doc->ReadAll();
  CHSECTIONINFO s = doc->Section(0);
  GlobalLocked<BYTE> info(s.geometry.bmp.info);
  ASSERT_TRUE(info);
  BITMAPINFOHEADER h;
  memcpy(&h, info.get(), sizeof h);
  EXPECT_EQ(h.biSize, 40u);
  EXPECT_EQ(h.biBitCount, 2);
  EXPECT_EQ(h.biClrUsed, 4u);  // the fifth entry has no room
  EXPECT_EQ(info.bytes(), 40u + 16u);
  // Colour table entries are stored blue, green, red, zero, so the sent 1 2 3 becomes 3 2 1 0.
  EXPECT_EQ(std::vector<BYTE>(info.get() + 40, info.get() + 56),
            (std::vector<BYTE>{3, 2, 1, 0, 6, 5, 4, 0, 9, 8, 7, 0, 12, 11, 10, 0}));
}

TEST(ChunkerBitmap, GreyAndBilevelColourTables) {
  struct Case {
    int flags, bpp;
    std::vector<BYTE> greys;
  } cases[] = {
      {CHBF_GREY, 2, {0, 80, 160, 240}},
      {CHBF_GREY | CHBF_WHITEZERO, 2, {255, 175, 95, 15}},
      {CHBF_BILEVEL, 1, {0, 255}},
      {CHBF_BILEVEL | CHBF_WHITEZERO, 1, {255, 0}},
  };
  for (const Case& c : cases) {
    ScriptDoc doc("type 4\nbmpheader " + std::to_string(c.flags) + " 8 1 8 1 " + std::to_string(c.bpp) +
                  "\ngenlines 1 2 0\neof");
    doc->ReadAll();
    GlobalLocked<BYTE> info(doc->Section(0).geometry.bmp.info);
    ASSERT_TRUE(info);
    for (size_t i = 0; i < c.greys.size(); i++) {
      EXPECT_EQ(info.get()[40 + 4 * i], c.greys[i]) << c.flags << " entry " << i;
      EXPECT_EQ(info.get()[40 + 4 * i + 2], c.greys[i]);
    }
  }
}

TEST(ChunkerBitmap, HostileHeaders) {
  // Depths outside 1, 2, 4, 8, 24 and a tile width of 0 end the reading as a reader fault.
  for (const char* header : {"bmpheader 0 64 64 64 1 3", "bmpheader 0 64 64 64 1 32", "bmpheader 0 64 64 0 1 8"}) {
    // The bad header sits in the second section, so the fault arises after a good text section has
    // begun the document.
    ScriptDoc doc(std::string("type 0\ntext a\nsection\ntype 4\n") + header + "\ngenlines 64 64 0\neof");
    EXPECT_EQ(BailCode([&] { doc->ReadAll(); }), UTBAIL_READERABORT) << header;
  }
  // No width or no height: an empty section.
  for (const char* header : {"bmpheader 0 0 64 64 1 8", "bmpheader 0 64 0 64 1 8"}) {
    ScriptDoc doc(std::string("type 4\n") + header + "\ngenlines 64 64 0\neof");
    // The limit makes a reading that never finishes fail here instead of hanging the test.
    EXPECT_LT(doc->ReadAll(10), 10);
    CHSECTIONINFO s = doc->Section(0);
    // Masking and comparing demands both flags; a plain test of the mask would pass with either.
    EXPECT_EQ(s.flags & (CHSF_COMPLETE | CHSF_EMPTY), CHSF_COMPLETE | CHSF_EMPTY) << header;
    EXPECT_EQ(s.completeChunks, 0);
  }
  // A size word above 20 copies the header only.
  ScriptDoc doc("type 4\nbmpheader 0 16 4 16 1 8 200\ngenlines 4 16 0\neof");
  doc->ReadAll();
  CHSECTIONINFO s = doc->Section(0);
  EXPECT_EQ(s.hdr.bitmap.size, 200);
  EXPECT_EQ(s.geometry.bmp.tilesAcross, 1);
  EXPECT_EQ(s.geometry.bmp.chunksPerColumn, 1);
  EXPECT_EQ(s.geometry.bmp.linesPerChunk, 4);
}

// Readers end the last line with the end break, not a scan-line break: a last chunk of one line
// is complete all the same, for either arrival order.
TEST(ChunkerBitmap, TheLastLineEndedByTheEndBreakCompletesItsChunk) {
  int perChunk = 0;
  {
    // The chunk's line count is measured, not assumed. 20000 lines are far more than one chunk
    // takes, so the height does not limit the answer.
    ScriptDoc probe(Script({0, 100, 20000, 100, 1, 1}));
    probe->ReadAll();
    perChunk = probe->Entry(0, 0).u.bmp.linesPerChunk;
  }
  ASSERT_GT(perChunk, 1);
  for (int flags : {0, int(CHBF_BOTTOMUP)}) {
    // The height is one more than a chunk holds. The generated lines fill chunk 0, and the literal
    // line, 13 bytes for 100 pixels, is alone in chunk 1 with eof directly behind it.
    std::string script = "type 4\nbmpheader " + std::to_string(flags) + " 100 " + std::to_string(perChunk + 1) +
                         " 100 1 1\ngenlines " + std::to_string(perChunk) + " 13 0\nscanline 0102030405060708090A0B0C0D\neof";
    ScriptDoc doc(script);
    doc->ReadAll();
    CHSECTIONINFO s = doc->Section(0);
    ASSERT_EQ(s.lastChunk, 1) << flags;
    EXPECT_EQ(s.completeChunks, 2) << flags;
    CHCHUNKENTRY e = doc->Entry(0, 1);
    EXPECT_TRUE(e.flags & CHCF_COMPLETE) << flags;
    EXPECT_EQ(e.u.bmp.lines, 1) << flags;
    std::vector<BYTE> c = doc->Chunk(0, 1);
    ASSERT_GE(c.size(), 13u);
    EXPECT_EQ(c[0], 1) << flags;
    EXPECT_EQ(c[12], 0x0D) << flags;
  }
}

TEST(ChunkerBitmap, ARebuildInsideAColumnKeepsTheChunksItPasses) {
  Image im{0, 640, 480, 640, 1, 24};  // one column of 24 chunks
  ScriptDoc doc(Script(im));
  RestartReport r = CheckRestartEquivalence(doc.host());
  ASSERT_TRUE(r.mismatches.empty());
  doc->SetSleepAndWake(&NoReaderSleep, &CountReaderWake);
  doc->EvictAll();
  // Zeroed after the equivalence check, whose own wakes do not belong to the count.
  g_readerWakes = 0;
  EXPECT_EQ(doc->Chunk(0, 20), r.first[0][20]);
  EXPECT_EQ(g_readerWakes, 1);
  // Chunks 13 to 20 are the eight that one wake brings back, so these seven fetches must leave the
  // count at 1. Chunk 12 lies before them and costs the second wake.
  for (int c = 19; c >= 13; c--) EXPECT_EQ(doc->Chunk(0, c), r.first[0][c]) << c;
  EXPECT_EQ(g_readerWakes, 1);  // the seven before it came with it
  EXPECT_EQ(doc->Chunk(0, 12), r.first[0][12]);
  EXPECT_EQ(g_readerWakes, 2);
}

struct Handed {
  std::vector<int> chunks;
  std::vector<std::vector<BYTE>> bytes;
  // The default of -1 matches no chunk number, so the run goes to its end.
  int stopAfter = -1;  // the chunk at which the proc answers 0
};

int16_t Collect(int16_t chunk, HGLOBAL h, void* user) {
  auto& got = *static_cast<Handed*>(user);
  auto* p = static_cast<const BYTE*>(GlobalLock(h));
  got.chunks.push_back(chunk);
  // The bytes are copied while the block is locked, so the later comparison does not depend on the
  // chunk staying in memory.
  got.bytes.emplace_back(p, p + GlobalSize(h));
  GlobalUnlock(h);
  return chunk == got.stopAfter ? 0 : 1;
}

TEST(ChunkerBitmap, ARunOfChunksReadsEachTileColumnOnce) {
  Image im{0, 640, 480, 320, 1, 24};  // two columns of 12 chunks
  ScriptDoc doc(Script(im));
  RestartReport r = CheckRestartEquivalence(doc.host());
  ASSERT_TRUE(r.mismatches.empty());
  ASSERT_EQ(doc->Section(0).geometry.bmp.chunksPerColumn, 12);
  doc->SetSleepAndWake(&NoReaderSleep, &CountReaderWake);
  // In 10 to 14, chunks 10 and 11 take one pass, 12 opens the second column alone, and 13 and 14
  // take another: 3 wakes. The chunk at which the proc stops still counts as handed over, so
  // stopping at 4 gives 5.
  struct Case {
    int first, last, prefetch, stopAfter;
    int handed, wakes;
  } cases[] = {
      {0, 23, -1, -1, 24, 4},  // per column: its first chunk alone, then one pass for the rest
      {3, 9, 5, -1, 7, 1},     // 3 to 5 are cached from the fetch of 5: one pass for 6 to 9
      {10, 14, -1, -1, 5, 3},  // across a column's end
      {0, 11, -1, 4, 5, 2},    // the proc stops the run
  };
  for (const Case& c : cases) {
    std::string what = std::to_string(c.first) + ".." + std::to_string(c.last);
    // Each case starts with no cached chunks, otherwise its wake count would depend on the case
    // before.
    doc->EvictAll();
    if (c.prefetch >= 0) {
      EXPECT_EQ(doc->Chunk(0, c.prefetch), r.first[0][c.prefetch]) << what;
    }
    // Reset after the prefetch, so that only the run's own wakes are counted.
    g_readerWakes = 0;
    Handed got;
    got.stopAfter = c.stopAfter;
    EXPECT_EQ(_CHGETCHUNKRUN(0, int16_t(c.first), int16_t(c.last), doc->filter(), &Collect, &got), c.handed) << what;
    EXPECT_EQ(g_readerWakes, c.wakes) << what;
    ASSERT_EQ(got.chunks.size(), size_t(c.handed)) << what;
    for (int i = 0; i < c.handed; i++) {
      EXPECT_EQ(got.chunks[i], c.first + i) << what;
      EXPECT_EQ(got.bytes[i], r.first[0][c.first + i]) << what << " chunk " << c.first + i;
    }
    // The chunker goes on as before: any chunk still comes back whole.
    EXPECT_EQ(doc->Chunk(0, 7), r.first[0][7]) << what;
  }
}

}  // namespace

namespace {

TEST(ChunkerBitmap, ARunGivesWhatFetchingEachChunkGivesWhateverTheReaderSends) {
  Image im{0, 640, 480, 320, 1, 24};
  std::string header = Header(im);
  // The columns are spelled out so that a script can cut one short or leave out the eof, which
  // Script cannot do. A line of 320 pixels at 24 bits is 960 bytes.
  std::string column0 = "genlines 480 960 0\n", column1 = "genlines 480 960 1\n";
  struct Case {
    const char* what;
    std::string script;
  } cases[] = {
      {"whole", Script(im)},
      {"deaf", "deaf\n" + Script(im, "genlines 50 960 9\n")},
      {"a short second column", header + column0 + "genlines 130 960 1\neof"},
      {"no end", header + column0 + column1},
  };
  for (const Case& c : cases) {
    ScriptDoc doc(c.script);
    doc->ReadAll();
    int last = doc->Section(0).lastChunk;
    // Single fetches serve as the reference instead of ExpectPlacedPixels, since a second column
    // with 130 of its 480 lines does not cover the image.
    std::vector<std::vector<BYTE>> each;
    for (int i = 0; i <= last; i++) each.push_back(doc->Chunk(0, i));
    // Without this the run could be answered from the chunks just fetched and would prove little.
    doc->EvictAll();
    Handed got;
    EXPECT_EQ(_CHGETCHUNKRUN(0, 0, int16_t(last), doc->filter(), &Collect, &got), last + 1) << c.what;
    ASSERT_EQ(got.bytes.size(), each.size()) << c.what;
    for (size_t i = 0; i < each.size(); i++) EXPECT_EQ(got.bytes[i], each[i]) << c.what << " chunk " << i;
  }
}

}  // namespace
