/*
 * Hosts a sheet display for tests and feeds it either made-up blocks or a script read by the
 * reader module. Show and Grow copy a section into global blocks, and the fake chunk calls put in
 * g_ssChunker answer the engine out of them; ShowScript hands the display the reader's filter and
 * steps the reader on at each read-ahead request. The blocks and g_ssChunker are shared by all
 * hosts, so only one host at a time can show a made-up section. PaintTrace and CellShown then tell
 * what the engine made of the data.
 */
#include "sheet_host.h"

#include <cstring>

#include <utils.h>

#include "script_reader.h"

namespace {

// The made-up section's blocks.
std::vector<HGLOBAL> g_chunks;
HGLOBAL g_table = 0, g_columns = 0;
SheetSection g_section;

void FreeFake() {
  for (HGLOBAL h : g_chunks) GlobalFree(h);
  g_chunks.clear();
  if (g_table) GlobalFree(g_table), g_table = 0;
  if (g_columns) GlobalFree(g_columns), g_columns = 0;
}

void BuildFake(const SheetSection& s) {
  FreeFake();
  g_section = s;
  std::vector<CHCHUNKENTRY> entries;
  for (const SheetChunk& c : s.chunks) {
    entries.push_back(c.Entry());
    g_chunks.push_back(GlobalBlock(c.bytes().data(), c.bytes().size()));
  }
  // One zeroed entry stands in when there are no chunks, so the table never has zero size and
  // lastChunk, which is then 0, still has an entry to point at.
  if (entries.empty()) entries.push_back(CHCHUNKENTRY{});
  g_table = GlobalBlock(entries.data(), entries.size() * sizeof(CHCHUNKENTRY));
  if (!s.columns.empty()) g_columns = GlobalBlock(s.columns.data(), s.columns.size() * sizeof(CHCOLUMNINFO));
}

HGLOBAL FakeGetChunk(int16_t, int16_t chunk, HGLOBAL) {
  return chunk >= 0 && size_t(chunk) < g_chunks.size() ? g_chunks[size_t(chunk)] : 0;
}

void FakeSecInfo(HGLOBAL, int16_t, CHSECTIONINFO* d) {
  std::memset(d, 0, sizeof *d);
  d->type = g_section.type;
  d->lastChunk = WORD(g_section.chunks.empty() ? 0 : g_section.chunks.size() - 1);
  d->chunkTable = g_table;
  d->flags = g_section.complete ? CHSF_COMPLETE : 0;
  d->hdr.sheet.array = g_columns;
  d->hdr.sheet.count = WORD(g_section.columns.size());
  d->hdr.sheet.dateBase = g_section.dateBase;
  d->hdr.sheet.dateFlags = g_section.dateFlags;
}

HGLOBAL FakeSecData(HGLOBAL, int16_t) { return g_columns; }

}  // namespace

SheetHost::SheetHost(int width, int height)
    : host_(LVSHEETWNDPROC, width, height, CS_DBLCLKS, WS_CLIPCHILDREN), block_(host_.block<SSINFO>()) {
  PlxSetFixedMetricFonts(TRUE);
  _UTINITFONTCACHE();
  host_.onViewMessage = [this](UINT msg, WPARAM, LPARAM) -> LRESULT {
    // A host showing a made-up section has no reader and answers 0.
    if (msg != PLXVW_READAHEAD || !reader_) return 0;
    int16_t r = reader_->Step();
    Send(PLXD_READAHEADDONE);
    return r > 0 ? 1 : 0;
  };
  block_->header.screenIC = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  host_.Attach();
  PLXFONTINFO fi = CourierFont();
  Send(PLXD_SETSCREENFONT, 1, reinterpret_cast<LPARAM>(&fi));
}

SheetHost::~SheetHost() {
  // The display closes while its chunk calls and blocks still exist; only then do the real calls
  // come back and the blocks go.
  Send(PLXD_CLOSEDISPLAY);
  DeleteDC(block_->header.screenIC);
  g_ssChunker = SsChunkerCalls{_CHGETCHUNK, _CHGETSECINFO, _CHGETSECDATA};
  FreeFake();
}

void SheetHost::Show(const SheetSection& section) {
  BuildFake(section);
  g_ssChunker = SsChunkerCalls{FakeGetChunk, FakeSecInfo, FakeSecData};
  Send(PLXD_INITDISPLAY);
}

void SheetHost::Grow(const SheetSection& section) {
  BuildFake(section);
  // Growth is announced with the message a reader step ends with, not with a new PLXD_INITDISPLAY.
  Send(PLXD_READAHEADDONE);
}

void SheetHost::ShowScript(const std::string& script, int steps) {
  ScriptWriter w;
  w.Line(script);
  std::string path = w.WriteTo(dir_.path(), "sheet.script");
  reader_ = std::make_unique<ReaderHost>(ScriptReaderModule(), path, SCRIPT_FORMAT_ID);
  if (steps < 0) reader_->ReadAll();
  else
    for (int i = 0; i < steps; i++) reader_->Step();
  host_.Init(reader_->filter());
}

LRESULT SheetHost::Send(UINT msg, WPARAM wp, LPARAM lp) { return host_.Send(msg, wp, lp); }

std::string SheetHost::PaintTrace() {
  HDC dc = GetDC(display());
  PlxSetTrace(dc, TRUE);
  RECT all{0, 0, block_->clientWidth, block_->clientHeight};
  SsPaintArea(block_, dc, all);
  std::string t = PlxGetTrace(dc);
  PlxSetTrace(dc, FALSE);
  ReleaseDC(display(), dc);
  return t;
}

std::vector<std::string> TraceLines(const std::string& trace, const std::string& call) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < trace.size()) {
    size_t nl = trace.find('\n', at);
    std::string line = trace.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
    // The added space makes the whole call name match: "ExtTextOut" does not pick up a line
    // starting "ExtTextOutW".
    if (line.compare(0, call.size() + 1, call + " ") == 0) out.push_back(line);
    at = nl == std::string::npos ? trace.size() : nl + 1;
  }
  return out;
}

std::string CellShown(SSINFO* ss, DWORD row, WORD col) {
  SSCELLSOURCE src;
  return SsReadCell(ss, SSGETCELL(ss, row, col), &src) ? src.text : "none";
}
