// Virtual keys, scan codes and characters of a US keyboard.
#include <windows.h>

namespace {

struct Key {
  BYTE vk;
  BYTE scan;
  char plain;    // the character of the key alone (letters: upper case, as Windows answers)
  char shifted;  // with shift
};

// Where two keys share a scan code (the keypad and the cursor block), the first listed wins
// when a scan code is mapped back.
const Key kKeys[] = {
    {VK_ESCAPE, 0x01, 0x1B, 0x1B}, {'1', 0x02, '1', '!'}, {'2', 0x03, '2', '@'}, {'3', 0x04, '3', '#'},
    {'4', 0x05, '4', '$'}, {'5', 0x06, '5', '%'}, {'6', 0x07, '6', '^'}, {'7', 0x08, '7', '&'},
    {'8', 0x09, '8', '*'}, {'9', 0x0A, '9', '('}, {'0', 0x0B, '0', ')'}, {VK_OEM_MINUS, 0x0C, '-', '_'},
    {VK_OEM_PLUS, 0x0D, '=', '+'}, {VK_BACK, 0x0E, '\b', '\b'}, {VK_TAB, 0x0F, '\t', '\t'},
    {'Q', 0x10, 'Q', 'Q'}, {'W', 0x11, 'W', 'W'}, {'E', 0x12, 'E', 'E'}, {'R', 0x13, 'R', 'R'},
    {'T', 0x14, 'T', 'T'}, {'Y', 0x15, 'Y', 'Y'}, {'U', 0x16, 'U', 'U'}, {'I', 0x17, 'I', 'I'},
    {'O', 0x18, 'O', 'O'}, {'P', 0x19, 'P', 'P'}, {VK_OEM_4, 0x1A, '[', '{'}, {VK_OEM_6, 0x1B, ']', '}'},
    {VK_RETURN, 0x1C, '\r', '\r'}, {VK_CONTROL, 0x1D, 0, 0}, {'A', 0x1E, 'A', 'A'}, {'S', 0x1F, 'S', 'S'},
    {'D', 0x20, 'D', 'D'}, {'F', 0x21, 'F', 'F'}, {'G', 0x22, 'G', 'G'}, {'H', 0x23, 'H', 'H'},
    {'J', 0x24, 'J', 'J'}, {'K', 0x25, 'K', 'K'}, {'L', 0x26, 'L', 'L'}, {VK_OEM_1, 0x27, ';', ':'},
    {VK_OEM_7, 0x28, '\'', '"'}, {VK_OEM_3, 0x29, '`', '~'}, {VK_SHIFT, 0x2A, 0, 0},
    {VK_OEM_5, 0x2B, '\\', '|'}, {'Z', 0x2C, 'Z', 'Z'}, {'X', 0x2D, 'X', 'X'}, {'C', 0x2E, 'C', 'C'},
    {'V', 0x2F, 'V', 'V'}, {'B', 0x30, 'B', 'B'}, {'N', 0x31, 'N', 'N'}, {'M', 0x32, 'M', 'M'},
    {VK_OEM_COMMA, 0x33, ',', '<'}, {VK_OEM_PERIOD, 0x34, '.', '>'}, {VK_OEM_2, 0x35, '/', '?'},
    {VK_MULTIPLY, 0x37, '*', '*'}, {VK_MENU, 0x38, 0, 0}, {VK_SPACE, 0x39, ' ', ' '},
    {VK_CAPITAL, 0x3A, 0, 0}, {VK_F1, 0x3B, 0, 0}, {VK_F2, 0x3C, 0, 0}, {VK_F3, 0x3D, 0, 0},
    {VK_F4, 0x3E, 0, 0}, {VK_F5, 0x3F, 0, 0}, {VK_F6, 0x40, 0, 0}, {VK_F7, 0x41, 0, 0},
    {VK_F8, 0x42, 0, 0}, {VK_F9, 0x43, 0, 0}, {VK_F10, 0x44, 0, 0}, {VK_NUMLOCK, 0x45, 0, 0},
    {VK_SCROLL, 0x46, 0, 0}, {VK_HOME, 0x47, 0, 0}, {VK_UP, 0x48, 0, 0}, {VK_PRIOR, 0x49, 0, 0},
    {VK_SUBTRACT, 0x4A, '-', '-'}, {VK_LEFT, 0x4B, 0, 0}, {VK_CLEAR, 0x4C, 0, 0}, {VK_RIGHT, 0x4D, 0, 0},
    {VK_ADD, 0x4E, '+', '+'}, {VK_END, 0x4F, 0, 0}, {VK_DOWN, 0x50, 0, 0}, {VK_NEXT, 0x51, 0, 0},
    {VK_INSERT, 0x52, 0, 0}, {VK_DELETE, 0x53, 0, 0}, {VK_F11, 0x57, 0, 0}, {VK_F12, 0x58, 0, 0},
    // The keypad: the same scan codes as the cursor block (which wins in the scan code lookup).
    {VK_NUMPAD0, 0x52, '0', '0'}, {VK_NUMPAD1, 0x4F, '1', '1'}, {VK_NUMPAD2, 0x50, '2', '2'},
    {VK_NUMPAD3, 0x51, '3', '3'}, {VK_NUMPAD4, 0x4B, '4', '4'}, {VK_NUMPAD5, 0x4C, '5', '5'},
    {VK_NUMPAD6, 0x4D, '6', '6'}, {VK_NUMPAD7, 0x47, '7', '7'}, {VK_NUMPAD8, 0x48, '8', '8'},
    {VK_NUMPAD9, 0x49, '9', '9'}, {VK_DECIMAL, 0x53, '.', '.'}, {VK_DIVIDE, 0x35, '/', '/'},
};

constexpr UINT kShift = 0x100;
constexpr UINT kCtrl = 0x200;

}  // namespace

