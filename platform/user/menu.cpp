// Menus: items, pop-ups, check and enable states, menu templates, and TrackPopupMenu answered
// headless by the menu hook.
#include <algorithm>
#include <cstring>

#include "user/internal.h"

namespace plx::user {

namespace {

struct MenuItem {
  // Holds both the kind of item (pop-up, separator, bitmap) and its state (checked, grayed,
  // highlighted), so the state calls below must change their own bits and keep the rest.
  UINT flags = 0;
  UINT id = 0;
  // Set only when flags has MF_POPUP; such an item keeps id 0, because one argument supplies
  // either the handle or the command.
  HMENU popup = 0;
  std::string text;
  uintptr_t data = 0;  // bitmap handle or owner-draw data
};

struct Menu {
  bool popup = false;
  std::vector<MenuItem> items;
};

HandleTable<Menu>& Menus() {
  static HandleTable<Menu> menus(0x0010, 0xFFEF);
  return menus;
}

PLXMENUHOOK g_menuHook = nullptr;

Menu* M(HMENU h) { return h ? Menus().Get(h) : nullptr; }

// Finds an item by position or by command (searching pop-ups too, as Windows does).
bool Find(HMENU menu, UINT item, UINT flags, Menu** owner, size_t* index, int depth = 0) {
  Menu* m = M(menu);
  // Depth counts from 0, so 17 levels are searched. The limit also ends the search when a pop-up
  // contains itself.
  if (!m || depth > 16) return false;
  if (flags & MF_BYPOSITION) {
    // A position counts only within the given menu; pop-ups are never entered. UINT has no
    // negative values, so this one test covers both ends.
    if (item >= m->items.size()) return false;
    *owner = m;
    *index = item;
    return true;
  }
  // The search is depth first: with a pop-up holding command 5 followed by a plain item 5, the one
  // inside the pop-up is found.
  for (size_t i = 0; i < m->items.size(); ++i) {
    MenuItem& it = m->items[i];
    // Separators usually carry id 0, so they are skipped to keep a search for command 0 from
    // stopping at one.
    if (!(it.flags & MF_POPUP) && !(it.flags & MF_SEPARATOR) && it.id == item) {
      *owner = m;
      *index = i;
      // The owner may be a nested pop-up, so callers must edit owner->items and not the menu they
      // were given.
      return true;
    }
    if ((it.flags & MF_POPUP) && Find(it.popup, item, flags, owner, index, depth + 1)) return true;
  }
  // A pop-up can be named by its handle too.
  for (size_t i = 0; i < m->items.size(); ++i)
    if ((m->items[i].flags & MF_POPUP) && m->items[i].popup == item) {
      *owner = m;
      *index = i;
      return true;
    }
  return false;
}

MenuItem MakeItem(UINT flags, UINT newItem, LPCSTR item) {
  MenuItem it;
  // The dropped bits say where or how to make the change, not what the item is; left in, they
  // would show up in the state GetMenuState returns.
  it.flags = flags & ~(MF_BYPOSITION | MF_CHANGE | MF_APPEND | MF_DELETE | MF_REMOVE);
  if (flags & MF_POPUP) {
    // With MF_POPUP the argument that otherwise carries the command is the handle of the pop-up.
    it.popup = HMENU(newItem);
    if (Menu* p = M(it.popup)) p->popup = true;
  } else {
    it.id = newItem;
  }
  // A separator returns before the last argument is looked at, so it has neither text nor data.
  if (flags & MF_SEPARATOR) return it;
  // For these kinds the pointer is a handle or a program's own value, so it is stored as a number
  // and never read as a string.
  if (flags & (MF_BITMAP | MF_OWNERDRAW)) it.data = reinterpret_cast<uintptr_t>(item);
  else if (item && !IS_INTRESOURCE(item)) it.text = item;
  return it;
}

void Destroy(HMENU h, int depth) {
  // The entry leaves the table before its pop-ups are visited, so a pop-up that leads back to this
  // menu finds it gone and the recursion ends.
  auto m = Menus().Remove(h);
  if (!m || depth > 16) return;
  for (MenuItem& it : m->items)
    if (it.flags & MF_POPUP) Destroy(it.popup, depth + 1);
}

// Win16 menu template: header (version, offset), then items: flags WORD, id WORD unless a
// pop-up, text; MF_END marks the last item of a level.
const BYTE* ParseMenu(HMENU menu, const BYTE* p, const BYTE* end, int depth) {
  while (p && p + 2 <= end) {
    // Words are put together from single bytes, low byte first, so the template may start at an
    // odd address: 10 00 becomes 0x0010, MF_POPUP.
    WORD flags = WORD(p[0] | (p[1] << 8));
    p += 2;
    WORD id = 0;
    if (!(flags & MF_POPUP)) {
      // A null result means the template was cut short; it passes up through all levels, and the
      // loader then drops the whole menu.
      if (p + 2 > end) return nullptr;
      id = WORD(p[0] | (p[1] << 8));
      p += 2;
    }
    const BYTE* text = p;
    while (p < end && *p) ++p;
    // The text must reach its terminating zero before the end of the data; without one the
    // template is rejected.
    if (p >= end) return nullptr;
    std::string s(reinterpret_cast<const char*>(text), size_t(p - text));
    ++p;
    // MF_END only marks the place in the template. It has the same value as MF_HILITE, so a last
    // item would look highlighted if it stayed.
    UINT itemFlags = flags & ~MF_END;
    if (flags & MF_POPUP) {
      if (depth > 16) return nullptr;
      HMENU sub = CreatePopupMenu();
      p = ParseMenu(sub, p, end, depth + 1);
      // The pop-up is attached even when its parsing failed. Destroying the top menu then frees
      // the half-built pop-up too, which is why the null test comes after this line.
      AppendMenu(menu, itemFlags, sub, s.c_str());
      if (!p) return nullptr;
    } else if (s.empty() && id == 0 && !(flags & ~MF_END)) {
      // An entry with no flags, id 0 and empty text is how a template writes a separator.
      AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    } else {
      AppendMenu(menu, itemFlags, id, s.c_str());
    }
    // The pointer returned is just past this level's last item, where the parent level goes on.
    // For a pop-up the flags tested are its own, read before its items were parsed.
    if (flags & MF_END) return p;
  }
  return p;
}

}  // namespace

}  // namespace plx::user

