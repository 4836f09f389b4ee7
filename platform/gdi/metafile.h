// Metafiles (internal to GDI): the recorder behind a metafile DC, and the hooks the drawing
// entry points call when their DC records instead of drawing.
//
// A metafile DC is an information DC with a recorder: state calls keep their state (so the
// recorder knows the text colours and fonts in effect) and are recorded; drawing calls are only
// recorded. The object table is kept as playback will rebuild it: a created object takes the
// lowest free slot, a deleted one frees it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "gdi/gdiobj.h"

namespace plx::gdi {

struct MetaFileObj : GdiObject {
  MetaFileObj() : GdiObject(OBJ_METAFILE) {}
  std::vector<uint8_t> bits;  // METAHEADER and the records
};

struct MetaRecorder {
  MetaRecorder();
  ~MetaRecorder();
  std::vector<uint16_t> words;  // the records after the header
  std::vector<HGDIOBJ> slots;   // the object table; 0 is a free slot
  size_t maxObjects = 0;
  DWORD maxRecord = 0;
  std::string path;  // a disk metafile's file; empty for one in memory
  HDC hdc = 0;       // the metafile DC

  void Add(WORD fn, const std::vector<uint16_t>& params);
  int Find(HGDIOBJ h) const;
  // The slot of an object, recording its creation when it is not in the table yet (-1 when the
  // object cannot be recorded). Regions are always recorded anew: their contents change.
  int Use(HGDIOBJ h);
  void Free(int slot);  // records META_DELETEOBJECT
};

// Parameters in record order (each a WORD; negative ints are stored as their 16-bit form).
void MetaRec(DC* dc, WORD fn, std::initializer_list<int> params);
void MetaRecWords(DC* dc, WORD fn, const std::vector<uint16_t>& params);
inline void Push32(std::vector<uint16_t>& v, DWORD d) {
  v.push_back(WORD(d & 0xFFFF));
  v.push_back(WORD(d >> 16));
}
void MetaSelect(DC* dc, HGDIOBJ obj);
void MetaPoly(DC* dc, WORD fn, const POINT* points, int count);
void MetaPolyPolygon(DC* dc, const POINT* points, const int* counts, int polygons);
void MetaText(DC* dc, int x, int y, UINT options, const RECT* rect, const char* text, int count, const int* dx);
// FillRect, FrameRect and InvertRect as the pattern blits they are.
void MetaFillRect(DC* dc, const RECT& r, HBRUSH brush);
void MetaFrameRect(DC* dc, const RECT& r, HBRUSH brush);
// FillRgn (brush), PaintRgn, InvertRgn, FrameRgn (brush, w, h).
void MetaRegion(DC* dc, WORD fn, HRGN rgn, HBRUSH brush, int w, int h);
void MetaSelectClip(DC* dc, HRGN rgn);
// A blit from a DC: the source pixels go into the record as a DIB.
void MetaBlt(DC* dst, int x, int y, int w, int h, DC* src, int xs, int ys, int ws, int hs, DWORD rop);
void MetaStretchDib(DC* dc, int x, int y, int w, int h, int xs, int ys, int ws, int hs, const void* bits,
                    const BITMAPINFO* info, UINT usage, DWORD rop);
void MetaSetDibToDev(DC* dc, int x, int y, int w, int h, int xs, int ys, UINT start, UINT scans, const void* bits,
                     const BITMAPINFO* info, UINT usage);
void MetaSelectPalette(DC* dc, HPALETTE pal);
// A palette's entries change (META_SETPALENTRIES, META_ANIMATEPALETTE, META_RESIZEPALETTE with
// entries null): every metafile DC that has it selected records the change.
void MetaPaletteChange(HPALETTE pal, WORD fn, UINT start, UINT count, const PALETTEENTRY* entries);
// An object is being deleted: every recorder holding it records the deletion.
void MetaForget(HGDIOBJ obj);

// The bytes a DIB takes (header, colour table, bits of `scans` rows; -1 all rows), or 0 when the
// header is not one the layer decodes or does not fit in `avail` bytes.
size_t DibBytes(const uint8_t* p, size_t avail, UINT usage, long scans, size_t* headerSize, int* height = nullptr);

}  // namespace plx::gdi
