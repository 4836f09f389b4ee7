// The view's option block, its display and print options dialogs, the options items of the
// host's menus and the commands they send.
#include <cstdio>
#include <cstring>

#include <fontlists.h>
#include <utils.h>

#include "state.h"

namespace {

// Lets the user change a view's display and print options and puts the results to work.
// VwAddOptionsItems or VwAppendMenu adds the menu items; VwDoCommand receives their ids, opens a
// dialog through VwRunOptionsDialog and applies an accepted change. The dialog procedures keep
// their working state in g_display and g_print, filled at WM_INITDIALOG and detached once the
// dialog returns. OK writes into the view's option block, which is then saved unless the view is
// printing; any other outcome puts back the copy taken beforehand. An engine's own options go
// straight to the bound engine.
enum : int {
  kHelp = 3,
  kMore = 4,
  kFaceList = 112,
  kSizeList = 114,
  kAsText = 111,
  kAsHex = 116,
  kDontView = 120,
  kPrintHeader = 102,
  kSample = 514,
};
// Both arrays and DialogState::margins share this order, and opposite margins must stay adjacent:
// PrintArrow finds the partner as i ^ 1, and Extent takes i < 2 as vertical.
constexpr int kMarginEdits[4] = {501, 506, 507, 508};  // top, bottom, left, right
constexpr int kMarginArrows[4] = {510, 511, 512, 513};
constexpr LONG kMarginStep = 360;                       // a quarter inch

// The leading 90 is the size field, which VwCheckOptions compares with sizeof the block, so it
// must follow any change of the structure. The four margins of 720 twips are half an inch each.
const PLXVWOPTIONS kDefaults = {90, PLXVWOPT_ASTEXT, "Helv", 8, "Helv", 10, 1, 720, 720, 720, 720};

// The terminator is looked for within the 32 bytes of the field first, so an unterminated name is
// refused along with an empty one.
bool FaceOk(const char* face) { return std::memchr(face, 0, 32) && face[0]; }

// GetParent gives the owner of a popup as well as the parent of a child, so the walk climbs
// through owners too and ends at the window that has neither.
HWND TopLevel(HWND w) {
  HWND top = w;
  while (HWND p = GetParent(top)) top = p;
  return top;
}

// Null when the view has no engine: the index is negative or its table entry has no procedure. The
// pointer leads into g_lib.engines and is not the caller's to free.
const PLXENGINEREC* BoundEngine(const PLXVIEWSTATE* vs) {
  return vs->engineIndex >= 0 && g_lib.engines[vs->engineIndex].proc ? &g_lib.engines[vs->engineIndex] : nullptr;
}

bool EngineHas(const PLXVIEWSTATE* vs, LONG feature) {
  const PLXENGINEREC* e = BoundEngine(vs);
  return e && (e->features & feature);
}

// The engine's own options dialog, called directly; nonzero when it changed its options.
LRESULT EngineOptions(PLXVIEWSTATE* vs, DWORD kind, HWND owner) {
  const PLXENGINEREC* e = BoundEngine(vs);
  if (!e) return 0;
  // The request lives in this stack frame, so its address is good only for the length of the call.
  PLXDOPTIONSREQ req{kind, owner, g_lib.chainFile};
  return e->proc(vs->display, PLXD_DOOPTIONS, 0, reinterpret_cast<LPARAM>(&req), nullptr);
}

// Help and "More..." of both dialogs.
void SetUpButtons(HWND dlg, const PLXVIEWSTATE* vs, LONG moreFeature) {
  if (vs->optionFlags & PLXVWO_NOHELP) ShowWindow(GetDlgItem(dlg, kHelp), SW_HIDE);
  if (vs->optionFlags & PLXVWO_NOMORE) ShowWindow(GetDlgItem(dlg, kMore), SW_HIDE);
  // The button may be visible yet disabled: hiding follows the host's flags, enabling follows what
  // the bound engine supports.
  EnableWindow(GetDlgItem(dlg, kMore), EngineHas(vs, moreFeature));
}

// The font lists' share of a dialog's messages; true when answered (in *result).
bool FontListMessage(UINT msg, WPARAM wParam, LPARAM lParam, HWND dlg, BOOL* result) {
  switch (msg) {
    case WM_MEASUREITEM:
      if (wParam == kFaceList || wParam == kSizeList) {
        PLXFONTLISTMEASURE(dlg, reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
        *result = TRUE;
        return true;
      }
      return false;
    case WM_DRAWITEM:
      if (PLXFONTLISTDRAW(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam))) {
        *result = TRUE;
        return true;
      }
      return false;
    case WM_COMPAREITEM: {
      // The comparison comes back in the low word of r and is widened through SHORT to keep its
      // sign: 0xFFFF must become -1, not 65535. A failed comparison answers 0, which counts as
      // equal.
      LONG r = 0;
      *result = PLXFONTLISTCOMPARE(reinterpret_cast<const COMPAREITEMSTRUCT*>(lParam), &r) ? BOOL(SHORT(LOWORD(r))) : 0;
      return true;
    }
    case WM_COMMAND:
      // The 16-bit message layout: the control's handle is in the low word of lParam and its
      // notification code in the high word.
      if (PLXFONTLISTCOMMAND(HWND(LOWORD(lParam)), HIWORD(lParam))) {
        *result = 0;
        return true;
      }
      return false;
  }
  return false;
}

// What a dialog holds while it is open: one of each at a time (they are modal).
struct DialogState {
  PLXVIEWSTATE* vs = nullptr;
  HDC dc = 0;            // the dialog's DC (dialog 100) or none
  HDC fontDC = 0;        // the context the font lists were filled for
  LONG margins[4] = {};  // top, bottom, left, right (twips)
  RECT sample = {};
};
DialogState g_display, g_print;

void EndWith(HWND dlg, DialogState& d, int result) {
  PLXFONTLISTFREE();
  // Only the display dialog holds a DC of its own. The print dialog leaves dc null because its
  // font context belongs to the view and must outlive the dialog.
  if (d.dc) ReleaseDC(dlg, d.dc);
  d.dc = 0;
  EndDialog(dlg, result);
}

// ---- Dialog 100 ---------------------------------------------------------------------------

BOOL DisplayInit(HWND dlg, PLXVIEWSTATE* vs) {
  g_display = DialogState{};
  g_display.vs = vs;
  VwCentre(dlg);
  WORD setting = vs->options.unknownFiles;
  // A value that is neither hex nor don't-view selects the text button, so one button is always
  // checked at the start.
  int radio = setting == PLXVWOPT_ASHEX ? kAsHex : setting == PLXVWOPT_DONTVIEW ? kDontView : kAsText;
  CheckRadioButton(dlg, kAsText, kDontView, radio);
  g_display.dc = GetDC(dlg);
  PLXFONTLISTINIT(GetDlgItem(dlg, kFaceList), GetDlgItem(dlg, kSizeList), vs->options.screenFace,
                  vs->options.screenPoints, g_display.dc);
  SetUpButtons(dlg, vs, PLXDGIX_DISPLAYOPTIONS);
  return TRUE;
}

// ---- Dialog 500 ---------------------------------------------------------------------------

void ShowMargin(HWND dlg, int i) {
  DWORD t = DWORD(g_print.margins[i]);
  char text[32];
  // Hundredths are cut off, not rounded: 1800 twips gives 1 and 360 * 100 / 1440 = 25, shown as
  // 1.25in, while 1000 twips shows as 0.69in.
  wsprintf(text, "%lu.%2.2luin", t / 1440, (t % 1440) * 100 / 1440);
  SetDlgItemText(dlg, kMarginEdits[i], text);
}

// The page extent a margin is measured along: the height for top and bottom, else the width.
LONG Extent(const PLXVIEWSTATE* vs, int i) {
  return i < 2 ? LONG(vs->pageMetrics.physHeight) : LONG(vs->pageMetrics.physWidth);
}

void DrawSample(HWND dlg) {
  const PLXVIEWSTATE* vs = g_print.vs;
  const PLXPRINTINFO& pm = vs->pageMetrics;
  LONG W = pm.physWidth, H = pm.physHeight;
  // Both extents are divisors below, so nothing is drawn until the page metrics hold a real page.
  if (W <= 0 || H <= 0) return;
  RECT a = g_print.sample;
  LONG aw = a.right - a.left, ah = a.bottom - a.top;
  RECT p = a;
  // The longer side of the page fills the sample area and the other is scaled and centred. A page
  // of 12240 by 15840 twips in an area 110 pixels high becomes 12240 * 110 / 15840 = 85 pixels
  // wide.
  if (W < H) {
    LONG w = W * ah / H;
    p.left = a.left + (aw - w) / 2;
    p.right = p.left + w;
  } else {
    LONG h = aw * H / W;
    p.top = a.top + (ah - h) / 2;
    p.bottom = p.top + h;
  }
  LONG pw = p.right - p.left, ph = p.bottom - p.top;
  // Twips to sample pixels, multiplied before dividing so that small margins do not vanish in the
  // integer division.
  auto sx = [&](LONG v) { return int(v * pw / W); };
  auto sy = [&](LONG v) { return int(v * ph / H); };
  HDC dc = GetDC(dlg);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(LTGRAY_BRUSH));
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  Rectangle(dc, p.left, p.top, p.right, p.bottom);
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  SelectObject(dc, GetStockObject(NULL_PEN));
  // The white area is the printable part, leaving the unprintable strips grey. The added 1 spares
  // the black outline at the top and left; at the right and bottom the null pen does so, as it
  // makes the rectangle one pixel smaller.
  Rectangle(dc, p.left + sx(pm.offsetX) + 1, p.top + sy(pm.offsetY) + 1, p.right - sx(pm.stripRight),
            p.bottom - sy(pm.stripBottom));
  HPEN grey = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
  SelectObject(dc, grey);
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, p.left + sx(g_print.margins[2]), p.top + sy(g_print.margins[0]), p.right - sx(g_print.margins[3]),
            p.bottom - sy(g_print.margins[1]));
  // The grey pen must be out of the DC before DeleteObject, since a selected pen cannot be deleted
  // properly.
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(grey);
  ReleaseDC(dlg, dc);
}

