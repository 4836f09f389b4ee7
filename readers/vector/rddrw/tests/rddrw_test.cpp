// rddrw through its routine table: the items each record sends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fileid.h>

#include "drwbuilder.h"
#include "rddrw.h"
#include "reader_driver.h"
#include "spotcheck.h"
#include "tempfiles.h"
#include "test_env.h"
#include "vector_log.h"

namespace {

// A new fixture object is made for each test, and with it a new dir_, so tests can share file
// names such as A.DRW.
class RdDrwTest : public ::testing::Test {
 protected:
  // Writes the drawing to A.DRW, opens it, reads the section to its end and joins the logged
  // items. The checks are EXPECT_ because a fatal ASSERT_ can't be used in a function that returns
  // a string; after a failed open it therefore goes on.
  std::string Read(const DrwBuilder& b) {
    ReaderDriver d(VWGETRTNS);
    EXPECT_EQ(d.Open(b.Bytes().WriteFile(dir_.path(), "A.DRW"), FIID_MICROGRAFX), VWERR_OK);
    d.Section();
    EXPECT_GT(d.ReadToEnd(), 0);
    return VectorLogJoined(d.Rec(), " | ");
  }
  ScopedTempDir dir_;
};

// The items a drawing sends after its section set-up and the first SOVA_BKMODE 1.
std::string Items(const std::string& all) {
  const std::string head = "SOVA_BKMODE 1 | ";
  const size_t at = all.find(head);
  return at == std::string::npos ? all : all.substr(at + head.size());
}

TEST_F(RdDrwTest, OpenChecks) {
  ReaderDriver a(VWGETRTNS);
  EXPECT_EQ(a.Open(DrwBuilder().End().Bytes().WriteFile(dir_.path(), "A.DRW"), FIID_HARVARD3CHART), VWERR_NOTMINE);
  ReaderDriver b(VWGETRTNS);
  // The id is the right one here, so it is the start of the file, 1 and 254 before nine zeros,
  // that gives VWERR_BADFILE.
  EXPECT_EQ(b.Open(ByteBuilder().U8(1).U8(254).Repeat(0, 9).WriteFile(dir_.path(), "B.DRW"), FIID_MICROGRAFX), VWERR_BADFILE);
  ReaderDriver c(VWGETRTNS);
  ASSERT_EQ(c.Open(DrwBuilder().End().Bytes().WriteFile(dir_.path(), "C.DRW"), FIID_MICROGRAFX), VWERR_OK);
  EXPECT_STREQ(c.OpenInfo().name, "Micrografx Graphics Format");
  EXPECT_EQ(c.OpenInfo().kind, 6);
}

TEST_F(RdDrwTest, PrescanBoxes) {
  // Type 14: 100, 200, width 50, height 60; type 27 then makes right 110, bottom 220 and stops.
  const struct {
    DrwBuilder file;
    // The header in hex, low byte first. In the first case 6400 C800 9600 0401 are 100, 200, 150
    // and 260: the corner, then the corner plus width 50 and height 60. In the second case the
    // Extent after Size27 leaves no trace. The third shows Background(1, 2, 3) as 010203 near its
    // end.
    const char* header;
  } cases[] = {
      {DrwBuilder().Extent(100, 200, 50, 60).End(), "14006400C80096000401E001E0010100FFFFFF00"},
      {DrwBuilder().Extent(100, 200, 50, 60).Size27(10, 20).Extent(0, 0, 1, 1).End(), "14006400C8006E00DC00E001E0010100FFFFFF00"},
      {DrwBuilder().Background(1, 2, 3).End(), "140000000000FC0EAB13E001E001010001020300"},
      {DrwBuilder(2).Extent(100, 200, 50, 60).End(), "14006400C80096000401E001E0010100FFFFFF00"},
  };
  // The Read after << runs only when the check fails, to put the full log in the message.
  for (const auto& c : cases) EXPECT_NE(Read(c.file).find(std::string("VECTORHEADER ") + c.header), std::string::npos) << Read(c.file);
}

TEST_F(RdDrwTest, RunCodedBodies) {
  // 255 3 0x41: three bytes 0x41, here the face name "AAA"; a count of 0 gives 65,536 copies,
  // which run on into the next record's body.
  DrwBuilder d(2);
  // The length 3 fits both readings: three expanded bytes here, and for DrwBuilder(1) below the
  // bytes 255, 3 and 0x41 as they stand, which is why that name starts with 0xFF 0x03.
  d.Raw({3, 2, 255, 3, 0x41}).End();
  EXPECT_EQ(Items(Read(d)), "SOVA_FONT 0 0 \"AAA\" | BREAK EOF");
  DrwBuilder plain(1);
  plain.Raw({3, 2, 255, 3, 0x41}).End();
  EXPECT_EQ(Items(Read(plain)), std::string("SOVA_FONT 0 0 \"\xFF\x03") + "A\" | BREAK EOF");
  DrwBuilder many(2);
  // A length byte of 255 brings a 16-bit length, here 65,535. The body uses that many of the
  // 65,536 copies and leaves one B. The header {1, 2} is read from the file as it stands, and its
  // one-byte body takes the B that is left. The first name is cut to 31 characters.
  many.Raw({255, 0xFF, 0xFF, 2, 255, 0, 0x42}).Raw({1, 2}).End();
  EXPECT_EQ(Items(Read(many)), "SOVA_FONT 0 0 \"" + std::string(31, 'B') + "\" | SOVA_FONT 0 0 \"B\" | BREAK EOF");
}

TEST_F(RdDrwTest, Objects) {
  // Fill style 0x20 gives brush style 0, 0x05 gives 1, and 0xC3 gives 2 with hatch 3. The colour
  // 255, 0, 0 becomes 0x000000FF, red in the low byte. The scale 30/40 is the box height 30 over
  // 30 plus the delta of 10. A transform sent before a shape is followed by a reset, [01 ref 0,0],
  // after it.
  const struct {
    const char* name;
    DrwObject object;
    const char* items;
  } cases[] = {
      {"rounded rectangle 90 by 60, corner 40: corners of 20", DrwObject(11).Fill(0x20, 255, 0, 0).Words({0, 0, 90, 60, 40}),
       "SOVA_BRUSH 0 0x000000FF 0 | SOVA_PEN 0 0,0 0x00000000 | SOVO_ROUNDRECT 0,0,90,60 20 20 | BREAK VECTORGROUP"},
      {"hollow ellipse, dashed red pen", DrwObject(3).Flags(2).Pen(255, 0, 0).Fill(0x05, 1, 2, 3).Words({0, 0, 9, 9}),
       "SOVA_BRUSH 1 0x00030201 0 | SOVA_PEN 2 0,0 0x000000FF | SOVO_ELLIPSE 0,0,9,9 | BREAK VECTORGROUP"},
      {"hatched pie", DrwObject(9).Fill(0xC3, 0, 0, 0).Words({1, 2, 3, 4, 0, 0, 10, 10}),
       "SOVA_BRUSH 2 0x00000000 3 | SOVA_PEN 0 0,0 0x00000000 | SOVO_PIE 0,0,10,10 1,2 3,4 | BREAK VECTORGROUP"},
      {"line from the first point to the second", DrwObject(6).Words({5, 6, 1, 2}),
       "SOVA_PEN 0 0,0 0x00000000 | SOVO_LINE 1,2 5,6 | BREAK VECTORGROUP"},
      {"y scale only: 30 over 40", DrwObject(10).Box(0, 0, 0, 30).Delta(0, 10).Fill(0x20, 0, 0, 0).Words({0, 0, 5, 5}),
       "SOVA_BRUSH 0 0x00000000 0 | SOVA_PEN 0 0,0 0x00000000 | SOVA_TRANSFORM 1 [20 ref 0,0 yy 30/40] | "
       "SOVO_RECTANGLE 0,0,5,5 | SOVA_TRANSFORM 1 [01 ref 0,0] | BREAK VECTORGROUP"},
      {"rotation first, then the offset", DrwObject(10).Offset(7, 0).Angle(900).Extended(4, 2, 3).Fill(0x20, 0, 0, 0).Words({0, 0, 5, 5}),
       "SOVA_BRUSH 0 0x00000000 0 | SOVA_PEN 0 4,4 0x00000000 | SOVA_TRANSFORM 2 [0E ref 0,0 rot 900 dx 2 dy 3] "
       "[04 ref 0,0 dx 7] | SOVO_RECTANGLE 0,0,5,5 | SOVA_TRANSFORM 1 [01 ref 0,0] | BREAK VECTORGROUP"},
      {"closed spline", DrwObject(15).Fill(0x20, 0, 0, 0).Words({1, 1, 2, 2, 3, 3}),
       "SOVA_BRUSH 0 0x00000000 0 | SOVA_PEN 0 0,0 0x00000000 | SOVO_BEGINPOINTS 6 | SOVO_POINTS 1,1 2,2 3,3 | "
       "SOVO_ENDPOINTS | BREAK VECTORGROUP"},
  };
  for (const auto& c : cases) {
    DrwBuilder d;
    d.Version(5).Object(c.object).End();
    EXPECT_EQ(Items(Read(d)), std::string(c.items) + " | BREAK EOF") << c.name;
  }
  // Version 1 files have no corner size: the thirds decide.
  DrwBuilder v1;
  // The same rectangle without the fifth word: a third of the shorter side, 60 / 3, gives the 20
  // that half of the corner size 40 gives above.
  v1.Version(1).Object(DrwObject(11).Fill(0x20, 0, 0, 0).Words({0, 0, 90, 60})).End();
  EXPECT_NE(Read(v1).find("SOVO_ROUNDRECT 0,0,90,60 20 20"), std::string::npos);
}

TEST_F(RdDrwTest, APolygonOf300Points) {
  std::vector<std::pair<int16_t, int16_t>> pts;
  for (int i = 0; i < 300; ++i) pts.push_back({int16_t(i), 0});
  DrwBuilder d;
  d.Object(DrwObject(1).Fill(0x20, 0, 0, 0).Words({0, 0})).Points(pts).End();
  const std::string path = d.Bytes().WriteFile(dir_.path(), "P.DRW");
  ReaderDriver r(VWGETRTNS);
  ASSERT_EQ(r.Open(path, FIID_MICROGRAFX), VWERR_OK);
  r.Section();
  ASSERT_GT(r.ReadToEnd(), 0);
  std::vector<std::string> shape;
  for (const auto& line : VectorLog(r.Rec())) {
    // A point list is reduced to its number of points, one comma for each x,y pair. It must be
    // tested before the general SOVO_ prefix, which it matches too. The 300 points arrive as 128 +
    // 128 + 44.
    if (line.rfind("SOVO_POINTS", 0) == 0) {
      shape.push_back("POINTS " + std::to_string(std::count(line.begin(), line.end(), ',')));
    } else if (line.rfind("SOVO_", 0) == 0 || line.rfind("BREAK", 0) == 0) {
      shape.push_back(line);
    }
  }
  EXPECT_EQ(shape, (std::vector<std::string>{"SOVO_BEGINPOINTS 2", "POINTS 128", "BREAK VECTORGROUP", "POINTS 128",
                                             "BREAK VECTORGROUP", "POINTS 44", "SOVO_ENDPOINTS", "BREAK VECTORGROUP",
                                             "BREAK EOF"}));
  // Every read, cut at any of those breaks, resumes where the last one stopped.
  for (size_t breaks : {1, 2}) EXPECT_EQ(ReplayDifferenceOf(VWGETRTNS, path, FIID_MICROGRAFX, breaks), "") << breaks;
}

TEST_F(RdDrwTest, GroupsPathsAndClips) {
  DrwBuilder d;
  // Nothing in the drawing marks the end of a group; the counts in Words decide it. The outer
  // group waits for two members, and the inner group is the first of them.
  d.Object(DrwObject(2).Box(0, 0, 9, 9).Long(0).Words({2}));
  d.Object(DrwObject(2).Box(1, 1, 8, 8).Long(0).Words({1}));
  d.Object(DrwObject(6).Words({1, 1, 0, 0}));  // closes the inner group, and with it the outer one's first member
  // This object opens a group of one member, but the object after it only supplies the clip path
  // and isn't counted. The group therefore closes after the line that follows, and the clip is
  // switched off before the outer group ends.
  d.Object(DrwObject(27).Box(0, 0, 5, 5).Fill(0x20, 0, 0, 0).Long(0).Words({1}));
  d.Object(DrwObject(8).Fill(0, 0, 0, 0).Words({0, 0})).Points({{0, 0}, {5, 5}});
  d.Object(DrwObject(6).Words({2, 2, 3, 3}));  // the clip's group member, then the outer group ends
  const std::string items = Items(Read(d.End()));
  EXPECT_EQ(items,
            "SOVO_BEGINGROUP 12 0,0,9,9 0 | SOVA_PEN 0 0,0 0x00000000 | SOVO_BEGINGROUP 12 1,1,8,8 0 | "
            "SOVA_PEN 0 0,0 0x00000000 | SOVA_PEN 0 0,0 0x00000000 | SOVO_LINE 0,0 1,1 | "
            "SOVO_ENDGROUP | BREAK VECTORGROUP | SOVA_BRUSH 0 0x00000000 0 | SOVO_BEGINPATH 12 0 | SOVA_BRUSH 1 0x00000000 0 | "
            "SOVO_BEGINPOINTS 1 | SOVO_POINTS 0,0 5,5 | SOVO_ENDPOINTS | SOVO_ENDPATH | SOVO_DRAWPATH 1 | SOVA_CLIPMODE 1 | "
            "SOVO_BEGINGROUP 12 0,0,5,5 0 | BREAK VECTORGROUP | SOVA_PEN 0 0,0 0x00000000 | SOVO_LINE 3,3 2,2 | SOVO_ENDGROUP | "
            "SOVA_CLIPMODE 0 | SOVO_ENDGROUP | BREAK VECTORGROUP | BREAK EOF");
}

TEST_F(RdDrwTest, FontTable) {
  // The 16th and 17th definitions land in the spare slot, which is never searched; blanks in a
  // face name are dropped.
  DrwBuilder d;
  // Only the first definition has a name of its own, so the log tells which entry a text has
  // found.
  for (int i = 0; i < 17; ++i) d.FontDef(uint8_t(i + 1), int16_t(10 + i), 400, i == 0 ? "Tms Rmn" : "F");
  auto text = [](uint8_t id) { return DrwObject(5).Words({0}).Byte(id).Words({2, 0, 0, 0, 1, 1, 0}).Byte(0); };
  // Id 3 is found and gives F. Ids 16 and 17 are not found, and both texts fall back to the first
  // definition, TmsRmn.
  d.Object(text(3)).Text("ab").Object(text(16)).Text("cd").Object(text(17)).Text("ef").End();
  const std::string items = Items(Read(d));
  EXPECT_EQ(items,
            "SOVA_FONT 0 400 \"F\" | SOVO_TEXT 1,1 0 \"ab\" | BREAK VECTORGROUP | SOVA_FONT 0 400 \"TmsRmn\" | "
            "SOVO_TEXT 1,1 0 \"cd\" | BREAK VECTORGROUP | SOVA_FONT 0 400 \"TmsRmn\" | SOVO_TEXT 1,1 0 \"ef\" | "
            "BREAK VECTORGROUP | BREAK EOF");
}

TEST_F(RdDrwTest, TextBlocks) {
  DrwBuilder d;
  d.FontDef(4, 10, 700, "Helv");
  // The first run lands at x 100 + 10 + 1 = 111 and y 200 + 20 + 2 = 222: block position, offset
  // and the run's own shift. The font is sent once for both runs. Its name comes from definition
  // 4, but its weight is 400, not the 700 of that definition.
  d.Object(DrwObject(25).Offset(10, 20).Pen(0, 0, 255).Words({0, 0, 100, 200}));
  d.BlockFont(16, 4, 2, 50, 2).Runs({DrwBuilder::Run4(1, 2, "one")}).Runs({DrwBuilder::Run4(0, 0, "two")}).End();
  EXPECT_EQ(Items(Read(d)),
            "SOVA_TEXTCOLOR 0x00FF0000 | SOVA_FONT 50 400 italic \"Helv\" | SOVO_TEXT 111,222 24 \"one\" | BREAK VECTORGROUP | "
            "SOVO_TEXT 110,280 24 \"two\" | BREAK VECTORGROUP | BREAK EOF");
}

TEST_F(RdDrwTest, MalformedInputEnds) {
  // No end record: the file's end ends the drawing, in the prescan too.
  DrwBuilder open;
  open.Object(DrwObject(6).Words({1, 1, 0, 0}));
  EXPECT_EQ(Items(Read(open)), "SOVA_PEN 0 0,0 0x00000000 | SOVO_LINE 0,0 1,1 | BREAK VECTORGROUP | BREAK EOF");
  // A short record reads as zeros to its end; the next record is read where it lies.
  DrwBuilder shortRec;
  // The body has two bytes, enough for the object type 6, so the line's coordinates come out as 0.
  // The face name must still be found, which shows that reading past a body uses up nothing of the
  // next record.
  shortRec.Record(7, ByteBuilder().U8(6).U8(0)).FaceName("X").End();
  EXPECT_EQ(Items(Read(shortRec)), "SOVA_PEN 0 0,0 0x00000000 | SOVO_LINE 0,0 0,0 | BREAK VECTORGROUP | SOVA_FONT 0 0 \"X\" | BREAK EOF");
  // Groups nested past 64 levels end the drawing; a long face name and a long text are cut.
  DrwBuilder deep;
  for (int i = 0; i < 70; ++i) deep.Object(DrwObject(2).Long(0).Words({1}));
  const std::string log = Read(deep.End());
  size_t opened = 0;
  for (size_t at = log.find("SOVO_BEGINGROUP"); at != std::string::npos; at = log.find("SOVO_BEGINGROUP", at + 1)) ++opened;
  EXPECT_EQ(opened, 64u);
  EXPECT_EQ(log.substr(log.size() - 9), "BREAK EOF");
  DrwBuilder longs;
  longs.FaceName(std::string(100, 'n')).Object(DrwObject(5).Words({0}).Byte(0).Words({900, 0, 0, 0, 0, 0, 0}).Byte(0));
  longs.Text(std::string(900, 't')).End();
  const std::string l = Read(longs);
  EXPECT_NE(l.find("\"" + std::string(31, 'n') + "\""), std::string::npos);
  EXPECT_NE(l.find("SOVO_TEXT 0,0 0 \"" + std::string(504, 't') + "\""), std::string::npos);
  // Truncated anywhere: always an end.
  const ByteBuilder whole = DrwBuilder(2).Extent(0, 0, 9, 9).Object(DrwObject(1).Fill(0x20, 0, 0, 0).Words({0, 0}))
                                .Points({{0, 0}, {1, 1}, {2, 0}}).Text("abc").End().Bytes();
  // Three bytes are the shortest prefix tried, and from there on every prefix must open. The cut
  // moves byte by byte, so it falls inside headers and bodies as well as between records.
  for (size_t cut = 3; cut < whole.Size(); ++cut) {
    ByteBuilder part;
    part.Bytes(whole.Data().data(), cut);
    ReaderDriver r(VWGETRTNS);
    ASSERT_EQ(r.Open(part.WriteFile(dir_.path(), "CUT.DRW"), FIID_MICROGRAFX), VWERR_OK);
    r.Section();
    EXPECT_GT(r.ReadToEnd(100), 0) << cut;
  }
}

}  // namespace
