// USER: windows, messages, timers, painting, input, controls, dialogs, menus, clipboard.
//
// Values are the Win16 ones and messages keep Win16 packing (see wintypes.h). Window procedures
// take pointer-sized wParam/lParam; window extra bytes that hold a pointer take 8 bytes
// (Get/SetWindowLongPtr).
#pragma once
#include "wintypes.h"

// ---- Callback types ------------------------------------------------------------------------
typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef BOOL (*DLGPROC)(HWND, UINT, WPARAM, LPARAM);
// Receives the window, WM_TIMER, the timer id and the tick count. SetTimer takes it as proc; with
// a null proc the timer arrives as a WM_TIMER message for the window procedure instead.
typedef void (*TIMERPROC)(HWND, UINT, UINT, DWORD);
// Answer nonzero to go on with the enumeration; 0 stops it. lParam is the value given to the Enum
// call, handed through unchanged.
typedef BOOL (*WNDENUMPROC)(HWND, LPARAM);
// The name can be an atom instead of a string pointer, because SetProp accepts MAKEINTATOM names;
// check for that before reading characters through it.
typedef BOOL (*PROPENUMPROC)(HWND, LPCSTR, HANDLE);
// A negative code means the hook must not process the event but only pass it to CallNextHookEx and
// answer what that answers.
typedef LRESULT (*HOOKPROC)(int, WPARAM, LPARAM);

// ---- Messages ------------------------------------------------------------------------------
#define WM_NULL 0x0000
// Arrives after WM_NCCREATE and before CreateWindow returns, with lParam pointing to a
// CREATESTRUCT. An answer of -1 destroys the window and makes the create call answer 0.
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETREDRAW 0x000B
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUERYENDSESSION 0x0011
#define WM_QUIT 0x0012
#define WM_QUERYOPEN 0x0013
#define WM_ERASEBKGND 0x0014
#define WM_SYSCOLORCHANGE 0x0015
#define WM_ENDSESSION 0x0016
#define WM_SHOWWINDOW 0x0018
#define WM_CTLCOLOR 0x0019
#define WM_WININICHANGE 0x001A
#define WM_DEVMODECHANGE 0x001B
#define WM_ACTIVATEAPP 0x001C
#define WM_FONTCHANGE 0x001D
#define WM_TIMECHANGE 0x001E
#define WM_CANCELMODE 0x001F
#define WM_SETCURSOR 0x0020
#define WM_MOUSEACTIVATE 0x0021
#define WM_CHILDACTIVATE 0x0022
#define WM_QUEUESYNC 0x0023
#define WM_GETMINMAXINFO 0x0024
#define WM_PAINTICON 0x0026
#define WM_ICONERASEBKGND 0x0027
#define WM_NEXTDLGCTL 0x0028
#define WM_SPOOLERSTATUS 0x002A
#define WM_DRAWITEM 0x002B
#define WM_MEASUREITEM 0x002C
#define WM_DELETEITEM 0x002D
#define WM_VKEYTOITEM 0x002E
#define WM_CHARTOITEM 0x002F
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_QUERYDRAGICON 0x0037
#define WM_COMPAREITEM 0x0039
#define WM_COMPACTING 0x0041
#define WM_WINDOWPOSCHANGING 0x0046
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_POWER 0x0048
#define WM_NCCREATE 0x0081
// The last message a window gets, after WM_DESTROY and after its children are gone, so per-window
// memory is freed here and not earlier.
#define WM_NCDESTROY 0x0082
#define WM_NCCALCSIZE 0x0083
#define WM_NCHITTEST 0x0084
#define WM_NCPAINT 0x0085
#define WM_NCACTIVATE 0x0086
#define WM_GETDLGCODE 0x0087
// The non-client mouse messages run in the same order as the client ones, 0x0160 lower:
// WM_NCLBUTTONDOWN 0x00A1 + 0x0160 = 0x0201, WM_LBUTTONDOWN. Their wParam is a hit-test code (HT*)
// and their point is in screen coordinates.
#define WM_NCMOUSEMOVE 0x00A0
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_NCLBUTTONUP 0x00A2
#define WM_NCLBUTTONDBLCLK 0x00A3
#define WM_NCRBUTTONDOWN 0x00A4
#define WM_NCRBUTTONUP 0x00A5
#define WM_NCRBUTTONDBLCLK 0x00A6
#define WM_NCMBUTTONDOWN 0x00A7
#define WM_NCMBUTTONUP 0x00A8
#define WM_NCMBUTTONDBLCLK 0x00A9
// First value of the keyboard range, equal to WM_KEYDOWN. Pass WM_KEYFIRST and WM_KEYLAST as the
// first and last of GetMessage or PeekMessage to filter for keyboard messages.
#define WM_KEYFIRST 0x0100
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_DEADCHAR 0x0103
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_SYSDEADCHAR 0x0107
// Upper end of the keyboard filter, one above WM_SYSDEADCHAR (0x0107), so an inclusive range check
// covers the key and character messages defined here.
#define WM_KEYLAST 0x0108
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_INITMENU 0x0116
#define WM_INITMENUPOPUP 0x0117
#define WM_SYSTIMER 0x0118
#define WM_MENUSELECT 0x011F
#define WM_MENUCHAR 0x0120
#define WM_ENTERIDLE 0x0121
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
// Equal to WM_MBUTTONDBLCLK. The range 0x0200 to 0x0209 covers client mouse messages only; the
// non-client ones at 0x00A0 need a filter of their own.
#define WM_MOUSELAST 0x0209
#define WM_PARENTNOTIFY 0x0210
#define WM_ENTERMENULOOP 0x0211
#define WM_EXITMENULOOP 0x0212
#define WM_MDICREATE 0x0220
#define WM_MDIDESTROY 0x0221
#define WM_MDIACTIVATE 0x0222
#define WM_MDIRESTORE 0x0223
#define WM_MDINEXT 0x0224
#define WM_MDIMAXIMIZE 0x0225
#define WM_MDITILE 0x0226
#define WM_MDICASCADE 0x0227
#define WM_MDIICONARRANGE 0x0228
#define WM_MDIGETACTIVE 0x0229
#define WM_MDISETMENU 0x0230
#define WM_DROPFILES 0x0233
#define WM_CUT 0x0300
#define WM_COPY 0x0301
#define WM_PASTE 0x0302
#define WM_CLEAR 0x0303
#define WM_UNDO 0x0304
// Part of delayed rendering: an owner that gave SetClipboardData a null handle is asked for the
// data here and calls SetClipboardData without opening the clipboard, since the reader already has
// it open.
#define WM_RENDERFORMAT 0x0305
#define WM_RENDERALLFORMATS 0x0306
#define WM_DESTROYCLIPBOARD 0x0307
#define WM_DRAWCLIPBOARD 0x0308
#define WM_PAINTCLIPBOARD 0x0309
#define WM_VSCROLLCLIPBOARD 0x030A
#define WM_SIZECLIPBOARD 0x030B
#define WM_ASKCBFORMATNAME 0x030C
#define WM_CHANGECBCHAIN 0x030D
#define WM_HSCROLLCLIPBOARD 0x030E
#define WM_QUERYNEWPALETTE 0x030F
#define WM_PALETTEISCHANGING 0x0310
#define WM_PALETTECHANGED 0x0311
// Base of the control messages below. Each control class counts from here, so the same number
// means different things: WM_USER + 1 is BM_SETCHECK to a button, EM_SETSEL to an edit and
// LB_ADDSTRING to a list box. Know the class of the window before sending one.
#define WM_USER 0x0400

