// The standard controls' tests share a parent window that records the notifications it gets,
// and an owner that measures, compares and draws the owner-draw controls.
#pragma once

#include <utility>
#include <vector>

#include "user_fixture.h"

namespace usertest {

class Controls : public UserTest {
 protected:
  HWND parent_ = 0;
  void SetUp() override {
    UserTest::SetUp();
    parent_ = Top("parent", 0, 0, 400, 300);
    Handlers()[parent_] = [this](HWND, UINT m, WPARAM w, LPARAM l, LRESULT* r) { return Parent(m, w, l, r); };
    PlxPumpUntilIdle();
  }
  virtual bool Parent(UINT m, WPARAM w, LPARAM l, LRESULT*) {
    if (m == WM_COMMAND) notes.push_back({UINT(w), UINT(HIWORD(l))});
    return false;
  }
  HWND Make(const char* cls, DWORD style, int id, const char* text = "", int cx = 150, int cy = 60) {
    return CreateWindow(cls, text, WS_CHILD | WS_VISIBLE | style, 10, 10, cx, cy, parent_, HMENU(id), 0, nullptr);
  }
  std::vector<std::pair<UINT, UINT>> notes;
  bool Noted(UINT id, UINT code) {
    for (auto& n : notes)
      if (n.first == id && n.second == code) return true;
    return false;
  }
};

// An owner-draw list without strings: the parent measures, compares and draws.
class OwnerDraw : public Controls {
 protected:
  bool Parent(UINT m, WPARAM w, LPARAM l, LRESULT* r) override {
    if (m == WM_MEASUREITEM) {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
      measured.push_back(int(mis->itemID));
      mis->itemHeight = mis->CtlType == ODT_LISTBOX ? 10 + UINT(mis->itemData) : 12;
      *r = TRUE;
      return true;
    }
    if (m == WM_COMPAREITEM) {
      auto* cis = reinterpret_cast<COMPAREITEMSTRUCT*>(l);
      *r = cis->itemData1 < cis->itemData2 ? -1 : cis->itemData1 > cis->itemData2 ? 1 : 0;
      return true;
    }
    if (m == WM_DRAWITEM) {
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(l);
      drawn.push_back({dis->CtlType, dis->itemData});
      *r = TRUE;
      return true;
    }
    if (m == WM_DELETEITEM) {
      deleted++;
      if (HWND lb = emptyOnDelete) {
        emptyOnDelete = 0;
        SendMessage(lb, LB_RESETCONTENT, 0, 0);
      }
    }
    return Controls::Parent(m, w, l, r);
  }
  std::vector<int> measured;
  std::vector<std::pair<UINT, uintptr_t>> drawn;
  int deleted = 0;
  HWND emptyOnDelete = 0;  // the list the owner empties when told of a deletion
};

}  // namespace usertest
