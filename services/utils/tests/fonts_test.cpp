// The font cache under the fixed-metric font back end: keys, mapping modes, reuse order, widths.
#include <gtest/gtest.h>
#include <utils.h>

#include <set>
#include <string>
#include <vector>

namespace {

class FontCache : public testing::Test {
 protected:
  void SetUp() override {
    PlxSetFixedMetricFonts(TRUE);
    hdc_ = CreateCompatibleDC(0);
    ASSERT_NE(hdc_, 0);
    _UTINITFONTCACHE();
    face_ = GlobalAddAtom("Tms Rmn");
  }
  void TearDown() override {
    _UTDEINITFONTCACHE();
    GlobalDeleteAtom(face_);
    DeleteDC(hdc_);
    PlxSetFixedMetricFonts(FALSE);
  }
  UTFONTINFO* Get(int size, WORD attributes = 0, WORD family = 2) {
    UTFONTSPEC key{face_, int16_t(size), attributes, family};
    return _UTGETFONT(hdc_, &key);
  }
  static LOGFONT Logical(const UTFONTINFO* info) {
    LOGFONT lf{};
    GetObject(info->font, sizeof lf, &lf);
    return lf;
  }
  HDC hdc_ = 0;
  ATOM face_ = 0;
};

TEST_F(FontCache, EntryCarriesMetricsAndWidths) {
  UTFONTINFO* f = Get(24);  // 12 points: 16 pixels at 96 dpi
  ASSERT_NE(f, nullptr);
  EXPECT_NE(f->font, 0);
  EXPECT_EQ(Logical(f).lfHeight, -16);
  EXPECT_EQ(std::string(Logical(f).lfFaceName), "Tms Rmn");
  EXPECT_EQ(Logical(f).lfPitchAndFamily, 0x12);
  EXPECT_EQ(f->height, 16);
  EXPECT_EQ(f->ascent, 16 * 4 / 5);
  EXPECT_EQ(f->descent, 16 - 16 * 4 / 5);
  EXPECT_EQ(f->aveWidth, 8);
  for (int c = 32; c < 256; ++c) ASSERT_EQ(f->widths[c], 8 - f->overhang) << c;
  EXPECT_EQ(f->key.faceAtom, face_);
  EXPECT_EQ(f->key.size, 24);
  EXPECT_EQ(f->mapMode, MM_TEXT);
  EXPECT_EQ(Get(24), f);  // found again, not made again
  EXPECT_EQ(_UTGETFONT(hdc_, nullptr), nullptr);
}

TEST_F(FontCache, ScreenAndTwipsContextsGetTheirOwnEntries) {
  UTFONTINFO* screen = Get(20);
  HFONT screenFont = screen->font;
  SetMapMode(hdc_, MM_TWIPS);
  UTFONTINFO* twips = Get(20);
  ASSERT_NE(twips, nullptr);
  EXPECT_NE(twips, screen);
  EXPECT_EQ(Logical(twips).lfHeight, -200);
  EXPECT_EQ(twips->mapMode, MM_TWIPS);
  SetMapMode(hdc_, MM_TEXT);
  EXPECT_EQ(Get(20), screen);
  EXPECT_EQ(screen->font, screenFont);
}

TEST_F(FontCache, LeastRecentlyUsedEntryIsReused) {
  std::vector<UTFONTINFO*> entries;
  std::vector<HFONT> fonts;
  for (int i = 0; i < 20; ++i) {
    entries.push_back(Get(10 + i));
    fonts.push_back(entries.back()->font);
  }
  EXPECT_EQ(std::set<UTFONTINFO*>(entries.begin(), entries.end()).size(), 20u);
  // Key 0 is the oldest; using it again makes key 1 the one a new key takes.
  EXPECT_EQ(Get(10), entries[0]);
  UTFONTINFO* fresh = Get(100);
  EXPECT_EQ(fresh, entries[1]);
  EXPECT_EQ(fresh->key.size, 100);
  EXPECT_EQ(entries[0]->font, fonts[0]);
  EXPECT_EQ(entries[0]->key.size, 10);

  // A key asked for every other call is never the one reused.
  for (int i = 0; i < 60; ++i) {
    ASSERT_EQ(Get(10), entries[0]);
    ASSERT_EQ(entries[0]->font, fonts[0]);
    Get(200 + i);
  }
}

TEST_F(FontCache, PurgeMakesFontsAfresh) {
  UTFONTINFO* f = Get(24, UTFONTATTR_BOLD);
  HFONT before = f->font;
  _UTPURGEFONTCACHE();
  EXPECT_EQ(f->font, 0);
  UTFONTINFO* again = Get(24, UTFONTATTR_BOLD);
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again->font, 0);
  EXPECT_NE(again->font, before);
  EXPECT_EQ(again->widths['A'], 8 - again->overhang);
}

