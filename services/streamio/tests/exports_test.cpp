/*
 * Loads STREAMIO.DLL and checks that ordinals 1 to 11 each resolve to the function named beside
 * them, so renumbering an export fails here.
 */
#include <streamio.h>

#include "../../testkit/exports_check.h"

TEST(StreamioExports, ByOrdinal) {
  const ExpectedExport table[] = {
      EXPORT_AT(1, VXINIT),       EXPORT_AT(2, VXSEEK),       EXPORT_AT(3, VXTELL),
      EXPORT_AT(4, VXFILBUF),     EXPORT_AT(5, VXBLOCKSEEK),  EXPORT_AT(6, VXBLOCKTELL),
      EXPORT_AT(7, VXBLOCKREAD),  EXPORT_AT(8, VXBLOCKOPEN),  EXPORT_AT(9, VXBLOCKCLOSE),
      EXPORT_AT(10, VXBLOCKWRITE), EXPORT_AT(11, VXBLOCKOPENTEMP)};
  ExpectExports("STREAMIO.DLL", table);
}
