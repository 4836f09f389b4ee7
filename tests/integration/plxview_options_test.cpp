// plxview options: the view's and its engines' options set through their dialogs and read back
// by a fresh run.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <fstream>
#include <string>

#include "dibbuilder.h"
#include "plxview_run.h"
#include "tempfiles.h"
#include "test_env.h"
#include "wksbuilder.h"
#include "peers.h"

namespace {

// The view keeps its chain file in a directory of this test's own, not beside the binary.
class PlxviewOptions : public ::testing::Test {
 protected:
  // Each test's plxview runs are separate processes, so what one run saves reaches the next only
  // through files. The ini entry points them at this fixture's directory, which is new for every
  // test, so a test starts from the defaults whatever an earlier one saved.
  void SetUp() override {
    WritePrivateProfileString("VAREVIRAZ67", "userdir", dir_.path().c_str(), "PLX.INI");
  }
  // A null value removes the key from the ini file. This happens while dir_ still exists, because
  // members are destroyed after TearDown, so no later run is sent to a directory that has gone.
  void TearDown() override { WritePrivateProfileString("VAREVIRAZ67", "userdir", nullptr, "PLX.INI"); }
  // The value of the "key: value" line ("" when there is none).
  static std::string Line(const std::string& out, const std::string& key) {
    // The newline put before both strings ties the key to the start of a line and lets the first
    // line match too. Without it "clip-formats" would also match inside "sheet-clip-formats: ".
    std::string text = "\n" + out, head = "\n" + key + ": ";
    size_t at = text.find(head);
    if (at == std::string::npos) return "";
    at += head.size();
    // When the value ends the output with no newline after it, find gives npos; the length is then
    // larger than what is left and substr stops at the end of the text.
    return text.substr(at, text.find('\n', at) - at);
  }
  ScopedTempDir dir_;
};

// Three runs: one shows the defaults, one changes them, and a third without flags shows what was
// really stored.
TEST_F(PlxviewOptions, SetThroughTheDialogsAndKept) {
  PlxviewRun before = RunPlxview("options 2>/dev/null");
  ASSERT_EQ(before.status, 0);
  EXPECT_EQ(Line(before.out, "unknown"), "text");
  EXPECT_EQ(Line(before.out, "header"), "on");
  EXPECT_EQ(Line(before.out, "margins"), "0.50in 0.50in 0.50in 0.50in");

  // The margins mix spellings on purpose: 720tw is 720 / 1440 = 0.50 inch, and the bare 0.25 is
  // taken as inches. All of them read back as inches with two decimals.
  PlxviewRun set = RunPlxview("options --unknown hex --font Arial,14 --header off --margins 0.75in,720tw,0.25,1.5in 2>/dev/null");
  ASSERT_EQ(set.status, 0) << set.out;
  PlxviewRun after = RunPlxview("options 2>/dev/null");
  EXPECT_EQ(Line(after.out, "unknown"), "hex");
  EXPECT_EQ(Line(after.out, "font"), "Arial,14");
  EXPECT_EQ(Line(after.out, "header"), "off");
  EXPECT_EQ(Line(after.out, "margins"), "0.75in 0.50in 0.25in 1.50in");
  // The changing run prints the options as well. Comparing the whole text also covers the lines
  // not checked by key above.
  EXPECT_EQ(after.out, set.out);
}

// Every case must leave the output of a plain run identical to the first one, so the cases need no
// reset between them and one that saved something would show at once.
TEST_F(PlxviewOptions, BadValueSavesNothing) {
  PlxviewRun before = RunPlxview("options 2>/dev/null");
  ASSERT_EQ(before.status, 0);
  // In numbers, a quarter-inch step is 360 twips, so 100tw falls between 0 and 360, and 30000tw is
  // about 20.8 inches. In the entries with two flags the first is valid alone, which shows that an
  // accepted change does not outlive a later refusal.
  const char* bad[] = {
      "--unknown maybe",
      "--font Arial",
      "--font NoSuchFace,10",
      "--margins 100tw,0.5,0.5,0.5",         // between quarter-inch steps
      "--margins 0.25,0.5,0.5",               // three of four
      "--margins 30000tw,0.5,0.5,0.5",        // past the page
      "--margins 1080,720,360,2160",          // inches, the units pdf --margins takes: past the page
      "--margins 1ft,0.5,0.5,0.5",            // no such unit
      "--header off --font NoSuchFace,10",    // the print dialog's change is put back
      "--clip-formats text,bogus",
      "--mode fast",
      "--header off --clip-font NoSuchFace,10",
  };
  for (const char* args : bad) {
    PlxviewRun r = RunPlxview(std::string("options ") + args + " 2>/dev/null");
    EXPECT_EQ(r.status, 1) << args;
    // A fresh run reads the stored state, not what the failed run held in memory.
    EXPECT_EQ(RunPlxview("options 2>/dev/null").out, before.out) << args;
  }
}

TEST_F(PlxviewOptions, ClipboardOptionsAndModeReachTheEngine) {
  std::string doc = dir_.File("doc.txt");
  {
    // Binary mode keeps the CR LF as written, and the file is closed before plxview, another
    // process, reads it.
    FILE* f = std::fopen(doc.c_str(), "wb");
    std::fputs("Hello there\r\n", f);
    std::fclose(f);
  }
  PlxviewRun before = RunPlxview("options 2>/dev/null");
  EXPECT_EQ(Line(before.out, "clip-formats"), "text,rtf,ami");
  EXPECT_EQ(Line(before.out, "clip-contents"), "attributes,size,face,indents,spacing,tabs");
  EXPECT_EQ(Line(before.out, "mode"), "normal");
  // Each value differs from the default checked just above, so a flag that was ignored would fail
  // below.
  ASSERT_EQ(RunPlxview("options --clip-formats text,ami12 --clip-contents none --mode draft 2>/dev/null").status, 0);
  PlxviewRun after = RunPlxview("options 2>/dev/null");
  EXPECT_EQ(Line(after.out, "clip-formats"), "text,ami12");
  EXPECT_EQ(Line(after.out, "clip-contents"), "none");
  EXPECT_EQ(Line(after.out, "mode"), "draft");
  // copy writes what the options name: plain text and Ami 1.2, no RTF.
  std::string out = dir_.File("copy");
  // copy prints the path of each file it writes, so the checks look for names in its output.
  PlxviewRun copy = RunPlxview("copy " + doc + " -o " + out + " 2>/dev/null");
  ASSERT_EQ(copy.status, 0);
  EXPECT_NE(copy.out.find("text.txt"), std::string::npos) << copy.out;
  // The accented letter and the space each become an underscore, which gives the two in a row. The
  // leading slash ties the match to the start of the file name.
  EXPECT_NE(copy.out.find("/Am__Text_Format.txt"), std::string::npos) << copy.out;  // "Amí Text Format"
  // rtf is in the default list, so its absence shows that the saved list replaces the default and
  // is not added to it.
  EXPECT_EQ(copy.out.find("Rich_Text_Format"), std::string::npos) << copy.out;
  // png --mode is for its run only.
  ASSERT_EQ(RunPlxview("png " + doc + " --mode preview -o " + dir_.File("p.png") + " 2>/dev/null").status, 0);
  // The value to find is the draft saved earlier in this test, neither the preview just used nor
  // the default normal.
  EXPECT_EQ(Line(RunPlxview("options 2>/dev/null").out, "mode"), "draft");
  EXPECT_EQ(RunPlxview("png " + doc + " --mode sideways -o " + dir_.File("q.png") + " 2>/dev/null").status, 1);
}

}  // namespace

