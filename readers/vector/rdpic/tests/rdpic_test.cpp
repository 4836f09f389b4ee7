// rdpic through its routine table: the items each opcode sends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fileid.h>

#include "picbuilder.h"
#include "rdpic.h"
#include "reader_driver.h"
#include "spotcheck.h"
#include "test_env.h"
#include "vector_log.h"

namespace {

// Builds small pictures byte by byte, runs them through the reader and compares the log of the
// items sent with an expected string. Read opens the file, declares the section and reads to the
// end; Body cuts off the attributes at the start and the break at the end, so a case lists its own
// items alone. Further tests cover cut operands, input longer than the buffers and resumed reads.
// The string here is the fresh drawing state a first read sends before its first opcode.
const char* const kPreamble = "SOVA_BKMODE 1 | SOVA_PEN 0 1,1 0x00000000 | SOVA_FONT 0 400 \"\" | SOVA_BRUSH 0 0x00000000 0";

class RdPicTest : public ::testing::Test {
 protected:
  // Every line of a whole read, joined with " | ".
  std::string Read(const PicBuilder& pic) {
    ReaderDriver d(VWGETRTNS);
    EXPECT_EQ(d.Open(pic.Bytes().WriteFile(dir_.path(), "A.PIC"), FIID_LOTUSPIC), VWERR_OK);
    d.Section();
    // Section has logged the section type and header by now; clearing them leaves the items of the
    // read alone.
    d.Rec().Clear();
    EXPECT_GT(d.ReadToEnd(), 0);
    return VectorLogJoined(d.Rec(), " | ");
  }
  // What the picture draws between the preamble and the end break.
  std::string Body(const PicBuilder& pic) {
    std::string all = Read(pic);
    const std::string head = std::string(kPreamble) + " | ", tail = " | BREAK EOF";
    EXPECT_EQ(all.substr(0, head.size()), head);
    EXPECT_GE(all.size(), head.size() + tail.size());
    // The EXPECT above does not stop the test, so this return keeps the unsigned subtractions
    // below from wrapping.
    if (all.size() < head.size() + tail.size()) return all;
    EXPECT_EQ(all.substr(all.size() - tail.size()), tail);
    return all.substr(head.size(), all.size() - head.size() - tail.size());
  }
  ScopedTempDir dir_;
};

TEST_F(RdPicTest, OpenAndSection) {
  ReaderDriver d(VWGETRTNS);
  const std::string path = PicBuilder().End().Bytes().WriteFile(dir_.path(), "A.PIC");
  EXPECT_EQ(d.Open(path, FIID_AMIDRAW), VWERR_NOTMINE);
  ReaderDriver r(VWGETRTNS);
  ASSERT_EQ(r.Open(path, FIID_LOTUSPIC), VWERR_OK);
  EXPECT_EQ(r.OpenInfo().kind, VWKIND_BITMAP);
  EXPECT_EQ(r.OpenInfo().charset, VWCHARSET_PC);
  EXPECT_STREQ(r.OpenInfo().name, "Lotus PIC");
  // In the expected dump each field is low byte first: 1400 is 20, 0709 is 2311 (0x0907), 800C is
  // 3200 (0x0C80) and 5802 is 600 (0x0258).
  r.Section();
  // size 20; box 0, 2311, 3200, 0; 600 per inch; RGB and y upward; white.
  EXPECT_EQ(r.Rec().Joined(" | "), "SECTIONTYPE 6 | VECTORHEADER 140000000709800C0000580258020500FFFFFF00");
}

TEST_F(RdPicTest, AnUnknownFirstOpcodeIsAnEmptyPicture) {
  // Body cannot take an empty picture: its head and tail each bring a separator, and here only one
  // stands between them. The second picture adds no opcode, so the end of the file must give the
  // same result.
  EXPECT_EQ(Read(PicBuilder().End()), std::string(kPreamble) + " | BREAK EOF");
  EXPECT_EQ(Read(PicBuilder()), std::string(kPreamble) + " | BREAK EOF");
}

TEST_F(RdPicTest, Opcodes) {
  const struct {
    const char* name;
    PicBuilder pic;
    const char* items;
  } cases[] = {
      {"line from the current point", PicBuilder().Move(100, 200).Line(300, 250).Line(0, 0).End(),
       "SOVO_LINE 100,200 300,250 | BREAK VECTORGROUP | SOVO_LINE 300,250 0,0 | BREAK VECTORGROUP"},
      {"colour 4", PicBuilder().Colour(4).End(), "SOVA_PEN 0 1,1 0x000000AA | SOVA_BRUSH 0 0x000000AA 0"},
      {"colour 15", PicBuilder().Colour(15).End(), "SOVA_PEN 0 1,1 0x00FFFFFF | SOVA_BRUSH 0 0x00FFFFFF 0"},
      {"skipped byte", PicBuilder().Skip(0xA2).Move(1, 2).Line(3, 4).End(), "SOVO_LINE 1,2 3,4 | BREAK VECTORGROUP"},
      {"polygon", PicBuilder().Polygon({{0, 0}, {100, 0}, {50, 80}}).End(),
       "SOVA_POLYFILLMODE 1 | SOVO_BEGINPOINTS 2 | SOVO_POINTS 0,0 100,0 50,80 | SOVO_ENDPOINTS | BREAK VECTORGROUP"},
      {"outlined polygon", PicBuilder().Colour(2).Polygon({{0, 0}, {10, 10}}, true).End(),
       "SOVA_PEN 0 1,1 0x0000AA00 | SOVA_BRUSH 0 0x0000AA00 0 | SOVA_PEN 0 1,1 0x00000000 | SOVA_POLYFILLMODE 2 | "
       "SOVO_BEGINPOINTS 2 | SOVO_POINTS 0,0 10,10 | SOVO_ENDPOINTS | BREAK VECTORGROUP | SOVA_PEN 0 1,1 0x0000AA00"},
      {"text at 180 degrees, left bottom, half a character lower", PicBuilder().Move(100, 1000).Text(0x21, "Sales").End(),
       "SOVA_FONT 240 400 esc 1800 \"\" | SOVO_TEXT 100,880 8 \"Sales\" | BREAK VECTORGROUP"},
      {"character size, centred top at 90 degrees", PicBuilder().CharSize(60, 100).Move(5, 5).Text(0x32, "Q").End(),
       "SOVA_FONT 100 400 esc 900 \"\" | SOVO_TEXT 5,5 6 \"Q\" | BREAK VECTORGROUP"},
      {"codes 9 to 15 keep the last alignment", PicBuilder().Text(0x06, "a").Text(0x0C, "b").Text(0x40, "c").End(),
       "SOVA_FONT 240 400 \"\" | SOVO_TEXT 0,0 2 \"a\" | BREAK VECTORGROUP | "
       "SOVA_FONT 240 400 \"\" | SOVO_TEXT 0,0 2 \"b\" | BREAK VECTORGROUP | "
       "SOVA_FONT 240 400 \"\" | SOVO_TEXT 0,-120 14 \"c\" | BREAK VECTORGROUP"},
  };
  // In the 0x21 text the high nibble 2 picks 1800 and the low nibble 1 picks alignment 8 and the
  // lowering: 1000 - 240 / 2 = 880. The number after SOVO_BEGINPOINTS is the polygon type, not a
  // count: it is 2 for three points as well.
  for (const auto& c : cases) EXPECT_EQ(Body(c.pic), c.items) << c.name;
}

TEST_F(RdPicTest, LongListsAndTextsAreCut) {
  // 256 points declared: 128 kept, the rest read and dropped.
  std::vector<std::pair<int16_t, int16_t>> many;
  for (int i = 0; i < 256; ++i) many.push_back({int16_t(i), int16_t(2 * i)});
  // 256 is the most a list can declare, as its count byte stores one less. The line comes out
  // right only if the dropped points were read too, and it starts at 0,0 because a polygon leaves
  // the current point alone.
  std::string body = Body(PicBuilder().Polygon(many).Line(7, 7));
  std::string points = "SOVO_POINTS";
  for (int i = 0; i < 128; ++i) points += " " + std::to_string(i) + "," + std::to_string(2 * i);
  EXPECT_EQ(body, "SOVA_POLYFILLMODE 1 | SOVO_BEGINPOINTS 2 | " + points +
                      " | SOVO_ENDPOINTS | BREAK VECTORGROUP | SOVO_LINE 0,0 7,7 | BREAK VECTORGROUP");

  // A text of 5000 characters keeps its first 512, and the next opcode is read where it lies.
  std::string text(5000, 'x');
  for (size_t i = 0; i < text.size(); ++i) text[i] = char('a' + i % 26);
  body = Body(PicBuilder().Text(0x05, text).Line(1, 1));
  EXPECT_EQ(body, "SOVA_FONT 240 400 \"\" | SOVO_TEXT 0,0 0 \"" + text.substr(0, 512) +
                      "\" | BREAK VECTORGROUP | SOVO_LINE 0,0 1,1 | BREAK VECTORGROUP");
}

TEST_F(RdPicTest, ACutOpcodeEndsThePicture) {
  // Each picture ends inside an opcode's operands: what came before is drawn, then the end.
  PicBuilder line = PicBuilder().Move(1, 2).Line(3, 4);
  const struct {
    const char* name;
    PicBuilder pic;
  } cases[] = {
      {"line", PicBuilder(line).Raw(0xA2).Word(5)},
      {"polygon", PicBuilder(line).Raw(0x30).Raw(3).Word(0).Word(0).Word(9)},
      {"text", PicBuilder(line).Raw(0xA8).Raw(0x21).Raw('a').Raw('b')},
      {"size", PicBuilder(line).Raw(0xAC).Raw(1)},
  };
  // Nothing of the cut opcode may show, not even an attribute: Polygon and Text send only once
  // their last operand is in. The cut list declares four points (3 + 1) and holds one and a half.
  for (const auto& c : cases) EXPECT_EQ(Body(c.pic), "SOVO_LINE 1,2 3,4 | BREAK VECTORGROUP") << c.name;
}

TEST_F(RdPicTest, EveryReadResumesFromItsSpot) {
  PicBuilder pic;
  for (int i = 0; i < 40; ++i) {
    pic.Colour(i % 16).CharSize(int16_t(50 + i), int16_t(100 + i)).Move(int16_t(i), int16_t(2 * i));
    pic.Text(uint8_t(i * 7 % 64), "label " + std::to_string(i)).Line(int16_t(300 - i), int16_t(i));
    if (i % 5 == 0) pic.Polygon({{0, 0}, {int16_t(i), 9}, {9, int16_t(i)}}, i % 2);
  }
  const std::string path = pic.End().Bytes().WriteFile(dir_.path(), "A.PIC");
  for (size_t breaks : {1, 2, 7}) {
    size_t passes = 0;
    EXPECT_EQ(ReplayDifferenceOf(VWGETRTNS, path, FIID_LOTUSPIC, breaks, &passes), "") << breaks;
    // The picture has 88 groups (40 texts, 40 lines, 8 polygons), so even seven to a pass would
    // leave more than ten passes.
    EXPECT_GT(passes, 10u);
  }
}

}  // namespace
