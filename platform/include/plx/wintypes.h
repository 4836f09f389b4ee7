// Base types, handles and packing macros of the Windows 3.x layer.
//
// Handles are 16-bit values so records that keep handles in words keep their byte layout.
// WPARAM/LPARAM are pointer sized so a far pointer fits in lParam; messages keep Win16 packing.
#pragma once

#include <cstddef>
#include <cstdint>

#define PLXAPI extern "C" __attribute__((visibility("default")))
#define PLXEXPORTED __attribute__((visibility("default")))
// A table every module defines under the same name (PlxExports, PlxResources): visible to the
// layer's lookup by name, but each module's own references stay with its own table.
#define PLXMODULETABLE __attribute__((visibility("protected")))

#define FAR
#define NEAR
#define PASCAL
#define CALLBACK
#define WINAPI
#define _huge
#define _far
#define _near
#define _pascal
#define _export
#define _loadds
#define CONST const
#define VOID void

typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef int BOOL;
typedef unsigned int UINT;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef char CHAR;
typedef unsigned char UCHAR;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef DWORD COLORREF;

typedef char* LPSTR;
typedef const char* LPCSTR;
typedef char* PSTR;
typedef char* NPSTR;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef BYTE* LPBYTE;
typedef WORD* LPWORD;
typedef DWORD* LPDWORD;
typedef LONG* LPLONG;
typedef int* LPINT;
typedef BOOL* LPBOOL;

typedef WORD HANDLE;
typedef HANDLE* LPHANDLE;
typedef HANDLE HGLOBAL;
typedef HANDLE HLOCAL;
typedef HANDLE HINSTANCE;
typedef HANDLE HMODULE;
typedef HANDLE HTASK;
typedef HANDLE HRSRC;
typedef HANDLE HWND;
typedef HANDLE HMENU;
typedef HANDLE HDC;
typedef HANDLE HGDIOBJ;
typedef HANDLE HPEN;
typedef HANDLE HBRUSH;
typedef HANDLE HFONT;
typedef HANDLE HBITMAP;
typedef HANDLE HPALETTE;
typedef HANDLE HRGN;
typedef HANDLE HICON;
typedef HANDLE HCURSOR;
typedef HANDLE HMETAFILE;
typedef HANDLE HHOOK;
typedef HANDLE HACCEL;
typedef WORD ATOM;
typedef int HFILE;

typedef intptr_t (*FARPROC)();
typedef intptr_t (*NEARPROC)();

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif
#ifndef NULL
#define NULL 0
#endif

#define MAKEWORD(lo, hi) ((WORD)(((BYTE)(lo)) | ((WORD)((BYTE)(hi))) << 8))
#define MAKELONG(lo, hi) ((LONG)(((WORD)(lo)) | ((DWORD)((WORD)(hi))) << 16))
#define LOWORD(l) ((WORD)((DWORD)(uintptr_t)(l) & 0xFFFF))
#define HIWORD(l) ((WORD)(((DWORD)(uintptr_t)(l) >> 16) & 0xFFFF))
#define LOBYTE(w) ((BYTE)((w) & 0xFF))
#define HIBYTE(w) ((BYTE)(((WORD)(w) >> 8) & 0xFF))
#define MAKELPARAM(lo, hi) ((LPARAM)(DWORD)MAKELONG(lo, hi))
#define MAKELRESULT(lo, hi) ((LRESULT)(DWORD)MAKELONG(lo, hi))
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(c) ((BYTE)(c))
#define GetGValue(c) ((BYTE)(((WORD)(c)) >> 8))
#define GetBValue(c) ((BYTE)((c) >> 16))
#define PALETTERGB(r, g, b) (0x02000000 | RGB(r, g, b))
#define PALETTEINDEX(i) ((COLORREF)(0x01000000 | (DWORD)(WORD)(i)))

// Resource names: an integer id travels in a pointer whose value is below 0x10000.
#define MAKEINTRESOURCE(i) ((LPCSTR)(uintptr_t)((WORD)(i)))
#define MAKEINTATOM(i) ((LPCSTR)(uintptr_t)((WORD)(i)))
#define IS_INTRESOURCE(p) (((uintptr_t)(p) >> 16) == 0)

inline constexpr int PlxMin(int a, int b) { return a < b ? a : b; }
inline constexpr int PlxMax(int a, int b) { return a > b ? a : b; }

// Geometry keeps native ints: Win16 ints were 16 bits, but nothing stored depends on these.
// Records with a byte layout that hold a rectangle use RECTS / POINTS (16-bit).
struct RECT { int left, top, right, bottom; };
struct POINT { int x, y; };
struct SIZE { int cx, cy; };
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;
typedef POINT* LPPOINT;
typedef SIZE* LPSIZE;
typedef RECT NEAR* NPRECT;

#pragma pack(push, 1)
struct RECTS { int16_t left, top, right, bottom; };
struct POINTS { int16_t x, y; };
#pragma pack(pop)
static_assert(sizeof(RECTS) == 8);
static_assert(sizeof(POINTS) == 4);

// Win16 MAKEPOINT: signed 16-bit halves of a message's lParam.
inline POINT MAKEPOINT(LPARAM l) { return POINT{(int16_t)LOWORD(l), (int16_t)HIWORD(l)}; }

// The export table every module declares once: {ordinal, name, address}, ended by {0, nullptr, nullptr}.
struct PLXEXPORT {
  WORD ordinal;
  const char* name;
  void* address;
};
#define PLX_EXPORT_TABLE extern "C" PLXMODULETABLE const PLXEXPORT PlxExports[]
#define PLX_EXPORT(ord, fn) {ord, #fn, reinterpret_cast<void*>(&fn)}
#define PLX_EXPORT_END {0, nullptr, nullptr}
