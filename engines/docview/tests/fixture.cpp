/*
 * Hosts the document engine's display for a test and feeds it a section, either made up by the
 * test or read through a reader. A made-up section is turned into global memory blocks, and
 * g_dvChunker is pointed at functions that serve them until the host's destructor points it back.
 * That state is shared by the whole process, so only one made-up section can be shown at a time.
 * Send carries messages to the engine, while OnViewMessage answers those the engine sends to the
 * view window, read-ahead requests among them.
 */
#include "fixture.h"

#include <cstring>

namespace {

FakeSection* g_fake = nullptr;
// Block i holds the bytes of chunk i, because FakeGetChunk uses the chunk number as the index.
std::vector<HGLOBAL> g_blocks;       // the fake section's chunk buffers and tables
HGLOBAL g_chunkTable = 0, g_tableData = 0, g_tableIndex = 0, g_fonts = 0, g_graphics = 0;

void FreeFake() {
  for (HGLOBAL h : g_blocks) GlobalFree(h);
  g_blocks.clear();
  // Zeroing each handle keeps a second call from freeing it twice, and leaves 0 for a table the
  // next build finds empty.
  for (HGLOBAL* h : {&g_chunkTable, &g_tableData, &g_tableIndex, &g_fonts, &g_graphics})
    if (*h) GlobalFree(*h), *h = 0;
}

// Builds the chunk table and the tables from the fake section (again after it grew).
void BuildFake() {
  FreeFake();
  FakeSection& f = *g_fake;
  // A section without chunks still gets one zeroed entry, so the table is never built from an
  // empty buffer.
  std::vector<CHCHUNKENTRY> entries(std::max<size_t>(f.chunks.size(), 1));
  for (size_t i = 0; i < f.chunks.size(); i++) {
    std::memset(&entries[i], 0, sizeof entries[i]);
    // With three chunks and lastComplete false, entries 0 and 1 are complete and entry 2 only asks
    // for measuring.
    entries[i].flags = CHCF_REMEASURE | ((i + 1 < f.chunks.size() || f.lastComplete) ? CHCF_COMPLETE : 0);
    g_blocks.push_back(GlobalBlock(f.chunks[i].data(), f.chunks[i].size()));
  }
  g_chunkTable = GlobalBlock(entries.data(), entries.size() * sizeof(CHCHUNKENTRY));
  if (!f.tableData.empty()) g_tableData = GlobalBlock(f.tableData.data(), f.tableData.size());
  std::vector<CHTABLEINDEX> idx;
  for (LONG s : f.tableStarts) idx.push_back(CHTABLEINDEX{s, {0, 0}});
  if (!idx.empty()) g_tableIndex = GlobalBlock(idx.data(), idx.size() * sizeof(CHTABLEINDEX));
  if (!f.fonts.empty()) g_fonts = GlobalBlock(f.fonts.data(), f.fonts.size() * sizeof(CHFONTENTRY));
  if (!f.graphics.empty()) g_graphics = GlobalBlock(f.graphics.data(), f.graphics.size() * sizeof(CHGRAPHICOBJECT));
}

HGLOBAL FakeGetChunk(int16_t, int16_t chunk, HGLOBAL) {
  return chunk >= 0 && size_t(chunk) < g_blocks.size() ? g_blocks[size_t(chunk)] : 0;
}

void FakeSecInfo(HGLOBAL, int16_t, CHSECTIONINFO* d) {
  std::memset(d, 0, sizeof *d);
  FakeSection& f = *g_fake;
  d->type = f.type;
  // An index, not a count: three chunks give 2 here and 3 from FakeTotal. Without the test for
  // empty, the subtraction would wrap to 0xFFFF.
  d->lastChunk = WORD(f.chunks.empty() ? 0 : f.chunks.size() - 1);
  d->chunkTable = g_chunkTable;
  d->fontTable = g_fonts;
  d->fontCount = WORD(f.fonts.size());
  d->flags = f.complete ? CHSF_COMPLETE : 0;
  d->hdr.wp.tableCount = f.tableCount();
  d->hdr.wp.tableData = g_tableData;
  d->hdr.wp.tableIndex = g_tableIndex;
  d->graphics = g_graphics;
  d->graphicCount = LONG(f.graphics.size());
}

int16_t FakeTotal(int16_t, HGLOBAL) { return int16_t(g_fake->chunks.size()); }

}  // namespace

