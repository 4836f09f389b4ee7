// One whole reading of a document through a reader's entry points (the reader's code linked
// in), its content routines doing nothing but count: open, section, reads until the end break.
#pragma once

#include <string>

#include <chunker.h>
#include <frame.h>
#include <reader.h>

struct ReaderBenchCounts {
  long chars = 0;
  long breaks = 0;
};

namespace reader_bench {
inline ReaderBenchCounts* g_counts = nullptr;
inline int16_t CountChar(uint16_t, int32_t, int32_t) {
  ++g_counts->chars;
  return 0;
}
// Every 20th break ends the read, as a full chunk would.
inline int16_t CountBreak(int16_t code, int32_t, int32_t, int32_t) {
  ++g_counts->breaks;
  return code == SOBREAK_EOF || g_counts->breaks % 20 == 0 ? 1 : 0;
}
}  // namespace reader_bench

// false when the file cannot be opened or the reader refuses it.
inline bool ReadWholeDocument(const std::string& path, int16_t formatId, const char* fileName,
                              ReaderBenchCounts* counts) {
  reader_bench::g_counts = counts;
  VWRTNS rtns{};
  VWGETRTNS(&rtns, VWRTNS_VERSION_OPEN);
  HFILE file = VXBLOCKOPEN(path.c_str(), nullptr, 0);
  if (file == HFILE_ERROR) return false;
  HPROC proc = rtns.VWALLOCPROC();
  std::string dir = path.substr(0, path.rfind('/') + 1);
  rtns.VWLOCALUP(file, dir.c_str(), proc);
  rtns.VWSETSORTN(SORTN_PUTCHAR, SortnErase<SORTN_PUTCHAR>(&reader_bench::CountChar), proc);
  rtns.VWSETSORTN(SORTN_PUTBREAK, SortnErase<SORTN_PUTBREAK>(&reader_bench::CountBreak), proc);
  VWOPENINFO info{};
  bool ok = rtns.VWSTREAMOPEN(file, formatId, fileName, &info, proc) == VWERR_OK;
  if (ok) {
    rtns.VWSTREAMSECTION(file, proc);
    while (rtns.VWSTREAMREAD(file, proc) == 0) {
    }
  }
  rtns.VWSTREAMCLOSE(file, proc);
  rtns.VWLOCALDOWN(file, proc);
  rtns.VWFREEPROC(proc);
  VXBLOCKCLOSE(file);
  return ok;
}
