// plxview options: the view's and its engines' saved options, printed and set through their own
// dialogs as a user sets them (radio buttons, check boxes, the font lists, the margin arrows),
// answered by the dialog hook.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <fileid.h>
#include <viewwin.h>

#include "commands.h"
#include "values.h"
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
  // The spreadsheet engine's dialogs: on/off words -1 unchanged, layouts 1..3 (0 unchanged).
  int sheetGrid = -1, sheetPrintGrid = -1, sheetHeadings = -1;
  int sheetFormats = -1, rtfLayout = 0, amiLayout = 0;
  Font sheetFont;
  // The bitmap engine's: aspect 1 original, 0 stretched; dither on/off (its menu item).
  int bitmapAspect = -1, bitmapBorder = -1, bitmapFormats = -1, bitmapDither = -1;
  // The vector engine's: the same print words, and its clipboard formats.
  int vectorAspect = -1, vectorBorder = -1, vectorFormats = -1;

  bool SheetClip() const { return sheetFormats >= 0 || rtfLayout || amiLayout || !sheetFont.face.empty(); }
  bool SheetDisplay() const { return sheetGrid >= 0; }
  bool SheetPrint() const { return sheetPrintGrid >= 0 || sheetHeadings >= 0; }
  bool BitmapPrint() const { return bitmapAspect >= 0 || bitmapBorder >= 0; }
  bool BitmapClip() const { return bitmapFormats >= 0; }
  bool BitmapDither() const { return bitmapDither >= 0; }
  bool VectorPrint() const { return vectorAspect >= 0 || vectorBorder >= 0; }
  bool VectorClip() const { return vectorFormats >= 0; }
};

// Whose dialogs the hook is answering: the view's with the document engine's, or (through the
// view's "More..." buttons and its clipboard command) the spreadsheet, bitmap or vector engine's.
enum class Engine { kDocument, kSheet, kBitmap, kVector };

// What a dialog run found or failed on.
struct Run {
  const Request* req = nullptr;
  Request original;  // what the dialogs showed before any change
  bool display = true;
  bool change = false;
  Engine engine = Engine::kDocument;
  bool nested = false;  // inside the dialog a view dialog's "More..." opened
  bool confirmed = false;  // the last engine dialog ended with OK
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
      char inches[32];
      std::snprintf(inches, sizeof inches, "%.2fin", double(want) / 1440);
      g_run.error = std::string("margin ") + inches + " cannot be set (the dialog steps a quarter inch at a time, from 0.25in, within the page)";
      Press(dlg, IDCANCEL);
      return;
    }
  }
  Press(dlg, IDOK);
}

