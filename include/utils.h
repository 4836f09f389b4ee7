// utils: the system's one bail-out slot and fault handler, task-owned file records, the option
// store, path splitting, the cursor, help and window services, and the font cache.
#pragma once

#include <cstddef>
#include <cstdint>

#include <windows.h>

// ---- Bail-out --------------------------------------------------------------------------------
// Codes a bail-out carries to the armed frame.
#define UTBAIL_GENERAL (-1)      // _UTBAILOUT(0) arrives as this
#define UTBAIL_NOMEMORY 1        // out of memory, or a table is full
#define UTBAIL_READERABORT 2     // the reader gave up on a damaged file
#define UTBAIL_TEMPFILE 3        // a temporary file failed to be read or written
#define UTBAIL_FILECHANGED 4     // the viewed file cannot be reopened unchanged
#define UTBAIL_GPFAULT 100
#define UTBAIL_DIVIDE 101

// What _UTBAILOUT throws. Its identity lives in utils alone (the destructor is its key
// function), so a bail-out thrown in one module is caught by a frame in any other.
class PLXEXPORTED UtBailOut {
 public:
  explicit UtBailOut(int code) : code(code) {}
  UtBailOut(const UtBailOut&) = default;
  UtBailOut& operator=(const UtBailOut&) = default;
  virtual ~UtBailOut();
  int code;
};

// Arms the slot for frame (any non-null token naming the arming frame) when the slot is free:
// nonzero. When it is armed already: 0, and the outer frame keeps it.
PLXAPI int _UTPUSHBAILOUT(void* frame);
// Disarms the slot.
PLXAPI void _UTPOPBAILOUT(void);
// Abandons the operation: throws UtBailOut with the code (0 becomes -1). When the slot is armed
// it is disarmed first, and the arming frame catches it. It never returns: with no armed slot
// the bail-out still propagates, to the nearest handler of UtBailOut (or it ends the process
// when there is none), so no caller ever runs on after a failure it could not handle.
PLXAPI __attribute__((noreturn)) void _UTBAILOUT(int code);
// Whether a frame holds the slot now.
PLXAPI BOOL PlxUtBailOutArmed(void);

// The fault handler's users. The layer has no TOOLHELP, so no handler is ever registered: these
// only count users (never below 0), and faults are not turned into bail-outs.
PLXAPI int _UTINITHANDLER(void);
PLXAPI void _UTDEINITHANDLER(void);
// The handler's decision for a fault (interrupt number): with the slot armed, 0 (divide error)
// bails out with UTBAIL_DIVIDE and 13 (protection fault) with UTBAIL_GPFAULT; otherwise, and for
// every other interrupt, it returns 0 (the fault is passed on).
PLXAPI int EXCEPTIONHANDLER(WORD interruptNumber);

// An arming frame. It arms the slot when free and disarms it when the frame ends (unless a
// bail-out already did); a frame nested inside an armed one arms nothing.
class UtBailOutFrame {
 public:
  UtBailOutFrame() : armed_(_UTPUSHBAILOUT(this) != 0) {}
  ~UtBailOutFrame() {
    if (armed_) _UTPOPBAILOUT();
  }
  UtBailOutFrame(const UtBailOutFrame&) = delete;
  UtBailOutFrame& operator=(const UtBailOutFrame&) = delete;
  bool Armed() const { return armed_; }
  // The slot was disarmed by the bail-out that reached this frame.
  void Caught() { armed_ = false; }

 private:
  bool armed_;
};

// Runs work inside an arming frame. A bail-out that reaches a frame which armed the slot is
// handed to onBailOut(code) and UtRunArmed answers true; a frame that did not arm lets it pass
// on to the frame that did.
template <typename Work, typename OnBailOut>
bool UtRunArmed(Work&& work, OnBailOut&& onBailOut) {
  UtBailOutFrame frame;
  if (!frame.Armed()) {
    work();
    return false;
  }
  try {
    work();
  } catch (const UtBailOut& b) {
    frame.Caught();
    onBailOut(b.code);
    return true;
  }
  return false;
}

// ---- File records ----------------------------------------------------------------------------
// A file owned by one task; its local handle is the handle the file operations take.
#define UTFILE_OPEN 0x0001

struct UTFILE {
  int16_t flags;             // UTFILE_OPEN
  int16_t handle;            // the DOS handle while open
  char path[PLX_MAXPATH];    // the file's full path
  HTASK owner;               // only this task opens and closes the file
};

