#include "fixture.h"

#include <cstring>

namespace {

std::vector<std::string> g_viewLog;
BitmapHost* g_current = nullptr;

LRESULT CALLBACK ViewProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg >= WM_USER) {
    g_viewLog.push_back(std::to_string(msg) + " " + std::to_string(wp));
    // A read-ahead step as the view makes it: the engine hears of it before the answer.
    if (msg == PLXVW_READAHEAD && g_current && g_current->readsOnRequest) {
      int16_t r = g_current->reader().Step();
      g_current->Send(PLXD_READAHEADDONE);
      return r ? 1 : 0;
    }
    return 0;
  }
  return DefWindowProc(hwnd, msg, wp, lp);
}

LRESULT CALLBACK DisplayProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  HGLOBAL h = HGLOBAL(GetWindowWord(hwnd, 0));
  if (!h) return DefWindowProc(hwnd, msg, wp, lp);
  void* b = GlobalLock(h);
  LRESULT r = LVBDEWNDPROC(hwnd, msg, wp, lp, b);
  GlobalUnlock(h);
  return r;
}

void Register() {
  static bool done = false;
  if (done) return;
  done = true;
  WNDCLASS wc;
  std::memset(&wc, 0, sizeof wc);
  wc.lpfnWndProc = ViewProc;
  wc.lpszClassName = "BVTESTVIEW";
  wc.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
  RegisterClass(&wc);
  wc.lpfnWndProc = DisplayProc;
  wc.lpszClassName = "BVTESTDISPLAY";
  wc.cbWndExtra = 2;
  RegisterClass(&wc);
}

}  // namespace

std::string ImageScript(const TestImage& im, const std::string& palette) {
  std::string s = "type 4\nbmpheader " + std::to_string(im.flags) + " " + std::to_string(im.width) + " " +
                  std::to_string(im.height) + " " + std::to_string(im.tileWidth) + " " + std::to_string(im.tileHeight) +
                  " " + std::to_string(im.bpp) + "\n" + palette;
  for (int c = 0; c < im.Columns(); c++)
    s += "genlines " + std::to_string(im.height) + " " + std::to_string(im.LineBytes(c)) + " " + std::to_string(c) + "\n";
  return s + "eof\n";
}

BitmapHost::BitmapHost(int width, int height) {
  Register();
  g_viewLog.clear();
  g_current = this;
  view_ = CreateWindow("BVTESTVIEW", "", WS_OVERLAPPED | WS_VISIBLE, 0, 0, width + 40, height + 40, 0, 0, 0, nullptr);
  display_ = CreateWindow("BVTESTDISPLAY", "", WS_CHILD | WS_VISIBLE, 0, 0, width, height, view_, 0, 0, nullptr);
  vbar_ = CreateWindow("SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_VERT, width, 0, 16, height, view_, 0, 0, nullptr);
  hbar_ = CreateWindow("SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_HORZ, 0, height, width, 16, view_, 0, 0, nullptr);
  hblock_ = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, LVBDEWNDPROC(0, PLXD_GETINFO, PLXDGI_INSTANCESIZE, 0, nullptr));
  block_ = static_cast<LVBDISPLAYINFO*>(GlobalLock(hblock_));
  block_->header.display = display_;
  block_->header.hScroll = hbar_;
  block_->header.vScroll = vbar_;
}

BitmapHost::~BitmapHost() {
  if (g_current == this) g_current = nullptr;
  if (dc_) ReleaseDC(display_, dc_);
  if (block_ && block_->header.filter) Send(PLXD_CLOSEDISPLAY);
  SetWindowWord(display_, 0, 0);
  DestroyWindow(view_);
  GlobalUnlock(hblock_);
  GlobalFree(hblock_);
}

void BitmapHost::Show(const std::string& script, int steps) {
  std::string path = dir_.File("image.script");
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(script.data(), 1, script.size(), f);
  std::fclose(f);
  reader_ = std::make_unique<ReaderHost>(ScriptReaderModule(), path, int16_t(SCRIPT_FORMAT_ID));
  ASSERT_TRUE(reader_->ok());
  if (steps < 0) reader_->ReadAll();
  else
    for (int i = 0; i < steps; i++) reader_->Step();
  block_->header.filter = reader_->filter();
  block_->header.section = 0;
  SetWindowWord(display_, 0, WORD(hblock_));
  Send(PLXD_INITDISPLAY);
}

LRESULT BitmapHost::Send(UINT msg, WPARAM wp, LPARAM lp) { return SendMessage(display_, msg, wp, lp); }

void BitmapHost::Step() {
  reader_->Step();
  Send(PLXD_READAHEADDONE);
}

std::vector<std::string>& BitmapHost::viewLog() { return g_viewLog; }

void BitmapHost::Repaint() {
  InvalidateRect(display_, nullptr, TRUE);
  UpdateWindow(display_);
}

COLORREF BitmapHost::Pixel(int x, int y) {
  if (!dc_) dc_ = GetDC(display_);
  return GetPixel(dc_, x, y);
}
