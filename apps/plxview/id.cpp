// plxview id FILE...: the format id and name of each file, one line per file, as file(1) does.
#include <fileid.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "commands.h"
#include "files.h"

namespace {

std::string FormatName(int16_t id) {
  FIFORMATREC rec;
  if (!PlxFiFindFormat(id, &rec)) return "(no format record)";
  return std::string(rec.name, strnlen(rec.name, sizeof rec.name));
}

// Identifies one file; false (with the reason on standard error) when it cannot be opened.
bool IdentifyOne(const char* path) {
  if (!PlxCheckInput(path, nullptr)) return false;
  PlxViewName name;
  if (!PlxViewNameFor(path, &name) || !PlxEnterFolder(name)) return false;
  HFILE file = _lopen(name.name.c_str(), OF_READ);
  if (file == HFILE_ERROR) {
    std::fprintf(stderr, "plxview: %s: %s\n", path, std::strerror(errno ? errno : ENOENT));
    return false;
  }
  int16_t id = FIID_UNKNOWN;
  _FIIDHANDLE(file, name.name.c_str(), &id);
  _lclose(file);
  std::printf("%s: %d %s\n", path, id, FormatName(id).c_str());
  return true;
}

}  // namespace

int RunId(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: plxview id FILE...\n");
    return kExitUsage;
  }
  int status = kExitOk;
  for (int i = 1; i < argc; ++i) {
    errno = 0;
    if (!IdentifyOne(argv[i])) status = kExitCannotOpen;
  }
  return status;
}
