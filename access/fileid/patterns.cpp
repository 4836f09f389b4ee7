// The pattern table and its matcher.
//
// Formats with cheap, certain signatures stand early; the scanning tests (WordStar 4, WordPerfect
// 4.2, the DCA/Sprint/XyWrite statistics) come near the end, after every signature was tried.
// Every pattern seeks before its first comparison: the stream is not rewound between patterns.
#include "patterns.h"

#include <fileid.h>

namespace {

// Ids 1029 and 1037 are answers without a format record.
constexpr FiPattern kPatterns[] = {
    /* 1 */ {Seek(0), Bytes("31 BE 00 00 00 AB 00"), Seek(96), Bytes("00"), Seek(116), Bytes("00"), Result(1000)},  // Microsoft Word 4
    /* 2 */ {Seek(0), Bytes("31 BE 00 00 00 AB 00"), Seek(96), Bytes("00"), Seek(116), Range(1, 0x03, 0x07), Result(1001)},  // Microsoft Word 5.x
    /* 3 */ {Seek(0), Bytes("31 BE 00 00 00 AB 00"), Seek(96), Bytes("00"), Seek(116), Range(1, 0x08, 0x09), Result(1076)},  // Microsoft Word 6.x
    /* 4 */ {Seek(0), Bytes("DB DB 00 00 00 AB 00"), Seek(116), Range(1, 0x08, 0x09), Result(1076)},  // Microsoft Word 6.x
    /* 5 */ {Seek(0), Either(0x31, 0x32), Bytes("BE 00 00 00 AB 00"), Seek(96), Not(0x00), Seek(116), Bytes("00"), Result(1047)},  // Windows Write
    /* 6 */ {Seek(0), Bytes("01 FE 00"), Result(1048)},  // Microsoft Works 1.0
    /* 7 */ {Seek(0), Bytes("01 FE 01"), Result(1049)},  // Microsoft Works 2.0
    /* 8 */ {Seek(0), Bytes("01 FE"), Skip(1), Range(1, 0x40, 0x5F), Result(1068)},  // Windows Works WP
    /* 9 */ {Seek(0), Bytes("1D 7D 00 00 50"), Seek(125), Bytes("7D 00 1D"), Result(1002)},  // Wordstar 5.0
    /* 10 */ {Seek(0), Bytes("1D 7D 00 00 55"), Seek(125), Bytes("7D 00 1D"), Result(1002)},  // Wordstar 5.0
    /* 11 */ {Seek(0), Bytes("1D 7D 00 00 60"), Seek(125), Bytes("7D 00 1D"), Result(1050)},  // Wordstar 6.0
    /* 12 */ {Seek(0), Bytes("1D 7D 00 00 70"), Seek(125), Bytes("7D 00 1D"), Result(1067)},  // Wordstar 7.0
    /* 13 */ {Seek(0), Bytes("7F 20 57 53 32 30 30 30 FF 31 2E 30 30 FF FF FF FF"), Result(1004)},  // Wordstar 2000
    /* 14 */ {Seek(0), Bytes("FF 57 50 43"), Skip(4), Bytes("01 0A 00 00"), Skip(2), Bytes("00 00"), Result(1005)},  // WordPerfect 5.0
    /* 15 */ {Seek(0), Bytes("FF 57 50 43"), Skip(4), Bytes("01 0A 00 01"), Skip(2), Bytes("00 00"), Result(1038)},  // WordPerfect 5.1/5.2
    /* 16 */ {Seek(0), Bytes("FF 57 50 43"), Skip(4), Bytes("01 0A 02"), Skip(1), Result(1075)},  // WordPerfect 6.0 and later 6.x
    /* 17 */ {Seek(0), Bytes("FF 57 50 43"), Skip(4), Bytes("01 2C 02"), Either(0x00, 0x01), Bytes("00 00 00 00"), Result(1059)},  // Mac WordPerfect 2.0
    /* 18 */ {Test(1007)},  // MultiMate Advantage 2
    /* 19 */ {Test(1041)},  // MultiMate Note
    /* 20 */ {Seek(0), Bytes("00 05 E1 03 00 00"), Range(1, 0x09, 0x24), Bytes("E2 05 00"), Result(1008)},  // IBM DCA/RFT
    /* 21 */ {Seek(0), Bytes("1A 53"), Skip(2), Bytes("03 00"), Result(1011)},  // Samna
    /* 22 */ {Seek(640), Bytes("06 57 52 44 20 50 43"), Skip(2), Bytes("32 2E 30 30"), Result(1013)},  // PFS: Write B
    /* 23 */ {Seek(640), Bytes("06 54 59 50 45 20 32"), Skip(2), Bytes("32 2E 30 30"), Result(1013)},  // PFS: Write B
    /* 24 */ {Seek(640), Bytes("06 57 52 44 20 50 43"), Result(1012)},  // PFS: Write A
    /* 25 */ {Seek(640), Bytes("06 49 42 4D 20 20 20"), Result(1016)},  // IBM Writing Assistant
    /* 26 */ {Seek(640), Bytes("06 54 59 50 45 20 33"), Result(1014)},  // Professional Write 1
    /* 27 */ {Seek(640), Bytes("06 54 59 50 45 20 34"), Result(1015)},  // Professional Write 2
    /* 28 */ {Seek(8), Bytes("0C 47 45 52 42 49 4C 44 4F 43 33"), Result(1058)},  // First Choice 3 WP
    /* 29 */ {Seek(8), Bytes("0C 47 45 52 42 49 4C 44 4F 43"), Result(1017)},  // First Choice WP
    /* 30 */ {Seek(0), Range(1, 0x34, 0x36), Bytes("2E 30"), Result(1051)},  // OfficeWriter
    /* 31 */ {Seek(0), Bytes("00"), Seek(65), Bytes("57 50 44 30 53 53 49 57"), Result(1035)},  // Mac WordPerfect 1.x
    /* 32 */ {Seek(0), Bytes("00"), Seek(65), Bytes("57 50 44 31 57 50 43 32"), Result(1059)},  // Mac WordPerfect 2.0
    /* 33 */ {Seek(0), Bytes("00"), Seek(65), Bytes("41 57 57 50 50 53 49 32"), Result(1060)},  // Mac Works 2.0 WP
    /* 34 */ {Seek(0), Bytes("00 00 00"), Range(1, 0x00, 0x08), Seek(12), Bytes("00 00 00 00 00 01"), Result(1060)},  // Mac Works 2.0 WP
    /* 35 */ {Seek(0), Bytes("00"), Seek(65), Bytes("41 57 44 42 50 53 49 32"), Result(1215)},  // Mac Works 2.0 DB
    /* 36 */ {Seek(0), Bytes("00 00 00"), Range(1, 0x00, 0x08), Seek(16), Bytes("00 02"), Result(1215)},  // Mac Works 2.0 DB
    /* 37 */ {Seek(0), Bytes("00"), Seek(65), Bytes("41 57 53 53 50 53 49 32"), Result(1417)},  // Mac Works 2.0 SS
    /* 38 */ {Seek(0), Bytes("00 00 00"), Range(1, 0x00, 0x08), Seek(16), Bytes("00 03"), Result(1417)},  // Mac Works 2.0 SS
    /* 39 */ {Seek(0), Bytes("7B 5C"), Either(0x72, 0x52), Either(0x74, 0x54), Either(0x66, 0x46), Result(1028)},  // Rich Text Format
    /* 40 */ {Seek(0), Bytes("FE 34"), Seek(120), Bytes("00 00 01 00"), Result(1029)},  // no format record
    /* 41 */ {Seek(0), Bytes("FE 37 00 23"), Seek(20), Bytes("00 00 01 00"), Result(1073)},  // Mac Word 5.0
    /* 42 */ {Seek(0), Bytes("FE 37"), Seek(20), Bytes("00 00 01 00"), Result(1030)},  // Mac Word 4.0
    /* 43 */ {Seek(0), Bytes("00"), Seek(65), Bytes("57 44 42 4E 4D 53 57 44"), Result(1030)},  // Mac Word 4.0
    /* 44 */ {Seek(0), Bytes("9B A5"), Seek(18), Bytes("00 00 00 00 00 00"), Result(1054)},  // Word for Windows 1.x
    /* 45 */ {Seek(0), Bytes("DB A5 2D 00"), Result(1065)},  // Word for Windows 2.0
    /* 46 */ {Ext("PWP"), Seek(0), Bytes("5B 76 65 72 5D 0D 0A"), Result(1061)},  // Professional Write Plus
    /* 47 */ {Seek(0), Bytes("5B 76 65 72 5D 0D 0A"), Result(1057)},  // Ami Pro
    /* 48 */ {Seek(0), Bytes("5B 65 6E 63 72 79 70 74 5D 0D 0A"), Result(1057)},  // Ami Pro
    /* 49 */ {Seek(0), Bytes("23 20 56 45 20 23 20 34 2E 30 30"), Result(1062)},  // Legacy
    /* 50 */ {Seek(0), Bytes("23 20 56 56 20 23 20 35 2E 30 30"), Result(1064)},  // Wordstar for Windows
    /* 51 */ {Seek(0), Bytes("46 46 46 46 49 49 49 49"), Range(1, 0x00, 0x02), Result(1066)},  // JustWrite 1.0
    /* 52 */ {Seek(0), Bytes("46 46 46 46 49 49 49 49"), WordOutside(1, 0, 6), Result(1069)},  // JustWrite 2.0
    /* 53 */ {Seek(0), Bytes("5A 00"), Seek(92), Bytes("C9 00"), Seek(296), Bytes("C9 00"), Result(1031)},  // Mass 11
    /* 54 */ {Seek(91), Bytes("1C"), Seek(293), Bytes("1D"), Seek(495), Bytes("05 81"), Result(1037)},  // no format record
    /* 55 */ {Seek(0), Bytes("00 2E 00 2E"), Seek(135), Bytes("06 12 01 00"), Result(1032)},  // MacWrite II
    /* 56 */ {Seek(0), Bytes("00"), Seek(65), Bytes("4D 57 32 44 4D 57 49 49"), Result(1032)},  // MacWrite II
    /* 57 */ {Seek(0), Bytes("53 04 02 01"), Test(1010)},  // SmartWare II
    /* 58 */ {Seek(0), Bytes("1A 08"), Result(1804)},  // .ARC File
    /* 59 */ {Seek(0), Bytes("49 49 2A 00"), Result(1501)},  // Tagged Image File Format
    /* 60 */ {Seek(0), Bytes("4D 4D 00 2A"), Result(1501)},  // Tagged Image File Format
    // Header sizes 40, and 124 as current programs write them (else a BMP is taken for MacPaint).
    /* 61 */ {Seek(0), Bytes("42 4D"), Seek(14), Either(0x28, 0x7C), Bytes("00 00 00"), Result(1500)},  // Windows Bitmap
    // OS/2 1.x (12) and 2.x (64) headers.
    /* 62 */ {Seek(0), Bytes("42 4D"), Seek(14), Either(0x0C, 0x40), Bytes("00 00 00"), Result(1514)},  // OS/2 Bitmap
    /* 63 */ {Test(1515)},  // Windows Icon
    /* 64 */ {Seek(0), Bytes("47 49 46 38"), Either(0x37, 0x39), Result(1503)},  // Compuserve GIF
    /* 65 */ {Seek(0), Bytes("C5 D0 D3 C6"), Result(1504)},  // EPS (TIFF Header)
    /* 66 */ {Seek(0), Bytes("FF 57 50 43"), Skip(4), Bytes("01 16 02"), Result(1527)},  // WordPerfect Graphic 2
    /* 67 */ {Seek(0), Bytes("FF 57 50 43"), Skip(4), Bytes("01 16"), Result(1507)},  // WordPerfect Graphic
    /* 68 */ {Seek(0), Bytes("00 00 00 00 00"), Seek(507), Bytes("00 00 00 00 00"), Seek(522), Bytes("00 11 02 FF 0C 00"), Result(1506)},  // Mac PICT2
    /* 69 */ {Seek(0), Bytes("00 00 00 00 00"), Seek(507), Bytes("00 00 00 00 00"), Seek(522), Bytes("11 01"), Result(1510)},  // Mac PICT
    /* 70 */ {Seek(0), Bytes("01 00 00 00 01 00 08 00 44 00 00 00 00 0C 7F 09 06"), Result(1509)},  // Lotus PIC
    /* 71 */ {Seek(0), Bytes("53 4D"), Result(1511)},  // Ami Draw
    /* 72 */ {Seek(0), Bytes("D7 CD C6 9A"), Result(1508)},  // Windows Metafile
    /* 73 */ {Seek(0), Bytes("01 FF"), Either(0x01, 0x02), Bytes("04 03"), Result(1517)},  // Micrografx product
    /* 74 */ {Ext("TGA"), Result(1512)},  // Targa
    /* 75 */ {Ext("PGL"), Result(1522)},  // HP Graphics Language
    /* 76 */ {Seek(0), Bytes("48 47 42 33 00 00"), Result(1523)},  // Harvard 3.0 Chart
    /* 77 */ {Seek(0), Bytes("48 47 42 31 00 00"), Result(1525)},  // Harvard 3.0 Presentation
    /* 78 */ {Seek(0), Bytes("46 61 6C 63 00 00"), Result(1524)},  // Harvard 2.0 Chart
    /* 79 */ {Seek(0), Bytes("00 01"), Skip(2), Bytes("44 45 42 52"), Skip(2), Bytes("04 00 01 00"), Result(1526)},  // Freelance
    /* 80 */ {Ext("IMG"), Seek(0), Bytes("00"), Either(0x01, 0x00), Bytes("00"), Either(0x08, 0x09), Result(1513)},  // GEM Image
    /* 81 */ {Seek(0), Bytes("52 49 46 46"), Skip(4), Bytes("43 44 52 20"), Result(1521)},  // Corel Draw 3.0
    /* 82 */ {Seek(0), Bytes("57 4C"), Range(1, 0x66, 0xCA), Bytes("00"), Result(1520)},  // Corel Draw 2.0
    /* 83 */ {Seek(0), Bytes("50 4B 03 04"), Result(1802)},  // .ZIP File
    /* 84 */ {Seek(0), Bytes("50 4B 07 08 50 4B 03 04"), Result(1802)},  // .ZIP File
    /* 85 */ {Seek(0), Bytes("4D 5A"), Seek(50), Bytes("50 4B 57 41 52 45"), Result(1803)},  // Self UnZIPping .EXE
    /* 86 */ {Seek(0), Bytes("4D 5A"), Result(1800)},  // .EXE File
    /* 87 */ {Ext("COM"), Result(1801)},  // .COM File
    /* 88 */ {Seek(0), Bytes("80 00 00 09 20 00 4F 7B 4A 5D 02"), Result(1009)},  // IBM DisplayWrite 2 or 3
    /* 89 */ {Seek(0), Bytes("80 00 00 09 20 00 4F 7B 4A 5D 18"), Seek(27), Bytes("00"), Result(1036)},  // IBM DisplayWrite 4
    /* 90 */ {Seek(0), Bytes("80 00 00 09 20 00 4F 7B 4A 5D 18"), Seek(27), Not(0x00), Result(1053)},  // IBM DisplayWrite 5
    /* 91 */ {Seek(0), Bytes("54 42 57 50 00"), Result(1040)},  // Q&A Write
    /* 92 */ {Seek(0), Bytes("54 42 54 58 00"), Result(1040)},  // Q&A Write
    /* 93 */ {Seek(0), Skip(6), Bytes("ED FB"), Skip(2), Either(0x00, 0x01), Skip(1), WordOutside(1, 0, 200), Result(1203)},  // Framework III
    /* 94 */ {Seek(0), Bytes("53 04 03 31 E0 03"), Result(1200)},  // Smart DataBase
    /* 95 */ {Seek(0), Bytes("53 04 01 01 14"), Result(1404)},  // Smart Spreadsheet
    /* 96 */ {Seek(0), Bytes("00 00 02 00 04 04 05 54 02 00 00 00"), Result(1407)},  // Microsoft Works SS
    /* 97 */ {Seek(0), Bytes("00 00 02 00 04 04 05 54 02 00"), Skip(1), Range(1, 0x44, 0x47), Result(1418)},  // Windows Works SS
    /* 98 */ {Seek(0), Bytes("20 54 02 00 00 00 05 54 02 00"), Skip(1), Range(1, 0x44, 0x47), Result(1216)},  // Windows Works DB
    /* 99 */ {Seek(0), Bytes("00 00 02 00 04 04 F3 00 02 00"), Either(0x00, 0xFF), Either(0x00, 0xFF), Result(1408)},  // VP-Planner
    /* 100 */ {Seek(0), Bytes("00 00 02 00 04 04"), Result(1401)},  // Lotus 1-2-3 1.0
    /* 101 */ {Seek(0), Bytes("00 00 02 00 06 04"), Result(1402)},  // Lotus 1-2-3 2.0
    /* 102 */ {Seek(0), Bytes("00 00 1A 00 00 10"), Result(1403)},  // Lotus 1-2-3 3.x
    /* 103 */ {Seek(0), Bytes("00 00 1A 00 02 10"), Result(1421)},  // Lotus 1-2-3 4.x
    /* 104 */ {Seek(0), Bytes("00 00 02 00 05 04"), Result(1400)},  // Symphony
    /* 105 */ {Seek(0), Bytes("00 00 02 00"), Range(1, 0x07, 0x09), Bytes("22"), Result(1409)},  // Mosaic Twin
    /* 106 */ {Seek(0), Bytes("00 00 02 00 01 10"), Result(1420)},  // Quattro Pro for Windows
    /* 107 */ {Seek(0), Bytes("00 00 02 00 20 51"), Result(1411)},  // Quattro Pro
    /* 108 */ {Seek(0), Bytes("00 00 02 00 0B 0A"), Result(1412)},  // Quattro
    /* 109 */ {Seek(0), Bytes("53 75 70 65 72 43 61 6C 63 39 30 62 02 04"), Result(1410)},  // SuperCalc 5
    /* 110 */ {Seek(0), Bytes("06 00 0C 00 44 6F 6C 70 68 20 31 2E 30"), Result(1413)},  // PFS: Plan
    /* 111 */ {Seek(0), Bytes("00 00 00 00 00 00 00 00 0C 4A 45 44"), Result(1414)},  // First Choice SS
    /* 112 */ {Seek(8), Bytes("0C 47 45 52 42 49 4C 44 42"), Result(1214)},  // First Choice DB
    /* 113 */ {Seek(0), Bytes("09 00 04 00"), Either(0x02, 0x07), Bytes("00 10 00"), Result(1405)},  // Microsoft Excel 2.x
    /* 114 */ {Seek(0), Bytes("09 02"), Not(0x00), Bytes("00 00 00 10 00"), Result(1415)},  // Microsoft Excel 3.0
    /* 115 */ {Seek(0), Bytes("09 04"), Not(0x00), Bytes("00 00 00 10 00"), Result(1419)},  // Microsoft Excel 4.0
    /* 116 */ {Seek(0), Bytes("2A 52 31 0D 0A"), Result(1044)},  // Lotus Manuscript 1.0
    /* 117 */ {Seek(0), Bytes("2A 52 32 0D 0A"), Result(1045)},  // Lotus Manuscript 2.0
    /* 118 */ {Seek(0), Bytes("81 CD AB"), Skip(2), Range(1, 0x40, 0x46), Result(1074)},  // Enable WP 4.x
    /* 119 */ {Seek(0), Bytes("81 CD AB"), Result(1046)},  // Enable WP 3.0
    /* 120 */ {Seek(0), Bytes("02 CD AB"), Result(1406)},  // Enable Spreadsheet
    /* 121 */ {Seek(0), Bytes("50 43 46 3A 64 42 3B"), Result(1043)},  // PC File 5.0 Doc
    /* 122 */ {Seek(0), Bytes("50 43 46 2B 33 3B"), Result(1043)},  // PC File 5.0 Doc
    /* 123 */ {Seek(0), Bytes("20 54 02 00 00 00 05 54 02 00 00 00"), Result(1204)},  // Microsoft Works DB
    /* 124 */ {Test(1201)},  // DBase III
    /* 125 */ {Seek(0), Bytes("17 00"), Seek(31), Range(5, 0x01, 0x02), Result(1205)},  // DataEase 4.x
    /* 126 */ {Seek(0), Bytes("00 00 02 00"), Test(1416)},  // Generic WKS
    /* 127 */ {Seek(0), Bytes("53 59 4D 41 4E 54 45 43 20 54 4F 55 43 48 42 41"), Result(1208)},  // Q&A Database
    /* 128 */ {Seek(1030), Bytes("52 69 63 68"), Result(1218)},  // Microsoft Access
    /* 129 */ {Seek(4), Bytes("52 65 66 6C 65 78 32"), Result(1209)},  // Reflex
    /* 130 */ {SeekEnd(-7), Bytes("30 02 FE FC FE 01 00"), Result(1063)},  // Signature
    /* 131 */ {Seek(0), Bytes("0A"), Range(1, 0x00, 0x05), Either(0x00, 0x01), Seek(64), Bytes("00"), Result(1502)},  // Paintbrush
    /* 132 */ {Test(1206)},  // Paradox 2 or 3
    /* 133 */ {Test(1023)},  // WordPerfect 4.2
    /* 134 */ {Seek(0), Bytes("9D 46 72 6F 6D 3A"), Result(1023)},  // WordPerfect 4.2
    /* 135 */ {Test(1003)},  // Wordstar 4.0
    /* 136 */ {Test(1034)},  // IBM DCA/FFT
    /* 137 */ {Test(1528)},  // CGM Graphic Metafile
    /* 138 */ {Test(1019)},  // Navy DIF
    /* 139 */ {Test(1020)},  // Volkswriter
    /* 140 */ {Test(1018)},  // WordMarc
    /* 141 */ {Test(1210)},  // R:Base System V
    /* 142 */ {Seek(0), Bytes("74 00"), Seek(118), Bytes("40 00"), Test(1021)},  // DEC DX 3.0 and below
    /* 143 */ {Seek(118), Bytes("7C 4E"), Test(1077)},  // DEC DX 3.1
    /* 144 */ {Test(1025)},  // Wang IWP
    /* 145 */ {Test(1212)},  // R:Base File 1
    /* 146 */ {Test(1213)},  // R:Base File 3
    /* 147 */ {Test(1518)},  // MacPaint
    /* 148 */ {Seek(0), Bytes("00"), Seek(65), Bytes("50 4E 54 47"), Result(1518)},  // MacPaint
    /* 149 */ {Test(1505)},  // CCITT Group 3 Fax
};
static_assert(std::size(kPatterns) == 149);

bool ReadByte(FiStream& s, int want) { return s.Get() == want; }

}  // namespace

