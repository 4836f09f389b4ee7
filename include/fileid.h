// fileid: format identification and the table of format ids.
//
// A file's format id comes from its bytes (and, for a few formats, its extension); the format
// table gives every id its display name and is enumerated by the reader-list rebuild.
#pragma once

#include <cstddef>
#include <cstdint>

#include <windows.h>

// ---- Format ids ----------------------------------------------------------------------------
// 1000-1077 word processors, 1200-1218 databases, 1400-1421 spreadsheets, 1500-1528 graphics,
// 1700 sound, 1800-1804 executables and archives. Identification gives only ids of those ranges
// and FIID_UNKNOWN; the rest exist for readers and for the view window's choices.
#define FIID_EMPTY 0  // ends the format table; no file

#define FIID_WORD4 1000
#define FIID_WORD5 1001
#define FIID_WORDSTAR5 1002
#define FIID_WORDSTAR4 1003
#define FIID_WORDSTAR2000 1004
#define FIID_WP50 1005
#define FIID_MULTIMATE36 1006
#define FIID_MULTIMATEADV2 1007
#define FIID_DCARFT 1008
#define FIID_DISPLAYWRITE2 1009
#define FIID_SMARTWARE2 1010
#define FIID_SAMNA 1011
#define FIID_PFSWRITEA 1012
#define FIID_PFSWRITEB 1013
#define FIID_PROWRITE1 1014
#define FIID_PROWRITE2 1015
#define FIID_WRITINGASSISTANT 1016
#define FIID_FIRSTCHOICEWP 1017
#define FIID_WORDMARC 1018
#define FIID_NAVYDIF 1019
#define FIID_VOLKSWRITER 1020
#define FIID_DECDX 1021
#define FIID_SPRINT 1022
#define FIID_WP42 1023
#define FIID_TOTALWORD 1024
#define FIID_WANGIWP 1025
#define FIID_WORDSTAR55 1026
#define FIID_RTF 1028
#define FIID_MACWORD4 1030
#define FIID_MASS11 1031
#define FIID_MACWRITE2 1032
#define FIID_XYWRITE 1033
#define FIID_DCAFFT 1034
#define FIID_MACWP1 1035
#define FIID_DISPLAYWRITE4 1036
#define FIID_WP51 1038
#define FIID_MULTIMATE40 1039
#define FIID_QAWRITE 1040
#define FIID_MULTIMATENOTE 1041
#define FIID_PCFILE5 1043
#define FIID_MANUSCRIPT1 1044
#define FIID_MANUSCRIPT2 1045
#define FIID_ENABLEWP3 1046
#define FIID_WINWRITE 1047
#define FIID_WORKS1 1048
#define FIID_WORKS2 1049
#define FIID_WORDSTAR6 1050
#define FIID_OFFICEWRITER 1051
#define FIID_DISPLAYWRITE5 1053
#define FIID_WINWORD1 1054
#define FIID_WINWORD1B 1055  // internal form
#define FIID_AMI 1056
#define FIID_AMIPRO 1057
#define FIID_FIRSTCHOICE3WP 1058
#define FIID_MACWP2 1059
#define FIID_MACWORKSWP 1060
#define FIID_PROWRITEPLUS 1061
#define FIID_LEGACY 1062
#define FIID_SIGNATURE 1063
#define FIID_WORDSTARWIN 1064
#define FIID_WINWORD2 1065
#define FIID_JUSTWRITE1 1066
#define FIID_WORDSTAR7 1067
#define FIID_WINWORKSWP 1068
#define FIID_JUSTWRITE2 1069
#define FIID_AMICLIP 1070          // internal form
#define FIID_LEGACYCLIP 1071       // internal form
#define FIID_PROWRITEPLUSCLIP 1072 // internal form
#define FIID_MACWORD5 1073
#define FIID_ENABLEWP4 1074
#define FIID_WP60 1075
#define FIID_WORD6 1076
#define FIID_DECDX31 1077

#define FIID_SMARTDB 1200
#define FIID_DBASE3 1201
#define FIID_DBASE4 1202
#define FIID_FRAMEWORK3 1203
#define FIID_WORKSDB 1204
#define FIID_DATAEASE4 1205
#define FIID_PARADOX3 1206
#define FIID_PARADOX35 1207
#define FIID_QADB 1208
#define FIID_REFLEX 1209
#define FIID_RBASESYSV 1210
#define FIID_RBASE5000 1211
#define FIID_RBASEFILE1 1212
#define FIID_RBASEFILE3 1213
#define FIID_FIRSTCHOICEDB 1214
#define FIID_MACWORKSDB 1215
#define FIID_WINWORKSDB 1216
#define FIID_PARADOX4 1217
#define FIID_ACCESS 1218

#define FIID_SYMPHONY 1400
#define FIID_123R1 1401
#define FIID_123R2 1402
#define FIID_123R3 1403
#define FIID_SMARTSS 1404
#define FIID_EXCEL2 1405
#define FIID_ENABLESS 1406
#define FIID_WORKSSS 1407
#define FIID_VPPLANNER 1408
#define FIID_MOSAICTWIN 1409
#define FIID_SUPERCALC5 1410
#define FIID_QUATTROPRO 1411
#define FIID_QUATTRO 1412
#define FIID_PFSPLAN 1413
#define FIID_FIRSTCHOICESS 1414
#define FIID_EXCEL3 1415
#define FIID_WKS 1416
#define FIID_MACWORKSSS 1417
#define FIID_WINWORKSSS 1418
#define FIID_EXCEL4 1419
#define FIID_QUATTROPROWIN 1420
#define FIID_123R4 1421

