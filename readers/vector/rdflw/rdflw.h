// rdflw's instance record: presentation pages as vector sections, with text blocks and charts.
#pragma once

#include <cstdint>

#include <chunker.h>
#include <frame.h>
#include <vector.h>

// Record types
#define FLWREC_DRAWING 2
#define FLWREC_PAGE 3
#define FLWREC_LAYOUT 4
#define FLWREC_PALETTE 6
#define FLWREC_GROUPEND 12
#define FLWREC_END 14
#define FLWREC_STYLES 29
#define FLWREC_STYLE 30
#define FLWREC_SHAPE 52
#define FLWREC_GROUP 59
#define FLWREC_PATH 63
#define FLWREC_TEXT 64
#define FLWREC_ELLIPSE 65
#define FLWREC_BOXON 80
#define FLWREC_BOXOFF 81
#define FLWREC_SYMBOLS 83
#define FLWREC_SYMBOLSEND 84
#define FLWREC_COLORTABLE 87
#define FLWREC_COLORS 89
#define FLWREC_CHART 501
#define FLWREC_CHARTDATA 502
#define FLWREC_CHARTEND 503
#define FLWREC_EOF 0x7FFF

#define FLW_MAXSYMBOLS 15
#define FLW_MAXSUBPATHS 256
#define FLW_POINTBUF 128
#define FLW_TEXTWINDOW 1024
#define FLW_MAXRUN 1022
#define FLW_SCRATCH 50
#define FLW_MAXSERIES 26
#define FLW_MAXSLICES 16
#define FLW_NAMEBLOCK 1024
#define FLW_MAXNAMES 27

#pragma pack(push, 1)

// Where a record body stands: the current record's type, length, continuation flag and the
// bytes of it taken so far.
struct FLWRECSTATE {
  int32_t consumed;
  uint16_t length;
  uint16_t cont;
  uint16_t type;
};

struct FLWSYMBOL {
  int32_t pos;
  int16_t xMin, yMax, xMax, yMin;
};

// What the pre-scans find in the document and later records use: a page's layouts, the styles,
// the bullet symbols and the scheme colours. A later page's records may change them, so every
// chunk keeps them as they were when it began.
struct FLWDOC {
  int32_t stylesPos, titleLayout, basicLayout;
  uint16_t styleCount;
  uint16_t symbolCount;
  FLWSYMBOL symbols[FLW_MAXSYMBOLS];
  uint8_t scheme[64];
  int16_t left, right;  // the drawing's edges, where frames of no width end
};

// Chart options that carry from one chart to the next until an item sets them again.
struct FLWCHARTKEEP {
  uint16_t colours[FLW_MAXSERIES];
  uint8_t threeD;
  uint8_t valueLabels;
  uint32_t axisOptions;
  uint8_t legendOn;
  int16_t fontHeight;
  uint8_t fontColour;
  uint8_t fontFlags;
};

// The spot. The leading fields keep the reader's own fixed order; what follows them is the rest
// of the state a rebuilt chunk needs: the attributes items copy, the text block's paragraph
// state and the chart options that outlive a chart.
struct RDFLWSPOT {
  int32_t pos;                // stream position (the frame's default tell and seek)
  int16_t layoutPending;
  int16_t layoutUnpositioned;
  int32_t afterPage;          // stream position just after the page record
  int16_t object;             // 0, FLWREC_PATH or FLWREC_TEXT in progress
  uint16_t pointsSent;        // points of the current sub-path already sent
  uint16_t subPaths;
  uint16_t subPath;           // index of the current sub-path
  int32_t consumed;           // bytes of the current record taken
  uint8_t inChart;
  uint8_t boxOn;
  uint8_t rotatedGroup;
  int16_t bulletMode;         // a bullet symbol is drawn: no breaks, thin pens
  int32_t pathPos;            // after the poly-path's common header, pen and fill
  int16_t layoutChoice;
  int32_t textPos;            // after the text block's common header, pen and fill
  int16_t chartProgress;      // -1, else the chart's next drawing step
  int16_t level;
  uint16_t textIndex;         // where the text block resumes
  uint16_t windowOffset;      // text offset of the window the text buffer holds
  uint16_t length;            // of the current record
  uint16_t cont;              // continuation flag of the current record
  POINTS lastPoint;
  // -- beyond the fixed part
  uint16_t recType;
  uint8_t coords32;           // the object's points are 32-bit
  uint8_t counters[4];        // numbering counters of the paragraph levels
  int32_t chartPos;           // start of the FLWREC_CHART record being read or drawn
  int32_t windowPos;          // stream position of the text window's first byte
  FLWRECSTATE windowRec;      // the record state there
  uint16_t textLength;
  uint8_t levelStyles[10];
  int16_t pendingLevel;
  uint8_t fontDirty;          // the font changed since it last went out
  uint8_t paraStart;
  uint8_t bulletPending;      // the paragraph's bullet is still to go out
  LOGFONT font;
  LOGPEN pen;
  LOGBRUSH brush;
  COLORREF textColour;
  uint16_t align;
  uint16_t bullet;
  uint16_t bulletSize;
  COLORREF bulletColour;
  int16_t pl, ll, ip, ifirst, pr;
  FLWCHARTKEEP keep;
  FLWDOC doc;
};
static_assert(offsetof(RDFLWSPOT, pathPos) == 29);
static_assert(offsetof(RDFLWSPOT, chartProgress) == 39);
static_assert(offsetof(RDFLWSPOT, lastPoint) == 51);
static_assert(offsetof(RDFLWSPOT, recType) == 55);

