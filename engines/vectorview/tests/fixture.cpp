#include "fixture.h"

#include <cstring>
#include <sstream>

#include <background.h>
#include <filterblock.h>
#include <fileid.h>

namespace {

std::vector<std::string> g_viewLog;

LRESULT CALLBACK ViewProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg >= WM_USER) {
    g_viewLog.push_back(std::to_string(msg) + " " + std::to_string(wp));
    return msg == PLXVW_PRINTPAGE ? 1 : 0;  // one band a page
  }
  return DefWindowProc(hwnd, msg, wp, lp);
}

LRESULT CALLBACK DisplayProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  HGLOBAL h = HGLOBAL(GetWindowWord(hwnd, 0));
  if (!h) return DefWindowProc(hwnd, msg, wp, lp);
  void* b = GlobalLock(h);
  LRESULT r = LVMDEWNDPROC(hwnd, msg, wp, lp, b);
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
  wc.lpszClassName = "VVTESTVIEW";
  wc.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
  RegisterClass(&wc);
  wc.lpfnWndProc = DisplayProc;
  wc.lpszClassName = "VVTESTDISPLAY";
  wc.cbWndExtra = 2;
  RegisterClass(&wc);
}

}  // namespace

std::string DrawingScript(const std::string& header, const std::vector<VectorItems>& runs, const std::string& palette) {
  std::string s = "type 6\n" + header + "\n" + palette;
  for (const VectorItems& r : runs) s += r.Script() + "vgroup\n";
  return s + "eof\n";
}

VectorHost::VectorHost(int width, int height) {
  Register();
  g_viewLog.clear();
  view_ = CreateWindow("VVTESTVIEW", "", WS_OVERLAPPED | WS_VISIBLE, 0, 0, width + 40, height + 40, 0, 0, 0, nullptr);
  display_ = CreateWindow("VVTESTDISPLAY", "", WS_CHILD | WS_VISIBLE, 0, 0, width, height, view_, 0, 0, nullptr);
  vbar_ = CreateWindow("SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_VERT, width, 0, 16, height, view_, 0, 0, nullptr);
  hbar_ = CreateWindow("SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_HORZ, 0, height, width, 16, view_, 0, 0, nullptr);
  hblock_ = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DWORD(LVMDEWNDPROC(0, PLXD_GETINFO, PLXDGI_INSTANCESIZE, 0, nullptr)));
  block_ = static_cast<LVMDISPLAYINFO*>(GlobalLock(hblock_));
  block_->header.display = display_;
  block_->header.hScroll = hbar_;
  block_->header.vScroll = vbar_;
  block_->header.firstCommand = 6000;
}

VectorHost::~VectorHost() {
  if (dc_) ReleaseDC(display_, dc_);
  if (block_ && block_->header.filter) Send(PLXD_CLOSEDISPLAY);
  if (swapped_ != HFILE_ERROR) {
    auto* fb = static_cast<PLXFILTERBLOCK*>(GlobalLock(reader_->filter()));
    fb->hFile = int16_t(saved_);
    GlobalUnlock(reader_->filter());
    _lclose(swapped_);
  }
  SetWindowWord(display_, 0, 0);
  DestroyWindow(view_);
  GlobalUnlock(hblock_);
  GlobalFree(hblock_);
}

void VectorHost::Show(const std::string& script, int steps) {
  std::string path = dir_.File("drawing.script");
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
  block_->header.formatId = SCRIPT_FORMAT_ID;
  SetWindowWord(display_, 0, WORD(hblock_));
  Send(PLXD_INITDISPLAY);
}

void VectorHost::ShowMetafile(const std::string& bytes, int16_t formatId) {
  std::string path = dir_.File("picture.wmf");
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  std::string script = dir_.File("section.script");
  f = std::fopen(script.c_str(), "wb");
  std::fputs("type 6\nvheader 0 0 100 100 96 96 1 0\neof\n", f);
  std::fclose(f);
  reader_ = std::make_unique<ReaderHost>(ScriptReaderModule(), script, int16_t(SCRIPT_FORMAT_ID));
  ASSERT_TRUE(reader_->ok());
  reader_->ReadAll();
  swapped_ = _lopen(path.c_str(), OF_READ);
  auto* fb = static_cast<PLXFILTERBLOCK*>(GlobalLock(reader_->filter()));
  saved_ = fb->hFile;
  fb->hFile = int16_t(swapped_);
  GlobalUnlock(reader_->filter());
  block_->header.filter = reader_->filter();
  block_->header.section = 0;
  block_->header.formatId = formatId;
  SetWindowWord(display_, 0, WORD(hblock_));
  Send(PLXD_INITDISPLAY);
}

LRESULT VectorHost::Send(UINT msg, WPARAM wp, LPARAM lp) { return SendMessage(display_, msg, wp, lp); }

void VectorHost::Step() {
  reader_->Step();
  Send(PLXD_READAHEADDONE);
}

std::vector<std::string>& VectorHost::viewLog() { return g_viewLog; }

void VectorHost::Repaint() {
  InvalidateRect(display_, nullptr, TRUE);
  UpdateWindow(display_);
  for (int i = 0; i < 100000 && (block_->paintFlags & LVMP_PROGRESSIVE); ++i) Send(PLXBK_TICK);
}

COLORREF VectorHost::Pixel(int x, int y) {
  if (!dc_) dc_ = GetDC(display_);
  return GetPixel(dc_, x, y) & 0xFFFFFF;
}

int VectorHost::Ink() {
  RECT rc;
  GetClientRect(display_, &rc);
  int n = 0;
  for (int y = 0; y < rc.bottom; ++y)
    for (int x = 0; x < rc.right; ++x) n += Pixel(x, y) != RGB(255, 255, 255);
  return n;
}

TracePass::TracePass(HRGN region, WORD kind, int16_t sx, int16_t sy) {
  VectorReset(vm());
  vm()->signX = sx;
  vm()->signY = sy;
  vm()->box[2] = vm()->box[3] = 1000;
  vm()->winExtX = vm()->winExtY = 1000;
  HDC screen = GetDC(0);
  dc_ = CreateCompatibleDC(screen);
  ReleaseDC(0, screen);
  VectorPlayBegin(dc_, region, vm(), kind);
  PlxSetTrace(dc_, TRUE);
}

TracePass::~TracePass() {
  VectorPlayEnd(dc_, vm());
  DeleteDC(dc_);
}

std::string TracePass::Play(const VectorItems& items) {
  PlxClearTrace(dc_);
  VectorPlayItems(dc_, vm(), items.bytes().data(), items.bytes().size());
  return PlxGetTrace(dc_);
}

std::string TracePlay(const std::vector<BYTE>& items, int16_t sx, int16_t sy, WORD kind) {
  TracePass pass(0, kind, sx, sy);
  PlxClearTrace(pass.dc());
  VectorPlayItems(pass.dc(), pass.vm(), items.data(), items.size());
  return PlxGetTrace(pass.dc());
}