PLXAPI HLOCAL _UTCREATETEMPFILE(LPCSTR prefix);
PLXAPI HLOCAL _UTCREATEFILE(LPCSTR path);
PLXAPI HLOCAL _UTACCESSFILE(LPCSTR path);
PLXAPI int _UTOPENFILE(HLOCAL file);       // 1 open (or nothing to do), 0 the open failed
PLXAPI int _UTCLOSEFILE(HLOCAL file);
PLXAPI int _UTREMOVEFILE(HLOCAL file);
PLXAPI LONG _UTSEEKEOFFILE(HLOCAL file);   // the file's length, or -1
PLXAPI LONG _UTSEEKFILE(HLOCAL file, LONG offset);
PLXAPI int _UTREADFILE(HLOCAL file, void* buffer, int count);         // bytes read, or -1
PLXAPI int _UTWRITEFILE(HLOCAL file, const void* buffer, int count);  // bytes written, or -1

// ---- Small services --------------------------------------------------------------------------
PLXAPI int _UTISDEVICEMONO(HDC hdc);
// The split point is the last '\', '/' or ':'.
PLXAPI LPSTR _UTGETFILENAMEFROMPATH(LPCSTR path);
PLXAPI void _UTGETDIRNAMEFROMPATH(LPCSTR path, LPSTR dir);

// Option blocks: the header of a chain named for their owner, in a chain file. A stored block
// of another size is taken or replaced only as far as the smaller size.
// Load: 1 when the stored block was copied in; 0 when there was none (the caller's block, left
// unchanged, is then stored as the options).
PLXAPI int _UTLOADOPTIONS(HLOCAL chainFile, LPCSTR name, void* block, int size);
// 1 when the block was stored.
PLXAPI int _UTSAVEOPTIONS(HLOCAL chainFile, LPCSTR name, const void* block, int size);

#define UTCURSOR_ARROW 1
#define UTCURSOR_WAIT 2
PLXAPI HCURSOR _UTSETCURSOR(int kind);

PLXAPI void _UTSETHELPINFO(LPCSTR helpFile, HWND owner);
PLXAPI void _UTHELP(LONG context);

PLXAPI HWND _UTGETTOPPARENT(HWND hwnd);
PLXAPI void _UTENABLETOPS(int enable);
PLXAPI BOOL UTENUMPROC(HWND hwnd, LPARAM enable);

// ---- Font cache ------------------------------------------------------------------------------
#define UTFONTATTR_UNDERLINE 1
#define UTFONTATTR_ITALIC 2
#define UTFONTATTR_BOLD 4
#define UTFONTATTR_STRIKEOUT 8
#define UTFONTATTR_MASK 15

#define UTFONT_FAMILYWINDOWS 0x1000  // the family word's byte 0 is a Windows pitch and family

#pragma pack(push, 1)
// The key callers build.
struct UTFONTSPEC {
  ATOM faceAtom;       // global atom of the face name
  int16_t size;        // half points
  WORD attributes;     // UTFONTATTR_*, 0 to 15
  WORD family;         // a family code; with UTFONT_FAMILYWINDOWS byte 0 is pitch and family
};

// One cache entry: read through the pointer _UTGETFONT answers, never written. The pointer
// stays valid until a later lookup reuses the entry.
struct UTFONTINFO {
  HFONT font;          // 0 marks an empty entry
  int16_t overhang;
  int16_t height;      // tmHeight + tmExternalLeading
  int16_t ascent;      // tmAscent + tmExternalLeading
  int16_t descent;
  int16_t aveWidth;
  int16_t widths[256]; // less the overhang
  UTFONTSPEC key;
  WORD mapMode;        // of the device context the font was made for
  UTFONTINFO* next;    // most-recently-used order; null at the last
};

struct UTSTANDARDFONT {
  HFONT normal;
  HFONT bold;
  int16_t height;
  int16_t maxWidth;
  int16_t aveWidth;
};
#pragma pack(pop)
static_assert(sizeof(UTFONTSPEC) == 8);
static_assert(offsetof(UTFONTINFO, widths) == 12);
static_assert(offsetof(UTFONTINFO, key) == 524);
static_assert(offsetof(UTFONTINFO, mapMode) == 532);
static_assert(offsetof(UTFONTINFO, next) == 534);
static_assert(sizeof(UTSTANDARDFONT) == 10);

#define UTFONTCACHE_ENTRIES 20

PLXAPI void _UTINITFONTCACHE(void);
PLXAPI void _UTDEINITFONTCACHE(void);
PLXAPI UTFONTINFO* _UTGETFONT(HDC hdc, const UTFONTSPEC* wanted);
PLXAPI UTFONTINFO* _UTGETFONTDIRECT(HDC hdc, LPCSTR face, int size, int attributes);
PLXAPI void _UTPURGEFONTCACHE(void);
PLXAPI void _UTGETSTANDARDFONT(HWND hwnd, UTSTANDARDFONT* dest);
PLXAPI void _UTRELEASESTANDARDFONT(void);
