// plxview pdf: the document printed by the view (PLXVW_PRINTEX) to the PDF printer, with the
// print options as flags for this run only.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <windows.h>

#include <viewwin.h>

#include "commands.h"
#include "files.h"
#include "signals.h"
#include "values.h"
#include "viewhost.h"

namespace {

// The defaults stand for options not given, and PrintOne puts into the request only what differs
// from them. A new field needs a default that no option value can produce, or a bool of its own as
// margins has.
struct PdfArgs {
  std::vector<std::string> files;
  std::string out;
  bool margins = false;
  DWORD margin[4] = {};  // top, bottom, left, right in twips
  int header = -1;       // -1 as the view has it
  std::string face;
  int points = 0;
  int paper = 0;         // DMPAPER_*, 0 as the printer has it
  bool landscape = false;
  std::string printer;
};

bool Parse(int argc, char** argv, PdfArgs* a) {
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const char* v = nullptr;
    // Takes the next argument whatever it looks like and moves i past it, so "-o -" gives the
    // output "-" and the loop does not see that "-" as a file.
    auto value = [&](const char* wanted) {
      if (i + 1 >= argc) return PlxBadValue(arg, nullptr, wanted);
      v = argv[++i];
      return true;
    };
    // A lone "-" is shorter than two bytes and so counts as a file, which PrintOne titles "stdin".
    // After "--" even arguments that start with a dash are files.
    if (!options || arg.size() < 2 || arg[0] != '-') {
      a->files.push_back(arg);
    } else if (arg == "--") {
      options = false;
    } else if (arg == "-o") {
      if (!value("a file, a directory or - (standard output)")) return false;
      a->out = v;
    } else if (arg == "--margins") {
      if (!value(kPlxMarginsWanted)) return false;
      if (!PlxParseMargins(v, a->margin)) return PlxBadValue(arg, v, kPlxMarginsWanted);
      a->margins = true;
    } else if (arg == "--header") {
      if (!value("on or off")) return false;
      if (std::strcmp(v, "on") != 0 && std::strcmp(v, "off") != 0) return PlxBadValue(arg, v, "on or off");
      a->header = std::strcmp(v, "on") == 0 ? 1 : 0;
    } else if (arg == "--font") {
      const char* wanted = "FACE,SIZE (a face of up to 31 bytes, a size of 1 to 500 points)";
      if (!value(wanted)) return false;
      const std::string f = v;
      // The last comma divides the value, so a face may hold commas itself: "A,B,12" gives the
      // face "A,B" and 12 points. The comma's index is also the face's length, which is why 0 and
      // 32 or more are refused.
      size_t comma = f.rfind(',');
      if (comma == std::string::npos || comma == 0 || comma >= 32) return PlxBadValue(arg, v, wanted);
      char* end = nullptr;
      long pts = std::strtol(f.c_str() + comma + 1, &end, 10);
      // "Arial," leaves end where the number should start and "Arial,12x" leaves it at the x; both
      // are refused. A number too large for long comes back as LONG_MAX and fails the upper limit.
      if (*end || end == f.c_str() + comma + 1 || pts < 1 || pts > 500) return PlxBadValue(arg, v, wanted);
      a->face = f.substr(0, comma);
      a->points = int(pts);
    } else if (arg == "--paper") {
      if (!value("letter or a4")) return false;
      if (std::strcmp(v, "letter") != 0 && std::strcmp(v, "a4") != 0) return PlxBadValue(arg, v, "letter or a4");
      a->paper = std::strcmp(v, "a4") == 0 ? DMPAPER_A4 : DMPAPER_LETTER;
    } else if (arg == "--landscape") {
      a->landscape = true;
    } else if (arg == "--printer") {
      if (!value("a printer's name in WIN.INI [devices]")) return false;
      if (!*v) return PlxBadValue(arg, v, "a printer's name in WIN.INI [devices]");
      a->printer = v;
    } else {
      std::fprintf(stderr, "plxview: pdf: unknown option '%s'\n", arg.c_str());
      return false;
    }
  }
  // A missing file or output gets no message of its own here; false makes RunPdf print the usage.
  return !a->files.empty() && !a->out.empty();
}