using namespace plx::user;

PLXAPI HMENU CreateMenu(void) { return Menus().Add(std::make_unique<Menu>()); }

PLXAPI HMENU CreatePopupMenu(void) {
  auto m = std::make_unique<Menu>();
  m->popup = true;
  return Menus().Add(std::move(m));
}

PLXAPI BOOL DestroyMenu(HMENU menu) {
  if (!M(menu)) return FALSE;
  // Windows that show this menu let go of it first, so none is left with a dead handle. Child
  // windows are passed over, as SetMenu gives them no menu.
  S().windows.ForEach([&](WORD, Window& w) {
    if (!(w.style & WS_CHILD) && w.menu == menu) w.menu = 0;
  });
  Destroy(menu, 0);
  return TRUE;
}

PLXAPI BOOL IsMenu(HMENU menu) { return M(menu) != nullptr; }

PLXAPI BOOL AppendMenu(HMENU menu, UINT flags, UINT newItem, LPCSTR item) {
  Menu* m = M(menu);
  if (!m) return FALSE;
  m->items.push_back(MakeItem(flags, newItem, item));
  return TRUE;
}

PLXAPI BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT newItem, LPCSTR item) {
  Menu* m = M(menu);
  if (!m) return FALSE;
  Menu* owner;
  size_t index;
  // By command the new item goes in front of the match, in whichever pop-up holds it. By position
  // it stays in this menu: position 0xFFFF in a menu of three items appends a fourth.
  if (!Find(menu, position, flags, &owner, &index)) {
    if (!(flags & MF_BYPOSITION)) return FALSE;
    m->items.push_back(MakeItem(flags, newItem, item));  // past the end: appended
    return TRUE;
  }
  owner->items.insert(owner->items.begin() + long(index), MakeItem(flags, newItem, item));
  return TRUE;
}

PLXAPI BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT newItem, LPCSTR item) {
  Menu* owner;
  size_t index;
  if (!Find(menu, position, flags, &owner, &index)) return FALSE;
  MenuItem& old = owner->items[index];
  // Replacing a pop-up item destroys the old pop-up, unless the same handle is being put back, as
  // when only its text changes.
  if ((old.flags & MF_POPUP) && !((flags & MF_POPUP) && HMENU(newItem) == old.popup)) Destroy(old.popup, 0);
  old = MakeItem(flags, newItem, item);
  return TRUE;
}

PLXAPI BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
  Menu* owner;
  size_t index;
  if (!Find(menu, position, flags, &owner, &index)) return FALSE;
  // The handle is read before the erase, which shifts later items into this slot.
  HMENU popup = (owner->items[index].flags & MF_POPUP) ? owner->items[index].popup : 0;
  owner->items.erase(owner->items.begin() + long(index));
  if (popup) Destroy(popup, 0);
  return TRUE;
}

