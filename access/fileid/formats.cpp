// The format table and its enumeration.
#include "formats.h"

#include <cstring>

namespace {

// Turns a source list of ids, flags and names into a fixed-size binary table at compile time, and
// serves it record by record or by id. The enumeration prefers the copy of the table held in the
// module's resources and falls back to the compiled one. Its position and resource handle live in
// the caller's state record, so a first call must fill that record before any next call. The
// "Empty" record ends an enumeration and releases the resource, while lookup by id reads the
// compiled table alone.
struct FormatEntry {
  int16_t id;
  int16_t flags;
  const char* name;
};

// Enumeration order, which is also the order of the id list built from it.
constexpr FormatEntry kFormats[] = {
    {1218, 1, "Microsoft Access"},
    {1070, 0, "Ami [Clip]"},
    {5002, 1, "Ami (internal bitmap)"},
    {1057, 1, "Ami Pro"},
    {1511, 1, "Ami Draw"},
    {1056, 1, "Ami"},
    {1505, 1, "CCITT Group 3 Fax"},
    {1528, 1, "CGM Graphic Metafile"},
    {1503, 1, "Compuserve GIF"},
    {1520, 1, "Corel Draw 2.0"},
    {1521, 1, "Corel Draw 3.0"},
    {1201, 1, "DBase III"},
    {1202, 1, "DBase IV"},
    {1021, 1, "DEC DX 3.0 and below"},
    {1077, 1, "DEC DX 3.1"},
    {1205, 1, "DataEase 4.x"},
    {1406, 1, "Enable Spreadsheet"},
    {1046, 1, "Enable WP 3.0"},
    {1074, 1, "Enable WP 4.x"},
    {1504, 1, "EPS (TIFF Header)"},
    {1058, 1, "First Choice 3 WP"},
    {1214, 1, "First Choice DB"},
    {1414, 1, "First Choice SS"},
    {1017, 1, "First Choice WP"},
    {1203, 1, "Framework III"},
    {1526, 1, "Freelance"},
    {1513, 1, "GEM Image"},
    {1416, 1, "Generic WKS"},
    {1524, 1, "Harvard 2.0 Chart"},
    {1523, 1, "Harvard 3.0 Chart"},
    {1525, 1, "Harvard 3.0 Presentation"},
    {1522, 1, "HP Graphics Language"},
    {1034, 1, "IBM DCA/FFT"},
    {1008, 1, "IBM DCA/RFT"},
    {1009, 1, "IBM DisplayWrite 2 or 3"},
    {1036, 1, "IBM DisplayWrite 4"},
    {1053, 1, "IBM DisplayWrite 5"},
    {1016, 1, "IBM Writing Assistant"},
    {1066, 1, "JustWrite 1.0"},
    {1069, 1, "JustWrite 2.0"},
    {1062, 1, "Legacy"},
    {1071, 0, "Legacy [Clip]"},
    {1401, 1, "Lotus 1-2-3 1.0"},
    {1402, 1, "Lotus 1-2-3 2.0"},
    {1403, 1, "Lotus 1-2-3 3.x"},
    {1421, 1, "Lotus 1-2-3 4.x"},
    {1044, 1, "Lotus Manuscript 1.0"},
    {1045, 1, "Lotus Manuscript 2.0"},
    {1509, 1, "Lotus PIC"},
    {1518, 1, "MacPaint"},
    {1510, 1, "Mac PICT"},
    {1506, 1, "Mac PICT2"},
    {1030, 1, "Mac Word 4.0"},
    {1073, 1, "Mac Word 5.0"},
    {1035, 1, "Mac WordPerfect 1.x"},
    {1059, 1, "Mac WordPerfect 2.0"},
    {1060, 1, "Mac Works 2.0 WP"},
    {1215, 1, "Mac Works 2.0 DB"},
    {1417, 1, "Mac Works 2.0 SS"},
    {1032, 1, "MacWrite II"},
    {1031, 1, "Mass 11"},
    {1517, 1, "Micrografx product"},
    {1405, 1, "Microsoft Excel 2.x"},
    {1415, 1, "Microsoft Excel 3.0"},
    {1419, 1, "Microsoft Excel 4.0"},
    {1000, 1, "Microsoft Word 4"},
    {1001, 1, "Microsoft Word 5.x"},
    {1076, 1, "Microsoft Word 6.x"},
    {1048, 1, "Microsoft Works 1.0"},
    {1049, 1, "Microsoft Works 2.0"},
    {1204, 1, "Microsoft Works DB"},
    {1407, 1, "Microsoft Works SS"},
    {1409, 1, "Mosaic Twin"},
    {1006, 1, "MultiMate 3.6"},
    {1039, 1, "MultiMate 4.0"},
    {1007, 1, "MultiMate Advantage 2"},
    {1041, 1, "MultiMate Note"},
    {1019, 1, "Navy DIF"},
    {1051, 1, "OfficeWriter"},
    {1043, 1, "PC File 5.0 Doc"},
    {1413, 1, "PFS: Plan"},
    {1012, 1, "PFS: Write A"},
    {1013, 1, "PFS: Write B"},
    {1502, 1, "Paintbrush"},
    {1206, 1, "Paradox 2 or 3"},
    {1207, 1, "Paradox 3.5"},
    {1217, 1, "Paradox 4 or Windows"},
    {1014, 1, "Professional Write 1"},
    {1015, 1, "Professional Write 2"},
    {1061, 1, "Professional Write Plus"},
    {1072, 0, "Pro Write Plus [Clip]"},
    {1514, 1, "OS/2 Bitmap"},
    {1208, 1, "Q&A Database"},
    {1040, 1, "Q&A Write"},
    {1420, 1, "Quattro Pro for Windows"},
    {1411, 1, "Quattro Pro"},
    {1412, 1, "Quattro"},
    {1211, 1, "R:Base 5000"},
    {1212, 1, "R:Base File 1"},
    {1213, 1, "R:Base File 3"},
    {1210, 1, "R:Base System V"},
    {1209, 1, "Reflex"},
    {1028, 1, "Rich Text Format"},
    {1011, 1, "Samna"},
    {1063, 1, "Signature"},
    {1200, 1, "Smart DataBase"},
    {1404, 1, "Smart Spreadsheet"},
    {1010, 1, "SmartWare II"},
    {1022, 1, "Sprint"},
    {1410, 1, "SuperCalc 5"},
    {1400, 1, "Symphony"},
    {1512, 1, "Targa"},
    {1501, 1, "Tagged Image File Format"},
    {1024, 1, "Total Word"},
    {1408, 1, "VP-Planner"},
    {1020, 1, "Volkswriter"},
    {1025, 1, "Wang IWP"},
    {1500, 1, "Windows Bitmap"},
    {1516, 1, "Windows Cursor"},
    {1515, 1, "Windows Icon"},
    {1508, 1, "Windows Metafile"},
    {5000, 1, "Windows Metafile [B]"},
    {1700, 1, "Windows Sound"},
    {1047, 1, "Windows Write"},
    {1068, 1, "Windows Works WP"},
    {1418, 1, "Windows Works SS"},
    {1216, 1, "Windows Works DB"},
    {1054, 1, "Word for Windows 1.x"},
    {1055, 0, "Word for Windows 1.x"},
    {1065, 1, "Word for Windows 2.0"},
    {5003, 1, "Word (internal bitmap)"},
    {1018, 1, "WordMarc"},
    {1023, 1, "WordPerfect 4.2"},
    {1005, 1, "WordPerfect 5.0"},
    {1038, 1, "WordPerfect 5.1/5.2"},
    {1075, 1, "WordPerfect 6.0"},
    {1507, 1, "WordPerfect Graphic"},
    {1527, 1, "WordPerfect Graphic 2"},
    {5001, 1, "WordPerfect Graphic [B]"},
    {1067, 1, "Wordstar 7.0"},
    {1050, 1, "Wordstar 6.0"},
    {1004, 1, "Wordstar 2000"},
    {1026, 1, "Wordstar 5.5"},
    {1002, 1, "Wordstar 5.0"},
    {1003, 1, "Wordstar 4.0"},
    {1064, 1, "Wordstar for Windows"},
    {1033, 1, "XyWrite / Nota Bene"},
    {1801, 1, ".COM File"},
    {1800, 1, ".EXE File"},
    {1802, 1, ".ZIP File"},
    {1804, 1, ".ARC File"},
    {1803, 1, "Self UnZIPping .EXE"},
    {1999, 1, "Unknown format"},
    {4000, 0, "Unknown (ASCII)"},
    {4001, 0, "Unknown (Hex)"},
    {0, 0, "Empty"},
};
// A row added or removed without changing FIFORMATCOUNT stops the build here; the loops and the
// index limit below all rely on that count.
static_assert(std::size(kFormats) == FIFORMATCOUNT);

// Runs during compilation. The image starts zeroed, so the rest of each name and the tail bytes
// stay zero without being written.
constexpr FiFormatTableImage BuildTable() {
  FiFormatTableImage image{};
  for (int i = 0; i < FIFORMATCOUNT; ++i) {
    image.records[i].id = kFormats[i].id;
    image.records[i].flags = kFormats[i].flags;
    int n = 0;
    for (const char* p = kFormats[i].name; *p; ++p) {
      // Reached only while a character is still to be stored, so a name of exactly
      // FIFORMATNAMESIZE - 1 characters passes and keeps a zero after it. A longer one reaches the
      // throw, which is not allowed in a constant expression and so fails the build. For "Ami", n
      // ends at 3 and name[3] remains zero.
      if (n == FIFORMATNAMESIZE - 1) throw "format name too long";
      image.records[i].name[n++] = *p;
    }
  }
  return image;
}


}  // namespace

