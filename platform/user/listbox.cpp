// The LISTBOX control, and the COMBOLBOX class that serves as a combo box's list.
#include <algorithm>
#include <cstring>

#include "user/internal.h"

namespace plx::user {

namespace {

// Keeps the rows of a list in a per-window ListData and drives them from one window procedure,
// both for a list box on its own and for the list of a combo box. ListProc decodes each message
// and hands the larger jobs to helpers that insert, find, select, scroll and paint, and these
// fetch the state from the window handle. For a combo box's list, styles, owner-draw messages and
// notifications go by way of the combo. Messages to an owner or parent run application code, so
// many paths look the state up again afterwards. Adding or removing rows updates the scroll range
// and invalidates the window, and WM_PAINT draws later.
struct Item {
  std::string text;
  uintptr_t data = 0;
  bool selected = false;
  int height = 0;
};

// Owned by the window's data pointer from WM_NCCREATE on. Items are known by their position, so an
// index held across an insertion or deletion may name another item.
struct ListData : CtlBase {
  std::vector<Item> items;
  // -1 stands for none. Insertions and deletions in front of it shift it, so that it goes on
  // naming the same item.
  int cur = -1;    // the selection (single) or the caret (multiple)
  int top = 0;
  // 0 until the owner is asked or LB_SETITEMHEIGHT sets it; meanwhile rows take the height of the
  // font.
  int itemHeight = 0;
  HWND combo = 0;  // the combo box this list serves
};

// Null when the window is gone or holds another kind of data. The pointer dies with the window, so
// fetch it again after sending a message that may destroy the list.
ListData* LD(HWND hwnd) { return DataOf<ListData>(hwnd); }

// A list's "owner": the combo it serves, else its parent. Owner-draw messages carry its id.
HWND Owner(HWND list, HWND* ctl, UINT* type) {
  ListData* d = LD(list);
  Window* w = W(list);
  // The combo's handle is checked for a live window; if it has gone, the list answers for itself
  // and its own parent.
  if (d && d->combo && W(d->combo)) {
    *ctl = d->combo;
    *type = ODT_COMBOBOX;
    return W(d->combo)->parent;
  }
  *ctl = list;
  *type = ODT_LISTBOX;
  return w ? w->parent : 0;
}

// The combo case builds the flags anew at each call and has no multiple-selection bits, so a
// combo's list is always single-selection. For example CBS_SORT with CBS_HASSTRINGS gives
// LBS_NOTIFY, LBS_SORT and LBS_HASSTRINGS. A dead window gives 0.
DWORD StyleOf(HWND list) {
  // A combo's list takes its owner-draw and sorting from the combo's styles.
  ListData* d = LD(list);
  Window* w = W(list);
  if (!w) return 0;
  if (d && d->combo && W(d->combo)) {
    DWORD cs = W(d->combo)->style, s = LBS_NOTIFY;
    if (cs & CBS_OWNERDRAWFIXED) s |= LBS_OWNERDRAWFIXED;
    if (cs & CBS_OWNERDRAWVARIABLE) s |= LBS_OWNERDRAWVARIABLE;
    if (cs & CBS_HASSTRINGS) s |= LBS_HASSTRINGS;
    if (cs & CBS_SORT) s |= LBS_SORT;
    return s;
  }
  return w->style;
}

bool OwnerDraw(DWORD s) { return (s & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
// Tells whether items hold text. When false, the value passed at insertion is kept in data and the
// text stays empty.
bool Strings(DWORD s) { return !OwnerDraw(s) || (s & LBS_HASSTRINGS); }
bool Multi(DWORD s) { return (s & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }

void NotifyList(HWND list, UINT code) {
  ListData* d = LD(list);
  if (d && d->combo) {
    // The combo box turns list events into its own notifications.
    SendMessage(d->combo, WM_USER + 0x100, code, 0);
    return;
  }
  Window* w = W(list);
  if (!w) return;
  // These three codes need LBS_NOTIFY; the others, such as the focus codes, reach the parent
  // regardless.
  if ((code == LBN_SELCHANGE || code == LBN_DBLCLK || code == LBN_SELCANCEL) && !(w->style & LBS_NOTIFY)) return;
  SendNotify(w->parent, list, code);
}

int DefaultHeight(HWND list) { return FontHeight(CtlFont(list)); }

// Tries the item's own height (variable owner-draw only), then the list's common height, then the
// font's. A height of 0 means "not set" at either level, and an index of -1 asks for the common
// height.
int ItemHeight(HWND list, int i) {
  ListData* d = LD(list);
  if ((StyleOf(list) & LBS_OWNERDRAWVARIABLE) && i >= 0 && size_t(i) < d->items.size() && d->items[size_t(i)].height)
    return d->items[size_t(i)].height;
  return d->itemHeight ? d->itemHeight : DefaultHeight(list);
}

// Counts the rows from top that fit whole: with a client height of 50 and rows of 16 the sums run
// 16, 32, 48, 64, so the answer is 3. If the list is empty or even the first row is too tall, it
// divides by the common height instead. The result is at least 1, so paging always moves.
int Visible(HWND list) {
  ListData* d = LD(list);
  RECT rc;
  GetClientRect(list, &rc);
  int h = 0, n = 0;
  for (int i = d->top; i < int(d->items.size()); ++i) {
    h += ItemHeight(list, i);
    if (h > rc.bottom) break;
    ++n;
  }
  if (d->items.empty() || n == 0) n = std::max(1, rc.bottom / std::max(1, ItemHeight(list, -1)));
  return n;
}

void UpdateScroll(HWND list) {
  Window* w = W(list);
  ListData* d = LD(list);
  if (!w || !d || !(w->style & WS_VSCROLL)) return;
  // The largest value top may take: 20 items with 6 visible give 14. A list that fits whole gives
  // 0.
  int max = std::max(0, int(d->items.size()) - Visible(list));
  d->top = std::clamp(d->top, 0, max);
  Window* ww = W(list);
  ww->vscroll.min = 0;
  ww->vscroll.max = max;
  ww->vscroll.pos = d->top;
  // The scroll bar is part of the frame, so invalidating the client area alone would not redraw
  // it.
  ww->ncPaint = true;
}

// Scrolls no further than needed. With top 0 and 5 rows visible, asking for item 7 sets top to 3,
// so rows 3 to 7 show. A negative index changes nothing.
void EnsureVisible(HWND list, int i) {
  ListData* d = LD(list);
  if (i < 0) return;
  if (i < d->top) d->top = i;
  int vis = Visible(list);
  if (i >= d->top + vis) d->top = i - vis + 1;
  UpdateScroll(list);
}

// Negative when a sorts before b, zero when they are equal. Text is compared without regard to
// case; items without text are compared by the owner from their data values. The first item is not
// in the list yet, hence its index of -1.
int Compare(HWND list, const Item& a, int indexB, const Item& b) {
  DWORD s = StyleOf(list);
  if (Strings(s)) return lstrcmpi(a.text.c_str(), b.text.c_str());
  HWND ctl;
  UINT type;
  HWND owner = Owner(list, &ctl, &type);
  COMPAREITEMSTRUCT cis{};
  cis.CtlType = type;
  cis.CtlID = GetDlgCtrlID(ctl);
  cis.hwndItem = ctl;
  cis.itemID1 = UINT(-1);
  cis.itemData1 = a.data;
  cis.itemID2 = UINT(indexB);
  cis.itemData2 = b.data;
  return int(SendMessage(owner, WM_COMPAREITEM, cis.CtlID, reinterpret_cast<LPARAM>(&cis)));
}

// The height is filled in with the font's before asking, so an owner that ignores the message
// leaves a usable value. Both callers pass a local Item, so the result can be stored even if the
// owner has destroyed the list.
void Measure(HWND list, int index, Item& item) {
  HWND ctl;
  UINT type;
  HWND owner = Owner(list, &ctl, &type);
  MEASUREITEMSTRUCT mis{};
  mis.CtlType = type;
  mis.CtlID = GetDlgCtrlID(ctl);
  mis.itemID = UINT(index);
  mis.itemHeight = UINT(DefaultHeight(list));
  mis.itemData = item.data;
  SendMessage(owner, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
  item.height = int(mis.itemHeight);
}

// A negative index, or one past the end, appends. Sorting applies only when the caller asks for it
// and the list has LBS_SORT; it overrides index. Returns the final position or an error code.
int Insert(HWND list, int index, LPARAM lParam, bool sorted) {
  ListData* d = LD(list);
  if (!d) return LB_ERR;
  DWORD s = StyleOf(list);
  Item item;
  if (Strings(s)) item.text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
  else item.data = uintptr_t(lParam);
  // At most 32767 items, so each index from 0 to 32766 fits the signed 16-bit value that ListProc
  // takes from wParam.
  if (d->items.size() >= 32767) return LB_ERRSPACE;
  int at = index < 0 || size_t(index) > d->items.size() ? int(d->items.size()) : index;
  if (sorted && (s & LBS_SORT)) {
    at = int(d->items.size());
    // Stops at the first item that sorts after the new one, so equals keep their order of arrival:
    // "b" added to a, b, c lands at 2.
    for (size_t i = 0; i < d->items.size(); ++i)
      if (Compare(list, item, int(i), d->items[i]) < 0) {
        at = int(i);
        break;
      }
  }
  if (s & LBS_OWNERDRAWVARIABLE) Measure(list, at, item);
  // The owner may have destroyed the list while comparing or measuring.
  if (!(d = LD(list))) return LB_ERR;
  d->items.insert(d->items.begin() + at, item);
  // With the selection at 2, an insertion at 2 moves it to 3. A value of -1 stays, since at is
  // never negative.
  if (d->cur >= at) d->cur++;
  UpdateScroll(list);
  InvalidateRect(list, nullptr, TRUE);
  return at;
}

// Call it while the item is still in the list, since its data goes into the message. Text items
// whose data is 0 need no cleanup by the owner and send nothing.
void DeleteItemNotify(HWND list, int i) {
  ListData* d = LD(list);
  DWORD s = StyleOf(list);
  if (!OwnerDraw(s) && !d->items[size_t(i)].data) return;
  HWND ctl;
  UINT type;
  HWND owner = Owner(list, &ctl, &type);
  DELETEITEMSTRUCT dis{type, UINT(GetDlgCtrlID(ctl)), UINT(i), ctl, d->items[size_t(i)].data};
  SendMessage(owner, WM_DELETEITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

// Searches from the item after start and wraps round, so start itself is tried last: with 5 items
// and start 3 the order is 4, 0, 1, 2, 3. A start outside the list begins at item 0.
int Find(HWND list, int start, LPCSTR text, bool exact) {
  ListData* d = LD(list);
  int n = int(d->items.size());
  if (!n) return LB_ERR;
  DWORD s = StyleOf(list);
  int from = (start < 0 || start >= n) ? 0 : start + 1;
  for (int k = 0; k < n; ++k) {
    int i = (from + k) % n;
    if (size_t(i) >= d->items.size()) break;
    const Item it = d->items[size_t(i)];  // a copy: the owner may be asked to compare
    if (!Strings(s)) {
      // Without strings the search is for item data: a sorted list asks its owner to compare.
      if (s & LBS_SORT) {
        Item probe;
        probe.data = uintptr_t(text);
        if (Compare(list, probe, i, it) == 0) return i;
        if (!LD(list)) return LB_ERR;
      } else if (it.data == uintptr_t(text)) {
        return i;
      }
      continue;
    }
    if (!text) continue;
    // Without exact, the item need only begin with the text, in any case: "ab" finds "Abacus". An
    // empty text then matches the first item tried.
    size_t len = strlen(text);
    if (exact ? lstrcmpi(it.text.c_str(), text) == 0
              : (it.text.size() >= len && lstrcmpi(it.text.substr(0, len).c_str(), text) == 0))
      return i;
  }
  return LB_ERR;
}

// Moves cur, scrolls to it and repaints; an index past the end counts as -1. In a
// multiple-selection list this moves only the caret and leaves the selected flags alone. The
// notification comes last, because its handler may destroy the list.
void Select(HWND list, int i, bool notify) {
  ListData* d = LD(list);
  if (!d) return;
  DWORD s = StyleOf(list);
  if (i >= int(d->items.size())) i = -1;
  if (Multi(s)) {
    d->cur = i;
  } else {
    // Choosing the current item again is no change, so there is neither a repaint nor a
    // notification.
    if (d->cur == i) return;
    d->cur = i;
  }
  EnsureVisible(list, i);
  InvalidateRect(list, nullptr, TRUE);
  if (notify) NotifyList(list, LBN_SELCHANGE);
}

void PaintItem(HWND list, HDC hdc, int i, const RECT& rc) {
  ListData* d = LD(list);
  DWORD s = StyleOf(list);
  // The two modes keep the selection in different places: a flag on each item, or cur alone.
  bool selected = Multi(s) ? d->items[size_t(i)].selected : d->cur == i;
  bool focus = GetFocus() == list && d->cur == i;
  if (OwnerDraw(s)) {
    HWND ctl;
    UINT type;
    HWND owner = Owner(list, &ctl, &type);
    DRAWITEMSTRUCT dis{};
    dis.CtlType = type;
    dis.CtlID = UINT(GetDlgCtrlID(ctl));
    dis.itemID = UINT(i);
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = (selected ? ODS_SELECTED : 0) | (focus ? ODS_FOCUS : 0) | (IsWindowEnabled(list) ? 0 : ODS_DISABLED);
    dis.hwndItem = ctl;
    dis.hDC = hdc;
    dis.rcItem = rc;
    dis.itemData = d->items[size_t(i)].data;
    SendMessage(owner, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    // The owner has drawn the whole row, its selection and focus included, so the standard drawing
    // is skipped.
    return;
  }
  if (selected) {
    FillRect(hdc, &rc, SysBrush(COLOR_HIGHLIGHT));
    SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  } else {
    SetTextColor(hdc, GetSysColor(IsWindowEnabled(list) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
  }
  SetBkMode(hdc, TRANSPARENT);
  RECT t = rc;
  t.left += 2;
  DrawLabel(hdc, d->items[size_t(i)].text, t, DT_LEFT, false, false);
  if (focus) DrawFocusRect(hdc, &rc);
}

// Adds up row heights from top, so rows scrolled off above get negative positions. With top 3 and
// rows of 16, item 5 starts at 32 and item 1 at -32.
RECT ItemRect(HWND list, int i) {
  ListData* d = LD(list);
  RECT rc;
  GetClientRect(list, &rc);
  int y = 0;
  if (i >= d->top)
    for (int k = d->top; k < i; ++k) y += ItemHeight(list, k);
  else
    for (int k = i; k < d->top; ++k) y -= ItemHeight(list, k);
  return RECT{0, y, rc.right, y + ItemHeight(list, i)};
}

// A row includes its upper edge but not its lower one: with rows of 16, y 15 is in the first row
// shown and y 16 in the second. Returns -1 below the last item.
int ItemAt(HWND list, int y) {
  ListData* d = LD(list);
  int top = 0;
  for (int i = d->top; i < int(d->items.size()); ++i) {
    int h = ItemHeight(list, i);
    if (y >= top && y < top + h) return i;
    top += h;
  }
  return -1;
}

// Takes ItemAt's -1 for a miss and ignores it. A multiple-selection list toggles the item and
// notifies at each click; a single-selection list does so only when the choice changes. A double
// click on another item reports LBN_SELCHANGE first, then LBN_DBLCLK.
void Click(HWND list, int i, bool dbl) {
  ListData* d = LD(list);
  if (!d || i < 0) return;
  DWORD s = StyleOf(list);
  if (Multi(s)) {
    d->items[size_t(i)].selected = !d->items[size_t(i)].selected;
    d->cur = i;
    InvalidateRect(list, nullptr, TRUE);
    NotifyList(list, LBN_SELCHANGE);
  } else if (d->cur != i) {
    Select(list, i, true);
  }
  if (dbl) NotifyList(list, LBN_DBLCLK);
}

LRESULT ListProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = W(hwnd);
  if (!w) return 0;
  // Made before the lookup below, so that this very message already finds its state. The combo
  // must be known from here on, because StyleOf and Owner depend on it.
  if (msg == WM_NCCREATE) {
    auto d = std::make_unique<ListData>();
    auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
    // A combo box passes itself as the create parameter of its list.
    if (cs && IsClass(hwnd, "COMBOLBOX")) d->combo = HWND(reinterpret_cast<uintptr_t>(cs->lpCreateParams));
    w->data = std::move(d);
  }
  ListData* d = LD(hwnd);
  bool handled;
  LRESULT fr = CtlFontMessage(hwnd, d, msg, wParam, lParam, &handled);
  if (handled) return fr;
  if (!d) return DefWindowProc(hwnd, msg, wParam, lParam);
  DWORD s = StyleOf(hwnd);
  int n = int(d->items.size());
  // Takes the low 16 bits as signed, so 0xFFFF reads as -1 and is refused. It tests against the
  // count taken when the message came in.
  auto valid = [&](WPARAM i) { return int(int16_t(i)) >= 0 && int(int16_t(i)) < n; };
  int idx = int(int16_t(wParam));
  switch (msg) {
    case WM_CREATE:
      // With fixed owner-draw the owner is asked once, for an empty probe item, and its answer
      // serves all rows. Variable heights are asked for in Insert.
      if (s & LBS_OWNERDRAWFIXED) {
        Item probe;
        Measure(hwnd, 0, probe);
        if (LD(hwnd)) LD(hwnd)->itemHeight = probe.height;
      }
      UpdateScroll(hwnd);
      return 0;
    case WM_DESTROY:
      // Items stay in place while the owner is told of each. The state and count are read again
      // each turn, as the owner may change either.
      for (int i = 0; LD(hwnd) && i < int(LD(hwnd)->items.size()); ++i) DeleteItemNotify(hwnd, i);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_MOUSEACTIVATE:
      // A dropped combo list is chosen from without taking the activation from the dialog.
      if (d->combo) return MA_NOACTIVATE;
      break;
    case WM_ERASEBKGND:
      // WM_PAINT fills the background itself, so nothing is left to erase here.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      if (hdc) {
        RECT rc;
        GetClientRect(hwnd, &rc);
        HWND ctl;
        UINT type;
        // For a combo's list this yields the combo, so the colour request is made in the combo's
        // name.
        Owner(hwnd, &ctl, &type);
        FillRect(hdc, &rc, SendCtlColor(ctl, hdc, CTLCOLOR_LISTBOX));
        HGDIOBJ old = SelectObject(hdc, CtlFont(hwnd));
        // A row that is only partly visible at the bottom is still drawn; the loop ends at the
        // first one starting below the client area.
        for (int i = d->top; LD(hwnd) && i < int(LD(hwnd)->items.size()); ++i) {
          RECT ir = ItemRect(hwnd, i);
          if (ir.top >= rc.bottom) break;
          PaintItem(hwnd, hdc, i, ir);
        }
        SelectObject(hdc, old);
      }
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_SIZE:
      UpdateScroll(hwnd);
      return 0;
    case WM_SETFOCUS:
      InvalidateRect(hwnd, nullptr, FALSE);
      NotifyList(hwnd, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      InvalidateRect(hwnd, nullptr, FALSE);
      NotifyList(hwnd, LBN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // A combo's list leaves the keyboard focus where it is.
      if (!d->combo) SetFocus(hwnd);
      Click(hwnd, ItemAt(hwnd, int16_t(HIWORD(lParam))), msg == WM_LBUTTONDBLCLK);
      if (LD(hwnd) && LD(hwnd)->combo) SendMessage(LD(hwnd)->combo, WM_USER + 0x101, 0, 0);  // chosen
      return 0;
    case WM_VSCROLL: {
      int top = d->top, vis = Visible(hwnd);
      switch (wParam) {
        case SB_LINEUP: top--; break;
        case SB_LINEDOWN: top++; break;
        case SB_PAGEUP: top -= vis; break;
        case SB_PAGEDOWN: top += vis; break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: top = int16_t(LOWORD(lParam)); break;
        case SB_TOP: top = 0; break;
        case SB_BOTTOM: top = n; break;
      }
      // The steps above may overshoot; this brings them back into range. With 20 items and 6
      // visible, SB_BOTTOM asks for 20 and gets 14.
      d->top = std::clamp(top, 0, std::max(0, n - vis));
      UpdateScroll(hwnd);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case WM_KEYDOWN: {
      if ((s & LBS_WANTKEYBOARDINPUT) && !d->combo) {
        LRESULT r = SendMessage(w->parent, WM_VKEYTOITEM, wParam, MAKELPARAM(hwnd, d->cur));
        // -2 means the parent has dealt with the key, 0 or more is the item to select, and another
        // negative answer falls through to the standard handling.
        if (r == -2) return 0;
        if (r >= 0) {
          Select(hwnd, int(r), true);
          return 0;
        }
      }
      int cur = d->cur, vis = Visible(hwnd);
      switch (wParam) {
        // With nothing selected cur is -1, and both VK_UP and VK_DOWN then lead to item 0.
        case VK_UP: cur = cur <= 0 ? 0 : cur - 1; break;
        case VK_DOWN: cur = std::min(cur + 1, n - 1); break;
        case VK_HOME: cur = 0; break;
        case VK_END: cur = n - 1; break;
        case VK_PRIOR: cur = std::max(0, cur - vis); break;
        case VK_NEXT: cur = std::min(n - 1, cur + vis); break;
        case VK_SPACE:
          if (Multi(s) && valid(WPARAM(cur))) Click(hwnd, cur, false);
          return 0;
        default: return 0;
      }
      // In an empty list the keys can yield 0 or -1, neither of which names an item, so n is
      // tested first.
      if (n && cur != d->cur) {
        // Arrow keys move only the caret here and send no notification; VK_SPACE toggles the item
        // under it.
        if (Multi(s)) {
          d->cur = cur;
          EnsureVisible(hwnd, cur);
          InvalidateRect(hwnd, nullptr, TRUE);
        } else {
          Select(hwnd, cur, true);
        }
      }
      return 0;
    }
    case WM_CHAR: {
      if (!Strings(s)) {
        if (!d->combo) {
          LRESULT r = SendMessage(w->parent, WM_CHARTOITEM, wParam, MAKELPARAM(hwnd, d->cur));
          if (r >= 0) Select(hwnd, int(r), true);
        }
        return 0;
      }
      char prefix[2] = {char(wParam), 0};
      // The search starts after the current item, so typing the same letter again steps through
      // the items that begin with it.
      int i = Find(hwnd, d->cur, prefix, false);
      if (i >= 0) Select(hwnd, i, true);
      return 0;
    }
    case LB_ADDSTRING: return Insert(hwnd, -1, lParam, true);
    // Ignores LBS_SORT: the caller's position counts, and -1 appends.
    case LB_INSERTSTRING: return Insert(hwnd, idx, lParam, false);
    case LB_DELETESTRING:
      if (!valid(wParam)) return LB_ERR;
      DeleteItemNotify(hwnd, idx);
      // An owner that changed the list while told of the deletion: the index names no item now.
      if (!(d = LD(hwnd)) || int(d->items.size()) != n) return LB_ERR;
      d->items.erase(d->items.begin() + idx);
      // Deleting the current item leaves none. Deleting one before it shifts it: 5 becomes 4 when
      // item 3 goes.
      if (d->cur == idx) d->cur = -1;
      else if (d->cur > idx) d->cur--;
      UpdateScroll(hwnd);
      InvalidateRect(hwnd, nullptr, TRUE);
      return LRESULT(d->items.size());
    case LB_RESETCONTENT:
      for (int i = 0; LD(hwnd) && i < int(LD(hwnd)->items.size()); ++i) DeleteItemNotify(hwnd, i);
      if (!(d = LD(hwnd))) return 0;
      d->items.clear();
      d->cur = -1;
      d->top = 0;
      UpdateScroll(hwnd);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case LB_SETSEL: {
      if (!Multi(s)) return LB_ERR;
      int i = int(int16_t(LOWORD(lParam)));
      // -1 applies the flag in wParam to all items.
      if (i == -1) {
        for (Item& it : d->items) it.selected = wParam != 0;
      } else {
        if (i < 0 || i >= n) return LB_ERR;
        d->items[size_t(i)].selected = wParam != 0;
      }
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case LB_SETCURSEL:
      if (Multi(s)) return LB_ERR;
      // An index out of range, -1 included, clears the selection and returns LB_ERR. The program
      // made this change itself, so no notification goes out.
      Select(hwnd, valid(wParam) ? idx : -1, false);
      return valid(wParam) ? idx : LB_ERR;
    case LB_GETSEL:
      if (!valid(wParam)) return LB_ERR;
      return Multi(s) ? d->items[size_t(idx)].selected : d->cur == idx;
    case LB_GETCURSEL:
      return d->cur >= 0 ? d->cur : LB_ERR;
    case LB_GETTEXT: {
      if (!valid(wParam) || !lParam) return LB_ERR;
      const Item& it = d->items[size_t(idx)];
      if (!Strings(s)) {
        // Items without text hand out their raw value, so the buffer needs room for a uintptr_t.
        memcpy(reinterpret_cast<void*>(lParam), &it.data, sizeof it.data);
        return sizeof it.data;
      }
      // Copies the terminator too, which LB_GETTEXTLEN does not count; the buffer must hold one
      // byte more than that length.
      memcpy(reinterpret_cast<char*>(lParam), it.text.c_str(), it.text.size() + 1);
      return LRESULT(it.text.size());
    }
    case LB_GETTEXTLEN:
      if (!valid(wParam)) return LB_ERR;
      return Strings(s) ? LRESULT(d->items[size_t(idx)].text.size()) : LRESULT(sizeof(uintptr_t));
    case LB_GETCOUNT:
      return n;
    case LB_SELECTSTRING: {
      int i = Find(hwnd, idx, reinterpret_cast<LPCSTR>(lParam), false);
      if (i >= 0 && !Multi(s)) Select(hwnd, i, false);
      return i;
    }
    case LB_FINDSTRING:
      return Find(hwnd, idx, reinterpret_cast<LPCSTR>(lParam), false);
    case LB_FINDSTRINGEXACT:
      return Find(hwnd, idx, reinterpret_cast<LPCSTR>(lParam), true);
    case LB_GETTOPINDEX:
      return d->top;
    case LB_SETTOPINDEX:
      if (!valid(wParam)) return LB_ERR;
      d->top = idx;
      UpdateScroll(hwnd);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case LB_GETSELCOUNT: {
      if (!Multi(s)) return LB_ERR;
      return std::count_if(d->items.begin(), d->items.end(), [](const Item& it) { return it.selected; });
    }
    case LB_GETSELITEMS: {
      if (!Multi(s)) return LB_ERR;
      int* out = reinterpret_cast<int*>(lParam);
      int count = 0;
      // Stops once wParam indexes are written: with items 1, 3 and 4 selected and room for 2, it
      // stores 1 and 3 and returns 2.
      for (int i = 0; i < n && count < int(wParam); ++i)
        if (d->items[size_t(i)].selected) {
          if (out) out[count] = i;
          ++count;
        }
      return count;
    }
    case LB_SELITEMRANGE: {
      if (!Multi(s)) return LB_ERR;
      // Both ends are included and cut to the list: 3 to 9 in a list of 5 changes items 3 and 4. A
      // reversed range changes nothing.
      int a = std::max(0, int(int16_t(LOWORD(lParam)))), b = std::min(n - 1, int(int16_t(HIWORD(lParam))));
      for (int i = a; i <= b; ++i) d->items[size_t(i)].selected = wParam != 0;
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case LB_GETITEMDATA:
      if (!valid(wParam)) return LB_ERR;
      return LRESULT(d->items[size_t(idx)].data);
    case LB_SETITEMDATA:
      if (!valid(wParam)) return LB_ERR;
      d->items[size_t(idx)].data = uintptr_t(lParam);
      return 0;
    case LB_GETITEMRECT:
      if (!valid(wParam) || !lParam) return LB_ERR;
      *reinterpret_cast<RECT*>(lParam) = ItemRect(hwnd, idx);
      return 0;
    case LB_SETITEMHEIGHT:
      if (s & LBS_OWNERDRAWVARIABLE) {
        if (!valid(wParam)) return LB_ERR;
        d->items[size_t(idx)].height = int(LOWORD(lParam));
      } else {
        d->itemHeight = int(LOWORD(lParam));
      }
      UpdateScroll(hwnd);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case LB_GETITEMHEIGHT:
      // Without variable heights the index does not matter, so -1 asks for the common height.
      return ItemHeight(hwnd, (s & LBS_OWNERDRAWVARIABLE) ? idx : -1);
    case LB_SETCARETINDEX:
      if (!valid(wParam)) return LB_ERR;
      // In a single-selection list cur is the selection, so the message only scrolls there and
      // leaves the choice alone.
      if (Multi(s)) d->cur = idx;
      EnsureVisible(hwnd, idx);
      return 0;
    case LB_GETCARETINDEX:
      return d->cur < 0 ? 0 : d->cur;
    case LB_DIR: {
      PLXFINDDATA fd{};
      int last = LB_ERR;
      if (lParam && PlxFindFirst(reinterpret_cast<LPCSTR>(lParam), &fd)) {
        do {
          // In a do-while loop, continue jumps to the condition, so PlxFindNext still moves on
          // past a directory.
          if (fd.attrib & PLX_FA_SUBDIR) continue;
          last = Insert(hwnd, -1, reinterpret_cast<LPARAM>(fd.name), true);
        } while (PlxFindNext(&fd));
        PlxFindClose(&fd);
      }
      return last;
    }
    case LB_SETTABSTOPS:
    case LB_SETCOLUMNWIDTH:
    case LB_SETHORIZONTALEXTENT:
      return TRUE;
    case LB_GETHORIZONTALEXTENT:
      return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

bool HasStrings(HWND list) { return Strings(StyleOf(list)); }

// Both classes share ListProc, which tells them apart by class name at WM_NCCREATE.
void RegisterListClasses() {
  RegisterSystemClass("LISTBOX", 0x8013, CS_DBLCLKS | CS_PARENTDC, ListProc, 0, 0, LoadCursor(0, IDC_ARROW));
  RegisterSystemClass("COMBOLBOX", 0x8017, CS_DBLCLKS | CS_SAVEBITS, ListProc, 0, 0, LoadCursor(0, IDC_ARROW));
}

}  // namespace plx::user
