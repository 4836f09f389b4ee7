// The view window procedure: the host's messages, the engines' messages to the view, and the
// frame around each of them that arms the bail-out.
#include <cstring>

#include <background.h>
#include <fileid.h>
#include <utils.h>

#include "hub.h"
#include "print.h"
#include "state.h"

HGLOBAL VwCreateState(HWND view, bool mdiChild);
void VwDestroyState(HWND view);

namespace {

bool ParentIsMdiClient(HWND view) {
  HWND parent = GetParent(view);
  if (!parent) return false;
  char name[16] = {};
  GetClassName(parent, name, sizeof name);
  AnsiUpper(name);
  return std::strcmp(name, "MDICLIENT") == 0;
}

LRESULT DefaultProc(bool mdi, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return mdi ? DefMDIChildProc(hwnd, msg, wParam, lParam) : DefWindowProc(hwnd, msg, wParam, lParam);
}

LRESULT PassOn(PLXVIEWSTATE* vs, UINT msg, WPARAM wParam, LPARAM lParam) {
  return vs->display ? SendMessage(vs->display, msg, wParam, lParam) : 0;
}

// Copying is refused for sections other than text ones under PLXVWO_COPYTEXTONLY.
bool CopyRefused(const PLXVIEWSTATE* vs) {
  return (vs->optionFlags & PLXVWO_COPYTEXTONLY) && vs->engineIndex >= 0 &&
         g_lib.engines[vs->engineIndex].displayClass == PLXDC_SECTIONS &&
         !(vs->sectionType >= CHSEC_WP && vs->sectionType <= CHSEC_DATABASE);
}

LRESULT CanCopy(const PLXVIEWSTATE* vs) {
  if (CopyRefused(vs)) return 0;
  if (vs->engineIndex >= 0 && (g_lib.engines[vs->engineIndex].flags & PLXDGIF_CANCOPY) &&
      (vs->flags & PLXVWF_CANCOPY))
    return 1;
  return 0;
}

void SetTitleFromPath(PLXVIEWSTATE* vs, LPCSTR path) {
  VwCopy(vs->title, path ? _UTGETFILENAMEFROMPATH(path) : "", sizeof vs->title);
}

void GetFileInfo(PLXVIEWSTATE* vs, PLXVWFILEINFO* info, LRESULT* result) {
  *result = 0;
  if (!info || !(vs->flags & PLXVWF_FILEKNOWN)) return;
  // A record shorter than its smallest form is not written at all.
  WORD size = info->size;
  if (size < PLXVWFILEINFO_SHORT) return;
  VwCopy(info->path, vs->path, sizeof info->path);
  info->formatId = vs->formatId;
  VwLvIdGetName(vs->formatId, info->formatName);
  if (size >= sizeof(PLXVWFILEINFO)) VwCopy(info->title, vs->title, sizeof info->title);
  *result = 1;
}

// The chunker is asked only about sections reading has reported: a number past them is not
// one it checks.
LRESULT GetSectionInfo(PLXVIEWSTATE* vs, WPARAM section, PLXVWSECTIONINFO* out) {
  if (!(vs->flags & PLXVWF_READING)) return 0;
  const WPARAM count = WPARAM(vs->readSection) + 1;
  if (!out || section >= count) return LRESULT(count);
  CHSECTIONINFO info = {};
  _CHGETSECINFO(vs->filter, int16_t(section), &info);
  *out = {};
  out->type = info.type;
  std::memcpy(out->name, info.name, sizeof out->name);
  out->chunks = DWORD(info.lastChunk) + 1;
  if (info.flags & CHSF_EMPTY) out->flags |= PLXVWSEC_EMPTY;
  if (info.flags & CHSF_COMPLETE) out->flags |= PLXVWSEC_COMPLETE;
  return LRESULT(count);
}

DWORD ShownKind(LONG displayClass, LONG sectionType) {
  if (displayClass == PLXDC_HEX) return PLXVWSHOWN_HEX;
  if (displayClass != PLXDC_SECTIONS) return PLXVWSHOWN_OTHER;
  switch (sectionType) {
    case CHSEC_WP: return PLXVWSHOWN_WP;
    case CHSEC_SHEET: return PLXVWSHOWN_SHEET;
    case CHSEC_DATABASE: return PLXVWSHOWN_DATABASE;
    case CHSEC_BITMAP: return PLXVWSHOWN_BITMAP;
    case CHSEC_ARCHIVE: return PLXVWSHOWN_ARCHIVE;
    case CHSEC_VECTOR: return PLXVWSHOWN_VECTOR;
    default: return PLXVWSHOWN_OTHER;
  }
}

void GetEngineInfo(const PLXVIEWSTATE* vs, PLXVWENGINEINFO* info) {
  if (!info) return;
  std::memset(info, 0, sizeof *info);
  if (!(vs->flags & PLXVWF_DISPLAY) || vs->engineIndex < 0) {
    info->shown = PLXVWSHOWN_NOTHING;
    return;
  }
  const PLXENGINEREC& e = g_lib.engines[vs->engineIndex];
  VwCopy(info->name, e.name, sizeof info->name);
  if (vs->flags & PLXVWF_ENGINEMENU) info->menu = vs->engineMenu;
  info->flags = DWORD(e.flags);
  info->shown = ShownKind(e.displayClass, vs->sectionType);
}

void SetScreenFont(PLXVIEWSTATE* vs, const PLXVWFONTREQ* req) {
  if (!req) return;
  LOGFONT lf;
  static_assert(sizeof(LOGFONT) == sizeof req->logFont);
  std::memcpy(&lf, req->logFont, sizeof lf);
  lf.lfFaceName[sizeof lf.lfFaceName - 1] = 0;
  int points = 8;
  if (HFONT f = CreateFontIndirect(&lf)) {
    HGDIOBJ old = SelectObject(vs->screenIC, f);
    TEXTMETRIC tm = {};
    GetTextMetrics(vs->screenIC, &tm);
    SelectObject(vs->screenIC, old);
    DeleteObject(f);
    int divisor = GetMapMode(vs->screenIC) == MM_TEXT ? GetDeviceCaps(vs->screenIC, LOGPIXELSY) : 1440;
    if (divisor > 0) points = 72 * (tm.tmHeight - tm.tmInternalLeading) / divisor;
  }
  PLXFONTINFO& sf = vs->screenFont;
  // The view owns the brush it made; the stock white brush of a monochrome screen is nobody's.
  HBRUSH white = HBRUSH(GetStockObject(WHITE_BRUSH));
  HBRUSH previous = sf.backBrush;
  if (_UTISDEVICEMONO(vs->screenIC)) {
    sf.textColour = RGB(0, 0, 0);
    sf.backColour = RGB(255, 255, 255);
    sf.backBrush = white;
  } else {
    sf.textColour = req->textColour;
    sf.backColour = req->backColour;
    sf.backBrush = CreateSolidBrush(sf.backColour);
  }
  if (previous && previous != white && previous != sf.backBrush) DeleteObject(previous);
  sf.halfPoints = WORD(points * 2);
  VwCopy(sf.face, lf.lfFaceName, sizeof sf.face);
  if (vs->flags & PLXVWF_READING) PassOn(vs, PLXD_SETSCREENFONT, 0, reinterpret_cast<LPARAM>(&sf));
}

// The wait cursor around work the engine does for the host, restored however it ends.
class WaitCursor {
 public:
  WaitCursor() { _UTSETCURSOR(UTCURSOR_WAIT); }
  ~WaitCursor() { _UTSETCURSOR(UTCURSOR_ARROW); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

LRESULT VwPassOn(PLXVIEWSTATE* vs, UINT msg, WPARAM wParam, LPARAM lParam) { return PassOn(vs, msg, wParam, lParam); }
void VwSetScreenFont(PLXVIEWSTATE* vs, const PLXVWFONTREQ* req) { SetScreenFont(vs, req); }

// The focus passes on: back to the host when it leaves the display window (Tab), else into
// the display window.
void VwFocusRule(PLXVIEWSTATE* vs, HWND lost) {
  HWND parent = GetParent(vs->view);
  if (lost && vs->display && (lost == vs->display || IsChild(vs->display, lost)) && parent)
    SetFocus(parent);
  else if (vs->display)
    SetFocus(vs->display);
}

namespace {

// A word, tag or text the engine reports goes to the parent in a block the parent frees.
void WordReport(PLXVIEWSTATE* vs, const PLXDRAGINFO* engine) {
  HWND parent = GetParent(vs->view);
  if (!parent || !engine) return;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(PLXDRAGINFO));
  if (!h) return;
  auto* d = static_cast<PLXDRAGINFO*>(GlobalLock(h));
  std::memcpy(d, engine, offsetof(PLXDRAGINFO, view));
  d->text[sizeof d->text - 1] = 0;
  d->dropX = d->dropY = 0;
  d->view = vs->view;
  d->viewId = WORD(GetDlgCtrlID(vs->view));
  d->droppedOn = 0;
  d->droppedOnId = 0;
  GlobalUnlock(h);
  if (!PostMessage(parent, PLXVN_TEXTNOTIFY, h, 0)) GlobalFree(h);
}

void ViewerInfo() { VwLvIdViewInfoDlg(); }

// A relayed notification: the parent gets it with the view in wParam; its answer is ignored.
void Relay(PLXVIEWSTATE* vs, UINT msg, LPARAM lParam) { VwNotifyParent(vs, msg, lParam); }

// One message of a view with a state; *useDefault asks for the default processing after it.
LRESULT Handle(PLXVIEWSTATE* vs, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool* useDefault) {
  switch (msg) {
    case PLXVW_VIEWFILE: {
      LPCSTR path = reinterpret_cast<LPCSTR>(lParam);
      if (VwMustDefer(vs)) {
        // Answered at once: the request runs when the call that sent the notice is over.
        char title[PLXVW_TITLESIZE];
        VwCopy(title, path ? _UTGETFILENAMEFROMPATH(path) : "", sizeof title);
        const bool fits = path && strnlen(path, PLXVW_PATHSIZE) < PLXVW_PATHSIZE;
        VwDefer(vs, VWPEND_VIEW, WORD(wParam), fits ? path : nullptr, title, false);
        return PLXVWR_OK;
      }
      SetTitleFromPath(vs, path);
      return VwViewRequest(vs, WORD(wParam), path, false);
    }
    case PLXVW_VIEWFILEEX: {
      const auto* req = reinterpret_cast<const PLXVWVIEWFILEREQ*>(lParam);
      if (!req) return PLXVWR_OPENFAILED;
      // The host's fields are copied out whole, each bounded, before anything can re-enter.
      // A path that fills its field without a terminator fails to open like any other path
      // the view cannot keep: cut short it could name another file.
      const bool terminated = strnlen(req->path, sizeof req->path) < sizeof req->path;
      char path[PLXVW_PATHSIZE];
      VwCopy(path, req->path, sizeof path);
      char title[PLXVW_TITLESIZE];
      if (req->useTitle) {
        char own[sizeof req->title + 1];
        VwCopy(own, req->title, sizeof own);
        VwCopy(title, own, sizeof title);
      } else {
        VwCopy(title, _UTGETFILENAMEFROMPATH(path), sizeof title);
      }
      if (VwMustDefer(vs)) {
        VwDefer(vs, VWPEND_VIEW, req->formatId, terminated ? path : nullptr, title, req->deleteWhenClosed != 0);
        return PLXVWR_OK;
      }
      VwCopy(vs->title, title, sizeof vs->title);
      return VwViewRequest(vs, req->formatId, terminated ? path : nullptr, req->deleteWhenClosed != 0);
    }
    case PLXVW_CLOSEFILE:
    case PLXVW_CLOSEFILE2:
      if (VwMustDefer(vs))
        VwDefer(vs, VWPEND_CLOSE, 0, nullptr, nullptr, false);
      else
        VwHostClose(vs);
      return 0;
    case PLXVW_SETSCREENFONT:
      SetScreenFont(vs, reinterpret_cast<const PLXVWFONTREQ*>(lParam));
      return 0;
    case PLXVW_SETRESERVED:
      vs->reserved = int16_t(wParam);
      return 0;
    case PLXVW_COPY: {
      WaitCursor wait;
      return CopyRefused(vs) ? 0 : PassOn(vs, msg, wParam, lParam);
    }
    case PLXVW_SETNOFILEBITMAP:
      vs->noFileBitmap = DWORD(lParam);
      return 0;
    case PLXVW_SHOWVIEWERINFO:
    case PLXVW_VIEWERINFO:
      ViewerInfo();
      return 0;
    case PLXVW_SETOPTIONFLAGS:
      vs->optionFlags = WORD(wParam);
      return 0;
    case PLXVW_GETFILEINFO: {
      LRESULT r;
      GetFileInfo(vs, reinterpret_cast<PLXVWFILEINFO*>(lParam), &r);
      return r;
    }
    case PLXVW_CANCOPY:
      return CanCopy(vs);
    case PLXVW_GETHANDLES:
      return MAKELRESULT((vs->flags & PLXVWF_READING) ? vs->filter : 0, vs->display);
    case PLXVW_GETSECTIONINFO:
      return GetSectionInfo(vs, wParam, reinterpret_cast<PLXVWSECTIONINFO*>(lParam));
    case PLXVW_FINDTEXT: {
      // The engine gets a copy whose length stays inside the text: a text of the field's full
      // size needs no terminator and keeps every byte.
      const auto* host = reinterpret_cast<const PLXSEARCHINFO*>(lParam);
      if (!host) return PassOn(vs, msg, wParam, 0);
      PLXSEARCHINFO copy = *host;
      copy.length = WORD(PlxMin(int(copy.length), int(strnlen(copy.text, sizeof copy.text))));
      return PassOn(vs, msg, wParam, reinterpret_cast<LPARAM>(&copy));
    }
    case PLXVW_PASSTHRU2039:
    case PLXVW_PASSTHRU2040:
    case PLXVW_FINDNEXT:
    case PLXVW_SELECTALL:
    case PLXVW_ADDHIGHLIGHT:
    case PLXVW_CLEARHIGHLIGHTS:
    case PLXVW_FINDHIGHLIGHT:
      return PassOn(vs, msg, wParam, lParam);
    case PLXVW_SAVEASRTF: {
      WaitCursor wait;
      return PassOn(vs, msg, wParam, lParam);
    }
    case PLXVW_GETENGINEINFO:
      GetEngineInfo(vs, reinterpret_cast<PLXVWENGINEINFO*>(lParam));
      return 0;
    case PLXVW_GETOPTIONFLAGS:
      return vs->optionFlags;
    case PLXVW_GETFLAGS:
      return vs->flags;
    case PLXVW_GETNOFILEBITMAP:
      return LRESULT(vs->noFileBitmap);
    case PLXVW_GETSTATUS:
      return MAKELRESULT(vs->statusCaption, vs->statusMessage);
    case PLXVW_SETCOMMANDBASE:
      vs->commandBase = WORD(wParam);
      return 0;
    case PLXVW_NOOP:
      return 0;
    case PLXVW_SETTITLE:
      VwCopy(vs->title, reinterpret_cast<LPCSTR>(lParam), sizeof vs->title);
      return 0;
    case PLXVW_APPENDMENU:
      VwAppendMenu(vs, HMENU(wParam));
      return 0;
    case PLXVW_DOCOMMAND:
      VwDoCommand(vs, WORD(wParam));
      return 0;
    case PLXVW_PRINTSETUP:
      return VwPrintSetup(vs);
    case PLXVW_PRINT:
      return VwPrint(vs, lParam);
    case PLXVW_PRINTEX:
      return VwPrintEx(vs, reinterpret_cast<const PLXVWPRINTREQ*>(lParam));
    case PLXVW_PRINTTODC:
      return VwPrintToDC(vs, wParam, reinterpret_cast<PLXVWPRINTTODCREQ*>(lParam));
    case PLXVW_FINDDIALOG:
      return VwFindDialog(vs, HWND(wParam), reinterpret_cast<PLXSEARCHINFO*>(lParam));
    case PLXVW_SETDROPTARGET:
      vs->dropTarget = HWND(wParam);
      return 0;
    case PLXVW_PRINTPAGE:
      return VwPrintPage(vs, wParam, reinterpret_cast<PLXPRINTINFO*>(lParam));
    case PLXVW_DRAWGRAPHIC:
      VwDrawGraphic(vs, reinterpret_cast<const PLXGRAPHICINFO*>(lParam));
      return 0;
    case PLXVW_OPENGRAPHIC:
      VwOpenGraphic(vs, reinterpret_cast<const PLXGRAPHICINFO*>(lParam));
      return 0;
    case PLXVW_WORDNOTIFY:
      WordReport(vs, reinterpret_cast<const PLXDRAGINFO*>(lParam));
      return 0;
    case PLXVW_DROPSELECTION:
      VwDropReport(vs, reinterpret_cast<const PLXDRAGINFO*>(lParam));
      return 0;
    case PLXVW_BAILOUT:
      VwRecover(vs, int(int16_t(wParam)));
      return 0;
    case PLXVW_READAHEAD:
      // 1 after a step, 0 once nothing is left: the engine's loop ends on 0.
      return VwEngineReadAhead(vs) ? 1 : 0;
    case PLXBK_TICK:
      VwReadAheadStep(vs);
      return 0;
    case PLXVN_CANCOPYCHANGED:
      if (wParam)
        vs->flags |= PLXVWF_CANCOPY;
      else
        vs->flags &= ~PLXVWF_CANCOPY;
      if (HWND parent = GetParent(hwnd)) PostMessage(parent, PLXVN_CANCOPYCHANGED, hwnd, 0);
      return 0;
    case PLXVN_OPENGRAPHIC:
    case PLXVN_CHUNKTEXT:
    case PLXVN_HIGHLIGHTHIT:
      Relay(vs, msg, lParam);
      return 0;
    case WM_SIZE:
      VwLayout(vs);
      *useDefault = true;
      return 0;
    case WM_SETFOCUS:
      VwFocusRule(vs, HWND(wParam));
      *useDefault = true;
      return 0;
    case WM_ERASEBKGND: {
      // The children paint themselves: erasing under them would wipe what they show.
      HDC dc = HDC(wParam);
      for (HWND child : {vs->display, vs->hScroll, vs->vScroll}) {
        if (!child || !IsWindowVisible(child)) continue;
        RECT r;
        GetWindowRect(child, &r);
        POINT pts[2] = {{r.left, r.top}, {r.right, r.bottom}};
        MapWindowPoints(0, hwnd, pts, 2);
        ExcludeClipRect(dc, pts[0].x, pts[0].y, pts[1].x, pts[1].y);
      }
      *useDefault = true;
      return 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      if (vs->flags & PLXVWF_SECTIONTABS) VwPaintSectionBar(vs, dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
      VwSectionBarMouse(vs, msg, int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam)));
      return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
      if (HWND parent = GetParent(hwnd)) PostMessage(parent, msg, wParam, lParam);
      return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_QUERYNEWPALETTE:
    case WM_PALETTECHANGED:
      return PassOn(vs, msg, wParam, lParam);
    case WM_MDIACTIVATE:
      if (wParam) PassOn(vs, WM_QUERYNEWPALETTE, 0, 0);
      return 0;
    default:
      *useDefault = true;
      return 0;
  }
}

// Keeps the depth count right however the message ends.
class Depth {
 public:
  explicit Depth(PLXVIEWSTATE* vs) : vs_(vs) { ++vs_->depth; }
  ~Depth() { --vs_->depth; }
  Depth(const Depth&) = delete;
  Depth& operator=(const Depth&) = delete;

 private:
  PLXVIEWSTATE* vs_;
};

}  // namespace

PLXAPI LRESULT PLXVWVIEWWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_NCCREATE: {
      bool mdi = ParentIsMdiClient(hwnd);
      LRESULT r = DefaultProc(mdi, hwnd, msg, wParam, lParam);
      if (!r) return 0;
      HGLOBAL h = VwCreateState(hwnd, mdi);
      if (!h) return 0;
      SetWindowWord(hwnd, VW_STATEWORD, h);
      return r;
    }
    case WM_DESTROY:
      // An OLE wait of this view is running below: its state goes when the wait is over.
      if (!VwDeferDestroy(hwnd)) VwDestroyState(hwnd);
      return 0;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    default:
      break;
  }
  bool mdi = false;
  bool useDefault = false;
  bool retry = false;
  bool destroyNow = false;
  const HGLOBAL stateBlock = GetWindowWord(hwnd, VW_STATEWORD);
  LRESULT result = 0;
  {
    VwLockedState locked(hwnd);
    PLXVIEWSTATE* vs = locked.get();
    if (!vs) return DefaultProc(ParentIsMdiClient(hwnd), hwnd, msg, wParam, lParam);
    vs->view = hwnd;
    mdi = (vs->flags & PLXVWF_MDICHILD) != 0;
    if (vs->depth == 0) {
      UtBailOutFrame frame;
      try {
        Depth depth(vs);
        result = Handle(vs, hwnd, msg, wParam, lParam, &useDefault);
        // The outermost frame: what the host asked for from inside this message runs now.
        VwRunPending(vs);
      } catch (const UtBailOut& b) {
        if (!frame.Armed()) throw;
        frame.Caught();
        VwRecover(vs, b.code);
        vs->depth = 0;
        retry = VwPendingReady(vs);
        useDefault = false;
        result = 0;
      }
      destroyNow = VwDestroyDeferred(vs);
    } else {
      Depth depth(vs);
      result = Handle(vs, hwnd, msg, wParam, lParam, &useDefault);
    }
  }
  if (destroyNow) {
    VwDestroyStateBlock(stateBlock, hwnd);
    return 0;
  }
  // A request kept while the bail-out unwound runs in a frame of its own.
  if (retry) SendMessage(hwnd, PLXVW_NOOP, 0, 0);
  return useDefault ? DefaultProc(mdi, hwnd, msg, wParam, lParam) : result;
}
