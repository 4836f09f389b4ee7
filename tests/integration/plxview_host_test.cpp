// plxview as a Unix user meets it at its edges: stopped by a signal, writing to a full disk,
// asked for what a file does not have, writing to standard output, keeping its options per
// Windows directory. Each case is a run of the real program, checked for its exit status, its
// message and the files it leaves.
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "peers.h"
#include "plxview_run.h"
#include "test_env.h"
#include "wpbuilder.h"

namespace fs = std::filesystem;

namespace {

const std::string kPlxview = std::string(PLX_BIN_DIR) + "/plxview";

std::string Slurp(const std::string& path) { return ReadBytesFromFile(path); }
void Put(const std::string& path, const std::string& bytes) { WriteBytesToFile(path, bytes.data(), bytes.size()); }

// Every name in dir, hidden ones too.
std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

std::string Numbered(int lines) {
  std::string s;
  for (int i = 0; i < lines; ++i) s += "Line " + std::to_string(i) + " of a long document, read for a while.\r\n";
  return s;
}

class PlxviewHost : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kPlxview)) GTEST_SKIP() << "plxview is not built";
    fs::create_directory(tmp_);
    doc_ = dir_.File("doc.txt");
    Put(doc_, "The first line.\r\nThe second line.\r\n");
  }
  // A run with its own $TMPDIR, so whatever it leaves there shows.
  PlxviewRun Run(const std::string& args) { return RunShell("TMPDIR=" + tmp_ + " " + kPlxview + " " + args + " 2>&1"); }

  ScopedTempDir dir_;
  const std::string tmp_ = dir_.File("tmp");
  std::string doc_;
};

// Each command stopped part way by each of the four signals: the exit status is 128 + the
// signal, and neither the output, nor its temporary file, nor anything in $TMPDIR is left.
TEST_F(PlxviewHost, ASignalStopsEveryCommandAndLeavesNothing) {
  const std::string big = dir_.File("big.txt");
  Put(big, Numbered(600000));
  struct Case {
    const char* command;
    const char* waitFor;  // the signal is sent once this is in the output folder
  } commands[] = {{"text", ".plx"}, {"rtf", ".plx"}, {"pdf", ""}, {"copy", ""}};
  const int signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
  for (const Case& c : commands)
    for (int sig : signals) {
      SCOPED_TRACE(std::string(c.command) + " signal " + std::to_string(sig));
      const std::string out = dir_.File("out");
      fs::remove_all(out);
      const bool intoDir = std::string(c.command) == "copy";
      if (!intoDir) fs::create_directory(out);
      // The run is sent the signal while it works: once its temporary output is there, or
      // (for commands that write only at the end) a moment after it started.
      // (The shell's own globbing, no process per look: the temporary file may be there briefly.)
      std::string wait = *c.waitFor ? "i=0; while [ $i -lt 2000000 ]; do set -- " + out + "/" + c.waitFor +
                                          "*; [ -e \"$1\" ] && break; i=$((i+1)); done; "
                                    : "sleep 0.4; ";
      PlxviewRun r = RunShell("TMPDIR=" + tmp_ + " " + kPlxview + " " + c.command + " " + big + " -o " + out +
                              (intoDir ? "" : "/big.out") + " 2>/dev/null & pid=$!; " + wait + "kill -" +
                              std::to_string(sig) + " $pid; wait $pid; echo $?");
      EXPECT_EQ(r.out, std::to_string(128 + sig) + "\n");
      EXPECT_EQ(Names(out), std::vector<std::string>{});
      EXPECT_EQ(Names(tmp_), std::vector<std::string>{});
    }
  // A reader that stops reading ends the run quietly, and as cleanly.
  const std::string status = dir_.File("status");
  PlxviewRun closed = RunShell("(TMPDIR=" + tmp_ + " " + kPlxview + " text " + big + " 2>&1; echo $? >" + status + ") | head -c 5");
  EXPECT_EQ(closed.out, "Line ");
  EXPECT_EQ(Slurp(status), std::to_string(128 + SIGPIPE) + "\n");
  EXPECT_EQ(Names(tmp_), std::vector<std::string>{});
}

