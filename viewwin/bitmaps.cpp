// Bitmap resources (packed DIBs: a BITMAPINFOHEADER, its colour table, the rows) made into
// device bitmaps; the layer checks every size in the resource against its own length.
#include "state.h"

HBITMAP VwLoadBitmap(HINSTANCE module, WORD id) {
  if (!module || !id) return 0;
  return LoadBitmap(module, MAKEINTRESOURCE(id));
}
