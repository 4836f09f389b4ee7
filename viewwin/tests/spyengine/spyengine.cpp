// The spy engine: a display engine for tests that logs the PLXD_* messages and header words it
// sees, one line each, to the file named by $SPY_LOG. Its answers to PLXD_GETINFO come from the
// environment under its own module name (SPYVIEW_CLASS, SPYVIEW_TYPE, SPYVIEW_SIZE,
// SPYVIEW_FLAGS for "SPYVIEW.DLL"), so one build serves as several engines.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <windows.h>

#include <viewwin.h>

#include "spyengine.h"

namespace {

// Finds the module that contains this very function, so each copy loaded under another file name
// gets its own stem. The name is cut at its first dot and put in upper case: spy10view.so gives
// SPY10VIEW, whose settings are then named SPY10VIEW_CLASS and so on.
std::string Stem() {
  char path[PLX_MAXPATH] = {};
  GetModuleFileName(PlxModuleFromAddress(reinterpret_cast<const void*>(&Stem)), path, sizeof path);
  std::string name = PlxPathFileName(path);
  size_t dot = name.find('.');
  if (dot != std::string::npos) name.resize(dot);
  for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

// An unset or empty variable gives the fallback. Base 0 lets a test write decimal, 0x hexadecimal
// or octal with a leading 0, and text that is no number counts as 0.
long Setting(const char* key, long fallback) {
  std::string var = Stem() + "_" + key;
  const char* v = std::getenv(var.c_str());
  return v && *v ? std::strtol(v, nullptr, 0) : fallback;
}

// Opens, appends and closes for each line, so several engines can share one log and a test can
// read complete lines between messages. Without SPY_LOG nothing is written.
void Log(const std::string& line) {
  const char* path = std::getenv("SPY_LOG");
  if (!path) return;
  if (FILE* f = std::fopen(path, "a")) {
    std::fprintf(f, "%s %s\n", Stem().c_str(), line.c_str());
    std::fclose(f);
  }
}

// Prints handles as yes or no, since their values change from run to run and tests compare whole
// lines. Descriptor 0 counts as an open file; only a negative one prints as no.
std::string Header(const PLXDISPLAYHEADER* h) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "options=%u filter=%s section=%d file=%s format=%d first=%u", h->options,
                h->filter ? "yes" : "no", h->section, h->dosFile >= 0 ? "yes" : "no", h->formatId,
                h->firstCommand);
  return buf;
}

// A null result is the signal for SPYWNDPROC to go on to the SPY_* messages and the default
// processing.
const char* Name(UINT msg) {
  switch (msg) {
    case PLXD_INITDISPLAY: return "INITDISPLAY";
    case PLXD_SETSCREENFONT: return "SETSCREENFONT";
    case PLXD_CLOSEDISPLAY: return "CLOSEDISPLAY";
    case PLXD_READAHEADDONE: return "READAHEADDONE";
    case PLXD_DEINITDISPLAY: return "DEINITDISPLAY";
    case PLXD_SETPRINTERFONT: return "SETPRINTERFONT";
    case PLXD_PRINTERCHANGED: return "PRINTERCHANGED";
    case PLXD_DRAWTODC: return "DRAWTODC";
    default: return nullptr;
  }
}

}  // namespace

