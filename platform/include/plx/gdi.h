// GDI: device contexts, objects, drawing, text, bitmaps, regions, palettes, printers, metafiles.
#pragma once
#include "wintypes.h"

// ---- Records with their Win16 byte layouts ------------------------------------------------
#define LF_FACESIZE 32

#pragma pack(push, 1)
struct LOGFONT {
  int16_t lfHeight;
  int16_t lfWidth;
  int16_t lfEscapement;
  int16_t lfOrientation;
  int16_t lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  char lfFaceName[LF_FACESIZE];
};

struct TEXTMETRIC {
  int16_t tmHeight;
  int16_t tmAscent;
  int16_t tmDescent;
  int16_t tmInternalLeading;
  int16_t tmExternalLeading;
  int16_t tmAveCharWidth;
  int16_t tmMaxCharWidth;
  int16_t tmWeight;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmFirstChar;
  BYTE tmLastChar;
  BYTE tmDefaultChar;
  BYTE tmBreakChar;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
  int16_t tmOverhang;
  int16_t tmDigitizedAspectX;
  int16_t tmDigitizedAspectY;
};

// EnumFontFamilies hands these out (the LOGFONT / TEXTMETRIC come first).
struct ENUMLOGFONT {
  LOGFONT elfLogFont;
  char elfFullName[64];
  char elfStyle[32];
};
struct NEWTEXTMETRIC {
  TEXTMETRIC tm;
  DWORD ntmFlags;
  WORD ntmSizeEM;
  WORD ntmCellHeight;
  WORD ntmAvgWidth;
};

struct LOGPEN {
  WORD lopnStyle;
  POINTS lopnWidth;
  COLORREF lopnColor;
};

struct LOGBRUSH {
  WORD lbStyle;
  COLORREF lbColor;
  int16_t lbHatch;
};

// bmBits is a native pointer (a far pointer in Win16), so the record is 18 bytes here.
struct BITMAP {
  int16_t bmType;
  int16_t bmWidth;
  int16_t bmHeight;
  int16_t bmWidthBytes;
  BYTE bmPlanes;
  BYTE bmBitsPixel;
  void* bmBits;
};

struct BITMAPFILEHEADER {
  WORD bfType;
  DWORD bfSize;
  WORD bfReserved1;
  WORD bfReserved2;
  DWORD bfOffBits;
};

struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};

struct BITMAPCOREHEADER {
  DWORD bcSize;
  WORD bcWidth;
  WORD bcHeight;
  WORD bcPlanes;
  WORD bcBitCount;
};

struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};

struct RGBTRIPLE {
  BYTE rgbtBlue;
  BYTE rgbtGreen;
  BYTE rgbtRed;
};

struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};

struct BITMAPCOREINFO {
  BITMAPCOREHEADER bmciHeader;
  RGBTRIPLE bmciColors[1];
};

struct PALETTEENTRY {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
};

struct LOGPALETTE {
  WORD palVersion;
  WORD palNumEntries;
  PALETTEENTRY palPalEntry[1];
};
#pragma pack(pop)

static_assert(sizeof(LOGFONT) == 50);
static_assert(offsetof(LOGFONT, lfCharSet) == 13);
static_assert(offsetof(LOGFONT, lfFaceName) == 18);
static_assert(sizeof(TEXTMETRIC) == 31);
static_assert(offsetof(TEXTMETRIC, tmItalic) == 16);
static_assert(offsetof(TEXTMETRIC, tmOverhang) == 25);
static_assert(sizeof(ENUMLOGFONT) == 146);
static_assert(sizeof(NEWTEXTMETRIC) == 41);
static_assert(sizeof(LOGPEN) == 10);
static_assert(sizeof(LOGBRUSH) == 8);
static_assert(sizeof(BITMAP) == 10 + sizeof(void*));
static_assert(sizeof(BITMAPFILEHEADER) == 14);
static_assert(sizeof(BITMAPINFOHEADER) == 40);
static_assert(sizeof(BITMAPCOREHEADER) == 12);
static_assert(sizeof(RGBQUAD) == 4);
static_assert(sizeof(RGBTRIPLE) == 3);
static_assert(sizeof(BITMAPINFO) == 44);
static_assert(sizeof(BITMAPCOREINFO) == 15);
static_assert(sizeof(PALETTEENTRY) == 4);
static_assert(sizeof(LOGPALETTE) == 8);

typedef LOGFONT* LPLOGFONT;
typedef TEXTMETRIC* LPTEXTMETRIC;
typedef LOGPEN* LPLOGPEN;
typedef LOGBRUSH* LPLOGBRUSH;
typedef BITMAP* LPBITMAP;
typedef BITMAPINFO* LPBITMAPINFO;
typedef BITMAPINFOHEADER* LPBITMAPINFOHEADER;
typedef LOGPALETTE* LPLOGPALETTE;
typedef PALETTEENTRY* LPPALETTEENTRY;

// ---- Constants ----------------------------------------------------------------------------
// Binary raster operations
#define R2_BLACK 1
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16

// Ternary raster operations (the operation index is bits 16-23)
#define SRCCOPY 0x00CC0020UL
#define SRCPAINT 0x00EE0086UL
#define SRCAND 0x008800C6UL
#define SRCINVERT 0x00660046UL
#define SRCERASE 0x00440328UL
#define NOTSRCCOPY 0x00330008UL
#define NOTSRCERASE 0x001100A6UL
#define MERGECOPY 0x00C000CAUL
#define MERGEPAINT 0x00BB0226UL
#define PATCOPY 0x00F00021UL
#define PATPAINT 0x00FB0A09UL
#define PATINVERT 0x005A0049UL
#define DSTINVERT 0x00550009UL
#define BLACKNESS 0x00000042UL
#define WHITENESS 0x00FF0062UL