// A full disk is named as such, and no partial file is left on it.
TEST_F(PlxviewHost, AWriteFailureNamesItsCause) {
  const std::string mid = dir_.File("mid.txt");
  Put(mid, Numbered(4000));
  for (const char* cmd : {"text", "rtf", "png", "pdf"}) {
    PlxviewRun r = Run(std::string(cmd) + " " + mid + " -o /dev/full");
    EXPECT_EQ(r.status, 2) << cmd << ": " << r.out;
    EXPECT_NE(r.out.find("/dev/full: write failed: No space left on device"), std::string::npos) << cmd << ": " << r.out;
  }
  // A file system that fills up under the writer (the view's own RTF and PNG writers too).
  const std::string small = dir_.File("small");
  fs::create_directory(small);
  if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0) GTEST_SKIP() << "no tmpfs can be mounted here";
  struct Unmount {
    std::string at;
    ~Unmount() { ::umount(at.c_str()); }
  } unmount{small};
  Put(small + "/kept.txt", "kept");
  for (const char* cmd : {"text", "rtf", "pdf"}) {
    PlxviewRun r = Run(std::string(cmd) + " " + mid + " -o " + small + "/kept.txt");
    EXPECT_EQ(r.status, 2) << cmd << ": " << r.out;
    EXPECT_NE(r.out.find("No space left on device"), std::string::npos) << cmd << ": " << r.out;
    EXPECT_EQ(Names(small), std::vector<std::string>{"kept.txt"}) << cmd;
    EXPECT_EQ(Slurp(small + "/kept.txt"), "kept") << cmd;
  }
  PlxviewRun png = Run("png " + mid + " -o " + small + "/big.png --size 3000x3000");
  EXPECT_EQ(png.status, 2) << png.out;
  EXPECT_NE(png.out.find("No space left on device"), std::string::npos) << png.out;
  EXPECT_EQ(Names(small), std::vector<std::string>{"kept.txt"});
}

// The saved options live in the user's Windows directory: two users (two PLX_WINDIRs) of one
// build never see each other's, and PLX.INI's userdir still decides where they go when set.
TEST_F(PlxviewHost, OptionsArePerWindowsDirectory) {
  const std::string a = dir_.File("a"), b = dir_.File("b"), user = dir_.File("user");
  for (const std::string& d : {a, b, user}) fs::create_directory(d);
  auto options = [&](const std::string& windir, const std::string& args) {
    return RunShell("PLX_WINDIR=" + windir + " " + kPlxview + " options " + args + " 2>&1");
  };
  ASSERT_EQ(options(a, "--unknown hex").status, 0);
  EXPECT_NE(options(a, "").out.find("unknown: hex"), std::string::npos);
  EXPECT_NE(options(b, "").out.find("unknown: text"), std::string::npos);
  EXPECT_TRUE(fs::exists(a + "/viewwin.CA"));
  EXPECT_TRUE(fs::exists(b + "/viewwin.CA"));
  Put(b + "/PLX.INI", "[VAREVIRAZ67]\nuserdir=" + user + "\n");
  ASSERT_EQ(options(b, "--unknown none").status, 0);
  EXPECT_TRUE(fs::exists(user + "/viewwin.CA"));
  EXPECT_NE(options(b, "").out.find("unknown: none"), std::string::npos);
  EXPECT_NE(options(a, "").out.find("unknown: hex"), std::string::npos);
}

