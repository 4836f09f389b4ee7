// The clipboard and file writers of the document engine: RTF, Ami Text (three variants),
// WordStar for Windows / Legacy text and plain text, the copy that runs them in order with
// their warnings, and the save of a whole document as an RTF file.
//
// For the display engine (docview): the writers know nothing of layout, windows or the
// instance block. Fill a WRJOB from the instance and the option block, then
//   PLXVW_COPY:      when a selection exists, WrCopy(&job, anchor, activeEnd);  answer 0.
//   PLXVW_SAVEASRTF: read the section to its end (PLXVW_READAHEAD), then
//                    answer WrSaveAsRtf(&job, docStart, docEnd, path)  (0 when the file is whole).
// and copy job.status / job.formatName back into the instance's writer status and format name
// if it keeps them. Positions are {chunk, offset}; line and map index play no part here.
// The job is only read during a call, except status and formatName, which each writer sets.
#pragma once

#include <windows.h>

#include <chunker.h>

// Formats word of the option block: which clipboard formats a copy offers.
#define WRFMT_TEXT 0x01
#define WRFMT_RTF 0x02
#define WRFMT_AMI 0x04
#define WRFMT_AMI12 0x08
#define WRFMT_PWP 0x10
#define WRFMT_WSWIN 0x20
#define WRFMT_LEGACY 0x40

// Contents word of the option block: what the formatted writers carry over.
#define WRC_ATTRS 0x01
#define WRC_SIZE 0x02
#define WRC_FACE 0x04
#define WRC_PARAINDENTS 0x08  // indents and alignment
#define WRC_PARASPACING 0x10
#define WRC_TABS 0x20
#define WRC_HARDPAGE 0x40

// Writer status (WRJOB.status after a writer ran).
#define WRS_RAN 0x01
#define WRS_NOMEMORY 0x02   // nothing was produced
#define WRS_TABLE 0x04      // Ami Text only: the range holds a table
#define WRS_GRAPHIC 0x08    // the range holds a graphic object (left out)

// Variants of the tagged-text writers.
#define WRAMI_AMI 0       // "Ami Text Format"
#define WRAMI_AMI12 1     // "Am\xED Text Format"
#define WRAMI_PWP 2       // "ProWrite Plus Text Format"
#define WRWS_WSWIN 0      // "WSWin Text"
#define WRWS_LEGACY 1     // "Legacy Text"

// Results of WrSaveAsRtf.
#define WRSAVE_OK 0
#define WRSAVE_NOMEMORY 1     // no file was made
#define WRSAVE_CREATEFAILED 2 // the file could not be created
#define WRSAVE_WRITEFAILED 3  // a write failed; the partial file was removed

// Builds positions from {chunk, offset}; compared chunk first, then offset, both unsigned.
struct WRPOS {
  WORD chunk;
  WORD offset;
};

// Hands a chunk's buffer (unlocked, not to be freed) or 0. Replaces _CHGETCHUNK when set.
typedef HGLOBAL (*WRGETCHUNKPROC)(void* user, WORD chunk);

// Where the writers read the section: its chunks and the per-section records of
// CHSECTIONINFO (fontTable/fontCount, chunkTable, hdr.wp.tableData/tableIndex). Any handle
// may be 0; the writers then act as if the section had none of it.
struct WRSOURCE {
  HGLOBAL hFilter;           // with section: _CHGETCHUNK(section, chunk, hFilter)
  int16_t section;
  WRGETCHUNKPROC getChunk;   // optional override of _CHGETCHUNK (tests, cached fetches)
  void* user;
  HGLOBAL chunkTable;        // CHCHUNKENTRY array: where a chunk starts inside a table
  HGLOBAL fontTable;         // CHFONTENTRY array
  WORD fontCount;
  HGLOBAL tableData;         // CHROWFORMAT records
  HGLOBAL tableIndex;        // CHTABLEINDEX array
};

// Fills a source from a section record (_CHGETSECINFO) read with that filter block and section.
void WrSourceFromSection(const CHSECTIONINFO* info, HGLOBAL hFilter, int16_t section, WRSOURCE* source);

