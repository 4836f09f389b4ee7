// The ordinals identification binds in the stream library.
#include <streamio.h>

#include "exports_check.h"

TEST(FileIdImports, ByOrdinal) {
  ExpectExports("STREAMIO.DLL", {EXPORT_AT(1, VXINIT), EXPORT_AT(2, VXSEEK), EXPORT_AT(3, VXTELL), EXPORT_AT(4, VXFILBUF),
                                 EXPORT_AT(5, VXBLOCKSEEK), EXPORT_AT(7, VXBLOCKREAD), EXPORT_AT(8, VXBLOCKOPEN),
                                 EXPORT_AT(9, VXBLOCKCLOSE)});
}