// Works in two stages. The first switch answers what can be asked without an instance block, such
// as PLXD_GETINFO; everything after it needs the block, and without one the answer is 0.
PLXAPI LRESULT SPYWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, void* block) {
  switch (msg) {
    case PLXD_GETINFO:
      switch (wParam) {
        case PLXDGI_KIND1: return 64;
        case PLXDGI_HEADERSIZE: return 80;
        case PLXDGI_INSTANCESIZE: return Setting("SIZE", 120);
        case PLXDGI_DISPLAYCLASS: return Setting("CLASS", PLXDC_SECTIONS);
        case PLXDGI_SECTIONTYPE: return Setting("TYPE", 0);
        case PLXDGI_FLAGS: return Setting("FLAGS", 1);
        case PLXDGI_FEATURES: return Setting("FEATURES", 0);
        case PLXDGI_NAME:
          // Writes at most 16 bytes with the terminator, so a stem longer than 15 characters is
          // cut.
          if (lParam) std::snprintf(reinterpret_cast<char*>(lParam), 16, "%s", Stem().c_str());
          return 0;
        default: return 0;
      }
    case PLXD_FILLMENU:
      Log("FILLMENU " + std::to_string(lParam));
      AppendMenu(HMENU(wParam), MF_STRING, UINT(lParam), "Spy item");
      return 1;
    case PLXD_LOADOPTIONS:
    case PLXD_SAVEOPTIONS: {
      // Loading finds "new" unless a block was saved before; saving stores "old".
      char options[6] = {};
      std::strcpy(options, msg == PLXD_LOADOPTIONS ? "new" : "old");
      if (lParam) reinterpret_cast<PLXVWOPTIONSPROC>(lParam)(int16_t(wParam), sizeof options, options);
      // Logged after the callback has run, so the LOADOPTIONS line shows what the callback left in
      // the buffer.
      Log(std::string(msg == PLXD_LOADOPTIONS ? "LOADOPTIONS" : "SAVEOPTIONS") + (msg == PLXD_LOADOPTIONS ? std::string(" ") + options : ""));
      return 0;
    }
    default:
      break;
  }
  auto* hdr = static_cast<PLXDISPLAYHEADER*>(block);
  if (!hdr) return 0;
  if (const char* name = Name(msg)) {
    std::string line = name;
    if (msg == PLXD_SETSCREENFONT || msg == PLXD_SETPRINTERFONT) line += " " + std::to_string(wParam);
    if (msg == PLXD_INITDISPLAY) line += " " + Header(hdr);
    Log(line);
    return 0;
  }
  if (msg == SPY_READALL) {
    // Needs the whole section, as printing or copying would.
    HWND view = GetParent(hwnd);
    for (int i = 0; i < 100000; ++i) {
      LRESULT flags = SendMessage(view, PLXVW_GETFLAGS, 0, 0);
      // A bail-out during a read takes the display away without setting PLXVWF_READCOMPLETE, so
      // the loop has to watch both flags. The block is not touched again after the loop.
      if ((flags & PLXVWF_READCOMPLETE) || !(flags & PLXVWF_DISPLAY)) break;
      SendMessage(view, PLXVW_READAHEAD, 0, 0);
    }
    return 1;
  }
  if (msg == SPY_WORD) {
    // The record lives on this stack frame and is valid only until SendMessage returns.
    PLXDRAGINFO info = {};
    info.event = 2;
    info.content = 1;
    std::strcpy(info.text, "spied");
    info.tagValue = 77;
    info.dropX = 5;
    SendMessage(GetParent(hwnd), PLXVW_WORDNOTIFY, 0, reinterpret_cast<LPARAM>(&info));
    return 0;
  }
  if (msg == SPY_HEADER) {
    char page[96];
    std::snprintf(page, sizeof page, " printer=%s page=%d,%d,%d,%d", hdr->printerIC ? "yes" : "no", hdr->page[0],
                  hdr->page[1], hdr->page[2], hdr->page[3]);
    Log("HEADER " + Header(hdr) + page);
    return 0;
  }
  if (msg == SPY_CANCOPY) {
    SendMessage(GetParent(hwnd), PLXVN_CANCOPYCHANGED, wParam, 0);
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

namespace {
int WEP(int) { return 1; }
}  // namespace

// Ordinal 100 is where the engine procedure has to be; the registry test's library without it is
// not counted as an engine.
PLX_EXPORT_TABLE = {
    PLX_EXPORT(100, SPYWNDPROC),
    PLX_EXPORT(999, WEP),
    PLX_EXPORT_END,
};
