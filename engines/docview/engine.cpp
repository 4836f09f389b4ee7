// The engine procedure: which message goes where, setting a display up and tearing it down,
// fonts, printer and size changes, new chunks, and the display modes.
#include <algorithm>
#include <cstring>

#include "cache.h"
#include <fontlists.h>
#include "highlights.h"
#include "paint.h"
#include "scroll.h"
#include "selection.h"
#include "tokens.h"
#include "view.h"

// Routes the host's messages for one document display to the layout, scrolling, selection and
// painting code, and owns the life of the DocView behind it. Queries, options and the menu are
// answered without a view; other messages, apart from the two that tear down, create one on demand
// and keep it in the host's block. PLXD_INITDISPLAY has to run before a section can be shown, and
// PLXD_READAHEADDONE then adds chunks as the chunker completes them. Mode, font and size changes
// end in WPRELAYOUT when the line breaks may move. The option block is global and shared by the
// views.
HINSTANCE g_dvInstance = 0;
// One block for all views: WPSETDISPLAYMODE writes the mode here, so a mode chosen in one display
// is the one the next InitDisplay starts with.
PLXDOPTIONS g_dvOptions = {
    sizeof(PLXDOPTIONS), 0x07, 0x3F, "Helv", 10, WPMODE_NORMAL, {}, {},
};

HWND WPVIEWWINDOW(DocView* v) { return GetParent(v->hdr->display); }

