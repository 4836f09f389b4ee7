// Documents read by real readers and shown by the engine: RTF with fonts, sizes, alignment,
// the text of table cells; and what a page of the sample looks like.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "fixture.h"
#include "script_reader.h"
#include "test_env.h"

namespace {

const char kRtfModule[] = PLX_BIN_DIR "/rdrtf.so";
constexpr int16_t kRtf = 1028;

std::string WriteFile(const std::string& dir, const std::string& name, const std::string& text) {
  std::string path = dir + "/" + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

TEST(DocviewRtf, FormattedParagraphsAndATable) {
  if (!std::filesystem::exists(kRtfModule)) GTEST_SKIP() << "rdrtf.so not built";
  ScopedTempDir dir;
  std::string path = WriteFile(dir.path(), "doc.rtf",
                               "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times;}{\\f1\\fswiss Helv;}}"
                               "\\pard\\qc\\fs48 Title\\par"
                               "\\pard\\ql\\fs24\\li1440 Indented \\b bold\\b0  text\\par"
                               "\\trowd\\trgaph108\\cellx1440\\cellx2880 \\intbl one\\cell two\\cell\\row"
                               "\\pard\\f1 After the table\\par}");
  ReaderHost reader(kRtfModule, path, kRtf);
  ASSERT_TRUE(reader.ok());
  EngineHost h(600, 300);
  h.Show(reader);
  DocView* v = h.view();
  ASSERT_EQ(v->lastChunk, 0);
  const WPCHUNKLAYOUT& l = h.Layout(0);
  ASSERT_GE(l.lines.size(), 4u);
  // The title at 24 points is 32 pixels high and centred in the 580-pixel text area.
  EXPECT_EQ(l.lines[0].height, 32);
  EXPECT_EQ(l.lines[0].xOffset, 10 + (580 - 5 * 16) / 2);
  EXPECT_EQ(l.lines[1].xOffset, 10 + 96);
  std::string t = h.PaintTrace();
  EXPECT_NE(t.find("\"Title\""), std::string::npos) << t;
  EXPECT_NE(t.find("\"bold\""), std::string::npos) << t;
  EXPECT_NE(t.find("\"one\""), std::string::npos) << t;
  EXPECT_NE(t.find("\"two\""), std::string::npos) << t;
  EXPECT_NE(t.find("\"After the table\""), std::string::npos) << t;
}

// The sample shown with real fonts, painted by WM_PAINT and kept as a PNG when
// DOCVIEW_KEEP_PNG names a directory (for a look at it).
TEST(DocviewRtf, SamplePaintsAPage) {
  const std::string sample = PLX_SAMPLES_DIR "/testRTF.rtf";
  if (!std::filesystem::exists(kRtfModule) || !std::filesystem::exists(sample))
    GTEST_SKIP() << "the RTF reader or the sample is absent: " << sample;
  ReaderHost reader(kRtfModule, sample, kRtf);
  ASSERT_TRUE(reader.ok());
  EngineHost h(640, 480);
  ScopedRealFonts realFonts;
  h.Show(reader);
  ASSERT_GE(h.view()->lastChunk, 0);
  InvalidateRect(h.display(), nullptr, TRUE);
  UpdateWindow(h.display());
  ScopedTempDir dir;
  std::string png = dir.File("page.png");
  EXPECT_TRUE(PlxSnapshot(h.display(), png.c_str()));
  EXPECT_GT(std::filesystem::file_size(png), 1000u);
  if (const char* keep = std::getenv("DOCVIEW_KEEP_PNG"))
    std::filesystem::copy_file(png, std::string(keep) + "/docview_rtf_sample.png", std::filesystem::copy_options::overwrite_existing);
}

}  // namespace

namespace {

// Tables as the chunker writes them: many rows, so later chunks start inside the table.
TEST(DocviewScript, LongTableAcrossChunks) {
  ScriptWriter w;
  w.Line("type 0").Line("tbegin");
  for (int r = 0; r < 300; r++) {
    w.Line("rowfmt 0 0 0 108 1 3").Line("cellfmt 1440").Line("cellfmt 1440 40").Line("cellfmt 2000");
    w.Text("row " + std::to_string(r)).Line("cell").Text("middle").Line("cell").Text("last cell text").Line("cell").Line("row");
  }
  w.Line("tend").Text("after").Para().Eof();
  ScopedTempDir dir;
  std::string path = w.WriteTo(dir.path());
  ReaderHost reader(ScriptReaderModule(), path, SCRIPT_FORMAT_ID);
  ASSERT_TRUE(reader.ok());
  EngineHost h(600, 200);
  h.Show(reader);
  DocView* v = h.view();
  ASSERT_GT(v->lastChunk, 1);
  int rows = 0;
  for (int c = 0; c <= v->lastChunk; c++) {
    const WPCHUNKLAYOUT& l = h.Layout(c);
    for (const WPLINE& ln : l.lines)
      if (ln.flags & WPLF_ROW) {
        EXPECT_EQ(ln.runCount, 4) << "chunk " << c << " row " << ln.row;
        EXPECT_EQ(ln.row, rows) << "chunk " << c;
        rows++;
      }
  }
  EXPECT_EQ(rows, 300);
  // A page in the middle paints rows, their shading and gridlines.
  h.Send(WM_VSCROLL, SB_THUMBPOSITION, WPVBARMAX(v) / 2);
  std::string t = h.PaintTrace();
  EXPECT_NE(t.find("\"middle\""), std::string::npos);
  EXPECT_NE(t.find("PatBlt"), std::string::npos);
}

}  // namespace

namespace {

// Random documents through the real chunker (tables, fonts, tags, graphics, sub-documents,
// long paragraphs): every chunk lays out, every line maps, pages paint.
TEST(DocviewScript, RandomDocumentsShow) {
  for (uint32_t seed = 1; seed <= 6; seed++) {
    ScopedTempDir dir;
    ScriptWriter w;
    w.Line(RandomScript(seed));
    std::string path = w.WriteTo(dir.path());
    ReaderHost reader(ScriptReaderModule(), path, SCRIPT_FORMAT_ID);
    ASSERT_TRUE(reader.ok());
    EngineHost h(500, 300, PLXVWO_CARET);
    h.Show(reader);
    DocView* v = h.view();
    ASSERT_GE(v->lastChunk, 0) << seed;
    for (int c = 0; c <= v->lastChunk; c++) {
      const size_t lines = h.Layout(c).lines.size();
      ASSERT_GE(lines, 1u);
      EXPECT_EQ(WPLINECOUNT(int16_t(c), v), int(lines)) << "seed " << seed << " chunk " << c;
      for (size_t i = 0; i < lines; i++) WPBUILDLINEMAP(WPPOS{int16_t(c), 0, WORD(i), 0}, v);
    }
    for (int pos : {0, WPVBARMAX(v) / 3, WPVBARMAX(v)}) {
      h.Send(WM_VSCROLL, SB_THUMBPOSITION, pos);
      h.PaintTrace();
      h.Send(WM_VSCROLL, SB_PAGEDOWN);
      h.Send(WM_KEYDOWN, VK_DOWN);
    }
  }
}

}  // namespace
