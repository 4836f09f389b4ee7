// Splitting a path into its directory and file name.
#include <utils.h>

#include <cstring>

namespace {

// Just past the last separator ('\', '/' or a drive's ':'), or the path itself when none.
const char* FileNamePart(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
  return name;
}

}  // namespace

PLXAPI LPSTR _UTGETFILENAMEFROMPATH(LPCSTR path) {
  if (!path) return nullptr;
  return const_cast<LPSTR>(FileNamePart(path));
}

PLXAPI void _UTGETDIRNAMEFROMPATH(LPCSTR path, LPSTR dir) {
  if (!dir) return;
  if (!path) {
    dir[0] = '\0';
    return;
  }
  size_t n = static_cast<size_t>(FileNamePart(path) - path);
  std::memmove(dir, path, n);
  dir[n] = '\0';
}
