// hostctl: the host application's custom controls (bitmap buttons, check boxes, radio buttons,
// statics, canvases, meter, spin, tool bar), the "KWDialog" class with its windowless items, and
// the attribute protocol through which a parent hands each control its looks.
#pragma once

#include <windows.h>

// Sent by a control to its parent: wParam the control, lParam MAKELONG(state, kind).
#define KWM_GETCTLATTR 0xFC0
#define KWM_SETRANGE 0xFC8
#define KWM_GETRANGE 0xFC9
#define KWM_SETPOS 0xFCA
#define KWM_GETPOS 0xFCB
#define KWM_SPINNOTIFY 0xFD8
#define KWM_SPINSETDELAY 0xFD9
#define KWM_DLGITEMDATA 0xFE0

// Attribute kinds (HIWORD of KWM_GETCTLATTR's lParam).
#define KWATTR_STATIC 0
#define KWATTR_BUTTON 1
#define KWATTR_CHECKBOX 2
#define KWATTR_RADIOBUTTON 3
#define KWATTR_CANVAS 4
#define KWATTR_DIALOG 5
#define KWATTR_TOOL 6
#define KWATTR_METER 7
#define KWATTR_SPIN 8

// WM_CTLCOLOR types of the controls that have no system type.
#define KWCTLCOLOR_CANVAS 100
#define KWCTLCOLOR_METER 101
#define KWCTLCOLOR_RADIOBUTTON 102
#define KWCTLCOLOR_CHECKBOX 103
#define KWCTLCOLOR_BUTTON 104

#define KWDEFAULT_COUNT 43
#define KWCOLOR_NONE 0xFF000000u  // a colour field the parent left alone

#pragma pack(push, 1)
struct KWCTLATTR {
  WORD bitmap;
  WORD font;
  DWORD colour;
  WORD brush;
  WORD answered;
};
static_assert(sizeof(KWCTLATTR) == 12);

struct KWDLGITEM {
  WORD kind;  // 1 canvas, 2 static
  int16_t left, top, right, bottom;
  WORD mapped;
  DWORD style;
  WORD id;
  WORD text;
  WORD image;
  WORD brush;
  WORD font;
  DWORD colour;
  WORD tail;
  WORD next;
};
static_assert(sizeof(KWDLGITEM) == 34);
#pragma pack(pop)

// The record KPEXCLUDESIBRECT receives through EnumWindows-style lParam.
struct KWEXCLUDE {
  const RECT* canvasRect;  // screen coordinates
  HDC dc;
  HWND canvas;
};

PLXAPI BOOL KPACKCTLCOLOR(HWND ctl);
PLXAPI LRESULT KPBUTTONWNDFN(HWND, UINT, WPARAM, LPARAM);
PLXAPI LRESULT KPCANVASWNDFN(HWND, UINT, WPARAM, LPARAM);
PLXAPI LRESULT KPCHECKBOXWNDFN(HWND, UINT, WPARAM, LPARAM);
PLXAPI HWND KPCREATETOOLBAR(HINSTANCE instance, HWND owner, DWORD style, int x, int y, int cellWidth,
                            int cellHeight, int columns, int rows, int border, LPCSTR title);
PLXAPI LRESULT KPDLGPROC(HWND, UINT, WPARAM, LPARAM);
PLXAPI DWORD KPGETDEFAULT(int entry);
PLXAPI LRESULT KPMETERWNDFN(HWND, UINT, WPARAM, LPARAM);
PLXAPI LRESULT KPRADIOBUTTONWNDFN(HWND, UINT, WPARAM, LPARAM);
PLXAPI int KPREGISTERDEFAULTS(void);
PLXAPI void KPRELEASEDEFAULTS(void);
PLXAPI BOOL KPSETCTLBITMAP(HWND ctl, HBITMAP bitmap);
PLXAPI BOOL KPSETCTLBRUSH(HWND ctl, HBRUSH brush);
PLXAPI BOOL KPSETCTLFONT(HWND ctl, HFONT font, DWORD colour);
PLXAPI DWORD KPSETDEFAULT(int entry, DWORD value);
PLXAPI LRESULT KPSPINWNDFN(HWND, UINT, WPARAM, LPARAM);
PLXAPI LRESULT KPSTATICWNDFN(HWND, UINT, WPARAM, LPARAM);
PLXAPI LRESULT KPTOOLBARWNDFN(HWND, UINT, WPARAM, LPARAM);
PLXAPI int KPDIALOGBOX(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc);
PLXAPI int KPDIALOGBOXPARAM(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param);
PLXAPI HWND KPCREATEDIALOG(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc);
PLXAPI HWND KPCREATEDIALOGPARAM(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param);
PLXAPI int LIBMAIN(HINSTANCE instance, WORD dataSeg, WORD heapSize, LPSTR cmdLine);
PLXAPI BOOL KPEXCLUDESIBRECT(HWND hwnd, LPARAM record);
