// The dialog functions: a template from the caller's resources loses its windowless canvases
// and statics to two chains of KWDLGITEM records, and "KWDialog" paints them as its background.
#include <cstring>

#include <plx/dlgtemplate.h>

#include "internal.h"

namespace hostctl {

namespace {

// Chains made by the template processing and not yet taken by a dialog's WM_CREATE.
HGLOBAL g_pendingCanvas = 0, g_pendingStatic = 0;

// Frees each record with its text. The link is read before the record goes, and the guard stops
// after 65536 records should a chain loop.
void FreeChain(HGLOBAL head) {
  for (int guard = 0; head && guard < 0x10000; ++guard) {
    auto* it = static_cast<KWDLGITEM*>(GlobalLock(head));
    if (!it) {
      GlobalFree(head);
      break;
    }
    HGLOBAL next = HGLOBAL(it->next);
    if (it->text) GlobalFree(HGLOBAL(it->text));
    GlobalUnlock(head);
    GlobalFree(head);
    head = next;
  }
}

void FreePending() {
  FreeChain(g_pendingCanvas);
  FreeChain(g_pendingStatic);
  g_pendingCanvas = g_pendingStatic = 0;
}

void Append(HGLOBAL* head, const KWDLGITEM& rec) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(KWDLGITEM));
  if (!h) return;
  auto* p = static_cast<KWDLGITEM*>(GlobalLock(h));
  *p = rec;
  GlobalUnlock(h);
  if (!*head) {
    *head = h;
  } else {
    auto* first = static_cast<KWDLGITEM*>(GlobalLock(*head));
    HGLOBAL last = first->tail ? HGLOBAL(first->tail) : *head;
    first->tail = WORD(h);
    GlobalUnlock(*head);
    auto* l = static_cast<KWDLGITEM*>(GlobalLock(last));
    l->next = WORD(h);
    GlobalUnlock(last);
  }
}

// Low byte first, as templates store words: 0x0180 becomes 80 01.
void PutWord(std::vector<BYTE>& out, unsigned v) {
  out.push_back(BYTE(v));
  out.push_back(BYTE(v >> 8));
}
void PutStr(std::vector<BYTE>& out, const std::string& s) {
  out.insert(out.end(), s.begin(), s.end());
  out.push_back(0);
}
// A numeric name is written as the marker 0xFF and a word; otherwise as a zero-terminated string,
// where an empty name is a single zero byte.
void PutName(std::vector<BYTE>& out, const plx::DlgName& n) {
  if (n.id) {
    out.push_back(0xFF);
    PutWord(out, n.id);
  } else {
    PutStr(out, n.text);
  }
}

}  // namespace