// WM_ACTIVATE wParam
#define WA_INACTIVE 0
// Both active codes are nonzero, so testing wParam against WA_INACTIVE is enough unless it matters
// that a mouse click did the activating.
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2
// WM_MOUSEACTIVATE answers
#define MA_ACTIVATE 1
// Activates the window but discards the click, so the press that brings a window forward does not
// also act on what lies under it.
#define MA_ACTIVATEANDEAT 2
#define MA_NOACTIVATE 3
// WM_SIZE wParam
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2
#define SIZE_MAXSHOW 3
#define SIZE_MAXHIDE 4
// Same value as SIZE_RESTORED; a switch that has both names as case labels does not compile.
#define SIZENORMAL SIZE_RESTORED
#define SIZEICONIC SIZE_MINIMIZED
#define SIZEFULLSCREEN SIZE_MAXIMIZED
// WM_SHOWWINDOW lParam
#define SW_PARENTCLOSING 1
// These codes share the SW_ prefix with the ShowWindow commands but not their meaning:
// SW_OTHERZOOM and SW_SHOWMINIMIZED are both 2. An lParam of 0 means the message came from a
// ShowWindow call.
#define SW_OTHERZOOM 2
#define SW_PARENTOPENING 3
#define SW_OTHERUNZOOM 4
// Mouse key state in wParam
#define MK_LBUTTON 0x0001
// The key states are bits that add up: dragging with the left button and Shift held gives 0x0001 |
// 0x0004 = 0x0005. Test with a mask, not for equality.
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010
// WM_CTLCOLOR: wParam the DC, lParam MAKELONG(control, CTLCOLOR_*)
#define CTLCOLOR_MSGBOX 0
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6
// WM_SYSCOMMAND
#define SC_SIZE 0xF000
// The low four bits of a WM_SYSCOMMAND wParam are used by the system, so mask with 0xFFF0 before
// comparing: 0xF012 & 0xFFF0 = 0xF010, SC_MOVE. For the same reason, commands added to a system
// menu need ids with those bits clear.
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_NEXTWINDOW 0xF040
#define SC_PREVWINDOW 0xF050
#define SC_CLOSE 0xF060
#define SC_VSCROLL 0xF070
#define SC_HSCROLL 0xF080
#define SC_MOUSEMENU 0xF090
#define SC_KEYMENU 0xF100
#define SC_ARRANGE 0xF110
#define SC_RESTORE 0xF120
#define SC_TASKLIST 0xF130
#define SC_ICON SC_MINIMIZE
#define SC_ZOOM SC_MAXIMIZE
// WM_NCHITTEST answers
#define HTERROR (-2)
// Negative, so the hit-test answer must be kept signed. It passes the hit test on to the windows
// beneath that belong to the same task.
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTSYSMENU 3
#define HTGROWBOX 4
#define HTSIZE HTGROWBOX
#define HTMENU 5
#define HTHSCROLL 6
#define HTVSCROLL 7
#define HTMINBUTTON 8
#define HTREDUCE HTMINBUTTON
#define HTMAXBUTTON 9
#define HTZOOM HTMAXBUTTON
// The sizing edges and corners run from 10 to 17 without a gap, so HTLEFT to HTBOTTOMRIGHT can be
// tested as a range.
#define HTLEFT 10
#define HTRIGHT 11
#define HTTOP 12
#define HTTOPLEFT 13
#define HTTOPRIGHT 14
#define HTBOTTOM 15
#define HTBOTTOMLEFT 16
#define HTBOTTOMRIGHT 17
#define HTBORDER 18
// WM_GETDLGCODE answers
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
// Same bit as DLGC_WANTALLKEYS; the two names cannot be told apart in an answer.
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000
// WM_PARENTNOTIFY: wParam the event, lParam MAKELONG(child, id) (or the point for buttons)

// ---- Window styles -------------------------------------------------------------------------
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
// Excludes WS_POPUP. With this style the menu argument of CreateWindow is the child's control id,
// not a menu handle.
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
// Both WS_BORDER and WS_DLGFRAME: 0x00800000 | 0x00400000 = 0x00C00000. Test (style & WS_CAPTION)
// == WS_CAPTION, because a window with only a border also gives a nonzero result for the mask.
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
// Shares its bit with WS_MINIMIZEBOX, as WS_TABSTOP does with WS_MAXIMIZEBOX. On a control the
// bits steer dialog keyboard movement; on a window with a caption they are the caption buttons.
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
// Zero, like WS_OVERLAPPED, so no mask can test for it: an overlapped window is one with neither
// WS_POPUP nor WS_CHILD.
#define WS_TILED WS_OVERLAPPED
#define WS_ICONIC WS_MINIMIZE
#define WS_SIZEBOX WS_THICKFRAME
// Works out to 0x00CF0000: caption 0x00C00000, system menu 0x00080000, sizing frame 0x00040000,
// and the two boxes 0x00020000 and 0x00010000.
#define WS_OVERLAPPEDWINDOW (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
// Has WS_BORDER but not WS_DLGFRAME, so no caption; the system menu shows only once WS_CAPTION is
// added.
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)
#define WS_CHILDWINDOW WS_CHILD
#define WS_TILEDWINDOW WS_OVERLAPPEDWINDOW

// Extended styles are a separate set of bits with their own argument in CreateWindowEx and their
// own slot, GWL_EXSTYLE. Mixed into the ordinary style they would mean something else.
#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_NOPARENTNOTIFY 0x00000004L
// Setting this bit through SetWindowLong does not move the window; a living window becomes topmost
// by SetWindowPos with HWND_TOPMOST.
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_ACCEPTFILES 0x00000010L
#define WS_EX_TRANSPARENT 0x00000020L

#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_KEYCVTWINDOW 0x0004
// Without this class style the second press of a double click arrives as another plain button-down
// message.
#define CS_DBLCLKS 0x0008
// Each window keeps one DC for its life, so mapping modes and selected objects survive between
// GetDC calls instead of going back to defaults.
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_PARENTDC 0x0080
#define CS_NOKEYCVT 0x0100
#define CS_NOCLOSE 0x0200
#define CS_SAVEBITS 0x0800
#define CS_BYTEALIGNCLIENT 0x1000
#define CS_BYTEALIGNWINDOW 0x2000
#define CS_GLOBALCLASS 0x4000

// Win16's CW_USEDEFAULT is the 16-bit 0x8000.
#define CW_USEDEFAULT ((int)(int16_t)0x8000)

// ShowWindow
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
// Shows the window at its normal size and place without activating it; SW_SHOWNA also leaves
// activation alone but keeps the current state, minimized or maximized.
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9

// SetWindowPos
#define SWP_NOSIZE 0x0001
// The SWP_NO flags name what to leave alone, so 0 moves, sizes, reorders and activates. SWP_NOSIZE
// | SWP_NOZORDER (0x0005) moves the window, ignoring cx, cy and insertAfter, but still activates
// it.
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
// Makes the frame be worked out again with WM_NCCALCSIZE even when the size stays the same. Needed
// after changing frame styles with SetWindowLong, or the old frame stays in force.
#define SWP_FRAMECHANGED 0x0020
#define SWP_DRAWFRAME SWP_FRAMECHANGED
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOCOPYBITS 0x0100
#define SWP_NOOWNERZORDER 0x0200
#define SWP_NOREPOSITION SWP_NOOWNERZORDER
#define HWND_TOP ((HWND)0)
// This and the two topmost values are places in the Z order for insertAfter, not windows; do not
// pass them where a window is expected.
#define HWND_BOTTOM ((HWND)1)
// The 16-bit form of -1. Use the macro and not a cast -1, which is a different value wherever HWND
// is wider than 16 bits.
#define HWND_TOPMOST ((HWND)0xFFFF)
#define HWND_NOTOPMOST ((HWND)0xFFFE)
// Same value as HWND_TOP; the call decides the meaning. In MapWindowPoints it stands for the
// screen, in SetWindowPos for the top of the Z order.
#define HWND_DESKTOP ((HWND)0)

// GetWindow
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
// The owner of a top-level window, which is not the parent: a child window has a parent but no
// owner.
#define GW_OWNER 4
#define GW_CHILD 5

// Window and class words and longs
#define GWL_WNDPROC (-4)
// Negative indexes reach the window's built-in values. Indexes from 0 up are byte offsets into the
// extra bytes its class asked for in cbWndExtra.
#define GWW_HINSTANCE (-6)
#define GWW_HWNDPARENT (-8)
#define GWW_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWL_USERDATA (-21)  // the layer keeps a spare pointer-sized slot for any window

#define GCW_HBRBACKGROUND (-10)
#define GCW_HCURSOR (-12)
#define GCW_HICON (-14)
#define GCW_HMODULE (-16)
// Changing this affects windows created afterwards; existing windows keep the extra bytes they
// were made with.
#define GCW_CBWNDEXTRA (-18)
#define GCW_CBCLSEXTRA (-20)
#define GCL_WNDPROC (-24)
#define GCW_STYLE (-26)
#define GCW_ATOM (-32)

// Dialog window extra bytes: DWL_USER holds a pointer-sized value.
#define DWL_MSGRESULT 0
#define DWL_DLGPROC 4
#define DWL_USER 8
// A class whose procedure calls DefDlgProc must ask for at least this many bytes in cbWndExtra,
// since the dialog's own values sit there. Private extra bytes start at offset 30.
#define DLGWINDOWEXTRA 30

// ---- System metrics and colours ------------------------------------------------------------
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CYVTHUMB 9
#define SM_CXHTHUMB 10
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_CYKANJIWINDOW 18
#define SM_MOUSEPRESENT 19
#define SM_CYVSCROLL 20
#define SM_CXHSCROLL 21
#define SM_DEBUG 22
#define SM_SWAPBUTTON 23
#define SM_CXMIN 28
#define SM_CYMIN 29
#define SM_CXSIZE 30
#define SM_CYSIZE 31
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXMINTRACK 34
#define SM_CYMINTRACK 35
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_CXICONSPACING 38
#define SM_CYICONSPACING 39
#define SM_MENUDROPALIGNMENT 40
#define SM_PENWINDOWS 41
#define SM_DBCSENABLED 42
// The number of metrics, one above the last index SM_DBCSENABLED (42); not itself something to ask
// GetSystemMetrics for.
#define SM_CMETRICS 43

// Index 0 is a real colour. That is why a colour index used as a class background is stored plus
// one: COLOR_WINDOW + 1 = 6 cast to HBRUSH, while 0 means no brush.
#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
// The last valid index (20), not a count: a loop over the colours runs while i <= COLOR_ENDCOLORS.
#define COLOR_ENDCOLORS COLOR_BTNHIGHLIGHT