// What the view cannot give is an error with its reason, never an empty or blank output that
// exits 0; and no output is left behind.
TEST_F(PlxviewHost, FailuresAreFailures) {
  PLX_REQUIRE_TOOLS("convert");
  const std::string pic = dir_.File("pic.bmp"), unknown = dir_.File("noise.bin");
  ASSERT_EQ(RunShell("convert -size 40x30 gradient:red-blue -type truecolor BMP3:" + pic + " && echo ok").out, "ok\n");
  std::string noise;
  for (int i = 0; i < 5000; ++i) noise += char((i * 7919 + i / 13) & 0xFF);
  Put(unknown, noise);
  const std::string out = dir_.File("out"), outFile = out + "/result";
  struct Case {
    std::string setUp;  // options set before the run ("" none)
    std::string args;   // the output is outFile
    const char* says;
  } cases[] = {
      {"--unknown hex", "pdf " + unknown, "noise.bin: the view cannot print this file: it shows it as hex view"},
      {"--unknown none", "pdf " + unknown, "noise.bin: the view cannot print this file: it shows it as nothing"},
      {"--unknown text", "text " + pic, "pic.bmp: the section shown has no text (the view shows it as bitmap)"},
      {"", "rtf " + pic, "pic.bmp: the section shown has no text (the view shows it as bitmap)"},
      {"", "text " + doc_ + " --section 3", "doc.txt: there is no section 3: the file has one section, 0"},
      {"", "png " + doc_ + " --section 1", "doc.txt: there is no section 1"},
      {"", "rtf " + doc_ + " --section 2", "doc.txt: there is no section 2"},
      {"--clip-formats none", "copy " + doc_, "doc.txt: the view put nothing on the clipboard"},
      {"--bitmap-clip-formats none", "copy " + pic, "pic.bmp: No clipboard formats have been chosen."},  // the engine says
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    if (!c.setUp.empty()) {
      ASSERT_EQ(Run("options " + c.setUp).status, 0);
    }
    fs::remove_all(out);
    fs::create_directory(out);
    PlxviewRun r = Run(c.args + " -o " + (c.args.rfind("copy", 0) == 0 ? out : outFile));
    EXPECT_EQ(r.status, 3) << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    EXPECT_EQ(Names(out), std::vector<std::string>{});
  }
  // Text alone is what `text` asks for: it comes whatever clipboard formats are chosen.
  ASSERT_EQ(Run("options --clip-formats none").status, 0);
  PlxviewRun text = Run("text " + doc_);
  EXPECT_EQ(text.status, 0) << text.out;
  EXPECT_NE(text.out.find("The second line."), std::string::npos) << text.out;

  // With no printer, the view's own message is the one reason given.
  const std::string noPrinter = dir_.File("noprinter");
  fs::create_directory(noPrinter);
  Put(noPrinter + "/WIN.INI", "[windows]\ndevice=\n");
  PlxviewRun pdf = RunShell("PLX_WINDIR=" + noPrinter + " " + kPlxview + " pdf " + doc_ + " -o " + outFile + " 2>&1");
  EXPECT_EQ(pdf.status, 3);
  EXPECT_EQ(pdf.out, "plxview: " + doc_ + ": No printer has been installed\n");
  EXPECT_EQ(Names(out), std::vector<std::string>{});
}

// A file past what a section holds is shown up to the cut: the text ends at its last whole line,
// the message says the output is cut, and the run exits 5.
TEST_F(PlxviewHost, ACutSectionEndsAtAWholeLineAndExitsFive) {
  const std::string big = dir_.File("huge.txt"), out = dir_.File("huge.out");
  {
    std::ofstream f(big, std::ios::binary);
    const std::string block = Numbered(20000);  // about 1 MB, lines of odd lengths
    for (int i = 0; i < 150; ++i) f << block;
  }
  for (const std::string& to : {std::string(" -o ") + out, std::string(" > ") + out}) {
    PlxviewRun r = RunShell(kPlxview + " text " + big + to + " 2>" + dir_.File("err"));
    EXPECT_EQ(r.status, 5) << to;
    EXPECT_NE(Slurp(dir_.File("err")).find("is cut; output cut (exit status 5)"), std::string::npos) << Slurp(dir_.File("err"));
    const std::string text = Slurp(out);
    EXPECT_GT(text.size(), 100u << 20) << to;
    EXPECT_LT(text.size(), fs::file_size(big)) << to;
    EXPECT_EQ(text.substr(text.size() - 1), "\n") << to;
    // Whole lines of the document, in order, from its start (its CR LF line ends as LF).
    std::ifstream f(big, std::ios::binary);
    std::string head;
    for (std::string line; head.size() < text.size() && std::getline(f, line);) head += line.substr(0, line.size() - 1) + "\n";
    EXPECT_TRUE(head == text) << to;
    EXPECT_EQ(Slurp(dir_.File("err")).find("reading"), std::string::npos) << "a progress bar off a terminal";
  }
  PlxviewRun help = RunShell(kPlxview + " --help");
  EXPECT_NE(help.out.find("5  output cut"), std::string::npos) << help.out;

  // On a terminal, a long read shows the share of the file read, growing.
  PLX_REQUIRE_TOOLS("script");
  PlxviewRun tty = RunShell("script -qec '" + kPlxview + " text " + big + " -o /dev/null' /dev/null");
  std::vector<int> shares;
  for (size_t at = 0; (at = tty.out.find("plxview: reading huge.txt [", at)) != std::string::npos; ++at) {
    const size_t close = tty.out.find("] ", at);
    if (close != std::string::npos) shares.push_back(std::atoi(tty.out.c_str() + close + 2));
  }
  ASSERT_FALSE(shares.empty()) << tty.out;
  EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
  EXPECT_GT(shares.back(), 0);
  EXPECT_LE(shares.back(), 100);
}