// Mapping modes
#define MM_TEXT 1
#define MM_LOMETRIC 2
#define MM_HIMETRIC 3
#define MM_LOENGLISH 4
#define MM_HIENGLISH 5
#define MM_TWIPS 6
#define MM_ISOTROPIC 7
#define MM_ANISOTROPIC 8

// Pens
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6

// Brushes and hatches
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3
#define BS_INDEXED 4
#define BS_DIBPATTERN 5
#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5

// Stock objects
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16

// Object types (GetObjectType)
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_METADC 4
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
#define OBJ_METAFILE 9
#define OBJ_MEMDC 10

// Text alignment
#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24

// ExtTextOut options
#define ETO_GRAYED 0x0001
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

// DrawText
#define DT_TOP 0x0000
#define DT_LEFT 0x0000
#define DT_CENTER 0x0001
#define DT_RIGHT 0x0002
#define DT_VCENTER 0x0004
#define DT_BOTTOM 0x0008
#define DT_WORDBREAK 0x0010
#define DT_SINGLELINE 0x0020
#define DT_EXPANDTABS 0x0040
#define DT_TABSTOP 0x0080
#define DT_NOCLIP 0x0100
#define DT_EXTERNALLEADING 0x0200
#define DT_CALCRECT 0x0400
#define DT_NOPREFIX 0x0800
#define DT_INTERNAL 0x1000

// Background modes, polygon fill modes, stretch modes, flood fill types
#define TRANSPARENT 1
#define OPAQUE 2
#define ALTERNATE 1
#define WINDING 2
#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define STRETCH_ANDSCANS BLACKONWHITE
#define STRETCH_ORSCANS WHITEONBLACK
#define STRETCH_DELETESCANS COLORONCOLOR
#define FLOODFILLBORDER 0
#define FLOODFILLSURFACE 1

// Regions
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5
#define ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3

// DIBs and bitmaps
#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1
#define BI_RGB 0L
#define BI_RLE8 1L
#define BI_RLE4 2L
#define CBM_INIT 0x00000004L

// Palettes
#define PC_RESERVED 0x01
#define PC_EXPLICIT 0x02
#define PC_NOCOLLAPSE 0x04
#define SYSPAL_STATIC 1
#define SYSPAL_NOSTATIC 2
#define CLR_INVALID 0xFFFFFFFFUL

// GetDeviceCaps indexes
#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMBRUSHES 16
#define NUMPENS 18
#define NUMMARKERS 20
#define NUMFONTS 22
#define NUMCOLORS 24
#define PDEVICESIZE 26
#define CURVECAPS 28
#define LINECAPS 30
#define POLYGONALCAPS 32
#define TEXTCAPS 34
#define CLIPCAPS 36
#define RASTERCAPS 38
#define ASPECTX 40
#define ASPECTY 42
#define ASPECTXY 44
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108

// TECHNOLOGY answers
#define DT_PLOTTER 0
#define DT_RASDISPLAY 1
#define DT_RASPRINTER 2
#define DT_RASCAMERA 3
#define DT_CHARSTREAM 4
#define DT_METAFILE 5
#define DT_DISPFILE 6

// CURVECAPS, LINECAPS, POLYGONALCAPS, CLIPCAPS
#define CC_NONE 0
#define CC_CIRCLES 1
#define CC_PIE 2
#define CC_CHORD 4
#define CC_ELLIPSES 8
#define CC_WIDE 16
#define CC_STYLED 32
#define CC_WIDESTYLED 64
#define CC_INTERIORS 128
#define CC_ROUNDRECT 256
#define LC_NONE 0
#define LC_POLYLINE 2
#define LC_MARKER 4
#define LC_POLYMARKER 8
#define LC_WIDE 16
#define LC_STYLED 32
#define LC_WIDESTYLED 64
#define LC_INTERIORS 128
#define PC_NONE 0
#define PC_POLYGON 1
#define PC_RECTANGLE 2
#define PC_WINDPOLYGON 4
#define PC_SCANLINE 8
#define PC_WIDE 16
#define PC_STYLED 32
#define PC_WIDESTYLED 64
#define PC_INTERIORS 128
#define CP_NONE 0
#define CP_RECTANGLE 1
#define CP_REGION 2

// RASTERCAPS
#define RC_NONE 0
#define RC_BITBLT 0x0001
#define RC_BANDING 0x0002
#define RC_SCALING 0x0004
#define RC_BITMAP64 0x0008
#define RC_GDI20_OUTPUT 0x0010
#define RC_GDI20_STATE 0x0020
#define RC_SAVEBITMAP 0x0040
#define RC_DI_BITMAP 0x0080
#define RC_PALETTE 0x0100
#define RC_DIBTODEV 0x0200
#define RC_BIGFONT 0x0400
#define RC_STRETCHBLT 0x0800
#define RC_FLOODFILL 0x1000
#define RC_STRETCHDIB 0x2000
#define RC_OP_DX_OUTPUT 0x4000
#define RC_DEVBITS 0x8000

// TEXTCAPS
#define TC_OP_CHARACTER 0x0001
#define TC_OP_STROKE 0x0002
#define TC_CP_STROKE 0x0004
#define TC_CR_90 0x0008
#define TC_CR_ANY 0x0010
#define TC_SF_X_YINDEP 0x0020
#define TC_SA_DOUBLE 0x0040
#define TC_SA_INTEGER 0x0080
#define TC_SA_CONTIN 0x0100
#define TC_EA_DOUBLE 0x0200
#define TC_IA_ABLE 0x0400
#define TC_UA_ABLE 0x0800
#define TC_SO_ABLE 0x1000
#define TC_RA_ABLE 0x2000
#define TC_VA_ABLE 0x4000
#define TC_RESERVED 0x8000

