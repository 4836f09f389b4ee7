// The ordinals the document engine binds in the services it calls.
#include <background.h>
#include <utils.h>

#include "exports_check.h"

TEST(DocviewImports, ByOrdinal) {
  ExpectExports("BACKGROUND.DLL", {EXPORT_AT(3, PLXBKBACKGROUNDON), EXPORT_AT(4, PLXBKBACKGROUNDOFF)});
  ExpectExports("UTILS.DLL", {EXPORT_AT(11, _UTISDEVICEMONO), EXPORT_AT(16, _UTSETCURSOR), EXPORT_AT(21, _UTGETFONT),
                              EXPORT_AT(24, _UTBAILOUT)});
}