// A printer's driver, device and port: one named in WIN.INI's [devices] (its first port that is
// not "None"), or the default of [windows] "device".
bool FindPrinter(const std::string& name, std::string* driver, std::string* device, std::string* port) {
  char value[256] = {};
  if (name.empty()) {
    GetProfileString("windows", "device", "", value, sizeof value);
    std::vector<std::string> p = PlxSplitCommas(value);
    // The order differs between the two sections: here the device comes first and the driver
    // second, while a [devices] entry starts with the driver and has the device as its key.
    if (p.size() < 3 || p[0].empty() || p[1].empty()) return false;
    *device = p[0], *driver = p[1], *port = p[2];
    return true;
  }
  GetProfileString("devices", name.c_str(), "", value, sizeof value);
  std::vector<std::string> p = PlxSplitCommas(value);
  if (p.empty() || p[0].empty()) return false;
  // With the entry "PSCRIPT,None,LPT1:" the driver is PSCRIPT, "None" is passed over and the port
  // is LPT1:. An entry with no usable port counts as no printer.
  for (size_t i = 1; i < p.size(); ++i)
    if (!p[i].empty() && strcasecmp(p[i].c_str(), "None") != 0) {
      *device = name, *driver = p[0], *port = p[i];
      return device->size() < 128 && driver->size() < 128 && port->size() < 128;
    }
  return false;
}

// A private file the printer writes, copied into the output once the job is whole.
class PrintFile {
 public:
  // mkstemp writes the final name over the X's, hence the writable copy with its own terminating
  // zero. If it fails, path_ stays empty, which PrintOne must check before going on.
  PrintFile() {
    const char* dir = std::getenv("TMPDIR");
    std::string t = std::string(dir && *dir ? dir : "/tmp") + "/plxpdfXXXXXX";
    std::vector<char> name(t.begin(), t.end());
    name.push_back(0);
    // Signals wait until the constructor ends. One that came between mkstemp and PlxTrackTemp
    // would end the run with a file the handler does not know of.
    PlxHoldSignals hold;
    int fd = ::mkstemp(name.data());
    if (fd >= 0) {
      ::close(fd);
      path_ = name.data();
      slot_ = PlxTrackTemp(path_.c_str());
    }
  }
  // The file is unlinked before its slot is given up, so a signal between the two still finds the
  // path tracked. Clearing the print file and title keeps them from reaching past this job.
  ~PrintFile() {
    PlxSetPrintFile(nullptr);
    PlxSetPrintTitle(nullptr);
    if (!path_.empty()) ::unlink(path_.c_str());
    PlxUntrackTemp(slot_);
  }
  PrintFile(const PrintFile&) = delete;
  PrintFile& operator=(const PrintFile&) = delete;
  const std::string& path() const { return path_; }
  // The document, "" when the printer left none (a failed or stopped job removes it).
  std::string Read() const {
    std::string data;
    FILE* f = std::fopen(path_.c_str(), "rb");
    if (!f) return data;
    char buf[65536];
    while (size_t n = std::fread(buf, 1, sizeof buf, f)) data.append(buf, n);
    std::fclose(f);
    return data;
  }

 private:
  std::string path_;
  int slot_ = -1;
};