// Rewrites a template image: windowless items go to the pending chains, the rest is copied.
// Answers false for bytes that are not a whole template.
bool ProcessTemplate(const BYTE* data, size_t size, std::vector<BYTE>* out) {
  plx::DlgTemplateInfo t;
  if (!plx::ParseDlgTemplate(data, size, &t)) return false;
  out->clear();
  // The header is rebuilt field by field, the item count patched afterwards.
  {
    std::vector<BYTE> h;
    // The first four bytes are the style. The zero pushed next is the item count at offset 4,
    // known only after the loop.
    h.insert(h.end(), data, data + 4);
    h.push_back(0);
    for (int16_t v : {t.x, t.y, t.cx, t.cy}) PutWord(h, WORD(v));
    PutName(h, t.menu);
    PutStr(h, t.className);
    PutStr(h, t.caption);
    // Point size and face exist in a template only when the style has the font flag, so they must
    // be left out otherwise.
    if (t.style & plx::kDlgSetFont) {
      PutWord(h, t.pointSize);
      PutStr(h, t.face);
    }
    *out = std::move(h);
  }
  BYTE count = 0;
  for (const plx::DlgItemInfo& it : t.items) {
    // Only the named class with its marker style bit, 0x80 here and 0x8000 for statics, becomes
    // windowless. Without the bit the item stays in the template as a real child window.
    bool canvas = !it.classByte && lstrcmpi(it.className.c_str(), "KWCanvas") == 0 && (it.style & 0x80);
    bool stat = !it.classByte && lstrcmpi(it.className.c_str(), "KWStatic") == 0 && (it.style & 0x8000);
    if (canvas || stat) {
      KWDLGITEM rec{};
      rec.kind = canvas ? 1 : 2;
      // Still in dialog units; the first paint converts them, since that needs the dialog's
      // window.
      rec.left = it.x;
      rec.top = it.y;
      rec.right = int16_t(it.x + it.cx);
      rec.bottom = int16_t(it.y + it.cy);
      rec.style = it.style;
      rec.id = it.id;
      std::string text = it.text.id ? std::string{char(0xFF), char(it.text.id & 0xFF), char(it.text.id >> 8)}
                                    : it.text.text;
      // A canvas shows no text, so only statics keep theirs. The block belongs to the record and
      // is freed by FreeChain.
      if (stat && !text.empty()) {
        if (HGLOBAL th = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1)) {
          std::memcpy(GlobalLock(th), text.c_str(), text.size() + 1);
          GlobalUnlock(th);
          rec.text = WORD(th);
        }
      }
      Append(canvas ? &g_pendingCanvas : &g_pendingStatic, rec);
      continue;
    }
    PutWord(*out, WORD(it.x));
    PutWord(*out, WORD(it.y));
    PutWord(*out, WORD(it.cx));
    PutWord(*out, WORD(it.cy));
    PutWord(*out, it.id);
    PutWord(*out, it.style & 0xFFFF);
    PutWord(*out, it.style >> 16);
    // A predefined class is a single byte, any other a string.
    if (it.classByte) out->push_back(it.classByte);
    else PutStr(*out, it.className);
    PutName(*out, it.text);
    // The extra data is preceded by its length in one byte.
    out->push_back(BYTE(it.extra.size()));
    out->insert(out->end(), it.extra.begin(), it.extra.end());
    ++count;
  }
  (*out)[4] = count;
  return true;
}

bool ChainsPending() { return g_pendingCanvas || g_pendingStatic; }
void DropPendingChains() { FreePending(); }

namespace {

enum class Call { Modal, Modeless };

// The four dialog functions. Answers -1 while chains are pending or the template is missing.
LRESULT Run(Call call, HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param) {
  // The pending chains are global, so a second template processed now would mix its items with
  // those of a dialog not yet created.
  if (ChainsPending()) return -1;
  HRSRC res = FindResource(instance, name, MAKEINTRESOURCE(RT_DIALOG));
  HGLOBAL loaded = res ? LoadResource(instance, res) : 0;
  const BYTE* data = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
  if (!data) return -1;
  DWORD size = SizeofResource(instance, res);
  std::vector<BYTE> copy;
  bool ok = ProcessTemplate(data, size, &copy);
  UnlockResource(loaded);
  FreeResource(loaded);
  if (!ok) {
    FreePending();
    return -1;
  }
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, copy.size());
  if (!block) {
    FreePending();
    return -1;
  }
  std::memcpy(GlobalLock(block), copy.data(), copy.size());
  LRESULT r;
  // The modal call takes the memory handle and the modeless one a pointer. The lock from the copy
  // above is therefore released first for the modal call, while the modeless branch locks once
  // more and unlocks twice.
  if (call == Call::Modal) {
    GlobalUnlock(block);
    r = DialogBoxIndirectParam(instance, block, owner, proc, param);
  } else {
    r = LRESULT(CreateDialogIndirectParam(instance, GlobalLock(block), owner, proc, param));
    GlobalUnlock(block);
    GlobalUnlock(block);
  }
  GlobalFree(block);
  // A dialog of another class never took its chains: they must not block every later call.
  FreePending();
  return r;
}

// ---- KWDialog ---------------------------------------------------------------------------------