BOOL PrintInit(HWND dlg, PLXVIEWSTATE* vs) {
  g_print = DialogState{};
  g_print.vs = vs;
  VwCentre(dlg);
  const PLXVWOPTIONS& o = vs->options;
  // The arrows work on these copies; the option block receives the margins only at OK.
  g_print.margins[0] = LONG(o.topMargin), g_print.margins[1] = LONG(o.bottomMargin);
  g_print.margins[2] = LONG(o.leftMargin), g_print.margins[3] = LONG(o.rightMargin);
  // Sizes are listed for the printer when there is one, else for the screen.
  g_print.fontDC = vs->printerIC ? vs->printerIC : vs->screenIC;
  PLXFONTLISTINIT(GetDlgItem(dlg, kFaceList), GetDlgItem(dlg, kSizeList), o.printFace, o.printPoints, g_print.fontDC);
  CheckDlgButton(dlg, kPrintHeader, o.printHeader ? 1 : 0);
  for (int i = 0; i < 4; ++i) ShowMargin(dlg, i);
  RECT r;
  HWND group = GetDlgItem(dlg, kSample);
  GetWindowRect(group, &r);
  POINT tl{r.left, r.top}, br{r.right, r.bottom};
  // DrawSample paints in the dialog's client coordinates, while GetWindowRect answers in screen
  // coordinates.
  ScreenToClient(dlg, &tl);
  ScreenToClient(dlg, &br);
  // The top is inset further than the other sides to clear the group box's caption.
  g_print.sample = {tl.x + 6, tl.y + 20, br.x - 6, br.y - 6};
  SetUpButtons(dlg, vs, PLXDGIX_PRINTOPTIONS);
  return TRUE;
}

