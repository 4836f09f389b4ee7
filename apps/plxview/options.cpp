// plxview options: the view's saved options, printed and set through the view's own dialogs as
// a user sets them (radio buttons, the font lists, the margin arrows), answered by the dialog
// hook.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fileid.h>
#include <viewwin.h>

#include "commands.h"
#include "viewhost.h"

namespace {

constexpr int kFaceList = 112, kSizeList = 114;
constexpr int kRadios[3] = {111, 116, 120};  // text, hex, none
const char* const kUnknownNames[3] = {"text", "hex", "none"};
constexpr int kMarginEdits[4] = {501, 506, 507, 508};
constexpr int kMarginArrows[4] = {510, 511, 512, 513};

struct Font {
  std::string face;
  int points = 0;
};

// The document engine's clipboard check boxes, by bit, and the names plxview gives them.
constexpr int kFormatBoxes[7] = {117, 122, 116, 118, 106, 107, 108};
const char* const kFormatNames[7] = {"text", "rtf", "ami", "ami12", "pwplus", "wswin", "legacy"};
constexpr int kContentBoxes[7] = {124, 123, 121, 120, 119, 128, 129};
const char* const kContentNames[7] = {"attributes", "size", "face", "indents", "spacing", "tabs", "breaks"};

struct Request {
  int unknown = 0;  // 1..3, 0 unchanged
  int clipFormats = -1, clipContents = -1;  // bits; -1 unchanged
  Font clipFont;
  int mode = 0;     // 1..3, 0 unchanged
  Font font, printFont;
  int header = -1;  // 0, 1, -1 unchanged
  long margins[4] = {-1, -1, -1, -1};
};

// What a dialog run found or failed on.
struct Run {
  const Request* req = nullptr;
  Request original;  // what the dialogs showed before any change
  bool display = true;
  bool change = false;
  std::string error;
  std::vector<std::string> lines;
};
Run g_run;

void Press(HWND dlg, int id) { SendMessage(dlg, WM_COMMAND, id, MAKELONG(GetDlgItem(dlg, id), BN_CLICKED)); }

std::string Text(HWND dlg, int id) {
  char t[64] = "";
  GetDlgItemText(dlg, id, t, sizeof t);
  return t;
}

// The face an item of the owner-drawn face list shows, read from its drawing.
std::string FaceAt(HWND dlg, int index) {
  std::string trace = PlxDrawnItem(dlg, kFaceList, ODT_COMBOBOX, index);
  size_t at = trace.find("ExtTextOut");
  size_t open = at == std::string::npos ? at : trace.find('"', at);
  size_t close = open == std::string::npos ? open : trace.find('"', open + 1);
  return close == std::string::npos ? "" : trace.substr(open + 1, close - open - 1);
}

Font Current(HWND dlg) {
  Font f;
  HWND faces = GetDlgItem(dlg, kFaceList), sizes = GetDlgItem(dlg, kSizeList);
  LRESULT i = SendMessage(faces, CB_GETCURSEL, 0, 0);
  if (i != CB_ERR) f.face = FaceAt(dlg, int(i));
  LRESULT s = SendMessage(sizes, CB_GETCURSEL, 0, 0);
  if (s != CB_ERR) f.points = int(SendMessage(sizes, CB_GETITEMDATA, s, 0));
  return f;
}

bool Pick(HWND dlg, int id, int index) {
  HWND list = GetDlgItem(dlg, id);
  if (SendMessage(list, CB_SETCURSEL, index, 0) == CB_ERR) return false;
  SendMessage(dlg, WM_COMMAND, id, MAKELONG(list, CBN_SELCHANGE));
  return true;
}

bool ChooseFont(HWND dlg, const Font& want) {
  if (want.face.empty()) return true;
  HWND faces = GetDlgItem(dlg, kFaceList), sizes = GetDlgItem(dlg, kSizeList);
  int n = int(SendMessage(faces, CB_GETCOUNT, 0, 0)), found = -1;
  for (int i = 0; i < n && found < 0; ++i)
    if (FaceAt(dlg, i) == want.face) found = i;
  if (found < 0 || !Pick(dlg, kFaceList, found)) {
    g_run.error = "no face '" + want.face + "'";
    return false;
  }
  int m = int(SendMessage(sizes, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < m; ++i)
    if (SendMessage(sizes, CB_GETITEMDATA, i, 0) == want.points) return Pick(dlg, kSizeList, i);
  g_run.error = "face '" + want.face + "' has no size " + std::to_string(want.points);
  return false;
}

std::string Show(const Font& f) { return f.face + "," + std::to_string(f.points); }

void DisplayDialog(HWND dlg) {
  const Request& r = *g_run.req;
  if (!g_run.change) {
    int unknown = 0;
    for (int i = 0; i < 3; ++i)
      if (IsDlgButtonChecked(dlg, kRadios[i])) unknown = i + 1;
    g_run.lines.push_back(std::string("unknown: ") + (unknown ? kUnknownNames[unknown - 1] : "?"));
    g_run.original.unknown = unknown;
    g_run.original.font = Current(dlg);
    g_run.lines.push_back("font: " + Show(g_run.original.font));
    Press(dlg, IDCANCEL);
    return;
  }
  if (r.unknown) CheckRadioButton(dlg, kRadios[0], kRadios[2], kRadios[r.unknown - 1]);
  if (!ChooseFont(dlg, r.font)) {
    Press(dlg, IDCANCEL);
    return;
  }
  Press(dlg, IDOK);
}

// Twips from the margin text the dialog shows ("0.50in"), to the hundredth.
long Shown(HWND dlg, int i) {
  std::string t = Text(dlg, kMarginEdits[i]);
  return std::lround(std::atof(t.c_str()) * 1440);
}

void PrintDialog(HWND dlg) {
  const Request& r = *g_run.req;
  if (!g_run.change) {
    g_run.original.printFont = Current(dlg);
    g_run.original.header = IsDlgButtonChecked(dlg, 102) ? 1 : 0;
    for (int i = 0; i < 4; ++i) g_run.original.margins[i] = Shown(dlg, i);
    g_run.lines.push_back("print-font: " + Show(g_run.original.printFont));
    g_run.lines.push_back(std::string("header: ") + (IsDlgButtonChecked(dlg, 102) ? "on" : "off"));
    std::string m = "margins:";
    for (int i = 0; i < 4; ++i) m += " " + Text(dlg, kMarginEdits[i]);
    g_run.lines.push_back(m);
    Press(dlg, IDCANCEL);
    return;
  }
  if (!ChooseFont(dlg, r.printFont)) {
    Press(dlg, IDCANCEL);
    return;
  }
  if (r.header >= 0) CheckDlgButton(dlg, 102, r.header);
  // The arrows move a margin a quarter inch at a time; each margin is stepped to its target,
  // or the run fails when the dialog refuses a step or the target lies between steps.
  for (int i = 0; i < 4; ++i) {
    long want = r.margins[i];
    if (want < 0) continue;
    HWND arrow = GetDlgItem(dlg, kMarginArrows[i]);
    for (int guard = 0; guard < 1000; ++guard) {
      long before = Shown(dlg, i);
      if (before == want) break;
      SendMessage(dlg, WM_VSCROLL, before < want ? SB_LINEUP : SB_LINEDOWN, MAKELONG(0, arrow));
      long after = Shown(dlg, i);
      if (after == before || (before < want) != (after < want || after == want)) break;  // refused or past
    }
    if (Shown(dlg, i) != want) {
      g_run.error = "margin " + std::to_string(want) + " cannot be set (quarter-inch steps, at least 360, within the page)";
      Press(dlg, IDCANCEL);
      return;
    }
  }
  Press(dlg, IDOK);
}

std::string BitNames(HWND dlg, const int (&boxes)[7], const char* const (&names)[7]) {
  std::string s;
  for (int i = 0; i < 7; ++i)
    if (IsDlgButtonChecked(dlg, boxes[i])) s += (s.empty() ? "" : ",") + std::string(names[i]);
  return s.empty() ? "none" : s;
}

void ClipDialog(HWND dlg) {
  const Request& r = *g_run.req;
  if (!g_run.change) {
    g_run.lines.push_back("clip-formats: " + BitNames(dlg, kFormatBoxes, kFormatNames));
    g_run.lines.push_back("clip-contents: " + BitNames(dlg, kContentBoxes, kContentNames));
    g_run.lines.push_back("clip-font: " + Show(Current(dlg)));
    Press(dlg, IDCANCEL);
    return;
  }
  for (int i = 0; i < 7; ++i) {
    if (r.clipFormats >= 0) CheckDlgButton(dlg, kFormatBoxes[i], (r.clipFormats >> i) & 1);
    if (r.clipContents >= 0) CheckDlgButton(dlg, kContentBoxes[i], (r.clipContents >> i) & 1);
  }
  if (!ChooseFont(dlg, r.clipFont)) {
    Press(dlg, IDCANCEL);
    return;
  }
  Press(dlg, IDOK);
}

void Hook(HWND dlg, LPCSTR name) {
  if (GetDlgItem(dlg, kFormatBoxes[0])) ClipDialog(dlg);  // the document engine's dialog 100
  else if (name == MAKEINTRESOURCE(100)) DisplayDialog(dlg);
  else if (name == MAKEINTRESOURCE(500)) PrintDialog(dlg);
  else Press(dlg, IDCANCEL);
}

bool ParseFont(const char* text, Font* out) {
  const char* comma = std::strrchr(text, ',');
  if (!comma || comma == text) return false;
  char* end;
  long points = std::strtol(comma + 1, &end, 10);
  if (*end || points < 1 || points > 127) return false;
  out->face.assign(text, size_t(comma - text));
  out->points = int(points);
  return out->face.size() < 32;
}

// "text,rtf" -> bits of names; "none" -> 0; -1 for an unknown name.
int ParseBits(const char* text, const char* const (&names)[7]) {
  if (!std::strcmp(text, "none")) return 0;
  int bits = 0;
  std::string s = text;
  size_t start = 0;
  while (start <= s.size()) {
    size_t end = s.find(',', start);
    std::string word = s.substr(start, end == std::string::npos ? std::string::npos : end - start);
    int found = -1;
    for (int i = 0; i < 7; ++i)
      if (word == names[i]) found = i;
    if (found < 0) return -1;
    bits |= 1 << found;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return bits;
}

bool ParseMargins(const char* text, long* out) {
  const char* p = text;
  for (int i = 0; i < 4; ++i) {
    char* end;
    long v = std::strtol(p, &end, 10);
    if (end == p || v < 0 || v > 65535) return false;
    out[i] = v;
    if (i < 3 && *end != ',') return false;
    if (i == 3 && *end) return false;
    p = end + 1;
  }
  return true;
}

// A small text document the view shows with the document engine, removed afterwards.
class TempDocument {
 public:
  TempDocument() {
    GetTempFileName(0, "PXO", 0, path_);
    if (FILE* f = std::fopen(path_, "wb")) {
      std::fputs("plxview options\r\n", f);
      std::fclose(f);
    }
  }
  ~TempDocument() { std::remove(path_); }
  TempDocument(const TempDocument&) = delete;
  TempDocument& operator=(const TempDocument&) = delete;
  const char* path() const { return path_; }

 private:
  char path_[PLX_MAXPATH] = {};
};

int Usage() {
  std::fprintf(stderr,
               "usage: plxview options [--unknown text|hex|none] [--font FACE,SIZE] [--print-font FACE,SIZE]\n"
               "                       [--header on|off] [--margins TOP,BOTTOM,LEFT,RIGHT (twips)]\n"
               "                       [--clip-formats text,rtf,ami,ami12,pwplus,wswin,legacy|none]\n"
               "                       [--clip-contents attributes,size,face,indents,spacing,tabs,breaks|none]\n"
               "                       [--clip-font FACE,SIZE] [--mode draft|normal|preview]\n");
  return kExitUsage;
}

}  // namespace

int RunOptions(int argc, char** argv) {
  Request r;
  bool display = false, print = false, engine = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (i + 1 >= argc) return Usage();
    const char* v = argv[++i];
    if (a == "--unknown") {
      r.unknown = !std::strcmp(v, "text") ? 1 : !std::strcmp(v, "hex") ? 2 : !std::strcmp(v, "none") ? 3 : 0;
      if (!r.unknown) return Usage();
      display = true;
    } else if (a == "--font") {
      if (!ParseFont(v, &r.font)) return Usage();
      display = true;
    } else if (a == "--print-font") {
      if (!ParseFont(v, &r.printFont)) return Usage();
      print = true;
    } else if (a == "--header") {
      r.header = !std::strcmp(v, "on") ? 1 : !std::strcmp(v, "off") ? 0 : -1;
      if (r.header < 0) return Usage();
      print = true;
    } else if (a == "--margins") {
      if (!ParseMargins(v, r.margins)) return Usage();
      print = true;
    } else if (a == "--clip-formats") {
      if ((r.clipFormats = ParseBits(v, kFormatNames)) < 0) return Usage();
      engine = true;
    } else if (a == "--clip-contents") {
      if ((r.clipContents = ParseBits(v, kContentNames)) < 0) return Usage();
      engine = true;
    } else if (a == "--clip-font") {
      if (!ParseFont(v, &r.clipFont)) return Usage();
      engine = true;
    } else if (a == "--mode") {
      if (!(r.mode = PlxModeNumber(v))) return Usage();
      engine = true;
    } else {
      return Usage();
    }
  }
  PlxViewHost host;
  if (!host.Start(640, 480)) return kExitViewFailed;
  PLXDIALOGHOOK old = PlxSetDialogHook(Hook);
  g_run = Run{};
  g_run.req = &r;
  // The document engine's options are reached with a small document shown.
  TempDocument doc;
  auto showDocument = [&] {
    host.Start(640, 480);
    // Read as plain text whatever the unknown-file setting says, so the document engine shows it.
    host.Send(PLXVW_VIEWFILE, FIID_ASCII, reinterpret_cast<LPARAM>(doc.path()));
  };
  auto show = [&] {
    g_run.change = false;
    g_run.lines.clear();
    host.Send(PLXVW_DOCOMMAND, 5100);
    host.Send(PLXVW_DOCOMMAND, 5200);
    showDocument();
    host.Send(PLXVW_DOCOMMAND, 5300);
    g_run.lines.push_back(std::string("mode: ") + PlxModeName(PlxShownMode(host.view())));
    host.Start(640, 480);  // the engine is freed with the view and saves its options
  };
  show();
  // Each dialog ends with OK only when all of its values could be set; when the display
  // dialog fails after the print dialog took its values, those are put back.
  int status = kExitOk;
  if (display || print || engine) {
    g_run.change = true;
    if (print) host.Send(PLXVW_DOCOMMAND, 5200);
    if (g_run.error.empty() && display) host.Send(PLXVW_DOCOMMAND, 5100);
    if (g_run.error.empty() && engine) {
      showDocument();
      if (r.clipFormats >= 0 || r.clipContents >= 0 || !r.clipFont.face.empty()) host.Send(PLXVW_DOCOMMAND, 5300);
      if (g_run.error.empty() && r.mode) PlxSetMode(host.view(), r.mode);
      host.Start(640, 480);
    }
    if (!g_run.error.empty()) {
      std::fprintf(stderr, "plxview: %s; nothing saved\n", g_run.error.c_str());
      status = kExitUsage;
      if (print && (display || engine)) {
        Request back = g_run.original;
        std::string error = g_run.error;
        g_run.req = &back;
        host.Send(PLXVW_DOCOMMAND, 5200);
        g_run.error = error;
      }
    }
    host.Start(640, 480);  // a fresh view takes the saved options
    show();
  }
  PlxSetDialogHook(old);
  for (const std::string& l : g_run.lines) std::printf("%s\n", l.c_str());
  return status;
}
