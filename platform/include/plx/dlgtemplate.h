// Win16 dialog templates as byte images: a builder for the resources a library declares in its
// resources.cpp, and a bounds-checked reader for the code that creates dialogs from them.
//
// Layout (little-endian, packed, no alignment padding anywhere):
//
//   DLGTEMPLATE header
//     DWORD style          window style of the dialog (DS_SETFONT 0x40 announces the font fields)
//     BYTE  itemCount      number of DLGITEMTEMPLATE records that follow the header
//     WORD  x, y, cx, cy   position and size in dialog units
//     menu                 "" (one 0 byte) for none, a zero-ended name, or 0xFF then a WORD id
//     class                zero-ended class name; "" for the standard dialog class
//     caption              zero-ended text
//     if style & DS_SETFONT:
//       WORD pointSize, then the zero-ended face name
//
//   itemCount times DLGITEMTEMPLATE, each directly after the previous one:
//     WORD  x, y, cx, cy   in dialog units
//     WORD  id
//     DWORD style
//     class                one byte 0x80 button, 0x81 edit, 0x82 static, 0x83 list box,
//                          0x84 scroll bar, 0x85 combo box; otherwise a zero-ended class name
//                          (whose first byte is below 0x80)
//     text                 zero-ended text, or 0xFF then a WORD resource id (an icon static)
//     BYTE  extraCount     then extraCount bytes of creation data
//
// Builder use, in resources.cpp (objects are built in order of declaration within one file, so
// the table after the templates sees them complete):
//
//   static const plx::DlgTemplate kPrintDlg =
//       plx::DlgTemplate(WS_POPUP | DS_MODALFRAME | WS_CAPTION, 22, 30, 185, 64)
//           .Caption("Print options").Font(8, "Helv")
//           .Item(plx::kDlgButton, 10, 40, 40, 14, IDOK, WS_CHILD | WS_VISIBLE, "OK");
//   PLX_RESOURCE_TABLE = {{RT_DIALOG, 100, nullptr, kPrintDlg.data(), kPrintDlg.size()},
//                         PLX_RESOURCE_END};
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "wintypes.h"

namespace plx {

constexpr DWORD kDlgSetFont = 0x40;  // DS_SETFONT

// Predefined control classes of DLGITEMTEMPLATE.
constexpr BYTE kDlgButton = 0x80;
constexpr BYTE kDlgEdit = 0x81;
constexpr BYTE kDlgStatic = 0x82;
constexpr BYTE kDlgListBox = 0x83;
constexpr BYTE kDlgScrollBar = 0x84;
constexpr BYTE kDlgComboBox = 0x85;

class DlgTemplate {
 public:
  DlgTemplate(DWORD style, int x, int y, int cx, int cy) : style_(style), x_(x), y_(y), cx_(cx), cy_(cy) {
    Encode();
  }

  DlgTemplate& Menu(const char* name) {
    menu_ = name ? name : "";
    menuId_ = 0;
    return Encode();
  }
  DlgTemplate& Menu(WORD id) {
    menu_.clear();
    menuId_ = id;
    return Encode();
  }
  DlgTemplate& Class(const char* name) {
    class_ = name ? name : "";
    return Encode();
  }
  DlgTemplate& Caption(const char* text) {
    caption_ = text ? text : "";
    return Encode();
  }
  // Sets DS_SETFONT in the style.
  DlgTemplate& Font(WORD pointSize, const char* face) {
    style_ |= kDlgSetFont;
    points_ = pointSize;
    face_ = face ? face : "";
    return Encode();
  }

  // An item of a predefined class (kDlgButton ...).
  DlgTemplate& Item(BYTE cls, int x, int y, int cx, int cy, WORD id, DWORD style, const char* text,
                    std::vector<BYTE> extra = {}) {
    items_.push_back(ItemRec{x, y, cx, cy, id, style, cls, {}, text ? text : "", 0, std::move(extra)});
    return Encode();
  }
  // An item of a named class ("nudgebar").
  DlgTemplate& Item(const char* cls, int x, int y, int cx, int cy, WORD id, DWORD style, const char* text,
                    std::vector<BYTE> extra = {}) {
    items_.push_back(ItemRec{x, y, cx, cy, id, style, 0, cls ? cls : "", text ? text : "", 0, std::move(extra)});
    return Encode();
  }
  // An item whose text is a resource id (a static showing an icon).
  DlgTemplate& ItemWithResource(BYTE cls, int x, int y, int cx, int cy, WORD id, DWORD style, WORD resource) {
    items_.push_back(ItemRec{x, y, cx, cy, id, style, cls, {}, {}, resource, {}});
    return Encode();
  }

  const BYTE* data() const { return bytes_.data(); }
  DWORD size() const { return DWORD(bytes_.size()); }
  const std::vector<BYTE>& bytes() const { return bytes_; }

 private:
  struct ItemRec {
    int x, y, cx, cy;
    WORD id;
    DWORD style;
    BYTE cls;             // predefined class, or 0 for a named one
    std::string className;
    std::string text;
    WORD textResource;    // nonzero: text is 0xFF and this id
    std::vector<BYTE> extra;
  };