struct FLWSERIES {
  char name[24];
  char name2[24];
  COLORREF colour;
  uint16_t one;
  uint16_t categories;
  uint16_t flags;
};
static_assert(sizeof(FLWSERIES) == 58);

#pragma pack(pop)

struct FLWCHART {
  int16_t kind, kind2;
  int16_t frame[4];           // left, top, right, bottom
  int32_t plotL, plotT, plotR, plotB;
  int32_t boxL, boxT, boxR, boxB;
  int32_t tableX0, tableColumn, tableRow, tableTop, tableLeft, tableRight, tableBottom;
  uint16_t categories, series, labelItems, firstLabelCount;
  int32_t seriesPos[FLW_MAXSERIES];
  int32_t firstLabelPos;
  int32_t categoryLabels, valueLabelsPos, titles, axisTitle1, axisTitle2, extraText;
  uint16_t titleCount;
  int32_t minimum, maximum, major, minor;
  int32_t item257[4];
  int16_t scale;
  uint16_t flags[FLW_MAXSERIES];
  uint8_t frameOn, sliceNames, dataTable;
  int16_t legendPos, legendColour, legendBeside;
  int32_t F;                  // the chart font height as the layout leaves it
  char names[2][FLW_NAMEBLOCK];
  uint16_t longest[2];
  uint8_t nonEmpty[2];
  FLWSERIES table[FLW_MAXSERIES];
  uint16_t tableCount;
  int16_t itemId, itemCount;
  // Drawing: the restart points passed, the one to resume after, where the record loop stands.
  int16_t step, target;
  int32_t back;
  FLWRECSTATE backRec;
  int32_t catCursor, valCursor;  // next strings of the category and value label items
  int32_t prevY[256];            // the previous series' top line of stacked areas
};

struct RDFLWPROC {
  RDFLWSPOT spot;
  CHVECTORHEADER header;
  HFILE file;
  uint16_t paletteSize;
  int32_t palettePos;
  uint32_t background;
  uint8_t colourMap[18];
  uint16_t subCounts[FLW_MAXSUBPATHS];
  uint8_t subFlags[FLW_MAXSUBPATHS];
  uint8_t pathClosed;
  int16_t pathBox[4];
  uint8_t quiet;              // a chart is laid out again without sending anything
  uint8_t ended;              // a read went past the end of the input
  POINTS points[FLW_POINTBUF];
  BYTE text[FLW_TEXTWINDOW];
  BYTE run[2 + FLW_MAXRUN + 2];
  char scratch[FLW_SCRATCH];
  BYTE item[64];              // a text item's head and its characters
  FLWCHART chart;
  VWPROCFRAME frame;
};
static_assert(VwProcLayoutOk<RDFLWPROC>());

// ---- Shared inside the reader -------------------------------------------------------------------
namespace flw {

// Bytes of the stream; past the end they read 0xFF.
int Byte(RDFLWPROC* p);
uint16_t Word(RDFLWPROC* p);
uint32_t Dword(RDFLWPROC* p);
int32_t Tell(RDFLWPROC* p);
void Seek(RDFLWPROC* p, int64_t pos);
// Body bytes of the current record, counted; CBody goes on into a continuation record.
int Body(RDFLWPROC* p);
uint16_t BodyWord(RDFLWPROC* p);
uint32_t BodyDword(RDFLWPROC* p);
int CBody(RDFLWPROC* p);
uint16_t CBodyWord(RDFLWPROC* p);
void SkipBody(RDFLWPROC* p, int32_t n);
// The rest of the record, with any continuation records after it.
void SkipRecord(RDFLWPROC* p);
void RecordHeader(RDFLWPROC* p);
FLWRECSTATE SaveRec(const RDFLWPROC* p);
void RestoreRec(RDFLWPROC* p, const FLWRECSTATE& r);

COLORREF MapColour(const RDFLWPROC* p, uint32_t number);
void DefaultAttributes(RDFLWPROC* p);

// Items (nothing goes out while p->quiet).
void Attr(RDFLWPROC* p, uint16_t id, const void* data, uint16_t size);
void Obj(RDFLWPROC* p, uint16_t id, const void* data, uint16_t size);
template <class T>
inline void Attr(RDFLWPROC* p, uint16_t id, const T& v) { Attr(p, id, &v, uint16_t(sizeof v)); }
template <class T>
inline void Obj(RDFLWPROC* p, uint16_t id, const T& v) { Obj(p, id, &v, uint16_t(sizeof v)); }
// A group end; true when the chunk is full and the read must return.
bool Group(RDFLWPROC* p);
void Polygon(RDFLWPROC* p, const POINTS* pts, int n, int type = SOPT_POLYGON);
void SendPen(RDFLWPROC* p);
void SendBrush(RDFLWPROC* p);

// Objects: true when a break filled the chunk.
bool Object(RDFLWPROC* p, int type);
bool ContinuePath(RDFLWPROC* p);
bool TextFirst(RDFLWPROC* p);
bool ContinueText(RDFLWPROC* p);

// Charts
void ChartStart(RDFLWPROC* p);
void ChartData(RDFLWPROC* p);
bool ChartEnd(RDFLWPROC* p);
bool ChartContinue(RDFLWPROC* p);
// Reads the chart of the spot's chart position again, up to `upTo` or its end.
void ChartCollect(RDFLWPROC* p, int32_t upTo);

}  // namespace flw

extern "C" {
uint16_t GETINT(HFILE file, HPROC proc);
uint32_t GETLONG(HFILE file, HPROC proc);
int16_t SETUPCHARTAREA(HPROC proc);
int16_t SOCHARTDONE(HPROC proc);
int16_t GETCHTDATA(int16_t count, int16_t id, HPROC proc);
}
