// Formatted chunks and moving through them: the formatting and counting passes, the two-slot
// and cell caches, line counts kept in the chunk table, and positions from line to line and
// chunk to chunk.
#pragma once

#include <cstdint>

#include <windows.h>

#include <chunker.h>

#include "lines.h"

struct DocView;

int WPFORMATCHUNK(int16_t chunk, WPCHUNKLAYOUT* slot, DocView* v, WPCELLCONTEXT* cell);
int WPCOUNTLINES(HGLOBAL h, int16_t chunk, DocView* v, WPCELLCONTEXT* cell);
// The same over bytes already locked (a row's cells, counted while the row is laid out).
int WPCOUNTDATA(const BYTE* p, size_t n, int16_t chunk, DocView* v, WPCELLCONTEXT* cell);
// The layout of a whole chunk comes from the two-slot cache; a cell's content from the cell cache.
// The reference stays valid until the next call.
WPCHUNKLAYOUT& WPMAKECURRENT(int16_t chunk, DocView* v, WPCELLCONTEXT* cell);
void WPFREELAYOUTS(DocView* v);
void WPREMEASUREALL(DocView* v);
// Marks one chunk's line count in the chunk table as owed again.
void WPREMEASURECHUNK(DocView* v, int chunk);
int WPLINECOUNT(int16_t chunk, DocView* v);
LONG WPLINEHEIGHT(const WPPOS& p, DocView* v);
void WPNORMALIZEPOS(WPPOS* p, DocView* v);
void WPLINESTARTPOS(WPPOS* p, DocView* v);
int WPNEXTCHUNK(int chunk, bool mayRead, DocView* v);
int WPPREVCHUNK(int chunk, DocView* v);
int WPCOMPARECHUNKS(int a, int b, DocView* v);
int WPCOMPARELINES(const WPPOS& a, const WPPOS& b, DocView* v);
int WPNEXTLINE(WPPOS* p, DocView* v);
int WPPREVLINE(WPPOS* p, DocView* v);
int WPADVANCELINES(WPPOS* out, const WPPOS& start, int n, DocView* v);
void WPBACKLINES(WPPOS* out, const WPPOS& start, int n, DocView* v);
void WPPAGEFORWARD(WPPOS* out, const WPPOS& start, int height, DocView* v);
void WPPAGEBACK(WPPOS* out, const WPPOS& start, int height, DocView* v);
int WPCOUNTCHUNKS(int a, int b, DocView* v);
int WPNTHCHUNK(int n, DocView* v);
CHCHUNKENTRY WPCHUNKENTRY(DocView* v, int chunk);
void WPPOSTOPOINT(const WPPOS& p, int* x, int* y, DocView* v);
int WPISLINEVISIBLE(const WPPOS& p, DocView* v);
// The recent chunks (WPRECENTCHUNKS): a copy of chunk kept as it is read; the kept copy, else 0;
// all given up.
void WPKEEPRECENT(DocView* v, int chunk);
HGLOBAL WPRECENTCHUNK(DocView* v, int chunk);
void WPFREERECENT(DocView* v);
// A pass may meet the chunker's failure; any std::bad_alloc becomes the bail-out.
[[noreturn]] void WPNOMEMORY();