  void Word(unsigned v) {
    bytes_.push_back(BYTE(v));
    bytes_.push_back(BYTE(v >> 8));
  }
  void Dword(DWORD v) {
    Word(v & 0xFFFF);
    Word(v >> 16);
  }
  void Str(const std::string& s) {
    bytes_.insert(bytes_.end(), s.begin(), s.end());
    bytes_.push_back(0);
  }

  DlgTemplate& Encode() {
    bytes_.clear();
    Dword(style_);
    bytes_.push_back(BYTE(items_.size() > 255 ? 255 : items_.size()));
    Word(x_), Word(y_), Word(cx_), Word(cy_);
    if (menuId_) {
      bytes_.push_back(0xFF);
      Word(menuId_);
    } else {
      Str(menu_);
    }
    Str(class_);
    Str(caption_);
    if (style_ & kDlgSetFont) {
      Word(points_);
      Str(face_);
    }
    size_t n = 0;
    for (const ItemRec& it : items_) {
      if (++n > 255) break;
      Word(it.x), Word(it.y), Word(it.cx), Word(it.cy), Word(it.id);
      Dword(it.style);
      if (it.cls) bytes_.push_back(it.cls);
      else Str(it.className);
      if (it.textResource) {
        bytes_.push_back(0xFF);
        Word(it.textResource);
      } else {
        Str(it.text);
      }
      size_t extra = it.extra.size() > 255 ? 255 : it.extra.size();
      bytes_.push_back(BYTE(extra));
      bytes_.insert(bytes_.end(), it.extra.begin(), it.extra.begin() + long(extra));
    }
    return *this;
  }

  DWORD style_;
  int x_, y_, cx_, cy_;
  std::string menu_;
  WORD menuId_ = 0;
  std::string class_;
  std::string caption_;
  WORD points_ = 0;
  std::string face_;
  std::vector<ItemRec> items_;
  std::vector<BYTE> bytes_;
};

// ---- Reading ---------------------------------------------------------------------------------

// A name field: a string, or an id (menu 0xFF WORD, item text 0xFF WORD).
struct DlgName {
  std::string text;
  WORD id = 0;  // nonzero when the field was an id
};

struct DlgItemInfo {
  int16_t x, y, cx, cy;
  WORD id;
  DWORD style;
  BYTE classByte;        // 0x80..0x85 and up for a predefined class, 0 for a named one
  std::string className;
  DlgName text;
  std::vector<BYTE> extra;
};

struct DlgTemplateInfo {
  DWORD style = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  DlgName menu;
  std::string className;
  std::string caption;
  WORD pointSize = 0;    // with DS_SETFONT
  std::string face;
  std::vector<DlgItemInfo> items;
  size_t length = 0;     // bytes the template occupies
};

// Reads a template of at most size bytes. Answers false, leaving out partly filled, when a field
// runs past the end.
inline bool ParseDlgTemplate(const void* data, size_t size, DlgTemplateInfo* out) {
  const BYTE* p = static_cast<const BYTE*>(data);
  size_t pos = 0;
  if (!p || !out) return false;
  auto byte = [&](BYTE* v) {
    if (pos + 1 > size) return false;
    *v = p[pos++];
    return true;
  };
  auto word = [&](WORD* v) {
    if (pos + 2 > size) return false;
    *v = WORD(p[pos] | (p[pos + 1] << 8));
    pos += 2;
    return true;
  };
  auto sword = [&](int16_t* v) {
    WORD w;
    if (!word(&w)) return false;
    *v = int16_t(w);
    return true;
  };
  auto dword = [&](DWORD* v) {
    WORD lo, hi;
    if (!word(&lo) || !word(&hi)) return false;
    *v = DWORD(lo) | (DWORD(hi) << 16);
    return true;
  };
  auto str = [&](std::string* s) {
    const void* end = pos < size ? std::memchr(p + pos, 0, size - pos) : nullptr;
    if (!end) return false;
    size_t n = size_t(static_cast<const BYTE*>(end) - (p + pos));
    s->assign(reinterpret_cast<const char*>(p + pos), n);
    pos += n + 1;
    return true;
  };
  auto name = [&](DlgName* n) {
    if (pos < size && p[pos] == 0xFF) {
      ++pos;
      n->text.clear();
      return word(&n->id);
    }
    n->id = 0;
    return str(&n->text);
  };
  BYTE count;
  if (!dword(&out->style) || !byte(&count) || !sword(&out->x) || !sword(&out->y) || !sword(&out->cx) ||
      !sword(&out->cy) || !name(&out->menu) || !str(&out->className) || !str(&out->caption))
    return false;
  if (out->style & kDlgSetFont) {
    if (!word(&out->pointSize) || !str(&out->face)) return false;
  }
  out->items.clear();
  for (unsigned i = 0; i < count; ++i) {
    DlgItemInfo it{};
    if (!sword(&it.x) || !sword(&it.y) || !sword(&it.cx) || !sword(&it.cy) || !word(&it.id) || !dword(&it.style))
      return false;
    if (pos >= size) return false;
    if (p[pos] >= 0x80) {
      it.classByte = p[pos++];
    } else if (!str(&it.className)) {
      return false;
    }
    BYTE extra;
    if (!name(&it.text) || !byte(&extra) || pos + extra > size) return false;
    it.extra.assign(p + pos, p + pos + extra);
    pos += extra;
    out->items.push_back(std::move(it));
  }
  out->length = pos;
  return true;
}

}  // namespace plx