// The record goes in as raw bytes, its cells directly behind it. tableStarts is left alone, so the
// caller adds the table's entry.
void FakeSection::AddRow(LONG left, WORD height, WORD rule, WORD gap, WORD align, WORD rows,
                         const std::vector<CHCELLFORMAT>& cells, bool last) {
  CHROWFORMAT rf;
  std::memset(&rf, 0, sizeof rf);
  rf.left = left;
  rf.height = height;
  rf.heightRule = rule;
  rf.gap = gap;
  rf.align = align;
  rf.rowCount = rows;
  rf.endFlags = last ? 1 : 0;
  rf.size = WORD(CH_ROWFORMATSIZE(cells.size()));
  rf.cellCount = WORD(cells.size());
  const BYTE* p = reinterpret_cast<const BYTE*>(&rf);
  tableData.insert(tableData.end(), p, p + sizeof rf);
  for (const CHCELLFORMAT& c : cells) {
    const BYTE* q = reinterpret_cast<const BYTE*>(&c);
    tableData.insert(tableData.end(), q, q + sizeof c);
  }
}

EngineHost::EngineHost(int width, int height, WORD options)
    : host_(LVWORDWNDPROC, width, height, CS_DBLCLKS), block_(host_.block<DVBLOCK>()) {
  // Set before any font is measured: the tests' expected positions count on a fixed width of 8
  // pixels a character.
  PlxSetFixedMetricFonts(TRUE);
  _UTINITFONTCACHE();
  host_.onViewMessage = [this](UINT msg, WPARAM wp, LPARAM lp) { return OnViewMessage(msg, wp, lp); };
  block_->hdr.options = options;
  block_->hdr.screenIC = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  host_.Attach();
  DVFONTINFO fi = CourierFont();
  fi.backBrush = HBRUSH(GetStockObject(WHITE_BRUSH));
  Send(PLXD_SETSCREENFONT, 1, reinterpret_cast<LPARAM>(&fi));
  Send(PLXD_SETPRINTERFONT, 1, reinterpret_cast<LPARAM>(&fi));
}

EngineHost::~EngineHost() {
  // The display closes while the fake section can still serve chunk calls; only then are the
  // chunker's own functions restored and the blocks freed.
  Send(PLXD_CLOSEDISPLAY);
  DeleteDC(block_->hdr.screenIC);
  g_dvChunker = DvChunkerCalls{_CHGETCHUNK, _CHGETSECINFO, _CHTOTALCHUNKS};
  if (g_fake) {
    FreeFake();
    delete g_fake;
    g_fake = nullptr;
  }
}

LRESULT EngineHost::OnViewMessage(UINT msg, WPARAM wp, LPARAM lp) {
  // Runs before the frees below, so a test can still read an announced chunk's text and map.
  if (onMessage) onMessage(msg, wp, lp);
  // The receiver owns an announced chunk's text and map.
  if (msg == PLXVN_CHUNKTEXT && lp) {
    auto* info = reinterpret_cast<const PLXCHUNKTEXTINFO*>(lp);
    GlobalFree(info->text);
    GlobalFree(info->map);
  }
  // As the view: 1 after a step, 0 when there is nothing to read.
  if (msg == PLXVW_READAHEAD) {
    if (!onReadAhead) return 0;
    onReadAhead();
    Send(PLXD_READAHEADDONE);
    return 1;
  }
  return 0;
}