// The parts of the engine's option block the writers read.
struct WROPTIONS {
  WORD formats;              // WRFMT_*
  WORD contents;             // WRC_*
  char face[32];             // clipboard default face
  WORD pointSize;            // its size in points
  BYTE pitchAndFamily;       // tmPitchAndFamily of its TEXTMETRIC
  BOOL copyTextOnly;         // the view's PLXVWO_COPYTEXTONLY: only CF_TEXT is offered
  BOOL utf8Text;             // the view's PLXVWO_UTF8TEXT: the text is offered in UTF-8 too
};

// The fresh-installation defaults: text, RTF and Ami; every content bit but hard pages;
// "Helv" 10 (its TEXTMETRIC not yet known: pitch and family 0).
void WrDefaultOptions(WROPTIONS* options);
// Reads the 123-byte option block of the engine (formats at 2, contents at 4, face at 6,
// size at 38, TEXTMETRIC at 92). copyTextOnly is left as it is.
void WrOptionsFromBlock(const void* block, WORD blockSize, WROPTIONS* options);

struct WRJOB {
  WRSOURCE source;
  WROPTIONS options;
  HWND owner;                // the display window: clipboard owner and owner of the warnings
  HINSTANCE strings;         // module whose string table holds 5, 102, 104, 105; 0: built-in texts
  // Out: the result of the writer that ran last, and the name of its format ("Text" for CF_TEXT).
  WORD status;
  char formatName[40];
};

// The writers. Each runs over [start, end) in the document's chunk order and sets job->status
// and job->formatName. The clipboard must be open for those that hand their block to it.
// RTF: with toClipboard the block goes to the clipboard (which owns it); without it the caller
// owns the block (GlobalFree). 0 when memory ran out.
HGLOBAL WrWriteRtf(WRJOB* job, WRPOS start, WRPOS end, BOOL toClipboard);
// These hand their block to the clipboard and answer nonzero, or 0 when memory ran out.
BOOL WrWriteAmi(WRJOB* job, WRPOS start, WRPOS end, int variant);    // WRAMI_*
BOOL WrWriteWsWin(WRJOB* job, WRPOS start, WRPOS end, int variant);  // WRWS_*
BOOL WrWriteText(WRJOB* job, WRPOS start, WRPOS end);
// The plain text in UTF-8 with LF line ends, each character from its font's character set,
// under the registered format WR_UTF8TEXTFORMAT.
#define WR_UTF8TEXTFORMAT "UTF-8 Text"
BOOL WrWriteUtf8Text(WRJOB* job, WRPOS start, WRPOS end);

// PLXVW_COPY once a selection exists: orders the two ends, opens the clipboard for job->owner,
// empties it, runs the chosen writers (RTF, Ami, Ami 1.2, PWP, WSWin, Legacy, then plain text;
// only plain text under copyTextOnly; then the UTF-8 text under utf8Text) and shows each writer's warnings. Nothing happens when
// the clipboard cannot be opened.
void WrCopy(WRJOB* job, WRPOS anchor, WRPOS activeEnd);
// The warnings after one writer (status s, the OR of the statuses before it in this copy):
// shows them and answers s.
WORD WrWarn(WRJOB* job, WORD status, WORD reported);

// PLXVW_SAVEASRTF: the RTF text of [start, end) written to path, without the block's padding.
// A failed write removes the file. WRSAVE_*; no warning is shown.
int WrSaveAsRtf(WRJOB* job, WRPOS start, WRPOS end, LPCSTR path);

// Section lookups the writers use, shared with whoever needs them.
// The first font-table entry with the id: 1 and its atom and family, else 0.
BOOL WrFontLookup(const WRSOURCE* source, LONG fontId, ATOM* atom, WORD* family);
// Index of the first entry with the id; 0 when none.
WORD WrFontIndex(const WRSOURCE* source, LONG fontId);
// 1 and the table, row and cell a chunk starts in when its entry carries CHCF_INTABLE.
BOOL WrChunkTablePos(const WRSOURCE* source, WORD chunk, LONG* table, WORD* row, WORD* cell);