// Fonts
#define OUT_DEFAULT_PRECIS 0
#define OUT_STRING_PRECIS 1
#define OUT_CHARACTER_PRECIS 2
#define OUT_STROKE_PRECIS 3
#define OUT_TT_PRECIS 4
#define OUT_DEVICE_PRECIS 5
#define OUT_RASTER_PRECIS 6
#define OUT_TT_ONLY_PRECIS 7
#define CLIP_DEFAULT_PRECIS 0
#define CLIP_CHARACTER_PRECIS 1
#define CLIP_STROKE_PRECIS 2
#define CLIP_MASK 0x0F
#define CLIP_LH_ANGLES 0x10
#define CLIP_TT_ALWAYS 0x20
#define CLIP_EMBEDDED 0x80
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define FF_SCRIPT 0x40
#define FF_DECORATIVE 0x50
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_EXTRALIGHT 200
#define FW_ULTRALIGHT 200
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_REGULAR 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_DEMIBOLD 600
#define FW_BOLD 700
#define FW_EXTRABOLD 800
#define FW_ULTRABOLD 800
#define FW_HEAVY 900
#define FW_BLACK 900
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define MAC_CHARSET 77
#define SHIFTJIS_CHARSET 128
#define HANGEUL_CHARSET 129
#define CHINESEBIG5_CHARSET 136
#define GREEK_CHARSET 161
#define TURKISH_CHARSET 162
#define BALTIC_CHARSET 186
#define RUSSIAN_CHARSET 204
#define EASTEUROPE_CHARSET 238
#define OEM_CHARSET 255
// tmPitchAndFamily low bits (TMPF_FIXED_PITCH set means variable pitch, as in Win16)
#define TMPF_FIXED_PITCH 0x01
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04
#define TMPF_DEVICE 0x08
// EnumFonts font types
#define RASTER_FONTTYPE 0x0001
#define DEVICE_FONTTYPE 0x0002
#define TRUETYPE_FONTTYPE 0x0004
// NEWTEXTMETRIC ntmFlags
#define NTM_ITALIC 0x00000001L
#define NTM_BOLD 0x00000020L
#define NTM_REGULAR 0x00000040L

// ---- Device contexts ----------------------------------------------------------------------
// "DISPLAY" (any case) is the virtual screen; "PLXPDF" (or "PLXPDF.DRV") the PDF printer, whose
// initData is a DEVMODE or null for the printer's current settings. Other drivers are refused.
PLXAPI HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* initData);
PLXAPI HDC CreateIC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* initData);
PLXAPI HDC CreateCompatibleDC(HDC hdc);
PLXAPI BOOL DeleteDC(HDC hdc);
PLXAPI int SaveDC(HDC hdc);
PLXAPI BOOL RestoreDC(HDC hdc, int saved);  // saved < 0: relative to the newest
PLXAPI int GetDeviceCaps(HDC hdc, int index);
PLXAPI DWORD GetDCOrg(HDC hdc);
// Device escapes; the display answers 0 (not supported) to every one, QUERYESCSUPPORT included.
// On the printer: QUERYESCSUPPORT (inData an int, or a WORD when inSize is 2), SETABORTPROC
// (inData is the ABORTPROC itself), STARTDOC (inData the document name), NEXTBAND (outData a RECT:
// the whole page, then an empty rectangle that ends the page), NEWFRAME, ENDDOC, ABORTDOC,
// GETPHYSPAGESIZE and GETPRINTINGOFFSET (outData a POINT), DRAWPATTERNRECT (inData a DRAWPATRECT,
// device units).
PLXAPI int Escape(HDC hdc, int escape, int inSize, LPCSTR inData, void* outData);
#define NEWFRAME 1
#define ABORTDOC 2
#define NEXTBAND 3
#define QUERYESCSUPPORT 8
#define SETABORTPROC 9
#define STARTDOC 10
#define ENDDOC 11
#define GETPHYSPAGESIZE 12
#define GETPRINTINGOFFSET 13
#define DRAWPATTERNRECT 25
// Escape failures
#define SP_ERROR (-1)
#define SP_APPABORT (-2)
#define SP_USERABORT (-3)
#define SP_OUTOFDISK (-4)
#define SP_OUTOFMEMORY (-5)
// Called between bands and pages with 0 (or an SP_ error); FALSE cancels the job.
typedef BOOL (*ABORTPROC)(HDC hdc, int error);

#pragma pack(push, 1)
// DRAWPATTERNRECT: wStyle 0 black, 1 white, 2 grey of wPattern percent.
struct DRAWPATRECT {
  POINTS ptPosition;
  POINTS ptSize;
  WORD wStyle;
  WORD wPattern;
};

#define CCHDEVICENAME 32
struct DEVMODE {
  char dmDeviceName[CCHDEVICENAME];
  WORD dmSpecVersion;
  WORD dmDriverVersion;
  WORD dmSize;
  WORD dmDriverExtra;
  DWORD dmFields;
  int16_t dmOrientation;
  int16_t dmPaperSize;
  int16_t dmPaperLength;  // 0.1 mm
  int16_t dmPaperWidth;   // 0.1 mm
  int16_t dmScale;
  int16_t dmCopies;
  int16_t dmDefaultSource;
  int16_t dmPrintQuality;
  int16_t dmColor;
  int16_t dmDuplex;
  int16_t dmYResolution;
  int16_t dmTTOption;
};
#pragma pack(pop)
static_assert(sizeof(DRAWPATRECT) == 12);
static_assert(sizeof(DEVMODE) == 68);
static_assert(offsetof(DEVMODE, dmFields) == 40);
static_assert(offsetof(DEVMODE, dmOrientation) == 44);
static_assert(offsetof(DEVMODE, dmPaperSize) == 46);
typedef DEVMODE* LPDEVMODE;

