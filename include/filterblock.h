// The filter block: everything about one open reader, shared by reader access, the chunker and
// the view window. Its global handle (hFilter) is the identity of a reader to every chunker
// export.
//
// The fields keep their order; the routine table and the sleep and wake routines are native
// pointers, so the block is laid out by the compiler and only code built against this header
// reads it.
//
// Also here: what filterhub offers around the block (reader access and the reader lists in the
// view window's chain file) and the records those lists and a reader's self-description use.
#pragma once

#include <cstddef>
#include <cstdint>

#include <windows.h>

#include "reader.h"

#define PLXFILTERBAILOUTSIZE 18

// The view window's sleep and wake routines (either may be null). Wake reopens the viewed file
// when it is closed, stores the new handle at hFile and answers it.
typedef HFILE (*PLXFILTERWAKEPROC)(HGLOBAL hFilter);
typedef void (*PLXFILTERSLEEPPROC)(HGLOBAL hFilter);

struct PLXFILTERBLOCK {
  int16_t hFile;               // DOS handle of the viewed file; rewritten by wake
  int16_t formatId;
  HMODULE module;              // the reader library
  VWOPENINFO openInfo;         // filled by the reader's VWSTREAMOPEN
  VWRTNS rtns;                 // filled by the reader's VWGETRTNS
  HPROC hProc;                 // the reader instance
  int16_t reserved;
  HGLOBAL chState;             // the chunker's state
  HLOCAL spotStore;            // the chunker's "SPOT" store
  BYTE bailout[PLXFILTERBAILOUTSIZE];  // kept for _LVFASETBAILOUT; nothing reads it
  HLOCAL userStore;            // the chunker's "USER" store, 0 until the first record
  HLOCAL sectBuffer;           // the chunker's "SECT" store: buffer, store, block size
  HLOCAL sectStore;
  WORD sectSize;
  PLXFILTERWAKEPROC wake;
  PLXFILTERSLEEPPROC sleep;
  OFSTRUCT reopen;             // the viewed file's open structure, for reopening
  int16_t fileOpen;            // 1 while hFile is open
};

static_assert(offsetof(PLXFILTERBLOCK, hFile) == 0);
static_assert(offsetof(PLXFILTERBLOCK, formatId) == 2);
static_assert(offsetof(PLXFILTERBLOCK, module) == 4);
static_assert(offsetof(PLXFILTERBLOCK, openInfo) == 6);
static_assert(std::is_standard_layout_v<PLXFILTERBLOCK>);

// ---- A reader's self-description ------------------------------------------------------------
#define PLXFILTERMAXIDS 15     // ids a reader may serve; more are cut off
#define PLXFILTERNAMESIZE 14   // a reader file name without directory, NUL included

#pragma pack(push, 1)
// Filled by _LVFAGETINFO from the reader's VWGETINFO answers (the VWINFO_* item in brackets).
struct PLXFILTERINFO {
  DWORD marker;                  // (12) VWREADERMARKER
  uint16_t saveSize;             // (1)
  uint16_t dynamicSize;          // (2)
  uint16_t staticSize;           // (3)
  uint16_t specLevel;            // (4)
  uint16_t filterLevel;          // (5)
  int16_t idCount;               // (6) 0 to PLXFILTERMAXIDS
  int16_t ids[PLXFILTERMAXIDS];  // (7) in the reader's order
  char date[12];                 // (8) build date text, NUL-terminated
  char time[10];                 // (9) build time text, NUL-terminated
  uint16_t userSize;             // (10)
};
#pragma pack(pop)
static_assert(sizeof(PLXFILTERINFO) == 70);
static_assert(offsetof(PLXFILTERINFO, idCount) == 14);
static_assert(offsetof(PLXFILTERINFO, ids) == 16);
static_assert(offsetof(PLXFILTERINFO, date) == 46);
static_assert(offsetof(PLXFILTERINFO, time) == 58);
static_assert(offsetof(PLXFILTERINFO, userSize) == 68);

// ---- The reader lists (chains of the view window's chain file) -------------------------------
#define PLXIDLISTCHAIN "LVIdList"
#define PLXFILTERLISTCHAIN "LVFilterList"
#define PLXLISTBLOCKSIZE 2024
#define PLXIDRECSIZE 44
#define PLXIDRECSPERBLOCK 46
#define PLXFILTERRECSIZE 46
#define PLXFILTERRECSPERBLOCK 44

#define PLXIDF_SERVED 0x0001  // a reader serves the id

#pragma pack(push, 1)
struct PLXIDLISTHEADER {
  int16_t recordSize;   // PLXIDRECSIZE
  int16_t perBlock;     // PLXIDRECSPERBLOCK
  int16_t count;
  WORD stampDate;       // DOS date and time of "PX3FI.DLL" when last stamped; 0 in a new chain
  WORD stampTime;
};

