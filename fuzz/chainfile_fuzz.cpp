// The fuzz harness of chain files: the input is a whole "viewwin.CA". It is opened, every chain
// its directory names is opened, its header and every block read and checked against the sizes
// the chain reports; with the input's last byte odd the file is opened for writing too and one
// chain grown and cut back, so allocation runs over the free list the input brought. Nothing may
// crash, read past a buffer or leave a handle open.
#include <chainfile.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tempfiles.h"

namespace {

const std::string& InputPath() {
  static const std::string path = [] {
    std::string dir = MakeTempDirForRun();
    if (dir.empty()) std::abort();
    return dir + "/viewwin.CA";
  }();
  return path;
}

// The names in the input's directory, as far as the input holds them (the file object's copy
// is private); a name without its zero is cut, so opens of names that do not exist run too.
std::vector<std::string> DirectoryNames(const uint8_t* data, size_t size) {
  std::vector<std::string> names;
  if (size < offsetof(CAFILEHEADER, directory)) return names;
  int16_t count;
  std::memcpy(&count, data + offsetof(CAFILEHEADER, count), sizeof count);
  for (int i = 0; i < count && i < CAMAXCHAINS; ++i) {
    size_t at = offsetof(CAFILEHEADER, directory) + size_t(i) * sizeof(CADIRENTRY);
    if (at + sizeof(CADIRENTRY) > size) break;
    char name[sizeof(CADIRENTRY::name) + 1] = {};
    std::memcpy(name, data + at, sizeof(CADIRENTRY::name));
    names.emplace_back(name);
  }
  return names;
}

void ReadChain(HLOCAL file, const std::string& name) {
  HLOCAL chain = _CAOPENCHAIN(file, name.c_str());
  if (!chain) return;
  int headerSize = PlxCaGetHeaderSize(chain);
  int blockSize = PlxCaGetBlockSize(chain);
  int count = PlxCaGetBlockCount(chain);
  if (headerSize < 0 || blockSize < 0 || count < 0 || count > CAMAXBLOCKS) __builtin_trap();
  std::vector<BYTE> header(size_t(headerSize) + 1);
  if (!_CAGETHEADER(chain, header.data())) __builtin_trap();
  unsigned sum = 0;
  for (int i = -1; i <= count; ++i) {
    HGLOBAL block = _CAGETBLOCK(chain, i);
    if (!block) continue;
    if (i < 0 || i == count || GlobalSize(block) < DWORD(blockSize)) __builtin_trap();
    const BYTE* p = static_cast<const BYTE*>(GlobalLock(block));
    if (!p) __builtin_trap();
    for (int k = 0; k < blockSize; ++k) sum += p[k];
    GlobalUnlock(block);
  }
  (void)sum;
  if (!_CACLOSECHAIN(chain)) __builtin_trap();
}

void GrowAndCut(const std::string& path, const std::vector<std::string>& names) {
  HLOCAL file = _CAOPENCHAINFILE(path.c_str());
  if (!file) return;
  HLOCAL chain = names.empty() ? 0 : _CAOPENCHAIN(file, names[0].c_str());
  if (!chain) chain = _CACREATECHAIN(file, "FUZZ", 100, 10, 0);
  if (chain) {
    int blockSize = PlxCaGetBlockSize(chain);
    HGLOBAL buffer = GlobalAlloc(GHND, DWORD(blockSize > 0 ? blockSize : 1));
    int index = buffer ? _CAADDBLOCK(chain, buffer) : -1;
    if (index >= 0 && !_CAGETBLOCK(chain, index)) __builtin_trap();
    _CADELETEREMAINING(chain, 0);
    if (buffer) GlobalFree(buffer);
    _CACLOSECHAIN(chain);
  }
  _CACLOSECHAINFILE(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = InputPath();
  if (!WriteBytesToFile(path, data, size)) return 0;
  std::vector<std::string> names = DirectoryNames(data, size);
  if (HLOCAL file = _CAOPENCHAINFILEREADONLY(path.c_str())) {
    for (const std::string& name : names) ReadChain(file, name);
    ReadChain(file, "");
    if (!_CACLOSECHAINFILE(file)) __builtin_trap();
  }
  if (size && (data[size - 1] & 1)) GrowAndCut(path, names);
  std::remove(path.c_str());
  return 0;
}
