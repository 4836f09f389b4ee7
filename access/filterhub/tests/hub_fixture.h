// A temporary reader directory with copies of the test readers, a chain file for the lists,
// and filterhub pointed at both.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <chainfile.h>
#include <filterblock.h>
#include <windows.h>

#include "readers/trstats.h"
#include "test_env.h"

class HubTest : public ::testing::Test {
 public:
  void SetUp() override {
    PlxLvSetReaderDir(readerDir_.path().c_str());
    OpenChainFile();
  }
  void TearDown() override {
    for (HINSTANCE h : held_) FreeLibrary(h);
    CloseChainFile();
    PlxLvSetReaderDir(nullptr);
  }

  std::string ChainPath() const { return chainDir_.File("viewwin.CA"); }
  void OpenChainFile() {
    chainFile_ = _CAOPENCHAINFILE(ChainPath().c_str());
    if (!chainFile_) chainFile_ = _CACREATECHAINFILE(ChainPath().c_str());
    ASSERT_NE(chainFile_, 0);
  }
  void CloseChainFile() {
    if (chainFile_) _CACLOSECHAINFILE(chainFile_);
    chainFile_ = 0;
  }

  // Copies test module `module` into the reader directory as `as` (default: its own name).
  std::string Install(const std::string& module, std::string as = "") {
    if (as.empty()) as = module + ".so";
    std::string to = readerDir_.path() + "/" + as;
    std::filesystem::copy_file(std::string(PLX_TESTMODS_DIR) + "/" + module + ".so", to,
                               std::filesystem::copy_options::overwrite_existing);
    return to;
  }
  void Remove(const std::string& file) { std::filesystem::remove(readerDir_.path() + "/" + file); }
  // Moves a file's modification time by seconds.
  void Touch(const std::string& file, int seconds) {
    auto p = readerDir_.path() + "/" + file;
    std::filesystem::last_write_time(p, std::filesystem::last_write_time(p) + std::chrono::seconds(seconds));
  }

  // Runs _LVIDINIT again as a new start of the system would.
  int Restart() {
    PlxLvSetReaderDir(readerDir_.path().c_str());
    return _LVIDINIT(chainFile_);
  }

  // A loaded reference to an installed reader, so its counters outlive filterhub's use of it.
  const TrStatsRec* Hold(const std::string& dosName, HINSTANCE* module = nullptr) {
    HINSTANCE h = LoadLibrary((readerDir_.path() + "/" + dosName).c_str());
    if (h < 32) return nullptr;
    held_.push_back(h);
    if (module) *module = h;
    auto stats = reinterpret_cast<TRSTATSPROC>(reinterpret_cast<void*>(GetProcAddress(h, "TrStats")));
    return stats ? stats() : nullptr;
  }

  // A document file in the chain directory, open for reading.
  HFILE OpenDocument(const std::string& name, const std::string& content, std::string* path = nullptr) {
    std::string p = chainDir_.path() + "/" + name;
    HFILE f = _lcreat(p.c_str(), 0);
    _lwrite(f, content.data(), UINT(content.size()));
    _lclose(f);
    if (path) *path = p;
    return _lopen(p.c_str(), OF_READ);
  }

  // The records of a list chain.
  template <class Rec, class Header>
  std::vector<Rec> ReadList(LPCSTR chainName, Header* header) {
    std::vector<Rec> out;
    HLOCAL chain = _CAOPENCHAIN(chainFile_, chainName);
    if (!chain) return out;
    _CAGETHEADER(chain, header);
    const int perBlock = header->perBlock;
    for (int i = 0; i < header->count; ++i) {
      HGLOBAL b = _CAGETBLOCK(chain, i / perBlock);
      if (!b) break;
      auto* data = static_cast<const Rec*>(GlobalLock(b));
      out.push_back(data[i % perBlock]);
      GlobalUnlock(b);
    }
    _CACLOSECHAIN(chain);
    return out;
  }

  std::string ReaderOf(int16_t id) {
    PLXIDLISTHEADER h{};
    for (const PLXIDREC& r : ReadList<PLXIDREC>(PLXIDLISTCHAIN, &h))
      if (r.id == id) return (r.flags & PLXIDF_SERVED) ? r.reader : "";
    return "(absent)";
  }

  ScopedTempDir readerDir_, chainDir_;
  HLOCAL chainFile_ = 0;
  std::vector<HINSTANCE> held_;
};
