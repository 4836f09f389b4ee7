/*
 * Turns a TestImage into a reader script and runs the engine on it. Show writes the script to a
 * temporary file, reads it and only then hands the reader's filter to the display; later steps
 * come from Step or the view's read-ahead request, each followed by PLXD_READAHEADDONE.
 */
#include "fixture.h"

std::string ImageScript(const TestImage& im, const std::string& palette) {
  std::string s = "type 4\nbmpheader " + std::to_string(im.flags) + " " + std::to_string(im.width) + " " +
                  std::to_string(im.height) + " " + std::to_string(im.tileWidth) + " " + std::to_string(im.tileHeight) +
                  " " + std::to_string(im.bpp) + "\n" + palette;
  // A narrower last column sends shorter lines: width 70 in tiles of 30 at 24 bits gives 90, 90
  // and 30 bytes.
  for (int c = 0; c < im.Columns(); c++)
    s += "genlines " + std::to_string(im.height) + " " + std::to_string(im.LineBytes(c)) + " " + std::to_string(c) + "\n";
  return s + "eof\n";
}

BitmapHost::BitmapHost(int width, int height)
    : host_(LVBDEWNDPROC, width, height), block_(host_.block<LVBDISPLAYINFO>()) {
  host_.onViewMessage = [this](UINT msg, WPARAM, LPARAM) -> LRESULT {
    // A read-ahead step as the view makes it: the engine hears of it before the answer.
    if (msg != PLXVW_READAHEAD || !readsOnRequest) return 0;
    int16_t r = reader_->Step();
    Send(PLXD_READAHEADDONE);
    return r ? 1 : 0;
  };
}

// The members outlive this body, so the reader still exists while the engine closes.
BitmapHost::~BitmapHost() {
  if (block_->header.filter) Send(PLXD_CLOSEDISPLAY);
}

void BitmapHost::Show(const std::string& script, int steps) {
  std::string path = dir_.File("image.script");
  WriteBytesToFile(path, script.data(), script.size());
  reader_ = std::make_unique<ReaderHost>(ScriptReaderModule(), path, int16_t(SCRIPT_FORMAT_ID));
  ASSERT_TRUE(reader_->ok());
  // Steps taken here precede Init, so the engine gets no notice of them.
  if (steps < 0) reader_->ReadAll();
  else
    for (int i = 0; i < steps; i++) reader_->Step();
  host_.Init(reader_->filter());
}

LRESULT BitmapHost::Send(UINT msg, WPARAM wp, LPARAM lp) { return host_.Send(msg, wp, lp); }

void BitmapHost::Step() {
  reader_->Step();
  Send(PLXD_READAHEADDONE);
}

void Drag(BitmapHost& host, POINT from, POINT to) {
  host.Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
  // Halfway across but already at the final height: (10, 10) to (50, 30) passes (30, 30).
  host.Send(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM((from.x + to.x) / 2, to.y));
  host.Send(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
  host.Send(WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
}