// Prints one input and returns its exit status. The output is opened before the job is sent, so
// one that cannot be opened costs no printing, but it is written and committed only when a
// complete document has been read back.
int PrintOne(PlxViewHost& host, const PdfArgs& a, const std::string& input, const std::string& output,
             const std::vector<PlxInputId>& inputs) {
  if (int s = PlxOpenAndRead(host, input, 0)) return s;
  // Engines that do not print would give pages with the header and nothing else.
  const DWORD shown = PlxShown(host.view());
  if (shown == PLXVWSHOWN_HEX || shown == PLXVWSHOWN_NOTHING) {
    std::fprintf(stderr, "plxview: %s: the view cannot print this file: it shows it as %s (its format is not known)\n",
                 input.c_str(), PlxShownName(shown));
    return kExitViewFailed;
  }
  PlxOutput out;
  if (!out.Open(output, inputs)) return kExitCannotOpen;
  PrintFile file;
  if (file.path().empty()) {
    std::fprintf(stderr, "plxview: no temporary file for the print\n");
    return kExitCannotOpen;
  }
  PlxSetPrintFile(file.path().c_str());
  // The PDF is titled with the document's file name, whole.
  const size_t slash = input.find_last_of('/');
  PlxSetPrintTitle(input == "-" ? "stdin" : input.substr(slash == std::string::npos ? 0 : slash + 1).c_str());

  PLXVWPRINTREQ req{};
  if (a.margins) {
    req.flags |= PLXVWPR_MARGINS;
    // The length is that of the request's array, so PdfArgs::margin must stay at least as large.
    std::memcpy(req.margins, a.margin, sizeof req.margins);
  }
  if (a.header >= 0) {
    req.flags |= PLXVWPR_HEADER;
    req.header = WORD(a.header);
  }
  if (!a.face.empty()) {
    req.flags |= PLXVWPR_FONT;
    std::snprintf(req.fontFace, sizeof req.fontFace, "%s", a.face.c_str());
    req.fontPoints = WORD(a.points);
  }
  std::string driver, device, port;
  // Paper or orientation alone also needs the lookup, because CreateDC below takes the names; the
  // empty a.printer then selects the default printer. With none of the three options WIN.INI is
  // not consulted here.
  if (!a.printer.empty() || a.paper || a.landscape) {
    if (!FindPrinter(a.printer, &driver, &device, &port)) {
      std::fprintf(stderr, "plxview: no printer '%s' in WIN.INI\n", a.printer.empty() ? "(default)" : a.printer.c_str());
      return kExitUsage;
    }
  }
  if (!a.printer.empty()) {
    req.flags |= PLXVWPR_PRINTER;
    std::snprintf(req.device, sizeof req.device, "%s", device.c_str());
    std::snprintf(req.port, sizeof req.port, "%s", port.c_str());
    std::snprintf(req.driver, sizeof req.driver, "%s", driver.c_str());
  }
  // Paper and orientation go in a context made for this job; the printer's settings stay.
  HDC dc = 0;
  // dmFields names the members that count: with --landscape alone only DM_ORIENTATION is set, and
  // the paper size stays as the printer has it.
  if (a.paper || a.landscape) {
    DEVMODE dm{};
    std::snprintf(dm.dmDeviceName, sizeof dm.dmDeviceName, "%s", device.c_str());
    dm.dmSpecVersion = DM_SPECVERSION;
    dm.dmSize = sizeof dm;
    if (a.paper) {
      dm.dmFields |= DM_PAPERSIZE;
      dm.dmPaperSize = int16_t(a.paper);
    }
    if (a.landscape) {
      dm.dmFields |= DM_ORIENTATION;
      dm.dmOrientation = DMORIENT_LANDSCAPE;
    }
    dc = CreateDC(driver.c_str(), device.c_str(), port.c_str(), &dm);
    if (!dc) {
      std::fprintf(stderr, "plxview: the printer '%s' cannot be used\n", device.c_str());
      return kExitViewFailed;
    }
    req.flags |= PLXVWPR_DC;
    req.dc = dc;
  }
  // The request and the context must last until Send returns. No return lies between creating the
  // context and deleting it, so keep new exits below the DeleteDC.
  const LRESULT started = host.Send(PLXVW_PRINTEX, 0, reinterpret_cast<LPARAM>(&req));
  if (dc) DeleteDC(dc);
  std::string caption, message;
  // The view's own error is reported first, whatever the print returned, with the caption standing
  // in for an empty message.
  if (!host.Status(&caption, &message)) {
    std::fprintf(stderr, "plxview: %s: %s\n", input.c_str(), message.empty() ? caption.c_str() : message.c_str());
    return kExitViewFailed;
  }
  // A print that did not start and one that left an empty file or none end up the same: an empty
  // string, and nothing is committed to the output.
  const std::string pdf = started ? file.Read() : std::string();
  if (pdf.empty()) {
    // The view's message box ("No printer has been installed" ...) said why, when it showed one.
    if (PlxTakeMessages().empty()) std::fprintf(stderr, "plxview: %s: the document could not be printed\n", input.c_str());
    return kExitViewFailed;
  }
  // Commit receives the result of Write, and PlxFinished gives the status only after the commit
  // has succeeded.
  return out.Commit(out.Write(pdf)) ? PlxFinished(host) : kExitCannotOpen;
}

}  // namespace

// Outputs are settled for all files before the host is made, so a refusal comes before anything is
// read. One host then serves the files in turn; a failure does not stop the later ones, and
// PlxWorse combines their statuses.
int RunPdf(int argc, char** argv) {
  PdfArgs a;
  if (!Parse(argc, argv, &a)) {
    std::fprintf(stderr,
                 "usage: plxview pdf FILE... -o OUT|DIR [--margins T,B,L,R] [--header on|off] [--font FACE,SIZE]\n"
                 "                   [--paper letter|a4] [--landscape] [--printer NAME]\n"
                 "  margins: %s\n", kPlxMarginsWanted);
    return kExitUsage;
  }
  std::vector<std::string> outs;
  if (int refused = PlxOutputsFor(a.files, a.out, ".pdf", &outs)) return refused;
  const std::vector<PlxInputId> inputs = PlxInputIds(a.files);
  PlxViewHost host;
  int status = kExitOk;
  for (size_t i = 0; i < a.files.size(); ++i) status = PlxWorse(status, PrintOne(host, a, a.files[i], outs[i], inputs));
  return status;
}