PLXAPI BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
  Menu* owner;
  size_t index;
  if (!Find(menu, position, flags, &owner, &index)) return FALSE;
  // Unlike DeleteMenu, this leaves a pop-up alive: the caller must attach it elsewhere or destroy
  // it.
  owner->items.erase(owner->items.begin() + long(index));
  return TRUE;
}

PLXAPI BOOL ChangeMenu(HMENU menu, UINT cmd, LPCSTR item, UINT insert, UINT flags) {
  // The operation bits are tested in this order and the first one set wins; with none set the call
  // is an insert. cmd names the existing item, insert the new command or pop-up, and appending
  // ignores cmd.
  if (flags & MF_APPEND) return AppendMenu(menu, flags & ~MF_APPEND, insert, item);
  if (flags & MF_DELETE) return DeleteMenu(menu, cmd, flags & ~MF_DELETE);
  if (flags & MF_REMOVE) return RemoveMenu(menu, cmd, flags & ~MF_REMOVE);
  if (flags & MF_CHANGE) return ModifyMenu(menu, cmd, flags & ~MF_CHANGE, insert, item);
  return InsertMenu(menu, cmd, flags, insert, item);
}

PLXAPI BOOL CheckMenuItem(HMENU menu, UINT item, UINT flags) {
  Menu* owner;
  size_t index;
  // Here -1 means no such item, since 0 is a real answer: the item was there and unchecked.
  if (!Find(menu, item, flags, &owner, &index)) return -1;
  MenuItem& it = owner->items[index];
  BOOL old = it.flags & MF_CHECKED;
  it.flags = (it.flags & ~MF_CHECKED) | (flags & MF_CHECKED);
  return old;
}

PLXAPI BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags) {
  Menu* owner;
  size_t index;
  if (!Find(menu, item, flags, &owner, &index)) return -1;
  MenuItem& it = owner->items[index];
  BOOL old = it.flags & (MF_GRAYED | MF_DISABLED);
  // Both bits are replaced together, so MF_ENABLED, which is 0, clears them: a grayed item becomes
  // 0 and the call returns the old MF_GRAYED.
  it.flags = (it.flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  return old;
}

PLXAPI BOOL HiliteMenuItem(HWND, HMENU menu, UINT item, UINT flags) {
  Menu* owner;
  size_t index;
  if (!Find(menu, item, flags, &owner, &index)) return FALSE;
  MenuItem& it = owner->items[index];
  it.flags = (it.flags & ~MF_HILITE) | (flags & MF_HILITE);
  return TRUE;
}

PLXAPI HMENU GetSubMenu(HMENU menu, int position) {
  Menu* m = M(menu);
  // Negative positions are refused before the cast, which would turn them into huge indexes.
  if (!m || position < 0 || size_t(position) >= m->items.size()) return 0;
  const MenuItem& it = m->items[size_t(position)];
  return (it.flags & MF_POPUP) ? it.popup : 0;
}

PLXAPI int GetMenuItemCount(HMENU menu) {
  Menu* m = M(menu);
  return m ? int(m->items.size()) : -1;
}

PLXAPI UINT GetMenuItemID(HMENU menu, int position) {
  Menu* m = M(menu);
  if (!m || position < 0 || size_t(position) >= m->items.size()) return UINT(-1);
  const MenuItem& it = m->items[size_t(position)];
  return (it.flags & MF_POPUP) ? UINT(-1) : it.id;
}

PLXAPI UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  Menu* owner;
  size_t index;
  if (!Find(menu, item, flags, &owner, &index)) return UINT(-1);
  const MenuItem& it = owner->items[index];
  if (it.flags & MF_POPUP) {
    Menu* sub = M(it.popup);
    // For a pop-up the low byte has the flags and the high byte the item count: MF_POPUP (0x10)
    // with three items gives 0x0310.
    return MAKEWORD(it.flags & 0xFF, sub ? sub->items.size() : 0);
  }
  return it.flags & 0xFFFF;
}

PLXAPI int GetMenuString(HMENU menu, UINT item, LPSTR out, int size, UINT flags) {
  Menu* owner;
  size_t index;
  // The buffer is emptied first, so a failed search leaves an empty string and not old contents.
  if (out && size > 0) out[0] = 0;
  if (!Find(menu, item, flags, &owner, &index) || !out || size <= 0) return 0;
  const std::string& t = owner->items[index].text;
  // size includes the terminating zero: "&File" into a buffer of 4 copies "&Fi" and returns 3.
  int n = std::min<int>(int(t.size()), size - 1);
  memcpy(out, t.data(), size_t(n));
  out[n] = 0;
  return n;
}