namespace {

DocView* ViewOf(void* block) {
  if (!block) return nullptr;
  auto* b = static_cast<DVBLOCK*>(block);
  // A new block must arrive with view null, or this takes garbage for a view. The header pointer
  // is set again on each call, so it follows the block passed in now.
  if (!b->view) b->view = new DocView;
  b->view->hdr = &b->hdr;
  return b->view;
}

int ScreenDpi(DocView* v) {
  // The result is a divisor in WPSETDISPLAYMODE, so zero or a negative answer becomes 96 as well.
  int dpi = v->hdr->screenIC ? GetDeviceCaps(v->hdr->screenIC, LOGPIXELSY) : 96;
  return dpi > 0 ? dpi : 96;
}

// The last complete chunk of the section record; -1 when not even the first is complete.
int LastComplete(DocView* v) {
  const CHSECTIONINFO& s = v->sec;
  GlobalLocked<const CHCHUNKENTRY> t(s.chunkTable);
  if (!t) return -1;
  const long entries = long(t.bytes() / sizeof(CHCHUNKENTRY));
  // The index is held inside the table actually allocated, then steps back at most one entry,
  // since only the newest chunk is expected to be incomplete. With lastChunk 5 and entry 5
  // unfinished the answer is 4; an empty table gives -1.
  long last = std::min<long>(s.lastChunk, entries - 1);
  if (last >= 0 && !(t.get()[last].flags & CHCF_COMPLETE)) last--;
  return int(std::max<long>(last, -1));
}

void SetKeyFace(UTFONTSPEC* key, const DVFONTINFO* fi) {
  char face[33];
  std::memcpy(face, fi->face, 32);
  face[32] = 0;
  // The new atom is added before the old one is deleted. When both name the same face, its use
  // count goes from 1 to 2 and back to 1, so the atom survives.
  ATOM atom = face[0] ? GlobalAddAtom(face) : 0;
  // Every change gives back the atom of the face it replaces.
  if (key->faceAtom) GlobalDeleteAtom(key->faceAtom);
  *key = UTFONTSPEC{atom, int16_t(fi->halfPoints), 0, 0};
}

// The writers' default font is described by the metrics of the clipboard face as the screen
// makes it (its family in RTF, for one).
void MeasureClipboardFont(DocView* v) {
  // The two fields are copied as one run of bytes into and out of the record, which works only
  // while the text metrics directly follow the LOGFONT.
  static_assert(offsetof(PLXDOPTIONS, textMetric) == offsetof(PLXDOPTIONS, logFont) + sizeof(LOGFONT));
  BYTE* block = reinterpret_cast<BYTE*>(&g_dvOptions) + offsetof(PLXDOPTIONS, logFont);
  PLXFONTINFOREC rec;
  std::memcpy(&rec, block, sizeof rec);
  char face[sizeof g_dvOptions.faceName + 1] = {};
  std::memcpy(face, g_dvOptions.faceName, sizeof g_dvOptions.faceName);
  PLXFONTGETINFO(v->hdr->screenIC, face, g_dvOptions.pointSize, &rec);
  std::memcpy(block, &rec, sizeof rec);
}

void InitDisplay(DocView* v) {
  HWND w = v->hdr->display;
  v->state = 0;
  v->viewFlags = 0;
  v->sel.mouse = 0;
  v->paint.flags = 0;
  v->layout.rowCache = RowFormatCache{};
  v->paint.dcCount = 0;
  v->paint.mono = v->hdr->screenIC && _UTISDEVICEMONO(v->hdr->screenIC);
  RECT rc{0, 0, 0, 0};
  if (w) GetClientRect(w, &rc);
  // The client size has to be known before WPSETDISPLAYMODE, which derives the right edge from it
  // outside preview.
  v->scroll.clientW = rc.right;
  v->scroll.clientH = rc.bottom;
  WPSETDISPLAYMODE(v, g_dvOptions.displayMode);
  MeasureClipboardFont(v);

  static const BYTE bits[16] = {0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0};
  // Made once and kept when the view is set up again; CloseDisplay deletes it. The pattern brush
  // does not need the bitmap after creation, so that goes at once.
  if (!v->paint.greyBrush) {
    HBITMAP bm = CreateBitmap(8, 8, 1, 1, bits);
    v->paint.greyBrush = bm ? CreatePatternBrush(bm) : 0;
    if (bm) DeleteObject(bm);
  }
  v->state |= WPSF_SETUP;
  v->layout.width = 0;
  WPFREELAYOUTS(v);

  WPFREERECENT(v);
  // Cleared first so that nothing of an earlier section is left where getSecInfo writes nothing.
  std::memset(&v->sec, 0, sizeof v->sec);
  g_dvChunker.getSecInfo(v->hdr->filter, v->hdr->section, &v->sec);
  // For another section type the view stays marked as set up but without content, which is why
  // later code tests the type along with WPSF_SETUP.
  if (v->sec.type != CHSEC_WP) return;
  v->totalChunks = g_dvChunker.totalChunks(v->hdr->section, v->hdr->filter);
  v->lastChunk = LastComplete(v);
  // Counts an earlier display left in the chunk table were made for its own width and fonts.
  WPREMEASUREALL(v);
  if (v->lastChunk >= 0) WPANNOUNCECHUNKS(v, 0, v->lastChunk);
  // The pair -1, -1 announces the end of the section rather than a range. WPSF_COMPLETE records
  // that it was sent, so ReadAheadDone does not send it again.
  if (v->sec.flags & CHSF_COMPLETE) {
    v->state |= WPSF_COMPLETE;
    WPANNOUNCECHUNKS(v, -1, -1);
  }
  v->scroll.hOffset = 0;
  // Line and index can only be derived from a chunk that is complete. Until there is one the
  // position stays all zero, and ReadAheadDone derives it when the first arrives.
  v->scroll.top = WPPOS{0, 0, 0, 0};
  if (v->lastChunk >= 0) WPLINESTARTPOS(&v->scroll.top, v);
  WPSETVRANGE(v);
  WPSETVPOS(v);
  WPSETHRANGE(v);
  WPSETHPOS(v);
  // Has to run before the selection state is overwritten below, while that state still describes
  // the old selection.
  WPFREESELECTION(v);
  // The new section starts with no selection; the buttons held stay held.
  const WORD mouse = v->sel.mouse;
  v->sel = WPSELSTATE{};
  v->sel.mouse = mouse;
  v->sel.anchor = v->sel.active = v->scroll.top;
  if (w) SendMessage(WPVIEWWINDOW(v), PLXVN_CANCOPYCHANGED, 0, 0);
  WPSTARTSELECTION(v);
}

void CloseDisplay(DVBLOCK* b) {
  DocView* v = b->view;
  if (!v) return;
  HWND w = v->hdr->display;
  // The caret is shared by the windows of a message queue, so it is destroyed only while this
  // window has the focus.
  if (w && GetFocus() == w) {
    HideCaret(w);
    DestroyCaret();
  }
  if (v->fonts.screenKey.faceAtom) GlobalDeleteAtom(v->fonts.screenKey.faceAtom);
  if (v->fonts.printerKey.faceAtom) GlobalDeleteAtom(v->fonts.printerKey.faceAtom);
  WPFREELAYOUTS(v);
  WPFREESELECTION(v);
  WPFREERECENT(v);
  // The grey brush was made by InitDisplay. backBrush came from the host with the font and is not
  // deleted here.
  if (v->paint.greyBrush) DeleteObject(v->paint.greyBrush);
  delete v;
  b->view = nullptr;
}

void DeinitDisplay(DVBLOCK* b) {
  DocView* v = b->view;
  if (!v) return;
  HWND w = v->hdr->display;
  // A DC from BeginPaint has to go back through EndPaint, and one from GetDC through ReleaseDC;
  // the flags tell which is held. This must happen before CloseDisplay deletes the view that
  // records them.
  if (v->paint.flags & WPPF_PAINT) EndPaint(w, &v->paint.ps);
  else if ((v->paint.flags & WPPF_DC) && v->paint.curDC) ReleaseDC(w, v->paint.curDC);
  if (v->paint.flags & WPPF_CAPTURE) ReleaseCapture();
  v->paint.flags = 0;
  v->paint.curDC = 0;
  v->paint.dcCount = 0;
  CloseDisplay(b);
}

void SizeChanged(DocView* v, int width, int height) {
  HWND w = v->hdr->display;
  // HideCaret calls add up, so the flag makes sure a shown caret is hidden just once. WPPLACECARET
  // at the end puts it back.
  if (v->state & WPSF_CARET) {
    HideCaret(w);
    v->state &= BYTE(~WPSF_CARET);
  }
  // A change of height alone leaves the line breaks as they are, so only the scroll ranges and
  // positions below need work.
  if (width == v->scroll.clientW) {
    v->scroll.clientH = height;
  } else {
    v->scroll.clientW = width;
    v->scroll.clientH = height;
    // Preview takes its edges from the page, not the window, so a new width does not reflow it. In
    // the other modes the mode is set again to recompute the right edge; WPRELAYOUT gets false
    // because the ranges and caret follow below.
    if (v->mode != WPMODE_PREVIEW && (v->state & WPSF_SETUP) && v->sec.type == CHSEC_WP) {
      v->scroll.hOffset = 0;
      WPSETDISPLAYMODE(v, v->mode);
      WPRELAYOUT(v, false);
    }
  }
  if (!(v->state & WPSF_SETUP) || v->sec.type != CHSEC_WP) return;
  WPSETVRANGE(v);
  WPSETVPOS(v);
  WPSETHRANGE(v);
  WPSETHPOS(v);
  WPPLACECARET(v);
}

void ReadAheadDone(DocView* v) {
  if (!(v->state & WPSF_SETUP)) return;
  g_dvChunker.getSecInfo(v->hdr->filter, v->hdr->section, &v->sec);
  if (v->sec.type != CHSEC_WP) return;
  const int old = v->lastChunk;
  const int now = LastComplete(v);
  if (now > old) {
    // The new chunks' line counts are marked as owed, so they are made for this display's width
    // and fonts.
    for (int c = old + 1; c <= now; c++) WPREMEASURECHUNK(v, c);
    // Nobody looks at a hidden display: its host may be copying each chunk as it comes.
    if (!IsWindowVisible(v->hdr->display))
      for (int c = std::max(old + 1, now - WPRECENTCHUNKS::kCount + 1); c <= now; c++) WPKEEPRECENT(v, c);
    v->lastChunk = now;
    WPANNOUNCECHUNKS(v, old + 1, now);
    if (old < 0) {
      // The first complete chunk: the window had nothing to show until now.
      v->scroll.top = WPPOS{0, 0, 0, 0};
      WPLINESTARTPOS(&v->scroll.top, v);
      v->sel.anchor = v->sel.active = v->scroll.top;
      InvalidateRect(v->hdr->display, nullptr, TRUE);
    }
  }
  if ((v->sec.flags & CHSF_COMPLETE) && !(v->state & WPSF_COMPLETE)) {
    v->state |= WPSF_COMPLETE;
    WPANNOUNCECHUNKS(v, -1, -1);
  }
  v->totalChunks = g_dvChunker.totalChunks(v->hdr->section, v->hdr->filter);
  WPSETVRANGE(v);
  WPSETHRANGE(v);
}

LRESULT GetInfo(WPARAM kind, LPARAM lParam) {
  switch (kind) {
    case PLXDGI_KIND1: return 64;
    case PLXDGI_HEADERSIZE: return 80;
    // The host allocates this much for each display and passes it back as the block argument.
    case PLXDGI_INSTANCESIZE: return sizeof(DVBLOCK);
    case PLXDGI_DISPLAYCLASS: return PLXDC_SECTIONS;
    case PLXDGI_SECTIONTYPE: return CHSEC_WP;
    case PLXDGI_FLAGS: return 15;
    case PLXDGI_FEATURES: return 9;
    case PLXDGI_NAME: {
      char name[20] = "Document";
      if (g_dvInstance) LoadString(g_dvInstance, 1, name, sizeof name);
      // The host's buffer is taken to hold 16 bytes, terminator included, so a longer name is cut
      // to 15 characters.
      if (lParam) lstrcpyn(reinterpret_cast<LPSTR>(lParam), name, 16);
      return 0;
    }
    default: return 0;
  }
}

void FillMenu(HMENU menu, WORD first) {
  static const char* const fallback[] = {"Draft", "Normal", "Preview"};
  for (int i = 0; i < 3; i++) {
    char text[20];
    if (!g_dvInstance || !LoadString(g_dvInstance, UINT(2 + i), text, sizeof text)) lstrcpyn(text, fallback[i], sizeof text);
    // The command is first plus the mode's number: with first 200, Draft is 201, Normal 202 and
    // Preview 203. WPSETDISPLAYMODE relies on the same sum to move the check mark.
    AppendMenu(menu, MF_STRING, UINT(first + 1 + i), text);
  }
}

}  // namespace

