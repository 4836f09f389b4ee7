// Small input routines that several readers share: little-endian values on the instance's
// stream, a 4 KB block buffer, a two-window block buffer, the record buffer of the spreadsheet
// readers, and a global-block allocator. Each buffer is a record in the reader's private state;
// the routines keep all their state there.
//
// Every buffer takes bytes by the same rule as the stream: decrement the remaining count, and
// refill when it goes negative. A zero-filled buffer is empty and reads from offset 0 (the
// two-window and record buffers once their file handle is set). At the end of the input a buffer's remaining count stays 0, so
// its tell stays at the end however often the caller asks for more.
#pragma once

#include <cstdint>

#include <reader.h>
#include <streamio.h>
#include <windows.h>

// ---- On the instance's stream -----------------------------------------------------------------
// Past the end of the input the value is not meaningful (each missing byte reads as 0xFF).
uint16_t READWORDLE(VXBUFFER* stream);
uint32_t READDWORDLE(VXBUFFER* stream);
// The little-endian word at a pointer into a table already in memory.
uint16_t FETCHWORD(const void* p);
// Allocates a moveable global block and locks it: 0 with handle, pointer and flag (1) stored,
// or 1 with nothing allocated.
int16_t ALLOCLOCK(HGLOBAL* handle, void** pointer, uint16_t bytes, int16_t* flag);

// ---- 4 KB block buffer --------------------------------------------------------------------------
#define RBBLOCKSIZE 4096
struct RBBUFFER {
  int32_t start;      // file offset of data[0]
  int16_t valid;      // bytes the last block read really delivered
  int16_t remaining;  // bytes of the block not yet taken
  BYTE* next;         // next byte to take
  BYTE atEnd;         // a short or empty block was read: the file ends inside it
  BYTE data[RBBLOCKSIZE];
};

// The first byte of the next block, or 255 at the end of the input (readers see the end by
// their own record structure; atEnd says so for certain).
int RBFILLBUF(HFILE file, RBBUFFER* rb);
inline int RbGetByte(HFILE file, RBBUFFER* rb) {
  if (--rb->remaining < 0) return RBFILLBUF(file, rb);
  return *rb->next++;
}
int32_t RBTELL(const RBBUFFER* rb);
// origin 0 from the start, 1 from the next byte, 2 from the end. Inside the buffered block
// only the pointer moves; elsewhere the 4 KB-aligned block holding the target is read. 0, or
// -1 for a negative target or a failed seek (the buffer is then unchanged).
int16_t RBSEEK(HFILE file, RBBUFFER* rb, int32_t offset, int16_t origin);
uint16_t RBGETINT(HFILE file, RBBUFFER* rb);
uint32_t RBGETLONG(HFILE file, RBBUFFER* rb);

// The VWSTREAMTELL and VWSTREAMSEEK forms of a reader that reads through a block buffer: the
// position travels in the spot's first 4 bytes.
void RbStreamTell(const RBBUFFER* rb, void* spot);
int16_t RbStreamSeek(HFILE file, RBBUFFER* rb, VWPROCFRAME* frame, const void* spot);

// ---- Two-window block buffer --------------------------------------------------------------------
// Offsets below `split` are read through window A, the others through window B, so a reader
// can jump between two regions of a file without rereading what either window holds.
#define BUFWINDOWMAX 4096
#define BUFWINDOWDEFAULT 512
struct BUFWINDOWS {
  int32_t split;        // set by the reader
  int16_t windowSize;   // bytes per window read, set by the reader (0: 512; at most 4096)
  int16_t file;         // the file handle, set by the reader on every entry
  // the active window
  int16_t remaining;
  int16_t valid;
  int32_t start;
  BYTE* next;
  BYTE activeB;
  // both windows
  int16_t validA, validB;
  int16_t remainingA, remainingB;
  int32_t startA, startB;
  BYTE data[2 * BUFWINDOWMAX];  // window A, then window B
};

// Refills the active window from where it ends: its first byte, or -1.
int BUFFILL(BUFWINDOWS* bw);
inline int BUFGETBYTE(BUFWINDOWS* bw) {
  if (--bw->remaining < 0) return BUFFILL(bw);
  return *bw->next++;
}
int32_t BUFTELL(const BUFWINDOWS* bw);
// origin 0 from the start, 1 from the next byte, 2 from the end; the target chooses the window.
// 0, or -1 when the file cannot be positioned.
int16_t BUFSEEK(BUFWINDOWS* bw, int32_t offset, int16_t origin);
uint16_t BUFGETWORD(BUFWINDOWS* bw);
uint32_t BUFGETDWORD(BUFWINDOWS* bw);

// ---- Record buffer (spreadsheet readers) --------------------------------------------------------
#define RECBUFSIZE 512
struct RECBUFFER {
  int16_t count;      // bytes not yet taken; negative when the block is used up
  int16_t valid;      // bytes the last block read delivered
  int32_t start;      // file offset of data[0]
  BYTE data[RECBUFSIZE];
  BYTE* next;
  int16_t blockSize;  // bytes asked for on a refill (0: 512; at most 512)
  int16_t handle;     // stored again on every reader entry
};

// The first byte of the block after the current one, or -1 when nothing could be read.
int RECFILLBUF(RECBUFFER* rec);
inline int RecGetByte(RECBUFFER* rec) {
  if (--rec->count < 0) return RECFILLBUF(rec);
  return *rec->next++;
}
int32_t RECTELL(const RECBUFFER* rec);
// origin 0 from the start, 1 from the next byte, 2 from the end. Inside the block only the
// pointer moves; elsewhere the block is emptied and the next take reads from the target.
// 0, or -1 when the file cannot be positioned.
int16_t RECSEEK(RECBUFFER* rec, int32_t offset, int16_t origin);
// Two failed takes give 0xFFFF.
uint16_t RECGETWORD(RECBUFFER* rec);

void RecStreamTell(HFILE file, RECBUFFER* rec, void* spot);
int16_t RecStreamSeek(HFILE file, RECBUFFER* rec, VWPROCFRAME* frame, const void* spot);