void PrintArrow(HWND dlg, WPARAM code, HWND control) {
  int i = 0;
  while (i < 4 && GetDlgItem(dlg, kMarginArrows[i]) != control) ++i;
  if (i == 4) return;
  LONG& m = g_print.margins[i];
  if (code == SB_LINEDOWN) {
    // A margin is lowered only while above one step, so 720 goes to 360 and stays there.
    if (m > kMarginStep) m -= kMarginStep;
  } else if (code == SB_LINEUP) {
    // Signed: a page too small for both margins refuses every raise.
    LONG limit = Extent(g_print.vs, i) - g_print.margins[i ^ 1] - kMarginStep;
    // Keeping a step in reserve leaves the two margins short of the full extent. With 15840 twips
    // of height and a bottom margin of 720 the limit is 14760: a top margin of 14400 rises to
    // 14760 and then stops.
    if (m < limit) m += kMarginStep;
  }
  ShowMargin(dlg, i);
}

void RestoreTwips() {
  if (g_print.vs->printerIC) SetMapMode(g_print.vs->printerIC, MM_TWIPS);
}

// ---- Running a dialog ---------------------------------------------------------------------

// A view command's modal time: the task's windows disabled, the view's own top-level window
// enabled, and the focus given back at the end.
class CommandScope {
 public:
  explicit CommandScope(PLXVIEWSTATE* vs) : focus_(GetFocus()), modal_(vs) { EnableWindow(TopLevel(vs->view), TRUE); }
  ~CommandScope() {
    // The window that had the focus may have been destroyed during the modal time.
    if (focus_ && IsWindow(focus_)) SetFocus(focus_);
  }
  CommandScope(const CommandScope&) = delete;
  CommandScope& operator=(const CommandScope&) = delete;

