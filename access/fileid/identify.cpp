// Identification of an open file, and of a file by path.
#include <fileid.h>

#include "patterns.h"

namespace {
// One stream record for the whole system: identifications never overlap (they all come from
// the host's one thread and nothing inside them yields).
VXBUFFER g_stream;
}  // namespace

PLXAPI int16_t _FIIDHANDLE(HFILE file, LPCSTR path, int16_t* id) {
  FiStream stream(g_stream);
  stream.Init(file);
  *id = static_cast<int16_t>(FiIdentifyStream(stream, FiExtensionOf(path)));
  return 0;
}

PLXAPI int16_t _FIIDFILE(LPCSTR path, int16_t* id) {
  HFILE file = VXBLOCKOPEN(path, nullptr, VXACCESS_READ);
  if (file == HFILE_ERROR) {
    *id = 0;
    return -1;
  }
  _FIIDHANDLE(file, path, id);
  VXBLOCKCLOSE(file);
  return 0;
}
