// chainfile: small named collections of data (chains) in one file. Each chain has a fixed-size
// header and up to 508 fixed-size blocks. Space is counted in 64-byte units; every object in the
// file starts on a unit boundary, and unit numbers are 16-bit, so a file holds at most 65,536
// units (4 MB).
#pragma once

#include <cstddef>
#include <cstdint>

#include <windows.h>

#define CAUNIT 64
#define CAMAXUNITS 65536L
#define CAMAXCHAINS 46
#define CAMAXFREE 127
#define CAMAXBLOCKS 508
#define CAMAXNAME 15
#define CAHEADERUNITS 24   // the file header: units 0 to 23
#define CARECORDSIZE 1024  // the chain record before each chain's header
#define CAMAGIC "PLXCA101"

#pragma pack(push, 1)
struct CADIRENTRY {
  char name[16];      // NUL-terminated, compared without regard to case
  WORD start;         // unit of the chain record
  int16_t blockSize;  // bytes
  int16_t headerSize; // bytes
};

struct CAFREEENTRY {
  WORD length;        // units
  WORD start;         // unit
};

struct CAFREELIST {
  int16_t count;      // 0 to 127
  int16_t reserved;
  CAFREEENTRY entries[CAMAXFREE];
};

struct CAFILEHEADER {
  char magic[8];
  int16_t count;      // chains, 0 to 46
  CADIRENTRY directory[CAMAXCHAINS];
  int16_t reserved;
  CAFREELIST freeList;
};

struct CACHAINRECORD {
  int16_t count;      // blocks, 0 to 508
  WORD blocks[CAMAXBLOCKS];  // start units; 0 for no block
  BYTE reserved[6];
};
#pragma pack(pop)
static_assert(sizeof(CADIRENTRY) == 22);
static_assert(sizeof(CAFREELIST) == 512);
static_assert(offsetof(CAFILEHEADER, directory) == 10);
static_assert(offsetof(CAFILEHEADER, reserved) == 1022);
static_assert(offsetof(CAFILEHEADER, freeList) == 1024);
static_assert(sizeof(CAFILEHEADER) == CAHEADERUNITS * CAUNIT);
static_assert(sizeof(CACHAINRECORD) == CARECORDSIZE);

// Handles are local handles of chainfile's objects; 0 means failure.
PLXAPI HLOCAL _CACREATECHAINFILE(LPCSTR path);
// 0 also for a damaged file (any count, size or unit out of range): the caller rebuilds it.
PLXAPI HLOCAL _CAOPENCHAINFILE(LPCSTR path);
PLXAPI HLOCAL _CAOPENCHAINFILEREADONLY(LPCSTR path);
// Frees the object (closing the file if chains were left open; those chains then fail).
PLXAPI int _CACLOSECHAINFILE(HLOCAL file);

// 0 when the directory is full, the name exists (in any letter case) or is longer than 15, the
// sizes are negative, the file would pass 65,536 units, or a read or write fails.
PLXAPI HLOCAL _CACREATECHAIN(HLOCAL file, LPCSTR name, int blockSize, int headerSize, int unused);
PLXAPI HLOCAL _CAOPENCHAIN(HLOCAL file, LPCSTR name);
PLXAPI int _CACLOSECHAIN(HLOCAL chain);                  // 1, or 0 for a bad handle

// Copies header-size bytes of the header. 1, or 0 for a bad handle.
PLXAPI int _CAGETHEADER(HLOCAL chain, void* dest);
// Replaces the header and writes it. 1, or 0 when the write failed.
PLXAPI int _CASETHEADER(HLOCAL chain, const void* source);
// The chain's header size in bytes, or -1 for a bad handle.
PLXAPI int PlxCaGetHeaderSize(HLOCAL chain);
// The chain's block size in bytes, or -1 for a bad handle.
PLXAPI int PlxCaGetBlockSize(HLOCAL chain);
// The number of blocks, or -1 for a bad handle.
PLXAPI int PlxCaGetBlockCount(HLOCAL chain);

// Reads block index into the chain's own block buffer and answers its handle (lock it, never
// free it; the next _CAGETBLOCK reuses it). 0 when there is no such block or the read failed.
PLXAPI HGLOBAL _CAGETBLOCK(HLOCAL chain, int index);
// Appends a block from a buffer of at least block-size bytes: its index, or -1.
PLXAPI int _CAADDBLOCK(HLOCAL chain, HGLOBAL buffer);
// Overwrites block index: 1, or 0 when index is not below the block count or the write failed.
PLXAPI int _CASETBLOCK(HLOCAL chain, int index, HGLOBAL buffer);
// Drops blocks index and above, their space going to the free list: 1, or 0 on a write failure.
PLXAPI int _CADELETEREMAINING(HLOCAL chain, int index);
PLXAPI void _CAPURGECHAINCACHE(void);
