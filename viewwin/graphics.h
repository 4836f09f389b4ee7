// The view's cache of pictures and OLE objects, shared by graphics.cpp and ole.cpp.
#pragma once

#include <deque>

#include <windows.h>

#include "state.h"

// Cached bitmaps are held within this many bytes; beyond it the least recently drawn are
// dropped and drawn again when next needed.
extern DWORD VwGraphicBudget;

struct VwOleRecord {
  OLECLIENT client = {};
  OLECLIENTVTBL table = {};
  LPOLEOBJECT object = nullptr;
  int16_t released = 1;
  int16_t open = 0;
};

// The stream the OLE client reads an object through: the document's file from its position.
struct VwOleStream {
  OLESTREAM stream = {};        // first: the client's pointer is this record's
  OLESTREAMVTBL table = {};
  HFILE file = HFILE_ERROR;
};

struct VwGraphicCache {
  enum Kind : WORD { kNone = 0, kPicture = 1, kOle = 2 };
  struct Entry {
    DWORD key = 0;
    Kind kind = kNone;
    bool failed = false;
    bool loaded = false;
    bool busy = false;        // inside an OLE wait: a nested paint leaves it alone
    DWORD used = 0;           // the cache's clock at its last use
    DWORD bytes = 0;          // of its bitmap
    PLXDRAWINFO draw = {};
    VwOleRecord ole;
  };
  // Entries stay where they are while others are added (a nested paint may add one).
  std::deque<Entry> entries;
  DWORD clock = 0;
  DWORD bytes = 0;
  DWORD budget = 0;
  LHCLIENTDOC document = 0;
  VwOleStream stream;
  int waits = 0;                // OLE waits running
  bool destroyDeferred = false;  // the view was destroyed during one of them

  // The entry of key, made when there is none; it becomes the most recently used.
  Entry* Find(DWORD key);
  void DropBitmap(Entry& e);
  // Drops the oldest bitmaps (but keep's) until the budget holds.
  void Trim(const Entry* keep);
};

// Copies the bytes of the document at offset into a new "GRAF" temporary file (tempPath,
// PLX_MAXPATH bytes): at most length, never past the file's end. False (nothing left) on failure.
bool VwCopyFromDocument(PLXVIEWSTATE* vs, LONG offset, LONG length, char* tempPath);
// Draws the picture source straight into gi's context (direct) or into a new bitmap in *out.
bool VwRenderPicture(PLXVIEWSTATE* vs, const PLXGRAPHICINFO* gi, bool direct, PLXDRAWINFO* out);
void VwCrossedBox(HDC dc, const int16_t rect[4]);

// ole.cpp
bool VwOleLoad(PLXVIEWSTATE* vs, VwGraphicCache* cache, VwGraphicCache::Entry* e, const PLXGRAPHICINFO* gi);
bool VwOleDraw(VwGraphicCache* cache, VwGraphicCache::Entry* e, const PLXGRAPHICINFO* gi);
bool VwOleActivate(PLXVIEWSTATE* vs, VwGraphicCache* cache, VwGraphicCache::Entry* e, const PLXGRAPHICINFO* gi);
void VwOleRelease(VwGraphicCache* cache, VwGraphicCache::Entry* e);
void VwOleDropDocument(VwGraphicCache* cache);
// The stream routines the OLE client reads the document through.
PLXAPI DWORD PLXVWOLEGET(LPOLESTREAM stream, void* buffer, DWORD count);
PLXAPI DWORD PLXVWOLEPUT(LPOLESTREAM stream, const void* buffer, DWORD count);
PLXAPI int PLXVWOLECALLBACK(LPOLECLIENT client, OLE_NOTIFICATION notification, LPOLEOBJECT object);
