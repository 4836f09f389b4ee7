// The bitmap engine over any bitmap section: the input's bytes make a header (any flags, sizes,
// tile width and depth), a palette and lines, read through the real chunker; a display of the
// engine then shows it on a true-colour, 256- or 16-colour screen, with any size mode, dither,
// turns, magnifications, drags, copies and drawings into a context (any destination, natural
// sizes and crops). Everything stays in bounds; bail-outs are answers, not faults.
#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <background.h>
#include <bitmapview.h>
#include <utils.h>

#include "reader_host.h"
#include "script_reader.h"
#include "fuzz_input.h"
#include "tempfiles.h"

namespace {

std::string N(long v) { return std::to_string(v); }

std::string Script(FuzzBytes& b) {
  static const unsigned kDepths[] = {1, 4, 8, 24, 1, 4, 8, 24, 0, 2, 16, 32};
  unsigned flags = b.Byte(), width = b.Word() % 700, height = b.Word() % 500, tile = b.Word() % 800;
  unsigned bpp = kDepths[b.Byte() % 12];
  std::string s = "type 4\nbmpheader " + N(flags) + " " + N(width) + " " + N(height) + " " + N(tile) + " " + N(b.Byte()) +
                  " " + N(bpp) + (b.Byte() & 1 ? " " + N(b.Byte()) : "") + "\n";
  if (b.Byte() & 1) {
    s += "palette\n";
    for (unsigned i = b.Byte() % 40; i > 0; i--) s += "pal " + N(b.Byte()) + " " + N(b.Byte()) + " " + N(b.Byte()) + "\n";
    s += "endpalette\n";
  }
  // Columns of lines: sometimes as the header says, sometimes any count and length.
  for (unsigned c = b.Byte() % 5; c > 0; c--) {
    unsigned lines = b.Byte() & 1 ? height : b.Word() % 600;
    unsigned bytes = b.Byte() & 1 ? (std::min(tile ? tile : 1u, width) * bpp + 7) / 8 : b.Word() % 3000;
    s += (b.Byte() & 1 ? "genlines " : "flatlines ") + N(lines) + " " + N(bytes) + " " + N(b.Byte()) + "\n";
  }
  return s + (b.Byte() % 8 ? "eof\n" : "");
}

LRESULT CALLBACK ViewProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  return msg >= WM_USER ? 0 : DefWindowProc(hwnd, msg, wp, lp);
}

LRESULT CALLBACK DisplayProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* bv = reinterpret_cast<LVBDISPLAYINFO*>(GetWindowLongPtr(hwnd, 0));
  if (!bv) return DefWindowProc(hwnd, msg, wp, lp);
  return LVBDEWNDPROC(hwnd, msg, wp, lp, bv);
}

void Register() {
  static bool done = false;
  if (done) return;
  done = true;
  WNDCLASS wc = {};
  wc.lpfnWndProc = ViewProc;
  wc.lpszClassName = "BVFUZZVIEW";
  RegisterClass(&wc);
  wc.lpfnWndProc = DisplayProc;
  wc.lpszClassName = "BVFUZZDISPLAY";
  wc.cbWndExtra = sizeof(intptr_t);
  RegisterClass(&wc);
}

LPARAM Point(FuzzBytes& b) { return MAKELONG(WORD(b.Signed() % 400), WORD(b.Signed() % 400)); }

// Menu commands, mouse and keys, copies, selections, in any order.
void Play(FuzzBytes& b, HWND display) {
  for (int step = 0; step < 40 && b.more(); step++) {
    switch (b.Byte() % 12) {
      case 0: SendMessage(display, PLXD_DOMENUITEM, 0, b.Byte() % 26); break;
      case 1: SendMessage(display, WM_LBUTTONDOWN, MK_LBUTTON, Point(b)); break;
      case 2: SendMessage(display, WM_MOUSEMOVE, MK_LBUTTON, Point(b)); break;
      case 3: SendMessage(display, WM_LBUTTONUP, 0, Point(b)); break;
      case 4: SendMessage(display, b.Byte() & 1 ? WM_RBUTTONDOWN : WM_RBUTTONUP, b.Byte() & MK_SHIFT, Point(b)); break;
      case 5: SendMessage(display, WM_KEYDOWN, b.Byte(), 0); break;
      case 6: SendMessage(display, b.Byte() & 1 ? WM_HSCROLL : WM_VSCROLL, b.Byte() % 9, MAKELONG(b.Word(), 0)); break;
      case 7: SendMessage(display, PLXVW_COPY, 0, 0); break;
      case 8: SendMessage(display, PLXVW_SELECTALL, 0, 0); break;
      case 9: {
        WORD w = WORD(b.Word() % 900), h = WORD(b.Word() % 900);
        MoveWindow(display, 0, 0, w, h, TRUE);
        break;
      }
      case 10: SendMessage(display, PLXBK_TICK, 0, 0); break;
      default:
        InvalidateRect(display, nullptr, TRUE);
        UpdateWindow(display);
        break;
    }
  }
}