// "-o -" is standard output for every command that writes one file, and the same bytes as a
// file gets; "-" as the input is standard input when that is a regular file, else refused.
TEST_F(PlxviewHost, DashIsStandardOutputAndInput) {
  const std::string in = "cd " + dir_.path() + " && " + kPlxview + " ";
  for (const char* cmd : {"text", "rtf", "png"}) {
    SCOPED_TRACE(cmd);
    const std::string file = dir_.File(std::string("o.") + cmd);
    ASSERT_EQ(RunShell(in + cmd + " doc.txt -o " + file).status, 0);
    PlxviewRun piped = RunShell(in + cmd + " doc.txt -o - 2>/dev/null | cat");
    EXPECT_TRUE(piped.out == Slurp(file)) << piped.out.size() << " against " << Slurp(file).size();
    PlxviewRun fromStdin = RunShell(in + cmd + " - -o - < doc.txt 2>/dev/null");
    EXPECT_EQ(fromStdin.status, 0);
    EXPECT_TRUE(fromStdin.out == Slurp(file));
  }
  PlxviewRun pdf = RunShell(in + "pdf doc.txt -o - 2>/dev/null | head -c 5");
  EXPECT_EQ(pdf.out, "%PDF-");
  EXPECT_EQ(RunShell(in + "id - < doc.txt").out, "-: 1999 Unknown format\n");
  EXPECT_EQ(Names(dir_.path()), (std::vector<std::string>{"doc.txt", "o.png", "o.rtf", "o.text", "tmp"}));

  struct Refused {
    std::string args;
    int status;
    const char* says;
  } refused[] = {
      {"cat doc.txt | " + kPlxview + " text -", 2, "-: standard input is not a regular file"},
      {kPlxview + " info - < /dev/null", 2, "-: standard input is not a regular file"},
      {kPlxview + " copy doc.txt -o -", 1, "-o names a directory, not standard output"},
      {kPlxview + " png doc.txt doc.txt -o -", 1, "standard output takes one file's png"},
  };
  for (const Refused& r : refused) {
    PlxviewRun run = RunShell("cd " + dir_.path() + " && " + r.args + " 2>&1");
    EXPECT_EQ(run.status, r.status) << r.args << ": " << run.out;
    EXPECT_NE(run.out.find(r.says), std::string::npos) << r.args << ": " << run.out;
  }
}