std::span<const FiPattern> FiPatternTable() { return kPatterns; }

FiExtension FiExtensionOf(const char* path) {
  FiExtension ext;
  if (!path) return ext;
  const char* end = path;
  while (*end) ++end;
  // Back from the end to a point or a separator: a point inside a directory name never counts.
  const char* p = end;
  while (p > path && p[-1] != '.' && p[-1] != '\\' && p[-1] != '/') --p;
  if (p == path || p[-1] != '.') return ext;
  for (int i = 0; i < 3 && p + i < end; ++i) {
    char c = p[i];
    ext.chars[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return ext;
}

int FiMatchPattern(const FiPattern& pattern, FiStream& s, const FiExtension& ext) {
  int extPos = 0;  // a second extension item continues after the characters already compared
  for (const FiItem& item : pattern.Items()) {
    switch (item.op) {
      case FiOp::kSeek:
        s.Seek(item.value);
        break;
      case FiOp::kSeekEnd:
        s.SeekEnd(item.value);
        break;
      case FiOp::kBytes:
        for (int i = 0; i < item.count; ++i)
          if (!ReadByte(s, item.bytes[i])) return 0;
        break;
      case FiOp::kNotByte: {
        int c = s.Get();
        if (c < 0 || c == item.lo) return 0;
        break;
      }
      case FiOp::kEither: {
        int c = s.Get();
        if (c < 0 || (c != item.lo && c != item.hi)) return 0;
        break;
      }
      case FiOp::kByteRange:
        for (int i = 0; i < item.value; ++i) {
          int c = s.Get();
          if (c < item.lo || c > item.hi) return 0;  // -1 is below every bound
        }
        break;
      case FiOp::kWordOutside:
        for (int i = 0; i < item.value; ++i) {
          int32_t w = s.LeWord();
          if (w < 0 || w == 0xFFFF || (w >= item.lo && w <= item.hi)) return 0;
        }
        break;
      case FiOp::kSkip:
        if (!s.Skip(item.value)) return 0;
        break;
      case FiOp::kExtension:
        for (int i = 0; i < item.count; ++i, ++extPos)
          if (extPos >= 3 || static_cast<uint8_t>(ext.chars[extPos]) != item.bytes[i]) return 0;
        break;
      case FiOp::kResult:
        return item.value;
      case FiOp::kTest:
        return FiFormatTest(item.value, s);
    }
  }
  return 0;
}

int FiIdentifyStream(FiStream& s, const FiExtension& ext, int* matched) {
  int id = FIID_UNKNOWN, number = 0;
  for (size_t i = 0; i < std::size(kPatterns); ++i) {
    if (int found = FiMatchPattern(kPatterns[i], s, ext)) {
      id = found;
      number = static_cast<int>(i) + 1;
      break;
    }
  }
  if (matched) *matched = number;
  s.Seek(0);
  return id;
}