#define FIID_BMP 1500
#define FIID_TIFF 1501
#define FIID_PCX 1502
#define FIID_GIF 1503
#define FIID_EPSTIFF 1504
#define FIID_CCITTFAX 1505
#define FIID_PICT2 1506
#define FIID_WPG 1507
#define FIID_WMF 1508
#define FIID_LOTUSPIC 1509
#define FIID_PICT 1510
#define FIID_AMIDRAW 1511
#define FIID_TARGA 1512
#define FIID_GEMIMG 1513
#define FIID_OS2BMP 1514
#define FIID_ICON 1515
#define FIID_CURSOR 1516
#define FIID_MICROGRAFX 1517
#define FIID_MACPAINT 1518
#define FIID_COREL2 1520
#define FIID_COREL3 1521
#define FIID_HPGL 1522
#define FIID_HARVARD3CHART 1523
#define FIID_HARVARD2CHART 1524
#define FIID_HARVARD3PRES 1525
#define FIID_FREELANCE 1526
#define FIID_WPG2 1527
#define FIID_CGM 1528
#define FIID_FIRSTGRAPHIC 1500  // the graphics range an embedded picture may take
#define FIID_LASTGRAPHIC 1528

#define FIID_SOUND 1700  // shown by no engine

#define FIID_EXE 1800
#define FIID_COM 1801
#define FIID_ZIP 1802
#define FIID_SFXZIP 1803
#define FIID_ARC 1804

#define FIID_UNKNOWN 1999  // nothing matched
#define FIID_ASCII 4000    // read as plain text
#define FIID_HEX 4001      // shown as a hexadecimal dump

// Graphics embedded in documents, put by readers into their graphic objects; never identified.
#define FIID_METAFILEB 5000   // metafile data without a placeable header
#define FIID_WPGB 5001        // embedded WordPerfect graphic
#define FIID_AMIBITMAP 5002   // Ami Pro embedded bitmap
#define FIID_WORDBITMAP 5003  // Word for Windows embedded bitmap

// ---- The format table ----------------------------------------------------------------------
// Resource type 300, name 1, of fileid: FIFORMATCOUNT records in enumeration order (not sorted
// by id), the last one FIID_EMPTY "Empty", then 8 zero bytes.
#define FIRT_FORMATTABLE 300
#define FIRES_FORMATTABLE 1
#define FIFORMATCOUNT 156
#define FIFORMATNAMESIZE 26

#pragma pack(push, 1)
struct FIFORMATREC {
  int16_t id;
  int16_t flags;                  // 1, or 0 for an internal form; nothing reads it
  char name[FIFORMATNAMESIZE];    // NUL-terminated and NUL-padded
};

// An enumeration of the format table, owned by the caller.
struct FIENUMSTATE {
  HGLOBAL resource;  // the loaded format table
  int16_t index;     // the next record
};
#pragma pack(pop)
static_assert(sizeof(FIFORMATREC) == 30);
static_assert(offsetof(FIFORMATREC, flags) == 2);
static_assert(offsetof(FIFORMATREC, name) == 4);
static_assert(sizeof(FIENUMSTATE) == 4);
#define FIFORMATTABLESIZE (FIFORMATCOUNT * sizeof(FIFORMATREC) + 8)
static_assert(FIFORMATTABLESIZE == 4688);

// ---- Exports -------------------------------------------------------------------------------
// Ordinal 1: opens path for reading, identifies it, closes it. 0, or -1 when the file cannot be
// opened (*id is then 0).
PLXAPI int16_t _FIIDFILE(LPCSTR path, int16_t* id);
// Ordinal 2: identifies the file open on handle; the path serves only for its extension.
// Always 0; *id gets the format id, FIID_UNKNOWN when nothing matched. The handle's DOS position
// is undefined afterwards: callers reposition before they read.
PLXAPI int16_t _FIIDHANDLE(HFILE file, LPCSTR path, int16_t* id);
// Ordinals 3 and 4: enumerate the format table. The enumeration ends with (and includes) the
// record whose id is FIID_EMPTY; that call frees the table, so the state is not used again.
PLXAPI void _FIGETFIRSTID(FIENUMSTATE* state, FIFORMATREC* rec);
PLXAPI void _FIGETNEXTID(FIENUMSTATE* state, FIFORMATREC* rec);

// Replaces each of count bytes of buffer by the table entry it indexes.
PLXAPI void TRANSLATEBYTES(BYTE* buffer, int16_t count, const BYTE* table);
// Fills table[i], i = 0..255, with i's eight bits in reverse order (bit 7 becomes bit 0). 0.
PLXAPI int16_t BITREVERSETABLE(BYTE* table);

// The format table record of id, copied into *rec: TRUE, or FALSE when the table has no record
// for id (the two identification results 1029 and 1037 have none; *rec is then left untouched).
PLXAPI BOOL PlxFiFindFormat(int16_t id, FIFORMATREC* rec);
