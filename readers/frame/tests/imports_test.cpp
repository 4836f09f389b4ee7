// The ordinals every reader binds in the stream library (through the reader frame).
#include <streamio.h>

#include "exports_check.h"

TEST(ReaderframeImports, ByOrdinal) {
  ExpectExports("STREAMIO.DLL", {EXPORT_AT(1, VXINIT), EXPORT_AT(2, VXSEEK), EXPORT_AT(3, VXTELL), EXPORT_AT(4, VXFILBUF),
                                 EXPORT_AT(8, VXBLOCKOPEN)});
}
