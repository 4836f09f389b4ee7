// rdsdw through its routine table: the items each object sends.
#include <gtest/gtest.h>

#include <string>

#include <fileid.h>

#include "rdsdw.h"
#include "reader_driver.h"
#include "sdwbuilder.h"
#include "spotcheck.h"
#include "test_env.h"
#include "vector_log.h"

namespace {

// Builds small drawings in memory, writes them to a temporary directory and compares what the
// reader sends with log strings written out by hand or generated beside the input. Body is the
// common path: it opens the file with a new reader, drops the section's items, reads to the end
// and strips the fixed start and end of the log. Pen and background state passes from object to
// object, so the cases about it put several objects in one drawing. The last test instead replays
// a longer drawing in separate passes and expects no difference.
class RdSdwTest : public ::testing::Test {
 protected:
  std::string Write(const SdwBuilder& d) { return d.Bytes().WriteFile(dir_.path(), "A.SDW"); }
  // What the drawing sends between the background mode each read starts with and the end break.
  std::string Body(const SdwBuilder& d) {
    ReaderDriver r(VWGETRTNS);
    EXPECT_EQ(r.Open(Write(d), FIID_AMIDRAW), VWERR_OK);
    r.Section();
    // The section's items have to go before the reads, or the log would not begin with the
    // background mode that head is compared with.
    r.Rec().Clear();
    EXPECT_GT(r.ReadToEnd(), 0);
    std::string all;
    // A NUL is spelled out as a backslash and a zero, so a stray one stays visible in the compared
    // text and in a failure message.
    for (char c : VectorLogJoined(r.Rec(), " | ")) c ? all += c : all += "\\0";
    const std::string head = "SOVA_BKMODE 1", tail = "BREAK EOF";
    EXPECT_EQ(all.substr(0, head.size()), head);
    EXPECT_EQ(all.substr(all.size() - tail.size()), tail);
    // An empty drawing has one separator, not two. The cut below would ask for 25 - 13 - 9 - 6 =
    // -3 characters, which wraps to a huge size_t, and the end break would come back as if it were
    // an item.
    if (all == head + " | " + tail) return "";
    // The 3 skips the separator after head and the 6 counts both separators: a body of x
    // characters makes a log of 28 + x, and 28 + x - 13 - 9 - 6 = x.
    return all.substr(head.size() + 3, all.size() - head.size() - tail.size() - 6);
  }
  ScopedTempDir dir_;
};

// The bytes of the two colours all differ, so a wrong byte order or an exchange of outline and
// fill shows: 0x112233 is logged in the pen as 0x00332211, and 0x445566 in a solid brush as
// 0x00665544. Objects 7 and 11 append their points to this body.
SdwBody Filled(uint16_t pattern) { return SdwBody().Rect(0, 0, 50, 40).Fill(2, 0x112233, 0x445566, pattern).Skip(8); }

TEST_F(RdSdwTest, OpenAndSection) {
  ReaderDriver d(VWGETRTNS);
  const std::string path = Write(SdwBuilder(4000, 3000));
  // The file is a good drawing, as the second open shows, so this refusal is about the format id
  // alone.
  EXPECT_EQ(d.Open(path, FIID_LOTUSPIC), VWERR_NOTMINE);
  ReaderDriver r(VWGETRTNS);
  ASSERT_EQ(r.Open(path, FIID_AMIDRAW), VWERR_OK);
  EXPECT_EQ(r.OpenInfo().kind, VWKIND_VECTOR);
  EXPECT_EQ(r.OpenInfo().charset, VWCHARSET_ANSI);
  EXPECT_STREQ(r.OpenInfo().name, "Ami Professional Draw");
  r.Section();
  // size 20; box 0, 0, 4000, 3000; 1440 per inch; RGB; white.
  EXPECT_EQ(r.Rec().Joined(" | "), "SECTIONTYPE 6 | VECTORHEADER 140000000000A00FB80BA005A0050100FFFFFF00");

  const struct {
    const char* name;
    ByteBuilder bytes;
  } bad[] = {
      {"no SM", ByteBuilder().Str("SN").Repeat(0, 30)},
      {"header cut", ByteBuilder().Str("SM").Repeat(0, 17)},
      {"empty", ByteBuilder()},
  };
  for (const auto& c : bad) {
    ReaderDriver b(VWGETRTNS);
    EXPECT_EQ(b.Open(c.bytes.WriteFile(dir_.path(), "B.SDW"), FIID_AMIDRAW), VWERR_BADFILE) << c.name;
  }
}

TEST_F(RdSdwTest, Objects) {
  SdwBody longList = SdwBody().Pen(1, 0, 0, 0, 0).Word(300);
  std::string batches;
  // The expected text is built in step with the input. A new SOVO_POINTS starts at i = 0, 128 and
  // 256, which gives batches of 128, 128 and 44 points inside one begin and end pair.
  for (int i = 0; i < 300; ++i) {
    longList.Point(int16_t(i), int16_t(-i));
    if (i % 128 == 0) batches += i ? " | SOVO_POINTS" : "SOVO_POINTS";
    batches += " " + std::to_string(i) + "," + std::to_string(-i);
  }
  SdwBody round = SdwBody().Rect(0, 0, 90, 60).Fill(1, 0, 0xFFFFFF, 5).Skip(8).Word(9).Word(8);
  std::string curve;
  // Each point carries its slot number in x and again in y, so the log shows directly which slot
  // every sent point came from.
  for (int i = 0; i < 16; ++i) round.Point(int16_t(i), int16_t(100 + i));
  // Slots 0 to 22 with the doubled joins, then slot 0 twice.
  const int order[] = {0, 1, 2, 3, 3, 4, 4, 5, 6, 7, 7, 8, 8, 9, 10, 11, 11, 12, 12, 13, 14, 15, 15, 0, 0};
  // The 25 entries are a start and eight groups of three. A group such as 3, 4, 4 has no point off
  // the line from slot 3 to slot 4, so it is a straight side between two corners; the last group,
  // 15, 0, 0, returns to the start.
  for (int i : order) curve += " " + std::to_string(i) + "," + std::to_string(100 + i);
  SdwBody ellipse = Filled(5);
  std::string ellipsePoints;
  // 13 points are a start and four groups of three, sent in file order without doubling. x is
  // three times y, so swapped coordinates would show.
  for (int i = 0; i < 13; ++i) {
    ellipse.Point(int16_t(i * 3), int16_t(i));
    ellipsePoints += " " + std::to_string(i * 3) + "," + std::to_string(i);
  }

  // The expected log is items followed by more; more holds the generated point lists and is empty
  // elsewhere. In the text case the box is the corner plus width and height: 100 + 500 and 200 +
  // 300 give 600,500. Its pen is 0,0 wide because no earlier object in that drawing set one, while
  // the colour is the text's own.
  const struct {
    const char* name;
    SdwBuilder drawing;
    const char* items;
    std::string more = "";
  } cases[] = {
      {"line", SdwBuilder(100, 100).Object(2, SdwBody().Point(10, 20).Point(300, 400).Pen(3, 2, 255, 0, 0)),
       "SOVA_PEN 2 3,3 0x000000FF | SOVO_LINE 10,20 300,400 | BREAK VECTORGROUP"},
      {"polyline", SdwBuilder(100, 100).Object(4, SdwBody().Pen(1, 0, 0, 0, 255).Word(3).Point(1, 2).Point(3, 4).Point(5, 6)),
       "SOVA_PEN 0 1,1 0x00FF0000 | SOVO_BEGINPOINTS 1 | SOVO_POINTS 1,2 3,4 5,6 | SOVO_ENDPOINTS | BREAK VECTORGROUP"},
      {"polyline of 300 points", SdwBuilder(100, 100).Object(4, longList), "SOVA_PEN 0 1,1 0x00000000 | SOVO_BEGINPOINTS 1 | ",
       batches + " | SOVO_ENDPOINTS | BREAK VECTORGROUP"},
      {"polygon, pen style kept from the last pen",
       SdwBuilder(100, 100).Object(2, SdwBody().Point(0, 0).Point(1, 1).Pen(1, 3, 0, 0, 0))
           .Object(5, SdwBody().Fill(4, 0x0000FF, 0xFF0000, 4).Skip(8).Word(2).Point(7, 8).Point(9, 10)),
       "SOVA_PEN 3 1,1 0x00000000 | SOVO_LINE 0,0 1,1 | BREAK VECTORGROUP | SOVA_PEN 3 4,4 0x00FF0000 | "
       "SOVA_BRUSH 0 0x00404040 0 | SOVO_BEGINPOINTS 2 | SOVO_POINTS 7,8 9,10 | SOVO_ENDPOINTS | BREAK VECTORGROUP"},
      {"small rectangle", SdwBuilder(100, 100).Object(6, Filled(5)),
       "SOVA_PEN 0 2,2 0x00332211 | SOVA_BRUSH 0 0x00665544 0 | SOVO_RECTANGLE 0,0,50,40 | BREAK VECTORGROUP"},
      {"rectangle with its corners in order",
       SdwBuilder(100, 100).Object(7, Filled(5).Point(0, 0).Point(0, 40).Point(50, 40).Point(50, 0)),
       "SOVA_PEN 0 2,2 0x00332211 | SOVA_BRUSH 0 0x00665544 0 | SOVO_RECTANGLE 0,0,50,40 | BREAK VECTORGROUP"},
      {"rotated rectangle", SdwBuilder(100, 100).Object(7, Filled(5).Point(25, 0).Point(0, 20).Point(25, 40).Point(50, 20)),
       "SOVA_PEN 0 2,2 0x00332211 | SOVA_BRUSH 0 0x00665544 0 | SOVO_BEGINPOINTS 2 | SOVO_POINTS 25,0 0,20 25,40 50,20 | "
       "SOVO_ENDPOINTS | BREAK VECTORGROUP"},
      {"rounded rectangle", SdwBuilder(100, 100).Object(8, SdwBody().Rect(0, 0, 90, 60).Fill(1, 0, 0xFFFFFF, 5).Skip(8).Word(9).Word(8)),
       "SOVA_PEN 0 1,1 0x00000000 | SOVA_BRUSH 0 0x00FFFFFF 0 | SOVO_ROUNDRECT 0,0,90,60 9 8 | BREAK VECTORGROUP"},
      {"rounded rectangle as a curve", SdwBuilder(100, 100).Object(9, round),
       "SOVA_PEN 0 1,1 0x00000000 | SOVA_BRUSH 0 0x00FFFFFF 0 | SOVO_BEGINPOINTS 4 | SOVO_POINTS",
       curve + " | SOVO_ENDPOINTS | BREAK VECTORGROUP"},
      {"ellipse", SdwBuilder(100, 100).Object(10, Filled(5)),
       "SOVA_PEN 0 2,2 0x00332211 | SOVA_BRUSH 0 0x00665544 0 | SOVO_ELLIPSE 0,0,50,40 | BREAK VECTORGROUP"},
      {"ellipse as a curve", SdwBuilder(100, 100).Object(11, ellipse, 100),
       "SOVA_PEN 0 2,2 0x00332211 | SOVA_BRUSH 0 0x00665544 0 | SOVO_BEGINPOINTS 4 | SOVO_POINTS",
       ellipsePoints + " | SOVO_ENDPOINTS | BREAK VECTORGROUP"},
      {"arc", SdwBuilder(100, 100).Object(12, SdwBody().Rect(0, 0, 80, 80).Point(80, 40).Point(0, 40).Raw(2).Raw(0).Colour(0x00FF00)),
       "SOVA_PEN 0 2,2 0x0000FF00 | SOVO_ARC 0,0,80,80 80,40 0,40 | BREAK VECTORGROUP"},
      {"arc as a curve",
       SdwBuilder(100, 100).Object(12, SdwBody().Rect(0, 0, 80, 80).Point(80, 40).Point(0, 40).Raw(2).Raw(0).Colour(0x00FF00)
                                           .Raw(0).Point(1, 1).Point(2, 2).Point(3, 3).Point(4, 4)),
       "SOVA_PEN 0 2,2 0x0000FF00 | SOVO_BEGINPOINTS 3 | SOVO_POINTS 1,1 2,2 3,3 4,4 | SOVO_ENDPOINTS | BREAK VECTORGROUP"},
      {"text", SdwBuilder(100, 100).Object(13, SdwBody().Point(100, 200).Word(500).Word(300).Text("Arial", 0x22, -240)
                                            .Colour(0x0000FF).Word(3).Word(0).Word(900).Word(12).CStr("Hello")),
       "SOVA_PEN 0 0,0 0x00FF0000 | SOVA_FONT -240 700 italic esc 2700 \"Arial\" | SOVA_TEXTCHAREXTRA 12 | "
       "SOVO_DRAWTEXT 100,200,600,500 256 \"Hello\" | BREAK VECTORGROUP"},
      {"group start, a skipped type, then a line",
       SdwBuilder(100, 100).Object(14).Object(17).Object(30).Object(3, SdwBody().Point(1, 2).Point(3, 4).Pen(1, 0, 0, 0, 0)),
       "SOVA_PEN 0 1,1 0x00000000 | SOVO_LINE 1,2 3,4 | BREAK VECTORGROUP"},
      {"end offset 22 is an empty drawing", SdwBuilder(100, 100).Object(2, SdwBody().Point(1, 2).Point(3, 4).Pen(1, 0, 0, 0, 0)).EndAt(22), ""},
      {"type 255 ends the drawing", SdwBuilder(100, 100).Object(255).Object(2, SdwBody().Point(1, 2).Point(3, 4).Pen(1, 0, 0, 0, 0)), ""},
      {"an object size below its header ends the drawing",
       SdwBuilder(100, 100).Object(2, SdwBody().Point(1, 2).Point(3, 4).Pen(1, 0, 0, 0, 0), 0).EndAt(1000), ""},
      {"a cut object ends the drawing",
       SdwBuilder(100, 100).Object(2, SdwBody().Point(1, 2).Point(3, 4).Pen(1, 0, 0, 0, 0)).Raw(2).Raw(0).Raw(40).EndAt(1000),
       "SOVA_PEN 0 1,1 0x00000000 | SOVO_LINE 1,2 3,4 | BREAK VECTORGROUP"},
  };
  // Body opens a new reader for each case, so no pen or background mode carries over and the order
  // of the table does not matter.
  for (const auto& c : cases) EXPECT_EQ(Body(c.drawing), std::string(c.items) + c.more) << c.name;
}

TEST_F(RdSdwTest, FillPatterns) {
  // Patterns 0 and 12 give a hollow brush, 1 to 4 a fixed grey whatever the fill colour, and 5 a
  // solid brush in the fill colour. The hatched ones number their hatch from 6: pattern 8 gives
  // hatch 2 and pattern 11 gives hatch 5.
  const struct {
    uint16_t pattern;
    const char* items;
  } cases[] = {
      {0, "SOVA_BRUSH 1 0x00665544 0"},       {1, "SOVA_BRUSH 0 0x00C0C0C0 0"},
      {2, "SOVA_BRUSH 0 0x00C0C0C0 0"},       {3, "SOVA_BRUSH 0 0x00808080 0"},
      {4, "SOVA_BRUSH 0 0x00404040 0"},       {5, "SOVA_BRUSH 0 0x00665544 0"},
      {6, "SOVA_BKMODE 2 | SOVA_BRUSH 2 0x00665544 0"}, {8, "SOVA_BKMODE 2 | SOVA_BRUSH 2 0x00665544 2"},
      {11, "SOVA_BKMODE 2 | SOVA_BRUSH 2 0x00665544 5"}, {12, "SOVA_BRUSH 1 0x00665544 0"},
  };
  // Here each pattern is alone in its drawing, so a hatched one has to send mode 2 before its
  // brush. In the drawing after the loop the second hatched rectangle sends no mode, since 2 still
  // stands.
  for (const auto& c : cases)
    EXPECT_EQ(Body(SdwBuilder(100, 100).Object(6, Filled(c.pattern))),
              "SOVA_PEN 0 2,2 0x00332211 | " + std::string(c.items) + " | SOVO_RECTANGLE 0,0,50,40 | BREAK VECTORGROUP")
        << c.pattern;
  // Opaque for the hatch, transparent again for a text.
  EXPECT_EQ(Body(SdwBuilder(100, 100).Object(6, Filled(7)).Object(6, Filled(9))
                     .Object(13, SdwBody().Point(0, 0).Word(1).Word(1).Text("", 0, 10).Colour(0).Word(0).Word(0).Word(0).Word(0).CStr("a"))),
            "SOVA_PEN 0 2,2 0x00332211 | SOVA_BKMODE 2 | SOVA_BRUSH 2 0x00665544 1 | SOVO_RECTANGLE 0,0,50,40 | BREAK VECTORGROUP | "
            "SOVA_PEN 0 2,2 0x00332211 | SOVA_BRUSH 2 0x00665544 3 | SOVO_RECTANGLE 0,0,50,40 | BREAK VECTORGROUP | "
            "SOVA_PEN 0 2,2 0x00000000 | SOVA_FONT 10 400 esc 3600 \"\" | SOVA_TEXTCHAREXTRA 0 | SOVA_BKMODE 1 | "
            "SOVO_DRAWTEXT 0,0,1,1 256 \"a\" | BREAK VECTORGROUP");
}

TEST_F(RdSdwTest, LongTextsAreCut) {
  // Far longer than RDSDW_MAXTEXT (512); the text sent is expected to stop at 511 characters.
  std::string text(3000, 'q');
  std::string body = Body(SdwBuilder(100, 100)
                              .Object(13, SdwBody().Point(0, 0).Word(1).Word(1).Text("", 0, 10).Colour(0).Word(0).Word(0)
                                              .Word(0).Word(0).CStr(text))
                              .Object(2, SdwBody().Point(1, 2).Point(3, 4).Pen(1, 0, 0, 0, 0)));
  // The line has to follow the cut text intact: reading goes on at the next object's start, not at
  // the first character left out.
  EXPECT_NE(body.find("SOVO_DRAWTEXT 0,0,1,1 256 \"" + text.substr(0, 511) + "\" | BREAK VECTORGROUP | "
                      "SOVA_PEN 0 1,1 0x00000000 | SOVO_LINE 1,2 3,4 | BREAK VECTORGROUP"),
            std::string::npos);
}

TEST_F(RdSdwTest, EveryReadResumesFromItsSpot) {
  SdwBuilder d(3000, 3000);
  // The remainders 4, 5 and 13 keep style, width and pattern out of step with each other, and 30
  // rounds reach all the patterns from 0 to 12. State lost between two passes is therefore likely
  // to change an item.
  for (int i = 0; i < 30; ++i) {
    d.Object(2, SdwBody().Point(int16_t(i), 0).Point(0, int16_t(i)).Pen(uint8_t(i % 4), uint8_t(i % 5), uint8_t(i), 0, 0));
    d.Object(6, Filled(uint16_t(i % 13)));
    d.Object(13, SdwBody().Point(0, 0).Word(1).Word(1).Text("Times", 0, int16_t(i)).Colour(uint32_t(i)).Word(uint16_t(i)).Word(0)
                     .Word(0).Word(0).CStr("t" + std::to_string(i)));
    if (i % 7 == 0) d.Object(14);
  }
  const std::string path = Write(d);
  for (size_t breaks : {1, 3}) {
    size_t passes = 0;
    EXPECT_EQ(ReplayDifferenceOf(VWGETRTNS, path, FIID_AMIDRAW, breaks, &passes), "") << breaks;
    // Without this the comparison could hold merely because the drawing was read in a few long
    // passes.
    EXPECT_GT(passes, 10u);
  }
}

}  // namespace
