// rdmm4: MultiMate 4.0 documents, one word-processing section.
//
// The file is a set of 512-byte blocks. A page table names each page's first block; a chained
// block map names every block's successor. The text itself is read by MmText.
#include <algorithm>
#include <cstring>

#include <chunker.h>
#include <frame.h>

#include "mmtext.h"
#include "rdmm4.h"
#include "wpcommon.h"

namespace {

const VWFORMATENTRY kFormats[] = {{1039, VWKIND_WP, "MultiMate 4.0"}};

class Mm4 : public MmText {
 public:
  explicit Mm4(RDMM4PROC* p) : MmText(p->spot, p->work.text, &p->frame), w_(p->work) {}

  int16_t Open();

 protected:
  int NextBlock() override;
  bool NextPage() override;

 private:
  // The block after block on its page; loading a map block sets *moved (the stream left its
  // place).
  int Successor(uint16_t block, bool* moved);
  bool PageExists(uint32_t page) const {
    return page < w_.pageCount && page < w_.listed && w_.firstBlocks[page] >= 2;
  }

  MM4WORK& w_;
};

int Mm4::Successor(uint16_t block, bool* moved) {
  // Blocks past the map blocks kept have no successor: their page ends.
  int k = block / 255;
  if (k >= w_.mapCount || k >= MM4_MAPBLOCKS) return 0;
  if (w_.loadedMap != k) {
    *moved = true;
    if (!SeekTo(int32_t(w_.maps[k]) * MM_BLOCK)) return 0;
    for (auto& word : w_.map) word = MMGETWORD(vx_);
    w_.loadedMap = int16_t(k);
  }
  return w_.map[block % 255];
}

int Mm4::NextBlock() {
  if (s_.page >= w_.pageCount) return kEnd;
  bool moved = false;
  int next = Successor(t_.block, &moved);
  // A chain that loops ends its page after as many blocks as the file has; a block past the
  // file or the map ends it too.
  if (next < 2 || uint32_t(next) >= t_.fileBlocks || next >= MM4_MAPBLOCKS * 255 || Looped()) {
    return PageExists(s_.page + 1u) ? kPageEnd : kEnd;
  }
  return EnterBlock(uint16_t(next), moved);
}

bool Mm4::NextPage() {
  uint32_t page = s_.page + 1u;
  if (!PageExists(page)) return false;
  s_.page = uint16_t(page);
  s_.steps = 0;
  t_.block = w_.firstBlocks[page];
  t_.offset = 2;
  s_.flags |= MM_PAGESTART;
  return SeekTo(int32_t(t_.block) * MM_BLOCK + 2);
}

int16_t Mm4::Open() {
  w_.pageCount = OpenHeader();
  w_.listed = w_.mapCount = 0;
  w_.loadedMap = -1;
  SeekTo(512);
  for (int i = 0; i < MM4_TABLEENTRIES; ++i) w_.firstBlocks[i] = MMGETWORD(vx_);
  w_.listed = MM4_TABLEENTRIES;
  if (w_.firstBlocks[0] < 2) return VWERR_NOTMINE;
  uint16_t next = WordAt(1020), mapHead = WordAt(1022);
  for (int b = 1; b < MM4_TABLEBLOCKS && next != 0xFFFF && next >= 2 && next < t_.fileBlocks; ++b) {
    SeekTo(int32_t(next) * MM_BLOCK);
    for (int i = 0; i < MM4_TABLEENTRIES; ++i) w_.firstBlocks[w_.listed++] = MMGETWORD(vx_);
    next = MMGETWORD(vx_);
  }
  for (uint16_t m = mapHead; w_.mapCount < MM4_MAPBLOCKS && m != 0xFFFF && m >= 2 && m < t_.fileBlocks;) {
    w_.maps[w_.mapCount++] = m;
    m = WordAt(int32_t(m) * MM_BLOCK + 510);
  }
  int32_t pos = int32_t(w_.firstBlocks[0]) * MM_BLOCK + 2;
  if (ByteAt(pos + 2) != 0xB3) return VWERR_NOTMINE;
  OpenFormat(pos);
  return VWERR_OK;
}

int16_t Mm4StreamOpen(HFILE file, int16_t, LPCSTR, VWOPENINFO* info, HPROC proc) {
  return MmEntryOpen<RDMM4PROC, Mm4>(file, proc, info, kFormats[0].name, WpOpenInfo);
}

}  // namespace

extern const VWREADERDESC VwReaderDesc = {
    .spotSize = RDMM4_SAVESIZE,
    .dynamicSize = offsetof(RDMM4PROC, frame),
    .procSize = sizeof(RDMM4PROC),
    .staticSize = RDMM4_STATICSIZE,
    .filterLevel = VWFILTERLEVEL_350,
    .formats = kFormats,
    .formatCount = 1,
    .streamOpen = Mm4StreamOpen,
    .streamSection = WpStreamSection,
    .streamRead = MmEntryRead<RDMM4PROC, Mm4>,
    .streamTell = MmEntryTell<RDMM4PROC>,
    .streamSeek = MmEntrySeek<RDMM4PROC, Mm4>,
};
