// rdhgs: Harvard Graphics charts (2.x and 3.x, and version 4 with pages) and presentations,
// which list chart files read one after another. Each chart (each page in version 4) is one
// vector section. Every file is a run of records: a type word, a length word, the body.
//
// A presentation's chart file stays open while its chart is read; a seek to a spot of another
// chart finds that chart again from the list entry the spot keeps.
#include <chunker.h>
#include <fileid.h>
#include <frame.h>
#include <vector.h>

#include <cstring>
#include <string>

#include "../vectoremit.h"
#include "rdhgs.h"

namespace {

// HgStreamOpen picks a row by number while it matches the signature: 0 for HGB3, 1 for Falc, 2 for
// HGB1. Moving or adding a row means changing those numbers, and formatCount in the descriptor.
const VWFORMATENTRY kFormats[] = {
    {FIID_HARVARD3CHART, VWKIND_VECTOR, "Harvard Graphics 3.x Chart"},
    {FIID_HARVARD2CHART, VWKIND_VECTOR, "Harvard Graphics 2.x Chart"},
    {FIID_HARVARD3PRES, VWKIND_VECTOR, "Harvard Graphics Presentation"},
};

// Red, green and blue, sent in this order when no palette file is used. A chart colour byte of 1
// selects the first row and 64 the last, because HgColour subtracts one. The number 64 is written
// out again in BuiltInPalette, HgResetAttributes and HgColour.
const BYTE kPalette[64][3] = {
    {0xFF, 0xFF, 0x80}, {0x00, 0x80, 0xFF}, {0x00, 0x80, 0xFF}, {0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0x00},
    {0x00, 0x00, 0xFF}, {0x00, 0x80, 0xFF}, {0x00, 0x80, 0xFF}, {0x00, 0x80, 0xFF}, {0xFF, 0xFF, 0x80},
    {0x80, 0xFF, 0xFF}, {0x80, 0xFF, 0xFF}, {0xFF, 0xFF, 0x80}, {0x55, 0x55, 0x55}, {0x16, 0x16, 0x16},
    {0x80, 0x40, 0x00}, {0x00, 0x00, 0xFF}, {0x00, 0x00, 0xFF}, {0x0C, 0x0C, 0x0C}, {0x00, 0x00, 0x00},
    {0x00, 0x80, 0x80}, {0x00, 0x40, 0x80}, {0x00, 0x80, 0xFF}, {0x00, 0xFF, 0xFF}, {0xFF, 0xFF, 0x80},
    {0xFF, 0xFF, 0xFF}, {0x00, 0x05, 0x26}, {0x00, 0x0F, 0x12}, {0xFF, 0x80, 0x00}, {0xFF, 0xBF, 0x80},
    {0xFF, 0xFF, 0xBF}, {0x00, 0x00, 0x00}, {0x0F, 0x08, 0x00}, {0x34, 0x1A, 0x00}, {0x66, 0x33, 0x00},
    {0x98, 0x4C, 0x00}, {0xCA, 0x65, 0x00}, {0xFF, 0x80, 0x00}, {0xFD, 0xA9, 0x2E}, {0xFF, 0xB8, 0x54},
    {0xFF, 0xBF, 0x80}, {0xFF, 0xF7, 0xBC}, {0xBF, 0x46, 0x46}, {0xFF, 0xFF, 0x80}, {0xDF, 0xA6, 0x59},
    {0xFF, 0xBF, 0x80}, {0x66, 0x94, 0xD4}, {0x4D, 0x45, 0xBF}, {0x00, 0x00, 0x00}, {0xFF, 0xFF, 0xFF},
    {0xFF, 0x00, 0x00}, {0xFF, 0x80, 0x00}, {0xFF, 0xFF, 0x00}, {0x80, 0xFF, 0x00}, {0x00, 0xFF, 0x00},
    {0x00, 0xFF, 0x80}, {0x00, 0xFF, 0xFF}, {0x00, 0x80, 0xFF}, {0x00, 0x00, 0xFF}, {0x80, 0x00, 0xFF},
    {0xFF, 0x00, 0xFF}, {0xFF, 0x00, 0x80}, {0x55, 0x55, 0x55}, {0xA9, 0xA9, 0xA9},
};

// Palette files of more colours than a palette holds keep their first 256.
constexpr int kMaxPalette = 256;

bool Matches(const BYTE* b, const char* sig) { return std::memcmp(b, sig, 4) == 0; }

// May be called with nothing open. Both fields go back to their "none" values, which is how a
// later seek sees that the chart must be opened again.
void CloseChart(HGPROC* p) {
  if (p->chartFile != HFILE_ERROR) VXBLOCKCLOSE(p->chartFile);
  p->chartFile = HFILE_ERROR;
  p->loadedIndex = -1;
}

// A companion file named in a record: its part after the last '\', '/' or ':', in the
// document's directory.
HFILE OpenCompanion(HGPROC* p, const char* name) {
  // Steps back until the character before base is a separator: C:\CHARTS\SALES.CH3 gives
  // SALES.CH3, and a name without separators is kept whole.
  const char* base = name + std::strlen(name);
  while (base > name && base[-1] != '\\' && base[-1] != '/' && base[-1] != ':') --base;
  // An empty name, or one ending in a separator, would leave just the directory to open.
  if (!*base) return HFILE_ERROR;
  std::string path = p->frame.directory;
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
  path += base;
  return VWBLOCKOPEN(p->frame.directory, path.c_str(), VXACCESS_READ);
}

// Searches the presentation's chart list from `from` for an entry naming a readable chart and
// opens it, its records next. With announce the chart's name goes out as the section name.
bool FindChart(HGPROC* p, int32_t from, int16_t index, bool announce) {
  // The old chart goes first, so a failed search leaves no chart loaded instead of one that no
  // longer matches the spot.
  CloseChart(p);
  // Reads the presentation itself; HgSource would give the chart file here.
  HGINPUT in{&p->frame.stream, false};
  if (!HgSeek(&in, from)) return false;
  for (;;) {
    const int32_t entry = HgTell(&in);
    const uint16_t type = HgGetWord(&in);
    const uint16_t length = HgGetWord(&in);
    if (in.ended || type == 0xFFFF || type == 1) return false;
    const int32_t end = HgTell(&in) + length;
    // A first word of 20 marks a chart entry; ChartPalette looks for the same record type with a
    // first word of 2.
    if (type == 404 && length >= 2 && HgGetWord(&in) == 20) {
      HgGetWord(&in);
      HgGetName(&in, p->chartName, HG_NAMESIZE, end);
      HFILE f = OpenCompanion(p, p->chartName);
      if (f != HFILE_ERROR) {
        VXINIT(&p->chart, f);
        BYTE sig[4];
        for (BYTE& b : sig) b = static_cast<BYTE>(VxGetByte(&p->chart));
        // The signature settles the version. A file with neither signature is closed again and the
        // search goes on with the next entry, so one bad entry does not end the presentation.
        const int16_t version = Matches(sig, "HGB3") ? 3 : Matches(sig, "Falc") ? 2 : 0;
        if (version) {
          // From here the instance owns the handle and CloseChart releases it.
          p->chartFile = f;
          p->loadedIndex = index;
          p->spot.version = version;
          p->spot.chartIndex = index;
          // searchPos lets a seek or a section start find this same chart again; afterPos is where
          // ChartEnd looks for the next one.
          p->spot.searchPos = entry;
          p->spot.afterPos = end;
          if (announce) VwSortn<SORTN_PUTSECTIONNAME>(&p->frame, static_cast<LPCSTR>(p->chartName));
          return true;
        }
        VXBLOCKCLOSE(f);
      }
    }
    if (!HgSeek(&in, end)) return false;
  }
}

void BuiltInPalette(HGPROC* p) {
  const VWPROCFRAME* f = &p->frame;
  VwSortn<SORTN_STARTPALETTE>(f);
  for (const auto& c : kPalette) VwSortn<SORTN_PUTPALETTEENTRY>(f, uint16_t(c[0]), uint16_t(c[1]), uint16_t(c[2]));
  VwSortn<SORTN_ENDPALETTE>(f);
  p->spot.paletteSize = 64;
  p->header.backgroundColour = 0;
}

// Walks a palette file's records; the number of colours sent.
int PaletteEntries(HGPROC* p, bool* started) {
  HGINPUT in{&p->aux, false};
  // Records start at byte 4, as they do in a presentation's chart file.
  HgSeek(&in, 4);
  int count = 0;
  for (;;) {
    const uint16_t type = HgGetWord(&in);
    const uint16_t length = HgGetWord(&in);
    if (in.ended || type == 1 || type == 525) break;
    const int32_t body = HgTell(&in);
    int32_t next = body + length;
    if (type == 1551) {
      // This record wraps others: its length is not used, and the walk goes on two bytes into the
      // body, at the first record inside.
      next = body + 2;
    } else if (type == 1552) {
      HgSkip(&in, 3);
      const int r = HgGetByte(&in), g = HgGetByte(&in), b = HgGetByte(&in);
      if (in.ended) break;
      // A colour takes six bytes, three skipped and three read, and the next record is looked for
      // right behind them whatever the length word says.
      next = body + 6;
      // Colours past the limit are dropped but still walked, so a background record behind them is
      // found.
      if (count < kMaxPalette) {
        // The palette is opened with its first colour. A file without colours therefore sends
        // nothing, and the caller can send the built-in palette in its place.
        if (!*started) VwSortn<SORTN_STARTPALETTE>(&p->frame);
        *started = true;
        VwSortn<SORTN_PUTPALETTEENTRY>(&p->frame, uint16_t(r), uint16_t(g), uint16_t(b));
        ++count;
      }
    } else if (type == 1554) {
      HgGetByte(&in);
      if (HgGetByte(&in) == 1) {
        HgSkip(&in, 2);
        const int r = HgGetByte(&in), g = HgGetByte(&in), b = HgGetByte(&in);
        // A background cut off by the end of the file is not taken.
        if (!in.ended) p->header.backgroundColour = RGB(r, g, b);
      }
    }
    if (!HgSeek(&in, next)) break;
  }
  return count;
}

// Version 3: the palette file the chart's record 404 names, else the built-in palette. The
// chart's position is kept.
void ChartPalette(HGPROC* p, HGINPUT* chart) {
  const int32_t back = HgTell(chart);
  char name[HG_NAMESIZE] = {};
  bool named = false;
  for (;;) {
    const uint16_t type = HgGetWord(chart);
    const uint16_t length = HgGetWord(chart);
    if (chart->ended || type == 0xFFFF || type == 1) break;
    const int32_t end = HgTell(chart) + length;
    if (type == 404 && length >= 2 && HgGetWord(chart) == 2) {
      HgGetWord(chart);
      HgGetName(chart, name, sizeof name, end);
      named = true;
      break;
    }
    if (!HgSeek(chart, end)) break;
  }
  // The scan ran ahead over records that the drawing loop still has to read.
  HgSeek(chart, back);
  HFILE f = named ? OpenCompanion(p, name) : HFILE_ERROR;
  if (f == HFILE_ERROR) return BuiltInPalette(p);
  VXINIT(&p->aux, f);
  bool started = false;
  const int count = PaletteEntries(p, &started);
  VXBLOCKCLOSE(f);
  if (!count) {
    // Colours that never came: the built-in palette (the background a record gave stays).
    const DWORD background = p->header.backgroundColour;
    BuiltInPalette(p);
    p->header.backgroundColour = background;
    return;
  }
  VwSortn<SORTN_ENDPALETTE>(&p->frame);
  // HgColour takes indices modulo this count, so it must equal the number of colours sent.
  p->spot.paletteSize = static_cast<uint16_t>(count);
}

// Version 4: the current page's name from the slide-name table.
void SlideName(HGPROC* p, HGINPUT* in) {
  HGSPOT& s = p->spot;
  if (!s.slideTable) return;
  const int32_t back = HgTell(in);
  char name[17] = {};
  // Names take 16 bytes each, so with pageCount 2 the name starts 32 bytes into the table. The
  // 17th byte of the buffer leaves room for a terminator.
  if (HgSeek(in, s.slideTable + 16 * int32_t(s.pageCount))) HgGetName(in, name, sizeof name, HgTell(in) + 16);
  HgSeek(in, back);
  VwSortn<SORTN_PUTSECTIONNAME>(&p->frame, static_cast<LPCSTR>(name));
}

// Reads records up to the header record of the chart's version.
void HeaderScan(HGPROC* p, HGINPUT* in) {
  HGSPOT& s = p->spot;
  // The scan stops right behind this record, and the drawing loop goes on from there. Records met
  // on the way still fill the spot.
  const uint16_t wanted = s.version == 2 ? 10 : 516;
  for (;;) {
    const uint16_t type = HgGetWord(in);
    const uint16_t length = HgGetWord(in);
    if (in->ended || type == 0xFFFF) return;
    const int32_t end = HgTell(in) + length;
    if (type == 10) {
      const int8_t o = static_cast<int8_t>(HgGetByte(in));
      HgSkip(in, 14);
      const uint16_t z = HgGetWord(in);
      const int16_t left = HgGetShort(in), bottom = HgGetShort(in);
      // k works as a percentage: z = 5000 gives k = 100 and leaves left + w unscaled. The division
      // drops the remainder, so z = 99 counts as 50.
      const int32_t k = z / 50;
      const int32_t w = o ? 10760 : 13925, h = o ? 13925 : 10760;
      s.box[0] = left;
      s.box[3] = bottom;
      s.box[2] = static_cast<int16_t>((left + w) * k / 100);
      s.box[1] = static_cast<int16_t>((bottom + h) * k / 100);
      s.textX = s.box[0];
      s.textY = s.box[1];
    } else if (type == 30) {
      s.rec30[0] = HgGetWord(in);
      s.rec30[1] = HgGetWord(in);
    } else if (type == 516) {
      // The file's order is left, bottom, right, top, while box holds left, top, right, bottom;
      // hence the indices 0, 3, 2, 1.
      s.box[0] = HgGetShort(in);
      s.box[3] = HgGetShort(in);
      s.box[2] = HgGetShort(in);
      s.box[1] = HgGetShort(in);
      if (s.version == 4) SlideName(p, in);
    } else if (type == 600) {
      s.slideTable = HgTell(in);
    }
    if (type == 0) {
      HgSkip(in, 4);  // a word and two bytes, whatever its length says
    } else if (!HgSeek(in, end)) {
      return;
    }
    if (type == wanted) return;
  }
}

int16_t HgStreamOpen(HFILE, int16_t, LPCSTR, VWOPENINFO* info, HPROC proc) {
  HGPROC* p = VwProc<HGPROC>(proc);
  if (!p) return VWERR_NOMEMORY;
  // Clears everything before frame, which already holds the stream read below. A zeroed chartFile
  // would look like an open handle to CloseChart, so it is set to HFILE_ERROR right away.
  std::memset(p, 0, offsetof(HGPROC, frame));
  p->chartFile = HFILE_ERROR;
  p->loadedIndex = -1;
  HGINPUT in{&p->frame.stream, false};
  HgSeek(&in, 0);
  BYTE head[12];
  for (BYTE& b : head) b = static_cast<BYTE>(HgGetByte(&in));
  int kind;
  if (Matches(head, "HGB3")) {
    kind = 0;
    // The twelfth byte separates version 4 from version 3, which share a signature.
    p->fileVersion = head[11] == '/' ? 4 : 3;
  } else if (Matches(head, "Falc")) {
    kind = 1;
    p->fileVersion = 2;
  } else if (Matches(head, "HGB1")) {
    kind = 2;
    p->fileVersion = 1;
  } else {
    return VWERR_BADFILE;
  }
  VecOpenInfo(info, kFormats[kind], VWCHARSET_ANSI);
  if (info) info->kind = 6;
  HGSPOT& s = p->spot;
  // A presentation has no chart version until FindChart opens a chart; its list is searched from
  // byte 4.
  s.version = p->fileVersion == 1 ? 0 : p->fileVersion;
  s.searchPos = 4;
  HgResetAttributes(s);
  return VWERR_OK;
}

int16_t HgStreamSection(HFILE, HPROC proc) {
  HGPROC* p = VwProc<HGPROC>(proc);
  if (!p) return 0;
  HGSPOT& s = p->spot;
  const VWPROCFRAME* f = &p->frame;
  VwSortn<SORTN_PUTSECTIONTYPE>(f, int16_t(CHSEC_VECTOR));
  if (p->fileVersion == 1) {
    // If no chart is found the version stays 0, which skips the header scan below and makes
    // HgStreamRead end the input.
    s.version = 0;
    if (FindChart(p, s.searchPos, s.chartIndex, true)) {
      HGINPUT in = HgSource(p);
      HgSeek(&in, 4);
    }
  }
  HgResetAttributes(s);
  std::memset(s.box, 0, sizeof s.box);
  // Must come before the palette calls, since they write backgroundColour into this header. The
  // bounds follow once HeaderScan has filled the box.
  p->header = CHVECTORHEADER{sizeof(CHVECTORHEADER), {0, 0, 0, 0}, 2978, 2978, 6, 0};
  HGINPUT in = HgSource(p);
  if (s.version) HeaderScan(p, &in);
  if (s.version == 3) {
    ChartPalette(p, &in);
  } else {
    BuiltInPalette(p);
  }
  std::memcpy(p->header.bounds, s.box, sizeof s.box);
  VwSortn<SORTN_PUTVECTORHEADER>(f, &p->header);
  return 0;
}

// The chart ended: the next one of a presentation, else the end of the input.
void ChartEnd(HGPROC* p) {
  HGSPOT& s = p->spot;
  if (p->fileVersion == 1 && s.version) {
    const int32_t after = s.afterPos;
    const int16_t next = static_cast<int16_t>(s.chartIndex + 1);
    // Success leaves the next chart's entry and index in the spot, and the next section start
    // searches from there.
    if (FindChart(p, after, next, false)) {
      // The section start finds it again from its entry, as a seek would.
      CloseChart(p);
      VwSortn<SORTN_PUTBREAK>(&p->frame, int16_t(SOBREAK_SECTION), int32_t(0));
      return;
    }
    // A further read now ends at once instead of reading from the closed chart.
    s.version = 0;
  }
  VecEnd(&p->frame);
}

int16_t HgStreamRead(HFILE, HPROC proc) {
  HGPROC* p = VwProc<HGPROC>(proc);
  if (!p) return 0;
  // Fills and texts switch the background mode to 1 as they go, so a read starts by setting it
  // back to 2 (opaque).
  VecAttrWord(&p->frame, SOVA_BKMODE, 2);
  if (!p->spot.version) {
    VecEnd(&p->frame);
    return 0;
  }
  HGINPUT in = HgSource(p);
  // A record left half sent is finished before the loop reads the next one; an answer of 0 lets
  // this same read continue.
  if (HgResume(p, &in)) return 0;
  const int r = p->spot.version == 2 ? HgRead2(p, &in) : HgRead3(p, &in);
  if (r == 0) ChartEnd(p);
  return 0;
}

int16_t HgStreamTell(HFILE, HPROC proc) {
  HGPROC* p = VwProc<HGPROC>(proc);
  if (!p) return 0;
  HGINPUT in = HgSource(p);
  p->spot.pos = HgTell(&in);
  return 0;
}

int16_t HgStreamSeek(HFILE file, HPROC proc) {
  HGPROC* p = VwProc<HGPROC>(proc);
  if (!p) return -1;
  HGSPOT& s = p->spot;
  p->frame.stream.handle = static_cast<int16_t>(file);
  if (p->fileVersion == 1) {
    if (!s.version) return 0;
    // A chart still open under the right index is reused. Otherwise it must be reopened before the
    // final seek, because pos is an offset in the chart file, not in the presentation.
    if (p->chartFile == HFILE_ERROR || p->loadedIndex != s.chartIndex) {
      // The spot's chart again, from its own entry (its name is the section's already).
      const int16_t version = s.version;
      if (!FindChart(p, s.searchPos, s.chartIndex, false)) return -1;
      s.version = version;
    }
  }
  HGINPUT in = HgSource(p);
  return HgSeek(&in, s.pos) ? 0 : -1;
}

void HgStreamClose(HFILE, HPROC proc) {
  HGPROC* p = VwProc<HGPROC>(proc);
  if (p) CloseChart(p);
}

}  // namespace