void WPSETDISPLAYMODE(DocView* v, int mode) {
  // Preview measures on the printer, so without one it falls back to Normal. A number outside the
  // three modes changes nothing but still refreshes the horizontal scroll bar. Line counts and
  // positions are not redone here; a caller with a section on show follows up with WPRELAYOUT.
  if (mode == WPMODE_PREVIEW && !v->hdr->printerIC) mode = WPMODE_NORMAL;
  if (mode >= WPMODE_DRAFT && mode <= WPMODE_PREVIEW) {
    v->mode = mode;
    g_dvOptions.displayMode = WORD(mode);
    if (HMENU m = v->hdr->engineMenu)
      for (int i = 1; i <= 3; i++) CheckMenuItem(m, UINT(v->hdr->firstCommand + i), MF_BYCOMMAND | (i == mode ? MF_CHECKED : MF_UNCHECKED));
    const int dpi = ScreenDpi(v);
    if (mode == WPMODE_PREVIEW) {
      v->layout.measureDC = v->hdr->printerIC;
      // In MM_TWIPS the printer reports text sizes in twips, so a layout unit is one twip and upp
      // carries the screen scale: at 96 dpi, 1440 / 96 = 15. Outside preview the unit is a pixel
      // and the two values trade places, tpu 15 and upp 1.
      SetMapMode(v->layout.measureDC, MM_TWIPS);
      v->layout.tpu = 1;
      v->layout.upp = std::max(1, 1440 / dpi);
      v->layout.leftEdge = v->hdr->page[0];
      v->layout.rightEdge = v->hdr->page[2];
    } else {
      v->layout.measureDC = v->hdr->screenIC;
      v->layout.tpu = std::max(1, 1440 / dpi);
      v->layout.upp = 1;
      v->layout.leftEdge = 10;
      // Keeps the right edge beyond the left one in a very narrow window: a width of 500 gives
      // 490, a width of 15 gives 11 instead of 5.
      v->layout.rightEdge = std::max(v->scroll.clientW - 10, 11);
    }
    v->layout.width = 0;
    v->scroll.hOffset = 0;
  }
  WPSETHPOS(v);
  WPSETHRANGE(v);
}

