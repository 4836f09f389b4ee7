// A display of the vector engine hosted in a test: a stand-in view window with scroll bars and
// a display window whose procedure hands every message to the engine, over a section the
// script reader sends through the real chunker.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <player.h>
#include <vectorview.h>

#include "display_host.h"
#include "reader_host.h"
#include "script_reader.h"
#include "tempfiles.h"
#include "vector_builder.h"

// The script of a drawing: its header line, optional palette lines, the items, a group break
// after every item run given, then the end.
std::string DrawingScript(const std::string& header, const std::vector<VectorItems>& runs,
                          const std::string& palette = "");
inline std::string Header(int l, int t, int r, int b, int ux = 96, int uy = 96, int flags = CHVF_RGB) {
  return "vheader " + std::to_string(l) + " " + std::to_string(t) + " " + std::to_string(r) + " " + std::to_string(b) +
         " " + std::to_string(ux) + " " + std::to_string(uy) + " " + std::to_string(flags) + " 16777215";
}

class VectorHost {
 public:
  VectorHost(int width = 400, int height = 300);
  ~VectorHost();

  // Reads the script through the chunker (all of it, or `steps` read-ahead steps) and shows it.
  void Show(const std::string& script, int steps = -1);
  LRESULT Send(UINT msg, WPARAM wp = 0, LPARAM lp = 0);
  // Shows a metafile as the view does for its format ids: the script gives the section, the
  // engine reads the metafile from the viewed file.
  void ShowMetafile(const std::string& bytes, int16_t formatId);
  // One more read-ahead step followed by the engine's notice.
  void Step();
  LVMDISPLAYINFO* block() const { return block_; }
  HWND display() const { return host_.display(); }
  ReaderHost& reader() { return *reader_; }
  // Paints the whole window and runs background ticks until the paint is done.
  void Repaint();
  COLORREF Pixel(int x, int y);
  // How many pixels of the client area are not white.
  int Ink();
  static std::vector<std::string>& viewLog() { return DisplayHost::viewLog(); }

 private:
  // Shows section 0 of the script in `path` read through the chunker, as formatId; the viewed
  // file, when given, stands in for the script in the filter block (the engine reads it itself).
  void ShowSection(const std::string& path, int steps, int16_t formatId, const std::string& viewed);
  ScopedTempDir dir_;
  std::unique_ptr<ReaderHost> reader_;
  HFILE swapped_ = HFILE_ERROR, saved_ = HFILE_ERROR;
  DisplayHost host_;
  LVMDISPLAYINFO* block_ = nullptr;
};

// The options for one scope.
class ScopedOptions {
 public:
  explicit ScopedOptions(WORD sizeMode) : saved_(g_lvmOptions) { g_lvmOptions.sizeMode = sizeMode; }
  ~ScopedOptions() { g_lvmOptions = saved_; }

 private:
  LVMOPTIONS saved_;
};

// A pass on a trace memory context with a plain mapping (one unit a pixel) over the box
// (0, 0)-(1000, 1000); Play answers what each run of items drew.
class TracePass {
 public:
  explicit TracePass(HRGN region = 0, WORD kind = LVMO_BITMAP, int16_t sx = 1, int16_t sy = 1);
  ~TracePass();
  std::string Play(const VectorItems& items);
  LVMDISPLAYINFO* vm() { return reinterpret_cast<LVMDISPLAYINFO*>(block_.data()); }
  HDC dc() const { return dc_; }

 private:
  std::vector<BYTE> block_ = std::vector<BYTE>(sizeof(LVMDISPLAYINFO), 0);
  HDC dc_ = 0;
};

// Plays items on a trace context with a plain mapping (one unit a pixel) and answers the trace
// of the drawing calls, without the pass's own set-up lines.
std::string TracePlay(const std::vector<BYTE>& items, int16_t sx = 1, int16_t sy = 1, WORD kind = LVMO_BITMAP);
