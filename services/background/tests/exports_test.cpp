/*
 * Checks the export table of BACKGROUND.DLL against a list that pins six functions to ordinals 1
 * through 6.
 */
#include <background.h>

#include "../../testkit/exports_check.h"

TEST(BackgroundExports, ByOrdinal) {
  const ExpectedExport table[] = {
      EXPORT_AT(1, PLXBKINITBACKGROUND), EXPORT_AT(2, PLXBKDOBACKGROUND),  EXPORT_AT(3, PLXBKBACKGROUNDON),
      EXPORT_AT(4, PLXBKBACKGROUNDOFF),  EXPORT_AT(5, PLXBKNEEDBACKGROUND), EXPORT_AT(6, PLXBKCLEARCOUNT)};
  ExpectExports("BACKGROUND.DLL", table);
}