 private:
  // Must stay declared before modal_: members are initialised in this order, so the focus is read
  // before VwModal disables windows.
  HWND focus_;
  VwModal modal_;
};

void SaveOptions(PLXVIEWSTATE* vs) {
  // Changes made while printing stay with this view and reach neither the library's options nor
  // the chain file.
  if (vs->flags & PLXVWF_PRINTING) return;
  g_lib.options = vs->options;
  if (g_lib.chainFile) _UTSAVEOPTIONS(g_lib.chainFile, "PLXVWOP", &g_lib.options, sizeof g_lib.options);
}

void ScreenFontFromOptions(PLXVIEWSTATE* vs) {
  PLXVWFONTREQ req{};
  req.textColour = GetSysColor(COLOR_WINDOWTEXT);
  req.backColour = GetSysColor(COLOR_WINDOW);
  PLXFONTINFOREC rec{};
  PLXFONTGETINFO(vs->screenIC, vs->options.screenFace, vs->options.screenPoints, &rec);
  std::memcpy(req.logFont, &rec.logFont, sizeof req.logFont);
  VwSetScreenFont(vs, &req);
}

void PrintChanged(PLXVIEWSTATE* vs) {
  // The metrics come first because they depend on the new margins and header setting, and the page
  // rectangle is passed to the engine below.
  if (vs->printerIC) VwComputePageMetrics(vs, vs->printerIC, &vs->pageMetrics);
  // The printer font is measured in half points, so 10 points become 20.
  vs->printFont.halfPoints = WORD(vs->options.printPoints * 2);
  VwCopy(vs->printFont.face, vs->options.printFace, sizeof vs->printFont.face);
  if (vs->flags & PLXVWF_READING) {
    VwPassOn(vs, PLXD_SETPRINTERFONT, 0, reinterpret_cast<LPARAM>(&vs->printFont));
    VwPassOn(vs, PLXD_PRINTERCHANGED, WPARAM(vs->printerIC), reinterpret_cast<LPARAM>(vs->pageMetrics.page));
  }
}

void AppendOptionsItems(HMENU menu, WORD base, WORD flags, bool longNames) {
  // The offsets 100, 200 and 300 are the ones VwDoCommand switches on; the two places must change
  // together.
  if (!(flags & PLXVWO_NODISPLAYITEM)) AppendMenu(menu, MF_STRING, base + 100, longNames ? "Display Options..." : "Display...");
  if (!(flags & PLXVWO_NOPRINTITEM)) AppendMenu(menu, MF_STRING, base + 200, longNames ? "Print Options..." : "Print...");
  if (!(flags & PLXVWO_NOCLIPBOARDITEM))
    AppendMenu(menu, MF_STRING, base + 300, longNames ? "Clipboard Options..." : "Clipboard...");
}

}  // namespace

