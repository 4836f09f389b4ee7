// The state of one playing pass and the geometry routines that work on it.
#pragma once

#include <array>
#include <cstring>
#include <vector>

#include "vectorview.h"

// One kind of GDI object selected through a most-recently-used cache of 10.
struct VectorCache {
  struct Entry {
    HGDIOBJ object;
    BYTE desc[50];
  };
  size_t descSize = 0;
  int stock = 0;
  int kind = 0;  // 0 font, 1 pen, 2 brush
  std::vector<Entry> entries;  // [0] is the object selected now
};

struct VectorFrameEntry {
  int16_t x, y;
  const BYTE* start;  // text runs: first character; boxes and paragraph ends: the item
  const BYTE* end;
};

struct VectorPlayer {
  WORD kind = 0;
  VectorCache caches[3];
  HRGN clip = 0;
  bool animate = false;
  int16_t sx = 1, sy = 1;

  // Transform lists: sets of entries, innermost last.
  std::vector<std::vector<SOVTRANSFORM>> itemList, stack;
  bool active = false, translationOnly = true, axisParallel = true;
  int rotation = 0;

  std::vector<POINT> listA, listB;
  WORD typeA = 0;
  POINT current{0, 0};
  bool relative = false;

  // Path
  std::vector<int> figureCounts;
  std::vector<POINT> pathPoints;
  int figures = 0;
  bool figureOpen = false;
  int pathDepth = 0;

  int groupDepth = 0;
  int cullLevel = 0;
  int fillMode = ALTERNATE;
  int clipMode = 0;

  BYTE work[LVM_WORKSIZE];

  // Text frame
  bool inFrame = false;
  SOVBEGINFRAME frame{};
  size_t frameSet = 0;  // its set's index in the stack
  int16_t baseline = 0;
  LONG usableWidth = 0;
  bool laidOut = false;
  size_t frameIndex = 0;
  std::vector<VectorFrameEntry> lines;
  const BYTE* chunkEnd = nullptr;  // of the chunk being played
};

// ---- geometry.cpp ---------------------------------------------------------------------------
void VectorRecomputeFlags(VectorPlayer& p);
void VectorPushTransforms(VectorPlayer& p, std::vector<std::vector<SOVTRANSFORM>>& list, size_t count,
                          const BYTE* entries);
void VectorPopTransforms(std::vector<std::vector<SOVTRANSFORM>>& list);
void VectorApplyTransforms(const VectorPlayer& p, const std::vector<std::vector<SOVTRANSFORM>>& list, POINT* pts,
                           size_t count);
// Item transform, then the stack.
void VectorTransformPoints(const VectorPlayer& p, POINT* pts, size_t count);
int VectorAngleOf(int16_t sx, int16_t sy, POINT c, POINT p);
LONG VectorRadiusOf(int16_t sx, int16_t sy, POINT c, POINT p);
// list A from an arc: kind 0 arc, 1 chord, 2 pie, 3 reverse arc.
void VectorArcToPoints(VectorPlayer& p, const RECT& r, POINT start, POINT end, int kind);
// Draws list A by type, or with draw false only flattens its curves into list B.
void VectorDrawPoints(HDC dc, VectorPlayer& p, WORD type, bool draw);
void VectorFlattenSegment(const POINT* s, std::vector<POINT>& out);
void VectorSplineToBezier(std::vector<POINT>& pts);
// 0: play the item as read; 1: the work buffer holds its replacement.
int VectorConvertItem(VectorPlayer& p, const BYTE* item, WORD length);
void VectorAddToPath(VectorPlayer& p);
void VectorDrawPath(HDC dc, VectorPlayer& p, WORD flags);
void VectorClipToPath(HDC dc, VectorPlayer& p, int mode);
// The point of the rect's ellipse at an angle (the angle forms' rule).
POINT VectorEllipsePoint(const SOVRECT& r, int angle);
// Point form of the arcs given other ways. The sweep form answers whether the arc turns
// clockwise from its start (a negative sweep); the pie form is always counter-clockwise.
bool VectorArcSweepForm(const VectorPlayer& p, POINT centre, int sweep, SOVARC* out);
bool VectorPieHereForm(const VectorPlayer& p, const SOVPIEHERE& d, SOVARC* out);
// The three-point arc through t to e from the current point: 0 collinear, 1 counter-clockwise,
// 2 clockwise.
int VectorArc3Form(const VectorPlayer& p, POINT t, POINT e, SOVARC* out);

// ---- frame.cpp ------------------------------------------------------------------------------
void VectorFrameItem(HDC dc, LVMDISPLAYINFO* vm, VectorPlayer& p, const BYTE* item, WORD id, WORD length);

// Reading item data: fields are little-endian and may sit at any byte.
template <class T>
inline T VectorField(const BYTE* data) {
  T v;
  std::memcpy(&v, data, sizeof v);
  return v;
}
inline POINT VectorPt(POINTS s) { return POINT{s.x, s.y}; }