// The section drawn into a context as the view draws an embedded picture: a fresh block of its
// own, the record's fields from the input.
void Draw(FuzzBytes& b, HGLOBAL filter) {
  LVBDISPLAYINFO bv;
  std::memset(&bv, 0, sizeof bv);
  bv.header.filter = filter;
  bv.header.section = 1;
  PLXDRAWINFO d;
  std::memset(&d, 0, sizeof d);
  HDC screen = GetDC(0);
  d.direct = WORD(b.Byte() & 1);
  d.dc = screen;
  for (int16_t& v : d.dest) v = int16_t(b.Signed() % 1200);
  BYTE* raw = reinterpret_cast<BYTE*>(&d);
  for (int offset : {PLXDI_NATURALHEIGHT, PLXDI_NATURALWIDTH, PLXDI_CROPTOP, PLXDI_CROPLEFT, PLXDI_CROPBOTTOM, PLXDI_CROPRIGHT}) {
    LONG v = b.Byte() & 1 ? LONG(b.Signed()) : b.Long();
    std::memcpy(raw + offset, &v, sizeof v);
  }
  WORD flags = WORD(b.Byte() & 3);
  std::memcpy(raw + PLXDI_FLAGS, &flags, sizeof flags);
  LVBDEWNDPROC(0, PLXD_DRAWTODC, 0, reinterpret_cast<LPARAM>(&d), &bv);
  if (d.bitmap) DeleteObject(d.bitmap);
  if (d.palette) DeleteObject(d.palette);
  ReleaseDC(0, screen);
}

int Loaded(int16_t, int16_t, void*) { return 1; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The script reader is instrumented too: its counters must stay mapped after each host frees it.
  static void* pinned = dlopen(ScriptReaderModule().c_str(), RTLD_NOW | RTLD_NODELETE);
  (void)pinned;
  static bool once = [] {
    PlxSetHeadless(TRUE);
    LVBDEWNDPROC(0, PLXD_LOADOPTIONS, 0, reinterpret_cast<LPARAM>(&Loaded), nullptr);
    Register();
    return true;
  }();
  (void)once;
  FuzzBytes b(data, size);
  static const int kScreens[] = {32, 8, 4, 32};
  const int screen = kScreens[b.Byte() % 4];
  g_lvbOptions = LVBOPTIONS{WORD(2 + b.Byte() % 4), WORD(b.Byte() & 1), WORD(b.Byte() & 1), WORD(b.Byte() % 8), WORD(b.Byte() & 1)};
  const bool drawing = b.Byte() & 1;
  // The bitmap is a second section, so that whatever its header does happens in a read-ahead
  // step, as it does when a view window reads.
  const std::string script = "type 0\nsection\n" + Script(b);
  const std::string& path = FuzzInputPath("input.script");
  if (!WriteBytesToFile(path, script.data(), script.size())) return 0;
  PlxSetScreen(640, 480, 96, screen);
  HWND view = CreateWindow("BVFUZZVIEW", "", WS_POPUP | WS_VISIBLE, 0, 0, 420, 340, 0, 0, 0, nullptr);
  HWND display = CreateWindow("BVFUZZDISPLAY", "", WS_CHILD | WS_VISIBLE, 0, 0, 400, 320, view, 0, 0, nullptr);
  HWND hbar = CreateWindow("SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_HORZ, 0, 320, 400, 16, view, 0, 0, nullptr);
  HWND vbar = CreateWindow("SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_VERT, 400, 0, 16, 320, view, 0, 0, nullptr);
  auto block = std::make_unique<LVBDISPLAYINFO>();
  LVBDISPLAYINFO* bv = block.get();
  std::memset(bv, 0xA5, sizeof *bv);
  std::memset(&bv->header, 0, sizeof bv->header);
  bv->header.display = display;
  bv->header.hScroll = hbar;
  bv->header.vScroll = vbar;
  std::unique_ptr<ReaderHost> host;
  bool shown = false;
  try {
    host = std::make_unique<ReaderHost>(ScriptReaderModule(), path, SCRIPT_FORMAT_ID);
    if (host->ok()) {
      for (int i = 0; i < 50 && host->SectionCount() < 2; i++)
        if (host->Step() != 1) break;
      if (host->SectionCount() < 2 || host->Section(1).type != CHSEC_BITMAP) {
        // Nothing for the bitmap engine.
      } else if (drawing) {
        Draw(b, host->filter());
      } else {
        for (unsigned i = b.Byte() % 4; i > 0; i--) host->Step();
        bv->header.filter = host->filter();
        bv->header.section = 1;
        SetWindowLongPtr(display, 0, reinterpret_cast<intptr_t>(bv));
        SendMessage(display, PLXD_INITDISPLAY, 0, 0);
        shown = true;
        for (int i = 0; i < 4 && b.more(); i++) {
          Play(b, display);
          if (host->Step()) SendMessage(display, PLXD_READAHEADDONE, 0, 0);
        }
      }
    }
  } catch (const UtBailOut&) {
  }
  if (shown) {
    try {
      SendMessage(display, PLXD_CLOSEDISPLAY, 0, 0);
    } catch (const UtBailOut&) {
    }
  }
  SetWindowLongPtr(display, 0, 0);
  DestroyWindow(view);
  if (OpenClipboard(0)) {
    EmptyClipboard();
    CloseClipboard();
  }
  host.reset();
  return 0;
}
