// cairo, fontconfig and FreeType are loaded only when a call needs them. This program links none
// of them, so what is mapped is what the calls loaded.
#include <gtest/gtest.h>
#include <link.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gdi/tests/gdi_test_util.h"
#include "test_env.h"

extern char** environ;

namespace {

bool Mapped(const char* soname) {
  struct Query {
    const char* name;
    bool found;
  } q{soname, false};
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto* q = static_cast<Query*>(data);
        const char* base = std::strrchr(info->dlpi_name, '/');
        base = base ? base + 1 : info->dlpi_name;
        if (std::strcmp(base, q->name) == 0) q->found = true;
        return 0;
      },
      &q);
  return q.found;
}

constexpr const char* kCairo = "libcairo.so.2";
constexpr const char* kFontconfig = "libfontconfig.so.1";
constexpr const char* kFreeType = "libfreetype.so.6";

// Runs tests of this program in a process of its own; its exit status.
int RunSelf(std::vector<std::string> args) {
  char self[] = "/proc/self/exe";
  std::vector<char*> argv{self};
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, self, nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Whether the current test runs here: where an earlier test of the process loaded one of the
// libraries, the test runs again in a process of its own, and this one checks how it ended.
bool Fresh() {
  if (!Mapped(kCairo) && !Mapped(kFontconfig) && !Mapped(kFreeType)) return true;
  // A process that starts with them mapped (a program linking them) fails here, once.
  EXPECT_EQ(std::getenv("PLX_ONDEMAND_RERUN"), nullptr) << "mapped before any call";
  if (std::getenv("PLX_ONDEMAND_RERUN")) return false;
  const testing::TestInfo* t = testing::UnitTest::GetInstance()->current_test_info();
  setenv("PLX_ONDEMAND_RERUN", "1", 1);
  EXPECT_EQ(RunSelf({std::string("--gtest_filter=") + t->test_suite_name() + "." + t->name()}), 0);
  unsetenv("PLX_ONDEMAND_RERUN");
  return false;
}

LRESULT CALLBACK PlainProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProc(h, msg, wp, lp); }

using Canvas = MemDC;  // never asked for its cairo surface