// A block of the wrong size is replaced whole, since its fields cannot be relied on; otherwise
// each bad field is repaired alone. Margins pass unchecked here and are limited by FitMargins when
// the page is computed.
void VwCheckOptions(PLXVWOPTIONS* o) {
  if (o->size != sizeof *o) {
    *o = kDefaults;
    return;
  }
  if (o->unknownFiles < PLXVWOPT_ASTEXT || o->unknownFiles > PLXVWOPT_DONTVIEW) o->unknownFiles = kDefaults.unknownFiles;
  if (!FaceOk(o->screenFace)) std::memcpy(o->screenFace, kDefaults.screenFace, sizeof o->screenFace);
  if (!FaceOk(o->printFace)) std::memcpy(o->printFace, kDefaults.printFace, sizeof o->printFace);
  if (o->screenPoints == 0) o->screenPoints = kDefaults.screenPoints;
  if (o->printPoints == 0) o->printPoints = kDefaults.printPoints;
  if (o->printHeader > 1) o->printHeader = kDefaults.printHeader;
}

PLXAPI BOOL PLXVWOPDLGPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  BOOL answer;
  if (msg == WM_INITDIALOG) return DisplayInit(dlg, reinterpret_cast<PLXVIEWSTATE*>(lParam));
  if (!g_display.vs) return FALSE;
  if (FontListMessage(msg, wParam, lParam, dlg, &answer)) return answer;
  if (msg != WM_COMMAND) return FALSE;
  PLXVIEWSTATE* vs = g_display.vs;
  switch (wParam) {
    case IDOK: {
      // With no button checked the previous setting stays.
      if (IsDlgButtonChecked(dlg, kAsText)) vs->options.unknownFiles = PLXVWOPT_ASTEXT;
      else if (IsDlgButtonChecked(dlg, kAsHex)) vs->options.unknownFiles = PLXVWOPT_ASHEX;
      else if (IsDlgButtonChecked(dlg, kDontView)) vs->options.unknownFiles = PLXVWOPT_DONTVIEW;
      // The selection has to be read before EndWith frees the font lists.
      PLXFONTLISTGETSEL(vs->options.screenFace, &vs->options.screenPoints);
      EndWith(dlg, g_display, 1);
      return TRUE;
    }
    case IDCANCEL: EndWith(dlg, g_display, 0); return TRUE;
    case kHelp: _UTHELP(402); return TRUE;
    case kMore:
      // A nonzero answer means the engine has already changed its options, which Cancel could not
      // take back, so Cancel is disabled.
      if (EngineHas(vs, PLXDGIX_DISPLAYOPTIONS) && EngineOptions(vs, PLXDGIX_DISPLAYOPTIONS, dlg))
        EnableWindow(GetDlgItem(dlg, IDCANCEL), FALSE);
      return TRUE;
  }
  return FALSE;
}