// A path longer than the view's 144 bytes is viewed from its own folder; the outputs and the
// other inputs of the run are still named from where it started.
TEST_F(PlxviewHost, ALongPathIsViewedFromItsFolder) {
  std::string deep = dir_.path();
  for (char c : {'a', 'b', 'c'}) deep += "/" + std::string(60, c);
  fs::create_directories(deep);
  const std::string longDoc = deep + "/long.txt";
  Put(longDoc, "A document in a deep folder.\r\n");
  ASSERT_GT(longDoc.size(), 144u);
  const std::string in = "cd " + dir_.path() + " && " + kPlxview + " ";
  PlxviewRun text = RunShell(in + "text " + longDoc + " doc.txt -o outs 2>&1");
  EXPECT_EQ(text.status, 0) << text.out;
  EXPECT_EQ(Slurp(dir_.File("outs/long.txt.txt")), "A document in a deep folder.\n");
  EXPECT_EQ(Slurp(dir_.File("outs/doc.txt.txt")), HostText(Slurp(doc_)));
  for (const char* cmd : {"rtf", "png", "pdf"}) {
    PlxviewRun r = RunShell(in + cmd + " " + longDoc + " -o out." + cmd + " 2>&1");
    EXPECT_EQ(r.status, 0) << cmd << ": " << r.out;
    EXPECT_GT(fs::file_size(dir_.File(std::string("out.") + cmd)), 100u) << cmd;
  }
  EXPECT_NE(Slurp(dir_.File("out.rtf")).find("A document in a deep folder."), std::string::npos);
  EXPECT_NE(RunShell(in + "info " + longDoc).out.find("status: No Error"), std::string::npos);
  EXPECT_EQ(RunShell(in + "id " + longDoc).out, longDoc + ": 1999 Unknown format\n");
  // What the document links to beside it is found there, from wherever the run started.
  PLX_REQUIRE_TOOLS("convert");
  ASSERT_EQ(RunShell("convert -size 64x48 xc:'rgb(200,30,40)' -type TrueColor BMP3:" + deep + "/P24.BMP && echo ok").out, "ok\n");
  Wp5Codes::Box box;
  box.flags = 2;  // linked
  box.name = "P24.BMP";
  Wp5Doc linking;
  linking.Body(Wp5Codes().GraphicBox(box));
  const std::string picture = linking.WriteFile(deep, "DOC.WP"), png = dir_.File("linked.png");
  PlxviewRun shown = RunShell(in + "png " + picture + " -o " + png + " --size 400x300 --mode normal 2>&1");
  ASSERT_EQ(shown.status, 0) << shown.out;
  PlxviewRun red = RunShell("convert " + png + " -fill black +opaque 'rgb(200,30,40)' -fill white -opaque 'rgb(200,30,40)'"
                            " -format '%[fx:int(mean*w*h+0.5)]' info:");
  EXPECT_GT(std::atoi(red.out.c_str()), 1000) << "the linked picture is drawn";

  // A file name itself over the limit still cannot be given to the view.
  const std::string longName = dir_.File(std::string(150, 'n') + ".txt");
  Put(longName, "x");
  PlxviewRun r = RunShell(in + "text " + longName + " 2>&1");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find("the file name is 154 bytes long"), std::string::npos) << r.out;
}

// The engines' message boxes reach standard error, each text once per file however many copies
// a conversion makes.
TEST_F(PlxviewHost, AnEnginesWarningIsToldOnce) {
  Wp5Codes body;
  Wp5Codes::Box box;
  box.flags = 2;  // a linked picture: graphics are not text, and the engine says so
  box.name = "PIC.BMP";
  for (int i = 0; i < 20000; ++i) {
    if (i % 500 == 0) body.GraphicBox(box);
    body.Text("Line " + std::to_string(i) + " of a document with pictures between its lines.").HardReturn();
  }
  Wp5Doc doc;
  doc.Body(body);
  const std::string path = doc.WriteFile(dir_.path(), "PICTURES.WP");
  for (const std::string& to : {std::string(" -o ") + dir_.File("p.txt"), std::string(" > /dev/null")}) {
    PlxviewRun r = RunShell(kPlxview + " text " + path + " 2>&1" + to);
    EXPECT_EQ(r.status, 0) << to << ": " << r.out;
    const std::string said = "plxview: " + path + ": The selected graphic objects have not been placed on the clipboard.";
    const size_t first = r.out.find(said);
    EXPECT_NE(first, std::string::npos) << to << ": " << r.out;
    EXPECT_EQ(r.out.find(said, first + 1), std::string::npos) << to << ": " << r.out;
  }
  EXPECT_NE(Slurp(dir_.File("p.txt")).find("Line 19999 of a document"), std::string::npos);
}