void WPRELAYOUT(DocView* v, bool refresh) {
  WPREMEASUREALL(v);
  if (v->lastChunk >= 0) {
    // Chunk and offset still name the same text after a reflow, but line and index do not, so the
    // kept positions are derived again. With no complete chunk there is nothing to derive them
    // from.
    WPNORMALIZEPOS(&v->scroll.top, v);
    WPNORMALIZEPOS(&v->sel.anchor, v);
    WPNORMALIZEPOS(&v->sel.active, v);
  }
  InvalidateRect(v->hdr->display, nullptr, TRUE);
  if (!refresh) return;
  WPSETVRANGE(v);
  WPSETVPOS(v);
  WPSETHRANGE(v);
  WPSETHPOS(v);
  WPPLACECARET(v);
}

PLXAPI LRESULT LVWORDWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, void* block) {
  switch (message) {
    case PLXD_GETINFO: return GetInfo(wParam, lParam);
    case PLXD_LOADOPTIONS:
    case PLXD_SAVEOPTIONS: {
      auto proc = reinterpret_cast<DVOPTIONSPROC>(lParam);
      // The callback gets the address of the live global block for loading and saving alike; only
      // a load is followed by the repairs below.
      if (proc) proc(int16_t(wParam), int16_t(sizeof g_dvOptions), &g_dvOptions);
      if (message == PLXD_LOADOPTIONS) {
        // A damaged block must not leave a mode the engine cannot show.
        g_dvOptions.size = sizeof g_dvOptions;
        if (g_dvOptions.displayMode < WPMODE_DRAFT || g_dvOptions.displayMode > WPMODE_PREVIEW) g_dvOptions.displayMode = WPMODE_NORMAL;
        g_dvOptions.faceName[sizeof g_dvOptions.faceName - 1] = 0;
      }
      return 0;
    }
    case PLXD_DOOPTIONS: return WPDOOPTIONS(reinterpret_cast<const PLXDOPTIONSREQ*>(lParam));
    case PLXD_FILLMENU:
      FillMenu(HMENU(wParam), WORD(lParam));
      return 1;
    case PLXD_DRAWTODC: return 0;
    default: break;
  }
  auto* b = static_cast<DVBLOCK*>(block);
  // Both teardown messages are handled before ViewOf, which would otherwise create a view just to
  // delete it.
  if (message == PLXD_CLOSEDISPLAY) {
    if (b && b->view) b->view->hdr = &b->hdr;
    if (b) CloseDisplay(b);
    return 0;
  }
  if (message == PLXD_DEINITDISPLAY) {
    if (b && b->view) b->view->hdr = &b->hdr;
    if (b) DeinitDisplay(b);
    return 0;
  }
  DocView* v = ViewOf(block);
  if (!v) return hwnd ? DefWindowProc(hwnd, message, wParam, lParam) : 0;
  const bool shown = (v->state & WPSF_SETUP) && v->sec.type == CHSEC_WP;
  // Done before the dispatch, so a message that does not keep the selection pending finds it
  // already shown.
  if (v->sel.showPending && !WPKEEPSPENDING(message, wParam, v)) WPSHOWPENDING(v);
  switch (message) {
    case WM_CREATE:
    case WM_DESTROY: return 0;
    case WM_SIZE:
      SizeChanged(v, LOWORD(lParam), HIWORD(lParam));
      return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_SETFOCUS:
      if (v->hdr->options & PLXVWO_CARET) {
        v->sel.caretHeight = 0;
        CreateCaret(hwnd, 0, 1, 1);
        // A new caret starts hidden, and the flag is cleared to match before WPPLACECARET
        // positions it.
        v->state &= BYTE(~WPSF_CARET);
        if (shown) WPPLACECARET(v);
      }
      return 0;
    case WM_KILLFOCUS:
      if (v->hdr->options & PLXVWO_CARET) {
        v->sel.caretHeight = 0;
        HideCaret(hwnd);
        DestroyCaret();
        v->state &= BYTE(~WPSF_CARET);
      }
      return 0;
    case WM_PAINT: {
      HRGN painted = CreateRectRgn(0, 0, 0, 0);
      // Painting validates the window and empties its update region, so a copy is taken first for
      // WPPAINTSELECTION.
      if (painted) GetUpdateRgn(hwnd, painted, FALSE);
      WPPAINT(v);
      WPPAINTSELECTION(v, painted);
      if (painted) DeleteObject(painted);
      return 0;
    }
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_ERASEBKGND: {
      if ((v->viewFlags & WPVF_PRINTING) || !v->paint.backBrush) return DefWindowProc(hwnd, message, wParam, lParam);
      // DefWindowProc erases with the class brush, which other windows of the class share. The
      // view's brush is therefore swapped in for this one call and the old one put back.
      WORD old = SetClassWord(hwnd, GCW_HBRBACKGROUND, WORD(v->paint.backBrush));
      LRESULT r = DefWindowProc(hwnd, message, wParam, lParam);
      SetClassWord(hwnd, GCW_HBRBACKGROUND, old);
      return r;
    }
    case WM_KEYDOWN:
      // The selection code sees the key first; WPKEYDOWN gets only what it did not take.
      if (shown && !WPSELECTKEY(v, wParam)) WPKEYDOWN(v, wParam);
      return 0;
    case WM_VSCROLL:
      if (!shown) return 0;
      switch (wParam) {
        case SB_LINEUP: WPSCROLLUP(v, 1); break;
        case SB_LINEDOWN: WPSCROLLDOWN(v, 1); break;
        case SB_PAGEUP: WPPAGEUP(v); break;
        case SB_PAGEDOWN: WPPAGEDOWN(v); break;
        // Thumb tracking falls to the default case, so the text moves when the thumb is released,
        // not while it is dragged.
        case SB_THUMBPOSITION: WPVTHUMB(v, LOWORD(lParam)); break;
        default: break;
      }
      return 0;
    case WM_HSCROLL:
      if (shown) WPHSCROLL(v, int(wParam), LOWORD(lParam));
      return 0;
    case PLXD_INITDISPLAY:
      InitDisplay(v);
      return 0;
    case PLXD_SETSCREENFONT: {
      auto* fi = reinterpret_cast<const DVFONTINFO*>(lParam);
      if (!fi) return 0;
      SetKeyFace(&v->fonts.screenKey, fi);
      v->paint.textColour = fi->textColour;
      v->paint.backColour = fi->backColour;
      v->paint.backBrush = fi->backBrush;
      // The font and colours are stored even when nothing is shown. Preview measures with the
      // printer, so a screen font does not reflow it.
      if (shown && v->mode != WPMODE_PREVIEW) WPRELAYOUT(v, true);
      return 0;
    }
    case PLXD_SETPRINTERFONT: {
      auto* fi = reinterpret_cast<const DVFONTINFO*>(lParam);
      if (!fi) return 0;
      SetKeyFace(&v->fonts.printerKey, fi);
      if (shown && v->mode == WPMODE_PREVIEW) WPRELAYOUT(v, true);
      return 0;
    }
    case PLXD_PRINTERCHANGED: {
      v->hdr->printerIC = HDC(wParam);
      if (auto* r = reinterpret_cast<const int16_t*>(lParam)) std::memcpy(v->hdr->page, r, sizeof v->hdr->page);
      if (shown && v->mode == WPMODE_PREVIEW) {
        // Setting the mode again picks up the new printer's DC and page edges, or falls back to
        // Normal if the printer is gone.
        WPSETDISPLAYMODE(v, WPMODE_PREVIEW);
        WPRELAYOUT(v, false);
        WPPLACECARET(v);
        UpdateWindow(hwnd);
      }
      return 0;
    }
    case PLXD_DOMENUITEM:
      if (shown && lParam >= 1 && lParam <= 3) {
        WPSETDISPLAYMODE(v, int(lParam));
        WPSETHRANGE(v);
        WPRELAYOUT(v, true);
        UpdateWindow(hwnd);
      }
      return 0;
    case PLXD_READAHEADDONE:
      ReadAheadDone(v);
      return 0;
    case PLXD_PRINT: return WPPRINT(v, HDC(wParam), reinterpret_cast<PLXPRINTINFO*>(lParam));
    case PLXVW_COPY: return shown ? WPCOPY(v) : 0;
    case PLXVW_CANCOPY: return (v->state & WPSF_SELECTION) ? 1 : 0;
    case PLXVW_FINDTEXT: return shown ? WPFINDTEXT(v, reinterpret_cast<const void*>(lParam)) : -1;
    case PLXVW_FINDNEXT: return shown ? WPFINDNEXT(v, wParam) : -1;
    case PLXVW_SELECTALL: return shown ? WPSELECTALL(v) : 0;
    case PLXVW_SAVEASRTF: return shown ? WPSAVEASRTF(v, reinterpret_cast<LPCSTR>(lParam)) : 0;
    case PLXVW_ADDHIGHLIGHT: return WPADDHIGHLIGHT(wParam, reinterpret_cast<const void*>(lParam), v);
    // With no section shown the highlights are simply freed, since they can be added before there
    // is one.
    case PLXVW_CLEARHIGHLIGHTS: return shown ? WPCLEARHIGHLIGHTS(v) : (WPFREEHIGHLIGHTS(v), 0);
    case PLXVW_FINDHIGHLIGHT: return shown ? WPFINDHIGHLIGHT(wParam, DWORD(lParam), v) : 0;
    case PLXBK_TICK:
      // Without a section there is nothing to scroll, so the background ticks are switched off.
      if (shown) WPAUTOSCROLLTICK(v);
      else PLXBKBACKGROUNDOFF(hwnd);
      return 0;
    default: break;
  }
  // Mouse messages in this range end here even when nothing is shown; those above it, such as the
  // middle button's, go to DefWindowProc.
  if (message >= WM_MOUSEFIRST && message <= WM_RBUTTONDBLCLK) {
    if (shown) WPMOUSE(v, message, wParam, lParam);
    return 0;
  }
  return hwnd ? DefWindowProc(hwnd, message, wParam, lParam) : 0;
}
