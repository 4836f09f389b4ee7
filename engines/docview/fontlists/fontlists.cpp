// The face and size lists of the option dialogs, and the exact font of a face at a size.
#include "fontlists.h"

#include <cstdio>
#include <cstring>

namespace {

#pragma pack(push, 1)
// Face list items carry an index into the table of these, not a pointer, so the table may move
// when it grows.
struct FaceEntry {
  WORD type;  // font type bits as enumerated (RASTER_FONTTYPE ...)
  char name[32];
};
#pragma pack(pop)
static_assert(sizeof(FaceEntry) == 34);

constexpr int kGrowth = 50;

// One pair of lists per module at a time: the modal option dialogs never overlap.
struct FontListState {
  // Borrowed from the caller of PLXFONTLISTINIT and used again at each change to a raster face, so
  // it must outlive the lists' use.
  HDC dc = 0;
  HWND faceList = 0;
  int faceId = 0;
  HWND sizeList = 0;
  int sizeId = 0;
  int points = 0;
  // Locked while faces is set, except for the moment it grows; a null faces makes the handlers
  // below decline their messages.
  HGLOBAL table = 0;
  FaceEntry* faces = nullptr;
  int capacity = 0;
  int count = 0;
  int dpi = 96;
} g_lists;

PlxFontEnumerator g_enumerate = nullptr;

int Enumerate(HDC dc, LPCSTR face, FONTENUMPROC proc, LPARAM data) {
  return g_enumerate ? g_enumerate(dc, face, proc, data) : EnumFonts(dc, face, proc, data);
}

// Internal leading is left out and MulDiv rounds to nearest: height 16 with leading 3 at 96 dpi is
// 13 * 72 / 96 = 9.75, so 10 points.
int PointsOf(const TEXTMETRIC& tm, int dpi) { return dpi > 0 ? MulDiv(tm.tmHeight - tm.tmInternalLeading, 72, dpi) : 0; }

LRESULT Combo(HWND list, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) { return SendMessage(list, msg, wParam, lParam); }

// The index of the item carrying data, or -1.
int FindData(HWND list, uintptr_t data) {
  int n = int(Combo(list, CB_GETCOUNT));
  for (int i = 0; i < n; ++i)
    if (uintptr_t(Combo(list, CB_GETITEMDATA, WPARAM(i))) == data) return i;
  return -1;
}

// Falls back to the first item when none carries the data.
void SelectData(HWND list, uintptr_t data) {
  int i = FindData(list, data);
  Combo(list, CB_SETCURSEL, WPARAM(i < 0 ? 0 : i));
}

bool Selected(HWND list, uintptr_t* data) {
  LRESULT i = Combo(list, CB_GETCURSEL);
  if (i == CB_ERR) return false;
  *data = uintptr_t(Combo(list, CB_GETITEMDATA, WPARAM(i)));
  return true;
}

// The unsigned comparison also turns away an item data of -1, so callers only need to test for
// null.
const FaceEntry* Entry(uintptr_t index) {
  return index < uintptr_t(g_lists.count) ? &g_lists.faces[index] : nullptr;
}

void FillSizes() {
  FontListState& s = g_lists;
  Combo(s.sizeList, CB_RESETCONTENT);
  uintptr_t index;
  if (!Selected(s.faceList, &index)) return;
  const FaceEntry* e = Entry(index);
  if (!e) return;
  if (e->type & RASTER_FONTTYPE) {
    Enumerate(s.dc, e->name, PLXLOADSIZESENUMPROC, 0);
  } else {
    // A scalable face has no fixed sizes, so a plain range is offered. The number is passed in
    // place of a string and read back as the item's data.
    for (int size = 4; size <= 127; ++size) Combo(s.sizeList, CB_ADDSTRING, 0, LPARAM(size));
  }
  // When the new face lacks the size, the first item is selected but s.points is left alone here.
  SelectData(s.sizeList, uintptr_t(s.points));
}

struct InfoContext {
  WORD exact;
  WORD points;
  PLXFONTINFOREC* out;
  WORD dpi;
};

}  // namespace

