// Printing: the view's print jobs, prints into a host's context, and the printer selection.
#pragma once

#include <windows.h>

#include <viewwin.h>

struct PLXVIEWSTATE;

// The print dialog's record: the view, whether the host gave a context (and printer names with
// it), the radio choice, and whether the options or the printer were changed from it.
struct VwPrintDialogRec {
  PLXVIEWSTATE* vs;
  bool hostDC;
  bool hostNames;
  WORD selection;
  bool changed;
};

// print.cpp: the requests, each answering what the host is answered.
LRESULT VwPrint(PLXVIEWSTATE* vs, LPARAM lParam);
LRESULT VwPrintEx(PLXVIEWSTATE* vs, const PLXVWPRINTREQ* req);
LRESULT VwPrintToDC(PLXVIEWSTATE* vs, WPARAM wParam, PLXVWPRINTTODCREQ* req);
LRESULT VwPrintPage(PLXVIEWSTATE* vs, WPARAM wParam, PLXPRINTINFO* info);
bool VwPrintRunning();

// printers.cpp. Modes of the printer selection.
#define VWSEL_DIALOG 0x01
#define VWSEL_NEEDDEFAULT 0x02
#define VWSEL_READONLY 0x04
#define VWSEL_SETUP 0x08
// Driver, device and port (128-byte buffers): 1 chosen or read, 2 cancelled, -1 failed.
int VwSelectPrinter(HWND owner, char* driver, char* device, char* port, WORD mode);
// The view's printer from the selection dialog: its information context is made before the old
// one goes, and the old printer stays when it cannot be made. 1 when changed.
int VwChoosePrinter(PLXVIEWSTATE* vs, HWND owner);
// The default printer of WIN.INI's [windows] "device": false when a name is missing or too long.
bool VwReadDefaultPrinter(char* driver, char* device, char* port);
// PLXVW_PRINTSETUP.
LRESULT VwPrintSetup(PLXVIEWSTATE* vs);

PLXAPI BOOL PLXVWPRINTABORTPROC(HDC dc, int error);
PLXAPI BOOL PLXVWPRINTDLGPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
PLXAPI BOOL PLXVWPRINTSETUPDLGPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
PLXAPI BOOL SELPRINTERDLGPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
