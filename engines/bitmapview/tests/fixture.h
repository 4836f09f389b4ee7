// A display of the bitmap engine hosted in a test: a stand-in view window with scroll bars and
// a display window whose procedure hands every message to the engine, over a section the
// script reader sends through the real chunker.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <bitmapview.h>

#include "display_host.h"
#include "reader_host.h"
#include "script_cells.h"
#include "script_reader.h"
#include "tempfiles.h"

struct TestImage {
  int flags, width, height, tileWidth, tileHeight, bpp;
  int Columns() const { return (width + tileWidth - 1) / tileWidth; }
  int ColumnWidth(int c) const { return c + 1 == Columns() && width % tileWidth ? width % tileWidth : tileWidth; }
  int LineBytes(int c) const { return (ColumnWidth(c) * bpp + 7) / 8; }
  // Byte i of image line y (y from the top) of tile column c, as the script sends it.
  BYTE Byte(int c, int y, int i) const {
    int k = (flags & CHBF_BOTTOMUP) ? height - 1 - y : y;
    return GeneratedLineByte(uint32_t(c), uint32_t(k), uint32_t(i));
  }
};

// The image's script: its header, the palette lines given, and each tile column's lines in
// arrival order, generated with the column number as seed.
std::string ImageScript(const TestImage& im, const std::string& palette = "");

class BitmapHost {
 public:
  BitmapHost(int width = 800, int height = 400);
  ~BitmapHost();

  // Reads the script through the chunker (all of it, or `steps` read-ahead steps) and shows it.
  void Show(const std::string& script, int steps = -1);
  LRESULT Send(UINT msg, WPARAM wp = 0, LPARAM lp = 0);
  // One more read-ahead step followed by the engine's notice.
  void Step();
  LVBDISPLAYINFO* block() const { return block_; }
  HWND display() const { return host_.display(); }
  ReaderHost& reader() { return *reader_; }
  // Messages the view window received, as "number wParam".
  static std::vector<std::string>& viewLog() { return DisplayHost::viewLog(); }
  // The window's pixel after painting everything.
  COLORREF Pixel(int x, int y) { return host_.Pixel(x, y); }
  void Repaint() { host_.Repaint(); }
  // Whether PLXVW_READAHEAD to the stand-in view reads a step (else it answers 0).
  bool readsOnRequest = false;

 private:
  ScopedTempDir dir_;
  std::unique_ptr<ReaderHost> reader_;
  DisplayHost host_;
  LVBDISPLAYINFO* block_ = nullptr;
};

// A left-button drag from one window point to another, through a point between them.
void Drag(BitmapHost& host, POINT from, POINT to);

// The virtual screen at that many bits per pixel for one scope (then 32 again).
struct ScopedScreen {
  explicit ScopedScreen(int bits) { PlxSetScreen(1024, 768, 96, bits); }
  ~ScopedScreen() { PlxSetScreen(1024, 768, 96, 32); }
};

// The size mode for one scope.
class ScopedSizeMode {
 public:
  explicit ScopedSizeMode(WORD mode) : saved_(g_lvbOptions) { g_lvbOptions.sizeMode = mode; }
  ~ScopedSizeMode() { g_lvbOptions = saved_; }

 private:
  LVBOPTIONS saved_;
};
