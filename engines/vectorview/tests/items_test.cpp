// The item records against their byte layouts, and the item dumper on every item kind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <vector.h>

#include "bytebuilder.h"
#include "vector_builder.h"
#include "vector_dump.h"

namespace {

// Copies the builder's data into a vector of BYTE, the type the item builder gives, so that the
// two sides compare directly.
std::vector<BYTE> Bytes(const ByteBuilder& b) { return {b.Data().begin(), b.Data().end()}; }

// Records written through the structs give the bytes a reader writes field by field.
TEST(VectorRecords, GroupWithTransformMatchesByteLayout) {
  // Each field gets a value of its own, so two fields written in the wrong order change the bytes
  // and fail the comparison.
  SOVTRANSFORM t{};
  t.flags = SOVT_ROTATE | SOVT_XOFFSET | SOVT_XSCALE;
  t.refX = -2;
  t.refY = 3;
  t.xOffset = 100;
  t.yOffset = -100;
  t.xFromXDen = 4;
  t.xFromXNum = 5;
  t.yFromYDen = 6;
  t.yFromYNum = 7;
  t.xFromYDen = 8;
  t.xFromYNum = 9;
  t.yFromXDen = 10;
  t.yFromXNum = 11;
  t.angle = 900;
  const auto built = VectorItems().Counted(SOVO_BEGINGROUP, SOVBEGINGROUP{12, {-1, 2, 300, -400}, 1},
                                           std::vector<SOVTRANSFORM>{t}).bytes();
  ByteBuilder want;
  // The item starts with its id and the size of its data, both as little-endian words. The size of
  // 40 is 12 for the group's fixed part (its size word, four box coordinates and the transform
  // count) and 28 for the one transform.
  want.Le16(0x30E).Le16(40).Le16(12).Le16(0xFFFF).Le16(2).Le16(300).Le16(static_cast<uint16_t>(-400)).Le16(1);
  // The flags take one byte and a zero byte follows. yOffset is written as -100 although
  // SOVT_YOFFSET is not set: a transform has the same 28 bytes whatever its flags say.
  want.U8(0x16).U8(0).Le16(static_cast<uint16_t>(-2)).Le16(3).Le16(100).Le16(static_cast<uint16_t>(-100));
  // The eight scale words run from xFromXDen to yFromXNum, with each denominator before its
  // numerator.
  for (int v = 4; v <= 11; ++v) want.Le16(static_cast<uint16_t>(v));
  want.Le16(900);
  EXPECT_EQ(built, Bytes(want));
}

// Both items carry 18 bytes of data. The frame has 8 for its box, 2 each for flags, width and
// angle, and 4 for the point. The text has 8 for its box, 8 for four words and 2 for "Hi", which
// is stored without a terminating zero.
TEST(VectorRecords, FrameAndTextAngleMatchByteLayout) {
  const auto frame =
      VectorItems().Record(SOVO_BEGINFRAME, SOVBEGINFRAME{{1, 2, 3, 4}, SOFR_FIT, 500, -450, {7, -8}}).bytes();
  ByteBuilder wantFrame;
  wantFrame.Le16(0x324).Le16(18).Le16(1).Le16(2).Le16(3).Le16(4).Le16(1).Le16(500);
  wantFrame.Le16(static_cast<uint16_t>(-450)).Le16(7).Le16(static_cast<uint16_t>(-8));
  EXPECT_EQ(frame, Bytes(wantFrame));

  const auto text =
      VectorItems().Record(SOVO_TEXTANGLE, SOVTEXTANGLE{{0, 0, 40, 20}, 450, 0, TA_BASELINE, 2}, "Hi").bytes();
  ByteBuilder wantText;
  wantText.Le16(0x321).Le16(18).Le16(0).Le16(0).Le16(40).Le16(20).Le16(450).Le16(0).Le16(TA_BASELINE).Le16(2).Str("Hi");
  EXPECT_EQ(text, Bytes(wantText));
}

TEST(VectorDump, EveryItemIdHasItsName) {
  // Walks past both ends of the two id ranges, so an id outside them that has a name fails just as
  // one inside them without a name does. The two names checked afterwards catch a table that is
  // full but shifted.
  for (WORD id = 0; id < 0x400; ++id) {
    const bool known = (id >= SOVA_FIRST && id <= SOVA_LAST) || (id >= SOVO_FIRST && id <= SOVO_LAST);
    EXPECT_EQ(VectorItemName(id) != nullptr, known) << std::hex << id;
  }
  EXPECT_STREQ(VectorItemName(0x10E), "SOVA_FRAMESPACING");
  EXPECT_STREQ(VectorItemName(0x327), "SOVO_FRAMEPARAEND");
}

// One or more items as raw bytes and the text the dumper should print for them. PrintsEachItemKind
// leaves the final newline out of want and adds it when comparing, while DamagedItems writes it in
// want.
struct DumpCase {
  std::vector<BYTE> items;
  const char* want;
};

TEST(VectorDump, PrintsEachItemKind) {
  LOGFONT lf{};
  lf.lfHeight = -12;
  lf.lfWeight = 700;
  lf.lfItalic = 1;
  strcpy(lf.lfFaceName, "Tms Rmn");
  SOVTRANSFORM move{};
  move.flags = SOVT_XOFFSET | SOVT_YOFFSET;
  move.xOffset = 5;
  move.yOffset = -6;
  const std::vector<POINTS> pts{{1, 2}, {3, 4}, {-5, 6}};
  const SOVRECT r{0, 0, 100, 50};
  // Colours print as the raw COLORREF with red in the low byte, so RGB(0, 0, 255) reads
  // 0x00FF0000. Transforms show just the parts whose flags are set: 0C gives dx and dy and no
  // scale or angle. Some fields are left out on purpose and carry odd values here to prove it,
  // such as the 77 in SOVO_BEGINPOINTS and the box of nines in SOVO_BEGINPATH. Text lengths are
  // not printed either, as the quoted string shows them.
  const DumpCase cases[] = {
      {VectorItems().Record(SOVA_FONT, lf).bytes(), "SOVA_FONT -12 700 italic \"Tms Rmn\""},
      {VectorItems().Record(SOVA_PEN, LOGPEN{PS_DASH, {2, 0}, RGB(255, 0, 0)}).bytes(), "SOVA_PEN 1 2,0 0x000000FF"},
      {VectorItems().Record(SOVA_BRUSH, LOGBRUSH{BS_HATCHED, RGB(0, 0, 255), HS_CROSS}).bytes(),
       "SOVA_BRUSH 2 0x00FF0000 4"},
      {VectorItems().Value(SOVA_BKMODE, 2).bytes(), "SOVA_BKMODE 2"},
      {VectorItems().Color(SOVA_TEXTCOLOR, 0x02123456).bytes(), "SOVA_TEXTCOLOR 0x02123456"},
      {VectorItems().Counted(SOVA_TRANSFORM, WORD{1}, std::vector<SOVTRANSFORM>{move}).bytes(),
       "SOVA_TRANSFORM 1 [0C ref 0,0 dx 5 dy -6]"},
      {VectorItems().Value(SOVA_TRANSFORM, 0).bytes(), "SOVA_TRANSFORM 0"},
      {VectorItems().Record(SOVA_FRAMEINDENTS, SOVFRAMEINDENTS{10, -5, 20}).bytes(), "SOVA_FRAMEINDENTS 10 -5 20"},
      {VectorItems().Record(SOVA_FRAMESPACING, SOVFRAMESPACING{150, 0}).bytes(), "SOVA_FRAMESPACING 150 0"},
      {VectorItems().Record(SOVO_ARC, SOVARC{r, {100, 25}, {50, 0}}).bytes(), "SOVO_ARC 0,0,100,50 100,25 50,0"},
      {VectorItems().Record(SOVO_DRAWTEXT, SOVDRAWTEXT{r, DT_CENTER, 3}, "abc").bytes(),
       "SOVO_DRAWTEXT 0,0,100,50 1 \"abc\""},
      {VectorItems().Record(SOVO_ELLIPSE, r).bytes(), "SOVO_ELLIPSE 0,0,100,50"},
      {VectorItems().Record(SOVO_FLOODFILL, SOVPOINTCOLOR{{5, 5}, 0}).bytes(), "SOVO_FLOODFILL 5,5 0x00000000"},
      {VectorItems().Record(SOVO_LINE, SOVLINE{{-1, -2}, {30, 40}}).bytes(), "SOVO_LINE -1,-2 30,40"},
      {VectorItems().Record(SOVO_BEGINPOINTS, SOVBEGINPOINTS{SOPT_BEZIER, 77}).bytes(), "SOVO_BEGINPOINTS 3"},
      {VectorItems().Item(SOVO_POINTS, pts.data(), pts.size() * sizeof(POINTS)).bytes(), "SOVO_POINTS 1,2 3,4 -5,6"},
      {VectorItems().Empty(SOVO_ENDPOINTS).bytes(), "SOVO_ENDPOINTS"},
      {VectorItems().Counted(SOVO_BEGINPATH, SOVBEGINPATH{12, {9, 9, 9, 9}, 0}, std::vector<SOVTRANSFORM>{}).bytes(),
       "SOVO_BEGINPATH 12 0"},
      {VectorItems().Value(SOVO_DRAWPATH, SODP_FRAME | SODP_FILL).bytes(), "SOVO_DRAWPATH 3"},
      {VectorItems().Counted(SOVO_BEGINGROUP, SOVBEGINGROUP{12, r, 0}, std::vector<SOVTRANSFORM>{}).bytes(),
       "SOVO_BEGINGROUP 12 0,0,100,50 0"},
      {VectorItems().Record(SOVO_ROUNDRECT, SOVROUNDRECT{r, 10, 8}).bytes(), "SOVO_ROUNDRECT 0,0,100,50 10 8"},
      {VectorItems().Record(SOVO_TEXT, SOVTEXT{{5, 6}, TA_BASELINE, 2}, "Hi").bytes(), "SOVO_TEXT 5,6 24 \"Hi\""},
      {VectorItems().Record(SOVO_ARCANGLES, SOVARCANGLES{r, -5, 900}).bytes(), "SOVO_ARCANGLES 0,0,100,50 -5 900"},
      {VectorItems().Record(SOVO_MOVETO, POINTS{7, 8}).bytes(), "SOVO_MOVETO 7,8"},
      {VectorItems().Record(SOVO_TEXTHERE, SOVTEXTHERE{0, 1}, "x").bytes(), "SOVO_TEXTHERE 0 \"x\""},
      {VectorItems().Record(SOVO_ELLIPSEHERE, SOVRADII{20, 10}).bytes(), "SOVO_ELLIPSEHERE 20 10"},
      {VectorItems().Record(SOVO_ARCSWEEP, SOVARCSWEEP{{0, 0}, -900}).bytes(), "SOVO_ARCSWEEP 0,0 -900"},
      {VectorItems().Record(SOVO_PIEHERE, SOVPIEHERE{20, 10, 0, 1800}).bytes(), "SOVO_PIEHERE 20 10 0 1800"},
      {VectorItems().Record(SOVO_TEXTANGLE, SOVTEXTANGLE{r, 450, 0, 0, 1}, "T").bytes(),
       "SOVO_TEXTANGLE 0,0,100,50 450 0 0 \"T\""},
      {VectorItems().Record(SOVO_BEGINFRAME, SOVBEGINFRAME{r, SOFR_FIT, 0, 300, {80, 90}}).bytes(),
       "SOVO_BEGINFRAME 0,0,100,50 1 0 300 80,90"},
      {VectorItems().Record(SOVO_FRAMETEXT, SOVFRAMETEXT{5}, "a b c").bytes(), "SOVO_FRAMETEXT \"a b c\""},
      {VectorItems().Empty(SOVO_FRAMEPARAEND).bytes(), "SOVO_FRAMEPARAEND"},
  };
  for (const DumpCase& c : cases) EXPECT_EQ(DumpVectorItems(c.items), std::string(c.want) + "\n");
}

TEST(VectorDump, StopsAtTheEndMark) {
  // The SOVO_ENDGROUP after the end mark must not appear in the output, although its bytes are
  // there.
  const auto items =
      VectorItems().Record(SOVO_LINE, SOVLINE{{0, 0}, {10, 10}}).End().Empty(SOVO_ENDGROUP).bytes();
  EXPECT_EQ(DumpVectorItems(items), "SOVO_LINE 0,0 10,10\nEND\n");
}

// Damaged items print what they hold and never read past their own data.
TEST(VectorDump, DamagedItems) {
  SOVTRANSFORM t{};
  const BYTE two[2] = {1, 0};
  // Three marks tell the kinds of damage apart. SHORT means that an item's data is smaller than
  // its record or count needs: 9 characters claimed with 3 present print "abc" and then SHORT. A
  // plus sign gives the bytes left over after a complete record. CUT means that the bytes end
  // before the item does: it shows the id if both of its bytes are there, as with 05 03 00, and
  // stands alone after a single byte. An unknown id is not damage and prints with its number and
  // data size.
  const DumpCase cases[] = {
      {VectorItems().Item(SOVO_LINE, two, 2).bytes(), "SOVO_LINE SHORT\n"},
      {VectorItems().Record(SOVO_ELLIPSE, SOVRECT{1, 2, 3, 4}, "zz").bytes(), "SOVO_ELLIPSE 1,2,3,4 +2\n"},
      {VectorItems().Record(SOVO_TEXT, SOVTEXT{{0, 0}, 0, 9}, "abc").bytes(), "SOVO_TEXT 0,0 0 \"abc\" SHORT\n"},
      {VectorItems().Counted(SOVA_TRANSFORM, WORD{2}, std::vector<SOVTRANSFORM>{t}).bytes(),
       "SOVA_TRANSFORM 2 [00 ref 0,0] SHORT\n"},
      {VectorItems().Item(0x200, two, 2).bytes(), "ITEM 0x0200 2\n"},
      {VectorItems().Item(SOVO_LINE, two, 2, 8).bytes(), "CUT 0x0305\n"},
      {VectorItems().Item(SOVO_LINE, nullptr, 0).bytes(), "SOVO_LINE SHORT\n"},
      {std::vector<BYTE>{0x05, 0x03, 0x00}, "CUT 0x0305\n"},
      {std::vector<BYTE>{0x05}, "CUT\n"},
  };
  for (const DumpCase& c : cases) EXPECT_EQ(DumpVectorItems(c.items), c.want);
}

}  // namespace
