// The first screen of a document as a user waits for it: the view window library loaded from
// the viewer's directory opens the file, the document engine lays out and paints what fits the
// window. Prints the milliseconds to the first painted screen and the process's peak memory.
//   bench_docview_first_screen FILE [WIDTHxHEIGHT]
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <windows.h>

#include <viewwin.h>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE [WIDTHxHEIGHT]\n", argv[0]);
    return 2;
  }
  int width = 800, height = 600;
  if (argc > 2) std::sscanf(argv[2], "%dx%d", &width, &height);
  const auto start = std::chrono::steady_clock::now();
  HINSTANCE lib = LoadLibrary(PLX_BIN_DIR "/VIEWWIN.DLL");
  if (lib < 32) {
    std::fprintf(stderr, "viewwin.so did not load\n");
    return 1;
  }
  HWND host = CreateWindow("STATIC", "", WS_OVERLAPPED | WS_VISIBLE, 0, 0, width + 40, height + 40, 0, 0, 0, nullptr);
  HWND view = CreateWindow(PLXVW_VIEWCLASS, "", WS_CHILD | WS_VISIBLE, 0, 0, width, height, host, 0, 0, nullptr);
  LRESULT r = SendMessage(view, PLXVW_VIEWFILE, 0, reinterpret_cast<LPARAM>(argv[1]));
  HWND display = HWND(HIWORD(SendMessage(view, PLXVW_GETHANDLES, 0, 0)));
  if (display) UpdateWindow(display);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  struct rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  std::printf("%s: result %ld, first screen %.1f ms, peak memory %ld KB\n", argv[1], long(r), ms, long(ru.ru_maxrss));
  DestroyWindow(host);
  FreeLibrary(lib);
  return r == PLXVWR_OK ? 0 : 1;
}
