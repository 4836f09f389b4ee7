// plxview info and png: the real view window, headless, driven through its messages as a host
// drives it.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <windows.h>

#include <fileid.h>
#include <filterblock.h>
#include <background.h>
#include <viewwin.h>

#include "commands.h"
#include "files.h"
#include "signals.h"
#include "values.h"
#include "viewhost.h"

namespace {

// With no FILE the view shows this: a small text document.
const char kSample[] =
    "PLXVIEW SAMPLE DOCUMENT\r\n"
    "\r\n"
    "This is the built-in sample of plxview. Give a file to see it instead:\r\n"
    "\r\n"
    "    plxview png FILE -o OUT.png\r\n"
    "    plxview info FILE\r\n"
    "\r\n"
    "The viewer identifies a file from its own bytes, reads it with the reader for its\r\n"
    "format and shows it with the display engine for each of its sections.\r\n";

// What the command line asked for, shared by info and png: info parses only --hex and files, so
// its view keeps the default 800 by 600.
struct Args {
  std::vector<std::string> files;
  std::string out;
  int width = 800, height = 600;
  int scroll = 0;
  int section = 0;
  bool firstScreen = false;
  bool hex = false;
  int mode = 0;  // 1 draft, 2 normal, 3 preview; 0 as saved
};

// The built-in sample written to a temporary file for the view, removed afterwards.
class SampleFile {
 public:
  SampleFile() = default;
  ~SampleFile() {
    // The file goes before its slot is released, so a signal arriving between the two still finds
    // the name in the table.
    if (!path_.empty()) std::remove(path_.c_str());
    PlxUntrackTemp(slot_);
  }
  SampleFile(const SampleFile&) = delete;
  SampleFile& operator=(const SampleFile&) = delete;
  // The path to view: the file, or the sample.
  const std::string& PathFor(const std::string& file) {
    if (!file.empty()) return file;
    char name[PLX_MAXPATH];
    // Held to the end of the function: GetTempFileName with 0 already creates the file, and a
    // signal before it is tracked would leave it behind.
    PlxHoldSignals hold;
    GetTempFileName(0, "PXS", 0, name);
    slot_ = PlxTrackTemp(name);
    if (FILE* f = std::fopen(name, "wb")) {
      std::fwrite(kSample, 1, sizeof kSample - 1, f);
      std::fclose(f);
    }
    path_ = name;
    return path_;
  }

 private:
  std::string path_;
  int slot_ = -1;
};

// The sections the view has read, as it reports them (at most 1000 listed).
void PrintSections(HWND view) {
  const int count = int(SendMessage(view, PLXVW_GETSECTIONINFO, 0, 0));
  int listed = 0;
  for (; listed < count && listed < 1000; ++listed) {
    PLXVWSECTIONINFO info = {};
    SendMessage(view, PLXVW_GETSECTIONINFO, WPARAM(listed), reinterpret_cast<LPARAM>(&info));
    std::printf("section %d: type %d, \"%.*s\", %lu chunks%s%s\n", listed, info.type,
                int(strnlen(info.name, sizeof info.name)), info.name, static_cast<unsigned long>(info.chunks),
                (info.flags & PLXVWSEC_EMPTY) ? ", empty" : "", (info.flags & PLXVWSEC_COMPLETE) ? "" : ", incomplete");
  }
  std::printf("sections: %d\n", listed);
}

// The %c catches anything after the height: "800x600" converts two fields and passes, "800x600px"
// converts three and is refused. The numbers may already be stored when it answers false, so the
// caller must not use them.
bool ParseSize(const char* s, int* w, int* h) {
  char tail = 0;
  return std::sscanf(s, "%dx%d%c", w, h, &tail) == 2 && *w > 16 && *h > 16 && *w <= 8192 && *h <= 8192;
}

// A count of 0 or more, the whole argument.
bool ParseCount(const std::string& option, const char* s, int* n) {
  const char* wanted = "a count of 0 or more";
  // strtol would take an empty string as 0 and leave nothing after it, so that case is refused
  // first.
  if (!s || !*s) return PlxBadValue(option, s, wanted);
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(s, &end, 10);
  // *end refuses a tail as in "12x", and errno a number too large for long.
  if (*end || errno || v < 0 || v > 1000000) return PlxBadValue(option, s, wanted);
  *n = int(v);
  return true;
}

// Walks the arguments once; the png flag opens the options that info refuses as unknown. A false
// answer makes the caller print its usage, and the fields set so far are then left unused.
bool Parse(int argc, char** argv, Args* a, bool png) {
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Takes the following argument as the option's value and moves i past it, so the loop does not
    // read it again; at the end of the list it gives null and i stays.
    auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (!options) {
      a->files.push_back(arg);
    } else if (arg == "--") {
      options = false;
    } else if (png && arg == "-o") {
      const char* v = next();
      if (!v) return PlxBadValue(arg, v, "a .png file, a directory or - (standard output)");
      a->out = v;
    } else if (png && arg == "--size") {
      const char* v = next();
      if (!v || !ParseSize(v, &a->width, &a->height)) return PlxBadValue(arg, v, "WIDTHxHEIGHT, each 17 to 8192");
    } else if (png && arg == "--scroll") {
      if (!ParseCount(arg, next(), &a->scroll)) return false;
    } else if (png && arg == "--section") {
      if (!ParseCount(arg, next(), &a->section)) return false;
    } else if (png && arg == "--first-screen") {
      a->firstScreen = true;
    } else if (png && arg == "--mode") {
      const char* v = next();
      a->mode = PlxModeNumber(v);
      if (!a->mode) return PlxBadValue(arg, v, "draft, normal or preview");
    } else if (arg == "--hex") {
      a->hex = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      std::fprintf(stderr, "plxview: %s: unknown option '%s'\n", png ? "png" : "info", arg.c_str());
      return false;
    } else {
      // A lone "-" has no second character and so lands here as a file name.
      a->files.push_back(arg);
    }
  }
  return !png || !a->out.empty();
}