void EngineHost::Show(FakeSection section) {
  delete g_fake;
  g_fake = new FakeSection(std::move(section));
  BuildFake();
  g_dvChunker = DvChunkerCalls{FakeGetChunk, FakeSecInfo, FakeTotal};
  // Growing the section rebuilds its blocks; the engine reads the record again on the notice.
  Send(PLXD_INITDISPLAY);
}

// Needs a made-up section to have been shown. Chunks added here have no block until
// PLXD_READAHEADDONE goes through Send.
FakeSection& EngineHost::section() { return *g_fake; }

void EngineHost::Show(ReaderHost& reader, bool all) {
  reader_ = &reader;
  if (all) reader.ReadAll();
  else
    for (int i = 0; i < 4; i++) reader.Step();
  // Only a pointer is kept, so the reader must outlive the host's read-ahead requests.
  if (!all) onReadAhead = [r = &reader]() { r->Step(); };
  host_.Init(reader.filter());
}

LRESULT EngineHost::Send(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == PLXD_READAHEADDONE && g_fake) {
    // The fake section may have grown: its blocks are built anew, as the chunker's would move.
    g_dvChunker = DvChunkerCalls{FakeGetChunk, FakeSecInfo, FakeTotal};
    BuildFake();
  }
  return host_.Send(msg, wp, lp);
}

const WPCHUNKLAYOUT& EngineHost::Layout(int chunk) { return WPMAKECURRENT(int16_t(chunk), view(), nullptr); }

std::string EngineHost::PaintTrace() {
  InvalidateRect(display(), nullptr, TRUE);
  // What WM_PAINT draws, into a traced DC the engine borrows.
  HDC dc = GetDC(display());
  PlxSetTrace(dc, TRUE);
  DocView* v = view();
  // Lent for the one paint call and taken back before ReleaseDC, so the view keeps no handle to a
  // released DC.
  v->paint.curDC = dc;
  v->paint.dcCount = 1;
  RECT all{0, 0, v->scroll.clientW, v->scroll.clientH};
  WPPAINTAREA(v, dc, all);
  std::string t = PlxGetTrace(dc);
  v->paint.curDC = 0;
  v->paint.dcCount = 0;
  PlxSetTrace(dc, FALSE);
  ReleaseDC(display(), dc);
  // Drops the update region left by InvalidateRect, so no WM_PAINT follows for it.
  ValidateRect(display(), nullptr);
  return t;
}

std::vector<BYTE> TextChunk(const std::vector<std::string>& paragraphs, bool eof) {
  ChunkBuilder b;
  b.Opening();
  for (size_t i = 0; i < paragraphs.size(); i++) {
    b.Text(paragraphs[i]);
    // {"a", "b"} gives a, Para, b, Eof, or a closing Para instead when eof is false. An empty list
    // writes neither.
    if (i + 1 < paragraphs.size() || !eof) b.Para();
    else b.Eof();
  }
  return std::vector<BYTE>(b.End().bytes());
}

CHCELLFORMAT Cell(WORD width, WORD border, WORD flags, WORD shading) {
  CHCELLFORMAT c;
  std::memset(&c, 0, sizeof c);
  c.width = width;
  c.mergeFlags = flags;
  c.shading = shading;
  for (CHBORDER* b : {&c.borderLeft, &c.borderRight, &c.borderTop, &c.borderBottom}) b->width = border;
  return c;
}

std::string ClipBlockText(HANDLE h) {
  std::string t;
  if (auto* p = h ? static_cast<const char*>(GlobalLock(h)) : nullptr) {
    // GlobalSize bounds the search, so a block without a zero byte is read only to its end.
    t.assign(p, strnlen(p, GlobalSize(h)));
    GlobalUnlock(h);
  }
  return t;
}

std::string ClipText(HWND owner) {
  if (!OpenClipboard(owner)) return "(not opened)";
  // The handle stays the clipboard's: its text is copied before closing and it is not freed.
  // Without CF_TEXT the result is empty.
  std::string t = ClipBlockText(GetClipboardData(CF_TEXT));
  CloseClipboard();
  return t;
}