// ---- Standard controls ---------------------------------------------------------------------
// Buttons
#define BS_PUSHBUTTON 0x00L
// The button kind is a number in the low four bits, not a set of flags: BS_AUTORADIOBUTTON (9)
// contains the bits of BS_USERBUTTON (8) and BS_DEFPUSHBUTTON (1). Compare style & 0x0F with the
// kind; BS_LEFTTEXT is a true flag outside it.
#define BS_DEFPUSHBUTTON 0x01L
#define BS_CHECKBOX 0x02L
#define BS_AUTOCHECKBOX 0x03L
#define BS_RADIOBUTTON 0x04L
#define BS_3STATE 0x05L
#define BS_AUTO3STATE 0x06L
#define BS_GROUPBOX 0x07L
#define BS_USERBUTTON 0x08L
#define BS_AUTORADIOBUTTON 0x09L
#define BS_OWNERDRAW 0x0BL
#define BS_LEFTTEXT 0x20L
#define BM_GETCHECK (WM_USER + 0)
#define BM_SETCHECK (WM_USER + 1)
#define BM_GETSTATE (WM_USER + 2)
#define BM_SETSTATE (WM_USER + 3)
#define BM_SETSTYLE (WM_USER + 4)
#define BM_CLICK (WM_USER + 99)  // the layer's: presses and releases the button (as a click)
// Zero, which is also the high word of lParam for a WM_COMMAND from a menu. The control's handle
// in the low word, zero for a menu, tells the two apart.
#define BN_CLICKED 0
#define BN_PAINT 1
#define BN_HILITE 2
#define BN_UNHILITE 3
#define BN_DISABLE 4
#define BN_DOUBLECLICKED 5
#define BST_UNCHECKED 0
#define BST_CHECKED 1
#define BST_INDETERMINATE 2
// A flag in the BM_GETSTATE answer, like BST_FOCUS. The check state takes the low two bits, so a
// checked button with the focus answers 1 | 8 = 9, and 9 & 3 gives BST_CHECKED.
#define BST_PUSHED 4
#define BST_FOCUS 8

// Statics
#define SS_LEFT 0x00L
// The kind of static is also a number, so SS_RIGHTs value is not a flag to combine with SS_CENTER;
// only SS_NOPREFIX is added on top, as in SS_RIGHT | SS_NOPREFIX = 0x82.
#define SS_CENTER 0x01L
#define SS_RIGHT 0x02L
#define SS_ICON 0x03L
#define SS_BLACKRECT 0x04L
#define SS_GRAYRECT 0x05L
#define SS_WHITERECT 0x06L
#define SS_BLACKFRAME 0x07L
#define SS_GRAYFRAME 0x08L
#define SS_WHITEFRAME 0x09L
#define SS_USERITEM 0x0AL
#define SS_SIMPLE 0x0BL
#define SS_LEFTNOWORDWRAP 0x0CL
// Shows an ampersand as it is instead of underlining the next character. Wanted for file names and
// other text from outside the program.
#define SS_NOPREFIX 0x80L
#define STM_SETICON (WM_USER + 0)
#define STM_GETICON (WM_USER + 1)

// Edits
#define ES_LEFT 0x0000L
#define ES_CENTER 0x0001L
#define ES_RIGHT 0x0002L
#define ES_MULTILINE 0x0004L
#define ES_UPPERCASE 0x0008L
#define ES_LOWERCASE 0x0010L
#define ES_PASSWORD 0x0020L
#define ES_AUTOVSCROLL 0x0040L
#define ES_AUTOHSCROLL 0x0080L
#define ES_NOHIDESEL 0x0100L
#define ES_OEMCONVERT 0x0400L
#define ES_READONLY 0x0800L
#define ES_WANTRETURN 0x1000L
// Packs both ends into the answer: the start in the low word and the position after the last
// selected character in the high word. Three characters selected from position 2 answer
// 0x00050002.
#define EM_GETSEL (WM_USER + 0)
#define EM_SETSEL (WM_USER + 1)
#define EM_GETRECT (WM_USER + 2)
#define EM_SETRECT (WM_USER + 3)
#define EM_SETRECTNP (WM_USER + 4)
#define EM_SCROLL (WM_USER + 5)
#define EM_LINESCROLL (WM_USER + 6)
#define EM_GETMODIFY (WM_USER + 8)
#define EM_SETMODIFY (WM_USER + 9)
#define EM_GETLINECOUNT (WM_USER + 10)
#define EM_LINEINDEX (WM_USER + 11)
#define EM_SETHANDLE (WM_USER + 12)
#define EM_GETHANDLE (WM_USER + 13)
#define EM_GETTHUMB (WM_USER + 14)
#define EM_LINELENGTH (WM_USER + 17)
#define EM_REPLACESEL (WM_USER + 18)
// The first word of the caller's buffer must hold its size before the call, and the copied line
// gets no terminating null; use the answered length to end it.
#define EM_GETLINE (WM_USER + 20)
// Limits what the user can type; text set by the program can be longer.
#define EM_LIMITTEXT (WM_USER + 21)
#define EM_CANUNDO (WM_USER + 22)
#define EM_UNDO (WM_USER + 23)
#define EM_FMTLINES (WM_USER + 24)
#define EM_LINEFROMCHAR (WM_USER + 25)
#define EM_SETTABSTOPS (WM_USER + 27)
#define EM_SETPASSWORDCHAR (WM_USER + 28)
#define EM_EMPTYUNDOBUFFER (WM_USER + 29)
#define EM_GETFIRSTVISIBLELINE (WM_USER + 30)
#define EM_SETREADONLY (WM_USER + 31)
#define EM_GETPASSWORDCHAR (WM_USER + 34)
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
// Sent after the changed text has been drawn, while EN_UPDATE comes before the drawing. Setting
// the control's text from the handler raises the notification again, so guard against recursion.
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define EN_ERRSPACE 0x0500
#define EN_MAXTEXT 0x0501
#define EN_HSCROLL 0x0601
#define EN_VSCROLL 0x0602

// List boxes
#define LBS_NOTIFY 0x0001L
#define LBS_SORT 0x0002L
#define LBS_NOREDRAW 0x0004L
#define LBS_MULTIPLESEL 0x0008L
#define LBS_OWNERDRAWFIXED 0x0010L
#define LBS_OWNERDRAWVARIABLE 0x0020L
// An owner-drawn list without this style keeps no text: the pointer given to LB_ADDSTRING is
// stored as the item's data and must stay valid as long as the item. With LBS_SORT such a list
// asks its owner for the order through WM_COMPAREITEM.
#define LBS_HASSTRINGS 0x0040L
#define LBS_USETABSTOPS 0x0080L
#define LBS_NOINTEGRALHEIGHT 0x0100L
#define LBS_MULTICOLUMN 0x0200L
#define LBS_WANTKEYBOARDINPUT 0x0400L
#define LBS_EXTENDEDSEL 0x0800L
#define LBS_DISABLENOSCROLL 0x1000L
// Carries window styles along with list box ones: 0x0001 | 0x0002 | 0x00200000 | 0x00800000 =
// 0x00A00003.
#define LBS_STANDARD (LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER)
// Answers the index where the item landed, which in an LBS_SORT list need not be the end. Use that
// index for LB_SETITEMDATA. LB_INSERTSTRING puts the item where told and does not sort.
#define LB_ADDSTRING (WM_USER + 1)
#define LB_INSERTSTRING (WM_USER + 2)
#define LB_DELETESTRING (WM_USER + 3)
#define LB_RESETCONTENT (WM_USER + 5)
#define LB_SETSEL (WM_USER + 6)
// For single-selection lists; an index of -1 clears the selection. The owner gets no LBN_SELCHANGE
// for it, so update dependent controls yourself.
#define LB_SETCURSEL (WM_USER + 7)
#define LB_GETSEL (WM_USER + 8)
#define LB_GETCURSEL (WM_USER + 9)
#define LB_GETTEXT (WM_USER + 10)
#define LB_GETTEXTLEN (WM_USER + 11)
#define LB_GETCOUNT (WM_USER + 12)
#define LB_SELECTSTRING (WM_USER + 13)
#define LB_DIR (WM_USER + 14)
#define LB_GETTOPINDEX (WM_USER + 15)
#define LB_FINDSTRING (WM_USER + 16)
#define LB_GETSELCOUNT (WM_USER + 17)
#define LB_GETSELITEMS (WM_USER + 18)
#define LB_SETTABSTOPS (WM_USER + 19)
#define LB_GETHORIZONTALEXTENT (WM_USER + 20)
#define LB_SETHORIZONTALEXTENT (WM_USER + 21)
#define LB_SETCOLUMNWIDTH (WM_USER + 22)
#define LB_SETTOPINDEX (WM_USER + 24)
#define LB_GETITEMRECT (WM_USER + 25)
#define LB_GETITEMDATA (WM_USER + 26)
#define LB_SETITEMDATA (WM_USER + 27)
#define LB_SELITEMRANGE (WM_USER + 28)
#define LB_SETCARETINDEX (WM_USER + 31)
#define LB_GETCARETINDEX (WM_USER + 32)
#define LB_SETITEMHEIGHT (WM_USER + 33)
#define LB_GETITEMHEIGHT (WM_USER + 34)
#define LB_FINDSTRINGEXACT (WM_USER + 35)
#define LB_OKAY 0
// Index 0 is a valid item, so test the answer against LB_ERR as a signed value and not for zero.
#define LB_ERR (-1)
#define LB_ERRSPACE (-2)
// Travels in the high word of a WM_COMMAND lParam, where -2 reads as 0xFFFE; convert that word to
// a signed 16-bit value before comparing. The combo box counterpart CBN_ERRSPACE is -1, not -2.
#define LBN_ERRSPACE (-2)
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2
#define LBN_SELCANCEL 3
#define LBN_SETFOCUS 4
#define LBN_KILLFOCUS 5