// Only PNG is written: a file named for another kind would hold bytes its name belies.
bool NamedForPng(const std::string& out) {
  const size_t slash = out.find_last_of('/'), dot = out.find_last_of('.');
  // A dot counts as an extension only inside the last path part and not as its first character:
  // "out.d/pic", ".png" and "dir/.png" all pass as names without one.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == 0 || out[dot - 1] == '/') return true;
  std::string ext = out.substr(dot + 1);
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (ext == "png") return true;
  std::fprintf(stderr, "plxview: %s: png writes PNG only; name the output .png (or give a directory)\n", out.c_str());
  return false;
}

// The answer packs two handles: the display window in the high word, and in the low word the
// reader's block, which the info report uses.
HWND DisplayOf(HWND view) { return HWND(HIWORD(SendMessage(view, PLXVW_GETHANDLES, 0, 0))); }

}  // namespace

namespace {

// The report of one file (the built-in sample for ""); its exit status.
int InfoOne(PlxViewHost& host, const Args& a, const std::string& file) {
  if (!file.empty() && !PlxCheckInput(file, nullptr)) return kExitCannotOpen;
  SampleFile sample;  // outlives the view that shows it
  if (!host.Start(a.width, a.height)) return kExitViewFailed;
  const std::string& path = sample.PathFor(file);
  LRESULT result = host.ViewFile(path, a.hex ? FIID_HEX : 0, file);
  host.ReadAll();
  std::string caption, message;
  // Kept until the end: a file that failed still gets its whole report on standard output before
  // the error and the exit status.
  bool ok = host.Status(&caption, &message);
  std::printf("file: %s\n", file.empty() ? "(built-in sample)" : file.c_str());
  std::printf("result: %ld\n", long(result));
  std::printf("status: %s%s%s\n", caption.c_str(), message.empty() ? "" : ": ", message.c_str());
  PLXVWFILEINFO fi = {};
  fi.size = sizeof fi;
  if (SendMessage(host.view(), PLXVW_GETFILEINFO, 0, reinterpret_cast<LPARAM>(&fi)))
    std::printf("format: %d %s\n", fi.formatId, fi.formatName);
  HGLOBAL filter = LOWORD(SendMessage(host.view(), PLXVW_GETHANDLES, 0, 0));
  if (filter) {
    if (auto* fb = static_cast<PLXFILTERBLOCK*>(GlobalLock(filter))) {
      std::printf("reader: %d \"%.*s\"\n", fb->formatId, int(strnlen(fb->openInfo.name, sizeof fb->openInfo.name)),
                  fb->openInfo.name);
      GlobalUnlock(filter);
    }
  } else {
    std::printf("reader: none\n");
  }
  PLXVWENGINEINFO ei = {};
  SendMessage(host.view(), PLXVW_GETENGINEINFO, 0, reinterpret_cast<LPARAM>(&ei));
  std::printf("engine: %s (%s)\n", ei.name[0] ? ei.name : "none", PlxShownName(ei.shown));
  PrintSections(host.view());
  // Puts the report out before the error text when both streams go to one place.
  std::fflush(stdout);
  if (!ok) {
    std::fprintf(stderr, "plxview: %s%s%s\n", file.empty() ? "" : file.c_str(), file.empty() ? "" : ": ",
                 message.empty() ? caption.c_str() : message.c_str());
    return kExitViewFailed;
  }
  return PlxFinished(host);
}

// A drawing paints chunk by chunk on background ticks: the paint is let run to its end (for the
// first screen, one step more shows what the first read brought).
void FinishPaint(HWND view, bool firstScreen) {
  PLXVWENGINEINFO ei = {};
  SendMessage(view, PLXVW_GETENGINEINFO, 0, reinterpret_cast<LPARAM>(&ei));
  if (ei.shown != PLXVWSHOWN_VECTOR) return;
  // Each round does one background step and then lets the messages it caused run; the bound ends a
  // paint that keeps asking for more.
  for (long step = 0; step < 1000000 && PLXBKNEEDBACKGROUND(); ++step) {
    PLXBKDOBACKGROUND(0);
    PlxPumpUntilIdle();
    if (firstScreen) break;
  }
}

// Makes one picture in a fixed order: output opened, file viewed and read, section, mode and
// scrolling applied, paint finished, snapshot taken, output committed. Each step changes what the
// next one sees, and a snapshot that fails returns without the commit.
int PngOne(PlxViewHost& host, const Args& a, const std::string& file, const std::string& out,
           const std::vector<PlxInputId>& inputs) {
  if (!file.empty() && !PlxCheckInput(file, nullptr)) return kExitCannotOpen;
  PlxOutput output;
  if (!output.Open(out, inputs, true)) return kExitCannotOpen;
  if (!out.empty() && !NamedForPng(out)) return kExitUsage;
  SampleFile sample;  // outlives the view that shows it
  // Visible here, unlike the report's view, because the snapshot needs painted pixels.
  if (!host.Start(a.width, a.height, true)) return kExitViewFailed;
  const std::string& path = sample.PathFor(file);
  host.ViewFile(path, a.hex ? FIID_HEX : 0, file);
  if (!a.firstScreen) host.ReadAll();
  // With the first screen only, the sections after it may not be known yet.
  if (a.section > 0 && (!a.firstScreen || (host.Flags() & PLXVWF_READCOMPLETE))) {
    if (int s = PlxGoToSection(host, file, a.section)) return s;
  } else if (a.section > 0) {
    // Clamped to the last section known so far: asking for 5 when 2 are known goes to 1 instead of
    // being refused.
    PlxGoToSection(host, file, std::min(a.section, int(host.Send(PLXVW_GETSECTIONINFO)) - 1));
  }
  // A mode for this run only: the one saved is put back after the picture.
  const int savedMode = a.mode ? PlxShownMode(host.view()) : 0;
  if (a.mode) PlxSetMode(host.view(), a.mode);
  if (HWND display = DisplayOf(host.view())) {
    for (int i = 0; i < a.scroll; ++i) SendMessage(display, WM_VSCROLL, SB_LINEDOWN, 0);
    PlxPumpUntilIdle();
    InvalidateRect(display, nullptr, TRUE);
    UpdateWindow(display);
  }
  PlxPumpUntilIdle();
  FinishPaint(host.view(), a.firstScreen);
  // Cleared so that a leftover value is not reported as the snapshot's reason.
  errno = 0;
  const bool shot = PlxSnapshot(host.view(), output.WritePath().c_str());
  // Read before the mode is put back, as that call may change errno.
  const int err = errno;
  // Comes ahead of the failure check, so a failed snapshot puts the mode back too.
  if (savedMode) PlxSetMode(host.view(), savedMode);
  if (!shot) {
    output.Failed("the picture", err);
    return kExitCannotOpen;
  }
  // The picture is whole even when the view shows its status instead of the file.
  if (!output.Commit()) return kExitCannotOpen;
  std::string caption, message;
  if (!host.Status(&caption, &message)) {
    std::fprintf(stderr, "plxview: %s%s%s\n", file.empty() ? "" : file.c_str(), file.empty() ? "" : ": ",
                 message.empty() ? caption.c_str() : message.c_str());
    return kExitViewFailed;
  }
  return PlxFinished(host);
}

}  // namespace

