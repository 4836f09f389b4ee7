// A display of the sheet engine hosted in a test: a stand-in view window with scroll bars, a
// display window whose procedure hands every message to the engine, and the section either read
// by the script reader through the real chunker or made up with the sheet-chunk builder.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sheetview.h>

#include "display_host.h"
#include "reader_host.h"
#include "sheet_builder.h"
#include "tempfiles.h"

class SheetHost {
 public:
  SheetHost(int width = 400, int height = 300);
  ~SheetHost();
  SheetHost(const SheetHost&) = delete;
  SheetHost& operator=(const SheetHost&) = delete;

  // Shows a made-up section (the chunk calls are served from it until the host ends).
  void Show(const SheetSection& section);
  // Shows section 0 of a script read through the chunker: all of it, or `steps` read-ahead
  // steps (later read-ahead requests step on).
  void ShowScript(const std::string& script, int steps = -1);
  // Replaces the made-up section (it grew) and tells the engine.
  void Grow(const SheetSection& section);

  LRESULT Send(UINT msg, WPARAM wp = 0, LPARAM lp = 0);
  SSINFO* ss() const { return block_; }
  HWND display() const { return host_.display(); }
  ReaderHost* reader() const { return reader_.get(); }
  // Paints the whole client area into a traced DC and answers the trace.
  std::string PaintTrace();
  // Messages the view window received from the engine, as "number wParam".
  std::vector<std::string>& viewLog() { return DisplayHost::viewLog(); }

 private:
  ScopedTempDir dir_;
  std::unique_ptr<ReaderHost> reader_;
  DisplayHost host_;
  SSINFO* block_ = nullptr;
};

// What the grid shows for a cell: "none" when there is none, else its text ("Bad Type" for a
// record of an unknown kind).
std::string CellShown(SSINFO* ss, DWORD row, WORD col);

// The lines of a trace that start with `call` (e.g. "ExtTextOut").
std::vector<std::string> TraceLines(const std::string& trace, const std::string& call);
