// Test kit of the writers: a section made of hand-built chunks (and optional font table and
// table data), runs of each writer, and the clipboard and message boxes they leave behind.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "chunk_builder.h"
#include "frame.h"
#include "writers.h"

namespace wrtest {

// A ceiling on the writers' blocks for the scope (wr::SetAllocCeiling); none again afterwards,
// whatever the test's assertions did.
class ScopedAllocCeiling {
 public:
  explicit ScopedAllocCeiling(DWORD bytes) { wr::SetAllocCeiling(bytes); }
  ~ScopedAllocCeiling() { wr::SetAllocCeiling(0); }
  ScopedAllocCeiling(const ScopedAllocCeiling&) = delete;
  ScopedAllocCeiling& operator=(const ScopedAllocCeiling&) = delete;
  void Set(DWORD bytes) { wr::SetAllocCeiling(bytes); }
};

inline HGLOBAL Block(const void* data, size_t n) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, DWORD(n ? n : 1));
  if (n) {
    memcpy(GlobalLock(h), data, n);
    GlobalUnlock(h);
  }
  return h;
}

inline std::string Bytes(HGLOBAL h) {
  std::string s;
  if (!h) return s;
  const char* p = static_cast<const char*>(GlobalLock(h));
  s.assign(p, GlobalSize(h));
  GlobalUnlock(h);
  return s;
}

// Up to the first zero byte.
inline std::string TextOf(const std::string& block) { return block.substr(0, block.find('\0')); }

class Section {
 public:
  Section() {
    WrDefaultOptions(&job.options);
    job.options.pitchAndFamily = 0x22;  // variable pitch, swiss: as "Helv" measures
    job.source.getChunk = [](void* user, WORD chunk) -> HGLOBAL {
      auto* s = static_cast<Section*>(user);
      return chunk < s->chunks_.size() ? s->chunks_[chunk] : 0;
    };
    job.source.user = this;
  }
  ~Section() {
    for (HGLOBAL h : chunks_) GlobalFree(h);
    for (HGLOBAL h : {job.source.fontTable, job.source.tableData, job.source.tableIndex, job.source.chunkTable})
      if (h) GlobalFree(h);
  }
  // Adds a chunk; answers its number.
  WORD Add(const ChunkBuilder& b) {
    std::vector<BYTE> bytes = b.bytes();
    bytes.resize(CH_CHUNKSIZE, 0);
    chunks_.push_back(Block(bytes.data(), bytes.size()));
    return WORD(chunks_.size() - 1);
  }
  void Fonts(const std::vector<std::pair<LONG, std::pair<WORD, std::string>>>& fonts) {
    std::vector<CHFONTENTRY> t;
    for (const auto& f : fonts) t.push_back({f.first, f.second.first, GlobalAddAtom(f.second.second.c_str())});
    job.source.fontTable = Block(t.data(), t.size() * sizeof(CHFONTENTRY));
    job.source.fontCount = WORD(t.size());
  }
  // One table of the given row formats (each: record and its cells).
  void Table(const std::vector<std::pair<CHROWFORMAT, std::vector<CHCELLFORMAT>>>& rows) {
    std::vector<BYTE> data;
    for (size_t i = 0; i < rows.size(); ++i) {
      CHROWFORMAT r = rows[i].first;
      r.cellCount = WORD(rows[i].second.size());
      r.size = WORD(CH_ROWFORMATSIZE(r.cellCount));
      r.endFlags = i + 1 == rows.size() ? 1 : 0;
      r.nextFlags = i + 1 == rows.size() ? 0 : 1;
      const BYTE* p = reinterpret_cast<const BYTE*>(&r);
      data.insert(data.end(), p, p + sizeof r);
      for (const CHCELLFORMAT& c : rows[i].second) {
        const BYTE* q = reinterpret_cast<const BYTE*>(&c);
        data.insert(data.end(), q, q + sizeof c);
      }
    }
    CHTABLEINDEX index{0, {0, 0}};
    job.source.tableData = Block(data.data(), data.size());
    job.source.tableIndex = Block(&index, sizeof index);
  }
  // Marks a chunk as starting inside a table.
  void StartsInTable(WORD chunk, LONG table, WORD row, WORD cell) {
    entries_.resize(chunks_.size());
    entries_[chunk].flags2 |= CHCF_INTABLE;
    entries_[chunk].u.wp.table = table;
    entries_[chunk].u.wp.row = row;
    entries_[chunk].u.wp.cell = cell;
    if (job.source.chunkTable) GlobalFree(job.source.chunkTable);
    job.source.chunkTable = Block(entries_.data(), entries_.size() * sizeof(CHCHUNKENTRY));
  }

  // RTF text of the range (the caller's block).
  std::string Rtf(WRPOS a, WRPOS b) {
    HGLOBAL h = WrWriteRtf(&job, a, b, FALSE);
    std::string s = Bytes(h);
    if (h) GlobalFree(h);
    return s;
  }
  // The whole block a clipboard writer offered under the format name (empty when none).
  template <class F>
  std::string Clip(F run, const char* name) {
    EXPECT_TRUE(OpenClipboard(0));
    EmptyClipboard();
    run();
    UINT format = name ? RegisterClipboardFormat(name) : CF_TEXT;
    std::string s = Bytes(GetClipboardData(format));
    CloseClipboard();
    return s;
  }
  std::string Ami(WRPOS a, WRPOS b, int v = WRAMI_AMI) {
    return Clip([&] { WrWriteAmi(&job, a, b, v); }, v == WRAMI_PWP ? "ProWrite Plus Text Format"
                                                      : v == WRAMI_AMI12 ? "Am\xED Text Format" : "Ami Text Format");
  }
  std::string Ws(WRPOS a, WRPOS b, int v = WRWS_WSWIN) {
    return Clip([&] { WrWriteWsWin(&job, a, b, v); }, v == WRWS_LEGACY ? "Legacy Text" : "WSWin Text");
  }
  std::string Text(WRPOS a, WRPOS b) { return Clip([&] { WrWriteText(&job, a, b); }, nullptr); }

  WRJOB job{};

 private:
  std::vector<HGLOBAL> chunks_;
  std::vector<CHCHUNKENTRY> entries_;
};

// The message boxes shown while it lives.
struct Boxes {
  struct Box {
    std::string text, caption;
    UINT style;
    bool clipboardFree;  // the clipboard could be opened while the box was up
  };
  Boxes() {
    shown().clear();
    old = PlxSetMessageBoxHook([](HWND, LPCSTR text, LPCSTR caption, UINT style) {
      bool free = OpenClipboard(0) != 0;
      if (free) CloseClipboard();
      shown().push_back({text ? text : "", caption ? caption : "", style, free});
      return IDOK;
    });
  }
  ~Boxes() { PlxSetMessageBoxHook(old); }
  static std::vector<Box>& shown() {
    static std::vector<Box> v;
    return v;
  }
  PLXMESSAGEBOXHOOK old;
};

inline const char kRtfHead[] =
    "{\\rtf1 \\ansi \\deff0 \r\n{\\fonttbl\\f0\\fswiss Helv;\r\n\\f1\\fnil TmsRmn;\r\n}\r\n"
    "{\\stylesheet{\\s0\\f1\\fs21\\lv0 Normal;}}";

}  // namespace wrtest
