// hostmacro: keyboard and mouse macros through the journal hooks (recording, playback at three
// speeds, short key sequences) and macro strings typed as journal events.
#pragma once

#include <windows.h>

#define KWM_PLAYBACKDONE 0x467
#define HOSTMACRO_MAX_EVENTS 6000
#define HOSTMACRO_MAX_STRING 511

// Playback speeds.
#define KWSPEED_SLOW 0
#define KWSPEED_NORMAL 1
#define KWSPEED_FAST 2

// Message-box texts of the string table.
#define IDS_MACRO_CAPTION 5001
#define IDS_MACRO_NOMEMORY 5311
#define IDS_MACRO_INVALID 5400
#define IDS_MACRO_PARAMS 5401
#define IDS_MACRO_KEYWORD 5402
#define IDS_MACRO_SHIFTEND 5403

#pragma pack(push, 1)
struct KB_EVENT {
  WORD message;
  BYTE vk;
  BYTE spare;
};
static_assert(sizeof(KB_EVENT) == 4);
#pragma pack(pop)

PLXAPI void SETUPRECORD(EVENTMSG* buffer, WORD* count, int mode);
PLXAPI void SETRECORDHOOK(void);
PLXAPI LRESULT RECORDHOOKPROC(int code, WPARAM wParam, LPARAM lParam);
PLXAPI void REMOVERECORDHOOK(void);
PLXAPI void SETUPPLAYBACK(HWND notify, HGLOBAL bufferHandle, EVENTMSG* buffer, int count, int speed, WORD* done);
PLXAPI void SETPLAYBACKHOOK(void);
PLXAPI LRESULT PLAYBACKHOOKPROC(int code, WPARAM wParam, LPARAM lParam);
PLXAPI void REMOVEPLAYBACKHOOK(void);
PLXAPI void SENDKEYS(const KB_EVENT* events, WORD count);
PLXAPI LRESULT SENDKEYSHOOK(int code, WPARAM wParam, LPARAM lParam);
// Answers 1 when the playback was started, 0 after an error (shown in a message box).
PLXAPI int APPSENDKEYS(UINT hwnd, LPCSTR macro, LPCSTR const* substitutions, int unused, WORD* done);
PLXAPI int LIBMAIN(HINSTANCE instance, WORD dataSeg, WORD heapSize, LPSTR cmdLine);
PLXAPI int WEP(int param);

// ---- Caption button and window switcher ----
#define KWCMD_WINDOWACTIVATED 0xCD44
#define KWCMD_SWITCHFIRST 0xCE00
#define KWSWITCH_MAX 32

PLXAPI void SETUPPINWHEEL(HWND host, WORD* unused1, int* restoreLock, LPCSTR hostFileTitle, WORD* unused2);
PLXAPI void SETPINWHEELHOOK(void);
PLXAPI LRESULT PINWHEELHOOKPROC(int code, WPARAM wParam, LPARAM lParam);
PLXAPI LRESULT PINWHEELSUBPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
PLXAPI void ENABLEPINWHEEL(int on);
PLXAPI void SELECTPINWHEELMENU(int watch, LPCSTR extensions);
PLXAPI void REMOVEPINWHEELHOOK(void);
// The switch menu as last built (for hosts that show it themselves).
PLXAPI HMENU PlxPinwheelMenu(void);

// ---- File-change watch ----
#define KWCMD_FILECHANGED 1143
#define KWRING_ENTRIES 4
#define KWRING_ENTRY 256
#define KWRING_PATH 128

PLXAPI HTASK SETUPFILECDR(HWND host, WORD* ringIndex, void* unused, BYTE* ring, LPCSTR pattern);
PLXAPI void ENABLEFILECDR(int on);
PLXAPI void SETFILECDRHOOK(void);
PLXAPI void REMOVEFILECDRHOOK(void);
PLXAPI DWORD FILECDRHOOKPROC(WORD code, LPCSTR path);