// Combo boxes
#define CBS_SIMPLE 0x0001L
#define CBS_DROPDOWN 0x0002L
// The combo kinds are the numbers 1 to 3, so this one contains the bits of both others. Compare
// style & 3 with the kind.
#define CBS_DROPDOWNLIST 0x0003L
#define CBS_OWNERDRAWFIXED 0x0010L
#define CBS_OWNERDRAWVARIABLE 0x0020L
#define CBS_AUTOHSCROLL 0x0040L
#define CBS_OEMCONVERT 0x0080L
#define CBS_SORT 0x0100L
#define CBS_HASSTRINGS 0x0200L
#define CBS_NOINTEGRALHEIGHT 0x0400L
#define CBS_DISABLENOSCROLL 0x0800L
#define CB_GETEDITSEL (WM_USER + 0)
#define CB_LIMITTEXT (WM_USER + 1)
#define CB_SETEDITSEL (WM_USER + 2)
// The combo numbers do not line up with the list box ones: WM_USER + 3 adds a string here but is
// LB_DELETESTRING to a list box, and LB_ADDSTRING sent to a combo box is CB_LIMITTEXT.
#define CB_ADDSTRING (WM_USER + 3)
#define CB_DELETESTRING (WM_USER + 4)
#define CB_DIR (WM_USER + 5)
#define CB_GETCOUNT (WM_USER + 6)
#define CB_GETCURSEL (WM_USER + 7)
#define CB_GETLBTEXT (WM_USER + 8)
#define CB_GETLBTEXTLEN (WM_USER + 9)
#define CB_INSERTSTRING (WM_USER + 10)
#define CB_RESETCONTENT (WM_USER + 11)
#define CB_FINDSTRING (WM_USER + 12)
#define CB_SELECTSTRING (WM_USER + 13)
#define CB_SETCURSEL (WM_USER + 14)
#define CB_SHOWDROPDOWN (WM_USER + 15)
#define CB_GETITEMDATA (WM_USER + 16)
#define CB_SETITEMDATA (WM_USER + 17)
#define CB_GETDROPPEDCONTROLRECT (WM_USER + 18)
#define CB_SETITEMHEIGHT (WM_USER + 19)
#define CB_GETITEMHEIGHT (WM_USER + 20)
#define CB_SETEXTENDEDUI (WM_USER + 21)
#define CB_GETEXTENDEDUI (WM_USER + 22)
#define CB_GETDROPPEDSTATE (WM_USER + 23)
#define CB_FINDSTRINGEXACT (WM_USER + 24)
#define CB_OKAY 0
#define CB_ERR (-1)
#define CB_ERRSPACE (-2)
#define CBN_ERRSPACE (-1)
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_EDITCHANGE 5
#define CBN_EDITUPDATE 6
// Sent before the list becomes visible, so its handler can still fill the list.
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8
#define CBN_SELENDOK 9
#define CBN_SELENDCANCEL 10

// Scroll bars
#define SBS_HORZ 0x0000L
#define SBS_VERT 0x0001L
// Shares its bit with SBS_LEFTALIGN; whether it means top or left depends on SBS_VERT. The bottom
// and right styles pair up in the same way.
#define SBS_TOPALIGN 0x0002L
#define SBS_LEFTALIGN 0x0002L
#define SBS_BOTTOMALIGN 0x0004L
#define SBS_RIGHTALIGN 0x0004L
#define SBS_SIZEBOXTOPLEFTALIGN 0x0002L
#define SBS_SIZEBOXBOTTOMRIGHTALIGN 0x0004L
#define SBS_SIZEBOX 0x0008L
#define SB_HORZ 0
#define SB_VERT 1
// With this value the hwnd of the scroll calls is the scroll bar control itself; with SB_HORZ and
// SB_VERT it is the window that owns the bar.
#define SB_CTL 2
#define SB_BOTH 3
#define SB_LINEUP 0
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#define SB_PAGEUP 2
#define SB_PAGELEFT 2
#define SB_PAGEDOWN 3
#define SB_PAGERIGHT 3
#define SB_THUMBPOSITION 4
// Sent repeatedly while the thumb is dragged, with SB_THUMBPOSITION at the release. Win16 packing
// puts the position in the low word of lParam, so it has 16 bits. The bar does not keep the new
// place by itself: the handler must call SetScrollPos or the thumb goes back.
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_LEFT 6
#define SB_BOTTOM 7
#define SB_RIGHT 7
#define SB_ENDSCROLL 8
#define SBM_SETPOS (WM_USER + 0)
#define SBM_GETPOS (WM_USER + 1)
#define SBM_SETRANGE (WM_USER + 2)
#define SBM_GETRANGE (WM_USER + 3)
#define SBM_ENABLE_ARROWS (WM_USER + 4)
#define ESB_ENABLE_BOTH 0x0000
#define ESB_DISABLE_BOTH 0x0003

// Owner draw
#define ODT_MENU 1
#define ODT_LISTBOX 2
#define ODT_COMBOBOX 3
#define ODT_BUTTON 4
#define ODA_DRAWENTIRE 0x0001
// Says why the item is to be redrawn, as bits, while the ODS_ values say how it should look
// afterwards. A handler that redraws the whole item from itemState can ignore the action.
#define ODA_SELECT 0x0002
#define ODA_FOCUS 0x0004
#define ODS_SELECTED 0x0001
#define ODS_GRAYED 0x0002
#define ODS_DISABLED 0x0004
#define ODS_CHECKED 0x0008
#define ODS_FOCUS 0x0010

// Dialogs
#define DS_ABSALIGN 0x01L
#define DS_SYSMODAL 0x02L
#define DS_LOCALEDIT 0x20L
// Tells that the dialog template carries a point size and font name after its caption. Code that
// reads or builds a template must keep the bit and those fields together, or the items that follow
// are read from the wrong offset.
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_NOIDLEMSG 0x100L
#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
// Marks a real answer to DM_GETDEFID: it fills the high word, with the default button's id in the
// low word. For IDOK the answer is 0x534B0001.
#define DC_HASDEFID 0x534B

#define IDOK 1
// Also the id Escape sends to a dialog, even if it has no such button, so handle it in dialog
// procedures regardless.
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

// Message boxes
#define MB_OK 0x0000
#define MB_OKCANCEL 0x0001
#define MB_ABORTRETRYIGNORE 0x0002
#define MB_YESNOCANCEL 0x0003
#define MB_YESNO 0x0004
#define MB_RETRYCANCEL 0x0005
// A message box style holds several small numbers, each with its mask. 0x0124 splits into type
// 0x0004 (MB_YESNO), icon 0x0020 (MB_ICONQUESTION) and default button 0x0100 (MB_DEFBUTTON2), here
// the No button.
#define MB_TYPEMASK 0x000F
#define MB_ICONHAND 0x0010
#define MB_ICONQUESTION 0x0020
// Contains the bits of both MB_ICONHAND and MB_ICONQUESTION, so take the icon out with MB_ICONMASK
// and compare; a single-bit test mistakes one icon for another.
#define MB_ICONEXCLAMATION 0x0030
#define MB_ICONASTERISK 0x0040
#define MB_ICONMASK 0x00F0
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_ICONSTOP MB_ICONHAND
#define MB_DEFBUTTON1 0x0000
#define MB_DEFBUTTON2 0x0100
#define MB_DEFBUTTON3 0x0200
#define MB_DEFMASK 0x0F00
#define MB_APPLMODAL 0x0000
#define MB_SYSTEMMODAL 0x1000
#define MB_TASKMODAL 0x2000
#define MB_MODEMASK 0x3000
#define MB_NOFOCUS 0x8000
#define MB_MISCMASK 0xC000

// Menus
#define MF_INSERT 0x0000
// The change, append and delete bits are meant for ChangeMenu. Elsewhere the same bits are item
// flags: 0x0080 is MF_HILITE, 0x0100 MF_OWNERDRAW and 0x0200 MF_USECHECKBITMAPS.
#define MF_CHANGE 0x0080
#define MF_APPEND 0x0100
#define MF_DELETE 0x0200
#define MF_REMOVE 0x1000
#define MF_BYCOMMAND 0x0000
// Makes the item argument a zero-based position instead of a command id. Leaving it out means
// MF_BYCOMMAND, as that is 0, so a forgotten flag searches for an id equal to the position.
#define MF_BYPOSITION 0x0400
#define MF_SEPARATOR 0x0800
// Zero, like MF_UNCHECKED, MF_STRING and MF_UNHILITE: it is the lack of the opposite flags. Test
// for an enabled item by checking that MF_GRAYED and MF_DISABLED are both clear.
#define MF_ENABLED 0x0000
#define MF_GRAYED 0x0001
#define MF_DISABLED 0x0002
#define MF_UNCHECKED 0x0000
#define MF_CHECKED 0x0008
#define MF_USECHECKBITMAPS 0x0200
#define MF_STRING 0x0000
#define MF_BITMAP 0x0004
#define MF_OWNERDRAW 0x0100
#define MF_POPUP 0x0010
#define MF_MENUBARBREAK 0x0020
#define MF_MENUBREAK 0x0040
#define MF_UNHILITE 0x0000
#define MF_HILITE 0x0080
#define MF_SYSMENU 0x2000
#define MF_HELP 0x4000
#define MF_MOUSESELECT 0x8000
// Marks the last item of a menu level in a menu template; a reader of templates relies on it to
// know where the level ends.
#define MF_END 0x0080
#define TPM_LEFTBUTTON 0x0000
#define TPM_RIGHTBUTTON 0x0002
#define TPM_LEFTALIGN 0x0000
#define TPM_CENTERALIGN 0x0004
#define TPM_RIGHTALIGN 0x0008

