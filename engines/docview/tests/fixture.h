// A display of the document engine hosted in a test: a stand-in view window with scroll bars, a
// display window whose procedure hands every message to the engine, and the section either read
// by a real reader through the chunker or made up by the test (chunks, tables, fonts, graphics).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <cache.h>
#include <highlights.h>
#include <layout.h>
#include <paint.h>
#include <scroll.h>
#include <selection.h>
#include <tokens.h>
#include <view.h>

#include "chunk_builder.h"
#include "display_host.h"
#include "reader_host.h"

// A section of the test's own making, served in place of the chunker's.
struct FakeSection {
  std::vector<std::vector<BYTE>> chunks;
  std::vector<BYTE> tableData;       // CHROWFORMAT records with their cells
  std::vector<LONG> tableStarts;     // one per table
  std::vector<CHFONTENTRY> fonts;
  std::vector<CHGRAPHICOBJECT> graphics;
  int16_t type = CHSEC_WP;
  bool complete = true;
  bool lastComplete = true;          // the last chunk entry has CHCF_COMPLETE
  WORD tableCount() const { return WORD(tableStarts.size()); }
  // Appends a row format of the given cells; rows: how many rows it covers.
  void AddRow(LONG left, WORD height, WORD rule, WORD gap, WORD align, WORD rows, const std::vector<CHCELLFORMAT>& cells, bool last);
};

class EngineHost {
 public:
  EngineHost(int width = 400, int height = 300, WORD options = 0);
  ~EngineHost();

  // Shows a made-up section (the chunk calls are served from it until the host ends).
  void Show(FakeSection section);
  // Shows section 0 of a reader's document read through the chunker (read fully when `all`).
  void Show(ReaderHost& reader, bool all = true);

  LRESULT Send(UINT msg, WPARAM wp = 0, LPARAM lp = 0);
  DocView* view() const { return block_->view; }
  HWND display() const { return host_.display(); }
  HWND vbar() const { return host_.vbar(); }
  const WPCHUNKLAYOUT& Layout(int chunk);
  // Messages the view window received, as "number wParam".
  std::vector<std::string>& viewLog() { return DisplayHost::viewLog(); }
  // Paints the whole window into a traced DC and answers the trace.
  std::string PaintTrace();
  // Every message the view window receives from the engine.
  std::function<void(UINT, WPARAM, LPARAM)> onMessage;
  // Grows the fake section on a read-ahead request.
  std::function<void()> onReadAhead;
  FakeSection& section();

 private:
  LRESULT OnViewMessage(UINT msg, WPARAM wp, LPARAM lp);
  DisplayHost host_;
  DVBLOCK* block_ = nullptr;
  ReaderHost* reader_ = nullptr;
};

// The engine's option block, the display mode among it, as it was before the scope: a test that
// changes it leaks nothing into the next one, whatever its assertions did.
class ScopedOptions {
 public:
  ScopedOptions() : saved_(g_dvOptions) {}
  explicit ScopedOptions(int displayMode) : ScopedOptions() { g_dvOptions.displayMode = WORD(displayMode); }
  ~ScopedOptions() { g_dvOptions = saved_; }
  ScopedOptions(const ScopedOptions&) = delete;
  ScopedOptions& operator=(const ScopedOptions&) = delete;

 private:
  PLXDOPTIONS saved_;
};

// Real font metrics for the scope (hosts measure with fixed metrics), the font cache emptied
// on the way in and out so no font of the other kind is reused.
class ScopedRealFonts {
 public:
  ScopedRealFonts() {
    PlxSetFixedMetricFonts(FALSE);
    _UTPURGEFONTCACHE();
  }
  ~ScopedRealFonts() {
    _UTPURGEFONTCACHE();
    PlxSetFixedMetricFonts(TRUE);
  }
  ScopedRealFonts(const ScopedRealFonts&) = delete;
  ScopedRealFonts& operator=(const ScopedRealFonts&) = delete;
};

// A host highlight as PLXVW_ADDHIGHLIGHT takes it (PLXHIGHLIGHTINFO's layout).
#pragma pack(push, 1)
struct HlInfo {
  DWORD value;
  WORD startOffset, startChunk, endOffset, endChunk;
  DWORD click;
  DWORD data;
};
#pragma pack(pop)
static_assert(sizeof(HlInfo) == 20);

// A clipboard block's text up to its zero byte ("" for none).
std::string ClipBlockText(HANDLE h);
// The CF_TEXT on the clipboard ("(not opened)" when it cannot be opened).
std::string ClipText(HWND owner);

// "a b c" -> one ChunkBuilder chunk of a paragraph per string, ended by the end of input.
std::vector<BYTE> TextChunk(const std::vector<std::string>& paragraphs, bool eof = true);
CHCELLFORMAT Cell(WORD width, WORD border = 0, WORD flags = 0, WORD shading = 0);