// Being constexpr forces BuildTable to run at compile time; the extern declaration in the header
// gives the table external linkage despite const.
constexpr FiFormatTableImage kFiFormatTable = BuildTable();
static_assert(kFiFormatTable.records[0].id == FIID_ACCESS);
// "Empty" must stay last: _FIGETNEXTID falls back to the last record when the index is out of
// range, and frees the resource on meeting this id.
static_assert(kFiFormatTable.records[FIFORMATCOUNT - 1].id == FIID_EMPTY);

namespace {

// The module's instance, for its resources; found on first use.
HINSTANCE OwnInstance() {
  // The address passed is that of this function, which lies in this module's own code; the result
  // is kept for later calls.
  static HINSTANCE instance = PlxModuleFromAddress(reinterpret_cast<const void*>(&OwnInstance));
  return instance;
}

}  // namespace

// Starts an enumeration and delivers its first record through _FIGETNEXTID. The state needs no
// preparation, but a handle still held in it from an unfinished enumeration is overwritten, not
// freed.
PLXAPI void _FIGETFIRSTID(FIENUMSTATE* state, FIFORMATREC* rec) {
  // Cleared first, so that a failed FindResource leaves zero and the compiled table is used.
  state->resource = 0;
  state->index = 0;
  HINSTANCE instance = OwnInstance();
  if (HRSRC res = FindResource(instance, MAKEINTRESOURCE(FIRES_FORMATTABLE), MAKEINTRESOURCE(FIRT_FORMATTABLE)))
    state->resource = LoadResource(instance, res);
  _FIGETNEXTID(state, rec);
}

