// rdwmf: answers for metafile files (1508) and metafile data embedded in documents (5000). The
// vector engine plays metafiles from the file itself; what this reader sends when asked to
// read is a fixed test drawing on a grey palette. Its open checks that the file is a metafile:
// the placeable key of a file, the metafile header, and a metafile size the file holds.
#include <fileid.h>
#include <frame.h>
#include <streamio.h>
#include <vector.h>

#include <cstring>

#include "rdwmf.h"

namespace {

const VWFORMATENTRY kFormats[] = {
    {FIID_WMF, VWKIND_VECTOR, "Windows Meta File"},
    {FIID_METAFILEB, VWKIND_VECTOR, "Word for Windows Meta File"},
};

uint16_t W(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t D(const uint8_t* p) { return W(p) | static_cast<uint32_t>(W(p + 2)) << 16; }

// The metafile header at the start of the data, and the size of the file: a header of 9 words,
// type 1 or 2, version 1.0 or 3.0, and no more words than the file holds.
bool MetafileOk(HFILE file, bool placeable) {
  const LONG size = _llseek(file, 0, 2);
  if (size < 0 || _llseek(file, 0, 0) != 0) return false;
  uint8_t h[RDWMF_PLACEABLESIZE + sizeof(METAHEADER)];
  const uint32_t want = (placeable ? RDWMF_PLACEABLESIZE : 0) + sizeof(METAHEADER);
  SHORT done = 0;
  if (VXBLOCKREAD(file, h, static_cast<SHORT>(want), &done) != 0 || done != SHORT(want)) return false;
  const uint8_t* m = h;
  if (placeable) {
    if (D(h) != RDWMF_PLACEABLEKEY) return false;
    m = h + RDWMF_PLACEABLESIZE;
  }
  const uint16_t type = W(m), headerWords = W(m + 2), version = W(m + 4);
  const uint32_t words = D(m + 6);
  if ((type != 1 && type != 2) || headerWords != 9 || (version != 0x0300 && version != 0x0100)) return false;
  const uint64_t bytes = uint64_t(words) * 2;
  return bytes >= sizeof(METAHEADER) && bytes <= uint64_t(size) - (placeable ? RDWMF_PLACEABLESIZE : 0);
}

int16_t WmfStreamOpen(HFILE file, int16_t id, LPCSTR, VWOPENINFO* info, HPROC proc) {
  RDWMFPROC* p = VwProc<RDWMFPROC>(proc);
  if (!p) return VWERR_NOMEMORY;
  std::memset(&p->spot, 0, sizeof p->spot);
  std::memset(&p->st, 0, sizeof p->st);
  if (id != FIID_WMF && id != FIID_METAFILEB) return VWERR_NOTMINE;
  p->st.file = static_cast<int16_t>(file);
  if (info) {
    info->kind = VWKIND_VECTOR;
    info->charset = VWCHARSET_ANSI;
    std::strncpy(info->name, kFormats[0].name, sizeof info->name - 1);
  }
  if (!MetafileOk(file, id == FIID_WMF)) return VWERR_BADFILE;
  _llseek(file, 0, 0);
  CHVECTORHEADER& h = p->st.header;
  h.size = sizeof h;
  h.bounds[0] = 0, h.bounds[1] = 0, h.bounds[2] = 10000, h.bounds[3] = 10000;
  h.unitsX = h.unitsY = 1000;
  h.vflags = 0x02;  // palette-relative colours, not CHVF_RGB
  h.backgroundColour = 0x02FFFFFF;
  return VWERR_OK;
}

int16_t WmfStreamSection(HFILE, HPROC proc) {
  RDWMFPROC* p = VwProc<RDWMFPROC>(proc);
  if (!p) return 0;
  const VWPROCFRAME* f = &p->frame;
  VwSortn<SORTN_PUTSECTIONTYPE>(f, int16_t(CHSEC_VECTOR));
  VwSortn<SORTN_PUTVECTORHEADER>(f, static_cast<const CHVECTORHEADER*>(&p->st.header));
  VwSortn<SORTN_STARTPALETTE>(f);
  for (uint16_t i = 0; i < 256; ++i) VwSortn<SORTN_PUTPALETTEENTRY>(f, i, i, i);
  VwSortn<SORTN_ENDPALETTE>(f);
  return 0;
}

constexpr COLORREF Index(uint8_t i) { return 0x01000000u | i; }

template <class T>
void Object(const VWPROCFRAME* f, WORD id, const T& rec) {
  VwSortn<SORTN_VECTOROBJECT>(f, uint16_t(id), uint16_t(sizeof rec), static_cast<const void*>(&rec));
}
template <class T>
void Attr(const VWPROCFRAME* f, WORD id, const T& rec) {
  VwSortn<SORTN_VECTORATTR>(f, uint16_t(id), uint16_t(sizeof rec), static_cast<const void*>(&rec));
}
void Empty(const VWPROCFRAME* f, WORD id) { VwSortn<SORTN_VECTOROBJECT>(f, uint16_t(id), uint16_t(0), nullptr); }

#pragma pack(push, 1)
struct PathWithEntry {
  SOVBEGINPATH head;
  SOVTRANSFORM entry;
};
struct OneTransform {
  WORD count;
  SOVTRANSFORM entry;
};
#pragma pack(pop)

// A chord and its copy turned by -70 degrees about (1300, 900); a chord by angles and its copy
// moved 1000 units right; two rings outlined and filled as one path; a band clipped to that
// path and a lighter band that is not.
void FixedDrawing(const VWPROCFRAME* f) {
  Attr(f, SOVA_BRUSH, LOGBRUSH{BS_SOLID, Index(0), 0});
  Attr(f, SOVA_PEN, LOGPEN{PS_SOLID, {1, 1}, Index(0)});
  const SOVARC chord{{1100, 100, 1500, 900}, {1300, 200}, {1200, 700}};
  Object(f, SOVO_CHORD, chord);
  PathWithEntry turned{};
  turned.head = SOVBEGINPATH{12, {0, 0, 0, 0}, 1};
  turned.entry.flags = SOVT_ROTATE;
  turned.entry.refX = 1300, turned.entry.refY = 900;
  turned.entry.angle = -700;
  Object(f, SOVO_BEGINPATH, turned);
  Object(f, SOVO_CHORD, chord);
  Empty(f, SOVO_ENDPATH);
  Object(f, SOVO_DRAWPATH, WORD(SODP_FRAME));
  const SOVARCANGLES byAngles{{1100, 1100, 1900, 1900}, 3000, 300};
  Object(f, SOVO_CHORDANGLES, byAngles);
  OneTransform moved{};
  moved.count = 1;
  moved.entry.flags = SOVT_XOFFSET;
  moved.entry.xOffset = 1000;
  Attr(f, SOVA_TRANSFORM, moved);
  Object(f, SOVO_CHORDANGLES, byAngles);
  Attr(f, SOVA_TRANSFORM, WORD(0));
  Object(f, SOVO_BEGINPATH, SOVBEGINPATH{12, {0, 0, 0, 0}, 0});
  Object(f, SOVO_ELLIPSE, SOVRECT{3000, 3000, 5000, 5000});
  Object(f, SOVO_ELLIPSE, SOVRECT{3500, 3500, 4500, 4500});
  Empty(f, SOVO_CLOSEFIGURE);
  Empty(f, SOVO_ENDPATH);
  Object(f, SOVO_DRAWPATH, WORD(SODP_FRAME | SODP_FILL));
  Attr(f, SOVA_CLIPMODE, WORD(SOCM_PATH));
  Attr(f, SOVA_BRUSH, LOGBRUSH{BS_SOLID, Index(128), 0});
  Object(f, SOVO_RECTANGLE, SOVRECT{2500, 3800, 5500, 4200});
  Attr(f, SOVA_CLIPMODE, WORD(0));
  Attr(f, SOVA_BRUSH, LOGBRUSH{BS_SOLID, Index(220), 0});
  Object(f, SOVO_RECTANGLE, SOVRECT{2500, 3950, 5500, 4050});
}

int16_t WmfStreamRead(HFILE, HPROC proc) {
  RDWMFPROC* p = VwProc<RDWMFPROC>(proc);
  if (!p) return 0;
  const VWPROCFRAME* f = &p->frame;
  if (!p->spot.drawn) {
    FixedDrawing(f);
    p->spot.drawn = 1;
    if (VwSortn<SORTN_PUTBREAK>(f, int16_t(SOBREAK_VECTORGROUP), int32_t(0)) == 1) return 0;
  }
  VwSortn<SORTN_PUTBREAK>(f, int16_t(SOBREAK_EOF), int32_t(0));
  return -1;
}

}  // namespace

extern const VWREADERDESC VwReaderDesc = {
    .spotSize = RDWMF_SAVESIZE,
    .dynamicSize = offsetof(RDWMFPROC, frame),
    .procSize = sizeof(RDWMFPROC),
    .staticSize = 0,
    .filterLevel = VWFILTERLEVEL_350,
    .formats = kFormats,
    .formatCount = 2,
    .date = "Aug  2 1993",
    .time = "14:43:54",
    .streamOpen = WmfStreamOpen,
    .streamSection = WmfStreamSection,
    .streamRead = WmfStreamRead,
};
