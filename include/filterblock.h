// The filter block: everything about one open reader, shared by reader access, the chunker and
// the view window. Its global handle (hFilter) is the identity of a reader to every chunker
// export.
//
// The fields keep their order; the routine table and the sleep and wake routines are native
// pointers, so the block is laid out by the compiler and only code built against this header
// reads it.
#pragma once

#include <windows.h>

#include "reader.h"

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
  BYTE bailout[18];            // kept for _LVFASETBAILOUT; nothing reads it
  HLOCAL userStore;            // the chunker's "USER" store, 0 until the first record
  HLOCAL sectBuffer;           // the chunker's "SECT" store: buffer, store, block size
  HLOCAL sectStore;
  WORD sectSize;
  PLXFILTERWAKEPROC wake;
  PLXFILTERSLEEPPROC sleep;
  OFSTRUCT reopen;             // the viewed file's open structure, for reopening
  int16_t fileOpen;            // 1 while hFile is open
};
