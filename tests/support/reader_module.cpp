// Loading a reader module by file, as filterhub does: only export ordinal 80 is bound.
// Apart from the driver so that tests without module loading do not need the layer's module calls.
#include "reader_driver.h"

#include <algorithm>
#include <filesystem>

VWGETRTNSPROC LoadReaderModule(const std::string& path, HINSTANCE* module) {
  HINSTANCE h = LoadLibrary(path.c_str());
  if (h < 32) return nullptr;
  FARPROC p = GetProcAddress(h, MAKEINTRESOURCE(VWORD_GETRTNS));
  if (!p) {
    FreeLibrary(h);
    return nullptr;
  }
  if (module) *module = h;
  // An export is stored as a generic address; ordinal 80 is VWGETRTNS in every reader.
  return reinterpret_cast<VWGETRTNSPROC>(reinterpret_cast<void*>(p));
}

std::string FoundInputsReplayDifference(const std::string& modulePath, const std::string& dir, int16_t formatId) {
  HINSTANCE module = 0;
  VWGETRTNSPROC rtns = LoadReaderModule(modulePath, &module);
  if (!rtns) return "the reader " + modulePath + " did not load";
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec))
    if (e.is_regular_file()) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  std::string out = files.empty() ? "no inputs in " + dir + "\n" : "";
  for (const auto& f : files) {
    for (size_t every = 1; every <= 5; ++every) {
      std::string d = ReadAndReplayDifference(rtns, f.string(), formatId, every);
      if (!d.empty()) out += f.filename().string() + " every " + std::to_string(every) + ": " + d + "\n";
    }
  }
  FreeLibrary(module);
  return out;
}
