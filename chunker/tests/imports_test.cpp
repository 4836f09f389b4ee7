// The ordinals the chunker binds in utils: its temporary files and the bail-out.
#include <utils.h>

#include "exports_check.h"

TEST(ChunkerImports, ByOrdinal) {
  ExpectExports("UTILS.DLL", {EXPORT_AT(1, _UTCREATETEMPFILE), EXPORT_AT(2, _UTOPENFILE), EXPORT_AT(3, _UTCLOSEFILE),
                              EXPORT_AT(4, _UTREMOVEFILE), EXPORT_AT(5, _UTSEEKEOFFILE), EXPORT_AT(6, _UTSEEKFILE),
                              EXPORT_AT(7, _UTREADFILE), EXPORT_AT(8, _UTWRITEFILE), EXPORT_AT(24, _UTBAILOUT)});
}