template <size_t N>
std::string BitNames(HWND dlg, const int (&boxes)[N], const char* const (&names)[N]) {
  std::string s;
  for (size_t i = 0; i < N; ++i)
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

// The spreadsheet engine's dialogs: display 100, print 200, clipboard 300.
constexpr int kSheetGrid = 104, kSheetPrintGrid = 129, kSheetHeadings = 128;
constexpr int kSheetFormatBoxes[7] = {117, 122, 126, 118, 123, 120, 125};  // bits as kFormatNames
constexpr int kSheetRtfBox = 122, kSheetAmiBox = 126;
constexpr int kRtfRadios[3] = {106, 107, 108}, kAmiRadios[3] = {127, 111, 116};
const char* const kLayoutNames[3] = {"tabs", "optimized-tabs", "table"};
// The bitmap engine's: print 100, clipboard 200.
constexpr int kBitmapOriginal = 110, kBitmapStretch = 111, kBitmapBorder = 103;
constexpr int kBitmapBoxes[3] = {201, 202, 204};
const char* const kBitmapNames[3] = {"bitmap", "dib", "palette"};
constexpr int kBitmapDitherItem = 13;  // offset of "Dither" in the bitmap engine's menu
// The vector engine's: print 100 as the bitmap engine's, clipboard 200 with the metafile too.
constexpr int kVectorBoxes[4] = {201, 202, 204, 203};
const char* const kVectorNames[4] = {"bitmap", "dib", "palette", "metafile"};
constexpr int kMore = 4;  // "More..." of the view's dialogs

const char* OnOff(HWND dlg, int id) { return IsDlgButtonChecked(dlg, id) ? "on" : "off"; }

// A click on a button as the user gives it; false when the button is not there or is greyed.
bool ClickButton(HWND dlg, int id) {
  HWND b = GetDlgItem(dlg, id);
  if (!b || !IsWindowEnabled(b)) return false;
  SendMessage(b, BM_CLICK, 0, 0);
  return true;
}

// Clicks a check box when it does not show on (1) or off (0) already; -1 leaves it.
bool SetBox(HWND dlg, int id, int on) {
  if (on < 0 || (IsDlgButtonChecked(dlg, id) != 0) == (on != 0)) return true;
  return ClickButton(dlg, id) && (IsDlgButtonChecked(dlg, id) != 0) == (on != 0);
}

// The error of a dialog that could not be driven, with its caption.
void Fail(HWND dlg, const char* what) {
  if (!g_run.error.empty()) return;
  char caption[80] = "";
  GetWindowText(dlg, caption, sizeof caption);
  g_run.error = std::string("the dialog \"") + caption + "\" " + what;
}

// Ends an engine dialog: OK when changing and every value was set, else Cancel.
void End(HWND dlg, bool ok) {
  if (g_run.change && !ok) Fail(dlg, "refused a setting");
  g_run.confirmed = g_run.change && ok;
  Press(dlg, g_run.confirmed ? IDOK : IDCANCEL);
}

std::string Layout(HWND dlg, const int (&radios)[3]) {
  for (int i = 0; i < 3; ++i)
    if (IsDlgButtonChecked(dlg, radios[i])) return kLayoutNames[i];
  return "?";
}

// A layout is chosen with its format's box checked (its buttons are greyed otherwise), and the
// box then put back as it was: the layout is kept for a later copy with that format.
bool SetLayout(HWND dlg, int box, const int (&radios)[3], int layout) {
  if (!layout) return true;
  bool was = IsDlgButtonChecked(dlg, box) != 0;
  bool ok = SetBox(dlg, box, 1) && ClickButton(dlg, radios[layout - 1]) && IsDlgButtonChecked(dlg, radios[layout - 1]);
  return SetBox(dlg, box, was) && ok;
}

// What the engine dialogs set: the request, or nothing while they are only read.
const Request& Wanted() {
  static const Request kNothing;
  return g_run.change ? *g_run.req : kNothing;
}

void SheetDialog(HWND dlg, LPCSTR name) {
  const Request& r = Wanted();
  if (name == MAKEINTRESOURCE(100)) {
    if (!g_run.change) g_run.lines.push_back(std::string("sheet-grid: ") + OnOff(dlg, kSheetGrid));
    End(dlg, SetBox(dlg, kSheetGrid, r.sheetGrid));
  } else if (name == MAKEINTRESOURCE(200)) {
    if (!g_run.change) {
      g_run.lines.push_back(std::string("sheet-print-grid: ") + OnOff(dlg, kSheetPrintGrid));
      g_run.lines.push_back(std::string("sheet-headings: ") + OnOff(dlg, kSheetHeadings));
    }
    End(dlg, SetBox(dlg, kSheetPrintGrid, r.sheetPrintGrid) && SetBox(dlg, kSheetHeadings, r.sheetHeadings));
  } else if (name == MAKEINTRESOURCE(300)) {
    if (!g_run.change) {
      Request& o = g_run.original;
      o.sheetFormats = 0;
      for (int i = 0; i < 7; ++i)
        if (IsDlgButtonChecked(dlg, kSheetFormatBoxes[i])) o.sheetFormats |= 1 << i;
      for (int i = 0; i < 3; ++i) {
        if (IsDlgButtonChecked(dlg, kRtfRadios[i])) o.rtfLayout = i + 1;
        if (IsDlgButtonChecked(dlg, kAmiRadios[i])) o.amiLayout = i + 1;
      }
      o.sheetFont = Current(dlg);
      g_run.lines.push_back("sheet-clip-formats: " + BitNames(dlg, kSheetFormatBoxes, kFormatNames));
      g_run.lines.push_back("sheet-rtf-layout: " + Layout(dlg, kRtfRadios));
      g_run.lines.push_back("sheet-ami-layout: " + Layout(dlg, kAmiRadios));
      g_run.lines.push_back("sheet-clip-font: " + Show(o.sheetFont));
      End(dlg, true);
      return;
    }
    bool ok = SetLayout(dlg, kSheetRtfBox, kRtfRadios, r.rtfLayout) && SetLayout(dlg, kSheetAmiBox, kAmiRadios, r.amiLayout);
    for (int i = 0; ok && r.sheetFormats >= 0 && i < 7; ++i) ok = SetBox(dlg, kSheetFormatBoxes[i], (r.sheetFormats >> i) & 1);
    if (ok && !ChooseFont(dlg, r.sheetFont)) {
      Press(dlg, IDCANCEL);
      return;
    }
    End(dlg, ok);
  } else {
    End(dlg, false);
  }
}

// The print dialog of the bitmap and vector engines (the same controls): shown under the
// prefix, set to the aspect (1 original, 0 stretch) and border wanted.
void AspectDialog(HWND dlg, const std::string& prefix, int aspect, int border) {
  if (!g_run.change) {
    g_run.lines.push_back(prefix + "-aspect: " + (IsDlgButtonChecked(dlg, kBitmapOriginal) ? "original" : "stretch"));
    g_run.lines.push_back(prefix + "-border: " + OnOff(dlg, kBitmapBorder));
  }
  bool ok = true;
  if (aspect >= 0) {
    int radio = aspect ? kBitmapOriginal : kBitmapStretch;
    ok = ClickButton(dlg, radio) && IsDlgButtonChecked(dlg, radio);
  }
  End(dlg, ok && SetBox(dlg, kBitmapBorder, border));
}

// A clipboard formats dialog of check boxes only.
template <size_t N>
void FormatsDialog(HWND dlg, const std::string& prefix, const int (&boxes)[N], const char* const (&names)[N], int bits) {
  if (!g_run.change) g_run.lines.push_back(prefix + "-clip-formats: " + BitNames(dlg, boxes, names));
  bool ok = true;
  for (size_t i = 0; ok && bits >= 0 && i < N; ++i) ok = SetBox(dlg, boxes[i], (bits >> i) & 1);
  End(dlg, ok);
}

void BitmapDialog(HWND dlg, LPCSTR name) {
  const Request& r = Wanted();
  if (name == MAKEINTRESOURCE(100)) AspectDialog(dlg, "bitmap", r.bitmapAspect, r.bitmapBorder);
  else if (name == MAKEINTRESOURCE(200)) FormatsDialog(dlg, "bitmap", kBitmapBoxes, kBitmapNames, r.bitmapFormats);
  else End(dlg, false);
}

void VectorDialog(HWND dlg, LPCSTR name) {
  const Request& r = Wanted();
  if (name == MAKEINTRESOURCE(100)) AspectDialog(dlg, "vector", r.vectorAspect, r.vectorBorder);
  else if (name == MAKEINTRESOURCE(200)) FormatsDialog(dlg, "vector", kVectorBoxes, kVectorNames, r.vectorFormats);
  else End(dlg, false);
}

// A view dialog shown for the spreadsheet or bitmap engine: its "More..." opens the engine's
// own dialog. When that took changes the view's Cancel is greyed and OK ends the view dialog,
// keeping the view's own values as they were.
void ViaMore(HWND dlg) {
  g_run.confirmed = false;
  g_run.nested = true;
  bool opened = ClickButton(dlg, kMore);
  g_run.nested = false;
  if (!opened) Fail(dlg, "offers no engine options");
  Press(dlg, g_run.confirmed && !IsWindowEnabled(GetDlgItem(dlg, IDCANCEL)) ? IDOK : IDCANCEL);
}

void Hook(HWND dlg, LPCSTR name) {
  if (g_run.engine == Engine::kDocument) {
    if (GetDlgItem(dlg, kFormatBoxes[0])) ClipDialog(dlg);  // the document engine's dialog 100
    else if (name == MAKEINTRESOURCE(100)) DisplayDialog(dlg);
    else if (name == MAKEINTRESOURCE(500)) PrintDialog(dlg);
    else Press(dlg, IDCANCEL);
  } else if (!g_run.nested && (name == MAKEINTRESOURCE(100) || name == MAKEINTRESOURCE(500))) {
    ViaMore(dlg);
  } else if (g_run.engine == Engine::kSheet) {
    SheetDialog(dlg, name);
  } else if (g_run.engine == Engine::kVector) {
    VectorDialog(dlg, name);
  } else {
    BitmapDialog(dlg, name);
  }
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
template <size_t N>
int ParseBits(const char* text, const char* const (&names)[N]) {
  if (!std::strcmp(text, "none")) return 0;
  int bits = 0;
  std::string s = text;
  size_t start = 0;
  while (start <= s.size()) {
    size_t end = s.find(',', start);
    std::string word = s.substr(start, end == std::string::npos ? std::string::npos : end - start);
    int found = -1;
    for (size_t i = 0; i < N; ++i)
      if (word == names[i]) found = int(i);
    if (found < 0) return -1;
    bits |= 1 << found;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return bits;
}

// The margins as pdf --margins takes them (inches, or with a unit).
bool ParseMargins(const char* text, long* out) {
  DWORD twips[4];
  if (!PlxParseMargins(text, twips)) return false;
  for (int i = 0; i < 4; ++i) {
    if (twips[i] > 65535) return false;
    out[i] = long(twips[i]);
  }
  return true;
}

// A small file the view shows so that an engine's dialogs can be reached, removed afterwards.
class TempFile {
 public:
  TempFile(const void* bytes, size_t size) {
    GetTempFileName(0, "PXO", 0, path_);
    if (FILE* f = std::fopen(path_, "wb")) {
      std::fwrite(bytes, 1, size, f);
      std::fclose(f);
    }
  }
  ~TempFile() { std::remove(path_); }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  const char* path() const { return path_; }

 private:
  char path_[PLX_MAXPATH] = {};
};

const char kDocument[] = "plxview options\r\n";
// A worksheet of one label: the beginning record (Release 2), a label cell at A1, the end.
const unsigned char kSheet[] = {0, 0, 2, 0, 0x06, 0x04, 15, 0, 14, 0, 0xFF, 0, 0, 0, 0,
                                '\'', 'o', 'p', 't', 'i', 'o', 'n', 's', 0, 1, 0, 0, 0};
// A 2 x 2 bitmap of 24 bits: file header, information header, two rows padded to 8 bytes.
const unsigned char kBitmap[] = {
    'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,                                         //
    40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 16, 0, 0, 0,              //
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                                         //
    0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0};

// The engine menu's commands: the view's command base + 1000 + the engine's offset.
constexpr UINT kEngineCommands = 6000;

// 1 when an item of the shown engine's menu is checked, 0 when not, -1 when it is missing or
// greyed.
int EngineItemChecked(HWND view, UINT item) {
  PLXVWENGINEINFO info = {};
  SendMessage(view, PLXVW_GETENGINEINFO, 0, reinterpret_cast<LPARAM>(&info));
  if (!info.menu) return -1;
  const UINT state = GetMenuState(info.menu, item, MF_BYCOMMAND);
  if (state == UINT(-1) || (state & (MF_GRAYED | MF_DISABLED))) return -1;
  return (state & MF_CHECKED) ? 1 : 0;
}

struct Screen {
  int width, height, dpi, bits;
};
Screen CurrentScreen() {
  HDC dc = GetDC(0);
  Screen s{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), GetDeviceCaps(dc, LOGPIXELSX),
           GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES)};
  ReleaseDC(0, dc);
  return s;
}

// A plot of one line, for the vector engine.
const char kPlot[] = "IN;PU0,0;PD1000,1000;PU;";

// "on"/"off" as 1/0, -1 for anything else.
int OnOffValue(const char* v) { return !std::strcmp(v, "on") ? 1 : !std::strcmp(v, "off") ? 0 : -1; }

int LayoutValue(const char* v) {
  for (int i = 0; i < 3; ++i)
    if (!std::strcmp(v, kLayoutNames[i])) return i + 1;
  return 0;
}

const char kUsage[] =
               "usage: plxview options [--unknown text|hex|none] [--font FACE,SIZE] [--print-font FACE,SIZE]\n"
               "                       [--header on|off] [--margins TOP,BOTTOM,LEFT,RIGHT]\n"
               "                       [--clip-formats text,rtf,ami,ami12,pwplus,wswin,legacy|none]\n"
               "                       [--clip-contents attributes,size,face,indents,spacing,tabs,breaks|none]\n"
               "                       [--clip-font FACE,SIZE] [--mode draft|normal|preview]\n"
               "                       [--sheet-grid on|off] [--sheet-print-grid on|off] [--sheet-headings on|off]\n"
               "                       [--sheet-clip-formats text,rtf,ami,ami12,pwplus,wswin,legacy|none]\n"
               "                       [--sheet-rtf-layout tabs|optimized-tabs|table]\n"
               "                       [--sheet-ami-layout tabs|optimized-tabs|table] [--sheet-clip-font FACE,SIZE]\n"
               "                       [--bitmap-aspect original|stretch] [--bitmap-border on|off]\n"
               "                       [--bitmap-clip-formats bitmap,dib,palette|none] [--bitmap-dither on|off]\n"
               "                       [--vector-aspect original|stretch] [--vector-border on|off]\n"
               "                       [--vector-clip-formats bitmap,dib,palette,metafile|none]\n"
               "  margins: " PLX_MARGINS_WANTED "\n";

int Usage() {
  std::fputs(kUsage, stderr);
  return kExitUsage;
}

// A bad value is named, with what its option takes as the usage text gives it.
int BadValue(const std::string& flag, const char* value) {
  std::string wanted = "a value in the usage (plxview --help)";
  const size_t at = std::string(kUsage).find("[" + flag + " ");
  if (flag == "--margins") {
    wanted = kPlxMarginsWanted;
  } else if (at != std::string::npos) {
    const std::string u = kUsage;
    const size_t from = at + flag.size() + 2, to = u.find(']', from);
    wanted = u.substr(from, to - from);
  }
  PlxBadValue(flag, value, wanted);
  return kExitUsage;
}

}  // namespace