PlxFontEnumerator PlxSetFontEnumerator(PlxFontEnumerator e) {
  PlxFontEnumerator old = g_enumerate;
  g_enumerate = e;
  return old;
}

// Adds each ANSI face once to the table and to the face list; answering 0 ends the enumeration.
extern "C" int PLXLOADFACESENUMPROC(const LOGFONT* font, const TEXTMETRIC*, int type, LPARAM) {
  FontListState& s = g_lists;
  if (!s.faces) return 0;
  if (font->lfCharSet == ANSI_CHARSET) {
    char name[32];
    std::memcpy(name, font->lfFaceName, sizeof name - 1);
    name[sizeof name - 1] = 0;
    int found = -1;
    for (int i = 0; i < s.count && found < 0; ++i)
      if (lstrcmp(s.faces[i].name, name) == 0) found = i;
    if (found >= 0) {
      // A face met as a raster font and then as a scalable one is scalable.
      if (s.faces[found].type & RASTER_FONTTYPE) s.faces[found].type = WORD(type);
    } else {
      // A free entry is certain here, because the table is grown after the font that fills it and
      // before the next one is stored.
      s.faces[s.count].type = WORD(type);
      std::memcpy(s.faces[s.count].name, name, sizeof name);
      // Counted first: the sorted list compares the new entry while it is being added.
      ++s.count;
      Combo(s.faceList, CB_ADDSTRING, 0, LPARAM(s.count - 1));
    }
  }
  // The block may move, so it is unlocked first and its address taken again afterwards. The 50th
  // face takes the capacity to 100. If growing fails, the old block is still valid and is locked
  // again, which keeps the faces gathered so far.
  if (s.count >= s.capacity) {
    GlobalUnlock(s.table);
    HGLOBAL grown = GlobalReAlloc(s.table, DWORD(s.capacity + kGrowth) * sizeof(FaceEntry), GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (grown) {
      s.table = grown;
      s.capacity += kGrowth;
    }
    s.faces = static_cast<FaceEntry*>(GlobalLock(s.table));
    // A table that cannot grow ends the enumeration: nothing is written past its end.
    if (!grown || !s.faces) return 0;
  }
  return 1;
}

extern "C" int PLXLOADSIZESENUMPROC(const LOGFONT*, const TEXTMETRIC* metrics, int type, LPARAM) {
  if (!(type & RASTER_FONTTYPE)) return 0;
  int points = PointsOf(*metrics, g_lists.dpi);
  // Different raster heights can round to the same point size, which is listed once.
  if (FindData(g_lists.sizeList, uintptr_t(points)) < 0) Combo(g_lists.sizeList, CB_ADDSTRING, 0, LPARAM(points));
  return 1;
}

// Each call overwrites the record, so without a match the last font enumerated remains. The exact
// flag tells PLXFONTGETINFO whether the record still needs its height and metrics worked out.
extern "C" int PLXFONTGETINFOENUMPROC(const LOGFONT* font, const TEXTMETRIC* metrics, int type, LPARAM data) {
  auto* c = reinterpret_cast<InfoContext*>(data);
  c->out->logFont = *font;
  c->out->textMetric = *metrics;
  if (!(type & RASTER_FONTTYPE)) {
    c->exact = 0;
    return 0;
  }
  c->exact = PointsOf(*metrics, c->dpi) == c->points;
  return c->exact ? 0 : 1;
}

void PLXFONTLISTINIT(HWND faceList, HWND sizeList, LPCSTR face, int points, HDC dc) {
  FontListState& s = g_lists;
  PLXFONTLISTFREE();
  // One logical unit must be one pixel, since PointsOf converts text heights with the device's
  // dots per inch.
  SetMapMode(dc, MM_TEXT);
  s.dc = dc;
  s.faceList = faceList;
  s.faceId = GetDlgCtrlID(faceList);
  s.sizeList = sizeList;
  s.sizeId = GetDlgCtrlID(sizeList);
  s.points = points;
  s.count = 0;
  s.capacity = kGrowth;
  s.table = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DWORD(kGrowth) * sizeof(FaceEntry));
  if (!s.table) return;
  s.faces = static_cast<FaceEntry*>(GlobalLock(s.table));
  if (!s.faces) {
    GlobalFree(s.table);
    s.table = 0;
    return;
  }
  s.dpi = GetDeviceCaps(dc, LOGPIXELSY);
  // A null face enumerates one font of each face rather than all fonts of one.
  Enumerate(dc, nullptr, PLXLOADFACESENUMPROC, 0);
  if (!s.faces) {  // the table could not be locked again after growing
    PLXFONTLISTFREE();
    return;
  }
  int found = -1;
  for (int i = 0; i < s.count && found < 0; ++i)
    if (face && lstrcmp(s.faces[i].name, face) == 0) found = i;
  if (found >= 0) SelectData(faceList, uintptr_t(found));
  else Combo(faceList, CB_SETCURSEL, 0);
  // Setting the selection by message sends no CBN_SELCHANGE, so the size list is filled by making
  // the call directly.
  PLXFONTLISTCOMMAND(faceList, CBN_SELCHANGE);
}