// A bad option value is named with what its option takes; the folder copy writes into is made
// with its parents; a picture is not written under another kind's name.
TEST_F(PlxviewHost, BadValuesAreNamedAndOutputsGoWhereAsked) {
  struct Case {
    std::string args;
    const char* says;
  } cases[] = {
      {"png " + doc_ + " -o x.png --size 10x10", "--size '10x10': bad value; wanted: WIDTHxHEIGHT"},
      {"png " + doc_ + " -o x.png --mode fast", "--mode 'fast': bad value; wanted: draft, normal or preview"},
      {"text " + doc_ + " --section two", "--section 'two': bad value; wanted: a section number"},
      {"pdf " + doc_ + " -o x.pdf --margins 1,2,3", "--margins '1,2,3': bad value; wanted: TOP,BOTTOM,LEFT,RIGHT"},
      {"pdf " + doc_ + " -o x.pdf --header maybe", "--header 'maybe': bad value; wanted: on or off"},
      {"pdf " + doc_ + " -o x.pdf --paper a5", "--paper 'a5': bad value; wanted: letter or a4"},
      {"pdf " + doc_ + " -o x.pdf --font Arial", "--font 'Arial': bad value; wanted: FACE,SIZE"},
      {"options --header maybe", "--header 'maybe': bad value; wanted: on|off"},
      {"options --margins 1ft,1,1,1", "--margins '1ft,1,1,1': bad value; wanted: TOP,BOTTOM,LEFT,RIGHT"},
      {"options --font", "--font: no value; wanted: FACE,SIZE"},
      {"text --bogus " + doc_, "text: unknown option '--bogus'"},
  };
  for (const Case& c : cases) {
    PlxviewRun r = Run(c.args);
    EXPECT_EQ(r.status, 1) << c.args << ": " << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << ": " << r.out;
  }
  const std::string nested = dir_.File("a/b/c");
  PlxviewRun copy = Run("copy " + doc_ + " -o " + nested);
  EXPECT_EQ(copy.status, 0) << copy.out;
  EXPECT_EQ(Slurp(nested + "/text.txt"), "The first line.\nThe second line.\n");
  PlxviewRun jpg = Run("png " + doc_ + " -o " + dir_.File("x.jpg"));
  EXPECT_EQ(jpg.status, 1);
  EXPECT_NE(jpg.out.find("x.jpg: png writes PNG only"), std::string::npos) << jpg.out;
  EXPECT_EQ(Names(dir_.path()), (std::vector<std::string>{"a", "doc.txt", "tmp"}));
  EXPECT_EQ(Run("png " + doc_ + " -o " + dir_.File("x.PNG")).status, 0);
}

// The printed header's title keeps clear of "Page N" however long it is; the PDF's title is the
// document's file name, whole.
TEST_F(PlxviewHost, APrintedTitleIsClippedAndThePdfIsTitledWithTheFileName) {
  PLX_REQUIRE_TOOLS("pdftotext", "pdfinfo");
  std::string name;
  for (int i = 0; i < 12; ++i) name += "Long_title_";
  name += ".txt";
  const std::string doc = dir_.File(name), pdf = dir_.File("t.pdf");
  Put(doc, "hello world\r\n");
  ASSERT_EQ(Run("pdf " + doc + " -o " + pdf).status, 0);
  EXPECT_NE(RunShell("pdfinfo " + pdf).out.find("Title:           " + name + "\n"), std::string::npos);
  double titleRight = -1, pageLeft = -1;
  std::istringstream words(RunShell("pdftotext -bbox " + pdf + " -").out);
  for (std::string line; std::getline(words, line);) {
    double x0, y0, x1, y1;
    char text[256] = {};
    if (std::sscanf(line.c_str(), " <word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\">%255[^<]</word>", &x0, &y0, &x1, &y1,
                    text) != 5)
      continue;
    if (std::string(text).rfind("Long_title_", 0) == 0) {
      titleRight = x1;
      EXPECT_NE(std::string(text).find("..."), std::string::npos) << text;
    }
    if (std::string(text) == "Page") pageLeft = x0;
  }
  ASSERT_GT(titleRight, 0);
  ASSERT_GT(pageLeft, 0);
  EXPECT_LT(titleRight, pageLeft);
}

}  // namespace
