// Windows metafiles played from the viewed file (format ids 1508 and 5000), whole and damaged.
#include <cstring>

#include <fileid.h>

#include "fixture.h"

namespace {

// A metafile from the platform's recorder: a red box over the left half of its window.
std::string Recorded(int ox, int oy, int ex, int ey, bool window = true) {
  // A null name records into memory. Without the window calls the metafile holds no origin or
  // extent, which is the case where the engine must fall back on its default box.
  HDC mdc = CreateMetaFile(nullptr);
  if (window) {
    SetWindowOrgEx(mdc, ox, oy, nullptr);
    SetWindowExtEx(mdc, ex, ey, nullptr);
  }
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  SelectObject(mdc, red);
  SelectObject(mdc, GetStockObject(NULL_PEN));
  // Half of the extent in x and all of it in y, so a picture drawn at the right place and scale is
  // red on the left and bare on the right.
  Rectangle(mdc, ox, oy, ox + ex / 2, oy + ey);
  HMETAFILE mf = CloseMetaFile(mdc);
  DeleteObject(red);
  // GetMetaFileBits turns the metafile into a global memory block, so from here on the block is
  // what gets freed and mf is not used again.
  HGLOBAL bits = GetMetaFileBits(mf);
  std::string out(static_cast<const char*>(GlobalLock(bits)), GlobalSize(bits));
  GlobalUnlock(bits);
  GlobalFree(bits);
  return out;
}

// Puts the 22-byte placeable header before a metafile: the key in two words, a zero handle, the
// box, the units to the inch, two reserved words and a checksum. The checksum is the exclusive or
// of the ten words before it, so it has to be computed last.
std::string Placeable(const std::string& wmf, int16_t l, int16_t t, int16_t r, int16_t b, WORD inch) {
  WORD head[11] = {0xCDD7, 0x9AC6, 0, WORD(l), WORD(t), WORD(r), WORD(b), inch, 0, 0, 0};
  for (int i = 0; i < 10; ++i) head[10] ^= head[i];
  return std::string(reinterpret_cast<const char*>(head), sizeof head) + wmf;
}

TEST(VectorMetafile, PlaceableMetafilePlaysInItsBox) {
  ScopedOptions mode(LVMS_ORIGINAL);
  VectorHost host(300, 200);
  // 200 units at 96 to the inch show as 200 pixels at original size. Red then covers x 0 to 99,
  // the picture's bare half 100 to 199, and x 250 is window outside the picture.
  host.ShowMetafile(Placeable(Recorded(0, 0, 200, 100), 0, 0, 200, 100, 96), FIID_WMF);
  LVMDISPLAYINFO* vm = host.block();
  ASSERT_NE(vm->metafile, 0);
  EXPECT_TRUE(vm->flags & LVMF_COMPLETE);
  EXPECT_EQ(vm->imageWidth, 200);
  EXPECT_EQ(vm->unitsX, 96);
  EXPECT_EQ(vm->background, RGB(255, 255, 255));
  EXPECT_EQ(vm->palette, 0);
  host.Repaint();
  EXPECT_EQ(host.Pixel(50, 50), RGB(255, 0, 0));
  EXPECT_EQ(host.Pixel(150, 50), RGB(255, 255, 255));
  EXPECT_EQ(host.Pixel(250, 50), RGB(255, 255, 255));
}

TEST(VectorMetafile, BareMetafileTakesItsBoxFromItsRecords) {
  const struct {
    int ox, oy, ex, ey;
    bool window;
    int16_t box[4];
    int16_t sy;
    LONG h;
  } cases[] = {
      {0, 0, 0, 0, false, {0, 0, 1000, 1000}, 1, 1000},
      {10, 20, 400, 300, true, {10, 20, 410, 320}, 1, 300},
      // A negative extent flips that axis: its sign is -1 and its size the magnitude.
      {0, 300, 400, -300, true, {0, 300, 400, 0}, -1, 300},
  };
  for (const auto& c : cases) {
    ScopedOptions mode(LVMS_STRETCH);
    VectorHost host(200, 100);
    // A zero extent in the table stands for a metafile without window records. Its rectangle is
    // still recorded over 1000 x 1000, which is the default box expected for it.
    host.ShowMetafile(Recorded(c.ox, c.oy, c.ex ? c.ex : 1000, c.ey ? c.ey : 1000, c.window), FIID_METAFILEB);
    LVMDISPLAYINFO* vm = host.block();
    ASSERT_NE(vm->metafile, 0);
    EXPECT_EQ(std::vector<int16_t>(vm->box, vm->box + 4), std::vector<int16_t>(c.box, c.box + 4)) << c.ey;
    EXPECT_EQ(vm->signY, c.sy);
    EXPECT_EQ(vm->imageHeight, c.h);
    EXPECT_EQ(vm->unitsX, 576);
    host.Repaint();
    EXPECT_EQ(host.Pixel(20, 50), RGB(255, 0, 0)) << c.ey;
    EXPECT_EQ(host.Pixel(180, 50), RGB(255, 255, 255)) << c.ey;
  }
}

TEST(VectorMetafile, DamagedMetafilesDrawWhatTheyCanOrNothing) {
  std::string good = Recorded(0, 0, 200, 100);
  std::string huge = good;
  const DWORD words = 0x7FFFFFFF;  // 4 GB asked for: bounded by the file
  // Byte 6 of a metafile header holds the whole size in 16-bit words, so 0x7FFFFFFF words ask for
  // nearly 4 GB.
  std::memcpy(&huge[6], &words, 4);
  const struct {
    const char* what;
    std::string bytes;
    int16_t id;
    bool made;
  } cases[] = {
      {"placeable header cut short", good.substr(0, 0) + "\xD7\xCD\xC6\x9A\0\0", FIID_WMF, false},
      {"metafile header cut short", good.substr(0, 10), FIID_METAFILEB, false},
      {"size past the file", huge, FIID_METAFILEB, true},
      {"records cut in the middle", good.substr(0, good.size() - 9), FIID_METAFILEB, true},
      {"empty file", "", FIID_METAFILEB, false},
  };
  for (const auto& c : cases) {
    VectorHost host(200, 100);
    host.ShowMetafile(c.bytes, c.id);
    EXPECT_EQ(host.block()->metafile != 0, c.made) << c.what;
    // Painting runs for the refused files too: a display without a metafile must take a paint and
    // leave the window white.
    host.Repaint();
    if (!c.made) {
      EXPECT_EQ(host.Ink(), 0) << c.what;
    }
    EXPECT_EQ(VectorHost::viewLog().size(), 1u) << c.what;  // only the copy notice: no error shown
  }
}

TEST(VectorMetafile, BoxScanStaysInsideTheData) {
  // SETWINDOWEXT whose record claims more words than the data holds, then data's end.
  const BYTE data[] = {1, 0, 9, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                       0xFF, 0, 0, 0, 0x0C, 0x02, 5, 0, 7, 0};
  // The box starts with the default values, so a coordinate that still reads 1000 afterwards was
  // not touched by the scan.
  int16_t box[4] = {0, 0, 1000, 1000};
  VectorScanMetafileBox(data, sizeof data, box);
  // Metafile parameters are stored last one first, so the 5 is the height and the 7 after it the
  // width.
  EXPECT_EQ(box[2], 7);
  EXPECT_EQ(box[3], 5);
  int16_t box2[4] = {0, 0, 1000, 1000};
  VectorScanMetafileBox(data, sizeof data - 2, box2);  // the x parameter cut off
  EXPECT_EQ(box2[2], 1000);
}

}  // namespace

