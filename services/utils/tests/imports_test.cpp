// The ordinals utils binds in the chain file library (the options live in chains).
#include <chainfile.h>

#include "exports_check.h"

TEST(UtilsImports, ByOrdinal) {
  ExpectExports("CHAINFILE.DLL", {EXPORT_AT(5, _CACREATECHAIN), EXPORT_AT(6, _CAOPENCHAIN), EXPORT_AT(7, _CACLOSECHAIN),
                                  EXPORT_AT(8, _CAGETHEADER), EXPORT_AT(9, _CASETHEADER)});
}
