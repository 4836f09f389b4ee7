// A document of 200 linked 1024 x 768 pictures, each shown at its own size, through the view
// window: the milliseconds to the first painted screen, then to scroll to the bottom and back,
// and the process's peak memory. The view keeps drawn pictures within its bitmap budget, so the
// peak stays near the budget however many pictures were shown.
//   bench_graphics_scroll [PICTURES]
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <windows.h>

#include <viewwin.h>

#include "bytebuilder.h"
#include "tempfiles.h"
#include "wpbuilder.h"

namespace {

std::string Picture(int w, int h) {
  const int stride = (w * 3 + 3) / 4 * 4;
  ByteBuilder b;
  b.Str("BM").Le32(uint32_t(54 + stride * h)).Le32(0).Le32(54);
  b.Le32(40).Le32(uint32_t(w)).Le32(uint32_t(h)).Le16(1).Le16(24).Le32(0).Le32(uint32_t(stride * h)).Le32(3780).Le32(3780);
  b.Le32(0).Le32(0);
  std::string row(size_t(stride), '\0');
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      row[size_t(3 * x)] = char(x);
      row[size_t(3 * x + 1)] = char(y);
      row[size_t(3 * x + 2)] = char(x ^ y);
    }
    b.Str(row);
  }
  return b.String();
}

double Since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 200;
  ScopedTempDir dir;
  // Every box shows the one picture beside the document; each is its own object to the view.
  // 1024 x 768 pixels at 96 per inch, in units of 1/1200 inch.
  ByteBuilder().Str(Picture(1024, 768)).WriteFile(dir.path(), "BIG.BMP");
  if (chdir(dir.path().c_str()) != 0) return 1;
  Wp5Codes::Box box;
  box.flags = 2;
  box.name = "BIG.BMP";
  box.shownW = 12800;
  box.shownH = 9600;
  box.naturalW = 12800;
  box.naturalH = 9600;
  Wp5Codes body;
  for (int i = 0; i < count; ++i) body.GraphicBox(box).HardReturn();
  Wp5Doc doc;
  doc.Body(body);
  std::string path = doc.WriteFile(dir.path(), "PICTURES.WP");
  const auto start = std::chrono::steady_clock::now();
  HINSTANCE lib = LoadLibrary(PLX_BIN_DIR "/VIEWWIN.DLL");
  if (lib < 32) {
    std::fprintf(stderr, "viewwin.so did not load\n");
    return 1;
  }
  HWND host = CreateWindow("STATIC", "", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 1100, 840, 0, 0, 0, nullptr);
  HWND view = CreateWindow(PLXVW_VIEWCLASS, "", WS_CHILD | WS_VISIBLE, 0, 0, 1060, 800, host, 0, 0, nullptr);
  LRESULT r = SendMessage(view, PLXVW_VIEWFILE, 0, reinterpret_cast<LPARAM>(path.c_str()));
  HWND display = HWND(HIWORD(SendMessage(view, PLXVW_GETHANDLES, 0, 0)));
  if (display) UpdateWindow(display);
  const double first = Since(start);
  const auto scrollStart = std::chrono::steady_clock::now();
  int pages = 0;
  for (int dirn : {SB_PAGEDOWN, SB_PAGEUP}) {
    for (int i = 0; i < count + 20 && display; ++i) {
      SendMessage(display, WM_VSCROLL, WPARAM(dirn), 0);
      InvalidateRect(display, nullptr, FALSE);
      UpdateWindow(display);
      ++pages;
    }
  }
  const double scrolled = Since(scrollStart);
  struct rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  std::printf("%d pictures: result %ld, first screen %.1f ms, %d pages scrolled in %.1f ms, peak memory %ld KB\n", count,
              long(r), first, pages, scrolled, long(ru.ru_maxrss));
  DestroyWindow(host);
  FreeLibrary(lib);
  return r == PLXVWR_OK ? 0 : 1;
}