// Harmless to repeat, since a null table returns at once. The list windows keep their items.
void PLXFONTLISTFREE() {
  FontListState& s = g_lists;
  if (!s.table) return;
  if (s.faces) GlobalUnlock(s.table);
  GlobalFree(s.table);
  s.table = 0;
  s.faces = nullptr;
  s.count = 0;
}

int PLXFONTLISTCOMMAND(HWND control, WORD code) {
  FontListState& s = g_lists;
  if (!s.faces) return 0;
  if (control && control == s.faceList) {
    if (code == CBN_SELCHANGE) FillSizes();
    return 1;
  }
  if (control && control == s.sizeList) {
    uintptr_t size;
    // Any notification from the size list stores its selection, and FillSizes looks for that size
    // after a face change.
    if (Selected(s.sizeList, &size)) s.points = int(size);
    return 1;
  }
  return 0;
}

void PLXFONTLISTMEASURE(HWND window, MEASUREITEMSTRUCT* item) {
  HDC dc = GetDC(window);
  if (!dc) return;
  // The dialog's own font is measured. If WM_GETFONT gives null, nothing is selected, the DC's
  // default font is measured and there is nothing to put back.
  HGDIOBJ old = SelectObject(dc, HGDIOBJ(SendMessage(window, WM_GETFONT, 0, 0)));
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  if (old) SelectObject(dc, old);
  ReleaseDC(window, dc);
  item->itemHeight = UINT(tm.tmHeight);
}

