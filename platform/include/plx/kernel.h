// KERNEL: memory, atoms, files, directory search, profiles, modules, resources, strings, clock, tasks.
#pragma once

#include <cstdarg>
#include "wintypes.h"

// Longest path the layer hands out or accepts in a fixed buffer (OFSTRUCT, temp names, finds).
#define PLX_MAXPATH 1024

// ---- Global and local memory -------------------------------------------------------------
#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_NOCOMPACT 0x0010
#define GMEM_NODISCARD 0x0020
#define GMEM_ZEROINIT 0x0040
#define GMEM_MODIFY 0x0080
#define GMEM_DISCARDABLE 0x0100
#define GMEM_NOT_BANKED 0x1000
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE 0x2000
#define GMEM_NOTIFY 0x4000
#define GMEM_LOWER GMEM_NOT_BANKED
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
// GlobalFlags answer
#define GMEM_DISCARDED 0x4000
#define GMEM_LOCKCOUNT 0x00FF

#define LMEM_FIXED 0x0000
#define LMEM_MOVEABLE 0x0002
#define LMEM_NOCOMPACT 0x0010
#define LMEM_NODISCARD 0x0020
#define LMEM_ZEROINIT 0x0040
#define LMEM_MODIFY 0x0080
#define LMEM_DISCARDABLE 0x0F00
#define LHND (LMEM_MOVEABLE | LMEM_ZEROINIT)
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
#define LMEM_DISCARDED 0x4000
#define LMEM_LOCKCOUNT 0x00FF

PLXAPI HGLOBAL GlobalAlloc(UINT flags, DWORD bytes);
// Growth keeps the data and zero-fills the new bytes with GMEM_ZEROINIT (given now or when the
// block was allocated); shrinking keeps the block in place. There are no selectors:
// a block that grows may land at a new address even while locked, so lock again after growing.
// With bytes 0 and GMEM_MOVEABLE an unlocked moveable block is discarded (GMEM_DISCARDED).
PLXAPI HGLOBAL GlobalReAlloc(HGLOBAL h, DWORD bytes, UINT flags);
PLXAPI void* GlobalLock(HGLOBAL h);
PLXAPI BOOL GlobalUnlock(HGLOBAL h);               // TRUE while still locked
PLXAPI DWORD GlobalSize(HGLOBAL h);
PLXAPI UINT GlobalFlags(HGLOBAL h);
PLXAPI HGLOBAL GlobalFree(HGLOBAL h);            // 0 on success, h on failure
PLXAPI DWORD GlobalHandle(UINT selector);          // Win16 form: low word is the handle
PLXAPI HGLOBAL PlxGlobalHandleFromPtr(const void* p);  // the block whose locked data starts at p
PLXAPI DWORD GlobalCompact(DWORD minFree);
PLXAPI DWORD GetFreeSpace(UINT flags);
PLXAPI void* GlobalWire(HGLOBAL h);
PLXAPI BOOL GlobalUnWire(HGLOBAL h);
#define GlobalDiscard(h) GlobalReAlloc((h), 0L, GMEM_MOVEABLE)
#define GlobalPtrHandle(lp) PlxGlobalHandleFromPtr(lp)
#define GlobalAllocPtr(flags, cb) GlobalLock(GlobalAlloc((flags), (cb)))
#define GlobalFreePtr(lp) (GlobalUnlock(PlxGlobalHandleFromPtr(lp)), GlobalFree(PlxGlobalHandleFromPtr(lp)))

PLXAPI HLOCAL LocalAlloc(UINT flags, UINT bytes);
PLXAPI HLOCAL LocalReAlloc(HLOCAL h, UINT bytes, UINT flags);
PLXAPI void* LocalLock(HLOCAL h);
PLXAPI BOOL LocalUnlock(HLOCAL h);
PLXAPI UINT LocalSize(HLOCAL h);
PLXAPI UINT LocalFlags(HLOCAL h);
PLXAPI HLOCAL LocalFree(HLOCAL h);
PLXAPI HLOCAL LocalHandle(const void* p);
PLXAPI UINT LocalCompact(UINT minFree);
PLXAPI BOOL LocalInit(UINT segment, UINT start, UINT end);