#define DM_SPECVERSION 0x030A
#define DM_ORIENTATION 0x00000001L
#define DM_PAPERSIZE 0x00000002L
#define DM_PAPERLENGTH 0x00000004L
#define DM_PAPERWIDTH 0x00000008L
#define DM_SCALE 0x00000010L
#define DM_COPIES 0x00000100L
#define DM_DEFAULTSOURCE 0x00000200L
#define DM_PRINTQUALITY 0x00000400L
#define DM_COLOR 0x00000800L
#define DM_DUPLEX 0x00001000L
#define DM_YRESOLUTION 0x00002000L
#define DM_TTOPTION 0x00004000L
#define DMORIENT_PORTRAIT 1
#define DMORIENT_LANDSCAPE 2
#define DMPAPER_LETTER 1
#define DMPAPER_A4 9
#define DMCOLOR_MONOCHROME 1
#define DMCOLOR_COLOR 2
// ExtDeviceMode modes
#define DM_UPDATE 1
#define DM_COPY 2
#define DM_PROMPT 4
#define DM_MODIFY 8
#define DM_IN_BUFFER DM_MODIFY
#define DM_IN_PROMPT DM_PROMPT
#define DM_OUT_BUFFER DM_COPY
#define DM_OUT_DEFAULT DM_UPDATE

// The printer driver "PLXPDF.DRV" (a built-in module; programs reach these through
// GetProcAddress as they would a driver's). ExtDeviceMode with mode 0 answers the size of the
// DEVMODE; otherwise IDOK or IDCANCEL (the set-up dialog cancelled), negative on failure.
// The settings live in WIN.INI under the device name (or the given profile file).
typedef int (*LPFNDEVMODE)(HWND hwnd, HINSTANCE driver, LPDEVMODE out, LPSTR device, LPSTR port,
                           LPDEVMODE in, LPSTR profile, WORD mode);
PLXAPI int ExtDeviceMode(HWND hwnd, HINSTANCE driver, LPDEVMODE out, LPSTR device, LPSTR port, LPDEVMODE in,
                         LPSTR profile, WORD mode);
// The set-up dialog on the current settings; TRUE when confirmed.
PLXAPI BOOL DeviceMode(HWND hwnd, HINSTANCE driver, LPSTR device, LPSTR port);
// Control ids of the set-up dialog (for headless hooks).
#define PLXPDF_ID_LETTER 101
#define PLXPDF_ID_A4 102
#define PLXPDF_ID_PORTRAIT 111
#define PLXPDF_ID_LANDSCAPE 112
// Where the port "FILE:" writes each document from now on (null: "print.pdf" in the current
// directory, or the first of print1.pdf, print2.pdf ... that does not exist).
PLXAPI void PlxSetPrintFile(LPCSTR path);
// The title (UTF-8) the PDF printer gives each document from now on (null: the document's name
// from STARTDOC).
PLXAPI void PlxSetPrintTitle(LPCSTR title);

// ---- Attributes ---------------------------------------------------------------------------
PLXAPI COLORREF SetTextColor(HDC hdc, COLORREF color);
PLXAPI COLORREF GetTextColor(HDC hdc);
PLXAPI COLORREF SetBkColor(HDC hdc, COLORREF color);
PLXAPI COLORREF GetBkColor(HDC hdc);
PLXAPI int SetBkMode(HDC hdc, int mode);
PLXAPI int GetBkMode(HDC hdc);
PLXAPI int SetROP2(HDC hdc, int rop2);
PLXAPI int GetROP2(HDC hdc);
PLXAPI int SetPolyFillMode(HDC hdc, int mode);
PLXAPI int GetPolyFillMode(HDC hdc);
PLXAPI int SetStretchBltMode(HDC hdc, int mode);
PLXAPI int GetStretchBltMode(HDC hdc);
PLXAPI UINT SetTextAlign(HDC hdc, UINT align);
PLXAPI UINT GetTextAlign(HDC hdc);
PLXAPI int SetTextCharacterExtra(HDC hdc, int extra);
PLXAPI int GetTextCharacterExtra(HDC hdc);
PLXAPI int SetTextJustification(HDC hdc, int breakExtra, int breakCount);
PLXAPI DWORD SetBrushOrg(HDC hdc, int x, int y);   // previous origin packed (x low, y high)
PLXAPI DWORD GetBrushOrg(HDC hdc);
PLXAPI BOOL SetBrushOrgEx(HDC hdc, int x, int y, POINT* previous);
PLXAPI BOOL GetBrushOrgEx(HDC hdc, POINT* org);

// ---- Mapping modes ------------------------------------------------------------------------
// The Win16 forms answer the previous value packed in a DWORD (x or cx low, y or cy high).
PLXAPI int SetMapMode(HDC hdc, int mode);
PLXAPI int GetMapMode(HDC hdc);
PLXAPI DWORD SetWindowOrg(HDC hdc, int x, int y);
PLXAPI DWORD SetWindowExt(HDC hdc, int cx, int cy);
PLXAPI DWORD SetViewportOrg(HDC hdc, int x, int y);
PLXAPI DWORD SetViewportExt(HDC hdc, int cx, int cy);
PLXAPI DWORD GetWindowOrg(HDC hdc);
PLXAPI DWORD GetWindowExt(HDC hdc);
PLXAPI DWORD GetViewportOrg(HDC hdc);
PLXAPI DWORD GetViewportExt(HDC hdc);
PLXAPI DWORD OffsetWindowOrg(HDC hdc, int dx, int dy);
PLXAPI DWORD OffsetViewportOrg(HDC hdc, int dx, int dy);
PLXAPI DWORD ScaleWindowExt(HDC hdc, int xNum, int xDenom, int yNum, int yDenom);
PLXAPI DWORD ScaleViewportExt(HDC hdc, int xNum, int xDenom, int yNum, int yDenom);
PLXAPI BOOL SetWindowOrgEx(HDC hdc, int x, int y, POINT* previous);
PLXAPI BOOL SetWindowExtEx(HDC hdc, int cx, int cy, SIZE* previous);
PLXAPI BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* previous);
PLXAPI BOOL SetViewportExtEx(HDC hdc, int cx, int cy, SIZE* previous);
PLXAPI BOOL GetWindowOrgEx(HDC hdc, POINT* org);
PLXAPI BOOL GetWindowExtEx(HDC hdc, SIZE* ext);
PLXAPI BOOL GetViewportOrgEx(HDC hdc, POINT* org);
PLXAPI BOOL GetViewportExtEx(HDC hdc, SIZE* ext);
PLXAPI BOOL OffsetWindowOrgEx(HDC hdc, int dx, int dy, POINT* previous);
PLXAPI BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, POINT* previous);
PLXAPI BOOL ScaleWindowExtEx(HDC hdc, int xNum, int xDenom, int yNum, int yDenom, SIZE* previous);
PLXAPI BOOL ScaleViewportExtEx(HDC hdc, int xNum, int xDenom, int yNum, int yDenom, SIZE* previous);
PLXAPI BOOL LPtoDP(HDC hdc, POINT* points, int count);
PLXAPI BOOL DPtoLP(HDC hdc, POINT* points, int count);