int RunOptions(int argc, char** argv) {
  Request r;
  bool display = false, print = false, engine = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("--", 0) != 0) return Usage();
    if (i + 1 >= argc) return BadValue(a, nullptr);
    const char* v = argv[++i];
    bool bad = false;
    if (a == "--unknown") {
      r.unknown = !std::strcmp(v, "text") ? 1 : !std::strcmp(v, "hex") ? 2 : !std::strcmp(v, "none") ? 3 : 0;
      bad = !r.unknown;
      display = true;
    } else if (a == "--font") {
      bad = !ParseFont(v, &r.font);
      display = true;
    } else if (a == "--print-font") {
      bad = !ParseFont(v, &r.printFont);
      print = true;
    } else if (a == "--header") {
      bad = (r.header = OnOffValue(v)) < 0;
      print = true;
    } else if (a == "--margins") {
      bad = !ParseMargins(v, r.margins);
      print = true;
    } else if (a == "--clip-formats") {
      bad = (r.clipFormats = ParseBits(v, kFormatNames)) < 0;
      engine = true;
    } else if (a == "--clip-contents") {
      bad = (r.clipContents = ParseBits(v, kContentNames)) < 0;
      engine = true;
    } else if (a == "--clip-font") {
      bad = !ParseFont(v, &r.clipFont);
      engine = true;
    } else if (a == "--mode") {
      bad = !(r.mode = PlxModeNumber(v));
      engine = true;
    } else if (a == "--sheet-grid") {
      bad = (r.sheetGrid = OnOffValue(v)) < 0;
    } else if (a == "--sheet-print-grid") {
      bad = (r.sheetPrintGrid = OnOffValue(v)) < 0;
    } else if (a == "--sheet-headings") {
      bad = (r.sheetHeadings = OnOffValue(v)) < 0;
    } else if (a == "--sheet-clip-formats") {
      bad = (r.sheetFormats = ParseBits(v, kFormatNames)) < 0;
    } else if (a == "--sheet-rtf-layout") {
      bad = !(r.rtfLayout = LayoutValue(v));
    } else if (a == "--sheet-ami-layout") {
      bad = !(r.amiLayout = LayoutValue(v));
    } else if (a == "--sheet-clip-font") {
      bad = !ParseFont(v, &r.sheetFont);
    } else if (a == "--bitmap-aspect") {
      r.bitmapAspect = !std::strcmp(v, "original") ? 1 : !std::strcmp(v, "stretch") ? 0 : -1;
      bad = r.bitmapAspect < 0;
    } else if (a == "--bitmap-border") {
      bad = (r.bitmapBorder = OnOffValue(v)) < 0;
    } else if (a == "--bitmap-clip-formats") {
      bad = (r.bitmapFormats = ParseBits(v, kBitmapNames)) < 0;
    } else if (a == "--bitmap-dither") {
      bad = (r.bitmapDither = OnOffValue(v)) < 0;
    } else if (a == "--vector-aspect") {
      r.vectorAspect = !std::strcmp(v, "original") ? 1 : !std::strcmp(v, "stretch") ? 0 : -1;
      bad = r.vectorAspect < 0;
    } else if (a == "--vector-border") {
      bad = (r.vectorBorder = OnOffValue(v)) < 0;
    } else if (a == "--vector-clip-formats") {
      bad = (r.vectorFormats = ParseBits(v, kVectorNames)) < 0;
    } else {
      std::fprintf(stderr, "plxview: options: unknown option '%s'\n", a.c_str());
      return Usage();
    }
    if (bad) return BadValue(a, v);
  }
  const bool sheet = r.SheetClip() || r.SheetDisplay() || r.SheetPrint();
  const bool bitmap = r.BitmapPrint() || r.BitmapClip() || r.BitmapDither();
  const bool vector = r.VectorPrint() || r.VectorClip();
  PlxViewHost host;
  if (!host.Start(640, 480)) return kExitViewFailed;
  PLXDIALOGHOOK old = PlxSetDialogHook(Hook);
  g_run = Run{};
  g_run.req = &r;
  // The engines' options are reached with a small file of theirs shown; each engine is freed
  // with its view (the next Start) and saves its options then.
  TempFile doc(kDocument, sizeof kDocument - 1), sheetFile(kSheet, sizeof kSheet), bitmapFile(kBitmap, sizeof kBitmap);
  TempFile plotFile(kPlot, sizeof kPlot - 1);
  auto showFile = [&](const TempFile& file, WORD id, Engine e) {
    host.Start(640, 480);
    g_run.engine = e;
    // Read as the given format whatever the unknown-file setting says.
    host.Send(PLXVW_VIEWFILE, id, reinterpret_cast<LPARAM>(file.path()));
    host.ReadAll();
  };
  auto showDocument = [&] { showFile(doc, FIID_ASCII, Engine::kDocument); };
  auto done = [&] {
    host.Start(640, 480);
    g_run.engine = Engine::kDocument;
  };
  // An engine's dialogs on a view of its file: the commands wanted, in order, until one fails;
  // q is what the dialogs set while changing.
  auto engineDialogs = [&](const TempFile& file, WORD id, Engine e, const Request& q,
                           std::initializer_list<std::pair<bool, WPARAM>> commands) {
    const Request* keep = g_run.req;
    g_run.req = &q;
    showFile(file, id, e);
    for (const auto& [wanted, command] : commands)
      if (wanted && g_run.error.empty()) host.Send(PLXVW_DOCOMMAND, command);
    done();
    g_run.req = keep;
  };
  // The spreadsheet engine's from the view's display and print dialogs and its clipboard
  // command, the clipboard dialog first: only it can fail on a value. all reads every dialog.
  auto sheetDialogs = [&](const Request& q, bool all) {
    engineDialogs(sheetFile, FIID_123R2, Engine::kSheet, q,
                  {{all || q.SheetClip(), 5300}, {all || q.SheetDisplay(), 5100}, {all || q.SheetPrint(), 5200}});
  };
  auto bitmapDialogs = [&](const Request& q, bool all) {
    engineDialogs(bitmapFile, FIID_BMP, Engine::kBitmap, q, {{all || q.BitmapPrint(), 5200}, {all || q.BitmapClip(), 5300}});
  };
  // Dithering is an item of the bitmap engine's menu, offered where the screen has a palette:
  // the bitmap is shown on a 256-colour screen, the item read and clicked, and the engine keeps
  // the choice when its view closes.
  auto bitmapDither = [&](int want) {
    const Screen screen = CurrentScreen();
    PlxSetScreen(screen.width, screen.height, screen.dpi, 8);
    showFile(bitmapFile, FIID_BMP, Engine::kBitmap);
    const UINT item = kEngineCommands + kBitmapDitherItem;
    const int on = EngineItemChecked(host.view(), item);
    if (on < 0) g_run.error = "the bitmap engine offers no dithering";
    else if (want < 0) g_run.lines.push_back(std::string("bitmap-dither: ") + (on ? "on" : "off"));
    else if (want != on) host.Send(PLXVW_DOCOMMAND, item);
    done();
    PlxSetScreen(screen.width, screen.height, screen.dpi, screen.bits);
  };
  auto vectorDialogs = [&](const Request& q, bool all) {
    engineDialogs(plotFile, FIID_HPGL, Engine::kVector, q, {{all || q.VectorPrint(), 5200}, {all || q.VectorClip(), 5300}});
  };
  auto show = [&] {
    g_run.change = false;
    g_run.error.clear();
    g_run.lines.clear();
    host.Send(PLXVW_DOCOMMAND, 5100);
    host.Send(PLXVW_DOCOMMAND, 5200);
    showDocument();
    host.Send(PLXVW_DOCOMMAND, 5300);
    g_run.lines.push_back(std::string("mode: ") + PlxModeName(PlxShownMode(host.view())));
    done();
    sheetDialogs(r, true);
    bitmapDialogs(r, true);
    if (g_run.error.empty()) bitmapDither(-1);
    vectorDialogs(r, true);
  };
  show();
  std::string failed = g_run.error;  // a dialog that could not even be read
  // Each dialog ends with OK only when all of its values could be set. The dialogs that can
  // fail on a value run first; when one fails, those confirmed before it are put back.
  int status = failed.empty() ? kExitOk : kExitViewFailed;
  if (failed.empty() && (display || print || engine || sheet || bitmap || vector)) {
    g_run.change = true;
    bool sheetClipDone = false, printDone = false, displayDone = false;
    if (r.SheetClip()) {
      Request clip;
      clip.sheetFormats = r.sheetFormats, clip.rtfLayout = r.rtfLayout, clip.amiLayout = r.amiLayout;
      clip.sheetFont = r.sheetFont;
      sheetDialogs(clip, false);
      sheetClipDone = g_run.error.empty();
    }
    if (g_run.error.empty() && print) {
      host.Send(PLXVW_DOCOMMAND, 5200);
      printDone = g_run.error.empty();
    }
    if (g_run.error.empty() && display) {
      host.Send(PLXVW_DOCOMMAND, 5100);
      displayDone = g_run.error.empty();
    }
    if (g_run.error.empty() && engine) {
      showDocument();
      if (r.clipFormats >= 0 || r.clipContents >= 0 || !r.clipFont.face.empty()) host.Send(PLXVW_DOCOMMAND, 5300);
      if (g_run.error.empty() && r.mode) PlxSetMode(host.view(), r.mode);
      done();
    }
    if (g_run.error.empty() && (r.SheetDisplay() || r.SheetPrint())) {
      Request rest = r;
      rest.sheetFormats = -1, rest.rtfLayout = rest.amiLayout = 0, rest.sheetFont = Font{};
      sheetDialogs(rest, false);
    }
    if (g_run.error.empty() && (r.BitmapPrint() || r.BitmapClip())) bitmapDialogs(r, false);
    if (g_run.error.empty() && r.BitmapDither()) bitmapDither(r.bitmapDither);
    if (g_run.error.empty() && vector) vectorDialogs(r, false);
    if (!g_run.error.empty()) {
      failed = g_run.error;
      status = kExitUsage;
      g_run.error.clear();
      Request back = g_run.original;
      g_run.req = &back;
      if (printDone) host.Send(PLXVW_DOCOMMAND, 5200);
      if (displayDone) host.Send(PLXVW_DOCOMMAND, 5100);
      if (sheetClipDone) sheetDialogs(back, false);
      g_run.req = &r;
      if (!g_run.error.empty()) failed += "; putting back: " + g_run.error;
    }
    done();  // a fresh view takes the saved options
    show();
  }
  PlxSetDialogHook(old);
  if (!failed.empty()) std::fprintf(stderr, "plxview: %s%s\n", failed.c_str(), status == kExitUsage ? "; nothing saved" : "");
  for (const std::string& l : g_run.lines) std::printf("%s\n", l.c_str());
  return status;
}