// Debug setting: GlobalReAlloc/LocalReAlloc really move an unlocked moveable block, so stale
// pointers kept across an unlock show up in tests. Also set by PLX_MOVEMEM=1 in the environment.
PLXAPI void PlxSetMoveOnRealloc(BOOL on);

PLXAPI void hmemcpy(void* dst, const void* src, LONG bytes);

// ---- Atoms --------------------------------------------------------------------------------
// Global atoms: case-insensitive strings, reference counted, values from 0xC000.
PLXAPI ATOM GlobalAddAtom(LPCSTR name);
PLXAPI ATOM GlobalFindAtom(LPCSTR name);
PLXAPI ATOM GlobalDeleteAtom(ATOM atom);           // 0 on success
PLXAPI UINT GlobalGetAtomName(ATOM atom, LPSTR buffer, int size);
PLXAPI ATOM AddAtom(LPCSTR name);
PLXAPI ATOM FindAtom(LPCSTR name);
PLXAPI ATOM DeleteAtom(ATOM atom);
PLXAPI UINT GetAtomName(ATOM atom, LPSTR buffer, int size);
PLXAPI BOOL InitAtomTable(int size);

// ---- Files --------------------------------------------------------------------------------
#define HFILE_ERROR ((HFILE)-1)
#define READ 0
#define WRITE 1
#define READ_WRITE 2

#define OF_READ 0x0000
#define OF_WRITE 0x0001
#define OF_READWRITE 0x0002
#define OF_SHARE_COMPAT 0x0000
#define OF_SHARE_EXCLUSIVE 0x0010
#define OF_SHARE_DENY_WRITE 0x0020
#define OF_SHARE_DENY_READ 0x0030
#define OF_SHARE_DENY_NONE 0x0040
#define OF_PARSE 0x0100
#define OF_DELETE 0x0200
#define OF_VERIFY 0x0400
#define OF_CANCEL 0x0800
#define OF_CREATE 0x1000
#define OF_PROMPT 0x2000
#define OF_EXIST 0x4000
#define OF_REOPEN 0x8000

// OFSTRUCT keeps the Win16 field names; the path buffer holds any native path (memory only).
// reserved[] keeps the DOS date and time; plxSize and plxMtime let OF_VERIFY compare exactly.
struct OFSTRUCT {
  BYTE cBytes;
  BYTE fFixedDisk;
  UINT nErrCode;
  BYTE reserved[4];
  int64_t plxSize;
  int64_t plxMtime;  // nanoseconds since the epoch
  char szPathName[PLX_MAXPATH];
};
typedef OFSTRUCT* LPOFSTRUCT;

// DOS error codes left in OFSTRUCT.nErrCode
#define PLX_ERR_FILE_NOT_FOUND 2
#define PLX_ERR_PATH_NOT_FOUND 3
#define PLX_ERR_ACCESS_DENIED 5
#define PLX_ERR_INVALID_HANDLE 6
#define PLX_ERR_FILE_CHANGED 0x0053  // OF_VERIFY: size or time differ

PLXAPI HFILE _lopen(LPCSTR path, int mode);
PLXAPI HFILE _lcreat(LPCSTR path, int attributes);
PLXAPI UINT _lread(HFILE f, void* buffer, UINT bytes);     // HFILE_ERROR as UINT on failure
PLXAPI UINT _lwrite(HFILE f, const void* buffer, UINT bytes);  // 0 bytes cuts the file here
PLXAPI LONG _hread(HFILE f, void* buffer, LONG bytes);
PLXAPI LONG _hwrite(HFILE f, const void* buffer, LONG bytes);
PLXAPI LONG _llseek(HFILE f, LONG offset, int origin);     // origins 0, 1, 2; -1 on failure
PLXAPI HFILE _lclose(HFILE f);                             // 0, or HFILE_ERROR (also for 0..2)
// OF_EXIST answers the handle it used, already closed; OF_DELETE answers 1; OF_PARSE 0. The path
// kept in szPathName is the absolute native path found, for OF_REOPEN.
PLXAPI HFILE OpenFile(LPCSTR path, OFSTRUCT* of, UINT style);

