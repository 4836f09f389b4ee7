// RTF copies and saves: the layouts byte for byte, ranges across chunks, list selections, escapes
// and failed saves.
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "sheet_host.h"

namespace {

// Row 0 holds bold text made of RTF's special characters, a number and a record of unknown type
// 77, which shows as "Bad Type". Row 1 lies in a second chunk with only its middle cell filled, so
// ranges must cross chunks and pass over empty cells.
SheetSection Sheet() {
  SheetSection s;
  s.Column(2, "A").Column(3, "B").Column(2, "C");
  s.Chunk(0, 0, 0, 2).Text(0, 0, "{a\\b}", CHALIGN_LEFT, CHCA_BOLD).Data(0, 1, DoubleCell(5)).Record(0, 2, 77);
  s.Chunk(1, 0, 1, 2).Text(1, 1, "\xE9t\xE9", CHALIGN_CENTER, CHCA_ITALIC | CHCA_UNDERLINE);
  return s;
}

// The layout is a library global that SsRtfText reads on each call. Without the restore, later
// tests that expect the table layout would get tabs.
struct LayoutGuard {
  explicit LayoutGuard(WORD l) : saved(g_ssOptions.rtfLayout) { g_ssOptions.rtfLayout = l; }
  ~LayoutGuard() { g_ssOptions.rtfLayout = saved; }
  WORD saved;
};

TEST(SheetRtf, TableLayoutAcrossChunks) {
  SheetHost host;
  host.Show(Sheet());
  SSINFO* ss = host.ss();
  // Widths in the host's fixed-metric font: characters x 15 twips x 6 x 3 / 2, made even.
  const std::string head = "{\\rtf1\\ansi \\deff0 \r\n{\\fonttbl\\f0\\fswiss Helv;}\r\n";
  // Every row its definition, every cell its paragraph reset.
  const std::string row = "\\trowd \\trgaph108 \\trleft-108 \r\n\\cellx270\\cellx676\\cellx946\r\n";
  const std::string p = "\\pard\\plain \\intbl ";
  // The \cellx values are running right edges: 2 characters give 270, 3 give 405 made even to 406,
  // so the edges are 270, 676 and 946. Empty cells still write their reset and \cell, or the cells
  // after them would move left.
  EXPECT_EQ(SsRtfText(ss, 0, 1, 0, 2, false),
            head + row + p + "\\f0\\fs20 \\b \\ql \\{a\\\\b\\}\\cell \r\n" +
                p + "\\f0\\fs20 \\ql 5\\cell \r\n" +
                p + "\\f0\\fs20 \\ql Bad Type\\cell \r\n"
                "\\row \r\n" +
                row + p + "\\cell \r\n" +
                p + "\\f0\\fs20 \\i \\ul \\qc \\'E9t\\'E9\\cell \r\n" +
                p + "\\cell \r\n"
                "\\row \r\n"
                "\\pard\\plain}");
}

// Row 1 has the same alignments as row 0, so it follows without a new \pard and reuses the stops.
// Row 2 has an empty first cell and a centred second one, so its stops are written anew. With w =
// 270 the right stop is 360 + 540 = 900 and the centre stop 360 + 270 + 135 = 765.
TEST(SheetRtf, TabLayoutsShareRepeatedStops) {
  SheetSection s;
  s.Column(2, "A").Column(2, "B");
  s.Chunk(0, 0, 2, 1).Text(0, 0, "l").Text(0, 1, "r", CHALIGN_RIGHT).Text(1, 0, "m").Text(1, 1, "s", CHALIGN_RIGHT)
      .Text(2, 1, "c", CHALIGN_CENTER);
  SheetHost host;
  host.Show(s);
  SSINFO* ss = host.ss();
  long w = SSRTFWIDTH(ss, 0);
  auto tx = [](long x) { return "\\tx" + std::to_string(x) + " "; };
  const std::string head = "{\\rtf1\\ansi \\deff0 \r\n{\\fonttbl\\f0\\fswiss Helv;}\r\n\\par \r\n";
  const std::string cell = "\\plain\\f0\\fs20 \\tab ";
  // The two layouts differ only in row 2: SSLAYOUT_TABS keeps a stop and a bare \tab for the empty
  // cell, SSLAYOUT_OPTTABS drops both.
  struct Case {
    WORD layout;
    std::string expected;
  } cases[] = {
      {SSLAYOUT_TABS,
       head + "\\pard " + tx(180) + "\\tqr" + tx(360 + 2 * w) + "{}" + cell + "l" + cell + "r\\par \r\n" + cell + "m" +
           cell + "s\\par \r\n" + "\\pard " + tx(180) + "\\tqc" + tx(360 + w + w / 2) + "{}\\tab " + cell +
           "c\\par \r\n\\pard\\plain}"},
      {SSLAYOUT_OPTTABS,
       head + "\\pard " + tx(180) + "\\tqr" + tx(360 + 2 * w) + "{}" + cell + "l" + cell + "r\\par \r\n" + cell + "m" +
           cell + "s\\par \r\n" + "\\pard \\tqc" + tx(360 + w + w / 2) + "{}" + cell + "c\\par \r\n\\pard\\plain}"},
  };
  for (const Case& c : cases) {
    LayoutGuard g(c.layout);
    EXPECT_EQ(SsRtfText(ss, 0, 2, 0, 1, false), c.expected) << c.layout;
  }
}

TEST(SheetRtf, ListedColumnsCloseUp) {
  SheetHost host(800, 300);
  host.Show(Sheet());
  SSINFO* ss = host.ss();
  ss->sel.mode = 2;
  ss->sel.cols.count = 2;
  ss->sel.cols.r[0] = {0, 0};
  ss->sel.cols.r[1] = {2, 2};
  DWORD r1, r2;
  WORD c1, c2;
  // For a list selection the range counts positions in the list, not sheet columns, so it must go
  // to SsRtfText with the last argument true.
  ASSERT_TRUE(SSSELECTEDRANGE(ss, &r1, &r2, &c1, &c2));
  std::string rtf = SsRtfText(ss, r1, r2, c1, c2, true);
  LONG a = SSRTFWIDTH(ss, 0), c = SSRTFWIDTH(ss, 2);
  // Column C follows A directly: its edge is 270 + 270 = 540, not the 946 it has in the full
  // sheet. The 5 in column B must not appear.
  EXPECT_NE(rtf.find("\\cellx" + std::to_string(a) + "\\cellx" + std::to_string(a + c) + "\r\n"), std::string::npos);
  EXPECT_NE(rtf.find("\\{a\\\\b\\}\\cell \r\n\\pard\\plain \\intbl \\f0\\fs20 \\ql Bad Type\\cell"),
            std::string::npos);
  EXPECT_EQ(rtf.find("5\\cell"), std::string::npos);
}

TEST(SheetRtf, CopyPutsTheListedRtfOnTheClipboard) {
  SheetHost host;
  host.Show(Sheet());
  SSINFO* ss = host.ss();
  // The selection takes row and column of one corner, then of the other, while SsRtfText takes
  // both rows and then both columns. Here 1, 1, 1, 2 names the same two cells in either order.
  SSSETSELECTION(ss, 1, 1, 1, 2);
  // The text-only pass comes second, so it also shows that the RTF of the first copy is gone from
  // the clipboard.
  for (WORD options : {WORD(0), WORD(PLXVWO_COPYTEXTONLY)}) {
    ss->header.options = options;
    host.Send(PLXVW_COPY);
    ASSERT_TRUE(OpenClipboard(host.display()));
    HGLOBAL h = GetClipboardData(RegisterClipboardFormat("Rich Text Format"));
    if (options) {
      EXPECT_FALSE(h);
    } else {
      ASSERT_TRUE(h);
      EXPECT_EQ(std::string(static_cast<const char*>(GlobalLock(h))), SsRtfText(ss, 1, 1, 1, 2, true));
      // The clipboard owns this handle, so it is unlocked but not freed.
      GlobalUnlock(h);
    }
    EXPECT_TRUE(GetClipboardData(CF_TEXT));
    CloseClipboard();
  }
}

// One cell far longer than any reserve, every byte escaping to four.
TEST(SheetRtf, LongEscapedCellFitsTheBlock) {
  SheetSection s;
  s.Column(9, "A");
  std::string text(3000, '\xFF');
  s.Chunk(0, 0, 0, 0).Text(0, 0, text);
  SheetHost host;
  host.Show(s);
  HGLOBAL h = SSWRITERTF(host.ss(), 0, 0, 0, 0, false);
  ASSERT_TRUE(h);
  const char* p = static_cast<const char*>(GlobalLock(h));
  // The text is copied out while the block is locked; the block belongs to the caller, who frees
  // it below.
  std::string rtf(p);
  GlobalUnlock(h);
  // The extra byte is the terminator. The cell alone takes 3000 x 4 = 12000 characters.
  EXPECT_GE(GlobalSize(h), rtf.size() + 1);
  GlobalFree(h);
  std::string escaped;
  for (int i = 0; i < 3000; i++) escaped += "\\'FF";
  EXPECT_NE(rtf.find(escaped + "\\cell"), std::string::npos);
  EXPECT_EQ(rtf.substr(rtf.size() - 12), "\\pard\\plain}");
}

// Binary mode keeps each \r\n as written. A file that cannot be opened gives an empty string.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(SheetRtf, SaveWritesTheWholeSheet) {
  SheetHost host;
  host.Show(Sheet());
  ScopedTempDir dir;
  std::string path = dir.path() + "/out.rtf";
  // A selection of one cell does not narrow the save.
  SSSETSELECTION(host.ss(), 0, 1, 0, 1);
  EXPECT_EQ(host.Send(PLXVW_SAVEASRTF, 0, reinterpret_cast<LPARAM>(path.c_str())), SSSAVE_OK);
  EXPECT_EQ(Slurp(path), SsRtfText(host.ss(), 0, 1, 0, 2, false));
}