// ---- Rectangles ---------------------------------------------------------------------------
PLXAPI void SetRect(RECT* r, int left, int top, int right, int bottom);
PLXAPI void SetRectEmpty(RECT* r);
PLXAPI void CopyRect(RECT* dst, const RECT* src);
PLXAPI void InflateRect(RECT* r, int dx, int dy);
PLXAPI void OffsetRect(RECT* r, int dx, int dy);
PLXAPI BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b);
PLXAPI BOOL UnionRect(RECT* dst, const RECT* a, const RECT* b);
PLXAPI BOOL SubtractRect(RECT* dst, const RECT* a, const RECT* b);
PLXAPI BOOL EqualRect(const RECT* a, const RECT* b);
PLXAPI BOOL IsRectEmpty(const RECT* r);
PLXAPI BOOL PtInRect(const RECT* r, POINT p);

// ---- Objects ------------------------------------------------------------------------------
PLXAPI HGDIOBJ GetStockObject(int index);
PLXAPI HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj);  // a region answers its region result
PLXAPI BOOL DeleteObject(HGDIOBJ obj);
PLXAPI int GetObject(HGDIOBJ obj, int size, void* out);
PLXAPI DWORD GetObjectType(HGDIOBJ obj);
PLXAPI BOOL UnrealizeObject(HGDIOBJ obj);
PLXAPI BOOL IsGDIObject(HGDIOBJ obj);
PLXAPI HPEN CreatePen(int style, int width, COLORREF color);
PLXAPI HPEN CreatePenIndirect(const LOGPEN* pen);
PLXAPI HBRUSH CreateSolidBrush(COLORREF color);
PLXAPI HBRUSH CreateHatchBrush(int hatch, COLORREF color);
PLXAPI HBRUSH CreatePatternBrush(HBITMAP bitmap);
PLXAPI HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);

// ---- Drawing ------------------------------------------------------------------------------
// Shapes fill up to but not including their right and bottom edges; arcs run counter-clockwise
// as seen on the output.
PLXAPI DWORD MoveTo(HDC hdc, int x, int y);  // the previous position packed (x low, y high)
PLXAPI BOOL MoveToEx(HDC hdc, int x, int y, POINT* previous);
PLXAPI DWORD GetCurrentPosition(HDC hdc);
PLXAPI BOOL GetCurrentPositionEx(HDC hdc, POINT* position);
PLXAPI BOOL LineTo(HDC hdc, int x, int y);
PLXAPI BOOL Polyline(HDC hdc, const POINT* points, int count);
PLXAPI BOOL Polygon(HDC hdc, const POINT* points, int count);
PLXAPI BOOL PolyPolygon(HDC hdc, const POINT* points, const int* counts, int polygons);
typedef void (*LINEDDAPROC)(int x, int y, LPARAM data);
PLXAPI void LineDDA(int x1, int y1, int x2, int y2, LINEDDAPROC proc, LPARAM data);
PLXAPI BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
PLXAPI BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int ellipseW, int ellipseH);
PLXAPI BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
PLXAPI BOOL Arc(HDC hdc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
PLXAPI BOOL Chord(HDC hdc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
PLXAPI BOOL Pie(HDC hdc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
PLXAPI int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
PLXAPI int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush);
PLXAPI void InvertRect(HDC hdc, const RECT* rect);
PLXAPI void DrawFocusRect(HDC hdc, const RECT* rect);
PLXAPI BOOL PatBlt(HDC hdc, int x, int y, int cx, int cy, DWORD rop);
PLXAPI BOOL FloodFill(HDC hdc, int x, int y, COLORREF border);
PLXAPI BOOL ExtFloodFill(HDC hdc, int x, int y, COLORREF color, UINT type);
PLXAPI BOOL DrawIcon(HDC hdc, int x, int y, HICON icon);
PLXAPI COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
PLXAPI COLORREF GetPixel(HDC hdc, int x, int y);

// ---- Bitmaps ------------------------------------------------------------------------------
// Bitmap bits rows are padded to 16 bits; 1 bit per pixel: bit 7 is the leftmost, 1 is white.
PLXAPI HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPixel, const void* bits);
PLXAPI HBITMAP CreateBitmapIndirect(const BITMAP* bitmap);
PLXAPI HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
PLXAPI HBITMAP CreateDiscardableBitmap(HDC hdc, int width, int height);
PLXAPI LONG GetBitmapBits(HBITMAP bitmap, LONG size, void* bits);
PLXAPI LONG SetBitmapBits(HBITMAP bitmap, DWORD size, const void* bits);
PLXAPI DWORD SetBitmapDimension(HBITMAP bitmap, int cx, int cy);  // 0.1 mm units
PLXAPI DWORD GetBitmapDimension(HBITMAP bitmap);
PLXAPI BOOL SetBitmapDimensionEx(HBITMAP bitmap, int cx, int cy, SIZE* previous);
PLXAPI BOOL GetBitmapDimensionEx(HBITMAP bitmap, SIZE* size);
// Monochrome to colour: 0 takes the destination's text colour, 1 its background colour.
// Colour to monochrome: the source's background colour becomes 1, every other colour 0.
PLXAPI BOOL BitBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int xSrc, int ySrc, DWORD rop);
PLXAPI BOOL StretchBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int xSrc, int ySrc, int cxSrc, int cySrc,
                       DWORD rop);

