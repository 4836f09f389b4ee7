// The reader lists: "LVIdList" (every format id with its name and serving reader) and
// "LVFilterList" (every reader with its ids), kept in the view window's chain file, and the
// cached copy of the id list that reader access looks ids up in.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <chainfile.h>
#include <fileid.h>

#include "hub.h"

namespace filterhub {

namespace {

constexpr const char* kStampFile = "PX3FI.DLL";
constexpr const char* kReaderPattern = "RD*.DLL";
constexpr int kMaxFormats = 4096;  // far beyond the format table; ends a table without its end

// Closes a chain however the work on it ends.
struct ChainCloser {
  HLOCAL chain = 0;
  ~ChainCloser() {
    if (chain) _CACLOSECHAIN(chain);
  }
};

// Headers are read and written through a buffer of the chain's own header size, so a chain
// made with another size is never read or written past its header.
template <class Header>
bool ReadHeader(HLOCAL chain, Header* out) {
  std::memset(out, 0, sizeof *out);
  int size = PlxCaGetHeaderSize(chain);
  if (size < 0) return false;
  std::vector<BYTE> buffer(std::max<size_t>(size_t(size), sizeof *out));
  if (!_CAGETHEADER(chain, buffer.data())) return false;
  std::memcpy(out, buffer.data(), std::min<size_t>(size_t(size), sizeof *out));
  return size_t(size) >= sizeof *out;
}

template <class Header>
bool WriteHeader(HLOCAL chain, const Header& header) {
  int size = PlxCaGetHeaderSize(chain);
  if (size < 0) return false;
  std::vector<BYTE> buffer(std::max<size_t>(size_t(size), sizeof header));
  if (!_CAGETHEADER(chain, buffer.data())) return false;
  std::memcpy(buffer.data(), &header, sizeof header);
  return _CASETHEADER(chain, buffer.data()) != 0 && size_t(size) >= sizeof header;
}

// Whether a list chain's header and blocks hold count records as the list lays them out.
bool ListFits(HLOCAL chain, int recordSize, int perBlock, const int16_t* words) {
  if (PlxCaGetBlockSize(chain) != PLXLISTBLOCKSIZE) return false;
  if (words[0] != recordSize || words[1] != perBlock || words[2] < 0) return false;
  int needed = (words[2] + perBlock - 1) / perBlock;
  return needed <= PlxCaGetBlockCount(chain);
}

// Reads count records of a list, block by block.
template <class Rec>
bool ReadRecords(HLOCAL chain, int count, int perBlock, std::vector<Rec>* out) {
  out->clear();
  out->reserve(size_t(count));
  for (int block = 0; int(out->size()) < count; ++block) {
    HGLOBAL h = _CAGETBLOCK(chain, block);
    if (!h) return false;
    const BYTE* data = static_cast<const BYTE*>(GlobalLock(h));
    if (!data) return false;
    for (int i = 0; i < perBlock && int(out->size()) < count; ++i) {
      Rec rec;
      std::memcpy(&rec, data + size_t(i) * sizeof(Rec), sizeof rec);
      out->push_back(rec);
    }
    GlobalUnlock(h);
  }
  return true;
}

// Writes records as the list does: a block buffer filled record by record, written when full
// and once more after the last record (set where the chain has the block, else added). The
// buffer is not cleared between blocks, so the last one may carry leftovers past the count.
template <class Rec>
bool WriteRecords(HLOCAL chain, const std::vector<Rec>& records, int perBlock) {
  if (PlxCaGetBlockSize(chain) != PLXLISTBLOCKSIZE) return false;
  HGLOBAL buffer = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, PLXLISTBLOCKSIZE);
  if (!buffer) return false;
  auto put = [&](int index) {
    if (index < PlxCaGetBlockCount(chain)) return _CASETBLOCK(chain, index, buffer) != 0;
    return _CAADDBLOCK(chain, buffer) == index;
  };
  bool ok = true;
  int count = 0;
  for (const Rec& rec : records) {
    if (BYTE* data = static_cast<BYTE*>(GlobalLock(buffer))) {
      std::memcpy(data + size_t(count % perBlock) * sizeof(Rec), &rec, sizeof rec);
      GlobalUnlock(buffer);
    }
    ++count;
    if (count % perBlock == 0) ok = put(count / perBlock - 1) && ok;
  }
  ok = put(count / perBlock) && ok;
  GlobalFree(buffer);
  return ok;
}

void Terminate(char* text, size_t size) { text[size - 1] = 0; }

// The reader files present now, in name order.
struct ReaderFile {
  std::string name;
  DWORD stamp;  // DOS date in the high word, time in the low
};
std::vector<ReaderFile> ScanReaderFiles() {
  std::vector<ReaderFile> files;
  std::string pattern = ReaderDirectory() + kReaderPattern;
  PLXFINDDATA find{};
  if (pattern.size() >= PLX_MAXPATH || !PlxFindFirst(pattern.c_str(), &find)) return files;
  do {
    if (find.attrib & PLX_FA_SUBDIR) continue;
    files.push_back({find.name, (DWORD(find.date) << 16) | find.time});
  } while (PlxFindNext(&find));
  PlxFindClose(&find);
  return files;
}

DWORD Newest(const std::vector<ReaderFile>& files) {
  DWORD newest = 0;
  for (const ReaderFile& f : files) newest = std::max(newest, f.stamp);
  return newest;
}

// Whether "LVFilterList" was built from exactly the reader files present now: as many files,
// the same newest date and time, and every listed reader among them.
bool FilterListCurrent(HLOCAL filterChain, const std::vector<ReaderFile>& files) {
  PLXFILTERLISTHEADER h;
  if (!ReadHeader(filterChain, &h)) return false;
  if (!ListFits(filterChain, PLXFILTERRECSIZE, PLXFILTERRECSPERBLOCK, &h.recordSize)) return false;
  if (h.fileCount != int(files.size()) || h.count > h.fileCount) return false;
  if (((DWORD(h.newestDate) << 16) | h.newestTime) != Newest(files)) return false;
  std::vector<PLXFILTERREC> recs;
  if (!ReadRecords(filterChain, h.count, PLXFILTERRECSPERBLOCK, &recs)) return false;
  for (PLXFILTERREC& rec : recs) {
    Terminate(rec.name, sizeof rec.name);
    bool present = std::any_of(files.begin(), files.end(),
                               [&](const ReaderFile& f) { return lstrcmpi(f.name.c_str(), rec.name) == 0; });
    if (!present || rec.idCount < 0 || rec.idCount > PLXFILTERMAXIDS) return false;
  }
  return true;
}

void ShowProgress(HWND dialog, int controlId, LPCSTR text) {
  if (dialog) SetDlgItemText(dialog, controlId, text);
}

// Opens a list chain, creating it with an empty header when it is missing (*created).
template <class Header>
HLOCAL OpenOrCreate(HLOCAL file, LPCSTR name, const Header& empty, bool* created) {
  HLOCAL chain = _CAOPENCHAIN(file, name);
  if (chain) return chain;
  *created = true;
  chain = _CACREATECHAIN(file, name, PLXLISTBLOCKSIZE, int(sizeof empty), 0);
  if (chain && !WriteHeader(chain, empty)) {
    _CACLOSECHAIN(chain);
    return 0;
  }
  return chain;
}

}  // namespace