// Temporary files: created exclusively in $TMPDIR (else the system's temporary directory).
#define TF_FORCEDRIVE ((BYTE)0x80)
// The name is DIR/~PPPNNNN.TMP (three characters of the prefix, four hex digits). With unique 0
// a free number is found and the file created; otherwise the name is only formed.
PLXAPI int GetTempFileName(BYTE drive, LPCSTR prefix, UINT unique, LPSTR tempName /* PLX_MAXPATH */);
PLXAPI BYTE GetTempDrive(char drive);

// Directory search with DOS wildcards (case-insensitive), answering DOS names, sorted by name.
// Module files answer in DOS form: "rdasc.so" is found as "RDASC.DLL".
struct PLXFINDDATA {
  char name[PLX_MAXPATH];  // the DOS-form name, without directory
  DWORD size;
  WORD date;               // DOS date and time of the last write
  WORD time;
  BYTE attrib;
  void* plxState;          // search state; PlxFindClose frees it
  int64_t plxMtime;        // the last write in nanoseconds since the epoch (a finer stamp)
};
#define PLX_FA_NORMAL 0x00
#define PLX_FA_RDONLY 0x01
#define PLX_FA_SUBDIR 0x10
PLXAPI BOOL PlxFindFirst(LPCSTR pattern, PLXFINDDATA* find);   // pattern may carry a directory
PLXAPI BOOL PlxFindNext(PLXFINDDATA* find);
PLXAPI void PlxFindClose(PLXFINDDATA* find);
PLXAPI BOOL PlxGetFileDateTime(LPCSTR path, WORD* date, WORD* time);

// Paths: '\' and '/' both separate components; a drive prefix is ignored. A name that does not
// exist as given is looked up case-insensitively in its directory.
// Answers TRUE when the path names an existing entry; out is filled either way (missing
// components as given, so a new file can be created), and emptied when it does not fit. A module
// file name that directory search answered ("DIR/RDASC.DLL") resolves to its "DIR/rdasc.so".
PLXAPI BOOL PlxResolvePath(LPCSTR path, LPSTR out, UINT outSize);
PLXAPI LPCSTR PlxPathFileName(LPCSTR path);     // the part after the last separator

// ---- Profiles -----------------------------------------------------------------------------
PLXAPI int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR out, int size);
PLXAPI UINT GetProfileInt(LPCSTR section, LPCSTR key, int def);
PLXAPI BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value);
PLXAPI int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR out, int size, LPCSTR file);
PLXAPI UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int def, LPCSTR file);
PLXAPI BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);

PLXAPI UINT GetWindowsDirectory(LPSTR out, UINT size);
PLXAPI UINT GetSystemDirectory(LPSTR out, UINT size);