PLXAPI BOOL PLXVWPRNOPDLGPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  BOOL answer;
  if (msg == WM_INITDIALOG) return PrintInit(dlg, reinterpret_cast<PLXVIEWSTATE*>(lParam));
  if (!g_print.vs) return FALSE;
  if (FontListMessage(msg, wParam, lParam, dlg, &answer)) return answer;
  PLXVIEWSTATE* vs = g_print.vs;
  switch (msg) {
    case WM_VSCROLL:
      // The arrow control's handle arrives in the high word of lParam and the scroll code in
      // wParam.
      PrintArrow(dlg, wParam, HWND(HIWORD(lParam)));
      DrawSample(dlg);
      return TRUE;
    case WM_PAINT:
      DrawSample(dlg);
      return FALSE;
    case WM_COMMAND:
      switch (wParam) {
        case IDOK: {
          vs->options.printHeader = IsDlgButtonChecked(dlg, kPrintHeader) ? 1 : 0;
          PLXFONTLISTGETSEL(vs->options.printFace, &vs->options.printPoints);
          RestoreTwips();
          vs->options.topMargin = DWORD(g_print.margins[0]);
          vs->options.bottomMargin = DWORD(g_print.margins[1]);
          vs->options.leftMargin = DWORD(g_print.margins[2]);
          vs->options.rightMargin = DWORD(g_print.margins[3]);
          EndWith(dlg, g_print, 1);
          return TRUE;
        }
        case IDCANCEL:
          RestoreTwips();
          EndWith(dlg, g_print, 0);
          return TRUE;
        case kHelp: _UTHELP(403); return TRUE;
        case kMore:
          if (EngineHas(vs, PLXDGIX_PRINTOPTIONS) && EngineOptions(vs, PLXDGIX_PRINTOPTIONS, dlg))
            EnableWindow(GetDlgItem(dlg, IDCANCEL), FALSE);
          return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

bool VwRunOptionsDialog(PLXVIEWSTATE* vs, WORD id, HWND owner) {
  DLGPROC proc = id == 100 ? PLXVWOPDLGPROC : PLXVWPRNOPDLGPROC;
  if (id == 500) VwLoadNudgebar();
  // The whole block is kept because the dialogs write into vs->options directly.
  PLXVWOPTIONS before = vs->options;
  int result = DialogBoxParam(g_lib.instance, MAKEINTRESOURCE(id), owner, proc, reinterpret_cast<LPARAM>(vs));
  // Detached so that the dialog procedure declines messages that arrive when no dialog is open.
  if (id == 100) g_display.vs = nullptr;
  else g_print.vs = nullptr;
  // Cancel gives 0 and a dialog that could not be created gives 0 or -1; both leave the options as
  // they were.
  if (result <= 0) {
    vs->options = before;
    return false;
  }
  SaveOptions(vs);
  return true;
}

void VwAppendMenu(PLXVIEWSTATE* vs, HMENU menu) {
  if (menu) AppendOptionsItems(menu, vs->commandBase, vs->optionFlags, false);
}

void VwAddOptionsItems(PLXVIEWSTATE* vs, HMENU menu, bool engineItems) {
  WORD f = vs->optionFlags;
  // Each negation yields 0 or 1, so the sum is the number of items the host permits. One item goes
  // straight into the menu under its long name; two or three go into an Options submenu under
  // short names.
  int allowed = !(f & PLXVWO_NODISPLAYITEM) + !(f & PLXVWO_NOPRINTITEM) + !(f & PLXVWO_NOCLIPBOARDITEM);
  if (allowed == 0) return;
  if (engineItems) AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  if (allowed == 1) {
    AppendOptionsItems(menu, vs->commandBase, f, true);
  } else {
    HMENU sub = CreatePopupMenu();
    if (!sub) return;
    AppendOptionsItems(sub, vs->commandBase, f, false);
    AppendMenu(menu, MF_POPUP, UINT(sub), "Options");
  }
  vs->flags |= PLXVWF_ENGINEMENU;
}

void VwDoCommand(PLXVIEWSTATE* vs, WORD id) {
  // Lives until the function returns, so it also covers the message boxes and the engine's own
  // dialogs.
  CommandScope modal(vs);
  WORD offset = WORD(id - vs->commandBase);
  HWND top = TopLevel(vs->view);
  // Offsets from 1000 belong to the engine's menu and are passed on from zero: commandBase + 1005
  // reaches the engine as item 5.
  if (offset >= 1000) {
    VwPassOn(vs, PLXD_DOMENUITEM, WPARAM(vs->engineMenu), LPARAM(offset - 1000));
    return;
  }
  switch (offset) {
    case 100:
      if (VwRunOptionsDialog(vs, 100, top)) ScreenFontFromOptions(vs);
      break;
    case 200:
      // Checked before the dialog opens, because PrintInit would otherwise fall back to the
      // screen's fonts.
      if (!vs->printerIC) {
        MessageBox(vs->view, "No printer has been installed", "Printing problem", MB_OK | MB_ICONSTOP);
        break;
      }
      if (VwRunOptionsDialog(vs, 500, top)) PrintChanged(vs);
      break;
    case 300:
      if (EngineHas(vs, PLXDGIX_CLIPOPTIONS)) EngineOptions(vs, PLXDGIX_CLIPOPTIONS, top);
      else
        MessageBox(vs->view, "No clipboard options available for this format", "Clipboard options",
                   MB_OK | MB_ICONINFORMATION);
      break;
  }
}