namespace {

TEST_F(PlxviewOptions, ReadersAsTheInformationDialogShowsThem) {
  PlxviewRun r = RunPlxview("readers 2>/dev/null");
  ASSERT_EQ(r.status, 0);
  // Each reader: its file name, one line per format id it serves, then its details.
  size_t at = r.out.find("RDASC.DLL\n");
  ASSERT_NE(at, std::string::npos) << r.out;
  // From the reader's name, the next newline ends its line, so ids is the start of the line below
  // it.
  size_t ids = r.out.find('\n', at) + 1;
  // Only the one line under the name is searched, so the same id listed for another reader would
  // not satisfy this.
  EXPECT_NE(r.out.substr(ids, r.out.find('\n', ids) - ids).find(" [4000]"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  [Spec Level 3.50]  [Filter Level 3.50] ["), std::string::npos) << r.out;
  // Rebuilding the list must give the same readers in the same order, since the whole output is
  // compared.
  PlxviewRun rebuilt = RunPlxview("readers --rebuild 2>/dev/null");
  EXPECT_EQ(rebuilt.status, 0);
  EXPECT_EQ(rebuilt.out, r.out);
  EXPECT_EQ(RunPlxview("readers --all 2>/dev/null").status, 1);
}

}  // namespace

namespace {

// The engines' dialogs are reached through small files of theirs.
class PlxviewEngineFiles {
 public:
  explicit PlxviewEngineFiles(const ScopedTempDir& dir) : dir_(dir) {}
  // A small sheet of two words and two numbers. No cell holds a lone "A", so the print test can
  // take " A " as the column heading.
  std::string Sheet() const {
    WksFile w;
    w.Width(0, 9).Width(1, 9).Label(0, 0, "North").Integer(1, 0, 12).Label(0, 1, "South").Integer(1, 1, 34);
    return w.WriteFile(dir_.path(), "SALES.WK1");
  }
  std::string Plot() const {
    // The stream is a temporary, closed at the end of this statement, so the plot is complete on
    // disk before its path is returned. It draws a single diagonal line.
    std::ofstream(dir_.File("LINE.PGL")) << "IN;PU0,0;PD1000,1000;PU;";
    return dir_.File("LINE.PGL");
  }
  std::string Bitmap() const {
    // Four pixels of one byte make a row of exactly 4 bytes, so the rows need no padding and the
    // data is 4 x 2 = 8 bytes. The values 0 to 3 index the four palette entries.
    DibLayout d;
    d.width = 4, d.height = 2, d.bits = 8, d.palette = {0x000000, 0xFF0000, 0x00FF00, 0xFFFFFF};
    d.coloursUsed = 4;
    d.data = {0, 1, 2, 3, 3, 2, 1, 0};
    return DibFile(d).WriteFile(dir_.path(), "TILE.BMP");
  }
  // What plxview copy writes for path, a file a line.
  std::string Copied(const std::string& path, const std::string& name) const {
    // Callers pass a new name for each copy, so the output of one never mixes with that of
    // another.
    PlxviewRun r = RunPlxview("copy " + path + " -o " + dir_.File(name) + " 2>/dev/null");
    EXPECT_EQ(r.status, 0) << path;
    return r.out;
  }

 private:
  // Held by reference: the directory must outlive this object, as the fixture's does.
  const ScopedTempDir& dir_;
};

// Without arguments this only reads the saved options; with them it changes the options and
// returns the resulting list.
PlxviewRun Options(const std::string& args = "") { return RunPlxview("options " + args + " 2>/dev/null"); }

struct Setting {
  const char* flag;
  const char* key;
  const char* before;  // what a fresh configuration shows
  const char* value;
};
// Each value differs from the one in the before column, so a flag without effect is noticed. Lists
// are compared as text, so their names stand in the order in which plxview prints them.
const Setting kSettings[] = {
    {"--sheet-grid", "sheet-grid", "on", "off"},
    {"--sheet-print-grid", "sheet-print-grid", "on", "off"},
    {"--sheet-headings", "sheet-headings", "on", "off"},
    {"--sheet-clip-formats", "sheet-clip-formats", "text,rtf,ami", "rtf,ami12,pwplus,wswin,legacy"},
    {"--sheet-rtf-layout", "sheet-rtf-layout", "table", "optimized-tabs"},
    {"--sheet-ami-layout", "sheet-ami-layout", "table", "tabs"},
    {"--sheet-clip-font", "sheet-clip-font", "Helv,10", "Arial,14"},
    {"--bitmap-aspect", "bitmap-aspect", "original", "stretch"},
    {"--bitmap-border", "bitmap-border", "off", "on"},
    {"--bitmap-clip-formats", "bitmap-clip-formats", "bitmap,dib,palette", "dib"},
    {"--bitmap-dither", "bitmap-dither", "off", "on"},
    {"--vector-aspect", "vector-aspect", "original", "stretch"},
    {"--vector-border", "vector-border", "off", "on"},
    {"--vector-clip-formats", "vector-clip-formats", "bitmap,dib,palette,metafile", "dib,metafile"},
};

TEST_F(PlxviewOptions, SetThroughTheEnginesDialogsAndKept) {
  PlxviewRun before = Options();
  ASSERT_EQ(before.status, 0);
  std::string all;
  for (const Setting& s : kSettings) {
    EXPECT_EQ(Line(before.out, s.key), s.before) << s.key << "\n" << before.out;
    // All the flags go into one command line, so a single run has to carry changes through the
    // dialogs of all three engines.
    all += std::string(" ") + s.flag + " " + s.value;
  }
  PlxviewRun set = Options(all);
  ASSERT_EQ(set.status, 0) << set.out;
  for (const Setting& s : kSettings) EXPECT_EQ(Line(set.out, s.key), s.value) << s.key;
  // The view's own options are untouched by the engines' dialogs.
  EXPECT_EQ(Line(set.out, "unknown"), "text");
  EXPECT_EQ(Line(set.out, "clip-formats"), "text,rtf,ami");
  EXPECT_EQ(Options().out, set.out);
  // A layout chosen while its format is off is kept for when the format is checked again.
  ASSERT_EQ(Options("--sheet-clip-formats text --sheet-rtf-layout tabs").status, 0);
  // The layout was optimized-tabs after the large run and became tabs while only text was checked,
  // so tabs here can come only from that previous run.
  PlxviewRun after = Options("--sheet-clip-formats rtf");
  EXPECT_EQ(Line(after.out, "sheet-rtf-layout"), "tabs");
  EXPECT_EQ(Line(after.out, "sheet-clip-formats"), "rtf");
  ASSERT_EQ(Options("--sheet-clip-formats none --bitmap-clip-formats none").status, 0);
  EXPECT_EQ(Line(Options().out, "sheet-clip-formats"), "none");
  EXPECT_EQ(Line(Options().out, "bitmap-clip-formats"), "none");
}

TEST_F(PlxviewOptions, EngineBadValueExitsOneAndChangesNothing) {
  // Start from values that are not the defaults. A refused run that fell back to the defaults
  // instead of the saved settings would then be caught.
  ASSERT_EQ(Options("--sheet-clip-font Arial,12 --unknown hex").status, 0);
  PlxviewRun before = Options();
  ASSERT_EQ(before.status, 0);
  struct Bad {
    const char* args;
    const char* named;  // the flag the message names; null for a value only the dialog refuses
  };
  // The entries with a null name put a valid change before a well-formed value that is refused
  // later, across different dialogs, so the earlier change has to be undone.
  const Bad bad[] = {
      {"--sheet-grid maybe", "--sheet-grid"},
      {"--sheet-headings", "--sheet-headings"},
      {"--sheet-clip-formats text,dib", "--sheet-clip-formats"},
      {"--sheet-rtf-layout columns", "--sheet-rtf-layout"},
      {"--sheet-ami-layout 2", "--sheet-ami-layout"},
      {"--sheet-clip-font Arial", "--sheet-clip-font"},
      {"--bitmap-aspect wide", "--bitmap-aspect"},
      {"--bitmap-border yes", "--bitmap-border"},
      {"--bitmap-clip-formats bitmap,text", "--bitmap-clip-formats"},
      {"--bitmap-dither yes", "--bitmap-dither"},
      {"--vector-aspect wide", "--vector-aspect"},
      {"--vector-border 1", "--vector-border"},
      {"--vector-clip-formats dib,rtf", "--vector-clip-formats"},
      {"--vector-border on --sheet-clip-font NoSuchFace,10", nullptr},
      {"--sheet-grid off --bitmap-border on --sheet-clip-font NoSuchFace,10", nullptr},
      {"--header off --sheet-grid off --font NoSuchFace,10", nullptr},
      {"--sheet-clip-font Helv,10 --margins 100tw,0.5,0.5,0.5", nullptr},  // the sheet's font is put back
      {"--unknown text --clip-font NoSuchFace,10", nullptr},             // and the view's display options
  };
  for (const Bad& b : bad) {
    // The order of the redirections matters: stderr is first joined to the captured pipe, then
    // stdout alone is thrown away. Reversed, both would be lost.
    PlxviewRun r = RunPlxview(std::string("options ") + b.args + " 2>&1 >/dev/null");
    EXPECT_EQ(r.status, 1) << b.args;
    // The message names the option and its value (or that it has none).
    const std::string args = b.args;
    // The expected message is built from the arguments. For "--sheet-grid maybe" the space at
    // index 12 becomes " '", giving "--sheet-grid 'maybe': bad value; wanted: ". When the
    // arguments are no longer than the flag there is no value, giving "--sheet-headings: no value;
    // wanted: ".
    const std::string says = !b.named ? "" : args.size() == std::strlen(b.named) ? args + ": no value; wanted: "
                                                                                 : std::string(args).replace(std::strlen(b.named), 1, " '") + "': bad value; wanted: ";
    if (b.named) EXPECT_NE(r.out.find(says), std::string::npos) << r.out;
    else EXPECT_NE(r.out.find("nothing saved"), std::string::npos) << r.out;
    EXPECT_EQ(Options().out, before.out) << b.args;
  }
}

// Each engine is run before and after its settings change, so the differences in the output come
// from the saved options.
TEST_F(PlxviewOptions, EnginesUseTheSavedSettings) {
  PlxviewEngineFiles files(dir_);
  std::string sheet = files.Sheet(), bitmap = files.Bitmap();
  std::string sheetCopy = files.Copied(sheet, "s1"), bitmapCopy = files.Copied(bitmap, "b1");
  EXPECT_NE(sheetCopy.find("/text.txt"), std::string::npos) << sheetCopy;
  EXPECT_NE(sheetCopy.find("/Rich_Text_Format.rtf"), std::string::npos) << sheetCopy;
  EXPECT_NE(bitmapCopy.find("/bitmap.bmp"), std::string::npos) << bitmapCopy;
  EXPECT_NE(bitmapCopy.find("/palette.txt"), std::string::npos) << bitmapCopy;
  // Taken while the gridlines are still on; both picture comparisons below use it as the
  // reference.
  ASSERT_EQ(RunPlxview("png " + sheet + " -o " + dir_.File("grid.png") + " 2>/dev/null").status, 0);

  const std::string plotCopy = files.Copied(files.Plot(), "v1");
  EXPECT_NE(plotCopy.find("/picture.wmf"), std::string::npos) << plotCopy;
  EXPECT_NE(plotCopy.find("/bitmap.bmp"), std::string::npos) << plotCopy;

  ASSERT_EQ(Options("--sheet-clip-formats legacy --sheet-grid off --bitmap-clip-formats dib --vector-clip-formats metafile").status, 0);
  const std::string metafileOnly = files.Copied(files.Plot(), "v2");
  EXPECT_NE(metafileOnly.find("/picture.wmf"), std::string::npos) << metafileOnly;
  // Matching the bare extension rules out bitmap.bmp and dib.bmp together.
  EXPECT_EQ(metafileOnly.find(".bmp"), std::string::npos) << metafileOnly;
  sheetCopy = files.Copied(sheet, "s2");
  EXPECT_EQ(sheetCopy.find("/text.txt"), std::string::npos) << sheetCopy;
  EXPECT_EQ(sheetCopy.find("Rich_Text_Format"), std::string::npos) << sheetCopy;
  EXPECT_NE(sheetCopy.find("/Legacy_Text.txt"), std::string::npos) << sheetCopy;
  bitmapCopy = files.Copied(bitmap, "b2");
  EXPECT_NE(bitmapCopy.find("/dib.bmp"), std::string::npos) << bitmapCopy;
  EXPECT_EQ(bitmapCopy.find("bitmap.bmp"), std::string::npos) << bitmapCopy;
  EXPECT_EQ(bitmapCopy.find("palette.txt"), std::string::npos) << bitmapCopy;
  // Without gridlines the view paints fewer lines: the picture differs, and returns with them.
  ASSERT_EQ(RunPlxview("png " + sheet + " -o " + dir_.File("plain.png") + " 2>/dev/null").status, 0);
  // cmp returns nonzero for a missing file as well as for a different one, so the png run's status
  // is asserted first.
  EXPECT_NE(RunShell("cmp -s " + dir_.File("grid.png") + " " + dir_.File("plain.png")).status, 0);
  ASSERT_EQ(Options("--sheet-grid on").status, 0);
  ASSERT_EQ(RunPlxview("png " + sheet + " -o " + dir_.File("again.png") + " 2>/dev/null").status, 0);
  // Equality here is byte for byte, so it relies on the same sheet and settings always giving the
  // same PNG.
  EXPECT_EQ(RunShell("cmp -s " + dir_.File("grid.png") + " " + dir_.File("again.png")).status, 0);
}

TEST_F(PlxviewOptions, EnginePrintOptionsReachThePage) {
  PLX_REQUIRE_TOOLS("pdftotext", "pdftoppm");
  PlxviewEngineFiles files(dir_);
  std::string sheet = files.Sheet(), bitmap = files.Bitmap();
  // Prints the sheet with the options saved at that moment and returns its words; -layout keeps
  // the columns apart with spaces, which the search for " A " needs.
  auto text = [&](const std::string& name) {
    std::string pdf = dir_.File(name);
    EXPECT_EQ(RunPlxview("pdf " + sheet + " -o " + pdf + " 2>/dev/null").status, 0);
    return RunShell("pdftotext -layout " + pdf + " -").out;
  };
  // With no output name pdftoppm writes the picture to stdout, so the page comes back as a string
  // that can be compared directly. 20 dots an inch keeps it small.
  auto page = [&](const std::string& name) {
    std::string pdf = dir_.File(name);
    EXPECT_EQ(RunPlxview("pdf " + bitmap + " -o " + pdf + " 2>/dev/null").status, 0);
    return RunShell("pdftoppm -r 20 -gray " + pdf).out;
  };
  // Both must be printed before the options change, as they are what the later pages are compared
  // with.
  std::string headed = text("headed.pdf"), original = page("original.pdf");
  EXPECT_NE(headed.find(" A "), std::string::npos) << headed;  // the column heading
  ASSERT_EQ(Options("--sheet-headings off --bitmap-aspect stretch").status, 0);
  std::string plain = text("plain.pdf");
  // Finding a cell's word first shows that the heading is missing from a printed sheet and not
  // from an empty page.
  EXPECT_NE(plain.find("North"), std::string::npos) << plain;
  EXPECT_EQ(plain.find(" A "), std::string::npos) << plain;
  std::string stretched = page("stretched.pdf");
  // An empty result from a failed conversion would also differ from the original, so it is ruled
  // out before the comparison.
  EXPECT_FALSE(stretched.empty());
  EXPECT_NE(stretched, original);
}

}  // namespace
