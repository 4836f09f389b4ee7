// The PDF printer (internal to GDI): a printer DC draws on a cairo PDF surface at 300 dpi, one
// surface per document, from STARTDOC to ENDDOC.
#pragma once

#include "gdi/libs.h"

#include <cstdio>
#include <string>

#include "gdi/gdiobj.h"

namespace plx::gdi {

constexpr int kPrinterDpi = 300;

struct PrintJob {
  ~PrintJob();
  int paper = DMPAPER_LETTER, orientation = DMORIENT_PORTRAIT;
  int width = 0, height = 0;      // the page in device pixels
  int widthMm = 0, heightMm = 0;  // the page in millimetres
  bool infoOnly = false;          // CreateIC: answers questions, prints nothing
  ABORTPROC abort = nullptr;
  // The document between STARTDOC and ENDDOC / ABORTDOC.
  cairo_surface_t* pdf = nullptr;
  FILE* file = nullptr;
  std::string path;
  bool failed = false;  // a write failed: the document ends as an error
  int band = 0;         // NEXTBAND: 0 the page's full band comes next, 1 the empty band
  void Discard();       // closes and removes a partial document
};

bool IsPrinterDriver(LPCSTR driver);
HDC CreatePrinterDC(LPCSTR device, LPCSTR output, const void* devmode, bool infoOnly);
// false: the index answers as the display's does.
bool PrinterCaps(const DC* dc, int index, int* value);
int PrinterEscape(HDC hdc, DC* dc, int escape, int inSize, LPCSTR inData, void* outData);
void RegisterPrinterDriver();  // the built-in module "PLXPDF.DRV"

}  // namespace plx::gdi
