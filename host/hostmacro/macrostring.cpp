// Macro strings: characters typed as key events, '%' for Alt, '#' for the caller's
// substitution strings, brace keywords for special keys and the playback speed.
#include <cstring>

#include "internal.h"

namespace hostmacro {

namespace {

// For a key, paramL is the value the event carries: ENTER's 0x1C0D is scan code 0x1C and virtual
// key 0x0D. The speed table below reuses the field for the number that goes to x.speed.
struct Keyword {
  const char* name;
  WORD paramL;  // scan code x 256 + virtual key
};
const Keyword kKeys[] = {
    {"BACKSPACE", 0x0E08}, {"BS", 0x0E08},    {"DEL", 0x532E},   {"DELETE", 0x532E}, {"DOWN", 0x5028},
    {"END", 0x4F23},       {"ENTER", 0x1C0D}, {"ESC", 0x011B},   {"HOME", 0x4724},   {"INS", 0x522D},
    {"LEFT", 0x4B25},      {"PGDN", 0x5122},  {"PGUP", 0x4921},  {"RETURN", 0x1C0D}, {"RIGHT", 0x4D27},
    {"TAB", 0x0F09},       {"UP", 0x4826},
};
const Keyword kSpeeds[] = {{"FAST", KWSPEED_FAST}, {"NORMAL", KWSPEED_NORMAL}, {"SLOW", KWSPEED_SLOW}};

constexpr WORD kAlt = 0x3812, kShift = 0x2A10, kCtrl = 0x1D11;
constexpr WORD kAltPending = 0x04, kShiftPending = 0x08, kCtrlPending = 0x10;

class Builder {
 public:
  explicit Builder(Expansion* out) : out_(out) {}

  // Events are stamped 25 apart: 0, 25, 50. One past HOSTMACRO_MAX_EVENTS is dropped, which keeps
  // the count within the block APPSENDKEYS allocates.
  void Event(UINT message, WORD paramL) {
    if (out_->events.size() >= HOSTMACRO_MAX_EVENTS) return;
    EVENTMSG e{};
    e.message = WORD(message);
    e.paramL = paramL;
    e.paramH = 1;
    e.time = time_;
    time_ += 25;
    out_->events.push_back(e);
  }
  // Shift, then Ctrl, then Alt are let go after each key.
  void Release() {
    if (mods_ & kShiftPending) Event(WM_KEYUP, kShift);
    if (mods_ & kCtrlPending) Event(WM_KEYUP, kCtrl);
    if (mods_ & kAltPending) Event(WM_KEYUP, kAlt);
    mods_ = 0;
  }
  WORD& mods() { return mods_; }

