// Option blocks: each is the header of a chain named for its owner, with no blocks.
#include <chainfile.h>
#include <utils.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The stored header of chain, whatever its size.
std::vector<BYTE> StoredHeader(HLOCAL chain) {
  int size = PlxCaGetHeaderSize(chain);
  std::vector<BYTE> header(size > 0 ? size_t(size) : 0);
  if (!header.empty()) _CAGETHEADER(chain, header.data());
  return header;
}

// A new chain holding block as its header.
bool CreateWithBlock(HLOCAL chainFile, LPCSTR name, const void* block, int size) {
  HLOCAL chain = _CACREATECHAIN(chainFile, name, 0, size, 0);
  if (!chain) return false;
  bool ok = _CASETHEADER(chain, block) != 0;
  _CACLOSECHAIN(chain);
  return ok;
}

}  // namespace

PLXAPI int _UTLOADOPTIONS(HLOCAL chainFile, LPCSTR name, void* block, int size) {
  if (!block || size < 0) return 0;
  HLOCAL chain = _CAOPENCHAIN(chainFile, name);
  if (!chain) {
    // The caller's defaults become the stored options.
    CreateWithBlock(chainFile, name, block, size);
    return 0;
  }
  // A header stored by another version of the owner: only the common part is taken.
  std::vector<BYTE> header = StoredHeader(chain);
  std::memcpy(block, header.data(), std::min(header.size(), size_t(size)));
  _CACLOSECHAIN(chain);
  return 1;
}

PLXAPI int _UTSAVEOPTIONS(HLOCAL chainFile, LPCSTR name, const void* block, int size) {
  if (!block || size < 0) return 0;
  HLOCAL chain = _CAOPENCHAIN(chainFile, name);
  if (!chain) return CreateWithBlock(chainFile, name, block, size) ? 1 : 0;
  std::vector<BYTE> header = StoredHeader(chain);
  const size_t common = std::min(header.size(), size_t(size));
  // Options that did not change are not written again: a steady run writes nothing.
  if (common == 0 || std::memcmp(header.data(), block, common) == 0) {
    _CACLOSECHAIN(chain);
    return 1;
  }
  std::memcpy(header.data(), block, common);
  int ok = _CASETHEADER(chain, header.data());
  _CACLOSECHAIN(chain);
  return ok;
}