TEST(SheetRtf, FailedSaveAnswersAndLeavesNoFile) {
  SheetHost host;
  host.Show(Sheet());
  ScopedTempDir dir;
  std::string missing = dir.path() + "/no/such/dir/out.rtf";
  EXPECT_EQ(host.Send(PLXVW_SAVEASRTF, 0, reinterpret_cast<LPARAM>(missing.c_str())), SSSAVE_CREATEFAILED);
  // A null path is answered like a file that cannot be created.
  EXPECT_EQ(host.Send(PLXVW_SAVEASRTF, 0, 0), SSSAVE_CREATEFAILED);
  // A device that takes no bytes: the write fails and the file is removed.
  struct stat st;
  if (stat("/dev/full", &st) != 0) GTEST_SKIP() << "no /dev/full";
  std::string full = dir.path() + "/full.rtf";
  // The link gives the save a name in the temporary directory that opens normally, while the bytes
  // go to a device that reports itself full. This reaches the write failure rather than the create
  // failure.
  ASSERT_EQ(symlink("/dev/full", full.c_str()), 0);
  EXPECT_EQ(host.Send(PLXVW_SAVEASRTF, 0, reinterpret_cast<LPARAM>(full.c_str())), SSSAVE_WRITEFAILED);
  // lstat looks at the link itself. stat would follow it to the device, which still exists, and
  // could not show that the name was removed.
  EXPECT_NE(lstat(full.c_str(), &st), 0);
}

}  // namespace
