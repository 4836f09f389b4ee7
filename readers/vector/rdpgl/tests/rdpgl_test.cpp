// rdpgl through its routine table: the items each command sends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <fileid.h>

#include "bytebuilder.h"
#include "rdpgl.h"
#include "reader_driver.h"
#include "spotcheck.h"
#include "test_env.h"
#include "vector_log.h"

namespace {

// Each test writes a small plot to a temporary file, runs the reader over it through the routine
// table and compares the recorded items, joined as text, with an expected string. Header stops
// after the section and shows the plot's box, while Read drops those items and records what the
// reads send. Body goes through Read and cuts off the fixed items of the first read and the
// closing break, so a case shows just what its commands caused. The last tests cover input that
// ends too early, lists and labels too long for the buffers, and reads replayed from their spots.
const std::string kPreamble = "SOVA_BKMODE 1 | SOVA_FONT 0 400 \"\" | ";

// A PE number: sign in the lowest bit, base-64 digits least significant first, the last one
// from the terminating range.
std::string Enc(int n) {
  // The doubled magnitude leaves bit 0 free for the sign: -30 becomes 61 and goes out as the one
  // character 252. 100 becomes 200, which is digit 8 (character 71) and then a last digit 3
  // (character 194).
  unsigned v = unsigned(std::abs(n)) * 2 + (n < 0);
  std::string s;
  while (v >= 64) s += char(63 + v % 64), v /= 64;
  // Here v is below 64, so the last character lies in 191 to 254, while the digits before it lie
  // in 63 to 126. That gap is how the reader finds the end of a number. Zero still gives one
  // character, 191.
  return s + char(191 + v);
}

class RdPglTest : public ::testing::Test {
 protected:
  // Every plot gets the same file name, so a test cannot keep two different plots on disk at once
  // through this helper.
  std::string Write(const std::string& plot) { return ByteBuilder().Str(plot).WriteFile(dir_.path(), "A.PGL"); }
  std::string Read(const std::string& plot) {
    ReaderDriver d(VWGETRTNS);
    // EXPECT and not ASSERT, because gtest's ASSERT macros work only in functions that return
    // void. A failed open is therefore reported, but the calls below still run.
    EXPECT_EQ(d.Open(Write(plot), FIID_HPGL), VWERR_OK);
    d.Section();
    // Drops what opening and the section recorded, so the log starts with the first read, as
    // Body's check of the preamble needs.
    d.Rec().Clear();
    EXPECT_GT(d.ReadToEnd(), 0);
    return VectorLogJoined(d.Rec(), " | ");
  }
  // The items between the first read's preamble and the end break.
  std::string Body(const std::string& plot) {
    std::string all = Read(plot);
    const std::string tail = " | BREAK EOF";
    // The preamble ends with the separator that the tail starts with. When a plot sends nothing
    // the two share it, and the length computed in the last line would drop below zero and wrap,
    // so this case is answered first.
    if (all == kPreamble + "BREAK EOF") return "";
    EXPECT_EQ(all.substr(0, kPreamble.size()), kPreamble);
    EXPECT_EQ(all.substr(all.size() - tail.size()), tail);
    return all.substr(kPreamble.size(), all.size() - kPreamble.size() - tail.size());
  }
  // Nothing is read and nothing cleared, so the log holds just what opening and the section sent.
  std::string Header(const std::string& plot) {
    ReaderDriver d(VWGETRTNS);
    EXPECT_EQ(d.Open(Write(plot), FIID_HPGL), VWERR_OK);
    d.Section();
    return d.Rec().Joined(" | ");
  }
  // gtest builds a new fixture for each test, so each has its own directory.
  ScopedTempDir dir_;
};

TEST_F(RdPglTest, OpenAndSection) {
  ReaderDriver d(VWGETRTNS);
  // The same plot is refused when it is offered under another file type.
  EXPECT_EQ(d.Open(Write("IN;"), FIID_AMIDRAW), VWERR_NOTMINE);
  ReaderDriver r(VWGETRTNS);
  ASSERT_EQ(r.Open(Write("IN;"), FIID_HPGL), VWERR_OK);
  EXPECT_EQ(r.OpenInfo().kind, VWKIND_VECTOR);
  EXPECT_EQ(r.OpenInfo().charset, VWCHARSET_ANSI);
  EXPECT_STREQ(r.OpenInfo().name, "HP Plotter Graphic Language");
  // Box 0, 10500, 10500, 0 at 1016 per inch, RGB and y upward, white.
  EXPECT_EQ(Header("IN;"), "SECTIONTYPE 6 | VECTORHEADER 14000000042904290000F803F8030500FFFFFF00");
  // The box from an IP at the start, from two PS numbers; IP past 100 bytes does not count.
  EXPECT_EQ(Header("IN;IP0,0,16000,10000;"), "SECTIONTYPE 6 | VECTORHEADER 140000001027803E0000F803F8030500FFFFFF00");
  // Numbers are stored low byte first. The first PS number is the extent along x and becomes the
  // right edge, 401F for 8000; the second becomes the top, 7017 for 6000.
  EXPECT_EQ(Header("IN;PS8000,6000;"), "SECTIONTYPE 6 | VECTORHEADER 140000007017401F0000F803F8030500FFFFFF00");
  EXPECT_EQ(Header(std::string(120, ' ') + "IP0,0,16000,10000;"), Header("IN;"));
}

// The shift is the smallest that brings the largest magnitude into a signed 16-bit number: 40000
// needs one halving, and 300000 needs 16, since 300000 / 8 = 37500 is still too large. The
// measuring pass runs before anything is sent, so moves ahead of the large number are divided as
// well.
TEST_F(RdPglTest, CoordinatesPast16BitsAreScaledForTheWholePlot) {
  // Halved: the box, and every coordinate however far into the file.
  EXPECT_EQ(Header("IN;IP0,0,40000,30000;"), "SECTIONTYPE 6 | VECTORHEADER 14000000983A204E0000F803F8030500FFFFFF00");
  // The first move and the identity transform come from IP; the PU gives just the last move.
  EXPECT_EQ(Body("IN;IP0,0,40000,30000;PU40000,30000;"),
            "SOVO_MOVETO 0,0 | SOVA_TRANSFORM 1 [01 ref 0,0] | SOVO_MOVETO 20000,15000 | BREAK VECTORGROUP");
  // A coordinate of 300000 far into the plot divides everything by 16.
  EXPECT_EQ(Body("PU1600,160;" + std::string(500, ' ') + "PU300000,0;"),
            "SOVO_MOVETO 100,10 | BREAK VECTORGROUP | SOVO_MOVETO 18750,0 | BREAK VECTORGROUP");
}

TEST_F(RdPglTest, Commands) {
  // Some expected numbers are derived. Labels advance 110 per character at the default size, so
  // "Hello" moves 550. With CR0,100,0,100,50,50 the colour 50,100,20 gives red 7F (half of 255),
  // green FF, and blue 0 because its range is empty. COLORREF keeps red in the low byte, hence
  // 0x0000FF7F.
  const struct {
    const char* name;
    // Encoded cases are put together at run time. After ">" with 2 fraction bits values are
    // divided by 4, so 400 becomes 100. In seven-bit mode digits are base 32 and the last starts
    // at 95: 4 + 1 * 32 = 36, halved to drop the sign bit, is 18.
    std::string plot;
    // Angles are in tenths of a degree, so 45.5 is 455. User scaling leaves the coordinates alone
    // and sends a transform: 10000 user units on 8128 plotter units give 8128/10000. The box stays
    // the one from the first IP, so a later IP 100 units wide is stretched onto it by 8128/100.
    std::string items;
  } cases[] = {
      {"pen up, pen down", "PU100,100;PD200,100,200,200;",
       "SOVO_MOVETO 100,100 | BREAK VECTORGROUP | SOVO_BEGINPOINTS 7 | SOVO_POINTS 200,100 200,200 | SOVO_ENDPOINTS | "
       "BREAK VECTORGROUP"},
      {"PA after PD; PD alone sends nothing", "PA10,10;PD;PA20,20 30,30;PU;PA40,40,50,50;",
       "SOVO_MOVETO 10,10 | BREAK VECTORGROUP | SOVO_BEGINPOINTS 7 | SOVO_POINTS 20,20 30,30 | SOVO_ENDPOINTS | "
       "BREAK VECTORGROUP | SOVO_MOVETO 50,50 | BREAK VECTORGROUP"},
      {"relative moves add up", "PR10,10,5,-20;PA1,1;",
       "SOVA_POINTRELATIVE 1 | SOVO_MOVETO 15,-10 | BREAK VECTORGROUP | SOVA_POINTRELATIVE 0 | SOVO_MOVETO 1,1 | "
       "BREAK VECTORGROUP"},
      {"pens", "SP2;SP12;SP;SP8;",
       "SOVA_PEN 0 10,10 0x000000FF | SOVA_PEN 0 10,10 0x00000000 | SOVA_PEN 0 10,10 0x00FFFFFF | "
       "SOVA_PEN 0 10,10 0x00808080"},
      {"pens past the nine of the default table", "NP16;SP12;PC12,255,128,0;PC200,1,1,1;SP200;",
       "SOVA_PEN 0 10,10 0x00000000 | SOVA_PEN 0 10,10 0x000080FF | SOVA_PEN 0 10,10 0x00000000"},
      {"colour ranges, an empty one included", "SP3;CR0,100,0,100,50,50;PC3,50,100,20;",
       "SOVA_PEN 0 10,10 0x0000FF00 | SOVA_PEN 0 10,10 0x0000FF7F"},
      {"pen width", "PW3;PW;PW1.5,2;", "SOVA_PEN 0 3,3 0x00000000 | SOVA_PEN 0 10,10 0x00000000 | SOVA_PEN 0 1,1 0x000000FF"},
      {"line types", "LT2;LT;LT99;LT7,4;LT0;LT-4;",
       "SOVA_PEN 1 10,10 0x00000000 | SOVA_PEN 0 10,10 0x00000000 | SOVA_PEN 1 10,10 0x00000000 | "
       "SOVA_PEN 4 10,10 0x00000000 | SOVA_PEN 2 10,10 0x00000000 | SOVA_PEN 3 10,10 0x00000000"},
      {"fill types", "FT3,4,45;FT3,4,90;FT4,4,0;FT4,4,30;FT10;FT1;FT;",
       "SOVA_BRUSH 2 0x00000000 2 | SOVA_BRUSH 2 0x00000000 1 | SOVA_BRUSH 2 0x00000000 4 | "
       "SOVA_BRUSH 2 0x00000000 5 | SOVA_BRUSH 2 0x00000000 4 | SOVA_BRUSH 0 0x00000000 4"},
      {"label with its terminator", "LBHello\x03PA1,1;",
       "SOVO_TEXTHERE 8 \"Hello\" | SOVA_POINTRELATIVE 1 | SOVO_MOVETO 550,0 | SOVA_POINTRELATIVE 0 | "
       "BREAK VECTORGROUP | SOVO_MOVETO 1,1 | BREAK VECTORGROUP"},
      {"own terminator and label origin", "DT#;LO5;PR;LBab#",
       "SOVA_POINTRELATIVE 1 | SOVO_TEXTHERE 14 \"ab\" | SOVO_MOVETO 220,0 | BREAK VECTORGROUP"},
      {"a label runs to the end of the file", "LBno end", "SOVO_TEXTHERE 8 \"no end\" | SOVA_POINTRELATIVE 1 | "
       "SOVO_MOVETO 660,0 | SOVA_POINTRELATIVE 0 | BREAK VECTORGROUP"},
      {"character plot: one line down", "SI0.2,0.3;CP;PR;CP2,1;",
       "SOVA_FONT 119 400 \"\" | SOVA_POINTRELATIVE 1 | SOVO_MOVETO 0,-119 | SOVA_POINTRELATIVE 0 | "
       "SOVA_POINTRELATIVE 1 | SOVO_MOVETO 158,119"},
      {"font sizes and directions", "SR1,2;DI1,0;DR0,1;DV2;SL0.5;SS;SA;",
       "SOVA_FONT 210 400 \"\" | SOVA_FONT 210 400 esc 900 \"\" | SOVA_FONT 210 400 esc 1800 \"\" | "
       "SOVA_FONT 210 400 italic esc 1800 \"\" | SOVA_FONT 210 400 italic esc 1800 \"\" | SOVA_FONT 0 400 \"\""},
      {"font definition in points", "SD4,12,6,3;AD4,24;SA;",
       "SOVA_FONT 169 550 \"\" | SOVA_FONT 338 400 \"\""},
      {"arcs and circles", "PA100,100;AA50,100,90;AR10,0,-45;AT200,200,300,100;CI25;EW30,0,90;WG30,90,45.5;",
       "SOVO_MOVETO 100,100 | BREAK VECTORGROUP | SOVO_ARCSWEEP 50,100 900 | BREAK VECTORGROUP | "
       "SOVA_POINTRELATIVE 1 | SOVO_ARCSWEEP 10,0 -450 | SOVA_POINTRELATIVE 0 | BREAK VECTORGROUP | "
       "SOVO_ARC3POINTS 200,200 300,100 | BREAK VECTORGROUP | SOVO_ELLIPSEHERE 25 25 | BREAK VECTORGROUP | "
       "SOVA_BRUSH 1 0x00000000 0 | SOVO_PIEHERE 30 30 0 900 | BREAK VECTORGROUP | "
       "SOVA_BRUSH 0 0x00000000 0 | SOVO_PIEHERE 30 30 900 455 | BREAK VECTORGROUP"},
      {"rectangles", "EA10,20;RR5,5;",
       "SOVA_BRUSH 1 0x00000000 0 | SOVO_RECTANGLETO 10,20 | BREAK VECTORGROUP | SOVA_BRUSH 0 0x00000000 0 | "
       "SOVA_POINTRELATIVE 1 | SOVO_RECTANGLETO 5,5 | SOVA_POINTRELATIVE 0 | BREAK VECTORGROUP"},
      {"polygon mode is a path", "PA0,0;PM0;PD100,0,100,100;PM1;PU;PA50,50;PD;PA60,60;PM2;PU;EP;FT3;FP;",
       "SOVO_MOVETO 0,0 | BREAK VECTORGROUP | SOVO_BEGINPATH 12 0 | SOVO_BEGINPOINTS 7 | SOVO_POINTS 100,0 100,100 | "
       "SOVO_ENDPOINTS | BREAK VECTORGROUP | SOVO_CLOSEFIGURE | SOVO_MOVETO 50,50 | BREAK VECTORGROUP | "
       "SOVO_BEGINPOINTS 7 | SOVO_POINTS 60,60 | SOVO_ENDPOINTS | BREAK VECTORGROUP | SOVO_CLOSEFIGURE | SOVO_ENDPATH | "
       "BREAK VECTORGROUP | SOVO_DRAWPATH 1 | BREAK VECTORGROUP | SOVA_BRUSH 2 0x00000000 0 | "
       "SOVA_BRUSH 2 0x00000000 0 | SOVO_DRAWPATH 2 | BREAK VECTORGROUP"},
      {"a subpolygon left with the pen up stays open", "PA0,0;PM0;PD100,0,100,100;PU;PM2;EP;",
       "SOVO_MOVETO 0,0 | BREAK VECTORGROUP | SOVO_BEGINPATH 12 0 | SOVO_BEGINPOINTS 7 | SOVO_POINTS 100,0 100,100 | "
       "SOVO_ENDPOINTS | BREAK VECTORGROUP | SOVO_ENDPATH | BREAK VECTORGROUP | SOVO_DRAWPATH 1 | BREAK VECTORGROUP"},
      {"EP and FP without a polygon", "EP;FP;", "SOVA_BRUSH 0 0x00000000 0"},
      {"encoded polyline", "PE<=" + Enc(100) + Enc(200) + Enc(50) + Enc(-30) + Enc(-5) + Enc(7) + "<" + Enc(1) + Enc(1) + ";",
       "SOVO_MOVETO 100,200 | SOVA_POINTRELATIVE 1 | SOVO_BEGINPOINTS 7 | SOVO_POINTS 50,-30 -5,7 | SOVO_ENDPOINTS | "
       "SOVO_MOVETO 1,1 | SOVA_POINTRELATIVE 0 | BREAK VECTORGROUP"},
      {"encoded polyline: pen, fraction bits, seven-bit mode, absolute point",
       "PE:" + Enc(2) + ">" + Enc(2) + Enc(400) + Enc(-400) + "=" + Enc(40) + Enc(40) + ";PE7" + std::string(1, char(95 + 20)) +
           std::string(1, char(63 + 4)) + std::string(1, char(95 + 1)) + ";",
       "SOVA_PEN 0 10,10 0x000000FF | SOVA_POINTRELATIVE 1 | SOVO_BEGINPOINTS 7 | SOVO_POINTS 100,-100 | SOVO_ENDPOINTS | "
       "SOVA_POINTRELATIVE 0 | SOVO_BEGINPOINTS 7 | SOVO_POINTS 10,10 | SOVO_ENDPOINTS | BREAK VECTORGROUP | "
       "SOVA_POINTRELATIVE 1 | SOVO_BEGINPOINTS 7 | SOVO_POINTS 10,18 | SOVO_ENDPOINTS | SOVA_POINTRELATIVE 0 | "
       "BREAK VECTORGROUP"},
      {"scaling", "IN;IP0,0,8128,8128;SC0,10000,0,10000;PA2000,2000;SC;IP100,100,200,200;",
       "SOVO_MOVETO 0,0 | SOVA_TRANSFORM 1 [01 ref 0,0] | "
       "SOVA_TRANSFORM 2 [01 ref 0,0] [3C ref 0,0 dx 0 dy 0 xx 8128/10000 yy 8128/10000] | SOVO_MOVETO 2000,2000 | "
       "BREAK VECTORGROUP | SOVA_TRANSFORM 1 [01 ref 0,0] | SOVA_TRANSFORM 2 [01 ref 0,0] [30 ref 0,0 xx 8128/100 yy 8128/100]"},
      {"rotation and window", "RO90;IW0,0,500,400;IW;",
       "SOVA_TRANSFORM 1 [0E ref 0,0 rot 900 dx 10500 dy 0] | SOVO_BEGINPATH 12 0 | SOVO_RECTANGLE 0,400,500,0 | "
       "SOVO_ENDPATH | SOVA_CLIPMODE 1 | BREAK VECTORGROUP | SOVA_CLIPMODE 0"},
      {"skipped commands and strings", "ZZ1,2,3;BP1,\"PA9,9;\",2,1;MG\"PA8,8;\";SM*;\x1b%0BDF;OI;PA5,5;",
       "SOVO_MOVETO 5,5 | BREAK VECTORGROUP"},
      {"commands without separators", "DI0,1DI1,0PU7,8", "SOVO_MOVETO 7,8 | BREAK VECTORGROUP"},
  };
  // Each case gets its own reader, so no pen, font or mode carries over from the case before.
  for (const auto& c : cases) EXPECT_EQ(Body(c.plot), c.items) << c.name;
}

// 20,000,000 / 512 = 39062 is still past 16 bits, so the divisor is 1024 and x becomes 19531.
TEST_F(RdPglTest, HugeNumbersAreCut) {
  // Numbers past 20,000,000 count as that much (an odd encoded value is negative); the plot
  // is divided by 1024 to fit.
  EXPECT_EQ(Body("PU20000000,0;PU99999999999999,1;"), "SOVO_MOVETO 19531,0 | BREAK VECTORGROUP | SOVO_MOVETO 19531,0 | BREAK VECTORGROUP");
  // Thirteen digits of 63 make 78 one-bits, more than a 64-bit integer holds. Division rounds
  // down, not towards zero: -19531.25 becomes -19532, while the positive value above gives 19531.
  EXPECT_EQ(Body("PU1000,0;PE" + std::string(12, char(126)) + char(254) + Enc(0) + ";"),
            "SOVO_MOVETO 0,0 | BREAK VECTORGROUP | SOVA_POINTRELATIVE 1 | SOVO_BEGINPOINTS 7 | SOVO_POINTS -19532,0 | "
            "SOVO_ENDPOINTS | SOVA_POINTRELATIVE 0 | BREAK VECTORGROUP");
}

TEST_F(RdPglTest, StringsAndSkipsStopAtTheEndOfTheFile) {
  for (const char* plot : {"MG\"never closed", "BP1,\"never closed", "\x1b%never", "DT", "LB", "SM", "PE<=??", "PE:"}) {
    SCOPED_TRACE(plot);
    // The items are not compared; the test asks that the reader opens the plot and gets to its
    // end.
    Read(plot);
  }
}

TEST_F(RdPglTest, LongListsAndLabelsAreCut) {
  std::string plot = "PD";
  std::string p1 = "SOVO_POINTS", p2 = "SOVO_POINTS", p3 = "SOVO_POINTS";
  for (int i = 0; i < 300; ++i) {
    plot += std::to_string(i) + "," + std::to_string(i % 7) + ",";
    (i < 128 ? p1 : i < 256 ? p2 : p3) += " " + std::to_string(i) + "," + std::to_string(i % 7);
  }
  // 300 points fill the buffer of 128 twice and leave 44. The list is opened once and closed once,
  // so it stays open across the group breaks, and a read that starts at such a break has to carry
  // on with it.
  EXPECT_EQ(Body(plot + ";"), "SOVO_BEGINPOINTS 7 | " + p1 + " | BREAK VECTORGROUP | " + p2 + " | BREAK VECTORGROUP | " +
                                  p3 + " | SOVO_ENDPOINTS | BREAK VECTORGROUP");
  std::string text(2000, 'L');
  // 508 characters are kept and the rest is skipped up to the terminator, since PA1,1 still takes
  // effect. At 110 each, even the kept part would advance 55880, so the move is held at 32767.
  EXPECT_EQ(Body("LB" + text + "\x03PA1,1;"),
            "SOVO_TEXTHERE 8 \"" + text.substr(0, 508) + "\" | SOVA_POINTRELATIVE 1 | SOVO_MOVETO 32767,0 | "
            "SOVA_POINTRELATIVE 0 | BREAK VECTORGROUP | SOVO_MOVETO 1,1 | BREAK VECTORGROUP");
}

TEST_F(RdPglTest, EveryReadResumesFromItsSpot) {
  std::string plot = "IN;IP0,0,9000,9000;SC0,100,0,100;";
  for (int i = 0; i < 40; ++i) {
    const std::string n = std::to_string(i);
    // Pens repeat after 9 rounds and line types after 8, so no pair of them comes back within the
    // 40 rounds.
    plot += "SP" + std::to_string(i % 9) + ";LT" + std::to_string(i % 8) + ";PR" + n + ",1;PD" + n + ",2," + n + ",3;PU;";
    plot += "PA" + n + "," + n + ";SI0." + n + ",0.2;DT" + char('a' + i % 3) + ";LBlabel" + n + char('a' + i % 3);
    plot += "PM0;PD1,1,2,2;PM2;FP;PE<" + Enc(i) + Enc(-i) + Enc(3) + Enc(4) + "=" + Enc(i) + Enc(i) + ";";
  }
  const std::string path = Write(plot);
  for (size_t breaks : {1, 2, 5}) {
    size_t passes = 0;
    EXPECT_EQ(ReplayDifferenceOf(VWGETRTNS, path, FIID_HPGL, breaks, &passes), "") << breaks;
    // A replay of one or two reads would prove little, so the plot must have taken more than ten.
    EXPECT_GT(passes, 10u);
  }
}

}  // namespace