TEST(GdiOnDemand, WindowsPixelsAndFixedMetricTextLoadNoneOfTheThree) {
  if (!Fresh()) return;
  PlxSetFixedMetricFonts(TRUE);
  WNDCLASS wc{};
  wc.lpfnWndProc = PlainProc;
  wc.lpszClassName = "OnDemand";
  wc.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
  ASSERT_TRUE(RegisterClass(&wc));
  HWND w = CreateWindow("OnDemand", "on demand", WS_POPUP | WS_VISIBLE, 10, 10, 200, 150, 0, 0, 0, nullptr);
  ASSERT_NE(w, HWND(0));
  UpdateWindow(w);
  PlxPumpUntilIdle();
  HDC wdc = GetDC(w);
  RECT r{0, 0, 50, 20};
  FillRect(wdc, &r, HBRUSH(GetStockObject(GRAY_BRUSH)));
  EXPECT_EQ(GetPixel(wdc, 5, 5), RGB(128, 128, 128));
  ReleaseDC(w, wdc);
  ScrollWindow(w, 0, 10, nullptr, nullptr);
  PlxPumpUntilIdle();

  {
    Canvas c(40, 30);
    SetPixel(c.dc, 3, 4, RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(c.dc, 3, 4), RGB(255, 0, 0));
    PatBlt(c.dc, 10, 10, 5, 5, BLACKNESS);
    Canvas d(40, 30);
    BitBlt(d.dc, 0, 0, 40, 30, c.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(d.dc, 12, 12), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(d.dc, 3, 4), RGB(255, 0, 0));
    InvertRect(d.dc, &r);
    EXPECT_EQ(GetPixel(d.dc, 3, 4), RGB(0, 255, 255));
    HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 20, 20);
    EXPECT_EQ(CombineRgn(a, a, b, RGN_OR), COMPLEXREGION);
    SelectClipRgn(d.dc, a);
    DeleteObject(a);
    DeleteObject(b);

    HFONT f = CreateFont(10, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Tms Rmn");
    HGDIOBJ old = SelectObject(c.dc, f);
    EXPECT_EQ(LOWORD(GetTextExtent(c.dc, "abcd", 4)), 20);
    TEXTMETRIC tm;
    GetTextMetrics(c.dc, &tm);
    EXPECT_EQ(tm.tmHeight, 10);
    RECT calc{0, 0, 100, 0};
    DrawText(c.dc, "two words", -1, &calc, DT_CALCRECT);
    EXPECT_EQ(calc.right, 45);
    SelectObject(c.dc, old);
    DeleteObject(f);
    // A snapshot is written by libpng alone.
    std::string png = std::string(PlxTestWinDir()) + "/snap.png";
    EXPECT_TRUE(PlxSnapshotDC(d.dc, png.c_str()));
    EXPECT_TRUE(PlxSnapshot(w, png.c_str()));
    EXPECT_TRUE(Mapped("libpng16.so.16"));
  }
  DestroyWindow(w);
  PlxPumpUntilIdle();
  EXPECT_FALSE(Mapped(kCairo));
  EXPECT_FALSE(Mapped(kFontconfig));
  EXPECT_FALSE(Mapped(kFreeType));

  // Drawing a shape is cairo's: it is loaded then, and draws on pixels made before it was.
  Canvas c(40, 30);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  HGDIOBJ oldBrush = SelectObject(c.dc, red);
  const POINT triangle[] = {{0, 0}, {39, 0}, {0, 29}};
  Polygon(c.dc, triangle, 3);
  EXPECT_TRUE(Mapped(kCairo));
  EXPECT_EQ(GetPixel(c.dc, 5, 5), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(c.dc, 20, 0), RGB(0, 0, 0));  // the pen
  EXPECT_EQ(GetPixel(c.dc, 35, 25), RGB(255, 255, 255));
  // Pixel work after cairo drew sees what it drew, and cairo sees what was written after.
  SetPixel(c.dc, 5, 5, RGB(0, 0, 255));
  Canvas d(40, 30);
  BitBlt(d.dc, 0, 0, 40, 30, c.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(d.dc, 5, 5), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(d.dc, 6, 6), RGB(255, 0, 0));
  const POINT again[] = {{30, 29}, {39, 29}, {39, 20}};
  Polygon(c.dc, again, 3);
  EXPECT_EQ(GetPixel(c.dc, 5, 5), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(c.dc, 37, 27), RGB(255, 0, 0));
  HFONT f = CreateFont(10, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Tms Rmn");
  HGDIOBJ oldFont = SelectObject(d.dc, f);
  SetBkMode(d.dc, TRANSPARENT);
  TextOut(d.dc, 0, 20, "W", 1);
  EXPECT_EQ(GetPixel(d.dc, 1, 21), RGB(0, 0, 0));  // the fixed-metric glyph box
  SelectObject(d.dc, oldFont);
  DeleteObject(f);
  SelectObject(c.dc, oldBrush);
  DeleteObject(red);
  PlxSetFixedMetricFonts(FALSE);
}

// Widths of a line measured in an installed face, and whether the face was matched.
std::vector<int> MeasureInstalled(HDC dc) {
  HFONT f = CreateFont(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
  HGDIOBJ old = SelectObject(dc, f);
  std::vector<int> widths(256);
  GetCharWidth(dc, 0, 255, widths.data());
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  widths.push_back(tm.tmHeight);
  widths.push_back(tm.tmAscent);
  widths.push_back(LOWORD(GetTextExtent(dc, "Measured, not drawn", 19)));
  SelectObject(dc, old);
  DeleteObject(f);
  return widths;
}

TEST(GdiOnDemand, MeasuringInstalledFacesLeavesCairoUnloadedUntilTextIsDrawn) {
  if (!Fresh()) return;
  Canvas c(200, 40);
  std::vector<int> widths = MeasureInstalled(c.dc);
  EXPECT_GT(widths.back(), 0);
  // Text without antialiasing (a monochrome DC) is measured without cairo too.
  Canvas mono(10, 10, 1);
  EXPECT_GT(MeasureInstalled(mono.dc).back(), 0);
  EXPECT_FALSE(Mapped(kCairo));
  HFONT f = CreateFont(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
  HGDIOBJ old = SelectObject(c.dc, f);
  TextOut(c.dc, 2, 2, "Drawn", 5);
  EXPECT_TRUE(Mapped(kCairo));
  int ink = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 200; ++x) ink += GetPixel(c.dc, x, y) != RGB(255, 255, 255);
  EXPECT_GT(ink, 20);
  SelectObject(c.dc, old);
  DeleteObject(f);
  // Drawing leaves the metrics as they were.
  EXPECT_EQ(MeasureInstalled(c.dc), widths);
}

// Realizations the record must give back exactly: faces, sizes (cell and em heights), widths,
// weights and slants, a symbol face, and text drawn without antialiasing (whose advances cairo
// gives when the face is first realized).
struct FontCase {
  int height, width, weight;
  BYTE italic, charset, quality;
  const char* face;
};
const FontCase kFonts[] = {
    {-13, 0, FW_NORMAL, 0, ANSI_CHARSET, 0, "Arial"},
    {24, 0, FW_BOLD, 0, ANSI_CHARSET, 0, "Times New Roman"},
    {-9, 0, FW_NORMAL, 1, ANSI_CHARSET, 0, "Courier New"},
    {-40, 12, FW_NORMAL, 0, ANSI_CHARSET, 0, "Helv"},
    {-16, 0, FW_NORMAL, 0, SYMBOL_CHARSET, 0, "Symbol"},
    {-12, 0, FW_NORMAL, 0, OEM_CHARSET, 0, "Terminal"},
    {-15, 0, FW_NORMAL, 0, ANSI_CHARSET, DRAFT_QUALITY + 2, "Arial"},
};

HFONT MakeFont(const FontCase& c) {
  return CreateFont(c.height, c.width, 0, 0, c.weight, c.italic, TRUE, TRUE, c.charset, 0, 0, c.quality, 0, c.face);
}

// Every figure a realization answers, as text.
std::string MeasureAll(HDC dc) {
  std::string out;
  for (const FontCase& c : kFonts) {
    HFONT f = MakeFont(c);
    HGDIOBJ old = SelectObject(dc, f);
    int widths[256];
    GetCharWidth(dc, 0, 255, widths);
    for (int w : widths) out += std::to_string(w) + " ";
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    const auto* b = reinterpret_cast<const BYTE*>(&tm);
    for (size_t i = 0; i < sizeof tm; ++i) out += std::to_string(b[i]) + ",";
    char face[LF_FACESIZE] = {};
    GetTextFace(dc, sizeof face, face);
    out += std::string(" ") + face + " " + std::to_string(LOWORD(GetTextExtent(dc, "Measured, not drawn", 19))) + "\n";
    SelectObject(dc, old);
    DeleteObject(f);
  }
  return out;
}

// The pixels of a line drawn in each face (underlined and struck out), hashed.
std::string DrawAll() {
  Canvas c(400, 60 * int(std::size(kFonts)));
  SetBkMode(c.dc, TRANSPARENT);
  int y = 0;
  for (const FontCase& fc : kFonts) {
    HFONT f = MakeFont(fc);
    HGDIOBJ old = SelectObject(c.dc, f);
    TextOut(c.dc, 2, y, "Drawn glyphs: Wg\xE9\xC4 0123 ", 21);
    y += 60;
    SelectObject(c.dc, old);
    DeleteObject(f);
  }
  uint64_t h = 1469598103934665603ull;
  for (int yy = 0; yy < y; ++yy)
    for (int x = 0; x < 400; ++x) h = (h ^ GetPixel(c.dc, x, yy)) * 1099511628211ull;
  return std::to_string(h);
}

// The second half of the next test, in a process of its own: a font record made by the first.
void MeasureWithWarmRecord(const char* dir) {
  setenv("PLX_WINDIR", dir, 1);
  Canvas c(10, 10);
  const char* measured = std::getenv("PLX_ONDEMAND_MEASURED");
  const char* drawn = std::getenv("PLX_ONDEMAND_DRAWN");
  EXPECT_EQ(MeasureAll(c.dc), measured ? measured : "");
  // A damaged record is realized afresh (with FreeType, and cairo for text without antialiasing).
  if (!std::getenv("PLX_ONDEMAND_DAMAGED")) {
    EXPECT_FALSE(Mapped(kFontconfig));
    EXPECT_FALSE(Mapped(kFreeType));
    EXPECT_FALSE(Mapped(kCairo));
  } else {
    EXPECT_TRUE(Mapped(kFreeType));
  }
  EXPECT_EQ(DrawAll(), drawn ? drawn : "");
}

TEST(GdiOnDemand, AWarmFontRecordGivesTheSameFontsWithoutFontconfigOrFreeType) {
  if (const char* dir = std::getenv("PLX_ONDEMAND_WINDIR")) return MeasureWithWarmRecord(dir);
  if (!Fresh()) return;
  Canvas c(10, 10);
  std::string measured = MeasureAll(c.dc);
  std::filesystem::path record = std::filesystem::path(PlxTestWinDir()) / "FONTMAT.CA";
  if (!std::filesystem::exists(record)) GTEST_SKIP() << "no installed face was matched, nothing recorded";
  std::string drawn = DrawAll();
  setenv("PLX_ONDEMAND_WINDIR", PlxTestWinDir(), 1);
  setenv("PLX_ONDEMAND_MEASURED", measured.c_str(), 1);
  setenv("PLX_ONDEMAND_DRAWN", drawn.c_str(), 1);
  const std::string self = "--gtest_filter=GdiOnDemand.AWarmFontRecordGivesTheSameFontsWithoutFontconfigOrFreeType";
  int status = RunSelf({self});
  // Realizations cut short in the record (a full disk, a crash while writing) are not trusted.
  std::ifstream in(record);
  std::string text, line;
  while (std::getline(in, line)) text += (line.rfind("T\t", 0) == 0 ? line.substr(0, line.size() - 9) : line) + "\n";
  in.close();
  std::ofstream(record, std::ios::trunc) << text;
  setenv("PLX_ONDEMAND_DAMAGED", "1", 1);
  int damaged = RunSelf({self});
  unsetenv("PLX_ONDEMAND_DAMAGED");
  unsetenv("PLX_ONDEMAND_WINDIR");
  unsetenv("PLX_ONDEMAND_MEASURED");
  unsetenv("PLX_ONDEMAND_DRAWN");
  EXPECT_EQ(status, 0) << "the record gave other fonts, or fontconfig, FreeType or cairo was loaded to measure";
  EXPECT_EQ(damaged, 0) << "a damaged record gave other fonts";
}

}  // namespace
