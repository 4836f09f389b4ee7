// plxview readers: what the view's reader information dialog shows of each installed reader,
// read from the dialog as a user sees it (each item as drawn, then its details when selected).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <viewwin.h>

#include "commands.h"
#include "viewhost.h"

namespace {

constexpr int kList = 116, kOk = 111, kRebuild = 115, kDetail = 117;

bool g_rebuild = false;
// The hook's signature has no room for context, so the option and the collected lines pass through
// these globals.
std::vector<std::string> g_lines;

// The quoted texts of a trace, in order.
std::vector<std::string> Texts(const std::string& trace) {
  std::vector<std::string> out;
  size_t at = 0;
  // Each line gives at most one text, from its first quote after "Text" to its last, so quotes
  // inside the text are kept. A line with a single quote gives nothing.
  while ((at = trace.find("Text", at)) != std::string::npos) {
    size_t eol = trace.find('\n', at);
    size_t open = trace.find('"', at);
    if (open != std::string::npos && open < eol) {
      size_t close = trace.rfind('"', eol);
      if (close > open) out.push_back(trace.substr(open + 1, close - open - 1));
    }
    at = eol == std::string::npos ? trace.size() : eol;
  }
  return out;
}

void Hook(HWND dlg, LPCSTR) {
  HWND list = GetDlgItem(dlg, kList);
  // A dialog without both controls is cancelled, which leaves g_lines empty for RunReaders to
  // report.
  if (!list || !GetDlgItem(dlg, kRebuild)) {
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    return;
  }
  // Rebuilding comes before the count, so the loop runs over the new list.
  if (g_rebuild) SendMessage(dlg, WM_COMMAND, kRebuild, 0);
  int n = int(SendMessage(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    std::vector<std::string> texts = Texts(PlxDrawnItem(dlg, kList, ODT_LISTBOX, i));
    for (size_t k = 0; k < texts.size(); ++k) {
      std::string line = k ? "  " : "";
      line += texts[k];
      g_lines.push_back(line);
    }
    SendMessage(list, LB_SETCURSEL, i, 0);
    // LB_SETCURSEL sends no notification, so the dialog is told of the selection here; the detail
    // text is read only after that.
    SendMessage(dlg, WM_COMMAND, kList, MAKELONG(list, LBN_SELCHANGE));
    char detail[256] = "";
    GetDlgItemText(dlg, kDetail, detail, sizeof detail);
    // The detail's lines joined into one.
    std::string d = "  ";
    for (const char* c = detail; *c; ++c)
      if (*c == '\r') continue;
      else d += *c == '\n' ? ' ' : *c;
    g_lines.push_back(d);
  }
  SendMessage(dlg, WM_COMMAND, kOk, 0);
}

}  // namespace

int RunReaders(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--rebuild")) {
      g_rebuild = true;
    } else {
      std::fprintf(stderr, "usage: plxview readers [--rebuild]\n");
      return kExitUsage;
    }
  }
  PlxViewHost host;
  if (!host.Start(640, 480)) return kExitViewFailed;
  // The hook must be in place before the message that opens the dialog, and the earlier one is put
  // back once the lines are collected.
  PLXDIALOGHOOK old = PlxSetDialogHook(Hook);
  host.Send(PLXVW_VIEWERINFO);
  PlxSetDialogHook(old);
  if (g_lines.empty()) {
    std::fprintf(stderr, "plxview: no reader information\n");
    return kExitViewFailed;
  }
  for (const std::string& l : g_lines) std::printf("%s\n", l.c_str());
  return kExitOk;
}
