// The fuzz harness of OLE 1.0 object streams: the input is the bytes of a document from an
// object's offset on. The view's stream routine reads it from a file for the OLE client, which
// loads it as an embedded or linked object and then as a static picture, draws what loaded into
// a memory context, asks its bounds and releases it. Nothing may crash, read past a buffer,
// hang or leave an object, document or handle behind.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <windows.h>

#include "tempfiles.h"

#ifndef PLX_FUZZ_BIN_DIR
#error "PLX_FUZZ_BIN_DIR: the directory of the view library"
#endif

namespace {

// The view's stream record: the client's stream first, its routine table, the file it reads.
struct ViewStream {
  OLESTREAM stream;
  OLESTREAMVTBL table;
  HFILE file;
};

using StreamProc = DWORD (*)(LPOLESTREAM, void*, DWORD);
using PutProc = DWORD (*)(LPOLESTREAM, const void*, DWORD);

HINSTANCE viewLib = 0;

void EndView() {
  if (viewLib >= 32) FreeLibrary(viewLib);
}

// Every module the view may load stays mapped for the run: libFuzzer's counters of an
// instrumented module must outlive each load of it.
void PinModules() {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(PLX_FUZZ_BIN_DIR, ec)) {
    const std::string name = e.path().filename().string();
    if (name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0)
      dlopen(e.path().string().c_str(), RTLD_NOW | RTLD_NODELETE);
  }
}

StreamProc Get() {
  static StreamProc get = [] {
    PinModules();
    PlxSetHeadless(TRUE);
    viewLib = LoadLibrary(PLX_FUZZ_BIN_DIR "/VIEWWIN.DLL");
    if (viewLib < 32) std::abort();
    std::atexit(EndView);
    auto p = reinterpret_cast<StreamProc>(reinterpret_cast<void*>(GetProcAddress(viewLib, MAKEINTRESOURCE(21))));
    if (!p) std::abort();
    return p;
  }();
  return get;
}

PutProc Put() {
  return reinterpret_cast<PutProc>(reinterpret_cast<void*>(GetProcAddress(viewLib, MAKEINTRESOURCE(22))));
}

const std::string& InputPath() {
  static const std::string path = [] {
    std::string dir = MakeTempDirForRun();
    if (dir.empty()) std::abort();
    return dir + "/OBJECT.DOC";
  }();
  return path;
}

int CallBack(LPOLECLIENT, OLE_NOTIFICATION, LPOLEOBJECT) { return 1; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StreamProc get = Get();
  if (FILE* f = std::fopen(InputPath().c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  HFILE file = _lopen(InputPath().c_str(), OF_READ);
  if (file == HFILE_ERROR) return 0;
  ViewStream s = {};
  s.table.Get = get;
  s.table.Put = Put();
  s.stream.lpstbl = &s.table;
  s.file = file;
  OLECLIENTVTBL clientTable = {CallBack};
  OLECLIENT client = {&clientTable};
  LHCLIENTDOC doc = 0;
  if (OleRegisterClientDoc("PLXVWDocument", "OBJECT.DOC", 0, &doc) != OLE_OK) std::abort();
  HDC screen = GetDC(0);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 64, 48);
  ReleaseDC(0, screen);
  HGDIOBJ old = SelectObject(mem, bitmap);
  for (const char* protocol : {"StdFileEditing", "Static"}) {
    _llseek(file, 0, 0);
    LPOLEOBJECT object = nullptr;
    if (OleLoadFromStream(&s.stream, protocol, &client, doc, "PLXVWObject1", &object) != OLE_OK || !object) continue;
    RECT r = {0, 0, 64, 48}, bounds;
    OleDraw(object, mem, &r, nullptr, mem);
    OleQueryBounds(object, &bounds);
    if (OleRelease(object) != OLE_OK) std::abort();
  }
  SelectObject(mem, old);
  DeleteObject(bitmap);
  DeleteDC(mem);
  if (OleRevokeClientDoc(doc) != OLE_OK) std::abort();
  _lclose(file);
  return 0;
}