// Copies out the record at the state's index and advances it. After _FIGETFIRSTID has delivered id
// 1218 the index is 1, so the next call delivers 1070 and leaves 2. Calls after the end keep
// returning "Empty".
PLXAPI void _FIGETNEXTID(FIENUMSTATE* state, FIFORMATREC* rec) {
  int index = state->index;
  if (index < 0 || index >= FIFORMATCOUNT) index = FIFORMATCOUNT - 1;  // past the end: "Empty"
  // Without the resource (code linked into a program rather than loaded as the module) the
  // same bytes serve.
  const void* data = state->resource ? LockResource(state->resource) : nullptr;
  const auto* table = data ? static_cast<const FiFormatTableImage*>(data) : &kFiFormatTable;
  // The caller gets its own copy, which stays valid after the resource is unlocked and freed
  // below.
  std::memcpy(rec, &table->records[index], sizeof *rec);
  // Unlocks only what was locked; when LockResource gave null, the compiled table served instead.
  if (data) UnlockResource(state->resource);
  // The index was limited above, so the stored value never exceeds FIFORMATCOUNT, however often
  // the caller goes on.
  state->index = static_cast<int16_t>(index + 1);
  // The handle is held until "Empty" is delivered, so a caller that stops earlier leaves the
  // resource loaded. Zeroing it prevents a second free, and further calls read the compiled table.
  if (rec->id == FIID_EMPTY && state->resource) {
    FreeResource(state->resource);
    state->resource = 0;
  }
}

// Linear search that needs no enumeration state. Id 0, which _FIIDFILE stores when a file can't be
// opened, finds "Empty" and returns TRUE.
PLXAPI BOOL PlxFiFindFormat(int16_t id, FIFORMATREC* rec) {
  for (const FIFORMATREC& r : kFiFormatTable.records) {
    if (r.id == id) {
      *rec = r;
      return TRUE;
    }
  }
  // Reached for ids without a record, such as 1029 and 1037, which the pattern table can answer;
  // rec is then left untouched, so callers must check the result.
  return FALSE;
}
