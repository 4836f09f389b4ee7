// The Works word-processor reader on byte images made by the builder, through its module's own
// entry points and the recording routines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <chunker.h>
#include <fileid.h>
#include <reader.h>

#include "mswbuilder.h"
#include "reader_doc.h"
#include "recording_routines.h"
#include "spotcheck.h"
#include "test_env.h"

namespace {

// Builds Works documents in memory, runs them through the reader module and compares the calls it
// sends with expected logs. A WorksDoc becomes a byte image, Doc wraps that image for the shared
// module, and the recorded calls are checked either as one joined string or, for pictures, as
// structures picked out by Graphics. Text and formatting tests go through Body, which makes a new
// Doc per call, so no document state passes from one check to the next. Font and replay tests open
// the document and run the section step themselves.
const ReaderModule kReader(PLX_BIN_DIR "/RDWORK.DLL");

class Doc : public ReaderDoc {
 public:
  explicit Doc(const WorksDoc& doc, int16_t id = FIID_WINWORKSWP) : ReaderDoc(kReader, doc.Build(), "TEST.WPS", id) {}
  explicit Doc(const ByteBuilder& bytes, int16_t id = FIID_WINWORKSWP) : ReaderDoc(kReader, bytes, "TEST.WPS", id) {}
};

// Handed to ReadBody by the body tests, so their expected strings start after the margins call.
const std::vector<std::string> kPreamble = {"MARGINS 1440 10800"};

std::string Body(const WorksDoc& w) {
  Doc doc(w);
  return ReadBody(doc, kPreamble);
}

std::vector<CHGRAPHICOBJECT> Graphics(RecordingRoutines& rec) {
  std::vector<CHGRAPHICOBJECT> out;
  for (const SortnRecord& r : rec.Calls()) {
    // The size is checked before the copy, so a record of another length is passed over instead of
    // being read as a structure. Call order is kept, which lets the tests index pictures by their
    // place in the text.
    if (r.id != SORTN_PUTGRAPHICOBJECT || r.data.size() != sizeof(CHGRAPHICOBJECT)) continue;
    CHGRAPHICOBJECT g;
    std::memcpy(&g, r.data.data(), sizeof g);
    out.push_back(g);
  }
  return out;
}

TEST(RdWorkOpen, NamesAndInformation) {
  struct Case {
    int16_t id;
    const char* name;
  };
  // The last case passes an id that is not one of the three Works ids; it gets the Windows name.
  for (Case c : {Case{FIID_WORKS1, "Microsoft Works 1.0"}, Case{FIID_WORKS2, "Microsoft Works 2.0"},
                 Case{FIID_WINWORKSWP, "Microsoft Works (Windows)"}, Case{FIID_WORD4, "Microsoft Works (Windows)"}}) {
    Doc doc(WorksDoc().Text("x"), c.id);
    ASSERT_EQ(doc.Open(), VWERR_OK);
    EXPECT_STREQ(doc.Info().name, c.name);
    EXPECT_EQ(doc.Info().charset, VWCHARSET_PC);
  }
  Doc doc(WorksDoc().Text("x"));
  ASSERT_EQ(doc.Open(), VWERR_OK);
  // The save size is that of the packed WRKSPOT, 2 + 2 + 4 + 4 + 1 = 13 bytes, so a field added to
  // the spot changes this number too.
  EXPECT_EQ(doc.Driver().InfoWord(VWINFO_SAVESIZE), 13);
  EXPECT_EQ(doc.Driver().InfoWord(VWINFO_IDCOUNT), 3);
}

TEST(RdWorkFonts, OwnTableOrTheBuiltInOnes) {
  // Family byte 0x9F logs 3, as the Arial entry before it does, and the name of 30 letters is cut
  // to the 20 of WRK_FONTNAME.
  Doc own(WorksDoc().Font(0, 0x20, "Arial").Font(3, 0x9F, "Odd").Font(4, 0x10, std::string(30, 'L')).Text("x"));
  ASSERT_EQ(own.Open(), VWERR_OK);
  own.Driver().Section();
  EXPECT_EQ(own.Rec().Joined("; "),
            "SECTIONTYPE 0; STARTFONTTABLE; FONT 0 3 \"Arial\"; FONT 3 3 \"Odd\"; FONT 4 2 \"" +
                std::string(20, 'L') + "\"; ENDFONTTABLE");
  // An unknown family in the first entry is no family in particular.
  Doc first(WorksDoc().Font(1, 0x00, "Any").Text("x"));
  ASSERT_EQ(first.Open(), VWERR_OK);
  first.Driver().Section();
  EXPECT_EQ(first.Rec().Log()[2], "FONT 1 1 \"Any\"");
  Doc none(WorksDoc().Text("x"));
  ASSERT_EQ(none.Open(), VWERR_OK);
  none.Driver().Section();
  // The 67 calls are the section type, the table's start and end, and 64 fonts. Two calls come
  // before the first font, so font 8 is at index 2 + 8.
  ASSERT_EQ(none.Rec().Log().size(), 67u);
  EXPECT_EQ(none.Rec().Log()[2 + 8], "FONT 8 3 \"helvetica\"");
}

TEST(RdWorkText, CharacterTable) {
  struct Case {
    std::string text;
    const char* log;
  };
  std::vector<Case> cases = {
      {"ab\r\nc", "CHAR 97; CHAR 98; BREAK PARA; CHAR 99"},
      {"\x01\x02\x07", "CHARX 1 7; CHARX 2 7; CHARX 7 7"},
      {"\t\x0B\x0C\x1F\xC4\xCA\xFF", "SPECIAL 1 1; SPECIAL 5 1; SPECIAL 4 1; SPECIAL 3 1; SPECIAL 7 1; SPECIAL 6 1; CHARX 255 1"},
      {std::string("\x00\x08\x0E\xC5", 4), "CHAR 0; CHAR 8; CHAR 14; CHAR 197"},
  };
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(Body(WorksDoc().Text(cases[i].text)), cases[i].log) << i;
  // With the special property set the same bytes read differently: 2 is a special here but hidden
  // above, and a tab comes out as plain character 9.
  EXPECT_EQ(Body(WorksDoc().Chars(WorksChars().Special()).Text("\x02\x03\x04\x05\t")),
            "SPECIAL 8 1; SPECIAL 9 1; SPECIAL 10 1; CHAR 32; CHAR 9");
}

TEST(RdWorkChars, Properties) {
  WorksDoc w;
  w.Chars(WorksChars().Bold().Italic().Font(2).Size(20).Underline()).Text("a");
  w.Chars(WorksChars().Strike().Position(6)).Text("b");
  // Position 250 is -6 as a signed byte, so it sets attribute 10 where the 6 of the run before set
  // 11. Each run sends just what differs from the run before, so the last one only switches 10
  // off.
  w.Chars(WorksChars().Position(250)).Text("c").Chars({}).Text("d");
  EXPECT_EQ(Body(w),
            "ATTR 2 1; ATTR 3 1; ATTR 4 1; HEIGHT 20; FONTID 2; CHAR 97; "
            "ATTR 2 0; ATTR 3 0; ATTR 12 1; ATTR 4 0; ATTR 11 1; HEIGHT 24; FONTID 0; CHAR 98; "
            "ATTR 12 0; ATTR 10 1; ATTR 11 0; CHAR 99; ATTR 10 0; CHAR 100");
}

TEST(RdWorkParas, ModifiersAndTabs) {
  WorksDoc w;
  // The indent on both sides adds to the left one: 720 + 360 = 1080, and the first line starts at
  // 1080 - 200 = 880. A negative line height is sent as its magnitude, 300, with spacing kind 3.
  w.Para(WorksPara().Left(720).Both(360).First(-200).Align(2).Line(-300).Before(100)).Text("a\r\n");
  // A stop at 0 is not sent; unlisted codes (7) keep the stop before's.
  w.Para(WorksPara().Tabs({{500, 0x0B}, {900, 0x21}, {0, 0x01}, {1200, 0x3F}})).Text("b\r\n");
  w.Para(WorksPara().Left(10).Reset().Line(0)).Text("c\r\n");
  w.Para({}).Text("d\r\n");
  EXPECT_EQ(Body(w),
            "ALIGN 2; INDENTS 1080 360 880; SPACING 3 300 100 0; CHAR 97; BREAK PARA; "
            "STARTTABS; TAB 4 46 46 500; TAB 3 0 61 900; TAB 3 0 32 1200; ENDTABS; "
            "ALIGN 1; INDENTS 0 0 0; SPACING 2 240 0 0; CHAR 98; BREAK PARA; "
            "SPACING 1 0 0 0; STARTTABS; ENDTABS; CHAR 99; BREAK PARA; "
            "ALIGN 1; SPACING 1 240 0 0; INDENTS 0 0 0; STARTTABS; ENDTABS; CHAR 100; BREAK PARA");
  // A read that begins in a paragraph without a record sends none of the defaults.
  EXPECT_EQ(Body(WorksDoc().Text("e")), "CHAR 101");
}

TEST(RdWorkPictures, OleMetafileAndHiddenSevens) {
  WorksDoc w;
  // The literal is split after \x07 because the letter a is a hex digit and would otherwise join
  // the escape.
  w.Text("\x07" "a").Picture(1440, 720, 2880, 1440, WorksDoc::OleData()).Text("b\r\n");
  w.Picture(100, 200, 300, 400, WorksDoc::MetafileData()).Picture(1, 2, 3, 4, std::string(20, 'x')).Text("\x07");
  Doc doc(w);
  doc.Start();
  ASSERT_TRUE(doc.ReadToEnd());
  auto g = Graphics(doc.Rec());
  ASSERT_EQ(g.size(), 3u);
  EXPECT_EQ(g[0].sources, DWORD(SOGO_OLE));
  EXPECT_EQ(g[0].object.length, 32);
  EXPECT_EQ(g[0].naturalWidth, 1440);
  EXPECT_EQ(g[0].shownHeight, 1440);
  EXPECT_EQ(g[1].sources, DWORD(SOGO_PICTURE));
  EXPECT_EQ(g[1].formatId, FIID_METAFILEB);
  EXPECT_EQ(g[1].picture.offset, g[1].picture.offset);
  // The sent range leaves out the first 8 bytes of the 40-byte picture data.
  EXPECT_EQ(g[1].picture.length, 40 - 8);
  EXPECT_EQ(g[2].formatId, 0);
  // A 7 before the first picture and one past the last are hidden characters.
  auto sevens = ContentOf(doc.Rec().Log(), {"CHARX 7"});
  EXPECT_EQ(sevens.size(), 2u);
}

TEST(RdWorkPictures, RebuiltChunksSendTheSamePictures) {
  WorksDoc w;
  for (int i = 0; i < 30; ++i) {
    w.Text("Line " + std::to_string(i) + "\r\n");
    if (i % 3 == 1) w.Picture(10, 20, 30, 40, WorksDoc::OleData()).Text("\r\n");
  }
  // Small chunk limits put boundaries close to the ten pictures, so a replay depends on the next
  // picture entry saved in the spot.
  for (size_t breaks : {1, 2, 3}) {
    Doc doc(w);
    ASSERT_EQ(doc.Open(), VWERR_OK);
    doc.Driver().Section();
    EXPECT_EQ(ReplayDifference(doc.Driver(), breaks), "") << breaks;
  }
}

TEST(RdWorkDamage, TextEndsAndRunLists) {
  std::vector<ByteBuilder> docs;
  docs.push_back(WorksDoc().Text("abc").Header32(38, 1).Build());           // end below 2
  docs.push_back(WorksDoc().Text("abc").Header32(38, 0x7FFFFFF0).Build());  // past the file
  docs.push_back(WorksDoc().Text("abc").Header32(34, 0x100000).Build());    // start past the file
  {
    ByteBuilder b = WorksDoc().Chars(WorksChars().Bold()).Text("ab").Chars({}).Text("cd").Build();
    // The run page starts at 384, which is 3 * 128, and its last byte, at 127, holds the run
    // count.
    b.At(384 + 127).U8(250);  // more runs than a page holds
    docs.push_back(b);
  }
  {
    ByteBuilder b = WorksDoc().Chars(WorksChars().Bold()).Text("ab").Chars({}).Text("cd").Build();
    b.PatchLe32(384 + 4, 200);  // a run end before the text
    docs.push_back(b);
  }
  for (size_t i = 0; i < docs.size(); ++i) {
    Doc doc(docs[i]);
    doc.Start();
    // Damaged input must still finish: the read is bounded at 1000 and has to reach the end call.
    EXPECT_GT(doc.Driver().ReadToEnd(1000), 0) << i;
    EXPECT_TRUE(doc.Rec().SawEnd()) << i;
  }
  Doc empty(docs[0]);
  EXPECT_EQ(ReadBody(empty, kPreamble), "");
}

}  // namespace
