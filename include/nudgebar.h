// nudgebar: the two-arrow control ("nudgebar" window class), its messages, notifications and
// the dialog-editor records it fills.
#pragma once

#include <windows.h>

// Styles (low bits of the window style).
#define NBS_VERTICAL 0x0001
#define NBS_HORIZONTAL 0x0002
#define NBS_NOPEGSCROLL 0x0004
#define NBS_TEXTHASRANGE 0x0008
#define NBS_INVERTRANGE 0x0010

// Messages; results are 32-bit values (-1 for a refused change).
#define NBM_HWNDASSOCIATESET 1025
#define NBM_HWNDASSOCIATEGET 1026
#define NBM_DWRANGESET 1027
#define NBM_DWRANGEGET 1028
#define NBM_WCURRENTPOSSET 1029
#define NBM_WCURRENTPOSGET 1030
#define NBM_FNOPEGSCROLLSET 1031
#define NBM_FNOPEGSCROLLGET 1032
#define NBM_FINVERTRANGESET 1033
#define NBM_FINVERTRANGEGET 1034
#define NBM_CRCOLORSET 1035
#define NBM_CRCOLORGET 1036

// Notifications: WM_COMMAND, wParam the control's id, lParam MAKELONG(control, code).
#define NBN_ASSOCIATEGAIN 1
#define NBN_ASSOCIATELOSS 2
#define NBN_RANGECHANGE 3

// Colour indexes of NBM_CRCOLORSET/GET.
#define NBCOLOR_FACE 0
#define NBCOLOR_ARROW 1
#define NBCOLOR_SHADOW 2
#define NBCOLOR_HIGHLIGHT 3
#define NBCOLOR_FRAME 4
#define NBCOLOR_COUNT 5

// The dialog editor's custom-control records (Win16 layouts).
#pragma pack(push, 1)
typedef struct {
  WORD wType;
  WORD wWidth;
  WORD wHeight;
  DWORD dwStyle;
  char szDescr[22];
} CTLTYPE;
static_assert(sizeof(CTLTYPE) == 32);

typedef struct {
  WORD wVersion;
  WORD wCtlTypes;
  char szClass[20];
  char szTitle[94];
  CTLTYPE Type[12];
} CTLINFO;
static_assert(sizeof(CTLINFO) == 502);

typedef struct {
  WORD wX;
  WORD wY;
  WORD wCx;
  WORD wCy;
  WORD wId;
  DWORD dwStyle;
  char szClass[20];
  char szTitle[94];
} CTLSTYLE;
static_assert(sizeof(CTLSTYLE) == 128);
#pragma pack(pop)

// The editor's routines: a symbol or number to MAKELONG(ok, id); an id to its text.
typedef DWORD (*LPFNSTRTOID)(LPSTR text);
typedef WORD (*LPFNIDTOSTR)(WORD id, LPSTR out, WORD size);

#ifdef __cplusplus
extern "C" {
#endif

PLXAPI HGLOBAL HCTLINFO(void);
PLXAPI BOOL FSHOWCTLSTYLEDLG(HWND owner, HGLOBAL style, LPFNSTRTOID strToId, LPFNIDTOSTR idToStr);
PLXAPI WORD WTRANSLATECTLFLAGS(DWORD style, LPSTR buffer, int16_t size);
PLXAPI LRESULT TICKARROWWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
PLXAPI BOOL FCTLSTYLEDLGPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);

PLXAPI LONG NBHWNDASSOCIATESET(HWND control, HWND associate);
PLXAPI LONG NBHWNDASSOCIATEGET(HWND control);
PLXAPI LONG NBDWRANGESET(HWND control, WORD minimum, WORD maximum);
PLXAPI LONG NBDWRANGEGET(HWND control);
PLXAPI LONG NBWCURRENTPOSSET(HWND control, WORD position);
PLXAPI LONG NBWCURRENTPOSGET(HWND control);
PLXAPI LONG NBFNOPEGSCROLLSET(HWND control, BOOL on);
PLXAPI LONG NBFNOPEGSCROLLGET(HWND control);
PLXAPI LONG NBFINVERTRANGESET(HWND control, BOOL on);
PLXAPI LONG NBFINVERTRANGEGET(HWND control);
PLXAPI LONG NBCRCOLORSET(HWND control, WORD index, COLORREF colour);
PLXAPI LONG NBCRCOLORGET(HWND control, WORD index);

#ifdef __cplusplus
}
#endif