// Clipboard formats
#define CF_TEXT 1
#define CF_BITMAP 2
// The handle is global memory holding a METAFILEPICT record, which in turn names the metafile; it
// is not a metafile handle itself.
#define CF_METAFILEPICT 3
#define CF_SYLK 4
#define CF_DIF 5
#define CF_TIFF 6
#define CF_OEMTEXT 7
#define CF_DIB 8
#define CF_PALETTE 9
#define CF_PENDATA 10
#define CF_RIFF 11
#define CF_WAVE 12
// The clipboard owner draws this format in the viewer's window, which sends it WM_PAINTCLIPBOARD,
// WM_SIZECLIPBOARD and the two clipboard scroll messages.
#define CF_OWNERDISPLAY 0x0080
#define CF_DSPTEXT 0x0081
#define CF_DSPBITMAP 0x0082
#define CF_DSPMETAFILEPICT 0x0083
// Handles of formats in this range are not freed when the clipboard is emptied; their owner frees
// them on WM_DESTROYCLIPBOARD. Those in the CF_GDIOBJ range are deleted as GDI objects.
#define CF_PRIVATEFIRST 0x0200
#define CF_PRIVATELAST 0x02FF
#define CF_GDIOBJFIRST 0x0300
#define CF_GDIOBJLAST 0x03FF

// Hooks
#define WH_MSGFILTER (-1)
// The hook ids start at -1 with WH_MSGFILTER, so a table indexed by id needs an offset of one.
#define WH_JOURNALRECORD 0
#define WH_JOURNALPLAYBACK 1
#define WH_KEYBOARD 2
#define WH_GETMESSAGE 3
#define WH_CALLWNDPROC 4
#define WH_CBT 5
#define WH_SYSMSGFILTER 6
#define WH_MOUSE 7
#define WH_HARDWARE 8
#define WH_DEBUG 9
#define WH_SHELL 10
#define HC_ACTION 0
// Asks a journal playback hook for its current event; the answer is how long to wait before it is
// due. It can be asked again for the same event, so the hook moves on only at HC_SKIP.
#define HC_GETNEXT 1
#define HC_SKIP 2
// The message was looked at with PM_NOREMOVE and stays queued, so the hook can see it again. Count
// or act on it only for HC_ACTION.
#define HC_NOREMOVE 3
#define HC_NOREM HC_NOREMOVE
#define HC_SYSMODALON 4
#define HC_SYSMODALOFF 5
#define HCBT_MOVESIZE 0
#define HCBT_MINMAX 1
#define HCBT_QS 2
// lParam points to a CBT_CREATEWND. A nonzero answer stops the window from being created, and the
// create call then answers 0.
#define HCBT_CREATEWND 3
#define HCBT_DESTROYWND 4
#define HCBT_ACTIVATE 5
#define HCBT_CLICKSKIPPED 6
#define HCBT_KEYSKIPPED 7
#define HCBT_SYSCOMMAND 8
#define HCBT_SETFOCUS 9
#define MSGF_DIALOGBOX 0
#define MSGF_MESSAGEBOX 1
#define MSGF_MENU 2
#define MSGF_MOVE 3
#define MSGF_SIZE 4
#define MSGF_SCROLLBAR 5
#define MSGF_NEXTWINDOW 6

// PeekMessage
#define PM_NOREMOVE 0x0000
// Takes the message off the queue. WM_PAINT is the exception: it keeps coming until the update
// region is validated.
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

// RedrawWindow is not Win16; the layer offers InvalidateRect/UpdateWindow only.

// Help
#define HELP_CONTEXT 0x0001
#define HELP_QUIT 0x0002
#define HELP_INDEX 0x0003
#define HELP_CONTENTS 0x0003
#define HELP_HELPONHELP 0x0004
#define HELP_SETINDEX 0x0005
#define HELP_SETCONTENTS 0x0005
#define HELP_CONTEXTPOPUP 0x0008
#define HELP_FORCEFILE 0x0009
#define HELP_KEY 0x0101
#define HELP_COMMAND 0x0102
#define HELP_PARTIALKEY 0x0105
#define HELP_MULTIKEY 0x0201
#define HELP_SETWINPOS 0x0203

// Cursors and icons (ids)
#define IDC_ARROW MAKEINTRESOURCE(32512)
// Resource ids dressed as string pointers: pass them to LoadCursor with a null instance and do not
// read through them.
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_UPARROW MAKEINTRESOURCE(32516)
#define IDC_SIZE MAKEINTRESOURCE(32640)
#define IDC_ICON MAKEINTRESOURCE(32641)
#define IDC_SIZENWSE MAKEINTRESOURCE(32642)
#define IDC_SIZENESW MAKEINTRESOURCE(32643)
#define IDC_SIZEWE MAKEINTRESOURCE(32644)
#define IDC_SIZENS MAKEINTRESOURCE(32645)
// Same number as IDC_ARROW; LoadIcon or LoadCursor decides which kind of object it names.
#define IDI_APPLICATION MAKEINTRESOURCE(32512)
#define IDI_HAND MAKEINTRESOURCE(32513)
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCE(32515)
#define IDI_ASTERISK MAKEINTRESOURCE(32516)

// ---- Records -------------------------------------------------------------------------------
struct WNDCLASS {
  // CS_ flags, not the WS_ styles of a window.
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  // Extra bytes for each window of the class, reached by indexes from 0. Count 8 for each pointer
  // kept there.
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  // A brush handle, or a COLOR_ index plus one. With 0 the window must paint its own background on
  // WM_ERASEBKGND.
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
};
typedef WNDCLASS* LPWNDCLASS;

// The arguments of CreateWindowEx as WM_NCCREATE and WM_CREATE see them, in reverse order: cy and
// cx come before y and x. Set or read members by name, since a positional initializer in argument
// order would swap them.
struct CREATESTRUCT {
  // The param argument of the create call, the usual way to hand a new window its object. For an
  // MDI child it points to the MDICREATESTRUCT instead.
  void* lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
};
typedef CREATESTRUCT* LPCREATESTRUCT;

struct MSG {
  // Zero for messages from PostAppMessage. DispatchMessage has no window to give those to, so the
  // message loop must handle them itself.
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  // Cursor position in screen coordinates when the message was posted, not when it is read.
  POINT pt;
};
typedef MSG* LPMSG;

struct PAINTSTRUCT {
  HDC hdc;
  // Nonzero when the background still needs erasing, because WM_ERASEBKGND was not handled and the
  // class has no brush; the painter then clears rcPaint itself.
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[16];
};
typedef PAINTSTRUCT* LPPAINTSTRUCT;

// Filled in by the owner of an owner-drawn control or menu in answer to WM_MEASUREITEM. For
// fixed-height lists and combo boxes the message comes while the control is being created, before
// WM_INITDIALOG, so it cannot rely on what that sets up.
struct MEASUREITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemWidth;
  UINT itemHeight;
  uintptr_t itemData;
};
typedef MEASUREITEMSTRUCT* LPMEASUREITEMSTRUCT;

struct DRAWITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  // -1 for an empty list box or combo box that only needs its focus drawn. The member is unsigned,
  // so compare with (UINT)-1; a test for below zero never succeeds.
  UINT itemID;
  UINT itemAction;
  UINT itemState;
  HWND hwndItem;
  // Belongs to the control: put back the objects and modes selected into it before returning.
  HDC hDC;
  RECT rcItem;
  uintptr_t itemData;
};
typedef DRAWITEMSTRUCT* LPDRAWITEMSTRUCT;

// The owner answers -1, 0 or 1 as item 1 sorts before, with or after item 2. The items are known
// by their data, and one of them may not be in the list yet.
struct COMPAREITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  HWND hwndItem;
  UINT itemID1;
  uintptr_t itemData1;
  UINT itemID2;
  uintptr_t itemData2;
};
typedef COMPAREITEMSTRUCT* LPCOMPAREITEMSTRUCT;

struct DELETEITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  HWND hwndItem;
  uintptr_t itemData;
};
typedef DELETEITEMSTRUCT* LPDELETEITEMSTRUCT;

struct MINMAXINFO {
  POINT ptReserved;
  POINT ptMaxSize;
  POINT ptMaxPosition;
  POINT ptMinTrackSize;
  POINT ptMaxTrackSize;
};

