// A display nobody sees: ranges the host selects through its highlights are recorded without
// scrolling or inverting, copy the same bytes as on a shown display, and are shown as a shown
// selection once the display is.
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fixture.h"
#include "script_reader.h"
#include "test_env.h"

namespace {

// A long first section of random content.
std::string Script(uint32_t seed) {
  RandomScriptOptions o;
  o.paragraphs = 120;
  o.sections = false;
  return RandomScript(seed, o);
}

std::string FileBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Every clipboard format after a copy, as "name: bytes" pieces.
std::string ClipAll(HWND owner) {
  std::string all;
  if (!OpenClipboard(owner)) return "(not opened)";
  for (UINT f = EnumClipboardFormats(0); f; f = EnumClipboardFormats(f))
    all += "[" + std::to_string(f) + "]" + ClipBlockText(GetClipboardData(f));
  CloseClipboard();
  return all;
}

LRESULT FindRange(EngineHost& h, WORD first, WORD last, bool toEnd) {
  HlInfo hl{1, 0, first, WORD(toEnd ? 0xFFFF : 0), WORD(toEnd ? 0x7FFF : last), 0, PLXHLCOLOR_NOBACK | PLXHLCOLOR_NOTEXT};
  h.Send(PLXVW_CLEARHIGHLIGHTS);
  h.Send(PLXVW_ADDHIGHLIGHT, PLXHL_COLORS, reinterpret_cast<LPARAM>(&hl));
  return h.Send(PLXVW_FINDHIGHLIGHT, PLXHLF_FIRST | PLXHLF_EXACT, 1);
}

// The section copied range by range (two chunks each) as a host that writes a document in
// pieces does: the bytes of every format of every range.
std::vector<std::string> CopyByRanges(const std::string& script, bool hidden, WORD options, int* chunks) {
  ScopedTempDir dir;
  ScriptWriter w;
  w.Line(script);
  std::string path = w.WriteTo(dir.path());
  ReaderHost reader(ScriptReaderModule(), path, SCRIPT_FORMAT_ID);
  EXPECT_TRUE(reader.ok());
  EngineHost h(500, 300, options);
  if (hidden) ShowWindow(GetParent(h.display()), SW_HIDE);
  h.Show(reader);
  DocView* v = h.view();
  *chunks = v->lastChunk + 1;
  std::vector<std::string> out;
  for (int first = 0; first <= v->lastChunk; first += 2) {
    const bool last = first + 2 > v->lastChunk;
    EXPECT_EQ(FindRange(h, WORD(first), WORD(first + 2), last), 3) << first;
    h.Send(PLXVW_COPY);
    out.push_back(ClipAll(h.display()));
  }
  // Hidden, nothing was scrolled for the ranges.
  if (hidden) {
    EXPECT_EQ(v->scroll.top.chunk, 0);
  }
  return out;
}

TEST(HiddenDisplay, RangesCopyAsOnAShownDisplay) {
  // Tables, fields, sub-documents (headers, notes), fonts and graphic objects.
  // Every format, and the text alone (the view's option, which keeps the range as given).
  for (WORD options : {WORD(0), WORD(PLXVWO_COPYTEXTONLY)})
    for (uint32_t seed : {2u, 5u, 9u}) {
      const std::string script = Script(seed);
      int shownChunks = 0, hiddenChunks = 0;
      const std::vector<std::string> shown = CopyByRanges(script, false, options, &shownChunks);
      const std::vector<std::string> hidden = CopyByRanges(script, true, options, &hiddenChunks);
      EXPECT_EQ(shownChunks, hiddenChunks) << seed;
      EXPECT_GT(shownChunks, 2) << seed;
      ASSERT_EQ(shown.size(), hidden.size()) << seed;
      for (size_t i = 0; i < shown.size(); i++) {
        EXPECT_GT(shown[i].size(), 10u) << seed << " range " << i;
        EXPECT_EQ(shown[i], hidden[i]) << options << " seed " << seed << " range " << i;
      }
    }
}

// What the display shows, as a PNG file's bytes, and where it stands.
struct Shown {
  std::string png;
  WPPOS top, anchor, active;
  int bar = 0;
  bool selection = false;
};

Shown SelectInTheMiddle(bool hidden, WORD kind, WORD options) {
  ScopedTempDir dir;
  ScriptWriter w;
  w.Line(Script(3));
  std::string path = w.WriteTo(dir.path());
  ReaderHost reader(ScriptReaderModule(), path, SCRIPT_FORMAT_ID);
  EXPECT_TRUE(reader.ok());
  EngineHost h(500, 300, options);
  HWND view = GetParent(h.display());
  if (hidden) ShowWindow(view, SW_HIDE);
  h.Show(reader);
  DocView* v = h.view();
  EXPECT_GT(v->lastChunk, 3);
  const WORD mid = WORD(v->lastChunk / 2);
  HlInfo hl{7, 40, mid, 900, mid, 0, PLXHLCOLOR_NOBACK | PLXHLCOLOR_NOTEXT};
  h.Send(PLXVW_ADDHIGHLIGHT, kind, reinterpret_cast<LPARAM>(&hl));
  EXPECT_EQ(h.Send(PLXVW_FINDHIGHLIGHT, PLXHLF_FIRST | PLXHLF_EXACT, 7), 3);
  if (hidden) {
    EXPECT_EQ(v->scroll.top.chunk, 0);  // nothing moved while hidden
    ShowWindow(view, SW_SHOW);
  }
  UpdateWindow(h.display());
  Shown s;
  std::string file = dir.File("shown.png");
  EXPECT_TRUE(PlxSnapshot(h.display(), file.c_str()));
  s.png = FileBytes(file);
  s.top = v->scroll.top;
  s.anchor = v->sel.anchor;
  s.active = v->sel.active;
  s.bar = GetScrollPos(h.vbar(), SB_CTL);
  s.selection = (v->state & WPSF_SELECTION) != 0;
  return s;
}

TEST(HiddenDisplay, ShowingItPaintsTheSelectionAsAShownOne) {
  for (WORD options : {WORD(0), WORD(PLXVWO_COPYTEXTONLY)}) {
    for (WORD kind : {WORD(PLXHL_COLORS), WORD(PLXHL_HIDDEN)}) {
      const Shown shown = SelectInTheMiddle(false, kind, options);
      const Shown hidden = SelectInTheMiddle(true, kind, options);
      EXPECT_EQ(shown.selection, kind == PLXHL_COLORS);
      EXPECT_EQ(hidden.selection, shown.selection);
      EXPECT_NE(shown.top.chunk, 0) << kind;  // the view scrolled to the range
      EXPECT_EQ(std::memcmp(&hidden.top, &shown.top, sizeof shown.top), 0) << kind;
      EXPECT_EQ(std::memcmp(&hidden.anchor, &shown.anchor, sizeof shown.anchor), 0) << kind;
      EXPECT_EQ(std::memcmp(&hidden.active, &shown.active, sizeof shown.active), 0) << kind;
      EXPECT_EQ(hidden.bar, shown.bar) << kind;
      EXPECT_GT(shown.png.size(), 1000u);
      EXPECT_TRUE(hidden.png == shown.png) << kind;
    }
  }
}

// A message that depends on where the view stands settles the pending scroll first, as if the
// display had been shown when the range was found.
TEST(HiddenDisplay, ScrollingWhileHiddenStartsFromTheFoundRange) {
  auto run = [](bool hidden) {
    ScopedTempDir dir;
    ScriptWriter w;
    w.Line(Script(3));
    std::string path = w.WriteTo(dir.path());
    ReaderHost reader(ScriptReaderModule(), path, SCRIPT_FORMAT_ID);
    EngineHost h(500, 300);
    if (hidden) ShowWindow(GetParent(h.display()), SW_HIDE);
    h.Show(reader);
    const WORD mid = WORD(h.view()->lastChunk / 2);
    HlInfo hl{7, 40, mid, 900, mid, 0, 0};
    h.Send(PLXVW_ADDHIGHLIGHT, PLXHL_COLORS, reinterpret_cast<LPARAM>(&hl));
    h.Send(PLXVW_FINDHIGHLIGHT, PLXHLF_FIRST | PLXHLF_EXACT, 7);
    h.Send(WM_VSCROLL, SB_LINEDOWN);
    return h.view()->scroll.top;
  };
  const WPPOS shown = run(false), hidden = run(true);
  EXPECT_NE(shown.chunk, 0);
  EXPECT_EQ(std::memcmp(&hidden, &shown, sizeof shown), 0);
}

// A host that copies each chunk as the document is read finds it kept by the display: the
// chunker is not asked again for a chunk it has moved on from, and the pieces make the text of
// the whole section.
int g_fetches = 0;
HGLOBAL CountedGetChunk(int16_t section, int16_t chunk, HGLOBAL filter) {
  ++g_fetches;
  return _CHGETCHUNK(section, chunk, filter);
}

TEST(HiddenDisplay, ChunksCopiedAsTheyAreReadAreKeptByTheDisplay) {
  ScopedTempDir dir;
  ScriptWriter w;
  w.Line(Script(4));
  const std::string path = w.WriteTo(dir.path());
  std::string whole;
  {
    ReaderHost reader(ScriptReaderModule(), path, SCRIPT_FORMAT_ID);
    EngineHost h(500, 300, PLXVWO_COPYTEXTONLY);
    h.Show(reader);
    h.Send(PLXVW_SELECTALL);
    h.Send(PLXVW_COPY);
    whole = ClipText(h.display());
  }
  ReaderHost reader(ScriptReaderModule(), path, SCRIPT_FORMAT_ID);
  EngineHost h(500, 300, PLXVWO_COPYTEXTONLY);
  ShowWindow(GetParent(h.display()), SW_HIDE);
  h.Show(reader, false);
  DocView* v = h.view();
  std::string pieces;
  int next = 0, copies = 0;
  while (reader.Step()) {
    h.Send(PLXD_READAHEADDONE);
    // A piece ends at the start of a chunk read whole.
    while (next + 3 <= v->lastChunk) {
      ASSERT_EQ(FindRange(h, WORD(next), WORD(next + 3), false), 3);
      g_fetches = 0;
      g_dvChunker.getChunk = CountedGetChunk;
      h.Send(PLXVW_COPY);
      g_dvChunker.getChunk = _CHGETCHUNK;
      // The chunks read before the display was set up are the chunker's to keep.
      if (next >= 8) {
        EXPECT_EQ(g_fetches, 0) << next;
      }
      pieces += ClipText(h.display());
      next += 3;
      copies++;
    }
  }
  h.Send(PLXD_READAHEADDONE);
  ASSERT_EQ(FindRange(h, WORD(next), 0, true), 3);
  h.Send(PLXVW_COPY);
  pieces += ClipText(h.display());
  EXPECT_GT(copies, 5);
  EXPECT_GT(whole.size(), 20000u);
  EXPECT_TRUE(pieces == whole) << pieces.size() << " " << whole.size();
}

}  // namespace
