// Positions, the selection, select-all and copy, and search, on made-up sections under the
// fixed-metric fonts: the text starts at x 10, every glyph is 8 pixels wide, every line 16 high.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "fixture.h"
#include "writers.h"
#include "test_env.h"

namespace {

FakeSection Paras(const std::vector<std::vector<std::string>>& chunks) {
  FakeSection s;
  for (size_t c = 0; c < chunks.size(); c++) s.chunks.push_back(TextChunk(chunks[c], c + 1 == chunks.size()));
  return s;
}

bool Logged(EngineHost& h, const std::string& line) {
  for (const std::string& l : h.viewLog())
    if (l == line) return true;
  return false;
}

// The pixel at a point of the display window.
COLORREF Pixel(EngineHost& h, int x, int y) {
  HDC dc = GetDC(h.display());
  COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(h.display(), dc);
  return c;
}

void Paint(EngineHost& h) {
  InvalidateRect(h.display(), nullptr, TRUE);
  UpdateWindow(h.display());
}

// The search record as the host lays it out.
#pragma pack(push, 1)
struct SearchRec {
  char text[80];
  WORD length, matchCase, origin, direction;
};
#pragma pack(pop)
static_assert(sizeof(SearchRec) == 88);

SearchRec Search(const std::string& text, WORD matchCase = 1, WORD origin = 1, WORD direction = 1) {
  SearchRec s;
  std::memset(&s, 0, sizeof s);
  std::memcpy(s.text, text.data(), std::min<size_t>(text.size(), sizeof s.text));
  s.length = WORD(text.size());
  s.matchCase = matchCase;
  s.origin = origin;
  s.direction = direction;
  return s;
}

TEST(DocviewSelection, SelectAllThenCopyGivesTheText) {
  EngineHost h(400, 200);
  h.Show(Paras({{"first line", "second"}, {"third"}}));
  h.viewLog().clear();
  EXPECT_EQ(h.Send(PLXVW_CANCOPY), 0);
  EXPECT_EQ(h.Send(PLXVW_SELECTALL), 0);
  DocView* v = h.view();
  EXPECT_TRUE(v->state & WPSF_SELECTION);
  EXPECT_TRUE(Logged(h, "2129 1"));
  EXPECT_EQ(h.Send(PLXVW_CANCOPY), 1);
  EXPECT_EQ(v->sel.anchor.chunk, 0);
  EXPECT_EQ(v->sel.active.chunk, 1);
  EXPECT_EQ(h.Send(PLXVW_COPY), 0);
  EXPECT_EQ(ClipText(h.display()), "first line\r\nsecond\r\nthird");
}

TEST(DocviewSelection, SelectAllWaitsForTheWholeSection) {
  EngineHost h(400, 200);
  FakeSection s = Paras({{"one"}});
  s.complete = false;
  h.Show(s);
  int reads = 0;
  h.onReadAhead = [&]() {
    FakeSection& f = h.section();
    reads++;
    f.chunks.back() = TextChunk({"chunk " + std::to_string(reads - 1)}, false);
    f.chunks.push_back(TextChunk({"chunk " + std::to_string(reads)}, reads == 3));
    f.complete = reads == 3;
  };
  h.Send(PLXVW_SELECTALL);
  DocView* v = h.view();
  EXPECT_EQ(reads, 3);
  EXPECT_TRUE(v->state & WPSF_COMPLETE);
  EXPECT_EQ(v->sel.active.chunk, 3);
  h.Send(PLXVW_COPY);
  EXPECT_EQ(ClipText(h.display()), "chunk 0\r\nchunk 1\r\nchunk 2\r\nchunk 3");
}

TEST(DocviewSelection, StalledReadingFailsInsteadOfUsingPartOfTheSection) {
  // The view has nothing more to read (it answers 0) but the section never became complete.
  EngineHost h(400, 200);
  FakeSection s = Paras({{"one needle"}});
  s.complete = false;
  h.Show(s);
  ScopedTempDir dir;
  const std::string rtf = dir.File("out.rtf");
  EXPECT_EQ(h.Send(PLXVW_SELECTALL), 0);
  EXPECT_FALSE(h.view()->state & WPSF_SELECTION);
  EXPECT_EQ(h.Send(PLXVW_SAVEASRTF, 0, reinterpret_cast<LPARAM>(rtf.c_str())), WRSAVE_NOMEMORY);
  EXPECT_FALSE(std::filesystem::exists(rtf));
  SearchRec fromEnd = Search("needle", 1, 2, 2);
  EXPECT_EQ(h.Send(PLXVW_FINDTEXT, 0, reinterpret_cast<LPARAM>(&fromEnd)), -1);
  SearchRec missing = Search("absent");
  EXPECT_EQ(h.Send(PLXVW_FINDTEXT, 0, reinterpret_cast<LPARAM>(&missing)), -1);  // not "none found"
  SearchRec found = Search("needle");
  EXPECT_EQ(h.Send(PLXVW_FINDTEXT, 0, reinterpret_cast<LPARAM>(&found)), 0);  // in what was read
}

TEST(DocviewSelection, RtfDefaultFontIsTheMeasuredClipboardFace) {
  // A section without a font table: the RTF's font 0 is the clipboard face, with the family
  // its metrics on the screen give.
  EngineHost h(400, 200);
  h.Show(Paras({{"plain"}}));
  const auto* tm = reinterpret_cast<const TEXTMETRIC*>(g_dvOptions.textMetric);
  const auto* lf = reinterpret_cast<const LOGFONT*>(g_dvOptions.logFont);
  EXPECT_NE(tm->tmHeight, 0);
  EXPECT_NE(lf->lfFaceName[0], 0);
  ScopedTempDir dir;
  const std::string rtf = dir.File("out.rtf");
  ASSERT_EQ(h.Send(PLXVW_SAVEASRTF, 0, reinterpret_cast<LPARAM>(rtf.c_str())), WRSAVE_OK);
  std::ifstream in(rtf, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("\\f0\\fswiss Helv;"), std::string::npos) << text.substr(0, 200);
}

TEST(DocviewSelection, SelectAllReadsAPlainTextDocumentToItsEnd) {
  const std::string module = std::string(PLX_BIN_DIR) + "/rdasc.so";
  if (!std::filesystem::exists(module)) GTEST_SKIP() << "rdasc.so not built";
  ScopedTempDir dir;
  std::string path = dir.File("doc.txt"), text;
  for (int i = 0; i < 2000; i++) text += "Line " + std::to_string(i) + " of the document.\r\n";
  std::ofstream(path, std::ios::binary) << text;
  ReaderHost reader(module, path, 4000);
  ASSERT_TRUE(reader.ok());
  EngineHost h(600, 200);
  h.Show(reader, false);  // a few chunks read; the rest comes by read-ahead
  DocView* v = h.view();
  ASSERT_FALSE(v->state & WPSF_COMPLETE);
  h.Send(PLXVW_SELECTALL);
  EXPECT_TRUE(v->state & WPSF_COMPLETE);
  h.Send(PLXVW_COPY);
  EXPECT_TRUE(ClipText(h.display()) == text);
  // Search finds the last line, read last.
  SearchRec last = Search("Line 1999 ");
  EXPECT_EQ(h.Send(PLXVW_FINDTEXT, 0, reinterpret_cast<LPARAM>(&last)), 0);
  EXPECT_EQ(v->sel.anchor.chunk, v->lastChunk);
}

TEST(DocviewSelection, CopyWithoutSelectionLeavesTheClipboard) {
  EngineHost h(400, 200);
  h.Show(Paras({{"abc"}}));
  OpenClipboard(h.display());
  EmptyClipboard();
  CloseClipboard();
  EXPECT_EQ(h.Send(PLXVW_COPY), 0);
  OpenClipboard(h.display());
  EXPECT_EQ(CountClipboardFormats(), 0);
  CloseClipboard();
}

TEST(DocviewPositions, CharacterAndLineMovesAtTheEdges) {
  EngineHost h(400, 200);
  h.Show(Paras({{"ab", "cdef"}, {"g"}}));
  DocView* v = h.view();
  WPPOS start, end, p;
  WPDOCSTART(&start, v);
  WPDOCEND(&end, v);
  EXPECT_EQ(end.chunk, 1);
  EXPECT_EQ(end.index, 1);  // "g" and the end entry
  WPNEXTCHAR(end, &p, v);
  EXPECT_EQ(WPCOMPAREPOS(p, end, v), 0);
  WPPREVCHAR(start, &p, v);
  EXPECT_EQ(WPCOMPAREPOS(p, start, v), 0);
  // Right from the end entry of a line goes to the next line's first entry.
  WPPOS a = start;
  for (int i = 0; i < 3; i++) WPNEXTCHAR(a, &a, v);
  EXPECT_EQ(a.line, 1);
  EXPECT_EQ(a.index, 0);
  // Left from there is the previous line's end entry, and the code of that entry.
  EXPECT_EQ(WPPREVCHAR(a, &p, v), WPMAP_BREAK);
  EXPECT_EQ(p.line, 0);
  EXPECT_EQ(p.index, 2);
  // Down from index 4 of "cdef" into the one-character line clamps to its end entry.
  WPPOS d = a;
  for (int i = 0; i < 4; i++) WPNEXTCHAR(d, &d, v);
  EXPECT_EQ(d.index, 4);
  EXPECT_EQ(WPLINEDOWN(d, &p, v), 1);
  EXPECT_EQ(p.chunk, 1);
  EXPECT_EQ(p.index, 1);
  EXPECT_EQ(WPLINEDOWN(p, &p, v), 0);
  EXPECT_EQ(WPLINEUP(start, &p, v), 0);
  WPPOS ls, le;
  WPLINEBOUNDS(d, &ls, &le, v);
  EXPECT_EQ(ls.index, 0);
  EXPECT_EQ(le.index, 4);
}

TEST(DocviewPositions, HitTesting) {
  EngineHost h(400, 200);
  h.Show(Paras({{"abcd", "ef"}}));
  DocView* v = h.view();
  WPPOS p;
  struct Case {
    int x, y, line, index;
  } cases[] = {
      {10, 2, 0, 0},
      {14, 2, 0, 1},   // half-way between a and b: the later entry
      {13, 2, 0, 0},
      {300, 2, 0, 4},  // right of the end: the end entry
      {19, 20, 1, 1},
      {11, 190, 1, 0},  // below the last line: the last line
  };
  for (const Case& c : cases) {
    WPHITTEST(c.x, c.y, &p, v);
    EXPECT_EQ(p.line, c.line) << c.x << "," << c.y;
    EXPECT_EQ(p.index, c.index) << c.x << "," << c.y;
  }
}

TEST(DocviewPositions, WordUnderAPoint) {
  ChunkBuilder b;
  b.Opening().Text("don't 'quoted'").Special(0, SOSPECIAL_TAB).Text("x").Eof();
  FakeSection s;
  s.chunks.push_back(std::vector<BYTE>(b.End().bytes()));
  EngineHost h(600, 200);
  h.Show(s);
  DocView* v = h.view();
  WPPOS ws, we;
  char text[40];
  // "don't": the apostrophe stands between letters.
  EXPECT_EQ(WPWORDAT(10 + 8 * 3 + 2, 4, &ws, &we, text, sizeof text, v), 1);
  EXPECT_STREQ(text, "don't");
  EXPECT_EQ(ws.index, 0);
  EXPECT_EQ(we.index, 5);
  // The quote before "quoted" is a run of punctuation on its own.
  EXPECT_EQ(WPWORDAT(10 + 8 * 6 + 2, 4, &ws, &we, text, sizeof text, v), 0);
  EXPECT_STREQ(text, "'");
  EXPECT_EQ(WPWORDAT(10 + 8 * 8 + 2, 4, &ws, &we, text, sizeof text, v), 1);
  EXPECT_STREQ(text, "quoted");
  // A short buffer takes what fits.
  char small[4];
  WPWORDAT(10 + 8 * 8 + 2, 4, &ws, &we, small, sizeof small, v);
  EXPECT_STREQ(small, "quo");
  // The tab is a run of one entry.
  WPPOS tab;
  WPHITTEST(10 + 8 * 14 + 1, 4, &tab, v);
  int tx, ty;
  WPPOSTOPOINT(tab, &tx, &ty, v);
  EXPECT_EQ(WPWORDAT(tx + 1, 4, &ws, &we, nullptr, 0, v), 0);
  EXPECT_EQ(ws.index, 14);
  EXPECT_EQ(we.index, 15);
}

TEST(DocviewSelection, InvertingTwiceRestoresAndReselectingIsStable) {
  EngineHost h(400, 200);
  h.Show(Paras({{"abcdefgh", "ijkl"}}));
  DocView* v = h.view();
  Paint(h);
  const int px = 10 + 8 * 2 + 3, py = 8;
  const COLORREF plain = Pixel(h, px, py);
  WPPOS s, e;
  WPHITTEST(10 + 8 * 1, 4, &s, v);
  WPHITTEST(10 + 8 * 2, 20, &e, v);
  WPSELECTRANGE(s, e, v);
  const COLORREF selected = Pixel(h, px, py);
  EXPECT_NE(selected, plain);
  WPSELECTRANGE(e, s, v);  // the same range, the other way round
  EXPECT_EQ(Pixel(h, px, py), selected);
  // A repaint shows the selection again.
  Paint(h);
  EXPECT_EQ(Pixel(h, px, py), selected);
  WPHIDESELECTION(v);
  EXPECT_EQ(Pixel(h, px, py), plain);
  EXPECT_FALSE(v->state & WPSF_SELECTION);
  // An empty range selects nothing and says so.
  h.viewLog().clear();
  WPSELECTRANGE(s, s, v);
  EXPECT_TRUE(Logged(h, "2129 0"));
  EXPECT_EQ(Pixel(h, px, py), plain);
}

TEST(DocviewSelection, APartialRepaintKeepsTheSelection) {
  EngineHost h(400, 200);
  h.Show(Paras({{"aaaaaaaa", "bbbbbbbb", "cccccccc"}}));
  DocView* v = h.view();
  Paint(h);
  WPPOS s, e;
  WPDOCSTART(&s, v);
  WPHITTEST(10 + 8 * 8, 40, &e, v);
  WPSELECTRANGE(s, e, v);
  const int px = 10 + 8 * 3 + 3;
  const COLORREF line0 = Pixel(h, px, 8), line1 = Pixel(h, px, 24), line2 = Pixel(h, px, 40);
  // Two strips apart, lines 0 and 2, repainted in one paint: line 1 must stay as it was.
  RECT r0{0, 0, 400, 16}, r2{0, 32, 400, 48};
  InvalidateRect(h.display(), &r0, TRUE);
  InvalidateRect(h.display(), &r2, TRUE);
  UpdateWindow(h.display());
  EXPECT_EQ(Pixel(h, px, 8), line0);
  EXPECT_EQ(Pixel(h, px, 24), line1);
  EXPECT_EQ(Pixel(h, px, 40), line2);
}

TEST(DocviewSelection, ShiftKeysExtendAndPlainKeysCollapse) {
  EngineHost h(400, 100, PLXVWO_CARET);
  std::vector<std::string> lines;
  for (int i = 0; i < 20; i++) lines.push_back("line " + std::to_string(i));
  h.Show(Paras({lines}));
  SetFocus(h.display());
  DocView* v = h.view();
  auto key = [](UINT vk) {
    PlxInjectKey(vk, TRUE);
    PlxInjectKey(vk, FALSE);
    PlxPumpUntilIdle();
  };
  key(VK_RIGHT);
  EXPECT_EQ(v->sel.anchor.index, 1);
  PlxInjectKey(VK_SHIFT, TRUE);
  key(VK_RIGHT);
  key(VK_RIGHT);
  EXPECT_TRUE(v->state & WPSF_SELECTION);
  EXPECT_EQ(v->sel.anchor.index, 1);
  EXPECT_EQ(v->sel.active.index, 3);
  key(VK_DOWN);
  EXPECT_EQ(v->sel.active.line, 1);
  // Shift+Page Down extends by one window-height page (100 pixels: six whole lines).
  key(VK_NEXT);
  EXPECT_EQ(v->sel.active.line, 1 + 5);
  EXPECT_GT(v->scroll.top.line, 0);  // the active end was scrolled into view
  // Page Up: the first line of the page (six lines) that ends at line 6, at its start.
  key(VK_PRIOR);
  EXPECT_EQ(v->sel.active.line, 1);
  EXPECT_EQ(v->sel.active.index, 0);
  // Up and one to the right is the anchor: nothing is selected.
  key(VK_UP);
  key(VK_RIGHT);
  EXPECT_EQ(WPCOMPAREPOS(v->sel.anchor, v->sel.active, v), 0);
  EXPECT_FALSE(v->state & WPSF_SELECTION);
  key(VK_END);
  EXPECT_TRUE(v->state & WPSF_SELECTION);
  PlxInjectKey(VK_SHIFT, FALSE);
  PlxPumpUntilIdle();
  // Left collapses to the earlier end (the anchor at index 1) and moves from there.
  key(VK_LEFT);
  EXPECT_FALSE(v->state & WPSF_SELECTION);
  EXPECT_EQ(v->sel.anchor.index, 0);
  EXPECT_EQ(WPCOMPAREPOS(v->sel.anchor, v->sel.active, v), 0);
}

// ---- Search --------------------------------------------------------------------------------

LRESULT Find(EngineHost& h, const SearchRec& s) { return h.Send(PLXVW_FINDTEXT, 0, reinterpret_cast<LPARAM>(&s)); }

// The selection's ends as (chunk:offset-offset).
std::string Sel(EngineHost& h) {
  DocView* v = h.view();
  return std::to_string(v->sel.anchor.chunk) + ":" + std::to_string(v->sel.anchor.offset) + "-" + std::to_string(v->sel.active.offset);
}

TEST(DocviewSearch, Matchers) {
  const BYTE text[] = "ab)\t*\nA\xC9\xD7[z";
  const WORD n = WORD(sizeof text - 1);
  auto find = [&](const char* pat, bool nocase) {
    auto* p = reinterpret_cast<const BYTE*>(pat);
    return nocase ? PLXFINDSUBSTRNOCASE(text, n, 0, p, WORD(std::strlen(pat))) : PLXFINDSUBSTR(text, n, 0, p, WORD(std::strlen(pat)));
  };
  EXPECT_EQ(find("b)", false), 1);
  EXPECT_EQ(find("B)", false), -1);
  EXPECT_EQ(find("B)", true), 1);
  EXPECT_EQ(find("a\xE9", true), 6);   // e acute matches E acute
  EXPECT_EQ(find("\t", true), 3);
  EXPECT_EQ(find(")\t", true), 2);
  // Only letters fold: ')' is no tab, '*' no line break, 0xF7 no 0xD7, '{' no '['.
  EXPECT_EQ(find(")", true), 2);
  EXPECT_EQ(find("\x29\x29", true), -1);
  EXPECT_EQ(find("\t\x2A\x2A", true), -1);
  EXPECT_EQ(find("*", true), 4);
  EXPECT_EQ(find("\xF7", true), -1);
  EXPECT_EQ(find("{", true), -1);
  EXPECT_EQ(PLXFINDSUBSTR(text, 2, 0, reinterpret_cast<const BYTE*>("abc"), 3), -1);  // longer than the text
}

TEST(DocviewSearch, ForwardBackwardAndOverlaps) {
  EngineHost h(400, 200);
  h.Show(Paras({{"aaaa xy"}, {"xy end"}}));
  DocView* v = h.view();
  const WORD base = v->sel.anchor.offset;  // the first character's offset in chunk 0
  EXPECT_EQ(h.Send(PLXVW_FINDNEXT), -1);  // no search yet
  EXPECT_EQ(Find(h, Search("aa")), 0);
  EXPECT_EQ(Sel(h), "0:" + std::to_string(base) + "-" + std::to_string(base + 2));
  EXPECT_EQ(v->sel.search.count, 3);  // 0, 1 and 2 overlap
  EXPECT_EQ(h.Send(PLXVW_FINDNEXT), 0);
  EXPECT_EQ(Sel(h), "0:" + std::to_string(base + 2) + "-" + std::to_string(base + 4));
  EXPECT_EQ(h.Send(PLXVW_FINDNEXT), 1);  // none starts at or after the end of that one
  // Forward into the next chunk, then backward from there.
  EXPECT_EQ(Find(h, Search("xy")), 0);
  EXPECT_EQ(v->sel.anchor.chunk, 0);
  EXPECT_EQ(h.Send(PLXVW_FINDNEXT, 1), 0);
  EXPECT_EQ(v->sel.anchor.chunk, 1);
  EXPECT_EQ(h.Send(PLXVW_FINDNEXT, 2), 0);
  EXPECT_EQ(v->sel.anchor.chunk, 0);
  EXPECT_EQ(h.Send(PLXVW_FINDNEXT, 2), 1);
  EXPECT_EQ(h.Send(PLXVW_FINDNEXT, 7), -1);
  // From the end, backward: the document's last match.
  EXPECT_EQ(Find(h, Search("xy", 1, 2, 2)), 0);
  EXPECT_EQ(v->sel.anchor.chunk, 1);
  EXPECT_TRUE(v->state & WPSF_SELECTION);
  // No record, an empty pattern, a direction that searches nothing.
  EXPECT_EQ(h.Send(PLXVW_FINDTEXT, 0, 0), -1);
  EXPECT_EQ(Find(h, Search("")), -1);
  EXPECT_EQ(Find(h, Search("xy", 1, 1, 5)), 0);
}

TEST(DocviewSearch, WhatTheChunkTextHolds) {
  ChunkBuilder b;
  b.Opening().Text("co").Special(0, SOSPECIAL_OPTHYPHEN).Text("operate a").CharX(SOCF_HIDDEN, 'Q').Text("b");
  b.Special(0, SOSPECIAL_TAB).Text("t) word").Para().Text("split*x").Eof();
  FakeSection s;
  s.chunks.push_back(std::vector<BYTE>(b.End().bytes()));
  s.chunks.push_back(TextChunk({"ing ends "}));
  EngineHost h(600, 200);
  h.Show(s);
  struct Case {
    const char* pattern;
    WORD matchCase;
    LRESULT result;
  } cases[] = {
      {"cooperate", 1, 0},     // the optional hyphen adds nothing
      {"ab", 1, 0},            // the hidden Q neither matches nor breaks
      {"aQb", 1, 1},
      {"b\tt", 1, 0},          // a tab matches 9
      {"word split", 1, 1},    // the paragraph break is a line feed
      {"word\nsplit", 1, 0},
      {"WORD*SPLIT", 2, 1},    // '*' is not the paragraph break, whatever the case
      {"T)", 2, 0},
      {")\t", 2, 1},           // nor ')' a tab
      {"xing", 1, 1},          // across the chunk boundary: never
      {"ends ", 1, 0},
      {"ends  ", 2, 1},        // a space never matches the chunk end's zero bytes
  };
  for (const Case& c : cases) EXPECT_EQ(Find(h, Search(c.pattern, c.matchCase)), c.result) << c.pattern;
}

TEST(DocviewSearch, EveryMatchOfAChunkIsListed) {
  EngineHost h(600, 200);
  std::string text;
  for (int i = 0; i < 300; i++) text += "aaaa ";
  text.pop_back();
  h.Show(Paras({{text}}));
  DocView* v = h.view();
  EXPECT_EQ(Find(h, Search("a")), 0);
  EXPECT_EQ(v->sel.search.count, 1200);
  EXPECT_EQ(Find(h, Search("a", 1, 2, 2)), 0);
  EXPECT_EQ(h.view()->sel.active.offset - h.view()->sel.anchor.offset, 1);
  WPPOS s;
  WPDOCSTART(&s, v);
  EXPECT_EQ(v->sel.anchor.offset, s.offset + 1498);
}

}  // namespace