// ---- Modules ------------------------------------------------------------------------------
// LoadLibrary("DIR/RDASC.DLL") loads "DIR/rdasc.so"; without a directory, the layer's own.
// Answers a value below 32 on failure (2: file not found, 11: not a module).
PLXAPI HINSTANCE LoadLibrary(LPCSTR name);
PLXAPI void FreeLibrary(HINSTANCE module);
PLXAPI FARPROC GetProcAddress(HINSTANCE module, LPCSTR name);  // MAKEINTRESOURCE(n) for ordinal n
PLXAPI HMODULE GetModuleHandle(LPCSTR name);
// The native directory with the file part in DOS form: ".../bin/RDASC.DLL" for ".../bin/rdasc.so";
// LoadLibrary takes it back. A module without a file answers the layer's directory + NAME.DLL.
PLXAPI int GetModuleFileName(HINSTANCE module, LPSTR out, int size);
PLXAPI int GetModuleUsage(HINSTANCE module);
// On, a library whose last user frees it stays loaded (its exit routine not called), and the next
// LoadLibrary of it takes it up again without loading or starting it anew: a host going through
// many files keeps the modules the view loads for each. Off again, the idle ones are let go.
PLXAPI void PlxKeepModules(BOOL on);
// The module whose code holds the address (a library finding its own instance at load). A shared
// object that was linked in rather than loaded becomes a module here (without LibMain); an
// address in the layer answers "KERNEL".
PLXAPI HINSTANCE PlxModuleFromAddress(const void* address);
// Registers an export table under a module name without loading a file: the layer's built-in
// modules ("KERNEL", "USER", ...), and test programs that act as a module themselves.
PLXAPI HINSTANCE PlxRegisterModule(LPCSTR name, const PLXEXPORT* exports, const struct PLXRESOURCE* resources);

// A library's start-up and exit, found by name in its PlxExports table.
typedef int (*PLXLIBMAIN)(HINSTANCE instance, WORD dataSeg, WORD heapSize, LPSTR cmdLine);
typedef int (*PLXWEP)(int param);
#define WEP_SYSTEM_EXIT 1
#define WEP_FREE_DLL 0

// ---- Resources ----------------------------------------------------------------------------
#define RT_CURSOR 1
#define RT_BITMAP 2
#define RT_ICON 3
#define RT_MENU 4
#define RT_DIALOG 5
#define RT_STRING 6
#define RT_FONTDIR 7
#define RT_FONT 8
#define RT_ACCELERATOR 9
#define RT_RCDATA 10
#define RT_GROUP_CURSOR 12
#define RT_GROUP_ICON 14

// A module's resources: extern "C" const PLXRESOURCE PlxResources[] (resources.cpp), ended by
// type 0. A resource is named by id (name == nullptr) or by string. A string-table entry is one
// string (type RT_STRING, its id, data the text, size its length).
struct PLXRESOURCE {
  WORD type;
  WORD id;
  const char* name;
  const void* data;
  DWORD size;
};
#define PLX_RESOURCE_TABLE extern "C" PLXMODULETABLE const PLXRESOURCE PlxResources[]
#define PLX_RESOURCE_END {0, 0, nullptr, nullptr, 0}

// Names and types by MAKEINTRESOURCE(id) or "#id"; a name string matches case-insensitively.
// Types are numbers only (the table has no type names), so a type string other than "#id" fails.
PLXAPI HRSRC FindResource(HINSTANCE module, LPCSTR name, LPCSTR type);
// A loaded resource is a writable copy in a global block; loading it again answers the same block.
PLXAPI HGLOBAL LoadResource(HINSTANCE module, HRSRC res);
PLXAPI void* LockResource(HGLOBAL res);
PLXAPI BOOL UnlockResource(HGLOBAL res);
PLXAPI DWORD SizeofResource(HINSTANCE module, HRSRC res);
PLXAPI BOOL FreeResource(HGLOBAL res);  // FALSE when freed (as in Win16), TRUE for no resource
PLXAPI int LoadString(HINSTANCE module, UINT id, LPSTR out, int size);