 private:
  Expansion* out_;
  DWORD time_ = 0;
  WORD mods_ = 0;
};

// Clears the events queued so far, so a macro that fails halfway plays nothing.
bool Fail(Expansion* x, UINT id, std::string arg = {}) {
  x->error = id;
  x->argument = std::move(arg);
  x->events.clear();
  return false;
}

// Only the macro is scanned for '#', so "a#" with the string "b#" gives "ab#". Braces and '%' in a
// substitution do act, since ExpandMacro reads the joined text. The list needs an entry for each
// '#' or a null after its last.
bool Substitute(const char* macro, LPCSTR const* subs, std::string* out, Expansion* x) {
  if (strnlen(macro, HOSTMACRO_MAX_STRING + 1) > HOSTMACRO_MAX_STRING) return Fail(x, IDS_MACRO_INVALID);
  int next = 0;
  for (const char* p = macro; *p; ++p) {
    if (*p != '#') {
      out->push_back(*p);
    } else {
      const char* s = subs ? subs[next] : nullptr;
      if (!s) return Fail(x, IDS_MACRO_PARAMS);
      ++next;
      out->append(s, strnlen(s, HOSTMACRO_MAX_STRING + 1));
    }
    if (out->size() > HOSTMACRO_MAX_STRING) return Fail(x, IDS_MACRO_INVALID);
  }
  return true;
}

}  // namespace

Expansion ExpandMacro(const char* macro, LPCSTR const* substitutions) {
  Expansion x;
  std::string text;
  if (!macro || !Substitute(macro, substitutions, &text, &x)) return x;
  Builder b(&x);
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%') {
      // Alt stays down until the next key's Release, and a second '%' before that adds nothing:
      // "%%f" plays like "%f".
      if (!b.mods()) {
        b.mods() |= kAltPending;
        b.Event(WM_SYSKEYDOWN, kAlt);
      }
      continue;
    }
    if (c == '}') {
      Fail(&x, IDS_MACRO_INVALID);
      return x;
    }
    if (c == '{') {
      // Stopping at either brace rejects both "{UP" and "{U{P}". For "{UP}" at 0, end is 3 and
      // word is "UP"; i then moves to the closing brace.
      size_t end = text.find_first_of("{}", i + 1);
      if (end == std::string::npos || text[end] != '}') {
        Fail(&x, IDS_MACRO_INVALID);
        return x;
      }
      std::string word = text.substr(i + 1, end - i - 1);
      i = end;
      bool known = false;
      for (const Keyword& k : kSpeeds)
        if (lstrcmpi(word.c_str(), k.name) == 0) {
          x.speed = k.paramL;
          // A speed word queues no key of its own but ends a pending Alt, so in "%{FAST}x" the x
          // is typed without it.
          b.Release();
          known = true;
        }
      for (const Keyword& k : kKeys)
        if (!known && lstrcmpi(word.c_str(), k.name) == 0) {
          b.Event(WM_KEYDOWN, k.paramL);
          b.Event(WM_KEYUP, k.paramL);
          b.Release();
          known = true;
        }
      if (!known) {
        Fail(&x, IDS_MACRO_KEYWORD, word);
        return x;
      }
      continue;
    }
    // The low byte is the virtual key, the high byte the shift state: 1 Shift, 2 Ctrl, 4 Alt. On a
    // US layout 'A' gives 0x0141, queued as Shift down, 0x41 down, 0x41 up, Shift up.
    UINT scan = VkKeyScan(BYTE(c));
    BYTE vk = BYTE(scan), shifts = BYTE(scan >> 8);
    if (scan == 0xFFFF || vk == 0xFF) continue;  // no key types it
    if ((shifts & 1) && !(b.mods() & kShiftPending)) {
      b.mods() |= kShiftPending;
      b.Event(WM_KEYDOWN, kShift);
    }
    if ((shifts & 2) && !(b.mods() & kCtrlPending)) {
      b.mods() |= kCtrlPending;
      b.Event(WM_KEYDOWN, kCtrl);
    }
    if ((shifts & 4) && !(b.mods() & kAltPending)) {
      b.mods() |= kAltPending;
      b.Event(WM_SYSKEYDOWN, kAlt);
    }
    bool alt = b.mods() & kAltPending;
    b.Event(alt ? WM_SYSKEYDOWN : WM_KEYDOWN, vk);
    b.Event(alt ? WM_SYSKEYUP : WM_KEYUP, vk);
    b.Release();
  }
  // Only a '%' with no key after it can leave a modifier pending here, as each typed key ends in
  // Release.
  if (b.mods()) Fail(&x, IDS_MACRO_SHIFTEND);
  return x;
}

namespace {

// Cutting the argument at 300 keeps the result inside text: at most 127 characters of format plus
// 300 is under 512.
void MacroErrorBox(UINT id, const std::string& argument) {
  char format[128] = {}, text[512] = {}, caption[64] = {};
  LoadString(g_instance, id, format, sizeof format);
  LoadString(g_instance, IDS_MACRO_CAPTION, caption, sizeof caption);
  if (id == IDS_MACRO_NOMEMORY) wsprintf(text, format, 60000);
  else if (id == IDS_MACRO_KEYWORD) wsprintf(text, format, argument.substr(0, 300).c_str());
  else lstrcpyn(text, format, sizeof text);
  MessageBox(0, text, caption, MB_ICONSTOP);
}

}  // namespace

}  // namespace hostmacro

using namespace hostmacro;

PLXAPI int APPSENDKEYS(UINT, LPCSTR macro, LPCSTR const* substitutions, int, WORD* done) {
  Expansion x = ExpandMacro(macro, substitutions);
  if (x.error) {
    MacroErrorBox(x.error, x.argument);
    return 0;
  }
  // Set before the running test, so a speed word takes effect even when the macro itself is turned
  // away, and it holds for later macros too.
  if (x.speed >= 0) g_speed = x.speed;
  if (PlaybackRunning()) return 0;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, HOSTMACRO_MAX_EVENTS * sizeof(EVENTMSG));
  auto* events = block ? static_cast<EVENTMSG*>(GlobalLock(block)) : nullptr;
  if (!events) {
    if (block) GlobalFree(block);
    MacroErrorBox(IDS_MACRO_NOMEMORY, {});
    return 0;
  }
  std::memcpy(events, x.events.data(), x.events.size() * sizeof(EVENTMSG));
  // The block is handed over still locked and is not freed here. The hook goes in last, when the
  // events are in place.
  SETUPPLAYBACK(g_notify, block, events, int(x.events.size()), g_speed, done);
  SETPLAYBACKHOOK();
  return 1;
}
