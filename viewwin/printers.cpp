// The printer: the default one from WIN.INI, the selection dialog over its [devices], the
// driver's set-up, and the view's printer information context.
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <utils.h>

#include "print.h"
#include "state.h"

namespace {

constexpr size_t kName = 128;  // each of driver, device and port, with its ending zero

enum : int { kList = 100, kHidden = 101, kSetup = 102, kHelp = 3 };

// Splits "a,b,c" into up to n parts (the last one keeps any further commas when n is reached).
std::vector<std::string> Split(const char* s, size_t n) {
  std::vector<std::string> parts;
  std::string cur;
  for (const char* p = s; *p; ++p) {
    // With n = 3, "a,b,c,d" gives "a", "b" and "c,d": once two parts are stored, further commas
    // are ordinary characters.
    if (*p == ',' && parts.size() + 1 < n) {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur += *p;
    }
  }
  // Added even when empty, so there is at least one part and callers may read parts[0] unchecked.
  parts.push_back(cur);
  return parts;
}

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// At most 127 characters, which leaves room for the ending zero.
bool Fits(const std::string& s) { return !s.empty() && s.size() < kName; }

// Driver, device and port into the caller's buffers: false (and nothing written) when one is
// missing or longer than its field.
bool Store(const std::string& driver, const std::string& device, const std::string& port, char* d, char* dv, char* p) {
  if (!Fits(driver) || !Fits(device) || !Fits(port)) return false;
  VwCopy(d, driver.c_str(), kName);
  VwCopy(dv, device.c_str(), kName);
  VwCopy(p, port.c_str(), kName);
  return true;
}

bool ReadDefault(char* driver, char* device, char* port) {
  char value[223];
  GetProfileString("windows", "device", "", value, sizeof value);
  std::vector<std::string> parts = Split(value, 3);
  if (parts.size() < 3) return false;
  // WIN.INI has the device first and the driver second, while Store takes the driver first, hence
  // the swapped indexes. A missing entry yields a single empty part and is refused above.
  return Store(Trim(parts[1]), Trim(parts[0]), Trim(parts[2]), driver, device, port);
}

// The selection dialog's working data: one runs at a time (it is modal).
struct Selection {
  std::string current;  // "driver,device,port"
  WORD mode = 0;
};
Selection* g_sel = nullptr;

// Fill finds the current printer by comparing this text, so the list and the search must both
// build it here.
std::string Shown(const std::string& device, const std::string& driver, const std::string& port) {
  return device + " (" + driver + ") on " + port;
}

void EnableChoice(HWND dlg, bool on) {
  EnableWindow(GetDlgItem(dlg, IDOK), on);
  EnableWindow(GetDlgItem(dlg, kSetup), on);
}

// Fills both lists from WIN.INI's [devices]; false when it lists no printer (the dialog ended).
bool Fill(HWND dlg) {
  HWND list = GetDlgItem(dlg, kList), hidden = GetDlgItem(dlg, kHidden);
  // Fill runs again when WIN.INI changes while the dialog is open, so the old entries go first.
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  SendMessage(hidden, LB_RESETCONTENT, 0, 0);
  std::vector<char> keys(1440, 0);
  // A null key asks for the names of all entries, one after another, each with its own ending zero
  // and an extra zero after the last.
  int n = GetProfileString("devices", nullptr, "", keys.data(), int(keys.size()));
  if (n <= 0 || !keys[0]) {
    MessageBox(dlg, "There are no printers listed in WIN.INI", "SelectPrinter", MB_OK | MB_ICONEXCLAMATION);
    EndDialog(dlg, -1);
    return false;
  }
  for (const char* key = keys.data(); *key && key < keys.data() + n; key += std::strlen(key) + 1) {
    char value[256];
    GetProfileString("devices", key, "", value, sizeof value);
    // The value is a driver followed by its ports: "PSCRIPT,LPT1:,None" gives the driver PSCRIPT
    // and one list line, for LPT1:, as "None" is passed over.
    std::vector<std::string> parts = Split(value, 64);
    const std::string driver = Trim(parts[0]);
    if (driver.empty()) break;
    const std::string device = key;
    for (size_t i = 1; i < parts.size(); ++i) {
      const std::string port = Trim(parts[i]);
      if (port.empty() || strcasecmp(port.c_str(), "None") == 0) continue;
      // A printer whose names do not fit the view's fields cannot be chosen.
      if (!Fits(driver) || !Fits(device) || !Fits(port)) continue;
      // Both lists get their entry in the same step. SelectedHidden uses the index of one in the
      // other, so neither may be sorted or filtered on its own.
      SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Shown(device, driver, port).c_str()));
      SendMessage(hidden, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>((driver + "," + device + "," + port).c_str()));
    }
  }
  bool found = false;
  // current changes only on OK, so a refill goes back to the printer the dialog was opened with,
  // not to a later click. If it is no longer listed, OK and set-up stay disabled until a line is
  // chosen.
  std::vector<std::string> cur = Split(g_sel->current.c_str(), 3);
  if (cur.size() == 3) {
    const std::string want = Shown(cur[1], cur[0], cur[2]);
    const int count = int(SendMessage(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count && !found; ++i) {
      char text[512] = {};
      // A text of 512 characters or more would overrun the buffer together with its ending zero,
      // so it is passed over.
      if (SendMessage(list, LB_GETTEXTLEN, i, 0) >= LRESULT(sizeof text)) continue;
      SendMessage(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
      if (want == text) {
        SendMessage(list, LB_SETCURSEL, i, 0);
        found = true;
      }
    }
  }
  EnableChoice(dlg, found);
  return true;
}

std::string SelectedHidden(HWND dlg) {
  int i = int(SendDlgItemMessage(dlg, kList, LB_GETCURSEL, 0, 0));
  if (i < 0) return "";
  HWND hidden = GetDlgItem(dlg, kHidden);
  LRESULT len = SendMessage(hidden, LB_GETTEXTLEN, i, 0);
  // Three names of up to 127 characters and two commas make 383 at most, so each entry Fill adds
  // stays within the limit.
  if (len <= 0 || len > 400) return "";
  // One character more than the text, for the zero that LB_GETTEXT writes; the resize below takes
  // it off again.
  std::string s(size_t(len) + 1, '\0');
  SendMessage(hidden, LB_GETTEXT, i, reinterpret_cast<LPARAM>(s.data()));
  s.resize(std::strlen(s.c_str()));
  return s;
}

// The driver's own set-up dialog, from its library, for the chosen device and port.
void RunDriverSetup(HWND dlg) {
  std::vector<std::string> p = Split(SelectedHidden(dlg).c_str(), 3);
  if (p.size() < 3) return;
  HINSTANCE lib = LoadLibrary((p[0] + ".DRV").c_str());
  // A 16-bit LoadLibrary reports failure as a value below 32, not only as zero.
  if (lib < 32) {
    MessageBox(dlg, "Could not load Device Driver", "Select Printer", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  typedef BOOL (*DeviceModeProc)(HWND, HINSTANCE, LPSTR, LPSTR);
  // Fetched by ordinal, not by name; a driver without this entry is unloaded again with no
  // message.
  if (auto proc = reinterpret_cast<DeviceModeProc>(reinterpret_cast<void*>(GetProcAddress(lib, MAKEINTRESOURCE(13))))) {
    char device[kName], port[kName];
    VwCopy(device, p[1].c_str(), sizeof device);
    VwCopy(port, p[2].c_str(), sizeof port);
    proc(dlg, lib, device, port);
  }
  FreeLibrary(lib);
}

}  // namespace

PLXAPI BOOL SELPRINTERDLGPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      g_sel = reinterpret_cast<Selection*>(lParam);
      if (!(g_sel->mode & VWSEL_SETUP)) ShowWindow(GetDlgItem(dlg, kSetup), SW_HIDE);
      ShowWindow(GetDlgItem(dlg, kHidden), SW_HIDE);
      VwCentre(dlg);
      Fill(dlg);
      return TRUE;
    case WM_WININICHANGE: {
      const char* section = reinterpret_cast<const char*>(lParam);
      if (g_sel && (!section || strcasecmp(section, "devices") == 0)) Fill(dlg);
      return TRUE;
    }
    case WM_COMMAND:
      if (!g_sel) return FALSE;
      switch (wParam) {
        case kList:
          if (HIWORD(lParam) == LBN_SELCHANGE) EnableChoice(dlg, true);
          // A double click is passed on as OK, so both ways of choosing go through the same check.
          if (HIWORD(lParam) == LBN_DBLCLK) SendMessage(dlg, WM_COMMAND, IDOK, 0);
          return TRUE;
        case IDOK: {
          std::string chosen = SelectedHidden(dlg);
          // No line is selected, so the dialog beeps and stays open rather than ending with an
          // empty printer.
          if (chosen.empty()) {
            MessageBeep(0);
            return TRUE;
          }
          g_sel->current = chosen;
          EndDialog(dlg, 1);
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(dlg, 2);
          return TRUE;
        case kHelp:
          _UTHELP(108);
          return TRUE;
        case kSetup:
          RunDriverSetup(dlg);
          return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

// VWSEL_READONLY wins over the other modes. Without VWSEL_NEEDDEFAULT the buffers are input as
// well and must hold strings on entry, since the dialog starts from the printer they name.
int VwSelectPrinter(HWND owner, char* driver, char* device, char* port, WORD mode) {
  if (mode & VWSEL_READONLY) return ReadDefault(driver, device, port) ? 1 : -1;
  if ((mode & VWSEL_NEEDDEFAULT) && !ReadDefault(driver, device, port)) return -1;
  if (!(mode & VWSEL_DIALOG)) return 1;
  if (g_sel) return -1;  // one selection at a time
  Selection sel;
  sel.current = std::string(driver) + "," + device + "," + port;
  sel.mode = mode;
  g_sel = &sel;
  int r = DialogBoxParam(g_lib.instance, "SELECTPRINTER", owner, SELPRINTERDLGPROC, reinterpret_cast<LPARAM>(&sel));
  g_sel = nullptr;
  // The dialog ends with 1 for OK and 2 for Cancel; the rest, such as an empty printer list or a
  // dialog that could not be created, becomes -1.
  if (r != 1) return r == 2 ? 2 : -1;
  std::vector<std::string> p = Split(sel.current.c_str(), 3);
  if (p.size() < 3 || !Store(p[0], p[1], p[2], driver, device, port)) return -1;
  return 1;
}

int VwChoosePrinter(PLXVIEWSTATE* vs, HWND owner) {
  char driver[kName], device[kName], port[kName];
  // The dialog works on copies, so a cancel or a failed context leaves the view's own names
  // untouched.
  VwCopy(driver, vs->printerDriver, sizeof driver);
  VwCopy(device, vs->printerDevice, sizeof device);
  VwCopy(port, vs->printerPort, sizeof port);
  if (VwSelectPrinter(owner, driver, device, port, VWSEL_DIALOG | VWSEL_SETUP) != 1) return 0;
  HDC ic = CreateIC(driver, device, port, nullptr);
  if (!ic) return 0;  // the old printer stays
  if (vs->printerIC) DeleteDC(vs->printerIC);
  vs->printerIC = ic;
  // Set before the metrics are computed, so that they are measured in twips as on the print path.
  SetMapMode(ic, MM_TWIPS);
  VwCopy(vs->printerDriver, driver, sizeof vs->printerDriver);
  VwCopy(vs->printerDevice, device, sizeof vs->printerDevice);
  VwCopy(vs->printerPort, port, sizeof vs->printerPort);
  // The metrics held the old context, which has just been deleted, so they must be given the new
  // one.
  vs->pageMetrics.dc = ic;
  VwComputePageMetrics(vs, ic, &vs->pageMetrics);
  // Views made from now on start with this printer.
  VwCopy(g_lib.printerDriver, driver, sizeof g_lib.printerDriver);
  VwCopy(g_lib.printerDevice, device, sizeof g_lib.printerDevice);
  VwCopy(g_lib.printerPort, port, sizeof g_lib.printerPort);
  g_lib.printerKnown = true;
  return 1;
}

LRESULT VwPrintSetup(PLXVIEWSTATE* vs) {
  int r;
  {
    // The inner block ends the modal state before the engine is told of the change.
    VwModal modal(vs);
    HWND top = _UTGETTOPPARENT(vs->view);
    if (top) EnableWindow(top, TRUE);
    r = VwChoosePrinter(vs, vs->view);
  }
  if (r == 1 && (vs->flags & PLXVWF_READING))
    VwPassOn(vs, PLXD_PRINTERCHANGED, WPARAM(vs->printerIC), reinterpret_cast<LPARAM>(vs->pageMetrics.page));
  return r;
}

bool VwReadDefaultPrinter(char* driver, char* device, char* port) { return ReadDefault(driver, device, port); }