// DIBs: rows bottom-up (top-down when biHeight < 0), padded to 32 bits; colour tables of RGBQUAD
// (DIB_RGB_COLORS) or WORD indexes into the DC's palette (DIB_PAL_COLORS). Scan numbers count
// from the bottom row; SetDIBitsToDevice's ySrc too, and StretchDIBits' source rectangle.
PLXAPI HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                              const BITMAPINFO* info, UINT usage);
PLXAPI int SetDIBits(HDC hdc, HBITMAP bitmap, UINT startScan, UINT scans, const void* bits, const BITMAPINFO* info,
                     UINT usage);
// bits null: fills in info (size, depth, colour table) and answers the height.
PLXAPI int GetDIBits(HDC hdc, HBITMAP bitmap, UINT startScan, UINT scans, void* bits, BITMAPINFO* info, UINT usage);
PLXAPI int SetDIBitsToDevice(HDC hdc, int x, int y, int cx, int cy, int xSrc, int ySrc, UINT startScan, UINT scans,
                             const void* bits, const BITMAPINFO* info, UINT usage);
PLXAPI int StretchDIBits(HDC hdc, int x, int y, int cx, int cy, int xSrc, int ySrc, int cxSrc, int cySrc,
                         const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
// A packed DIB (BITMAPINFO, colours, bits) in a global block; the brush keeps its own copy.
PLXAPI HBRUSH CreateDIBPatternBrush(HGLOBAL packedDib, UINT usage);
PLXAPI HBRUSH PlxCreateDIBPatternBrushPt(const void* packedDib, UINT usage);

// ---- Fonts and text -----------------------------------------------------------------------
PLXAPI HFONT CreateFont(int height, int width, int escapement, int orientation, int weight,
                        BYTE italic, BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                        BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, LPCSTR face);
PLXAPI HFONT CreateFontIndirect(const LOGFONT* font);
PLXAPI BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int count);
PLXAPI BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count,
                       const int* dx);
PLXAPI DWORD GetTextExtent(HDC hdc, LPCSTR text, int count);   // cx low, cy high
PLXAPI BOOL GetTextExtentPoint(HDC hdc, LPCSTR text, int count, SIZE* size);
PLXAPI BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* metrics);
PLXAPI BOOL GetCharWidth(HDC hdc, UINT first, UINT last, int* widths);
PLXAPI int GetTextFace(HDC hdc, int size, LPSTR face);
// DT_* formats; count -1 means up to the terminating zero. Answers the height drawn.
PLXAPI int DrawText(HDC hdc, LPCSTR text, int count, RECT* rect, UINT format);
typedef BOOL (*GRAYSTRINGPROC)(HDC hdc, LPARAM data, int count);
// proc null: data is the text. cx, cy 0: the text's extent.
PLXAPI BOOL GrayString(HDC hdc, HBRUSH brush, GRAYSTRINGPROC proc, LPARAM data, int count, int x, int y, int cx, int cy);
// The callback gets LOGFONT/TEXTMETRIC pointers; from EnumFontFamilies they point at an
// ENUMLOGFONT and a NEWTEXTMETRIC. A zero answer stops the enumeration.
typedef int (*FONTENUMPROC)(const LOGFONT* font, const TEXTMETRIC* metrics, int fontType, LPARAM data);
PLXAPI int EnumFonts(HDC hdc, LPCSTR face, FONTENUMPROC proc, LPARAM data);
PLXAPI int EnumFontFamilies(HDC hdc, LPCSTR family, FONTENUMPROC proc, LPARAM data);
PLXAPI DWORD SetMapperFlags(HDC hdc, DWORD flags);

// ---- Regions and clipping -----------------------------------------------------------------
// Region coordinates are device units when selected as a clip region, logical units when
// painted (FillRgn and kin).
PLXAPI HRGN CreateRectRgn(int left, int top, int right, int bottom);
PLXAPI HRGN CreateRectRgnIndirect(const RECT* rect);
PLXAPI HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
PLXAPI HRGN CreateEllipticRgnIndirect(const RECT* rect);
PLXAPI HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseW, int ellipseH);
PLXAPI HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode);
PLXAPI HRGN CreatePolyPolygonRgn(const POINT* points, const int* counts, int polygons, int fillMode);
PLXAPI int CombineRgn(HRGN dst, HRGN src1, HRGN src2, int mode);
PLXAPI void SetRectRgn(HRGN rgn, int left, int top, int right, int bottom);
PLXAPI int OffsetRgn(HRGN rgn, int dx, int dy);
PLXAPI BOOL EqualRgn(HRGN a, HRGN b);
PLXAPI int GetRgnBox(HRGN rgn, RECT* box);
PLXAPI BOOL PtInRegion(HRGN rgn, int x, int y);
PLXAPI BOOL RectInRegion(HRGN rgn, const RECT* rect);
PLXAPI BOOL FillRgn(HDC hdc, HRGN rgn, HBRUSH brush);
PLXAPI BOOL FrameRgn(HDC hdc, HRGN rgn, HBRUSH brush, int width, int height);
PLXAPI BOOL InvertRgn(HDC hdc, HRGN rgn);
PLXAPI BOOL PaintRgn(HDC hdc, HRGN rgn);
PLXAPI int SelectClipRgn(HDC hdc, HRGN rgn);  // a copy is kept; 0 removes the clip region
PLXAPI int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
PLXAPI int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
PLXAPI int OffsetClipRgn(HDC hdc, int dx, int dy);
PLXAPI int GetClipBox(HDC hdc, RECT* box);
PLXAPI BOOL PtVisible(HDC hdc, int x, int y);
PLXAPI BOOL RectVisible(HDC hdc, const RECT* rect);