// Low byte the virtual key, high byte the shift state (1 shift, 2 control); 0xFFFF when no key
// of the layout types the character.
PLXAPI UINT VkKeyScan(UINT ch) {
  ch &= 0xFF;
  if (ch >= 'a' && ch <= 'z') return ch - 'a' + 'A';
  if (ch >= 'A' && ch <= 'Z') return kShift | ch;
  switch (ch) {
    case '\b': return VK_BACK;
    case '\t': return VK_TAB;
    case '\r': return VK_RETURN;
    case '\n': return kCtrl | VK_RETURN;
    case 0x1B: return VK_ESCAPE;
    case 0x7F: return kCtrl | VK_BACK;
    case 0x1C: return kCtrl | VK_OEM_5;
    case 0x1D: return kCtrl | VK_OEM_6;
    case 0x1E: return kCtrl | kShift | '6';
    case 0x1F: return kCtrl | kShift | VK_OEM_MINUS;
    case 0x00: return kCtrl | kShift | '2';
    default: break;
  }
  if (ch >= 0x01 && ch <= 0x1A) return kCtrl | (ch - 1 + 'A');
  if (ch >= 0x80) return 0xFFFF;
  // The main block only: the keypad types the same characters but is not the first choice.
  for (const Key& k : kKeys) {
    if (k.vk >= VK_NUMPAD0 && k.vk <= VK_DIVIDE) continue;
    if (BYTE(k.plain) == ch) return k.vk;
    if (BYTE(k.shifted) == ch) return kShift | k.vk;
  }
  return 0xFFFF;
}

PLXAPI UINT MapVirtualKey(UINT code, UINT mapType) {
  for (const Key& k : kKeys) {
    switch (mapType) {
      case 0:
        if (k.vk == code) return k.scan;
        break;
      case 1:
        if (k.scan == code) return k.vk;
        break;
      case 2:
        if (k.vk == code) return BYTE(k.plain);
        break;
      default:
        return 0;
    }
  }
  return 0;
}
