// The clipboard, in process: it owns the handles it is given and frees them when emptied.
#include <algorithm>
#include <cstring>

#include "user/internal.h"

namespace plx::user {

namespace {

// Keeps one process-wide clipboard as a list of format and handle pairs behind the exported
// clipboard calls. A caller opens it, empties it, which frees the stored handles and makes the
// opening window the owner, then sets data and closes it. An entry with a zero handle is a
// promise: reading it sends the owner WM_RENDERFORMAT, and the owner answers by setting that
// format. Emptying, setting, reading and enumerating need the clipboard open; the format names and
// the queries at the end do not.
struct Entry {
  UINT format;
  HANDLE data;  // 0: rendered on request by the owner
};

struct Clipboard {
  bool open = false;
  HWND openWindow = 0;
  HWND owner = 0;
  std::vector<Entry> entries;  // in the order they were set
  std::vector<std::string> names;  // registered formats, id 0xC000 + index
};

Clipboard& C() {
  static Clipboard c;
  return c;
}

void FreeData(UINT format, HANDLE h) {
  if (!h) return;
  switch (format) {
    case CF_BITMAP:
    case CF_DSPBITMAP:
    case CF_PALETTE:
      DeleteObject(h);
      return;
    case CF_METAFILEPICT:
    case CF_DSPMETAFILEPICT: {
      // The clipboard owns the picture and the metafile it names.
      if (GlobalSize(h) >= sizeof(METAFILEPICT)) {
        if (auto* mp = static_cast<const METAFILEPICT*>(GlobalLock(h))) {
          // The metafile handle is copied out first, because mp must not be used once the block is
          // unlocked.
          HMETAFILE mf = mp->hMF;
          GlobalUnlock(h);
          if (mf) DeleteMetaFile(mf);
        }
      }
      GlobalFree(h);
      return;
    }
  }
  if (format >= CF_GDIOBJFIRST && format <= CF_GDIOBJLAST) {
    DeleteObject(h);
    return;
  }
  if (format >= CF_PRIVATEFIRST && format <= CF_PRIVATELAST) return;  // the owner's to free
  GlobalFree(h);
}

Entry* FindEntry(UINT format) {
  for (Entry& e : C().entries)
    if (e.format == format) return &e;
  return nullptr;
}

}  // namespace

}  // namespace plx::user

using namespace plx::user;

PLXAPI BOOL OpenClipboard(HWND hwnd) {
  Clipboard& c = C();
  if (c.open) return FALSE;
  if (hwnd && !W(hwnd)) return FALSE;
  c.open = true;
  c.openWindow = hwnd;
  return TRUE;
}

PLXAPI BOOL CloseClipboard(void) {
  Clipboard& c = C();
  if (!c.open) return FALSE;
  c.open = false;
  c.openWindow = 0;
  return TRUE;
}

PLXAPI BOOL EmptyClipboard(void) {
  Clipboard& c = C();
  if (!c.open) return FALSE;
  HWND oldOwner = c.owner;
  // The old owner is told while its entries are still listed and before ownership passes on.
  if (W(oldOwner)) SendMessage(oldOwner, WM_DESTROYCLIPBOARD, 0, 0);
  std::vector<Entry> entries;
  entries.swap(c.entries);
  for (const Entry& e : entries) FreeData(e.format, e.data);
  c.owner = c.openWindow;
  return TRUE;
}

PLXAPI HANDLE SetClipboardData(UINT format, HANDLE data) {
  Clipboard& c = C();
  if (!c.open || !format) return 0;
  if (Entry* e = FindEntry(format)) {
    // Setting the same handle again must not free it, or the entry would keep a dead handle.
    if (e->data != data) FreeData(format, e->data);
    e->data = data;
  } else {
    c.entries.push_back(Entry{format, data});
  }
  return data ? data : HANDLE(0);
}

PLXAPI HANDLE GetClipboardData(UINT format) {
  Clipboard& c = C();
  if (!c.open) return 0;
  Entry* e = FindEntry(format);
  if (!e) return 0;
  if (!e->data && W(c.owner)) {
    // Delayed rendering: the owner sets the data now.
    SendMessage(c.owner, WM_RENDERFORMAT, format, 0);
    // The owner's handler may have grown or emptied the list, which invalidates e, so the entry is
    // looked up again.
    e = FindEntry(format);
    if (!e) return 0;
  }
  return e->data;
}

PLXAPI UINT EnumClipboardFormats(UINT format) {
  Clipboard& c = C();
  if (!c.open) return 0;
  // Zero both starts and ends the walk: with formats 1 and 8 stored, 0 gives 1, 1 gives 8 and 8
  // gives 0.
  if (format == 0) return c.entries.empty() ? 0 : c.entries.front().format;
  for (size_t i = 0; i < c.entries.size(); ++i)
    if (c.entries[i].format == format) return i + 1 < c.entries.size() ? c.entries[i + 1].format : 0;
  return 0;
}

PLXAPI UINT RegisterClipboardFormat(LPCSTR name) {
  if (!name || !*name) return 0;
  auto& names = C().names;
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return UINT(0xC000 + i);
  // The last id handed out is 0xC000 + 0x3FFE = 0xFFFE, so ids stay within 16 bits.
  if (names.size() >= 0x3FFF) return 0;
  names.push_back(name);
  return UINT(0xC000 + names.size() - 1);
}

PLXAPI int GetClipboardFormatName(UINT format, LPSTR out, int size) {
  auto& names = C().names;
  if (!out || size <= 0 || format < 0xC000 || format - 0xC000 >= names.size()) return 0;
  const std::string& n = names[format - 0xC000];
  // One byte is kept for the terminator: a 9-character name with size 5 copies 4 characters and
  // returns 4.
  int len = std::min<int>(int(n.size()), size - 1);
  memcpy(out, n.data(), size_t(len));
  out[len] = 0;
  return len;
}

PLXAPI BOOL IsClipboardFormatAvailable(UINT format) { return FindEntry(format) != nullptr; }
PLXAPI int CountClipboardFormats(void) { return int(C().entries.size()); }
PLXAPI HWND GetClipboardOwner(void) { return W(C().owner) ? C().owner : 0; }
PLXAPI HWND GetOpenClipboardWindow(void) { return C().open ? C().openWindow : 0; }

PLXAPI int GetPriorityClipboardFormat(UINT* formats, int count) {
  if (C().entries.empty()) return 0;
  for (int i = 0; formats && i < count; ++i)
    if (FindEntry(formats[i])) return int(formats[i]);
  return -1;
}
