// streamio: buffered byte input over a DOS file handle, and thin block operations on handles.
//
// A reader keeps a VXBUFFER in its own data and takes bytes inline (VxGetByte below): a
// decrement, a test and a memory read, calling VXFILBUF only when the 512-byte buffer runs dry.
// The library keeps no state of its own: everything lives in the record or in the file handle.
#pragma once

#include <cstddef>
#include <cstdint>

#include <windows.h>

#define VXBUFSIZE 512

#pragma pack(push, 1)
struct VXBUFFER {
  int16_t count;            // bytes unread from next on; negative once a get-byte found it empty
  int16_t valid;            // bytes read into buffer by the last refill (0 to 512)
  int32_t offset;           // file offset of buffer[0]
  BYTE buffer[VXBUFSIZE];
  BYTE* next;               // the next unread byte inside buffer
  int16_t reserved;
  int16_t handle;           // the DOS file handle the stream reads
};
#pragma pack(pop)
static_assert(offsetof(VXBUFFER, count) == 0);
static_assert(offsetof(VXBUFFER, valid) == 2);
static_assert(offsetof(VXBUFFER, offset) == 4);
static_assert(offsetof(VXBUFFER, buffer) == 8);
static_assert(offsetof(VXBUFFER, next) == 520);
static_assert(offsetof(VXBUFFER, handle) == 520 + sizeof(BYTE*) + 2);
static_assert(sizeof(VXBUFFER) == 524 + sizeof(BYTE*));

typedef VXBUFFER* PVXBUFFER;

// VXBLOCKOPEN modes
#define VXACCESS_READ 0       // read, others may not write
#define VXACCESS_WRITE 1      // write, exclusive
#define VXACCESS_READWRITE 2  // read and write, exclusive

// Positions the stream at the start of the file; the first get-byte refills.
PLXAPI VXBUFFER* VXINIT(VXBUFFER* vx, HFILE file);
// origin 0 start, 1 the next byte, 2 end. A target inside the buffered bytes only moves count and
// next. 0 on success; -1 when the position is invalid or the system's seek failed, the stream
// then stays where it was.
PLXAPI SHORT VXSEEK(VXBUFFER* vx, LONG offset, SHORT origin);
// Offset of the next byte; never past the end of the buffered range, so reads at end of file
// do not move it.
PLXAPI LONG VXTELL(VXBUFFER* vx);
// Refills the buffer from where it ended: its first byte (0 to 255), or -1 at end of file or on
// a read error, and again -1 on every later call there (count stays at -1).
PLXAPI int VXFILBUF(VXBUFFER* vx);

// 0, or -1 when the system's seek failed.
PLXAPI SHORT VXBLOCKSEEK(HFILE file, LONG offset, SHORT origin);
// Current position, or -1.
PLXAPI LONG VXBLOCKTELL(HFILE file);
// 0 when the read worked (a short read included), 1 on a read error; *done gets the bytes read
// or -1.
PLXAPI SHORT VXBLOCKREAD(HFILE file, void* buffer, SHORT bytes, SHORT* done);
PLXAPI SHORT VXBLOCKWRITE(HFILE file, const void* buffer, SHORT bytes, SHORT* done);
// Opens first + second (second may be null: first is then the whole path) with a VXACCESS_*
// mode; the handle, or -1 for a bad mode, a path too long or a failed open.
PLXAPI HFILE VXBLOCKOPEN(LPCSTR first, LPCSTR second, SHORT mode);
PLXAPI SHORT VXBLOCKCLOSE(HFILE file);
// A new temporary file opened read and write; it has no name left once it is open, so it goes
// away with its last handle. -1 on failure.
PLXAPI HFILE VXBLOCKOPENTEMP(void);

// The get-byte rule: the next byte (0 to 255), or -1 at end of input.
inline int VxGetByte(VXBUFFER* vx) {
  if (--vx->count < 0) return VXFILBUF(vx);
  return *vx->next++;
}

// Gives back the byte just taken by VxGetByte (a byte, not the -1 of end of input).
inline void VxUngetByte(VXBUFFER* vx) {
  ++vx->count;
  --vx->next;
}
