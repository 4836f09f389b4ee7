// The ordinals reader access binds in the services it calls.
#include <chainfile.h>
#include <utils.h>

#include "exports_check.h"

TEST(FilterhubImports, ByOrdinal) {
  ExpectExports("CHAINFILE.DLL",
                {EXPORT_AT(5, _CACREATECHAIN), EXPORT_AT(6, _CAOPENCHAIN), EXPORT_AT(7, _CACLOSECHAIN),
                 EXPORT_AT(8, _CAGETHEADER), EXPORT_AT(9, _CASETHEADER), EXPORT_AT(10, _CAGETBLOCK),
                 EXPORT_AT(11, _CAADDBLOCK), EXPORT_AT(12, _CASETBLOCK)});
  ExpectExports("UTILS.DLL", {EXPORT_AT(12, _UTGETFILENAMEFROMPATH)});
}
