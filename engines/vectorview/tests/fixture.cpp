/*
 * Runs the vector engine for tests in two ways. A VectorHost writes a script or metafile to a
 * temporary directory, reads the script through a ReaderHost and hands that reader's filter to a
 * display window, after which Send, Repaint and Pixel work on the window. A TracePass needs no
 * window: it plays item bytes straight into a memory context and gives back the text of the
 * drawing calls. In both, order matters: the filter must be ready before the window's Init, and a
 * pass must have begun before items play.
 */
#include "fixture.h"

#include <background.h>
#include <filterblock.h>
#include <fileid.h>

std::string DrawingScript(const std::string& header, const std::vector<VectorItems>& runs, const std::string& palette) {
  std::string s = "type 6\n" + header + "\n" + palette;
  for (const VectorItems& r : runs) s += r.Script() + "vgroup\n";
  return s + "eof\n";
}

VectorHost::VectorHost(int width, int height)
    : host_(LVMDEWNDPROC, width, height), block_(host_.block<LVMDISPLAYINFO>()) {
  block_->header.firstCommand = 6000;
  host_.onViewMessage = [](UINT msg, WPARAM, LPARAM) -> LRESULT { return msg == PLXVW_PRINTPAGE ? 1 : 0; };  // one band a page
}

VectorHost::~VectorHost() {
  // The close message goes out while the filter block still holds the swapped file. After it the
  // reader's own handle is put back, so that the reader, destroyed after this body, finds the file
  // it opened.
  if (block_->header.filter) Send(PLXD_CLOSEDISPLAY);
  if (swapped_ != HFILE_ERROR) {
    auto* fb = static_cast<PLXFILTERBLOCK*>(GlobalLock(reader_->filter()));
    fb->hFile = int16_t(saved_);
    GlobalUnlock(reader_->filter());
    _lclose(swapped_);
  }
}

void VectorHost::ShowSection(const std::string& path, int steps, int16_t formatId, const std::string& viewed) {
  reader_ = std::make_unique<ReaderHost>(ScriptReaderModule(), path, int16_t(SCRIPT_FORMAT_ID));
  ASSERT_TRUE(reader_->ok());
  if (steps < 0) reader_->ReadAll();
  else
    for (int i = 0; i < steps; i++) reader_->Step();
  // The swap comes after the read-ahead steps, which need the script's own file, and before Init,
  // which gives the engine the filter.
  if (!viewed.empty()) {
    swapped_ = _lopen(viewed.c_str(), OF_READ);
    auto* fb = static_cast<PLXFILTERBLOCK*>(GlobalLock(reader_->filter()));
    saved_ = fb->hFile;
    fb->hFile = int16_t(swapped_);
    GlobalUnlock(reader_->filter());
  }
  block_->header.formatId = formatId;
  host_.Init(reader_->filter());
}

void VectorHost::Show(const std::string& script, int steps) {
  std::string path = dir_.File("drawing.script");
  WriteBytesToFile(path, script.data(), script.size());
  ShowSection(path, steps, SCRIPT_FORMAT_ID, "");
}

void VectorHost::ShowMetafile(const std::string& bytes, int16_t formatId) {
  std::string picture = dir_.File("picture.wmf");
  WriteBytesToFile(picture, bytes.data(), bytes.size());
  std::string script = "type 6\nvheader 0 0 100 100 96 96 1 0\neof\n";
  std::string path = dir_.File("section.script");
  WriteBytesToFile(path, script.data(), script.size());
  ShowSection(path, -1, formatId, picture);
}

LRESULT VectorHost::Send(UINT msg, WPARAM wp, LPARAM lp) { return host_.Send(msg, wp, lp); }

void VectorHost::Step() {
  reader_->Step();
  Send(PLXD_READAHEADDONE);
}

void VectorHost::Repaint() {
  host_.Repaint();
  // The count bounds the loop, so a paint that never finishes fails the test's checks instead of
  // hanging it.
  for (int i = 0; i < 100000 && (block_->paintFlags & LVMP_PROGRESSIVE); ++i) Send(PLXBK_TICK);
}

// The mask drops the high byte so that the result compares equal to an RGB() value.
COLORREF VectorHost::Pixel(int x, int y) { return host_.Pixel(x, y) & 0xFFFFFF; }

int VectorHost::Ink() {
  RECT rc;
  GetClientRect(display(), &rc);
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
  // Tracing starts after VectorPlayBegin, which keeps the calls made there out of the trace.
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