// ---- Palettes -----------------------------------------------------------------------------
PLXAPI HPALETTE CreatePalette(const LOGPALETTE* palette);
PLXAPI HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL background);
PLXAPI UINT RealizePalette(HDC hdc);  // entries newly mapped into the system palette
PLXAPI void AnimatePalette(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries);
PLXAPI UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);
PLXAPI UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries);
PLXAPI BOOL ResizePalette(HPALETTE palette, UINT count);
PLXAPI UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color);
PLXAPI COLORREF GetNearestColor(HDC hdc, COLORREF color);
PLXAPI UINT GetSystemPaletteEntries(HDC hdc, UINT start, UINT count, PALETTEENTRY* entries);
PLXAPI UINT GetSystemPaletteUse(HDC hdc);
PLXAPI UINT SetSystemPaletteUse(HDC hdc, UINT use);
PLXAPI int UpdateColors(HDC hdc);

// ---- Metafiles ----------------------------------------------------------------------------
#pragma pack(push, 1)
struct METAHEADER {
  WORD mtType;          // 1 in memory, 2 on disk
  WORD mtHeaderSize;    // in words: 9
  WORD mtVersion;       // 0x0300
  DWORD mtSize;         // the whole metafile in words
  WORD mtNoObjects;     // slots of the object table
  DWORD mtMaxRecord;    // the largest record in words
  WORD mtNoParameters;  // unused
};
struct METARECORD {
  DWORD rdSize;  // in words, these 3 included
  WORD rdFunction;
  WORD rdParm[1];
};
// The clipboard's CF_METAFILEPICT (a global block holding this).
struct METAFILEPICT {
  int16_t mm;
  int16_t xExt;
  int16_t yExt;
  WORD hMF;
};
struct HANDLETABLE {
  HGDIOBJ objectHandle[1];
};
#pragma pack(pop)
static_assert(sizeof(METAHEADER) == 18);
static_assert(offsetof(METAHEADER, mtSize) == 6);
static_assert(offsetof(METAHEADER, mtMaxRecord) == 12);
static_assert(sizeof(METARECORD) == 8);
static_assert(sizeof(METAFILEPICT) == 8);
static_assert(sizeof(HANDLETABLE) == 2);
typedef METAHEADER* LPMETAHEADER;
typedef METARECORD* LPMETARECORD;
typedef METAFILEPICT* LPMETAFILEPICT;
typedef HANDLETABLE* LPHANDLETABLE;

// Record numbers: the low byte names the call, the high byte is its usual parameter count.
#define META_SETBKCOLOR 0x0201
#define META_SETBKMODE 0x0102
#define META_SETMAPMODE 0x0103
#define META_SETROP2 0x0104
#define META_SETRELABS 0x0105
#define META_SETPOLYFILLMODE 0x0106
#define META_SETSTRETCHBLTMODE 0x0107
#define META_SETTEXTCHAREXTRA 0x0108
#define META_SETTEXTCOLOR 0x0209
#define META_SETTEXTJUSTIFICATION 0x020A
#define META_SETWINDOWORG 0x020B
#define META_SETWINDOWEXT 0x020C
#define META_SETVIEWPORTORG 0x020D
#define META_SETVIEWPORTEXT 0x020E
#define META_OFFSETWINDOWORG 0x020F
#define META_SCALEWINDOWEXT 0x0410
#define META_OFFSETVIEWPORTORG 0x0211
#define META_SCALEVIEWPORTEXT 0x0412
#define META_LINETO 0x0213
#define META_MOVETO 0x0214
#define META_EXCLUDECLIPRECT 0x0415
#define META_INTERSECTCLIPRECT 0x0416
#define META_ARC 0x0817
#define META_ELLIPSE 0x0418
#define META_FLOODFILL 0x0419
#define META_PIE 0x081A
#define META_RECTANGLE 0x041B
#define META_ROUNDRECT 0x061C
#define META_PATBLT 0x061D
#define META_SAVEDC 0x001E
#define META_SETPIXEL 0x041F
#define META_OFFSETCLIPRGN 0x0220
#define META_TEXTOUT 0x0521
#define META_BITBLT 0x0922
#define META_STRETCHBLT 0x0B23
#define META_POLYGON 0x0324
#define META_POLYLINE 0x0325
#define META_ESCAPE 0x0626
#define META_RESTOREDC 0x0127
#define META_FILLREGION 0x0228
#define META_FRAMEREGION 0x0429
#define META_INVERTREGION 0x012A
#define META_PAINTREGION 0x012B
#define META_SELECTCLIPREGION 0x012C
#define META_SELECTOBJECT 0x012D
#define META_SETTEXTALIGN 0x012E
#define META_DRAWTEXT 0x062F
#define META_CHORD 0x0830
#define META_SETMAPPERFLAGS 0x0231
#define META_EXTTEXTOUT 0x0A32
#define META_SETDIBTODEV 0x0D33
#define META_SELECTPALETTE 0x0234
#define META_REALIZEPALETTE 0x0035
#define META_ANIMATEPALETTE 0x0436
#define META_SETPALENTRIES 0x0037
#define META_POLYPOLYGON 0x0538
#define META_RESIZEPALETTE 0x0139
#define META_DIBBITBLT 0x0940
#define META_DIBSTRETCHBLT 0x0B41
#define META_DIBCREATEPATTERNBRUSH 0x0142
#define META_STRETCHDIB 0x0F43
#define META_EXTFLOODFILL 0x0548
#define META_RESETDC 0x014C
#define META_STARTDOC 0x014D
#define META_STARTPAGE 0x004F
#define META_ENDPAGE 0x0050
#define META_ABORTDOC 0x0052
#define META_ENDDOC 0x005E
#define META_DELETEOBJECT 0x01F0
#define META_CREATEPALETTE 0x00F7
#define META_CREATEBRUSH 0x00F8
#define META_CREATEPATTERNBRUSH 0x01F9
#define META_CREATEPENINDIRECT 0x02FA
#define META_CREATEFONTINDIRECT 0x02FB
#define META_CREATEBRUSHINDIRECT 0x02FC
#define META_CREATEBITMAPINDIRECT 0x02FD
#define META_CREATEBITMAP 0x06FE
#define META_CREATEREGION 0x06FF

