// The WordPerfect 4.2 reader on code streams made by the builder, through its module's own
// entry points and the recording routines.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <chunker.h>
#include <fileid.h>
#include <reader.h>
#include <windows.h>

#include "bytebuilder.h"
#include "reader_doc.h"
#include "reader_driver.h"
#include "recording_routines.h"
#include "spotcheck.h"
#include "test_env.h"
#include "wpbuilder.h"

namespace {

// Every Doc below is opened through this one module object.
const ReaderModule kReader(PLX_BIN_DIR "/RDWPF.DLL");

// Fixes the module, file name and format id, so a test supplies only its code stream.
class Doc : public ReaderDoc {
 public:
  explicit Doc(const Wp42Codes& codes) : ReaderDoc(kReader, codes.Bytes(), "TEST.WP", FIID_WP42) {}
};

// The calls a read makes first when no code has changed the formatting. Margins are columns times
// 144 twips: 10 gives 1440 and 75 gives 10800.
const std::vector<std::string> kPreamble = {
    "HEIGHT 24", "ALIGN 1", "STARTTABS", "ENDTABS", "MARGINS 1440 10800", "INDENTS 0 0 0", "SPACING 3 240 0 0",
};

// Gives the calls that follow kPreamble as one string, so a test states only what its own codes
// cause.
std::string Body(const Wp42Codes& codes) {
  Doc doc(codes);
  return ReadBody(doc, kPreamble);
}

// The log of the read after the one stopped at the n-th break.
std::string NextRead(const Wp42Codes& codes, size_t n, size_t lines) {
  // The stop is set before the first Read, which returns true at break n. Clearing the log then
  // makes entry 0 the first call of the resumed read, and the lines argument cuts the log off
  // after the formatting of interest.
  Doc doc(codes);
  doc.Start();
  doc.Rec().StopAtBreak(n);
  EXPECT_TRUE(doc.Driver().Read());
  doc.Rec().Clear();
  doc.Driver().ReadToEnd();
  return JoinLog(doc.Rec().Log(), 0, lines);
}

// With no header to check, plain text has to open as this format, with one section and the DOS
// character set.
TEST(RdWpfOpen, AcceptsAnyFileAsDosText) {
  Doc doc(Wp42Codes().Text("plain"));
  doc.Start();
  EXPECT_STREQ(doc.Driver().OpenInfo().name, "WordPerfect 4");
  EXPECT_EQ(doc.Driver().OpenInfo().kind, VWKIND_WP);
  EXPECT_EQ(doc.Driver().OpenInfo().charset, VWCHARSET_PC);
  EXPECT_EQ(doc.Driver().InfoWord(VWINFO_IDCOUNT), 1);
}

// An empty string here means the reader sent the default formatting and nothing more before the
// end.
TEST(RdWpfOpen, EmptyFileGivesTheFormattingAndTheEnd) {
  EXPECT_EQ(Body(Wp42Codes()), "");
}

// Each case holds a whole document and the calls it must cause. A code that repeats the state
// already in force, such as the second 0x92 or 0x9D, adds no call.
TEST(RdWpfCodes, OneByteCodesAndFunctions) {
  struct Case {
    Wp42Codes codes;
    const char* log;
  };
  // Worked values: spacing 4 is in half lines, so 4 * 240 / 2 = 480; 8 lines per inch is 1440 / 8
  // = 180; pitch 12 gives height 240 / 12 = 20, and so does 0xF4, which is -12 as a signed byte.
  // Indents count from the left margin, so column 15 against margin 10 is 5 * 144 = 720. Changing
  // the underline mode while underlining ends the old attribute before it starts the new one, and
  // new margins put the indents back to 0.
  std::vector<Case> cases = {
      {Wp42Codes().Text("az"), "CHAR 97; CHAR 122"},
      {Wp42Codes().Text("-"), "SPECIAL 7 2"},
      {Wp42Codes().Byte(0x09).Byte(0x89), "SPECIAL 1 1; SPECIAL 1 1"},
      {Wp42Codes().Byte(0x0A).Byte(0x8C).Byte(0xAF), "BREAK PARA; BREAK PARA; BREAK PARA"},
      {Wp42Codes().Byte(0x0D).Byte(0x0B), "CHAR 32; CHAR 32"},
      {Wp42Codes().Byte(0x0C).Byte(0xB0), "SPECIAL 4 1; SPECIAL 4 1"},
      {Wp42Codes().Byte(0x92).Byte(0x92).Byte(0x93), "ATTR 12 1; ATTR 12 0"},
      {Wp42Codes().Byte(0x94).Byte(0x95), "ATTR 13 1; ATTR 13 0"},
      {Wp42Codes().Byte(0x9D).Byte(0x9D).Byte(0x9C).Byte(0x9C), "ATTR 2 1; ATTR 2 0"},
      {Wp42Codes().Byte(0xA0), "SPECIAL 6 1"},
      {Wp42Codes().Byte(0xA9).Byte(0xAA), "CHAR 45; CHAR 45"},
      {Wp42Codes().Byte(0xAD), "SPECIAL 3 1"},
      {Wp42Codes().Byte(0xBC).Text("ab"), "ATTR 11 1; CHAR 97; ATTR 11 0; CHAR 98"},
      {Wp42Codes().Byte(0xBD).Text("x"), "ATTR 10 1; CHAR 120; ATTR 10 0"},
      {Wp42Codes().Byte(0x80).Byte(0xF5).Byte(0x01), ""},
      {Wp42Codes().Function(0xE1, {0x82}).Function(0xE1, {0xFF}), "CHAR 130; CHARX 255 1"},
      {Wp42Codes().Margins(10, 70), "MARGINS 1440 10080"},
      {Wp42Codes().LineSpacing(4), "SPACING 3 480 0 0"},
      {Wp42Codes().Function(0xC2, {5}), "INDENTS 0 0 -720"},
      {Wp42Codes().Function(0xC3, {0, 0, 0}).Text("c").HardReturn(), "ALIGN 3; CHAR 99; BREAK PARA; ALIGN 1"},
      {Wp42Codes().Function(0xC3, {1, 0, 0}), ""},
      {Wp42Codes().Function(0xC4, {10, 0, 0}).Function(0xC4, {3, 0, 0}), "ALIGN 2; SPECIAL 1 2"},
      {Wp42Codes().Pitch(12).Pitch(0xF4), "HEIGHT 20; HEIGHT 20"},
      {Wp42Codes().Function(0xCC, {0, 15}), "INDENTS 720 0 720"},
      {Wp42Codes().LinesPerInch(8), "SPACING 3 180 0 0"},
      {Wp42Codes().Function(0xE0, {0, 5}), "INDENTS 720 720 720"},
      {Wp42Codes().Function(0xE0, {70, 15}), "INDENTS 720 720 0"},
      {Wp42Codes().Byte(0x94).Function(0xDA, {0, 2}), "ATTR 13 1; ATTR 13 0; ATTR 4 1"},
      {Wp42Codes().Function(0xDA, {0, 1}).Byte(0x94), "ATTR 5 1"},
      {Wp42Codes().Function(0xC5, {1, 2, 3, 4}).Function(0xCA, {9}).Text("x"), "CHAR 120"},
      {Wp42Codes().Byte(0xD7).Text("zzz").Byte(0xD7).Text("k"), "CHAR 107"},
      {Wp42Codes().Function(0xC0, {0, 0, 10, 70}).Function(0xCC, {0, 20}).Margins(10, 70),
       "MARGINS 1440 10080; INDENTS 1440 0 1440; MARGINS 1440 10080; INDENTS 0 0 0"},
  };
  // One failing case does not stop the others; the index in the message finds its row.
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(Body(cases[i].codes), cases[i].log) << "case " << i;
}

// A function with operands ends with a copy of its own code. Here 0xC5 is closed by 0 and 0xE1 by
// 0xE2, and both make the read fail with bail-out code 1, even where good text came first.
TEST(RdWpfCodes, BadClosingByteBailsOut) {
  for (const Wp42Codes& codes : {Wp42Codes().Text("a").Byte(0xC5).Byte(1).Byte(2).Byte(3).Byte(4).Byte(0),
                                 Wp42Codes().Byte(0xE1).Byte(0x41).Byte(0xE2)}) {
    Doc doc(codes);
    doc.Start();
    EXPECT_FALSE(doc.Driver().Read());
    EXPECT_EQ(doc.Driver().BailOutCode(), 1);
  }
}

// The functions that are only skipped: their operand bytes and the closing copy go, and the
// text after them comes through; one operand byte short, the closing copy is missed.
TEST(RdWpfCodes, SkippedFunctionsTakeTheirOperandBytes) {
  // Pairs of function code and operand count. The opening code and its closing copy are not
  // counted, so 0xC5 with 4 operands takes 6 bytes in the stream.
  const std::pair<uint8_t, int> kSkipped[] = {
      {0xC5, 4},  {0xC7, 4},  {0xD0, 4}, {0xD6, 4},  {0xE4, 4},  {0xF0, 4},  {0xC6, 2},  {0xCE, 2},
      {0xD3, 2},  {0xD4, 2},  {0xD9, 2}, {0xDB, 2},  {0xDE, 2},  {0xEC, 2},  {0xC8, 6},  {0xC9, 40},
      {0xCA, 1},  {0xCD, 1},  {0xCF, 1}, {0xE7, 1},  {0xE8, 1},  {0xDD, 22}, {0xE3, 148}, {0xE5, 21},
      {0xE6, 9},  {0xEB, 30}, {0xEE, 42}, {0xEF, 16}, {0xF3, 98},
  };
  // The operands are all zero, so none of them can be taken for the closing code.
  for (const auto& [code, operands] : kSkipped) {
    Wp42Codes whole;
    whole.Byte(code);
    for (int i = 0; i < operands; ++i) whole.Byte(0);
    whole.Byte(code).Text("x");
    EXPECT_EQ(Body(whole), "CHAR 120") << std::hex << int(code);
    Wp42Codes shorter;
    shorter.Byte(code);
    // Starting at 1 leaves one operand out. The closing code then falls in the last operand's
    // place, and the x stands where the closing copy is expected.
    for (int i = 1; i < operands; ++i) shorter.Byte(0);
    shorter.Byte(code).Text("x");
    Doc doc(shorter);
    doc.Start();
    EXPECT_FALSE(doc.Driver().Read()) << std::hex << int(code);
    EXPECT_EQ(doc.Driver().BailOutCode(), 1) << std::hex << int(code);
  }
}

// Both values are used as divisors, so zero has to leave the earlier height and line height
// standing. The calls are still made, with those values.
TEST(RdWpfFaults, ZeroPitchAndLinesPerInchKeepTheirValues) {
  EXPECT_EQ(Body(Wp42Codes().Pitch(0).LinesPerInch(0)), "HEIGHT 24; SPACING 3 240 0 0");
}

// A stop's position is its column less the left margin column, times 144: column 15 with margin 10
// gives 720 and column 40 gives 4320. Kind 4 is a left stop with a dot leader (46), and kind 3 is
// a decimal stop aligned on 46.
TEST(RdWpfTabs, StopsFromTheColumnBitmap) {
  EXPECT_EQ(Body(Wp42Codes().TabSet({{15, 0}, {20, 4}, {30, 2}, {40, 3}})),
            "STARTTABS; TAB 1 0 0 720; TAB 1 0 46 1440; TAB 2 0 0 2880; TAB 4 46 0 4320; ENDTABS");
  // Evenly spaced left stops: the first two stay.
  EXPECT_EQ(Body(Wp42Codes().TabSet({{15, 0}, {20, 0}, {25, 0}, {30, 0}, {35, 0}})),
            "STARTTABS; TAB 1 0 0 720; TAB 1 0 0 1440; ENDTABS");
}

// The first set has more stops than the second, so any stop left behind would show up in the
// second list.
TEST(RdWpfTabs, ASecondSetLeavesNothingOfTheFirst) {
  Wp42Codes c;
  c.TabSet({{12, 0}, {33, 0}, {47, 0}, {61, 0}}).TabSet({{18, 0}});
  EXPECT_EQ(Body(c),
            "STARTTABS; TAB 1 0 0 288; TAB 1 0 0 3312; TAB 1 0 0 5328; TAB 1 0 0 7344; ENDTABS; "
            "STARTTABS; TAB 1 0 0 1152; ENDTABS");
}

// The whole tab table is sent again after the change, with 44, the comma, only in the stop that
// changed.
TEST(RdWpfTabs, DecimalCharacterChangesLaterStops) {
  Wp42Codes c;
  // One tab into the paragraph: stops 0 and 1 keep their character, stop 2 takes the new one.
  c.TabSet({{15, 3}, {30, 3}, {45, 3}}).Byte(0x09).Function(0xD8, {0, ','});
  EXPECT_EQ(Body(c),
            "STARTTABS; TAB 4 46 0 720; TAB 4 46 0 2880; TAB 4 46 0 5040; ENDTABS; SPECIAL 1 1; "
            "STARTTABS; TAB 4 46 0 720; TAB 4 46 0 2880; TAB 4 44 0 5040; ENDTABS");
}

// The start is break 1 and the end is break 2, so NextRead with 2 resumes in the body and with 1
// inside the sub-document. A read that resumes inside sends SUBDOC again ahead of the formatting.
// The last two operands are the margin columns: 5 and 30 give 720 and 4320.
TEST(RdWpfSubdocs, D2EndsAtTheNextD2OrE2) {
  Wp42Codes c;
  c.Margins(20, 60).Open(0xD2, {1, 2, 0xFF, 5, 30}).Text("h").Open(0xE2, {}).Text("b");
  EXPECT_EQ(Body(c), "MARGINS 2880 8640; BREAK SUBDOCSTART; SUBDOC 3 255; CHAR 104; BREAK SUBDOCEND; CHAR 98");
  // The margins in force before it are back after it.
  EXPECT_EQ(NextRead(c, 2, 5), "HEIGHT 24; ALIGN 1; STARTTABS; ENDTABS; MARGINS 2880 8640");
  // Inside it, its own.
  EXPECT_EQ(NextRead(c, 1, 6), "SUBDOC 3 255; HEIGHT 24; ALIGN 1; STARTTABS; ENDTABS; MARGINS 720 4320");
}

// An F2 is closed by a second F2, and a D1 by 0xFF with three more bytes. The e after the D1 case
// shows that those three bytes are not read as text.
TEST(RdWpfSubdocs, F2AndD1Kinds) {
  EXPECT_EQ(Body(Wp42Codes().Open(0xF2, {0, 0, 0, 0}).Text("f").Open(0xF2, {})),
            "BREAK SUBDOCSTART; SUBDOC 4 0; CHAR 102; BREAK SUBDOCEND");
  EXPECT_EQ(Body(Wp42Codes().Open(0xD1, {0, 0, 0, 0, 20, 60}).Text("d").Open(0xFF, {0, 0, 0}).Text("e")),
            "BREAK SUBDOCSTART; SUBDOC 1 3; CHAR 100; BREAK SUBDOCEND; CHAR 101");
  // 255: the whole header is skipped, up to the next D1.
  EXPECT_EQ(Body(Wp42Codes().Open(0xD1, {0, 0, 0, 0, 255}).Text("skip").Byte(0xD1).Text("k")), "CHAR 107");
}

// With no D1 open, 0xFF must send no end break and must not restore a copy that was not made. The
// read after the paragraph break shows the document's margins still in force.
TEST(RdWpfFaults, EndWithoutStartIsIgnored) {
  Wp42Codes c;
  c.Margins(20, 60).Open(0xFF, {0, 0, 0}).Text("a").HardReturn().Text("b");
  EXPECT_EQ(Body(c), "MARGINS 2880 8640; CHAR 97; BREAK PARA; CHAR 98");
  EXPECT_EQ(NextRead(c, 1, 5), "HEIGHT 24; ALIGN 1; STARTTABS; ENDTABS; MARGINS 2880 8640");
}

// Each kind keeps its own saved formatting, so closing the inner D2 must not use up what the outer
// F2 saved.
TEST(RdWpfFaults, NestedKindsRestoreTheirOwnFormatting) {
  Wp42Codes c;
  c.Margins(20, 60).Open(0xF2, {0, 0, 0, 0}).Margins(30, 50);
  // The breaks are 1 for the F2 start, 2 for the D2 start, 3 for the D2 end and 4 for the F2 end.
  // NextRead with 3 therefore resumes inside the F2, and with 4 in the body.
  c.Open(0xD2, {0xFF, 5, 30}).Text("x").Open(0xD2, {}).Text("y").Open(0xF2, {}).Text("z");
  EXPECT_EQ(Body(c),
            "MARGINS 2880 8640; BREAK SUBDOCSTART; SUBDOC 4 0; MARGINS 4320 7200; BREAK SUBDOCSTART; "
            "SUBDOC 3 255; CHAR 120; BREAK SUBDOCEND; CHAR 121; BREAK SUBDOCEND; CHAR 122");
  // After the inner end: the outer sub-document's margins; after the outer end: the document's.
  EXPECT_EQ(NextRead(c, 3, 6), "SUBDOC 4 0; HEIGHT 24; ALIGN 1; STARTTABS; ENDTABS; MARGINS 4320 7200");
  EXPECT_EQ(NextRead(c, 4, 5), "HEIGHT 24; ALIGN 1; STARTTABS; ENDTABS; MARGINS 2880 8640");
}

// The attributes go out ahead of the first formatting call, HEIGHT, so a chunk rebuilt on its own
// starts with the right character state. Underline is sent as 4 here because mode 2 was set before
// 0x94.
TEST(RdWpfAttributes, EveryReadSendsTheAttributesInForce) {
  Wp42Codes c;
  c.Byte(0x9D).Byte(0x92).Function(0xDA, {0, 2}).Byte(0x94).Text("a").HardReturn().Text("b");
  EXPECT_EQ(NextRead(c, 1, 4), "ATTR 2 1; ATTR 12 1; ATTR 4 1; HEIGHT 24");
  // A superscript owed to the next character.
  EXPECT_EQ(NextRead(Wp42Codes().Byte(0xBC).HardReturn().Text("x"), 1, 2), "ATTR 11 1; HEIGHT 24");
}

// Stopping at any break and going on from the spot loses and repeats nothing.
TEST(RdWpfSpot, StoppingAtAnyBreakKeepsTheContent) {
  // The log of one uninterrupted read is the reference. Only characters, specials and breaks are
  // compared, because every resumed read sends the formatting calls again.
  Wp42Codes d = Wp42LongDocument(60);
  std::vector<std::string> whole;
  {
    Doc doc(d);
    doc.Start();
    doc.Driver().ReadToEnd();
    whole = ContentOf(doc.Rec().Log(), {"CHAR", "SPECIAL", "BREAK"});
  }
  // The count stays below the total, so at least one break is still to come after each stop.
  for (size_t n = 1; n < BreaksIn(whole); ++n) {
    Doc doc(d);
    doc.Start();
    ASSERT_EQ(ContentOf(StopAndResume(doc.Driver(), n), {"CHAR", "SPECIAL", "BREAK"}), whole)
        << "stopped at break " << n;
  }
}

// Replays are made with reads of one break and of four, so spots taken at different distances are
// covered. The pass count guards against a result that is empty only because hardly anything was
// replayed.
TEST(RdWpfSpot, ReplayFromEverySpotGivesTheSameCalls) {
  for (size_t breaks : {1u, 4u}) {
    Doc doc(Wp42LongDocument(150));
    doc.Start();
    size_t passes = 0;
    EXPECT_EQ(ReplayDifference(doc.Driver(), breaks, &passes), "");
    EXPECT_GT(passes, 20u);
  }
}

}  // namespace