// WM_WINDOWPOSCHANGING lets the receiver alter these values before they take effect; by
// WM_WINDOWPOSCHANGED they are a report. Members ruled out by a SWP_NO bit in flags carry no
// request.
struct WINDOWPOS {
  HWND hwnd;
  HWND hwndInsertAfter;
  int x;
  int y;
  int cx;
  int cy;
  UINT flags;
};
typedef WINDOWPOS* LPWINDOWPOS;

struct NCCALCSIZE_PARAMS {
  // On entry to WM_NCCALCSIZE with wParam nonzero: the proposed window rectangle, the old window
  // rectangle and the old client rectangle. On return the first must hold the new client
  // rectangle.
  RECT rgrc[3];
  WINDOWPOS* lppos;
};

struct MDICREATESTRUCT {
  LPCSTR szClass;
  LPCSTR szTitle;
  HINSTANCE hOwner;
  int x;
  int y;
  int cx;
  int cy;
  LONG style;
  LPARAM lParam;
};
typedef MDICREATESTRUCT* LPMDICREATESTRUCT;

struct CLIENTCREATESTRUCT {
  HMENU hWindowMenu;
  // The first MDI child gets this id and later ones count up from it, so keep the range above it
  // free of the frame's own command ids.
  UINT idFirstChild;
};

// Journal event: the Win16 10-byte record (hooks record and replay it as it stands).
#pragma pack(push, 1)
struct EVENTMSG {
  WORD message;
  // For a key event the low byte is the virtual key; for a mouse event this is x and paramH is y,
  // in screen coordinates.
  WORD paramL;
  WORD paramH;
  DWORD time;
};
#pragma pack(pop)
// 2 + 2 + 2 + 4 = 10. Without the packing the DWORD would be aligned to offset 8 and the record
// would grow to 12 bytes, so recordings would no longer match the layout.
static_assert(sizeof(EVENTMSG) == 10);
typedef EVENTMSG* LPEVENTMSG;

struct CBT_CREATEWND {
  CREATESTRUCT* lpcs;
  HWND hwndInsertAfter;
};
struct CBTACTIVATESTRUCT {
  BOOL fMouse;
  HWND hWndActive;
};
struct MOUSEHOOKSTRUCT {
  POINT pt;
  HWND hwnd;
  UINT wHitTestCode;
  DWORD dwExtraInfo;
};

// ---- Classes and windows -------------------------------------------------------------------
PLXAPI ATOM RegisterClass(const WNDCLASS* wc);
// Fails while a window of the class still exists, so destroy the windows first.
PLXAPI BOOL UnregisterClass(LPCSTR className, HINSTANCE instance);
PLXAPI BOOL GetClassInfo(HINSTANCE instance, LPCSTR className, WNDCLASS* out);
PLXAPI int GetClassName(HWND hwnd, LPSTR out, int size);
PLXAPI WORD GetClassWord(HWND hwnd, int index);
PLXAPI WORD SetClassWord(HWND hwnd, int index, WORD value);
PLXAPI LONG GetClassLong(HWND hwnd, int index);
PLXAPI LONG SetClassLong(HWND hwnd, int index, LONG value);

PLXAPI HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int cx, int cy,
                         HWND parent, HMENU menu, HINSTANCE instance, void* param);
// The window procedure runs before this returns, so code reached from WM_CREATE cannot use a
// variable the caller assigns the result to. A 0 answer means no window was made, also when
// WM_NCCREATE or WM_CREATE refused it.
PLXAPI HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                           int cx, int cy, HWND parent, HMENU menu, HINSTANCE instance, void* param);
PLXAPI BOOL DestroyWindow(HWND hwnd);
PLXAPI BOOL IsWindow(HWND hwnd);
PLXAPI BOOL IsChild(HWND parent, HWND hwnd);
// For a pop-up window this answers the owner. Use GetWindow with GW_OWNER when the two must be
// told apart.
PLXAPI HWND GetParent(HWND hwnd);
PLXAPI HWND SetParent(HWND hwnd, HWND newParent);
PLXAPI HWND GetWindow(HWND hwnd, UINT cmd);
PLXAPI HWND GetTopWindow(HWND hwnd);
PLXAPI HWND GetNextWindow(HWND hwnd, UINT cmd);
PLXAPI HWND GetDesktopWindow(void);
PLXAPI BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam);
PLXAPI BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam);
PLXAPI BOOL EnumTaskWindows(HTASK task, WNDENUMPROC proc, LPARAM lParam);
PLXAPI HTASK GetWindowTask(HWND hwnd);
PLXAPI HWND FindWindow(LPCSTR className, LPCSTR windowName);

PLXAPI WORD GetWindowWord(HWND hwnd, int index);
PLXAPI WORD SetWindowWord(HWND hwnd, int index, WORD value);
PLXAPI LONG GetWindowLong(HWND hwnd, int index);
PLXAPI LONG SetWindowLong(HWND hwnd, int index, LONG value);
// GWL_WNDPROC and pointer-sized extra bytes: only through these.
PLXAPI intptr_t GetWindowLongPtr(HWND hwnd, int index);
// Answers the former value. When subclassing, keep it: the new procedure passes unhandled messages
// to it through CallWindowProc, and it is what gets put back at the end.
PLXAPI intptr_t SetWindowLongPtr(HWND hwnd, int index, intptr_t value);
PLXAPI intptr_t GetClassLongPtr(HWND hwnd, int index);
PLXAPI intptr_t SetClassLongPtr(HWND hwnd, int index, intptr_t value);
PLXAPI LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

PLXAPI BOOL SetWindowText(HWND hwnd, LPCSTR text);
// size counts the terminating null while the answer does not: a buffer of 16 receives at most 15
// characters.
PLXAPI int GetWindowText(HWND hwnd, LPSTR out, int size);
PLXAPI int GetWindowTextLength(HWND hwnd);

PLXAPI BOOL MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL repaint);
PLXAPI BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
PLXAPI BOOL BringWindowToTop(HWND hwnd);
PLXAPI BOOL ShowWindow(HWND hwnd, int cmd);
PLXAPI BOOL IsWindowVisible(HWND hwnd);
PLXAPI BOOL IsIconic(HWND hwnd);
PLXAPI BOOL IsZoomed(HWND hwnd);
// Left and top are 0, so right and bottom are the width and height. GetWindowRect answers screen
// coordinates instead.
PLXAPI void GetClientRect(HWND hwnd, RECT* rc);
PLXAPI void GetWindowRect(HWND hwnd, RECT* rc);
PLXAPI void ClientToScreen(HWND hwnd, POINT* pt);
PLXAPI void ScreenToClient(HWND hwnd, POINT* pt);
PLXAPI void MapWindowPoints(HWND from, HWND to, POINT* pts, UINT count);
PLXAPI HWND WindowFromPoint(POINT pt);
PLXAPI HWND ChildWindowFromPoint(HWND parent, POINT pt);
// Turns a wanted client rectangle into the window rectangle to ask for. It leaves out scroll bars
// and a menu that wraps onto a second row.
PLXAPI void AdjustWindowRect(RECT* rc, DWORD style, BOOL menu);
PLXAPI void AdjustWindowRectEx(RECT* rc, DWORD style, BOOL menu, DWORD exStyle);
PLXAPI int GetSystemMetrics(int index);
PLXAPI COLORREF GetSysColor(int index);
PLXAPI void SetSysColors(int count, const int* indexes, const COLORREF* colors);
PLXAPI BOOL EnableWindow(HWND hwnd, BOOL enable);  // answers whether it was disabled
PLXAPI BOOL IsWindowEnabled(HWND hwnd);

PLXAPI BOOL SetProp(HWND hwnd, LPCSTR name, HANDLE data);  // name: a string or MAKEINTATOM
PLXAPI HANDLE GetProp(HWND hwnd, LPCSTR name);
// Answers the handle, which stays the caller's to free. Remove properties by WM_DESTROY, while the
// window still exists.
PLXAPI HANDLE RemoveProp(HWND hwnd, LPCSTR name);
PLXAPI int EnumProps(HWND hwnd, PROPENUMPROC proc);

// Rectangles (SetRect, IntersectRect, PtInRect ...) are declared in gdi.h.

// MDI
PLXAPI LRESULT DefFrameProc(HWND hwnd, HWND client, UINT msg, WPARAM wParam, LPARAM lParam);
// Takes the place of DefWindowProc in an MDI child. Messages such as WM_SIZE, WM_MENUCHAR and
// WM_SYSCOMMAND must reach it even when the child handles them, or the client loses track of the
// child.
PLXAPI LRESULT DefMDIChildProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
PLXAPI BOOL TranslateMDISysAccel(HWND client, MSG* msg);