struct PLXIDREC {
  int16_t id;
  int16_t flags;                      // PLXIDF_*
  char name[26];                      // display name from the format table
  char reader[PLXFILTERNAMESIZE];     // serving reader's file name; empty unless PLXIDF_SERVED
};

// The first three words are the list's own; the rest records the reader files the list was
// built from ("RD*.DLL" entries found, and the newest DOS date and time among them), so that a
// reader installed, removed or replaced since is noticed.
struct PLXFILTERLISTHEADER {
  int16_t recordSize;   // PLXFILTERRECSIZE
  int16_t perBlock;     // PLXFILTERRECSPERBLOCK
  int16_t count;
  int16_t fileCount;
  WORD newestDate;
  WORD newestTime;
};

struct PLXFILTERREC {
  char name[PLXFILTERNAMESIZE];   // reader file name, no directory
  int16_t idCount;                // 0 to PLXFILTERMAXIDS
  int16_t ids[PLXFILTERMAXIDS];
};
#pragma pack(pop)
static_assert(sizeof(PLXIDLISTHEADER) == 10);
static_assert(sizeof(PLXIDREC) == PLXIDRECSIZE);
static_assert(offsetof(PLXIDREC, name) == 4);
static_assert(offsetof(PLXIDREC, reader) == 30);
static_assert(offsetof(PLXFILTERLISTHEADER, count) == 4);
static_assert(sizeof(PLXFILTERLISTHEADER) == 12);
static_assert(sizeof(PLXFILTERREC) == PLXFILTERRECSIZE);
static_assert(offsetof(PLXFILTERREC, idCount) == 14);
static_assert(PLXIDRECSIZE * PLXIDRECSPERBLOCK <= PLXLISTBLOCKSIZE);
static_assert(PLXFILTERRECSIZE * PLXFILTERRECSPERBLOCK <= PLXLISTBLOCKSIZE);

// ---- filterhub's exports -----------------------------------------------------------------------
// Errors of _LVFAOPEN.
#define LVFAERR_NOMEMORY 1    // the filter block cannot be allocated
#define LVFAERR_NOREADER 2    // the id list has no reader for the id
#define LVFAERR_LOADFAILED 3  // the reader file is missing or will not load, lacks ordinal 80, or
                              // made no instance
#define LVFAERR_OPENFAILED 4  // VWSTREAMOPEN refused the file (its code is left in *status)

// Ordinal 3: the reader file's (no directory) self-description. 1, or 0 when the reader does not
// load, lacks ordinal 80 or does not describe itself as a reader.
PLXAPI int _LVFAGETINFO(LPCSTR readerName, PLXFILTERINFO* info);
// Ordinal 4: loads the reader serving formatId and lets it open the file on handle (path, or
// null, gives the reader its file name and directory). The filter block's handle, or 0 with
// *error set (LVFAERR_*); *status gets what VWSTREAMOPEN answered. The handle stays the caller's.
PLXAPI HGLOBAL _LVFAOPEN(HFILE file, LPCSTR path, int16_t formatId, int16_t* status, int16_t* error);
// Ordinal 5: closes the reader's stream, frees its instance, the library and the block. 0.
PLXAPI int _LVFACLOSE(HGLOBAL hFilter);
// Ordinal 6: the reader instance of the block.
PLXAPI HPROC _LVFAGETHPROC(HGLOBAL hFilter);
// Ordinal 7: copies PLXFILTERBAILOUTSIZE bytes into the block; nothing reads them.
PLXAPI void _LVFASETBAILOUT(HGLOBAL hFilter, const void* data);
// Ordinal 8: the open structure the wake routine reopens the file from.
PLXAPI void _LVFASETREOPEN(HGLOBAL hFilter, const OFSTRUCT* reopen);
// Ordinal 9: the view window's sleep and wake routines (either may be null).
PLXAPI void _LVFASETSLEEPANDWAKE(HGLOBAL hFilter, PLXFILTERSLEEPPROC sleep, PLXFILTERWAKEPROC wake);

// Ordinal 23: reads (or builds) the reader lists in chainFile and caches the id list; works once
// per load. 1 when the lists are ready, 0 when a chain can be neither opened nor created.
PLXAPI int _LVIDINIT(HLOCAL chainFile);
// Ordinal 20: 1 and the id's display name (26 bytes), or 0 and "Invalid File Id".
PLXAPI int _LVIDGETNAME(int16_t formatId, LPSTR name);
// Ordinal 22: 1 when a reader serves the id.
PLXAPI int _LVIDHAVEFILTER(int16_t formatId);

// Ordinal 30: the directory the readers are taken from (native, with or without a trailing
// separator); null returns to filterhub's own directory. The lists are read again by the next
// _LVIDINIT. For tests, whose readers never sit beside the deliverables.
PLXAPI void PlxLvSetReaderDir(LPCSTR directory);