template <typename F>
void ForEach(HWND dlg, const char* prop, F f) {
  // Walks a chain until f answers false, keeping each record locked while f works on it, so f may
  // change it in place.
  HGLOBAL h = HGLOBAL(GetProp(dlg, prop));
  for (int guard = 0; h && guard < 0x10000; ++guard) {
    auto* it = static_cast<KWDLGITEM*>(GlobalLock(h));
    if (!it) break;
    bool go = f(*it);
    HGLOBAL next = HGLOBAL(it->next);
    GlobalUnlock(h);
    if (!go) break;
    h = next;
  }
}

// Must run once per record, guarded by mapped; a second run would scale pixels as if they were
// dialog units.
void ToPixels(HWND dlg, KWDLGITEM& it) {
  RECT rc{it.left, it.top, it.right, it.bottom};
  MapDialogRect(dlg, &rc);
  it.left = int16_t(rc.left), it.top = int16_t(rc.top), it.right = int16_t(rc.right), it.bottom = int16_t(rc.bottom);
}

std::string TextOf(const KWDLGITEM& it) {
  std::string s;
  if (!it.text) return s;
  HGLOBAL h = HGLOBAL(it.text);
  if (const char* p = static_cast<const char*>(GlobalLock(h))) {
    // The length is bounded by the block size, so the copy ends even without a terminator.
    s.assign(p, strnlen(p, GlobalSize(h)));
    GlobalUnlock(h);
  }
  return s;
}

HICON ItemIcon(HWND dlg, const std::string& text) {
  HINSTANCE inst = HINSTANCE(GetWindowWord(dlg, GWW_HINSTANCE));
  // The bytes FF 02 01 stand for the numeric icon id 0x0102.
  if (text.size() >= 3 && BYTE(text[0]) == 0xFF)
    return LoadIcon(inst, MAKEINTRESOURCE(BYTE(text[1]) | (BYTE(text[2]) << 8)));
  return text.empty() ? 0 : LoadIcon(inst, text.c_str());
}

void PaintBackground(HWND dlg, HDC dc) {
  // The dialog is both target and control here, so its own dialog procedure answers.
  Asked a = Ask(dlg, dlg, dc, CTLCOLOR_DLG, kDialogBack, KWATTR_DIALOG, 0, false);
  if (!IsWindow(dlg)) return;
  RECT rc;
  GetClientRect(dlg, &rc);
  AlignBrush(dc, dlg, dlg);
  FillRect(dc, &rc, a.Brush());
}

void PaintCanvases(HWND dlg, HDC dc) {
  ForEach(dlg, "FPCANVAS", [&](KWDLGITEM& it) {
    bool line = it.style & 0x18;
    // Looks are asked for on the first paint only and then kept in the record, so later paints
    // reuse that brush without asking. The item id travels as the state, which lets the dialog
    // procedure tell its canvases apart.
    if (!it.mapped) {
      ToPixels(dlg, it);
      // Line canvases have no surface, so they neither ask for a brush nor fill.
      if (!line) {
        Asked a = Ask(dlg, dlg, dc, KWCTLCOLOR_CANVAS, kCanvasBack, KWATTR_CANVAS, it.id, false);
        it.brush = WORD(a.Brush());
      }
      it.mapped = 1;
    }
    RECT rc{it.left, it.top, it.right, it.bottom};
    if (!line) {
      AlignBrush(dc, dlg, dlg);
      FillRect(dc, &rc, HBRUSH(it.brush));
    }
    DrawCanvasEdges(dc, rc, it.style);
    return IsWindow(dlg);
  });
}

