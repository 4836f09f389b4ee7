// rdmm: MultiMate 3.6 and Advantage II documents, one word-processing section.
//
// The file is a set of 512-byte blocks. Block 1 holds a page table of 256 first blocks (bytes)
// and a block map of 256 successors (bytes); the text itself is read by MmText.
#include <algorithm>
#include <cstring>

#include <chunker.h>
#include <frame.h>

#include "mmtext.h"
#include "wpcommon.h"

namespace {

#define RDMM_STATICSIZE 64
#define MM36_NOPAGE 255

const VWFORMATENTRY kFormats[] = {{1006, VWKIND_WP, "MultiMate 3.6"}, {1007, VWKIND_WP, "MultiMate Advantage II"}};

struct MM36WORK {
  MMTEXT text;
  uint16_t pageCount;
  uint8_t firstBlocks[256];  // entry i: the first block of page i + 1
  uint8_t map[256];          // entry b: the successor of block b
  uint8_t blockPage[256];    // the page number (from 1) each block belongs to
};

struct RDMMPROC {
  MMSPOT spot;
  MM36WORK work;
  VWPROCFRAME frame;
};
static_assert(VwProcLayoutOk<RDMMPROC>());

class Mm36 : public MmText {
 public:
  explicit Mm36(RDMMPROC* p) : MmText(p->spot, p->work.text, &p->frame), w_(p->work) {}

  int16_t Open();

 protected:
  int NextBlock() override;
  bool NextPage() override;
  bool FormatSpacing() const override { return false; }

 private:
  MM36WORK& w_;
};

int Mm36::NextBlock() {
  uint8_t block = uint8_t(t_.block);
  int next = w_.map[block];
  // A chain that loops ends its page after as many blocks as the file has; so does a block past
  // the file's end.
  if (next < 2 || uint32_t(next) >= t_.fileBlocks || Looped()) {
    return w_.blockPage[block] < w_.pageCount ? kPageEnd : kEnd;
  }
  if (w_.blockPage[next] != MM36_NOPAGE) s_.page = uint16_t(w_.blockPage[next] - 1);
  return EnterBlock(uint16_t(next), false);
}

bool Mm36::NextPage() {
  // The block-to-page table names the page a block is on; the next page is the next entry that
  // starts one. Its values only grow along the table, so this always moves forward.
  uint8_t value = w_.blockPage[uint8_t(t_.block)];
  unsigned from = value != MM36_NOPAGE ? value : s_.page + 1u;
  for (unsigned i = from; i < w_.pageCount && i < 256; ++i) {
    if (w_.firstBlocks[i] < 2) continue;
    s_.page = uint16_t(i);
    s_.steps = 0;
    t_.block = w_.firstBlocks[i];
    t_.offset = 2;
    s_.flags |= MM_PAGESTART;
    return SeekTo(int32_t(t_.block) * MM_BLOCK + 2);
  }
  return false;
}

int16_t Mm36::Open() {
  w_.pageCount = OpenHeader();
  SeekTo(512);
  for (auto& b : w_.firstBlocks) b = uint8_t(std::max(VxGetByte(vx_), 0));
  for (auto& b : w_.map) b = uint8_t(std::max(VxGetByte(vx_), 0));
  if (w_.firstBlocks[0] < 2 || w_.map[255] == 255) return VWERR_NOTMINE;
  std::memset(w_.blockPage, MM36_NOPAGE, sizeof w_.blockPage);
  for (unsigned i = 0; i < 256 && w_.firstBlocks[i] != 0; ++i) {
    // 256 steps reach every block a chain can name, looping or not.
    unsigned b = w_.firstBlocks[i];
    for (int steps = 0; b > 1 && steps < 256; ++steps, b = w_.map[b]) w_.blockPage[b] = uint8_t(i + 1);
  }
  int32_t pos = int32_t(w_.firstBlocks[0]) * MM_BLOCK + 2;
  if (ByteAt(pos + 2) != 0xB3) return VWERR_NOTMINE;
  OpenFormat(pos);
  return VWERR_OK;
}

int16_t Mm36StreamOpen(HFILE file, int16_t id, LPCSTR, VWOPENINFO* info, HPROC proc) {
  return MmEntryOpen<RDMMPROC, Mm36>(file, proc, info, kFormats[id == 1006 ? 0 : 1].name, WpOpenInfo);
}

}  // namespace

extern const VWREADERDESC VwReaderDesc = {
    .spotSize = MM_SAVESIZE,
    .dynamicSize = offsetof(RDMMPROC, frame),
    .procSize = sizeof(RDMMPROC),
    .staticSize = RDMM_STATICSIZE,
    .filterLevel = VWFILTERLEVEL_350,
    .formats = kFormats,
    .formatCount = 2,
    .streamOpen = Mm36StreamOpen,
    .streamSection = WpStreamSection,
    .streamRead = MmEntryRead<RDMMPROC, Mm36>,
    .streamTell = MmEntryTell<RDMMPROC>,
    .streamSeek = MmEntrySeek<RDMMPROC, Mm36>,
};