bool FAFINDID(int16_t id, PLXIDREC* rec) {
  std::memset(rec, 0, sizeof *rec);
  if (id == 0) return false;
  for (const PLXIDREC& r : Hub().idList) {
    if (r.id == id) {
      *rec = r;
      return true;
    }
  }
  return false;
}

bool FAGETREADERNAME(int16_t id, LPSTR name) {
  PLXIDREC rec;
  if (!FAFINDID(id, &rec) || !(rec.flags & PLXIDF_SERVED) || !rec.reader[0]) return false;
  if (name) std::memcpy(name, rec.reader, sizeof rec.reader);
  return true;
}

bool FACACHEIDLIST(HLOCAL idChain) {
  HubState& hub = Hub();
  hub.idList.clear();
  PLXIDLISTHEADER h;
  if (!ReadHeader(idChain, &h)) return false;
  if (!ListFits(idChain, PLXIDRECSIZE, PLXIDRECSPERBLOCK, &h.recordSize)) return false;
  std::vector<PLXIDREC> recs;
  if (!ReadRecords(idChain, h.count, PLXIDRECSPERBLOCK, &recs)) return false;
  for (PLXIDREC& rec : recs) {
    Terminate(rec.name, sizeof rec.name);
    Terminate(rec.reader, sizeof rec.reader);
  }
  hub.idList = std::move(recs);
  return true;
}

bool FAREADFILTERLIST(HLOCAL filterChain, std::vector<PLXFILTERREC>* out) {
  PLXFILTERLISTHEADER h;
  if (!ReadHeader(filterChain, &h)) return false;
  if (!ListFits(filterChain, PLXFILTERRECSIZE, PLXFILTERRECSPERBLOCK, &h.recordSize)) return false;
  return ReadRecords(filterChain, h.count, PLXFILTERRECSPERBLOCK, out);
}