PLXAPI BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  if (!M(menu) || !W(owner)) return FALSE;
  // The owner may enable or gray items in answer to this message, so it must come before the hook
  // chooses and before the disabled test below.
  SendMessage(owner, WM_INITMENUPOPUP, menu, MAKELPARAM(0, FALSE));
  UINT id = 0;
  // The hook plays the user: it returns the chosen command, or 0 for a menu closed without a
  // choice. Without a hook the result is also 0.
  if (g_menuHook) id = g_menuHook(menu, flags, x, y, owner);
  PLXAUTORECORD rec{};
  rec.kind = PLXREC_MENU;
  rec.style = flags;
  rec.result = int(id);
  rec.answeredByHook = g_menuHook != nullptr;
  // The record is added before the disabled test, so it shows the hook's answer even when no
  // command follows.
  AddRecord(rec);
  if (!id) return TRUE;
  Menu* m;
  size_t index;
  // Only an item that is found and disabled holds the command back; an id the menu does not
  // contain is still posted.
  if (Find(menu, id, MF_BYCOMMAND, &m, &index) && (m->items[index].flags & (MF_GRAYED | MF_DISABLED))) return TRUE;
  PostMessage(owner, WM_COMMAND, id, 0);
  return TRUE;
}

PLXAPI PLXMENUHOOK PlxSetMenuHook(PLXMENUHOOK hook) {
  PLXMENUHOOK old = g_menuHook;
  g_menuHook = hook;
  return old;
}

PLXAPI BOOL SetMenu(HWND hwnd, HMENU menu) {
  Window* w = W(hwnd);
  if (!w || (w->style & WS_CHILD) || (menu && !M(menu))) return FALSE;
  w->menu = menu;
  // The size stays the same, but a menu bar appearing or going changes the frame, so
  // SWP_FRAMECHANGED asks for it to be worked out again.
  SetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return TRUE;
}

PLXAPI HMENU GetMenu(HWND hwnd) {
  Window* w = W(hwnd);
  return w && !(w->style & WS_CHILD) ? w->menu : 0;
}

namespace plx::user {
namespace {
// The window menus made by GetSystemMenu, by window.
std::vector<std::pair<HWND, HMENU>>& SystemMenus() {
  static std::vector<std::pair<HWND, HMENU>> menus;
  return menus;
}
}  // namespace

void DestroySystemMenuOf(HWND hwnd) {
  auto& menus = SystemMenus();
  for (auto it = menus.begin(); it != menus.end(); ++it)
    if (it->first == hwnd) {
      DestroyMenu(it->second);
      menus.erase(it);
      return;
    }
}
}  // namespace plx::user

// The window's own copy of the system menu, made on first use; revert drops the copy.
PLXAPI HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
  Window* w = W(hwnd);
  if (!w || !(w->style & WS_SYSMENU)) return 0;
  if (revert) {
    DestroySystemMenuOf(hwnd);
    return 0;
  }
  for (auto& [h, m] : SystemMenus())
    if (h == hwnd && IsMenu(m)) return m;
  HMENU m = CreatePopupMenu();
  AppendMenu(m, MF_STRING | MF_GRAYED, SC_RESTORE, "&Restore");
  AppendMenu(m, MF_STRING, SC_MOVE, "&Move");
  // Size, Minimize and Maximize are grayed by the styles the window has when its copy is made.
  AppendMenu(m, MF_STRING | ((w->style & WS_THICKFRAME) ? 0 : MF_GRAYED), SC_SIZE, "&Size");
  AppendMenu(m, MF_STRING | ((w->style & WS_MINIMIZEBOX) ? 0 : MF_GRAYED), SC_MINIMIZE, "Mi&nimize");
  AppendMenu(m, MF_STRING | ((w->style & WS_MAXIMIZEBOX) ? 0 : MF_GRAYED), SC_MAXIMIZE, "Ma&ximize");
  AppendMenu(m, MF_SEPARATOR, 0, nullptr);
  AppendMenu(m, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
  SystemMenus().push_back({hwnd, m});
  return m;
}

PLXAPI void DrawMenuBar(HWND hwnd) {
  if (Window* w = W(hwnd)) {
    // Nothing is drawn here: the flag makes the queue report a WM_PAINT for the window, and
    // dispatching that sends WM_NCPAINT.
    w->ncPaint = true;
  }
}

