// The word processors' clipboard forms: the Ami frame and text forms byte for byte, their
// escapes and length fields, the WordStar text, and the order a copy places them in.
#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

#include "sheet_host.h"

namespace {

// Declared ahead of the host in each test that uses it, so the options are put back after the host
// is gone, also when an ASSERT leaves the test early.
struct ScopedOptions {
  PLXDOPTIONS saved = g_ssOptions;
  ~ScopedOptions() { g_ssOptions = saved; }
};

// Two columns of 2 and 4 characters (270 and 540 twips in the host's font).
SheetSection Small() {
  SheetSection s;
  s.Column(2, "A").Column(4, "B");
  // Cell (1, 0) is left out, so the expected table data has three entries for four places.
  s.Chunk(0, 0, 1, 1)
      .Text(0, 0, "@b", CHALIGN_RIGHT, CHCA_BOLD)
      .Data(0, 1, DoubleCell(5))
      .Text(1, 1, "x<y", CHALIGN_CENTER, CHCA_ITALIC | CHCA_UNDERLINE);
  return s;
}

TEST(SheetWpFormats, AmiFrameHoldsATable) {
  ScopedOptions keep;
  g_ssOptions.amiLayout = SSLAYOUT_TABLE;
  SheetHost host;
  host.Show(Small());
  ASSERT_EQ(SSRTFWIDTH(host.ss(), 0), 270);
  // W = 810, H0 = 2 x 10 x 20 = 400, H = 1840; cell width (810 - 172 - 43) / 2 = 297.
  std::string want = std::string("\x07\x04sz[frm]\r\n") +
                     "\t1\r\n\t1048772\r\n\t1440\r\n\t1440\r\n\t2250\r\n\t3495\r\n"
                     "\t1\r\n\t1\r\n\t1\r\n\t1 0 0 0 0 0 0\r\n\t0\r\n\t16777215\r\n\t0\r\n"
                     "\t[frmlay]\r\n\t\t1840\r\n\t\t810\r\n"
                     "\t\t1\r\n\t\t0\r\n\t\t0\r\n\t\t1\r\n\t\t1440\r\n\t\t0\r\n\t\t0\r\n"
                     "\t\t2\r\n\t\t0\r\n\t\t0\r\n\t\t0\r\n\t\t0\r\n\t\t1\r\n\t\t1584\r\n\t\t10656\r\n\t\t0\r\n"
                     "\t[tbl]\r\n\t\t 2 2 200 86 297 86 1 43 43\r\n\t\t[w]\r\n"
                     "\t\t\t0 270 86 6 0\r\n\t\t\t1 540 86 6 0\r\n\t\t[e]\r\n\t\t[data]\r\n"
                     "\t\t\t 0 0 16 0 0 0 0 1 0 0 0 0\r\n<+A><:f200, Helv,0,0,0><+!>@@b<-!><:f>\r\n\r\n>\r\n"
                     "\t\t\t 0 1 0 0 0 0 0 1 0 0 0 0\r\n<:f200, Helv,0,0,0>5<:f>\r\n\r\n>\r\n"
                     "\t\t\t 1 1 24 0 0 0 0 1 0 0 0 0\r\n<+B><:f200, Helv,0,0,0><+\"><+#>x<<y<-\"><-#><:f>\r\n\r\n>\r\n"
                     "\t\t[e]\r\n\t[tble]\r\n\r\n>\r\n>\r\n";
  // The sums in the frame: 2250 is W + 1440, and 3495 is H + 86 for each of the two rows + 1483.
  // The right-aligned "@b" doubles its leading @, and the missing cell (1, 0) leaves no entry
  // behind.
  EXPECT_EQ(SsAmiText(host.ss(), 0, 1, 0, 1, SSAMI_AMI), want);
}

TEST(SheetWpFormats, AmiFrameHeightIsCapped) {
  ScopedOptions keep;
  g_ssOptions.amiLayout = SSLAYOUT_TABLE;
  SheetSection s;
  s.Column(2, "A");
  // The chunk spans 100 rows but holds one cell: the height comes from the number of rows asked
  // for, not from the cells found.
  s.Chunk(0, 0, 99, 0).Text(0, 0, "a");
  SheetHost host;
  host.Show(s);
  std::string three = SsAmiText(host.ss(), 0, 2, 0, 0, SSAMI_AMI);
  std::string hundred = SsAmiText(host.ss(), 0, 99, 0, 0, SSAMI_AMI);
  // Three rows give 3 x 200 + 1440 = 2040. A hundred give 20000, which is over the limit and
  // becomes 12960.
  EXPECT_NE(three.find("\t[frmlay]\r\n\t\t2040\r\n"), std::string::npos);
  EXPECT_NE(hundred.find("\t[frmlay]\r\n\t\t12960\r\n"), std::string::npos);
  // The total below the width line still grows with the rows: 8600 is 86 x 100, added to the
  // capped height.
  EXPECT_NE(hundred.find("\t1710\r\n\t" + std::to_string(12960 + 8600 + 1483) + "\r\n"), std::string::npos);
}

TEST(SheetWpFormats, AmiTextRulersAndEscapes) {
  ScopedOptions keep;
  SheetSection s;
  s.Column(2, "A").Column(2, "B").Column(2, "C");
  // Row 1 has no cells and row 2 only column A, so each layout meets a wholly missing row as well
  // as missing cells after a present one.
  s.Chunk(0, 0, 2, 2)
      .Text(0, 0, "@a", CHALIGN_LEFT, CHCA_BOLD)
      .Text(0, 1, "r", CHALIGN_RIGHT)
      .Text(0, 2, "c", CHALIGN_CENTER)
      .Text(2, 0, std::string("\x8A\xE9[>\x01", 5));
  SheetHost host;
  host.Show(s);
  const std::string font = "<:f200, Helv,0,0,0>";
  // Stops: left at 180, right at 180 + 270 + 180 + 270, centre at 900 + 180 + 135.
  const std::string row0 = "<+@><:I0,0,0,0><:R1,3,1,180,3,900,2,1215,>" + font + "<+!>\t@a<-!>\tr\tc<:f>\r\n\r\n";
  // The five bytes in order: 0x8A less 64 is 0x4A, 0xE9 less 128 is 0x69, then the bracket and the
  // angle bracket in their own escapes, and 0x01 plus 32 is 0x21.
  const std::string row2tail = font + "\t</\x4A><\\\x69><[><;><*\x21><:f>\r\n\r\n";
  struct Case {
    WORD layout, kind;
    std::string want;
  } cases[] = {
      // Optimized tabs: a row of missing cells has an empty ruler and no TABs.
      {SSLAYOUT_OPTTABS, SSAMI_AMI12,
       "\x01sz" + row0 + "<+@><:I0,0,0,0><:R>" + font + "<:f>\r\n\r\n" + "<+@><:I0,0,0,0><:R1,1,1,180,>" + row2tail +
           "\r\n>\r\n>\r\n"},
      // Plain tabs: missing cells are left stops and TABs.
      {SSLAYOUT_TABS, SSAMI_AMI,
       "\x01sz" + row0 + "<+@><:I0,0,0,0><:R1,3,1,180,1,630,1,1080,>" + font + "\t\t\t<:f>\r\n\r\n" +
           "<+@><:I0,0,0,0><:R1,3,1,180,1,630,1,1080,>" + font + "\t</\x4A><\\\x69><[><;><*\x21>\t\t<:f>\r\n\r\n" +
           "\r\n>\r\n>\r\n"},
      // The table layout is a frame for Ami 2.0 and 3.0 only.
      {SSLAYOUT_TABLE, SSAMI_PWP,
       "\x01" "dwsz" + row0 + "<+@><:I0,0,0,0><:R>" + font + "<:f>\r\n\r\n" + "<+@><:I0,0,0,0><:R1,1,1,180,>" +
           row2tail + "\r\n>\r\n>\r\n"},
  };
  for (const Case& c : cases) {
    // The layout is read from g_ssOptions while the text is being made, so one host serves every
    // case without being shown again. The @ of "@a" stays single in all of them, since a TAB comes
    // before it.
    g_ssOptions.amiLayout = c.layout;
    EXPECT_EQ(SsAmiText(host.ss(), 0, 2, 0, 2, c.kind), c.want) << c.layout;
  }
}

TEST(SheetWpFormats, WordStarAttributesRunOnAcrossCells) {
  SheetSection s;
  s.Column(2, "A").Column(2, "B").Column(2, "C");
  s.Chunk(0, 0, 1, 2)
      .Text(0, 0, "b", CHALIGN_LEFT, CHCA_BOLD)
      .Text(0, 1, "a<b")
      .Text(1, 0, "i", CHALIGN_LEFT, CHCA_ITALIC | CHCA_UNDERLINE)
      .Text(1, 2, "u", CHALIGN_LEFT, CHCA_UNDERLINE)
      .Record(0, 2, 77);
  SheetHost host;
  host.Show(s);
  // The record of kind 77 is present but not shown, so row 0 ends without a TAB for it, while the
  // missing cell (1, 1) does get one. Underline is on in both "i" and "u", so only italic is
  // switched off between them.
  EXPECT_EQ(SsWsText(host.ss(), 0, 1, 0, 2),
            "<AL0><FNHelv><PT100>"
            "<FW700>\tb<FW-1>\ta<<b\r\n\r\n"
            "<IT2><UL2>\ti\t<IT0>\tu\r\n\r\n");
}

// The text up to its NUL (the length fields may hold zero bytes).
std::string Data(UINT format, size_t* size = nullptr) {
  // The clipboard must be open. The block belongs to the clipboard, so it is only locked and
  // unlocked here, never freed.
  HGLOBAL h = GetClipboardData(format);
  if (!h) return "(none)";
  if (size) *size = GlobalSize(h);
  const char* p = static_cast<const char*>(GlobalLock(h));
  // The first 5 bytes are taken as they are, enough for the lead byte and a 4-byte length; the
  // search for the NUL starts after them. A length such as 215 has zero bytes that would otherwise
  // end the text at once.
  std::string s(p, 5 + strnlen(p + 5, GlobalSize(h) - 5));
  GlobalUnlock(h);
  return s;
}

TEST(SheetWpFormats, LengthFieldsAndTheSixtyFourKilobyteMark) {
  ScopedOptions keep;
  g_ssOptions.amiLayout = SSLAYOUT_TABS;
  // Each row comes to 68 characters and the head and tail to 11: 3 rows make 215 characters, 1200
  // make 81611, which needs a block of 81920 bytes.
  for (int rows : {3, 1200}) {
    SCOPED_TRACE(rows);
    SheetSection s;
    s.Column(9, "A");
    for (int first = 0; first < rows; first += 100) {
      // The last row of a chunk is inclusive: 3 rows give one chunk of rows 0 to 2, 1200 give
      // twelve chunks of 100.
      auto& chunk = s.Chunk(WORD(first), 0, WORD(std::min(rows, first + 100) - 1), 0);
      for (int r = first; r < rows && r < first + 100; r++) chunk.Text(WORD(r), 0, "text of row");
    }
    SheetHost host;
    host.Show(s);
    ASSERT_TRUE(OpenClipboard(host.display()));
    // Besides dropping what the previous round placed, this makes the display window the
    // clipboard's owner before the writers place their blocks.
    EmptyClipboard();
    ASSERT_NE(SSWRITEAMI(host.ss(), 0, DWORD(rows - 1), 0, 0, SSAMI_AMI), 0);
    ASSERT_NE(SSWRITEAMI(host.ss(), 0, DWORD(rows - 1), 0, 0, SSAMI_PWP), 0);
    size_t amiBlock = 0;
    std::string ami = Data(RegisterClipboardFormat("Ami Text Format"), &amiBlock);
    std::string pwp = Data(RegisterClipboardFormat("ProWrite Plus Text Format"));
    CloseClipboard();
    WORD amiLength;
    DWORD pwpLength;
    // Both fields follow a single lead byte and so lie at an odd offset; they are copied out
    // rather than read through a pointer.
    std::memcpy(&amiLength, ami.data() + 1, 2);
    std::memcpy(&pwpLength, pwp.data() + 1, 4);
    // The 32-bit field holds the true length in both rounds, whereas the 16-bit one gives way to
    // 0xFFFF once the block reaches 64 KB.
    EXPECT_EQ(pwpLength, pwp.size());
    if (amiBlock >= 65536) EXPECT_EQ(amiLength, 0xFFFF);
    else EXPECT_EQ(amiLength, ami.size());
    EXPECT_EQ(rows > 1000, amiBlock >= 65536);
  }
}

TEST(SheetWpFormats, CopyPlacesTheChosenFormatsInOrder) {
  ScopedOptions keep;
  SheetHost host;
  host.Show(Small());
  host.Send(PLXVW_SELECTALL);
  struct Case {
    WORD formats, amiLayout, options;
    std::vector<std::string> want;
  } cases[] = {
      {SSCF_ALL, SSLAYOUT_TABLE, 0,
       {"Rich Text Format", "Ami Frame Format", "Am\xED Text Format", "ProWrite Plus Text Format", "WSWin Text",
        "Legacy Text", "1"}},
      {SSCF_AMI | SSCF_LEGACY, SSLAYOUT_OPTTABS, 0, {"Ami Text Format", "Legacy Text"}},
      {SSCF_ALL, SSLAYOUT_TABLE, PLXVWO_COPYTEXTONLY, {"1"}},
  };
  for (const Case& c : cases) {
    g_ssOptions.clipFormats = c.formats;
    g_ssOptions.amiLayout = c.amiLayout;
    // This option lives in the display's own header, not in g_ssOptions, so each case sets it
    // afresh; the last case shows it overriding SSCF_ALL.
    host.ss()->header.options = c.options;
    host.Send(PLXVW_COPY);
    ASSERT_TRUE(OpenClipboard(host.display()));
    std::vector<std::string> got;
    // Windows enumerates formats in the order they were placed, which is what makes the comparison
    // a check of order.
    for (UINT f = EnumClipboardFormats(0); f; f = EnumClipboardFormats(f)) {
      char name[64] = "";
      // Predefined formats have no registered name and are noted by number, so CF_TEXT appears as
      // "1".
      if (GetClipboardFormatName(f, name, sizeof name) > 0) got.push_back(name);
      else got.push_back(std::to_string(f));
    }
    CloseClipboard();
    EXPECT_EQ(got, c.want) << c.formats;
  }
}

}  // namespace