int PLXFONTLISTDRAW(const DRAWITEMSTRUCT* item) {
  FontListState& s = g_lists;
  if (!s.faces) return 0;
  bool face = int(item->CtlID) == s.faceId;
  if (!face && int(item->CtlID) != s.sizeId) return 0;
  // An item number of -1 means an empty list: the message is answered as handled with nothing
  // drawn.
  if (item->itemID == UINT(-1)) return 1;
  char text[40] = "";
  if (face) {
    if (const FaceEntry* e = Entry(item->itemData)) lstrcpy(text, e->name);
  } else {
    wsprintf(text, "%i", int(item->itemData));
  }
  bool selected = item->itemState & ODS_SELECTED;
  COLORREF oldBack = SetBkColor(item->hDC, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  COLORREF oldText = SetTextColor(item->hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  // The opaque flag fills the whole item rectangle with the background colour, so no separate
  // erase is needed.
  ExtTextOut(item->hDC, item->rcItem.left, item->rcItem.top, ETO_OPAQUE | ETO_CLIPPED, &item->rcItem, text,
             UINT(std::strlen(text)), nullptr);
  if (selected) {
    SetBkColor(item->hDC, oldBack);
    SetTextColor(item->hDC, oldText);
  }
  return 1;
}

int PLXFONTLISTCOMPARE(const COMPAREITEMSTRUCT* item, LONG* result) {
  FontListState& s = g_lists;
  if (!s.faces) return 0;
  if (int(item->CtlID) == s.faceId) {
    const FaceEntry* a = Entry(item->itemData1);
    const FaceEntry* b = Entry(item->itemData2);
    *result = a && b ? lstrcmp(a->name, b->name) : 0;
    return 1;
  }
  // Sizes are compared as numbers, not as text, which puts 8 before 10.
  if (int(item->CtlID) == s.sizeId) {
    *result = item->itemData1 <= item->itemData2 ? -1 : 1;
    return 1;
  }
  return 0;
}

BOOL PlxFontListItemMessage(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam, int faceId, int sizeId) {
  switch (msg) {
    case WM_MEASUREITEM:
      if (int(wParam) == faceId || int(wParam) == sizeId) PLXFONTLISTMEASURE(dlg, reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
      return FALSE;
    case WM_DRAWITEM:
      PLXFONTLISTDRAW(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return FALSE;
    case WM_COMPAREITEM: {
      LONG r = 0;
      // For WM_COMPAREITEM a dialog procedure returns the order itself as its result. Widening
      // through SHORT keeps the sign, so -1 stays -1.
      return PLXFONTLISTCOMPARE(reinterpret_cast<const COMPAREITEMSTRUCT*>(lParam), &r) ? BOOL(SHORT(LOWORD(r))) : 0;
    }
    default: return FALSE;
  }
}

// Either pointer may be null. Call it before PLXFONTLISTFREE, after which it writes nothing.
void PLXFONTLISTGETSEL(LPSTR face, WORD* points) {
  FontListState& s = g_lists;
  if (!s.faces) return;
  uintptr_t data;
  if (face && Selected(s.faceList, &data))
    if (const FaceEntry* e = Entry(data)) lstrcpy(face, e->name);
  if (points && Selected(s.sizeList, &data)) *points = WORD(data);
}

void PLXFONTGETINFO(HDC given, LPCSTR face, int points, PLXFONTINFOREC* out) {
  HDC dc = given ? given : GetDC(0);
  if (!dc) return;
  InfoContext c{0, WORD(points), out, WORD(GetDeviceCaps(dc, LOGPIXELSY))};
  Enumerate(dc, face, PLXFONTGETINFOENUMPROC, reinterpret_cast<LPARAM>(&c));
  if (!c.exact) {
    LOGFONT& lf = out->logFont;
    // The negative height excludes internal leading, as PointsOf does: 12 points at 96 dpi give
    // -16.
    lf.lfHeight = int16_t(-MulDiv(points, c.dpi, 72));
    lf.lfWidth = lf.lfEscapement = lf.lfOrientation = lf.lfWeight = 0;
    lf.lfItalic = lf.lfUnderline = lf.lfStrikeOut = 0;
    // A face nothing enumerated keeps its own name.
    if (!lf.lfFaceName[0] && face) {
      std::strncpy(lf.lfFaceName, face, sizeof lf.lfFaceName - 1);
      lf.lfFaceName[sizeof lf.lfFaceName - 1] = 0;
    }
    if (HFONT f = CreateFontIndirect(&lf)) {
      HGDIOBJ old = SelectObject(dc, f);
      GetTextMetrics(dc, &out->textMetric);
      // The font must be out of the DC before it can be deleted.
      SelectObject(dc, old);
      DeleteObject(f);
    }
  }
  if (!given) ReleaseDC(0, dc);
}