// A metafile DC records each drawing call (shapes, text, blits as DIBs, regions, clipping, modes,
// mapping, the objects it selects, palettes) and draws nothing; it answers GetDeviceCaps as the
// display does, TECHNOLOGY aside (DT_METAFILE). FillRect, FrameRect and InvertRect are recorded
// as pattern blits; DrawIcon and DrawFocusRect have no record.
// filename null: a metafile in memory; otherwise CloseMetaFile also writes the file.
PLXAPI HDC CreateMetaFile(LPCSTR filename);
PLXAPI HMETAFILE CloseMetaFile(HDC hdc);
PLXAPI BOOL DeleteMetaFile(HMETAFILE mf);
PLXAPI HMETAFILE GetMetaFile(LPCSTR filename);  // a disk metafile (a placeable header is skipped)
PLXAPI HMETAFILE CopyMetaFile(HMETAFILE mf, LPCSTR filename);  // filename null: in memory
// The metafile's bytes in a new global block; the metafile handle is no longer valid.
PLXAPI HGLOBAL GetMetaFileBits(HMETAFILE mf);
// A metafile from a global block of its bytes; the block is taken over (freed here).
PLXAPI HMETAFILE SetMetaFileBits(HGLOBAL bits);
PLXAPI HMETAFILE SetMetaFileBitsBetter(HGLOBAL bits);
// Plays every record the data holds and can be trusted (sizes, counts and object indexes are
// checked against the data; what does not fit is skipped). The DC's state is restored after and
// the objects the metafile made are deleted.
PLXAPI BOOL PlayMetaFile(HDC hdc, HMETAFILE mf);
// One record, rdSize words long; objects made take free slots of the table (count slots).
PLXAPI void PlayMetaFileRecord(HDC hdc, HANDLETABLE* table, const METARECORD* record, UINT count);
typedef int (*MFENUMPROC)(HDC hdc, HANDLETABLE* table, METARECORD* record, int objects, LPARAM data);
PLXAPI BOOL EnumMetaFile(HDC hdc, HMETAFILE mf, MFENUMPROC proc, LPARAM data);
// The layer's own: a placeable metafile's file image (22-byte header, then the metafile) in a
// new global block. Its box is the window origin and extent the metafile sets first; its units
// per inch make that box xExt by yExt hundredths of a millimetre (a CF_METAFILEPICT's extents).
PLXAPI HGLOBAL PlxPlaceableMetaFile(HMETAFILE mf, int xExt, int yExt);
// The layer's own: the Unicode character a byte stands for in a font of the character set
// (ANSI 1252, OEM 437, SYMBOL, EASTEUROPE 1250, RUSSIAN 1251, GREEK 1253, TURKISH 1254, BALTIC
// 1257; any other set as ANSI), as text is drawn; 0 where the set has no character there.
PLXAPI DWORD PlxCharToUnicode(BYTE charset, BYTE b);
// The layer's own: the UTF-8 bytes of a character below 0x10000 into out (room for 3); their count.
PLXAPI int PlxUnicodeToUtf8(DWORD u, char* out);

// ---- Settings and test hooks --------------------------------------------------------------
// The virtual screen: size in pixels, dots per inch, bits per pixel (32 true colour; 8 a
// 256-colour palette screen answering RC_PALETTE; 4 the 16 fixed colours). Drawing made before
// is lost.
PLXAPI void PlxSetScreen(int width, int height, int dpi, int bitsPerPixel);
// Fixed-metric fonts for tests: every face has height h (|lfHeight| in device pixels, 16 when 0),
// ascent 4h/5, every glyph h/2 wide (lfWidth when given); a glyph other than a space is drawn as
// a filled box of its cell width less one pixel, from the cell top down to the baseline.
PLXAPI void PlxSetFixedMetricFonts(BOOL on);
// Grey-scale anti-aliased text (the default) or aliased text.
PLXAPI void PlxSetTextAntialias(BOOL on);
// Nearest-neighbour blits row by row (the default) or pixel by pixel: the pixels are the same
// either way, which tests check.
PLXAPI void PlxSetRowBlits(BOOL on);
// Trace mode: each GDI call on the DC is recorded as one line of text: the call's name and its
// arguments, integers in decimal, colours and raster operations as six hex digits, text quoted
// ("LineTo 10 20", "SetTextColor 0000FF", "TextOut 5 6 \"hi\""). Composite calls (DrawText,
// GrayString, BitBlt, StretchDIBits) record one line, not the calls they make.
PLXAPI void PlxSetTrace(HDC hdc, BOOL on);
// The recorded lines, each ended by '\n' ("" when none); valid until the next call on the DC.
PLXAPI LPCSTR PlxGetTrace(HDC hdc);
PLXAPI void PlxClearTrace(HDC hdc);
// Writes what a window shows (its window rectangle on the screen; hwnd 0: the whole screen) as a
// PNG file.
PLXAPI BOOL PlxSnapshot(HWND hwnd, LPCSTR path);
// Writes a memory DC's bitmap (a screen DC: its visible part) as a PNG file.
PLXAPI BOOL PlxSnapshotDC(HDC hdc, LPCSTR path);
