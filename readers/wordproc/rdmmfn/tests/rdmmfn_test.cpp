// rdmmfn through its routine table, as the chunker drives it.
#include <gtest/gtest.h>

#include <string>

#include <frame.h>

#include "mnbuilder.h"
#include "passcheck.h"
#include "reader_driver.h"
#include "test_env.h"

namespace {

using C = NoteFile;

// Opens and reads Note files built in memory. Unlike the MultiMate tests it trims the log itself,
// because a Note reading opens with its attributes, height, font and format in one block.
class RdMmfnTest : public ::testing::Test {
 protected:
  int16_t OpenStatus(NoteFile f) {
    ReaderDriver d(VWGETRTNS);
    return d.Open(f.WriteFile(dir_.path(), "TEST.NTE"), 1041);
  }
  // The calls of a whole reading after the read's opening format.
  std::string Body(NoteFile f) {
    ReaderDriver d(VWGETRTNS);
    EXPECT_EQ(d.Open(f.WriteFile(dir_.path(), "TEST.NTE"), 1041), VWERR_OK);
    d.Section();
    // Drops the calls made by Open and Section, so the log starts with the read.
    d.Rec().Clear();
    d.ReadToEnd(1000);
    std::string log = LogAfter(d.Rec().Log(), "ENDTABS");
    // The first paragraph's alignment comes right after the stops and would head nearly every
    // expected log. Its ten characters are cut here, and a log that starts otherwise is left
    // whole.
    size_t at = log.find("ALIGN 1 | ");
    return at == 0 ? log.substr(10) : log;
  }
  std::string Body(const std::string& cells) { return Body(NoteFile().Page(cells)); }
  ScopedTempDir dir_;
};

// The document's first format line: stops at columns 7 and 13, the right margin at 24.
const char* const kFirstFormat =
    "MARGINS 0 3456 | INDENTS 0 0 0 | SPACING 2 240 0 0 | STARTTABS | TAB 1 46 0 1008 | TAB 1 46 0 1872 | ENDTABS";

// Cells gives every character a mode byte, by default one that leaves underline off, so cases name
// a mode only when it matters. Columns are 144 twips wide: an indent to the stop at 7 shows as
// 1008.
TEST_F(RdMmfnTest, Codes) {
  const struct {
    const char* name;
    // A std::string with an explicit length can hold the zero byte in the case of codes that send
    // nothing; a plain literal would be cut there.
    std::string cells;
    const char* log;
  } cases[] = {
      {"0xAE ends a paragraph", C::Cells("a\xAE" "b"), "CHAR 97 | BREAK PARA | ALIGN 1 | CHAR 98 | BREAK EOF"},
      {"bold, strike-out, shadow, double underline", C::Cells("\xB2" "b\xC5\xC7\x17"),
       "ATTR 2 1 | CHAR 98 | ATTR 12 1 | ATTR 8 1 | ATTR 5 1 | BREAK EOF"},
      {"a mode byte with 0x02 clear underlines", C::Cells("u", 0x01) + C::Cells("v"),
       "ATTR 4 1 | CHAR 117 | ATTR 4 0 | CHAR 118 | BREAK EOF"},
      {"mode 0x20: line drawing", C::Cells("\x06\x0C\xB2", 0x22), "CHAR 218 | CHAR 196 | CHAR 178 | BREAK EOF"},
      {"0x18 starts superscript until the paragraph end", C::Cells("\x18" "a\x18" "b\xAE"),
       "ATTR 11 1 | CHAR 97 | CHAR 98 | ATTR 11 0 | BREAK PARA | ALIGN 1 | BREAK EOF"},
      {"0x18 under subscript only ends it", C::Cells("\x19" "a\x18" "b"),
       "ATTR 10 1 | CHAR 97 | ATTR 10 0 | CHAR 98 | BREAK EOF"},
      {"hidden text", C::Cells("\x13\xAEh\xAF\x13v"), "CHARX 104 7 | SPECIAL 1 7 | CHAR 118 | BREAK EOF"},
      {"character by code", C::Cells("\xE6" "065\xE6" "7x"), "CHAR 65 | CHAR 120 | BREAK EOF"},
      {"hard space and soft hyphen", C::Cells("\xED\xF7"), "SPECIAL 6 1 | SPECIAL 3 1 | BREAK EOF"},
      {"font and pitch", C::Cells("\x9E" "3x\x9E" "By"), "FONTID 3 | HEIGHT 28 | CHAR 120 | CHAR 121 | BREAK EOF"},
      {"centring", C::Cells("\x1D" "c\xAE" "d"), "ALIGN 3 | CHAR 99 | BREAK PARA | ALIGN 1 | CHAR 100 | BREAK EOF"},
      {"an indent lasts to the paragraph end", C::Cells("\x1A" "a\xAE" "b"),
       "INDENTS 1008 0 1008 | CHAR 97 | BREAK PARA | INDENTS 0 0 0 | ALIGN 1 | CHAR 98 | BREAK EOF"},
      {"a decimal tab marks its stop until the paragraph end", C::Cells("\xFE" "12.5\xAE" "x"),
       "SPECIAL 1 1 | CHAR 49 | CHAR 50 | CHAR 46 | CHAR 53 | STARTTABS | TAB 4 46 0 1008 | TAB 1 46 0 1872 | "
       "ENDTABS | BREAK PARA | STARTTABS | TAB 1 46 0 1008 | TAB 1 46 0 1872 | ENDTABS | ALIGN 1 | CHAR 120 | BREAK EOF"},
      {"codes that send nothing", C::Cells(std::string("\x00\x04\x11\x1B\xC1\xD7\xEB\xEF\xFF" "a", 10)), "CHAR 97 | BREAK EOF"},
      {"a format line ends its paragraph and sets the format", C::Cells("a") + C::FormatLine('2', "--\xAF--") + C::Cells("b"),
       "CHAR 97 | BREAK PARA | MARGINS 0 1008 | INDENTS 0 0 0 | SPACING 2 480 0 0 | STARTTABS | TAB 1 46 0 576 | "
       "ENDTABS | ALIGN 1 | CHAR 98 | BREAK EOF"},
  };
  // Full comparison matters for the order of calls: a decimal tab's marked stops must precede the
  // break and the plain ones follow it.
  for (const auto& c : cases) EXPECT_EQ(Body(c.cells), c.log) << c.name;
}

// Covers the reset at a page change and the finding of pages in the directory. In the reset case
// the second page returns to the first format's margin and stops but keeps the spacing of 480,
// twice the single 240, from the page before.
TEST_F(RdMmfnTest, Pages) {
  const std::string format = kFirstFormat;
  const struct {
    const char* name;
    NoteFile file;
    // A std::string, because some expected logs are joined together around the first format's
    // calls.
    std::string log;
  } cases[] = {
      {"a new page resets attributes, height and format",
       NoteFile().Page(C::FormatLine('2', "--\xAF--") + C::Cells("\xB2\x9E" "3x", 0x01)).Page(C::Cells("y")),
       "BREAK PARA | MARGINS 0 1008 | INDENTS 0 0 0 | SPACING 2 480 0 0 | STARTTABS | TAB 1 46 0 576 | ENDTABS | "
       "ALIGN 1 | ATTR 4 1 | ATTR 2 1 | FONTID 3 | HEIGHT 28 | CHAR 120 | ATTR 4 0 | ATTR 2 0 | HEIGHT 24 | "
       "BREAK PARA | MARGINS 0 3456 | INDENTS 0 0 0 | SPACING 2 480 0 0 | STARTTABS | TAB 1 46 0 1008 | "
       "TAB 1 46 0 1872 | ENDTABS | ALIGN 1 | CHAR 121 | BREAK EOF"},
      {"pages follow their numbers, not the directory", NoteFile().Page(C::Cells("b"), 2).Page(C::Cells("a"), 1),
       "CHAR 97 | BREAK PARA | " + format + " | ALIGN 1 | CHAR 98 | BREAK EOF"},
      {"the older layout", NoteFile().Old().Page(C::Cells("a")), "CHAR 97 | BREAK EOF"},
      {"offsets of 0x8000 and more are unsigned", NoteFile().HighOffsets().Page(C::Cells("a")), "CHAR 97 | BREAK EOF"},
      {"a page past directory entry 255", NoteFile().Filler(254).HighOffsets().Page(C::Cells("a")).Page(C::Cells("b")),
       "CHAR 97 | BREAK PARA | " + format + " | ALIGN 1 | CHAR 98 | BREAK EOF"},
  };
  for (const auto& c : cases) EXPECT_EQ(Body(c.file), c.log) << c.name;
}

TEST_F(RdMmfnTest, NotMine) {
  EXPECT_EQ(OpenStatus(NoteFile().Page(C::Cells("a"))), VWERR_OK);
  // The format record is found, but its first byte is an x, so Open refuses the file after the
  // directory has been read.
  EXPECT_EQ(OpenStatus(NoteFile().Format(C::Cells("x")).Page(C::Cells("a"))), VWERR_NOTMINE) << "no 0xB3";
  ByteBuilder noFormat;
  // Version 256 with one entry, of type 1 and number 1: a page, but nothing of type 99 and number
  // 456 to locate the format line.
  noFormat.Le16(256).Le16(1).Le16(1).Le16(1).Resize(4000);
  // A document needs its format line but no page.
  EXPECT_EQ(OpenStatus(NoteFile()), VWERR_OK) << "no page";
  ReaderDriver d(VWGETRTNS);
  EXPECT_EQ(d.Open(noFormat.WriteFile(dir_.path(), "NOFMT.NTE"), 1041), VWERR_NOTMINE) << "no format record";
  ByteBuilder version;
  // 257 is next to the accepted 256, so the test shows that the version is compared exactly.
  version.Le16(257).Le16(0).Resize(4000);
  ReaderDriver d2(VWGETRTNS);
  EXPECT_EQ(d2.Open(version.WriteFile(dir_.path(), "VER.NTE"), 1041), VWERR_NOTMINE) << "version";
}

TEST_F(RdMmfnTest, ChunksUnderLaterFormatLinesRebuild) {
  NoteFile f;
  for (int i = 0; i < 4; ++i) {
    std::string t;
    for (int k = 0; k < 30; ++k) {
      // Format lines come before paragraphs 4, 12, 20 and 28 of a page, so many chunks start under
      // a format that Seek has to load again.
      if (k % 8 == 4) t += C::FormatLine(k % 16 == 4 ? '2' : 'H', "--\xAF---\xAF--");
      // The single 0xB2 flips bold once per paragraph and leaves it on for every other one. Mode 1
      // underlines each fifth paragraph, and the endings alternate between an indent after text
      // and a decimal tab. Chunks therefore begin in many different states.
      t += C::Cells("\xB2paragraph " + std::to_string(k) + (k % 3 ? "\x1A" "x" : "\xFE" "1.5") + "\xAE", k % 5 ? 3 : 1);
    }
    f.Page(t);
  }
  ReaderDriver d(VWGETRTNS);
  ASSERT_EQ(d.Open(f.WriteFile(dir_.path(), "TEST.NTE"), 1041), VWERR_OK);
  d.Section();
  // The same open document serves all three sizes, so the later ones also start with whatever
  // format the previous run left loaded.
  for (size_t n : {1, 3, 7}) ExpectPassesRebuild(d, n);
}

}  // namespace