// ---- Messages and the queue ----------------------------------------------------------------
PLXAPI LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Returns before the message is handled, so a pointer in lParam must not refer to the caller's
// locals; SendMessage waits for the answer.
PLXAPI BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
PLXAPI BOOL PostAppMessage(HTASK task, UINT msg, WPARAM wParam, LPARAM lParam);
PLXAPI void PostQuitMessage(int exitCode);
// Answers 0 for WM_QUIT, which ends the usual loop. With first and last both 0 nothing is filtered
// out.
PLXAPI BOOL GetMessage(MSG* msg, HWND hwnd, UINT first, UINT last);
PLXAPI BOOL PeekMessage(MSG* msg, HWND hwnd, UINT first, UINT last, UINT flags);
PLXAPI void WaitMessage(void);
// Posts the WM_CHAR that belongs to a key message and leaves msg itself unchanged. Call it before
// DispatchMessage, or edit controls receive no characters.
PLXAPI BOOL TranslateMessage(const MSG* msg);
PLXAPI LRESULT DispatchMessage(const MSG* msg);
PLXAPI LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
PLXAPI BOOL InSendMessage(void);
PLXAPI DWORD GetMessagePos(void);
PLXAPI LONG GetMessageTime(void);
PLXAPI BOOL GetInputState(void);
PLXAPI DWORD GetQueueStatus(UINT flags);
PLXAPI BOOL CallMsgFilter(MSG* msg, int code);
PLXAPI UINT RegisterWindowMessage(LPCSTR name);
// A nonzero answer means the key became a command, so skip TranslateMessage and DispatchMessage
// for it; otherwise the key acts twice.
PLXAPI int TranslateAccelerator(HWND hwnd, HACCEL accel, MSG* msg);

// With a null hwnd the given id is ignored, and the answer is the id to pass to KillTimer. With a
// window, reusing an id replaces that timer.
PLXAPI UINT SetTimer(HWND hwnd, UINT id, UINT elapse, TIMERPROC proc);
PLXAPI BOOL KillTimer(HWND hwnd, UINT id);

// ---- Painting ------------------------------------------------------------------------------
PLXAPI HDC GetDC(HWND hwnd);
PLXAPI HDC GetWindowDC(HWND hwnd);
// Must match each GetDC or GetWindowDC. A DC from BeginPaint goes back through EndPaint instead.
PLXAPI int ReleaseDC(HWND hwnd, HDC hdc);
PLXAPI HWND WindowFromDC(HDC hdc);
// Validates the update region, which is what ends the WM_PAINT. A handler that neither calls this
// nor passes the message to DefWindowProc gets it again at once, and a pump that waits for no
// pending paint never comes to rest.
PLXAPI HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
PLXAPI void EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
PLXAPI void InvalidateRect(HWND hwnd, const RECT* rc, BOOL erase);
PLXAPI void ValidateRect(HWND hwnd, const RECT* rc);
PLXAPI void InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase);
PLXAPI void ValidateRgn(HWND hwnd, HRGN rgn);
// Sends WM_PAINT straight to the window procedure, past the queue, and does nothing when the
// update region is empty.
PLXAPI void UpdateWindow(HWND hwnd);
// Ask before BeginPaint, which empties the region and leaves nothing to report.
PLXAPI BOOL GetUpdateRect(HWND hwnd, RECT* rc, BOOL erase);
PLXAPI int GetUpdateRgn(HWND hwnd, HRGN rgn, BOOL erase);
PLXAPI int ExcludeUpdateRgn(HDC hdc, HWND hwnd);
PLXAPI void ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip);
PLXAPI BOOL LockWindowUpdate(HWND hwnd);

// ---- Scroll bars ---------------------------------------------------------------------------
PLXAPI int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
PLXAPI int GetScrollPos(HWND hwnd, int bar);
// Equal minimum and maximum hide a window's scroll bar.
PLXAPI void SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw);
PLXAPI void GetScrollRange(HWND hwnd, int bar, LPINT minPos, LPINT maxPos);
PLXAPI void ShowScrollBar(HWND hwnd, int bar, BOOL show);
PLXAPI BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows);

// ---- Input ---------------------------------------------------------------------------------
PLXAPI HWND SetFocus(HWND hwnd);
PLXAPI HWND GetFocus(void);
PLXAPI HWND SetActiveWindow(HWND hwnd);
PLXAPI HWND GetActiveWindow(void);
PLXAPI void SwitchToThisWindow(HWND hwnd, BOOL restore);
PLXAPI HWND GetLastActivePopup(HWND hwnd);
// Pair with ReleaseCapture on each way out of a drag. Until then mouse messages go to this window
// wherever the cursor is.
PLXAPI HWND SetCapture(HWND hwnd);
PLXAPI void ReleaseCapture(void);
PLXAPI HWND GetCapture(void);
// The key's state as of the last message read from the queue, right for judging that message;
// GetAsyncKeyState answers the state at the moment of the call.
PLXAPI int GetKeyState(int vk);
PLXAPI int GetAsyncKeyState(int vk);
PLXAPI void GetKeyboardState(BYTE* state);
PLXAPI void SetKeyboardState(BYTE* state);
PLXAPI void GetCursorPos(POINT* pt);
PLXAPI void SetCursorPos(int x, int y);
PLXAPI HCURSOR SetCursor(HCURSOR cursor);
PLXAPI HCURSOR GetCursor(void);
// Changes a counter, and the cursor shows while that is 0 or more. Two hides need two shows.
PLXAPI int ShowCursor(BOOL show);
PLXAPI void ClipCursor(const RECT* rc);
PLXAPI HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);
PLXAPI HICON LoadIcon(HINSTANCE instance, LPCSTR name);
// A bitmap resource (a packed DIB) as a device bitmap; 0 when absent or malformed.
PLXAPI HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name);
PLXAPI BOOL DestroyCursor(HCURSOR cursor);
PLXAPI BOOL DestroyIcon(HICON icon);
// There is one caret for the whole system, so create it on WM_SETFOCUS and destroy it on
// WM_KILLFOCUS. It starts hidden until ShowCaret.
PLXAPI void CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height);
PLXAPI void DestroyCaret(void);
PLXAPI void ShowCaret(HWND hwnd);
PLXAPI void HideCaret(HWND hwnd);
PLXAPI void SetCaretPos(int x, int y);
PLXAPI void GetCaretPos(POINT* pt);
PLXAPI void SetCaretBlinkTime(UINT ms);
PLXAPI UINT GetCaretBlinkTime(void);
PLXAPI UINT GetDoubleClickTime(void);
PLXAPI void SetDoubleClickTime(UINT ms);
PLXAPI void MessageBeep(UINT type);

PLXAPI HHOOK SetWindowsHookEx(int id, HOOKPROC proc, HINSTANCE instance, HTASK task);
PLXAPI BOOL UnhookWindowsHookEx(HHOOK hook);
PLXAPI LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);
// The Windows 3.0 forms: SetWindowsHook answers the procedure installed before (to pass to
// DefHookProc), UnhookWindowsHook removes by procedure.
PLXAPI HOOKPROC SetWindowsHook(int id, HOOKPROC proc);
PLXAPI BOOL UnhookWindowsHook(int id, HOOKPROC proc);
PLXAPI LRESULT DefHookProc(int code, WPARAM wParam, LPARAM lParam, HOOKPROC* next);

// ---- Dialogs -------------------------------------------------------------------------------
PLXAPI int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc);
// Runs its own message loop and returns the result given to EndDialog, or -1 when the dialog could
// not be made. param arrives as the lParam of WM_INITDIALOG.
PLXAPI int DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param);
PLXAPI int DialogBoxIndirect(HINSTANCE instance, HGLOBAL dlgTemplate, HWND owner, DLGPROC proc);
PLXAPI int DialogBoxIndirectParam(HINSTANCE instance, HGLOBAL dlgTemplate, HWND owner, DLGPROC proc,
                                  LPARAM param);
// Returns at once with a modeless dialog: the program's message loop must offer it messages
// through IsDialogMessage, and it is ended with DestroyWindow, not EndDialog.
PLXAPI HWND CreateDialog(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc);
PLXAPI HWND CreateDialogParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param);
// Takes a pointer to the template, where DialogBoxIndirect takes a global memory handle.
PLXAPI HWND CreateDialogIndirect(HINSTANCE instance, const void* dlgTemplate, HWND owner, DLGPROC proc);
PLXAPI HWND CreateDialogIndirectParam(HINSTANCE instance, const void* dlgTemplate, HWND owner, DLGPROC proc,
                                      LPARAM param);
// The same as the Indirect forms, from a template in memory with its size (bounds-checked).
PLXAPI int PlxDialogBoxFromMemory(HINSTANCE instance, const void* dlgTemplate, DWORD size, HWND owner,
                                  DLGPROC proc, LPARAM param);