void HgResetAttributes(HGSPOT& s) {
  // Style 5 is PS_NULL: lines stay invisible until a pen record turns the style solid.
  s.pen = LOGPEN{5, {20, 20}, 0x00FFFFFF};
  s.brush = LOGBRUSH{0, 0, 0};
  s.patternColor = 0x00FFFFFF;
  s.fillColor = s.textColor = s.altColor = 0;
  s.outline = 0;
  std::memset(&s.font, 0, sizeof s.font);
  s.itemTransform = SOVTRANSFORM{};
  s.itemTransform.flags = SOVT_IDENTITY;
  s.groupPending = 0;
  s.inGroup = 0;
  s.objType = 0;
  s.symbol = 250;
  // A size already set belongs to the palette that was sent and outlives the reset.
  if (!s.paletteSize) s.paletteSize = 64;
}

// The four bytes are read in every case, so the position moves on by the same amount. Index 0 is
// black, 255 takes the next three bytes as red, green and blue, and others are palette indices
// counted from 1: with 64 colours, 1 gives entry 0 and 65 wraps to entry 0 too.
COLORREF HgColour(HGPROC* p, HGINPUT* in) {
  const int i = HgGetByte(in), a = HgGetByte(in), b = HgGetByte(in), c = HgGetByte(in);
  if (i == 0) return 0x02000000;
  if (i == 255) return 0x02000000 | COLORREF(c) << 16 | COLORREF(b) << 8 | COLORREF(a);
  const int size = p->spot.paletteSize ? p->spot.paletteSize : 64;
  return 0x01000000 | COLORREF((i - 1) % size);
}

// dynamicSize covers the same stretch of HGPROC that HgStreamOpen clears, with the spot at its
// start.
extern const VWREADERDESC VwReaderDesc = {
    .spotSize = sizeof(HGSPOT),
    .dynamicSize = offsetof(HGPROC, frame),
    .procSize = sizeof(HGPROC),
    .staticSize = 192,
    .filterLevel = VWFILTERLEVEL_350,
    .formats = kFormats,
    .formatCount = 3,
    .date = "Aug  2 1993",
    .time = "13:36:51",
    .streamOpen = HgStreamOpen,
    .streamSection = HgStreamSection,
    .streamRead = HgStreamRead,
    .streamTell = HgStreamTell,
    .streamSeek = HgStreamSeek,
    .streamClose = HgStreamClose,
};
