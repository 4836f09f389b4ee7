/*
 * Drives a reader module through the chunker for a test, with the filter block in global memory as
 * the state both sides share. The constructor acquires file, block, module, routine table,
 * instance and stream in that order and returns at the first failure; the members then tell the
 * destructor what there is to release. Steps push the input through _CHREADAHEAD, and the getters
 * ask the chunker for what it has built. EvictAll and RenewInstance take cached state away, so
 * that later fetches depend on the saved spots.
 */
#include "reader_host.h"

#include <algorithm>

ReaderHost::ReaderHost(const std::string& modulePath, const std::string& file, int16_t formatId,
                       const std::function<void(VWRTNS&)>& adapt) {
  file_ = _lopen(file.c_str(), OF_READ);
  if (file_ == HFILE_ERROR) return;
  hFilter_ = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(PLXFILTERBLOCK));
  if (!hFilter_) return;
  module_ = LoadLibrary(modulePath.c_str());
  // LoadLibrary reports failure as a value below 32; it is zeroed so that the destructor does not
  // free it as a module.
  if (module_ < 32) {
    module_ = 0;
    return;
  }
  auto getRtns = reinterpret_cast<VWGETRTNSPROC>(
      reinterpret_cast<void*>(GetProcAddress(module_, MAKEINTRESOURCE(VWORD_GETRTNS))));
  if (!getRtns) return;
  {
    GlobalLocked<PLXFILTERBLOCK> fb(hFilter_);
    fb->hFile = static_cast<int16_t>(file_);
    fb->formatId = formatId;
    fb->module = module_;
    fb->fileOpen = 1;
    getRtns(&fb->rtns, VWRTNS_VERSION_OPEN);
    if (adapt) adapt(fb->rtns);
    fb->hProc = fb->rtns.VWALLOCPROC();
    if (!fb->hProc) return;
    dir_ = file.substr(0, file.find_last_of('/') + 1);
    file_name_ = file.substr(file.find_last_of('/') + 1);
    formatId_ = formatId;
    fb->rtns.VWLOCALUP(file_, dir_.c_str(), fb->hProc);
    openStatus_ = fb->rtns.VWSTREAMOPEN(file_, formatId, file_name_.c_str(), &fb->openInfo, fb->hProc);
    if (openStatus_ < 0) return;
    opened_ = true;
  }
  chunkerReady_ = _CHINIT(hFilter_) == 1;
  if (chunkerReady_) sections_ = 1;
}

ReaderHost::~ReaderHost() {
  if (hFilter_) {
    // The chunker closes before the instance it reads from, and the module is freed after both,
    // since the table's routines live in it.
    Deinit();
    {
      GlobalLocked<PLXFILTERBLOCK> fb(hFilter_);
      if (fb && fb->hProc) {
        if (opened_) fb->rtns.VWSTREAMCLOSE(fb->hFile, fb->hProc);
        fb->rtns.VWFREEPROC(fb->hProc);
      }
    }
    GlobalFree(hFilter_);
  }
  if (module_) FreeLibrary(module_);
  if (file_ != HFILE_ERROR) _lclose(file_);
}

void ReaderHost::Deinit() {
  // Also after a _CHINIT that bailed out: the state it left is in the filter block.
  if (hFilter_) _CHDEINIT(hFilter_);
  chunkerReady_ = false;
}

int16_t ReaderHost::Step(int16_t* section, int16_t* newSection) {
  int16_t s = 0, n = 0;
  int16_t r = _CHREADAHEAD(hFilter_, &s, &n);
  // Sections count from 0, so a report of section 2 makes the count 3; max keeps an earlier
  // section from lowering it.
  sections_ = std::max(sections_, s + 1);
  if (section) *section = s;
  if (newSection) *newSection = n;
  return r;
}

int ReaderHost::ReadAll(int maxSteps) {
  int steps = 0;
  while (steps < maxSteps && Step() == 1) steps++;
  return steps;
}

CHSECTIONINFO ReaderHost::Section(int section) const {
  CHSECTIONINFO s{};
  _CHGETSECINFO(hFilter_, static_cast<int16_t>(section), &s);
  return s;
}