PLXAPI HMENU LoadMenuIndirect(const void* menuTemplate) {
  if (!menuTemplate) return 0;
  const BYTE* p = static_cast<const BYTE*>(menuTemplate);
  // The offset counts from the end of the four-byte header, so with offset 0 the items start at
  // byte 4.
  WORD offset = WORD(p[2] | (p[3] << 8));
  HMENU menu = CreateMenu();
  // Templates in memory carry no size: bound the walk generously.
  const BYTE* end = p + 4 + offset + 65536;
  if (!ParseMenu(menu, p + 4 + offset, end, 0)) {
    DestroyMenu(menu);
    return 0;
  }
  return menu;
}

PLXAPI HMENU LoadMenu(HINSTANCE instance, LPCSTR name) {
  LoadedResource res(instance, name, RT_MENU);
  DWORD size = res.size();
  if (!res || size < 4) return 0;
  const BYTE* p = res.data();
  WORD offset = WORD(p[2] | (p[3] << 8));
  // An offset that reaches exactly the end passes and gives an empty menu; one byte more fails.
  if (4u + offset > size) return 0;
  HMENU menu = CreateMenu();
  if (!ParseMenu(menu, p + 4 + offset, p + size, 0)) {
    DestroyMenu(menu);
    return 0;
  }
  return menu;
}

namespace plx::user {
namespace {

// Win16 accelerator entries: flags BYTE, event WORD, command WORD; 0x80 marks the last.
constexpr BYTE kVirtKey = 0x01, kShift = 0x04, kControl = 0x08, kAlt = 0x10, kLast = 0x80;
struct Accel {
  BYTE flags;
  // A virtual key code when kVirtKey is set, otherwise a character code.
  WORD key;
  WORD id;
};

HandleTable<std::vector<Accel>>& Accels() {
  static HandleTable<std::vector<Accel>> t(0x0010, 0xFFEF);
  return t;
}

}  // namespace
}  // namespace plx::user

PLXAPI HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name) {
  LoadedResource res(instance, name, RT_ACCELERATOR);
  if (!res) return 0;
  const BYTE* p = res.data();
  DWORD size = res.size();
  auto table = std::make_unique<std::vector<Accel>>();
  // Entries are five bytes with no padding. A shorter tail is ignored: 13 bytes give the entries
  // at 0 and 5.
  for (DWORD at = 0; at + 5 <= size; at += 5) {
    table->push_back(Accel{p[at], WORD(p[at + 1] | (p[at + 2] << 8)), WORD(p[at + 3] | (p[at + 4] << 8))});
    // The test follows the push because the marked entry is itself part of the table.
    if (p[at] & kLast) break;
  }
  return Accels().Add(std::move(table));
}

PLXAPI int TranslateAccelerator(HWND hwnd, HACCEL accel, MSG* msg) {
  auto* table = Accels().Get(accel);
  if (!table || !msg || !W(hwnd)) return 0;
  bool key = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
  bool chr = msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
  if (!key && !chr) return 0;
  bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0, alt = GetKeyState(VK_MENU) < 0;
  for (const Accel& a : *table) {
    if (a.flags & kVirtKey) {
      if (!key || a.key != msg->wParam) continue;
      // Modifiers must match exactly, so an entry for Ctrl+S does not fire on Ctrl+Shift+S.
      if (bool(a.flags & kShift) != shift || bool(a.flags & kControl) != ctrl || bool(a.flags & kAlt) != alt) continue;
    } else {
      if (!chr || a.key != (msg->wParam & 0xFF)) continue;
      // Shift and Ctrl are not compared, as the character already reflects them; Alt shows in the
      // message being WM_SYSCHAR.
      if (bool(a.flags & kAlt) != (msg->message == WM_SYSCHAR)) continue;
    }
    // A command whose menu item is disabled is not sent.
    HMENU menu = GetMenu(ChildOrOwnerTop(hwnd));
    if (menu) {
      // The program can update its items here, so the state must be read after this call.
      SendMessage(hwnd, WM_INITMENU, menu, 0);
      UINT state = GetMenuState(menu, a.id, MF_BYCOMMAND);
      // UINT(-1) means the menu lacks this command, which is then sent anyway; it has every bit
      // set, so it is ruled out before the mask. A disabled item still returns 1, and the key goes
      // no further.
      if (state != UINT(-1) && (state & (MF_GRAYED | MF_DISABLED))) return 1;
    }
    SendMessage(hwnd, WM_COMMAND, a.id, MAKELPARAM(0, 1));
    return 1;
  }
  return 0;
}

PLXAPI BOOL DestroyAcceleratorTable(HACCEL accel) { return Accels().Remove(accel) != nullptr; }