// Only marks the dialog as finished; it goes away after the dialog procedure returns, so code
// after this call still runs with a living window.
PLXAPI void EndDialog(HWND hDlg, int result);
// Nonzero means the message was already handled, so do not translate or dispatch it again.
PLXAPI BOOL IsDialogMessage(HWND hDlg, MSG* msg);
PLXAPI LRESULT DefDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
PLXAPI HWND GetDlgItem(HWND hDlg, int id);
PLXAPI int GetDlgCtrlID(HWND hwnd);
PLXAPI UINT GetDlgItemText(HWND hDlg, int id, LPSTR out, int size);
PLXAPI void SetDlgItemText(HWND hDlg, int id, LPCSTR text);
// A result of 0 is ambiguous: translated tells a typed 0 from text that is no number.
PLXAPI UINT GetDlgItemInt(HWND hDlg, int id, BOOL* translated, BOOL isSigned);
PLXAPI void SetDlgItemInt(HWND hDlg, int id, UINT value, BOOL isSigned);
PLXAPI void CheckDlgButton(HWND hDlg, int id, UINT check);
PLXAPI UINT IsDlgButtonChecked(HWND hDlg, int id);
PLXAPI void CheckRadioButton(HWND hDlg, int first, int last, int check);
PLXAPI LRESULT SendDlgItemMessage(HWND hDlg, int id, UINT msg, WPARAM wParam, LPARAM lParam);
PLXAPI HWND GetNextDlgGroupItem(HWND hDlg, HWND ctl, BOOL previous);
PLXAPI HWND GetNextDlgTabItem(HWND hDlg, HWND ctl, BOOL previous);
PLXAPI void MapDialogRect(HWND hDlg, RECT* rc);
// Width in the low word and height in the high word. A dialog unit is a quarter of the width and
// an eighth of the height: with a base of 8 by 16, 40 by 14 units are 40 * 8 / 4 = 80 by 14 * 16 /
// 8 = 28 pixels. It describes the system font; use MapDialogRect for a dialog with its own.
PLXAPI DWORD GetDialogBaseUnits(void);

// ---- Menus ---------------------------------------------------------------------------------
PLXAPI HMENU CreateMenu(void);
PLXAPI HMENU CreatePopupMenu(void);
// Destroys the pop-ups inside it too. A menu attached to a window goes with that window, so
// destroy only menus that are not attached.
PLXAPI BOOL DestroyMenu(HMENU menu);
PLXAPI BOOL IsMenu(HMENU menu);
// newItem is a command id, or a pop-up HMENU with MF_POPUP; item is text (MF_STRING), a bitmap
// handle (MF_BITMAP) or item data (MF_OWNERDRAW).
PLXAPI BOOL AppendMenu(HMENU menu, UINT flags, UINT newItem, LPCSTR item);
PLXAPI BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT newItem, LPCSTR item);
PLXAPI BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT newItem, LPCSTR item);
PLXAPI BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
// Detaches a pop-up without destroying it, so its handle can be used again; DeleteMenu destroys
// the pop-up as well.
PLXAPI BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
PLXAPI BOOL ChangeMenu(HMENU menu, UINT cmd, LPCSTR item, UINT insert, UINT flags);
PLXAPI BOOL CheckMenuItem(HMENU menu, UINT item, UINT flags);   // answers the former check state
PLXAPI BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags);  // answers the former state
PLXAPI BOOL HiliteMenuItem(HWND hwnd, HMENU menu, UINT item, UINT flags);
PLXAPI HMENU GetSubMenu(HMENU menu, int position);
PLXAPI int GetMenuItemCount(HMENU menu);
PLXAPI UINT GetMenuItemID(HMENU menu, int position);
PLXAPI UINT GetMenuState(HMENU menu, UINT item, UINT flags);
PLXAPI int GetMenuString(HMENU menu, UINT item, LPSTR out, int size, UINT flags);
PLXAPI BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rc);
// Leaves the former menu alive; whoever replaces it must keep it or destroy it.
PLXAPI BOOL SetMenu(HWND hwnd, HMENU menu);
PLXAPI HMENU GetMenu(HWND hwnd);
PLXAPI HMENU GetSystemMenu(HWND hwnd, BOOL revert);
PLXAPI void DrawMenuBar(HWND hwnd);
PLXAPI HMENU LoadMenu(HINSTANCE instance, LPCSTR name);
PLXAPI HMENU LoadMenuIndirect(const void* menuTemplate);
PLXAPI HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name);
PLXAPI BOOL DestroyAcceleratorTable(HACCEL accel);

// ---- Clipboard -----------------------------------------------------------------------------
PLXAPI BOOL OpenClipboard(HWND hwnd);
PLXAPI BOOL CloseClipboard(void);
// Frees the old contents and makes the window that opened the clipboard its owner. Call it between
// OpenClipboard and the first SetClipboardData.
PLXAPI BOOL EmptyClipboard(void);
// On success the clipboard owns the handle, so the caller must no longer free or change it.
PLXAPI HANDLE SetClipboardData(UINT format, HANDLE data);
// The handle still belongs to the clipboard: copy the data out before CloseClipboard and do not
// free it.
PLXAPI HANDLE GetClipboardData(UINT format);
// Start with 0 and pass each answer back in for the next format; 0 marks the end.
PLXAPI UINT EnumClipboardFormats(UINT format);
PLXAPI UINT RegisterClipboardFormat(LPCSTR name);
PLXAPI int GetClipboardFormatName(UINT format, LPSTR out, int size);
PLXAPI BOOL IsClipboardFormatAvailable(UINT format);
PLXAPI int CountClipboardFormats(void);
PLXAPI HWND GetClipboardOwner(void);
PLXAPI HWND GetOpenClipboardWindow(void);
// Answers the first listed format that is present, 0 for an empty clipboard, and -1 when there is
// data but in none of the listed formats.
PLXAPI int GetPriorityClipboardFormat(UINT* formats, int count);

// ---- Message boxes and help ----------------------------------------------------------------
PLXAPI int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style);
PLXAPI BOOL WinHelp(HWND hwnd, LPCSTR helpFile, UINT command, DWORD data);
PLXAPI BOOL FlashWindow(HWND hwnd, BOOL invert);

// ---- Headless automation (the layer's own) -------------------------------------------------
// Dispatches posted, input and paint messages until none is pending; answers how many. It does
// not move the clock (PlxClockAdvance does); messages for a dialog go through IsDialogMessage.
PLXAPI int PlxPumpUntilIdle(void);
// GetMessage with nothing pending waits for the next timer (on the virtual clock it moves the
// clock there); with no timer and no journal playback nothing can ever arrive, and it answers
// WM_QUIT rather than wait forever.
// Headless (default): a modal dialog with nothing left to do is cancelled as Escape would
// (WM_COMMAND IDCANCEL to its procedure, then EndDialog(IDCANCEL) if it stays).
PLXAPI void PlxSetHeadless(BOOL on);
PLXAPI BOOL PlxIsHeadless(void);

// Keyboard input as a host delivers it: a key press or release by virtual key.
PLXAPI void PlxInjectKey(UINT vk, BOOL down);
// Types text: each character becomes the key presses (with Shift) that produce it.
PLXAPI void PlxInjectText(LPCSTR text);
// Mouse input in screen coordinates: message is WM_MOUSEMOVE or a client button message
// (WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN ...); the layer hit-tests, routes to the
// capture window, turns a second click into a double click (CS_DBLCLKS) and makes NC messages.
PLXAPI void PlxInjectMouse(UINT message, int x, int y);

// Called after WM_INITDIALOG of every dialog, with the dialog and its template name (a string
// or MAKEINTRESOURCE(id); null for a template in memory). It may set controls and press
// buttons. Answers the hook it replaces.
typedef void (*PLXDIALOGHOOK)(HWND hDlg, LPCSTR templateName);
// Keep the answer and set it again when done, so that a hook installed for one stretch of work
// does not displace an earlier one for good.
PLXAPI PLXDIALOGHOOK PlxSetDialogHook(PLXDIALOGHOOK hook);
// Answers a message box (IDOK, IDYES ...); 0 lets the box answer its default button.
typedef int (*PLXMESSAGEBOXHOOK)(HWND owner, LPCSTR text, LPCSTR caption, UINT style);
PLXAPI PLXMESSAGEBOXHOOK PlxSetMessageBoxHook(PLXMESSAGEBOXHOOK hook);
// Sees every WinHelp call; answers what WinHelp answers.
typedef BOOL (*PLXHELPHOOK)(HWND hwnd, LPCSTR helpFile, UINT command, DWORD data);
PLXAPI PLXHELPHOOK PlxSetHelpHook(PLXHELPHOOK hook);
// Answers TrackPopupMenu headless: the command id to send as WM_COMMAND, 0 for none.
typedef UINT (*PLXMENUHOOK)(HMENU menu, UINT flags, int x, int y, HWND owner);
PLXAPI PLXMENUHOOK PlxSetMenuHook(PLXMENUHOOK hook);

// What the automation saw: every modal dialog, message box and help call, in order.
#define PLXREC_DIALOG 1
#define PLXREC_MESSAGEBOX 2
#define PLXREC_HELP 3
#define PLXREC_MENU 4
// One record shape serves the different kinds, so look at kind first: style is a message box style
// in one record and a help command in another. Text is held in arrays inside the record, so a copy
// does not depend on the caller's strings.
struct PLXAUTORECORD {
  int kind;            // PLXREC_*
  WORD templateId;     // dialogs: the template id, 0 when named or in memory
  char name[128];      // dialogs: the template name; help: the help file
  char text[512];      // message boxes: the text
  char caption[128];   // message boxes and dialogs: the caption
  UINT style;          // message boxes: the style; help: the command
  DWORD data;          // help: the data
  int result;          // the answer (dialogs: the EndDialog result)
  BOOL answeredByHook;
};
PLXAPI int PlxGetAutomationRecordCount(void);
// Copies the record into the caller's out; check the answer before reading it.
PLXAPI BOOL PlxGetAutomationRecord(int index, PLXAUTORECORD* out);
PLXAPI void PlxClearAutomationRecord(void);
