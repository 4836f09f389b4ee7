// Text layout under the fixed-metric back end (exact), and the installed faces.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "gdi/windowdc.h"
#include "gdi_test_util.h"
#include "test_env.h"

namespace {

class FixedText : public ::testing::Test {
 protected:
  void SetUp() override {
    PlxSetFixedMetricFonts(TRUE);
    font = CreateFont(10, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Tms Rmn");
    old = SelectObject(m.dc, font);
    SetBkMode(m.dc, TRANSPARENT);
  }
  void TearDown() override {
    SelectObject(m.dc, old);
    DeleteObject(font);
    PlxSetFixedMetricFonts(FALSE);
  }
  // Left edges of the glyph boxes on row y.
  std::vector<int> Starts(int y) {
    std::vector<int> s;
    for (int x = 0; x < 100; ++x)
      if (m.At(x, y) == RGB(0, 0, 0) && (x == 0 || m.At(x - 1, y) != RGB(0, 0, 0))) s.push_back(x);
    return s;
  }
  MemDC m{100, 40};
  HFONT font = 0;
  HGDIOBJ old = 0;
};

TEST_F(FixedText, AlignmentMovesTheReferencePoint) {
  // h = 10: ascent 8, glyphs 5 wide drawn 4 wide from the cell top to the baseline.
  struct Case {
    UINT align;
    int x, y, left, top;
  } cases[] = {{TA_LEFT | TA_TOP, 20, 10, 20, 10},       {TA_RIGHT | TA_TOP, 20, 10, 10, 10},
               {TA_CENTER | TA_TOP, 20, 10, 15, 10},     {TA_LEFT | TA_BASELINE, 20, 10, 20, 2},
               {TA_LEFT | TA_BOTTOM, 20, 20, 20, 10}};
  for (const Case& c : cases) {
    RECT all{0, 0, 100, 40};
    FillRect(m.dc, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
    SetTextAlign(m.dc, c.align);
    TextOut(m.dc, c.x, c.y, "ab", 2);
    EXPECT_EQ(m.At(c.left, c.top), RGB(0, 0, 0)) << c.align;
    EXPECT_EQ(m.At(c.left - 1, c.top), RGB(255, 255, 255)) << c.align;
    EXPECT_EQ(m.At(c.left, c.top - 1), RGB(255, 255, 255)) << c.align;
    EXPECT_EQ(m.At(c.left + 3, c.top + 7), RGB(0, 0, 0)) << c.align;
    EXPECT_EQ(m.At(c.left + 3, c.top + 8), RGB(255, 255, 255)) << c.align;
  }
}

TEST_F(FixedText, UpdateCpAdvancesTheCurrentPosition) {
  SetTextAlign(m.dc, TA_UPDATECP);
  MoveTo(m.dc, 3, 0);
  TextOut(m.dc, 0, 0, "abc", 3);
  TextOut(m.dc, 0, 0, "d", 1);
  EXPECT_EQ(GetCurrentPosition(m.dc), DWORD(MAKELONG(3 + 20, 0)));
  EXPECT_EQ(Starts(2), (std::vector<int>{3, 8, 13, 18}));
}

TEST_F(FixedText, ExtraSpacingJustificationAndSpacingArrays) {
  SetTextCharacterExtra(m.dc, 2);
  EXPECT_EQ(LOWORD(GetTextExtent(m.dc, "abc", 3)), 21);
  TextOut(m.dc, 0, 0, "abc", 3);
  EXPECT_EQ(Starts(2), (std::vector<int>{0, 7, 14}));
  SetTextCharacterExtra(m.dc, 0);
  RECT all{0, 0, 100, 40};
  FillRect(m.dc, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
  // 7 extra pixels over 2 breaks: the first takes 4, the second 3.
  SetTextJustification(m.dc, 7, 2);
  EXPECT_EQ(LOWORD(GetTextExtent(m.dc, "a b c", 5)), 25 + 7);
  TextOut(m.dc, 0, 0, "a b c", 5);
  EXPECT_EQ(Starts(2), (std::vector<int>{0, 14, 27}));
  SetTextJustification(m.dc, 0, 0);
  FillRect(m.dc, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
  int dx[3] = {9, 12, 5};
  ExtTextOut(m.dc, 1, 0, 0, nullptr, "abc", 3, dx);
  EXPECT_EQ(Starts(2), (std::vector<int>{1, 10, 22}));
}

TEST_F(FixedText, ExtTextOutOpaqueAndClipped) {
  SetBkColor(m.dc, RGB(128, 128, 128));
  RECT r{10, 5, 30, 25};
  ExtTextOut(m.dc, 12, 6, ETO_OPAQUE | ETO_CLIPPED, &r, "abcdef", 6, nullptr);
  EXPECT_EQ(m.At(10, 5), RGB(128, 128, 128));
  EXPECT_EQ(m.At(29, 24), RGB(128, 128, 128));
  EXPECT_EQ(m.At(30, 6), RGB(255, 255, 255));  // clipped: the text would reach x = 42
  EXPECT_EQ(m.At(12, 6), RGB(0, 0, 0));
  // Opaque background mode paints the text cell.
  SetBkMode(m.dc, OPAQUE);
  TextOut(m.dc, 50, 20, "a", 1);
  EXPECT_EQ(m.At(54, 20), RGB(128, 128, 128));
  EXPECT_EQ(m.At(52, 29), RGB(128, 128, 128));
}

TEST_F(FixedText, DrawTextFormats) {
  RECT r{0, 0, 40, 30};
  // CALCRECT measures without drawing: word breaks at 40 pixels (8 glyphs).
  RECT calc = r;
  EXPECT_EQ(DrawText(m.dc, "one two three", -1, &calc, DT_WORDBREAK | DT_CALCRECT), 20);
  EXPECT_EQ(calc.right, 35);  // "one two" is 7 glyphs
  EXPECT_EQ(calc.bottom, 20);
  EXPECT_EQ(m.Count(RGB(0, 0, 0), 100, 40), 0);
  DrawText(m.dc, "ab", 2, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  EXPECT_EQ(Starts(12), (std::vector<int>{15, 20}));
  RECT all{0, 0, 100, 40};
  FillRect(m.dc, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
  DrawText(m.dc, "ab", 2, &r, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
  EXPECT_EQ(Starts(22), (std::vector<int>{30, 35}));
  FillRect(m.dc, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
  // The prefix character is underlined and "&&" shows one '&'.
  RECT calc2 = r;
  DrawText(m.dc, "a&&&b", -1, &calc2, DT_CALCRECT);
  EXPECT_EQ(calc2.right, 15);
  DrawText(m.dc, "a&b", -1, &r, DT_LEFT);
  EXPECT_EQ(m.At(5, 9), RGB(0, 0, 0));   // underline below "b" (baseline row 8 + 1)
  EXPECT_EQ(m.At(4, 9), RGB(255, 255, 255));
  EXPECT_EQ(m.At(1, 9), RGB(255, 255, 255));
  FillRect(m.dc, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
  RECT wide{0, 0, 100, 30};
  DrawText(m.dc, "a\tb", -1, &wide, DT_EXPANDTABS);
  EXPECT_EQ(Starts(2), (std::vector<int>{0, 40}));  // tab stops every 8 average widths
  FillRect(m.dc, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
  DrawText(m.dc, "x\r\ny", -1, &r, 0);
  EXPECT_EQ(m.At(0, 12), RGB(0, 0, 0));  // second line at y = 10
}

TEST_F(FixedText, MetricsFollowTheMappingMode) {
  SetMapMode(m.dc, MM_ANISOTROPIC);
  SetWindowExt(m.dc, 2, 2);
  SetViewportExt(m.dc, 1, 1);
  TEXTMETRIC tm;
  GetTextMetrics(m.dc, &tm);
  EXPECT_EQ(tm.tmHeight, 10);  // 10 logical units are 5 pixels
  DWORD ext = GetTextExtent(m.dc, "ab", 2);
  EXPECT_EQ(LOWORD(ext), 8);  // glyphs 2 pixels wide, 4 logical
  int widths[2];
  GetCharWidth(m.dc, 'a', 'b', widths);
  EXPECT_EQ(widths[1], 4);
  char face[40];
  EXPECT_EQ(GetTextFace(m.dc, sizeof face, face), 7);
  EXPECT_STREQ(face, "Tms Rmn");
}

TEST(GdiFonts, InstalledFacesThroughTheAliases) {
  MemDC m(200, 60);
  struct Case {
    const char* face;
    const char* family;
  } cases[] = {{"Helv", "Liberation Sans"}, {"Tms Rmn", "Liberation Serif"}, {"Courier New", "Liberation Mono"}};
  for (const Case& c : cases) {
    HFONT f = CreateFont(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, c.face);
    HGDIOBJ old = SelectObject(m.dc, f);
    TEXTMETRIC tm;
    GetTextMetrics(m.dc, &tm);
    // An em of 20 pixels; Liberation faces carry the classic faces' vertical metrics.
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 20) << c.face;
    EXPECT_GT(tm.tmAscent, tm.tmDescent) << c.face;
    EXPECT_EQ((tm.tmPitchAndFamily & TMPF_TRUETYPE) != 0, true);
    bool mono = std::strcmp(c.family, "Liberation Mono") == 0;
    EXPECT_EQ((tm.tmPitchAndFamily & TMPF_FIXED_PITCH) == 0, mono) << c.face;
    int w['m' - 'i' + 1];
    GetCharWidth(m.dc, 'i', 'm', w);
    int iw, mw;
    GetCharWidth(m.dc, 'i', 'i', &iw);
    GetCharWidth(m.dc, 'm', 'm', &mw);
    EXPECT_EQ(iw == mw, mono) << c.face;
    EXPECT_EQ(w[0], iw) << c.face;
    EXPECT_EQ(w['m' - 'i'], mw) << c.face;
    SelectObject(m.dc, old);
    DeleteObject(f);
  }
  // lfHeight > 0 asks for the cell height.
  HFONT cell = CreateFont(30, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
  HGDIOBJ old = SelectObject(m.dc, cell);
  TEXTMETRIC tm;
  GetTextMetrics(m.dc, &tm);
  EXPECT_EQ(tm.tmHeight, 30);
  EXPECT_EQ(tm.tmWeight, FW_BOLD);
  SelectObject(m.dc, old);
  DeleteObject(cell);
}

TEST(GdiFonts, TheCellHoldsEveryInkedRow) {
  // Drawn from the cell's top, no glyph may ink a row outside the cell: a descender below it
  // is lost when the line is the last one drawn.
  MemDC m(240, 90);
  for (const char* face : {"Helv", "Tms Rmn", "Courier New"}) {
    for (int size = 8; size <= 40; ++size) {
      HFONT f = CreateFont(-size, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, face);
      HGDIOBJ old = SelectObject(m.dc, f);
      RECT all{0, 0, 240, 90};
      FillRect(m.dc, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
      TEXTMETRIC tm;
      GetTextMetrics(m.dc, &tm);
      SetTextAlign(m.dc, TA_TOP | TA_LEFT);
      TextOut(m.dc, 2, 10, "gjpqyThdb", 9);
      int top = 90, bottom = -1;
      for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 240; ++x)
          if (m.At(x, y) != RGB(255, 255, 255)) {
            top = std::min(top, y);
            bottom = std::max(bottom, y);
          }
      EXPECT_GE(top, 10) << face << " " << size;
      EXPECT_LT(bottom, 10 + tm.tmHeight) << face << " " << size << " descent " << tm.tmDescent;
      SelectObject(m.dc, old);
      DeleteObject(f);
    }
    PlxSetFixedMetricFonts(FALSE);
  }
}

TEST(GdiFonts, EnumeratesClassicAndInstalledFamilies) {
  MemDC m(4, 4);
  std::vector<std::string> names;
  EnumFontFamilies(
      m.dc, nullptr,
      [](const LOGFONT* lf, const TEXTMETRIC*, int, LPARAM p) {
        reinterpret_cast<std::vector<std::string>*>(p)->push_back(lf->lfFaceName);
        return 1;
      },
      LPARAM(&names));
  auto has = [&](const char* n) { return std::find(names.begin(), names.end(), n) != names.end(); };
  EXPECT_TRUE(has("Helv"));
  EXPECT_TRUE(has("Tms Rmn"));
  EXPECT_TRUE(has("Liberation Sans"));
  int styles = 0;
  EnumFonts(
      m.dc, "Arial", [](const LOGFONT*, const TEXTMETRIC*, int type, LPARAM p) {
        EXPECT_EQ(type, TRUETYPE_FONTTYPE);
        ++*reinterpret_cast<int*>(p);
        return 1;
      },
      LPARAM(&styles));
  EXPECT_EQ(styles, 4);
  // A zero answer stops.
  int calls = 0;
  EXPECT_EQ(EnumFonts(m.dc, nullptr, [](const LOGFONT*, const TEXTMETRIC*, int, LPARAM p) {
              ++*reinterpret_cast<int*>(p);
              return 0;
            }, LPARAM(&calls)), 0);
  EXPECT_EQ(calls, 1);
}

TEST(GdiFonts, RasterFaceListsEachSizeOnce) {
  for (BOOL fixed : {TRUE, FALSE})
  for (const char* face : {"Helv", "Tms Rmn", "Courier", "System"}) {
    PlxSetFixedMetricFonts(fixed);
    MemDC m(4, 4);
    std::vector<std::pair<LOGFONT, TEXTMETRIC>> got;
    EnumFonts(
        m.dc, face,
        [](const LOGFONT* lf, const TEXTMETRIC* tm, int type, LPARAM p) {
          EXPECT_EQ(type, RASTER_FONTTYPE);
          reinterpret_cast<std::vector<std::pair<LOGFONT, TEXTMETRIC>>*>(p)->push_back({*lf, *tm});
          return 1;
        },
        LPARAM(&got));
    ASSERT_EQ(got.size(), 6u) << face;
    const int dpi = GetDeviceCaps(m.dc, LOGPIXELSY);
    const int points[] = {8, 10, 12, 14, 18, 24};
    for (size_t i = 0; i < got.size(); ++i) {
      const auto& [lf, tm] = got[i];
      SCOPED_TRACE(std::string(face) + " " + std::to_string(points[i]) + (fixed ? " fixed" : ""));
      // Each entry carries the metrics of its own size, and the font it names realizes to them.
      EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, MulDiv(points[i], dpi, 72));
      EXPECT_EQ(lf.lfHeight, tm.tmHeight);
      if (i) {
        EXPECT_GT(tm.tmHeight, got[i - 1].second.tmHeight);
      }
      HFONT f = CreateFontIndirect(&lf);
      HGDIOBJ old = SelectObject(m.dc, f);
      TEXTMETRIC back;
      GetTextMetrics(m.dc, &back);
      EXPECT_EQ(back.tmHeight, tm.tmHeight);
      SelectObject(m.dc, old);
      DeleteObject(f);
    }
  }
}

TEST(GdiFonts, CharacterSetsDecodeBytes) {
  MemDC m(4, 4);
  // OEM box-drawing and ANSI accented letters have glyphs in the mono face; the same byte
  // differs in width between a symbol face and an ANSI face.
  HFONT oem = CreateFont(-16, 0, 0, 0, 0, 0, 0, 0, OEM_CHARSET, 0, 0, 0, FIXED_PITCH, "Terminal");
  HGDIOBJ old = SelectObject(m.dc, oem);
  int w;
  GetCharWidth(m.dc, 0xC4, 0xC4, &w);
  EXPECT_GT(w, 0);
  SelectObject(m.dc, old);
  DeleteObject(oem);
  HFONT sym = CreateFont(-16, 0, 0, 0, 0, 0, 0, 0, SYMBOL_CHARSET, 0, 0, 0, 0, "Symbol");
  old = SelectObject(m.dc, sym);
  TEXTMETRIC tm;
  GetTextMetrics(m.dc, &tm);
  EXPECT_EQ(tm.tmCharSet, SYMBOL_CHARSET);
  SelectObject(m.dc, old);
  // 'a' is alpha in the symbol encoding: drawn, and unlike the Latin letter.
  auto ink = [](const char* face, BYTE charset, const char* text) {
    MemDC d(40, 30);
    HFONT f = CreateFont(-20, 0, 0, 0, 0, 0, 0, 0, charset, 0, 0, 0, 0, face);
    HGDIOBJ o = SelectObject(d.dc, f);
    TextOut(d.dc, 2, 2, text, int(strlen(text)));
    std::string art = d.Art(0, 0, 40, 30);
    SelectObject(d.dc, o);
    DeleteObject(f);
    return art;
  };
  std::string alpha = ink("Symbol", SYMBOL_CHARSET, "a"), latin = ink("Arial", ANSI_CHARSET, "a");
  std::string blank = MemDC(40, 30).Art(0, 0, 40, 30);
  EXPECT_NE(alpha, blank);
  EXPECT_NE(alpha, latin);
  EXPECT_NE(ink("Symbol", SYMBOL_CHARSET, "\xA5"), blank);  // infinity
  DeleteObject(sym);
}

TEST(GdiFonts, ScreenWithThreeFacesAsPng) {
  HDC dc = plx::gdi::CreateWindowDC(0, 0, 0, {RECT{0, 0, 1024, 768}});
  RECT all{0, 0, 1024, 768};
  FillRect(dc, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
  const char* faces[3] = {"Helv", "Tms Rmn", "Courier New"};
  SetBkMode(dc, TRANSPARENT);
  for (int i = 0; i < 3; ++i) {
    HFONT f = CreateFont(-24, 0, 0, 0, i == 1 ? FW_BOLD : FW_NORMAL, i == 2, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, faces[i]);
    HGDIOBJ old = SelectObject(dc, f);
    char line[80];
    snprintf(line, sizeof line, "%s: The quick brown fox \xE9\xE8\xFC \x80 1234", faces[i]);
    SetTextColor(dc, i == 0 ? RGB(0, 0, 0) : i == 1 ? RGB(160, 0, 0) : RGB(0, 0, 160));
    TextOut(dc, 20, 20 + i * 40, line, int(strlen(line)));
    SelectObject(dc, old);
    DeleteObject(f);
  }
  HFONT rot = CreateFont(-18, 0, 450, 450, FW_NORMAL, 0, 1, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
  HGDIOBJ old = SelectObject(dc, rot);
  TextOut(dc, 40, 400, "Rotated 45 degrees", 18);
  SelectObject(dc, old);
  DeleteObject(rot);
  HFONT sym = CreateFont(-24, 0, 0, 0, 0, 0, 0, 0, SYMBOL_CHARSET, 0, 0, 0, 0, "Symbol");
  old = SelectObject(dc, sym);
  TextOut(dc, 20, 140, "abpS \"$ \xA3\xB3 \xA5 \xE5\xF2", 15);
  SelectObject(dc, old);
  DeleteObject(sym);
  HFONT oem = CreateFont(-16, 0, 0, 0, 0, 0, 0, 0, OEM_CHARSET, 0, 0, 0, FIXED_PITCH, "Terminal");
  old = SelectObject(dc, oem);
  TextOut(dc, 20, 180, "\xC9\xCD\xCD\xBB \x01\x02\x03 \xB0\xB1\xB2", 12);
  TextOut(dc, 20, 196, "\xC8\xCD\xCD\xBC \x81\x82\x84 \xE0\xE1\xE3", 12);
  SelectObject(dc, old);
  DeleteObject(oem);
  RECT box{400, 150, 700, 300};
  FrameRect(dc, &box, HBRUSH(GetStockObject(BLACK_BRUSH)));
  DrawText(dc, "DrawText with &prefix, word breaks and centred lines in a box", -1, &box, DT_CENTER | DT_WORDBREAK);
  std::string path = std::string(PlxTestWinDir()) + "/faces.png";
  ASSERT_TRUE(PlxSnapshot(0, path.c_str()));
  if (const char* keep = getenv("PLX_GDI_PNG")) PlxSnapshot(0, keep);
  FILE* f = fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  unsigned char sig[8];
  EXPECT_EQ(fread(sig, 1, 8, f), 8u);
  fclose(f);
  EXPECT_EQ(sig[1], 'P');
  plx::gdi::DestroyWindowDC(dc);
}

}  // namespace

namespace {

TEST(GdiText, EscapementRotatesCounterClockwise) {
  PlxSetFixedMetricFonts(TRUE);
  MemDC m(40, 40);
  HFONT f = CreateFont(10, 0, 900, 900, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Helv");
  HGDIOBJ old = SelectObject(m.dc, f);
  SetBkMode(m.dc, TRANSPARENT);
  TextOut(m.dc, 20, 30, "ab", 2);
  // Rotated a quarter turn: the run goes up from (20, 30), the glyphs' bodies to the right.
  EXPECT_EQ(m.At(20, 29), RGB(0, 0, 0));
  EXPECT_EQ(m.At(27, 26), RGB(0, 0, 0));
  EXPECT_EQ(m.At(28, 29), RGB(255, 255, 255));
  EXPECT_EQ(m.At(20, 30), RGB(255, 255, 255));
  EXPECT_EQ(m.At(20, 25), RGB(255, 255, 255));  // the gap between the boxes
  EXPECT_EQ(m.At(20, 24), RGB(0, 0, 0));        // "b"
  EXPECT_EQ(m.At(20, 20), RGB(255, 255, 255));
  SelectObject(m.dc, old);
  DeleteObject(f);
  PlxSetFixedMetricFonts(FALSE);
}

}  // namespace

// Realizing many sizes of one face must not open its file once a size (a long document maps
// it again for each), and the measuring face's sizes must not reach what cairo draws with.
TEST(GdiFonts, SizesOfOneFaceShareItsFileAndDrawAlike) {
  auto draw = [](int height) {
    MemDC m(120, 60);
    HFONT f = CreateFont(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    HGDIOBJ old = SelectObject(m.dc, f);
    TextOut(m.dc, 2, 2, "Hag&W", 5);
    std::vector<COLORREF> px;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 120; ++x) px.push_back(m.At(x, y));
    SelectObject(m.dc, old);
    DeleteObject(f);
    return px;
  };
  const std::vector<COLORREF> first = draw(-20);
  for (int size = 6; size <= 48; ++size) {
    MemDC m(4, 4);
    HFONT f = CreateFont(-size, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    HGDIOBJ old = SelectObject(m.dc, f);
    int widths[256];
    ASSERT_TRUE(GetCharWidth(m.dc, 0, 255, widths));
    if (size % 7 == 0) TextOut(m.dc, 0, 0, "x", 1);
    SelectObject(m.dc, old);
    DeleteObject(f);
  }
  EXPECT_EQ(draw(-20), first);
  std::ifstream maps("/proc/self/maps");
  std::string line;
  std::map<std::string, std::set<std::string>> mapsOfFile;  // file -> the distinct mappings' starts
  while (std::getline(maps, line)) {
    size_t at = line.find("LiberationSans-Regular");
    if (at != std::string::npos) mapsOfFile[line.substr(line.rfind(' ') + 1)].insert(line.substr(0, line.find('-')));
  }
  for (const auto& [file, starts] : mapsOfFile) EXPECT_LE(starts.size(), 2u) << file;
}

namespace {

// The columns of a memory DC that hold any ink, as [first, last]; {-1, -1} when none do.
std::pair<int, int> InkColumns(const MemDC& m, int w, int h) {
  std::pair<int, int> r{-1, -1};
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y)
      if (m.At(x, y) != RGB(255, 255, 255)) {
        if (r.first < 0) r.first = x;
        r.second = x;
        break;
      }
  return r;
}

// A metafile has no device: text measured on it (DrawText's centring) is measured at its
// logical size, so the played text lands where text drawn directly lands.
TEST(GdiText, CentredTextOfAMetafileLandsWhereDirectTextDoes) {
  constexpr int kW = 400, kH = 80;
  auto scene = [](HDC dc) {
    HFONT f = CreateFont(-600, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    HGDIOBJ old = SelectObject(dc, f);
    SetBkMode(dc, TRANSPARENT);
    RECT r{0, 0, 10000, 2000};
    DrawText(dc, "Centred title", -1, &r, DT_CENTER | DT_SINGLELINE | DT_NOCLIP);
    SelectObject(dc, old);
    DeleteObject(f);
  };
  auto onto = [](HDC dc) {
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, 10000, 2000, nullptr);
    SetViewportExtEx(dc, kW, kH, nullptr);
  };
  MemDC direct(kW, kH), played(kW, kH);
  onto(direct.dc);
  scene(direct.dc);
  // The metafile's own mapping, as a picture copied to the clipboard carries it.
  HDC mdc = CreateMetaFile(nullptr);
  SetMapMode(mdc, MM_ANISOTROPIC);
  SetWindowOrgEx(mdc, 0, 0, nullptr);
  SetWindowExtEx(mdc, 10000, 2000, nullptr);
  scene(mdc);
  HMETAFILE mf = CloseMetaFile(mdc);
  onto(played.dc);
  ASSERT_TRUE(PlayMetaFile(played.dc, mf));
  DeleteMetaFile(mf);
  SetMapMode(direct.dc, MM_TEXT);  // pixels are read in device units
  SetMapMode(played.dc, MM_TEXT);
  const auto want = InkColumns(direct, kW, kH), got = InkColumns(played, kW, kH);
  ASSERT_GT(want.first, 50);  // centred in the 400 pixels
  EXPECT_NEAR(got.first, want.first, 3);
  EXPECT_NEAR(got.second, want.second, 3);
}

// On a palette screen antialiased edges would be mapped to the nearest palette colours, coloured
// fringes round black text: text there is drawn in its colour alone, as the system drew it.
TEST(GdiText, TextOnAPaletteScreenHasNoBlendedEdges) {
  auto others = [](int bits) {
    PlxSetScreen(640, 480, 96, bits);
    MemDC m(200, 40);
    HFONT f = CreateFont(-24, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    HGDIOBJ old = SelectObject(m.dc, f);
    SetBkMode(m.dc, TRANSPARENT);
    TextOut(m.dc, 4, 4, "Hello World!", 12);
    SelectObject(m.dc, old);
    DeleteObject(f);
    const int black = m.Count(RGB(0, 0, 0), 200, 40), white = m.Count(RGB(255, 255, 255), 200, 40);
    EXPECT_GT(black, 50) << bits;
    return 200 * 40 - black - white;
  };
  EXPECT_GT(others(32), 0);  // grey edges where the screen holds them
  EXPECT_EQ(others(8), 0);
  EXPECT_EQ(others(4), 0);
  PlxSetScreen(1024, 768, 96, 32);
}

}  // namespace