CHCHUNKENTRY ReaderHost::Entry(int section, int chunk) const {
  CHSECTIONINFO s = Section(section);
  CHCHUNKENTRY e{};
  // lastChunk is an index, not a count, so it is itself valid; outside the range the caller gets a
  // zeroed entry.
  if (chunk < 0 || chunk > s.lastChunk) return e;
  if (GlobalLocked<CHCHUNKENTRY> t{s.chunkTable}) e = t.get()[chunk];
  return e;
}

std::vector<BYTE> ReaderHost::Chunk(int section, int chunk) const {
  std::vector<BYTE> out;
  HGLOBAL h = _CHGETCHUNK(static_cast<int16_t>(section), static_cast<int16_t>(chunk), hFilter_);
  if (!h) return out;
  GlobalLocked<BYTE> p(h);
  if (!p) return out;
  size_t size = p.bytes();
  if (Section(section).type == CHSEC_WP) {
    CHCHUNKENTRY e = Entry(section, chunk);
    // The entry's count leaves out the two-byte end token: 100 bytes give 102, but never more than
    // the buffer holds.
    size = std::min<size_t>(size, e.u.wp.bytes + 2u);
  }
  out.assign(p.get(), p.get() + size);
  return out;
}

void ReaderHost::EvictAll() const {
  for (int s = 0; s < sections_; s++) {
    CHSECTIONINFO info = Section(s);
    GlobalLocked<CHCHUNKENTRY> t(info.chunkTable);
    if (!t) continue;
    for (int c = 0; c <= info.lastChunk; c++) t.get()[c].flags |= CHCF_STALE;
  }
  _CHFLUSHCHUNKS(0, -1, hFilter_);
}

bool ReaderHost::RenewInstance(BYTE poison) {
  if (!chunkerReady_) return false;
  GlobalLocked<PLXFILTERBLOCK> fb(hFilter_);
  VWRTNS& r = fb->rtns;
  WORD spot = 0, dynamic = 0;
  // A spot larger than the dynamic data would make the fill below run backwards, so it is refused
  // before anything is allocated.
  if (!r.VWGETINFO(&spot, VWINFO_SAVESIZE, fb->hProc) || !r.VWGETINFO(&dynamic, VWINFO_DYNAMICSIZE, fb->hProc) ||
      spot > dynamic)
    return false;
  HPROC old = fb->hProc;
  HPROC fresh = r.VWALLOCPROC();
  if (!fresh) return false;
  auto* p = static_cast<BYTE*>(LocalLock(fresh));
  auto* q = static_cast<BYTE*>(LocalLock(old));
  bool ok = p && q;
  if (ok) {
    // With a spot of 40 and a dynamic size of 200, bytes 40 to 199 are poisoned and the frame at
    // 200 is left alone.
    std::fill(p + spot, p + dynamic, poison);
    r.VWLOCALUP(fb->hFile, dir_.c_str(), fresh);
    VWOPENINFO info{};
    ok = r.VWSTREAMOPEN(fb->hFile, formatId_, file_name_.c_str(), &info, fresh) >= 0;
    // This comes before the frame is copied, so what the reader sends here does not reach the
    // chunker.
    if (ok) r.VWSTREAMSECTION(fb->hFile, fresh);
  }
  if (ok) {
    auto* from = reinterpret_cast<VWPROCFRAME*>(q + dynamic);
    auto* to = reinterpret_cast<VWPROCFRAME*>(p + dynamic);
    to->routines = from->routines;
    to->user1 = from->user1;
    to->user2 = from->user2;
    if (r.VWGETSECTIONDATA && r.VWSETSECTIONDATA && fb->sectSize) {
      std::vector<BYTE> block(fb->sectSize);
      r.VWGETSECTIONDATA(block.data(), old);
      r.VWSETSECTIONDATA(block.data(), fresh);
    }
  }
  if (p) LocalUnlock(fresh);
  if (q) LocalUnlock(old);
  // fb->hProc is switched only at the end, so after a refusal it still names the old instance.
  if (!ok) {
    r.VWSTREAMCLOSE(fb->hFile, fresh);
    r.VWFREEPROC(fresh);
    return false;
  }
  r.VWSTREAMCLOSE(fb->hFile, old);
  r.VWFREEPROC(old);
  fb->hProc = fresh;
  return true;
}

void ReaderHost::SetSleepAndWake(PLXFILTERSLEEPPROC sleep, PLXFILTERWAKEPROC wake) {
  GlobalLocked<PLXFILTERBLOCK> fb(hFilter_);
  fb->sleep = sleep;
  fb->wake = wake;
}