void FAREBUILDLISTS(HLOCAL idChain, HLOCAL filterChain, HWND dialog, int controlId) {
  // The id list: the format table up to its closing record, none served yet.
  std::vector<PLXIDREC> ids;
  FIENUMSTATE state{};
  FIFORMATREC fmt{};
  _FIGETFIRSTID(&state, &fmt);
  while (fmt.id != FIID_EMPTY && int(ids.size()) < kMaxFormats) {
    PLXIDREC rec{};
    rec.id = fmt.id;
    std::memcpy(rec.name, fmt.name, sizeof rec.name);
    Terminate(rec.name, sizeof rec.name);
    ShowProgress(dialog, controlId, rec.name);
    ids.push_back(rec);
    _FIGETNEXTID(&state, &fmt);
  }
  if (fmt.id != FIID_EMPTY && state.resource) FreeResource(state.resource);

  // The readers, in name order: a reader found later takes an id over from an earlier one.
  std::vector<ReaderFile> files = ScanReaderFiles();
  std::vector<PLXFILTERREC> filters;
  for (const ReaderFile& file : files) {
    PLXFILTERINFO info;
    if (!ReaderNameFits(file.name.c_str()) || !_LVFAGETINFO(file.name.c_str(), &info)) continue;
    ShowProgress(dialog, controlId, file.name.c_str());
    PLXFILTERREC rec{};
    std::memcpy(rec.name, file.name.c_str(), file.name.size());
    rec.idCount = info.idCount;
    std::memcpy(rec.ids, info.ids, sizeof rec.ids);
    filters.push_back(rec);
    for (PLXIDREC& id : ids) {
      if (std::find(info.ids, info.ids + info.idCount, id.id) == info.ids + info.idCount) continue;
      id.flags |= PLXIDF_SERVED;
      std::memset(id.reader, 0, sizeof id.reader);
      std::memcpy(id.reader, rec.name, sizeof rec.name);
    }
  }

  // Records first, then the header with the new count: a list cut short by a failed write
  // keeps the old, smaller count or fails the fit check and is rebuilt next time.
  PLXIDLISTHEADER ih;
  ReadHeader(idChain, &ih);
  ih.recordSize = PLXIDRECSIZE;
  ih.perBlock = PLXIDRECSPERBLOCK;
  ih.count = 0;
  WriteHeader(idChain, ih);
  if (WriteRecords(idChain, ids, PLXIDRECSPERBLOCK)) {
    ih.count = int16_t(ids.size());
    WriteHeader(idChain, ih);
  }

  PLXFILTERLISTHEADER fh;
  ReadHeader(filterChain, &fh);
  fh.recordSize = PLXFILTERRECSIZE;
  fh.perBlock = PLXFILTERRECSPERBLOCK;
  fh.count = 0;
  fh.fileCount = 0;
  fh.newestDate = fh.newestTime = 0;
  WriteHeader(filterChain, fh);
  if (WriteRecords(filterChain, filters, PLXFILTERRECSPERBLOCK)) {
    DWORD newest = Newest(files);
    fh.count = int16_t(filters.size());
    fh.fileCount = int16_t(std::min<size_t>(files.size(), 0x7FFF));
    fh.newestDate = HIWORD(newest);
    fh.newestTime = LOWORD(newest);
    WriteHeader(filterChain, fh);
  }

  Hub().idList = std::move(ids);
}

}  // namespace filterhub

using namespace filterhub;

PLXAPI int _LVIDINIT(HLOCAL chainFile) {
  HubState& hub = Hub();
  if (hub.initialised) return 1;
  hub.idList.clear();
  hub.chainFile = chainFile;

  bool rebuild = false;
  ChainCloser ids, filters;
  ids.chain = OpenOrCreate(chainFile, PLXIDLISTCHAIN,
                           PLXIDLISTHEADER{PLXIDRECSIZE, PLXIDRECSPERBLOCK, 0, 0, 0}, &rebuild);
  if (!ids.chain) return 0;
  filters.chain = OpenOrCreate(chainFile, PLXFILTERLISTCHAIN,
                               PLXFILTERLISTHEADER{PLXFILTERRECSIZE, PLXFILTERRECSPERBLOCK, 0, 0, 0, 0},
                               &rebuild);
  if (!filters.chain) return 0;

  // A new stamp file (any other date or time than the one recorded) asks for a rebuild; a
  // missing one asks for nothing.
  WORD date = 0, time = 0;
  std::string stampPath = ReaderDirectory() + kStampFile;
  if (PlxGetFileDateTime(stampPath.c_str(), &date, &time)) {
    PLXIDLISTHEADER h;
    ReadHeader(ids.chain, &h);
    if (h.stampDate != date || h.stampTime != time) {
      h.stampDate = date;
      h.stampTime = time;
      WriteHeader(ids.chain, h);
      rebuild = true;
    }
  }
  // So does any change in the set of reader files.
  if (!rebuild && !FilterListCurrent(filters.chain, ScanReaderFiles())) rebuild = true;
  // And an id list that does not hold what its header says.
  if (!rebuild && !FACACHEIDLIST(ids.chain)) rebuild = true;

  if (rebuild) FARUNREBUILDDIALOG(ids.chain, filters.chain);
  hub.initialised = true;
  return 1;
}

PLXAPI int _LVIDGETNAME(int16_t formatId, LPSTR name) {
  PLXIDREC rec;
  bool found = FAFINDID(formatId, &rec);
  if (name) {
    if (found)
      std::memcpy(name, rec.name, sizeof rec.name);
    else
      lstrcpy(name, "Invalid File Id");
  }
  return found ? 1 : 0;
}

PLXAPI int _LVIDHAVEFILTER(int16_t formatId) { return FAGETREADERNAME(formatId, nullptr) ? 1 : 0; }