TEST_F(FontCache, PitchAndFamilyFromTheFamilyWord) {
  const struct { WORD family; BYTE pitchAndFamily; } cases[] = {
      {1, 0x02}, {2, 0x12}, {3, 0x22}, {4, 0x32}, {5, 0x42}, {6, 0x52}, {7, 0x02}, {99, 0x02},
      {UTFONT_FAMILYWINDOWS | 0x31, 0x31}, {UTFONT_FAMILYWINDOWS | 0x12, 0x12}};
  for (const auto& c : cases) {
    UTFONTINFO* f = Get(22, 0, c.family);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Logical(f).lfPitchAndFamily, c.pitchAndFamily) << c.family;
  }
}

TEST_F(FontCache, AttributeIndexMakesTheTemplate) {
  const struct { WORD index; int weight; BYTE italic, underline, strike; } cases[] = {
      {0, 400, 0, 0, 0},  {12, 700, 0, 0, 1}, {15, 700, 1, 1, 1}, {2, 400, 1, 0, 0},
      {1, 400, 0, 1, 0},  {17, 400, 0, 1, 0},  // above 15: only the four attribute bits count
      {0xFFFF, 700, 1, 1, 1}};
  for (const auto& c : cases) {
    UTFONTINFO* f = Get(24, c.index);
    ASSERT_NE(f, nullptr) << c.index;
    LOGFONT lf = Logical(f);
    EXPECT_EQ(lf.lfWeight, c.weight) << c.index;
    EXPECT_EQ(lf.lfItalic, c.italic) << c.index;
    EXPECT_EQ(lf.lfUnderline, c.underline) << c.index;
    EXPECT_EQ(lf.lfStrikeOut, c.strike) << c.index;
    EXPECT_EQ(f->key.attributes, c.index);
  }
  EXPECT_NE(Get(24, 17), Get(24, 1));  // different keys stay different entries
}

// The direct lookup's atom is the cache's to hold and give back: none is left behind.
TEST_F(FontCache, DirectLookupLeavesNoAtoms) {
  ASSERT_EQ(GlobalFindAtom("Courier"), 0);
  UTFONTINFO* first = _UTGETFONTDIRECT(hdc_, "Courier", 20, UTFONTATTR_ITALIC);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Logical(first).lfItalic, 1);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(_UTGETFONTDIRECT(hdc_, "Courier", 20, UTFONTATTR_ITALIC), first);
  EXPECT_EQ(first->key.family, 1);
  ATOM atom = GlobalFindAtom("Courier");
  EXPECT_EQ(first->key.faceAtom, atom);
  _UTPURGEFONTCACHE();
  EXPECT_EQ(GlobalFindAtom("Courier"), 0);
  _UTGETFONTDIRECT(hdc_, "Courier", 20, 0);
  _UTDEINITFONTCACHE();
  _UTINITFONTCACHE();
  EXPECT_EQ(GlobalFindAtom("Courier"), 0);
}

// An unmatched release must not drive the count below zero, or the next init would make
// no cache at all.
TEST_F(FontCache, ReleaseCountNeverGoesNegative) {
  _UTDEINITFONTCACHE();  // the fixture's reference: the cache is gone
  EXPECT_EQ(Get(24), nullptr);
  _UTDEINITFONTCACHE();
  _UTDEINITFONTCACHE();
  _UTINITFONTCACHE();
  EXPECT_NE(Get(24), nullptr);
  _UTINITFONTCACHE();
  _UTDEINITFONTCACHE();
  EXPECT_NE(Get(24), nullptr);  // one reference still holds it
}

}  // namespace