// Reports the files one after another in one host; a failing file does not stop the rest, and the
// status is folded through PlxWorse.
int RunInfo(int argc, char** argv) {
  Args a;
  if (!Parse(argc, argv, &a, false)) {
    std::fprintf(stderr, "usage: plxview info [FILE...] [--hex]\n");
    return kExitUsage;
  }
  if (a.files.empty()) a.files.push_back("");
  PlxViewHost host;
  int status = kExitOk;
  for (size_t i = 0; i < a.files.size(); ++i) {
    if (i) std::printf("\n");
    status = PlxWorse(status, InfoOne(host, a, a.files[i]));
  }
  return status;
}

int RunPng(int argc, char** argv) {
  Args a;
  if (!Parse(argc, argv, &a, true)) {
    std::fprintf(stderr,
                 "usage: plxview png [FILE...] -o OUT|DIR [--size WxH] [--scroll N] [--section N] [--first-screen] [--hex] [--mode draft|normal|preview]\n");
    return kExitUsage;
  }
  std::vector<std::string> outs;
  if (int refused = PlxOutputsFor(a.files, a.out, ".png", &outs)) return refused;

  // Taken before the empty name for the sample is added, so it is built from real files only.
  const std::vector<PlxInputId> inputs = PlxInputIds(a.files);
  if (a.files.empty()) a.files.push_back("");
  PlxViewHost host;
  int status = kExitOk;
  // outs pairs with files by index; with no FILE, PlxOutputsFor must still have given one name for
  // the sample.
  for (size_t i = 0; i < a.files.size(); ++i) status = PlxWorse(status, PngOne(host, a, a.files[i], outs[i], inputs));
  return status;
}