namespace {

TEST(SheetWpFormats, ListedColumnsAcrossChunksCloseUp) {
  ScopedOptions keep;
  g_ssOptions.amiLayout = SSLAYOUT_OPTTABS;
  SheetSection s;
  s.Column(2, "A").Column(2, "B").Column(2, "C");
  s.Chunk(0, 0, 1, 2).Text(0, 0, "a0").Text(0, 1, "b0").Text(0, 2, "c0", CHALIGN_RIGHT, CHCA_BOLD);
  // Rows 1 and 2, on either side of the chunk border, have no cells, so the copy must carry its
  // state over empty rows from one chunk into the next.
  s.Chunk(2, 0, 3, 2).Text(3, 0, "a3").Text(3, 1, "b3").Text(3, 2, "c3");
  SheetHost host;
  host.Show(s);
  SSINFO* ss = host.ss();
  // Columns A and C listed: the copy holds them side by side, every row of the sheet.
  ss->sel.mode = 2;
  ss->sel.cols.count = 2;
  ss->sel.cols.r[0] = SSRANGE{0, 0};
  ss->sel.cols.r[1] = SSRANGE{2, 2};
  DWORD r1, r2;
  WORD c1, c2;
  ASSERT_TRUE(SSSELECTEDRANGE(ss, &r1, &r2, &c1, &c2));
  // The range counts places in the list, not sheet columns: two listed columns give 0 to 1,
  // although the second is column 2.
  ASSERT_EQ(c2, 1);
  // Bold from "c0" stays on through both empty rows and is switched off only in front of "a3".
  EXPECT_EQ(SsWsText(ss, r1, r2, c1, c2),
            "<AL0><FNHelv><PT100>\ta0<FW700>\tc0\r\n\r\n\t\t\r\n\r\n\t\t\r\n\r\n<FW-1>\ta3\tc3\r\n\r\n");
  const std::string font = "<:f200, Helv,0,0,0>";
  const std::string empty = "<+@><:I0,0,0,0><:R>" + font + "<:f>\r\n\r\n";
  // Column B takes no room in the ruler: A ends at 180 + 270 = 450, so C's right stop is 450 + 180
  // + 270 = 900.
  EXPECT_EQ(SsAmiText(ss, r1, r2, c1, c2, SSAMI_AMI),
            "\x01sz<+@><:I0,0,0,0><:R1,2,1,180,3,900,>" + font + "\ta0<+!>\tc0<-!><:f>\r\n\r\n" + empty + empty +
                "<+@><:I0,0,0,0><:R1,2,1,180,1,630,>" + font + "\ta3\tc3<:f>\r\n\r\n\r\n>\r\n>\r\n");
}

}  // namespace
