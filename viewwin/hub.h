// Reader access (filterhub), bound by name from the viewer's directory when the library starts.
// Every call answers as the library would when reader access is missing: no reader lists, and
// opens that fail as a reader library that would not load.
#pragma once

#include <windows.h>

#include <filterblock.h>

#define LVFAERR_NOMEMORY 1
#define LVFAERR_NOREADER 2
#define LVFAERR_LOADFAILED 3
#define LVFAERR_OPENFAILED 4

void VwHubLoad(LPCSTR viewerDir);
void VwHubUnload();
int VwLvIdInit(HLOCAL chainFile);
// 1 and the name, or 0 and "Invalid File Id".
int VwLvIdGetName(int16_t id, char* buffer /* 26 bytes */);
HGLOBAL VwLvFaOpen(HFILE file, LPCSTR path, int16_t id, int16_t* status, int16_t* error);
void VwLvFaClose(HGLOBAL filter);
void VwLvFaSetReopen(HGLOBAL filter, const OFSTRUCT* of);
void VwLvFaSetSleepAndWake(HGLOBAL filter, PLXFILTERSLEEPPROC sleep, PLXFILTERWAKEPROC wake);
// The reader information dialog; FALSE when reader access cannot show it.
BOOL VwLvIdViewInfoDlg();
