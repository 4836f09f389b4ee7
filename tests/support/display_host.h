// A display engine hosted in a test as the view hosts it: a stand-in view window with scroll bars
// and a display window whose procedure hands every message to the engine, over the engine's block
// (of the size the engine asks for) kept in the display window's word 0.
//
//   DisplayHost host(LVMDEWNDPROC, 400, 300);
//   host.Init(reader.filter());
//   host.Send(WM_KEYDOWN, VK_NEXT);
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <windows.h>

#include <viewwin.h>

// An engine's display window procedure, over its locked block.
using DisplayEngineProc = LRESULT (*)(HWND, UINT, WPARAM, LPARAM, void*);

class DisplayHost {
 public:
  // The display window is width x height with the bars right and below it; displayClassStyle is
  // the display window class's style, viewStyle is added to the view window's.
  DisplayHost(DisplayEngineProc engine, int width, int height, UINT displayClassStyle = 0, DWORD viewStyle = 0);
  ~DisplayHost();
  DisplayHost(const DisplayHost&) = delete;
  DisplayHost& operator=(const DisplayHost&) = delete;

  // Puts the block in the display window's word: from here on the engine hears its messages.
  void Attach();
  // Attaches the block over section 0 of a reader's filter block and sends PLXD_INITDISPLAY.
  void Init(HGLOBAL filter);
  LRESULT Send(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const;
  // Paints what is invalid of the display window now.
  void Repaint();
  // The display window's pixel (a DC kept until the host ends).
  COLORREF Pixel(int x, int y);

  PLXDISPLAYHEADER& header() const { return *static_cast<PLXDISPLAYHEADER*>(block_); }
  template <class T>
  T* block() const { return static_cast<T*>(block_); }
  HWND view() const { return view_; }
  HWND display() const { return display_; }
  HWND vbar() const { return vbar_; }
  HWND hbar() const { return hbar_; }

  // The view window's answer to a message from WM_USER up (0 when unset).
  std::function<LRESULT(UINT, WPARAM, LPARAM)> onViewMessage;
  // Messages from WM_USER up the view windows received since the last host was made, as
  // "number wParam".
  static std::vector<std::string>& viewLog();

 private:
  static LRESULT CALLBACK ViewProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  static LRESULT CALLBACK DisplayProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  DisplayEngineProc engine_;
  HWND view_ = 0, display_ = 0, vbar_ = 0, hbar_ = 0;
  HGLOBAL hblock_ = 0;
  void* block_ = nullptr;
  HDC dc_ = 0;
};

// The screen font the hosts give an engine that measures text: Courier, 12 points (16 pixels at
// 96 dpi; with fixed metrics glyphs 8 wide, ascent 12), black on white.
PLXFONTINFO CourierFont();

// A moveable zeroed block (of one byte at least) holding a copy of n bytes: the blocks of a
// section a test makes up.
HGLOBAL GlobalBlock(const void* p, size_t n);