// ---- Strings and characters (code page 1252) ----------------------------------------------
PLXAPI LPSTR lstrcpy(LPSTR dst, LPCSTR src);
PLXAPI LPSTR lstrcpyn(LPSTR dst, LPCSTR src, int size);
PLXAPI LPSTR lstrcat(LPSTR dst, LPCSTR src);
PLXAPI int lstrlen(LPCSTR s);
PLXAPI int lstrcmp(LPCSTR a, LPCSTR b);    // dictionary order: case only breaks ties, lower first
PLXAPI int lstrcmpi(LPCSTR a, LPCSTR b);
// Win16 semantics: %d %i %u %x %X are 16-bit unless 'l' is given; %c %s; width, precision, '-',
// '0', '#'. Output is cut at 1024 bytes, as Windows cuts it.
PLXAPI int wsprintf(LPSTR out, LPCSTR format, ...);
PLXAPI int wvsprintf(LPSTR out, LPCSTR format, va_list args);
PLXAPI LPSTR AnsiUpper(LPSTR s);     // a pointer whose high word is 0 carries one character
PLXAPI LPSTR AnsiLower(LPSTR s);
PLXAPI UINT AnsiUpperBuff(LPSTR s, UINT length);
PLXAPI UINT AnsiLowerBuff(LPSTR s, UINT length);
PLXAPI LPSTR AnsiNext(LPCSTR s);
PLXAPI LPSTR AnsiPrev(LPCSTR start, LPCSTR s);
PLXAPI BOOL IsCharAlpha(char c);
PLXAPI BOOL IsCharAlphaNumeric(char c);
PLXAPI BOOL IsCharUpper(char c);
PLXAPI BOOL IsCharLower(char c);
// Rounded half away from zero; -1 on overflow or a zero denominator.
PLXAPI int MulDiv(int number, int numerator, int denominator);

// ---- System, tasks, clock -----------------------------------------------------------------
PLXAPI DWORD GetVersion(void);       // 3.10: LOBYTE 3, HIBYTE 10
PLXAPI DWORD GetWinFlags(void);
#define WF_PMODE 0x0001
#define WF_CPU386 0x0004
#define WF_ENHANCED 0x0020
PLXAPI HTASK GetCurrentTask(void);
PLXAPI BOOL IsTask(HTASK task);
// Tasks for test modules: the windows of a module given a task of its own (a registered
// "WINFILE.EXE", say) belong to that task, so they act as another program's. IsTask and
// GetWindowTask honour them; PlxEndTask ends one (its windows fall back to the one task).
PLXAPI HTASK PlxCreateTask(HINSTANCE module);
PLXAPI BOOL PlxEndTask(HTASK task);
PLXAPI HTASK PlxTaskOfModule(HINSTANCE module);  // the module's live task, else GetCurrentTask()

// The file-change slot: one procedure and its owner task, told of every file this process
// creates (_lcreat, OpenFile OF_CREATE: code 0x3C00), deletes (OpenFile OF_DELETE: 0x4100) or
// renames (PlxRenameFile: 0x5600, the new path after the old one's terminating zero). The slot
// is called whatever its task; the answer is the procedure's, unused by the layer.
typedef DWORD (*PLXFILECHANGEPROC)(WORD code, LPCSTR path);
PLXAPI void PlxSetFileChangeSlot(PLXFILECHANGEPROC proc, HTASK task);
PLXAPI PLXFILECHANGEPROC PlxGetFileChangeSlot(HTASK* task);
// Renames a file (DOS function 0x56); answers 0, or a DOS error code.
PLXAPI int PlxRenameFile(LPCSTR from, LPCSTR to);
PLXAPI BOOL Yield(void);
PLXAPI void OutputDebugString(LPCSTR text);
PLXAPI UINT SetErrorMode(UINT mode);
PLXAPI UINT SetHandleCount(UINT count);
PLXAPI void DebugBreak(void);

// The layer's clock: real time, or a virtual clock that only PlxClockAdvance moves.
PLXAPI DWORD GetTickCount(void);
PLXAPI DWORD GetCurrentTime(void);
PLXAPI void PlxUseVirtualClock(BOOL on);
PLXAPI BOOL PlxIsVirtualClock(void);
// Moves the virtual clock by ms; timers due on the way fire in order (USER installs the hook).
// The hook is called once for every millisecond passed, with GetTickCount already at that time.
PLXAPI void PlxClockAdvance(DWORD ms);
typedef void (*PLXCLOCKHOOK)(DWORD now);
PLXAPI void PlxSetClockHook(PLXCLOCKHOOK hook);