void PaintStatics(HWND dlg, HDC dc) {
  ForEach(dlg, "FPSTATIC", [&](KWDLGITEM& it) {
    DWORD type = it.style & 0x0F;
    if (!it.mapped) {
      ToPixels(dlg, it);
      // Set before asking, so the text colour read back is the default unless the handler changes
      // it.
      SetTextColor(dc, Default(kStaticText));
      Asked a = Ask(dlg, dlg, dc, CTLCOLOR_STATIC, kStaticBack, KWATTR_STATIC, it.id, true);
      if (!IsWindow(dlg)) return false;
      // A colour set through KPSETCTLFONT wins, then the DC's text colour if the handler
      // acknowledged WM_CTLCOLOR, then the default.
      it.colour = a.colour != KWCOLOR_NONE ? a.colour : a.acknowledged ? a.dcText : Default(kStaticText);
      it.brush = WORD(a.Brush());
      it.image = WORD(a.bitmap ? a.bitmap : DefaultBitmap(kStaticBitmap));
      // Without an answer the text uses the dialog's own font; icons need none.
      it.font = WORD(a.font ? a.font : type == SS_ICON ? HFONT(0) : HFONT(WORD(SendMessage(dlg, WM_GETFONT, 0, 0))));
      if (type == SS_ICON) {
        // An icon takes the system icon size, whatever size the template gave.
        it.right = int16_t(it.left + GetSystemMetrics(SM_CXICON));
        it.bottom = int16_t(it.top + GetSystemMetrics(SM_CYICON));
        it.image = 0;
      }
      it.mapped = 1;
    }
    RECT rc{it.left, it.top, it.right, it.bottom};
    std::string text = TextOf(it);
    AlignBrush(dc, dlg, dlg);
    // Type 13 draws the bitmap at its own size, with no fill behind it.
    if (type == 13) {
      DrawBitmap(dc, HBITMAP(it.image), it.left, it.top);
    } else if (type == SS_ICON) {
      // If no icon loads, the area keeps the background already painted.
      if (HICON icon = ItemIcon(dlg, text)) {
        FillRect(dc, &rc, HBRUSH(it.brush));
        DrawIcon(dc, it.left, it.top, icon);
      }
    } else {
      DrawStaticText(dc, rc, it.style, text.c_str(), HFONT(it.font), it.colour, HBRUSH(it.brush));
    }
    return true;
  });
}

// Searches canvases before statics and answers the first match, or 0 when no windowless item has
// the id.
DWORD ItemStyle(HWND dlg, WORD id) {
  DWORD style = 0;
  bool found = false;
  for (const char* prop : {"FPCANVAS", "FPSTATIC"}) {
    if (found) break;
    ForEach(dlg, prop, [&](KWDLGITEM& it) {
      if (it.id != id) return true;
      style = it.style;
      found = true;
      return false;
    });
  }
  return style;
}

}  // namespace

}  // namespace hostctl

using namespace hostctl;

PLXAPI LRESULT KPDLGPROC(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      ControlCreated(h);
      // The window now owns the chains. Clearing the globals lets another dialog be opened while
      // this one is still up.
      SetProp(h, "FPCANVAS", g_pendingCanvas);
      SetProp(h, "FPSTATIC", g_pendingStatic);
      g_pendingCanvas = g_pendingStatic = 0;
      break;
    case WM_DESTROY:
      FreeChain(HGLOBAL(RemoveProp(h, "FPCANVAS")));
      FreeChain(HGLOBAL(RemoveProp(h, "FPSTATIC")));
      ControlDestroyed(h);
      break;
    case WM_ERASEBKGND: {
      HDC dc = HDC(wParam);
      PaintBackground(h, dc);
      // Painting goes from back to front: background, canvases, then statics on top. Each step may
      // send messages that destroy the dialog, hence the checks.
      if (IsWindow(h)) PaintCanvases(h, dc);
      if (IsWindow(h)) PaintStatics(h, dc);
      // Non-zero tells the system that the background is done.
      return 1;
    }
    case KWM_DLGITEMDATA:
      return ItemStyle(h, WORD(wParam));
  }
  return DefDlgProc(h, msg, wParam, lParam);
}

PLXAPI int KPDIALOGBOX(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc) {
  // For a modal dialog this is the value it was ended with, or -1 if Run refused to start it.
  return int(Run(Call::Modal, instance, name, owner, proc, 0));
}
PLXAPI int KPDIALOGBOXPARAM(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param) {
  return int(Run(Call::Modal, instance, name, owner, proc, param));
}
PLXAPI HWND KPCREATEDIALOG(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc) {
  return HWND(WORD(Run(Call::Modeless, instance, name, owner, proc, 0)));
}
PLXAPI HWND KPCREATEDIALOGPARAM(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param) {
  return HWND(WORD(Run(Call::Modeless, instance, name, owner, proc, param)));
}