namespace {

TEST(VectorMetafile, CopyOfAMetafilePlaysItIntoEachFormat) {
  ScopedOptions mode(LVMS_STRETCH);
  VectorHost host(200, 100);
  host.ShowMetafile(Placeable(Recorded(0, 0, 200, 100), 0, 0, 200, 100, 100), FIID_WMF);
  host.Send(PLXVW_COPY);
  ASSERT_TRUE(OpenClipboard(host.display()));
  auto* pict = static_cast<METAFILEPICT*>(GlobalLock(GetClipboardData(CF_METAFILEPICT)));
  ASSERT_NE(pict, nullptr);
  // The metafile picture's size is in hundredths of a millimetre, 2540 to the inch: 200 units at
  // 100 to the inch are 2 inches, or 5080.
  EXPECT_EQ(pict->xExt, 200 * 2540 / 100);
  GlobalUnlock(GetClipboardData(CF_METAFILEPICT));
  EXPECT_EQ(GetClipboardData(CF_PALETTE), 0);
  HBITMAP bm = HBITMAP(GetClipboardData(CF_BITMAP));
  ASSERT_NE(bm, 0);
  HDC screen = GetDC(0);
  HDC mem = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(mem, bm);
  EXPECT_EQ(GetPixel(mem, 20, 50), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(mem, 180, 50), RGB(255, 255, 255));
  // The bitmap belongs to the clipboard, so it is taken out of the context before the clipboard
  // closes and is not deleted here.
  SelectObject(mem, old);
  DeleteDC(mem);
  ReleaseDC(0, screen);
  CloseClipboard();
}

}  // namespace
