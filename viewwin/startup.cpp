// Library start-up, view creation and destruction, and the layout of a view's children.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <chainfile.h>
#include <utils.h>

#include "cachelock.h"
#include "hub.h"
#include "print.h"
#include "state.h"

ViewLibrary g_lib;

namespace {

const PLXVWOPTIONS kDefaultOptions = {90, PLXVWOPT_ASTEXT, "Helv", 8, "Helv", 10, 1, 720, 720, 720, 720};

void LoadName(UINT id, char* out, const char* fallback) {
  if (LoadString(g_lib.instance, id, out, 40) <= 0) VwCopy(out, fallback, 40);
}

void EnsureTrailingSeparator(char* dir, size_t size) {
  size_t n = std::strlen(dir);
  if (n && dir[n - 1] != '\\' && dir[n - 1] != '/' && n + 1 < size) {
    dir[n] = '\\';
    dir[n + 1] = 0;
  }
}

// Whether files can be written in dir. The probe is created exclusively under a name nothing
// else uses, so a file of the user's is never truncated or deleted.
bool DirectoryWritable(const char* dir) {
  char native[PLX_MAXPATH];
  PlxResolvePath(dir, native, sizeof native);
  if (!native[0]) return false;
  std::string base = native;
  if (base.back() != '/') base += '/';
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[64];
    if (attempt == 0)
      std::snprintf(name, sizeof name, "PLXTEST.TMP");
    else
      std::snprintf(name, sizeof name, "PLXT%04X.TMP", unsigned((getpid() + attempt) & 0xFFFF));
    std::string path = base + name;
    int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_RDWR, 0600);
    if (fd >= 0) {
      ::close(fd);
      ::unlink(path.c_str());
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

std::string NativeDir(const char* dir) {
  char native[PLX_MAXPATH];
  PlxResolvePath(dir, native, sizeof native);
  std::string s = native;
  if (!s.empty() && s.back() != '/') s += '/';
  return s;
}

// A directory that already holds the cache, and that the system says may be written, needs no
// probe: a steady run creates nothing.
bool KnownWritable(const char* dir) {
  std::string native = NativeDir(dir);
  if (native.empty()) return false;
  struct stat st;
  return ::lstat((native + g_lib.chainName).c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         ::access(native.c_str(), W_OK | X_OK) == 0;
}

bool UsableDirectory(const char* dir) { return dir[0] && (KnownWritable(dir) || DirectoryWritable(dir)); }

void FindDirectories() {
  char module[PLX_MAXPATH];
  GetModuleFileName(g_lib.instance, module, sizeof module);
  int cut = 0;
  for (int i = 0; module[i]; ++i)
    if (module[i] == '\\' || module[i] == '/' || module[i] == ':') cut = i + 1;
  module[cut] = 0;
  VwCopy(g_lib.viewerDir, module, sizeof g_lib.viewerDir);

  // The user's own directory, never the viewer's: the modules' folder is shared by every user
  // of the installation, and options written there would reach them all.
  char windows[PLXVW_PATHSIZE];
  GetWindowsDirectory(windows, sizeof windows);
  EnsureTrailingSeparator(windows, sizeof windows);
  char dir[PLXVW_PATHSIZE];
  GetPrivateProfileString(g_lib.viewClass, "userdir", windows, dir, sizeof dir, "PLX.INI");
  EnsureTrailingSeparator(dir, sizeof dir);
  VwCopy(g_lib.userDir, UsableDirectory(dir) ? dir : windows, sizeof g_lib.userDir);
}

int g_lockFd = -1;
int g_lockDepth = 0;
int g_memoryCache = -1;  // the descriptor of a cache kept in memory, or -1

// A fresh cache put in place whole: built in a temporary file beside it and renamed over
// whatever was there (a damaged file, or a link, which is replaced and never followed).
HLOCAL ReplaceChainFile(const std::string& path) {
  std::string native = NativeDir(g_lib.userDir);
  if (native.empty()) return 0;
  std::string temp = native + g_lib.chainName + ".XXXXXX";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back(0);
  int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return 0;
  mode_t mask = ::umask(0);
  ::umask(mask);
  bool ok = ::fchmod(fd, 0666 & ~mask) == 0;
  ::close(fd);
  if (ok) {
    if (HLOCAL f = _CACREATECHAINFILE(name.data())) {
      _CACLOSECHAINFILE(f);
      char target[PLX_MAXPATH];
      PlxResolvePath(path.c_str(), target, sizeof target);
      ok = target[0] && ::rename(name.data(), target) == 0;
      if (ok) return _CAOPENCHAINFILE(path.c_str());
    }
  }
  ::unlink(name.data());
  return 0;
}

// Where no cache can be kept on disk, one in memory for this run, so the reader lists are still
// built and the view goes on.
HLOCAL MemoryChainFile() {
  if (g_memoryCache < 0) g_memoryCache = ::memfd_create(g_lib.chainName, MFD_CLOEXEC);
  if (g_memoryCache < 0) return 0;
  std::string path = "/proc/self/fd/" + std::to_string(g_memoryCache);
  return _CACREATECHAINFILE(path.c_str());
}

void OpenChainFile() {
  VwCacheLock lock;
  std::string path = std::string(g_lib.userDir) + g_lib.chainName;
  if (g_lib.userDir[0]) {
    g_lib.chainFile = _CAOPENCHAINFILE(path.c_str());
    if (!g_lib.chainFile) g_lib.chainFile = ReplaceChainFile(path);
  }
  if (!g_lib.chainFile) g_lib.chainFile = MemoryChainFile();
  VwHubLoad(g_lib.viewerDir);
  VwLvIdInit(g_lib.chainFile);
}

void RegisterHelp() {
  std::string path = std::string(g_lib.viewerDir) + "LV.HLP";
  OFSTRUCT of;
  if (OpenFile(path.c_str(), &of, OF_EXIST) != HFILE_ERROR) _UTSETHELPINFO(path.c_str(), 0);
}

void ReadDefaultPrinter() {
  g_lib.printerKnown = VwReadDefaultPrinter(g_lib.printerDriver, g_lib.printerDevice, g_lib.printerPort);
}

bool RegisterClasses() {
  WNDCLASS wc = {};
  wc.style = CS_GLOBALCLASS;
  wc.lpfnWndProc = PLXVWVIEWWNDPROC;
  wc.cbWndExtra = 2;
  wc.hInstance = g_lib.instance;
  wc.hIcon = LoadIcon(g_lib.instance, "VarEvirazIcon");
  wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
  wc.lpszClassName = g_lib.viewClass;
  if (!RegisterClass(&wc)) return false;
  WNDCLASS dc = {};
  dc.style = CS_DBLCLKS | CS_GLOBALCLASS;
  dc.lpfnWndProc = PLXVWNOFILEWNDPROC;
  dc.cbWndExtra = VW_DISPLAYEXTRA;
  dc.hInstance = g_lib.instance;
  dc.hCursor = LoadCursor(0, IDC_ARROW);
  dc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
  dc.lpszClassName = g_lib.displayClass;
  if (!RegisterClass(&dc)) {
    UnregisterClass(g_lib.viewClass, g_lib.instance);
    return false;
  }
  return true;
}

typedef int16_t (*RedirectProc)(int16_t, LPCSTR);

}  // namespace

PLXAPI int LibMain(HINSTANCE instance, WORD, WORD, LPSTR) {
  g_lib.instance = instance;
  LoadName(1, g_lib.viewClass, "VAREVIRAZBAD");
  LoadName(2, g_lib.displayClass, "PLXDISPLAYBAD");
  LoadName(3, g_lib.chainName, "PLXBADVW.CA");

  if (HMODULE other = GetModuleHandle("VA3RU")) {
    if (auto redirect = reinterpret_cast<RedirectProc>(
            reinterpret_cast<void*>(GetProcAddress(other, "VarEvirazRedirect")))) {
      if (redirect(67, g_lib.viewClass)) return 1;
    }
  }

  bool ok = RegisterClasses();
  g_lib.classesRegistered = ok;
  g_lib.printerKnown = false;
  g_lib.timerUsers = 0;

  FindDirectories();
  {
    // One hold of the cache for everything start-up reads from it.
    VwCacheLock lock;
    OpenChainFile();
    RegisterHelp();
    VwDiscoverEngines();
    g_lib.options = kDefaultOptions;
    if (g_lib.chainFile) _UTLOADOPTIONS(g_lib.chainFile, "PLXVWOP", &g_lib.options, sizeof g_lib.options);
  }
  VwCheckOptions(&g_lib.options);
  ReadDefaultPrinter();
  return ok ? 1 : 0;
}

// The print options dialog places scroll-arrow controls: their class must exist before it is
// made. Loaded then, not at start-up, since most runs never show that dialog.
void VwLoadNudgebar() {
  if (g_lib.nudgebar >= 32) return;
  g_lib.nudgebar = LoadLibrary((std::string(g_lib.viewerDir) + "NUDGEBAR.DLL").c_str());
}

// The classes go with the code they point into: a class left registered after the library is
// unmapped would send the next view's messages to nothing.
int WEP(int) {
  if (g_lib.classesRegistered) {
    UnregisterClass(g_lib.displayClass, g_lib.instance);
    UnregisterClass(g_lib.viewClass, g_lib.instance);
    g_lib.classesRegistered = false;
  }
  if (g_lib.chainFile) {
    _CACLOSECHAINFILE(g_lib.chainFile);
    g_lib.chainFile = 0;
  }
  VwHubUnload();
  VwReleaseEngines();
  if (g_lib.nudgebar >= 32) FreeLibrary(g_lib.nudgebar);
  g_lib.nudgebar = 0;
  if (g_memoryCache >= 0) ::close(g_memoryCache);
  g_memoryCache = -1;
  return 1;
}

VwCacheLock::VwCacheLock() {
  if (g_lockDepth++ > 0) return;
  // The directory itself is locked: no lock file of its own to create, leave behind or have
  // replaced by a link.
  std::string dir = g_lib.userDir[0] ? NativeDir(g_lib.userDir) : std::string();
  if (dir.empty()) return;
  g_lockFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (g_lockFd < 0) return;
  while (::flock(g_lockFd, LOCK_EX) != 0 && errno == EINTR) {
  }
}

VwCacheLock::~VwCacheLock() {
  if (--g_lockDepth > 0) return;
  if (g_lockFd >= 0) ::close(g_lockFd);
  g_lockFd = -1;
}

// ---- View state ---------------------------------------------------------------------------------

LRESULT VwNotifyParent(PLXVIEWSTATE* vs, UINT message, LPARAM lParam) {
  HWND parent = GetParent(vs->view);
  if (!parent) return 0;
  return SendMessage(parent, message, vs->view, lParam);
}

void VwSetStatus(PLXVIEWSTATE* vs, WORD caption, WORD message) {
  vs->statusCaption = caption;
  vs->statusMessage = message;
}

namespace {

void FontFromOptions(PLXFONTINFO* f, const char* face, WORD points) {
  std::memset(f, 0, sizeof *f);
  f->halfPoints = WORD(points * 2);
  VwCopy(f->face, face, sizeof f->face);
}

void DestroyChildren(PLXVIEWSTATE* vs) {
  if (vs->hScroll) DestroyWindow(vs->hScroll);
  if (vs->vScroll) DestroyWindow(vs->vScroll);
  if (vs->display) DestroyWindow(vs->display);
  vs->hScroll = vs->vScroll = vs->display = 0;
}

void ReleaseContexts(PLXVIEWSTATE* vs) {
  if (vs->screenIC) DeleteDC(vs->screenIC);
  if (vs->printerIC) DeleteDC(vs->printerIC);
  vs->screenIC = vs->printerIC = 0;
}

}  // namespace

// The view's state, or 0 when it cannot be made.
HGLOBAL VwCreateState(HWND view, bool mdiChild) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(PLXVIEWSTATE));
  if (!h) return 0;
  auto* vs = static_cast<PLXVIEWSTATE*>(GlobalLock(h));
  vs->view = view;
  vs->flags = mdiChild ? PLXVWF_MDICHILD : 0;
  vs->dosHandle = int16_t(HFILE_ERROR);
  vs->engineIndex = -1;
  vs->graphicEngineIndex = -1;
  vs->commandBase = 5000;
  _UTINITFONTCACHE();
  vs->options = g_lib.options;

  vs->screenIC = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  if (g_lib.printerKnown) {
    VwCopy(vs->printerDevice, g_lib.printerDevice, sizeof vs->printerDevice);
    VwCopy(vs->printerPort, g_lib.printerPort, sizeof vs->printerPort);
    VwCopy(vs->printerDriver, g_lib.printerDriver, sizeof vs->printerDriver);
    vs->printerIC = CreateIC(vs->printerDriver, vs->printerDevice, vs->printerPort, nullptr);
    if (vs->printerIC) {
      SetMapMode(vs->printerIC, MM_TWIPS);
      vs->pageMetrics.dc = vs->printerIC;
      VwComputePageMetrics(vs, vs->printerIC, &vs->pageMetrics);
    }
  }

  vs->optionFlags = PLXVWO_CARET;
  VwSetStatus(vs, PLXVWS_NOERROR, 0);
  vs->reserved = 2;

  FontFromOptions(&vs->screenFont, vs->options.screenFace, vs->options.screenPoints);
  vs->screenFont.textColour = GetSysColor(COLOR_WINDOWTEXT);
  vs->screenFont.backColour = GetSysColor(COLOR_WINDOW);
  vs->screenFont.backBrush = CreateSolidBrush(vs->screenFont.backColour);
  FontFromOptions(&vs->printFont, vs->options.printFace, vs->options.printPoints);
  _UTINITHANDLER();

  const HINSTANCE inst = g_lib.instance;
  vs->hScroll = CreateWindow("SCROLLBAR", "", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 0, 0, view, 0, inst, nullptr);
  vs->vScroll = CreateWindow("SCROLLBAR", "", WS_CHILD | WS_CLIPSIBLINGS | SBS_VERT, 0, 0, 0, 0, view, 0, inst, nullptr);
  vs->display = CreateWindow(g_lib.displayClass, "", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 0, 0, view, 0, inst, nullptr);
  if (!vs->hScroll || !vs->vScroll || !vs->display) {
    DestroyChildren(vs);
    _UTDEINITFONTCACHE();
    _UTDEINITHANDLER();
    ReleaseContexts(vs);
    if (vs->screenFont.backBrush) DeleteObject(vs->screenFont.backBrush);
    GlobalUnlock(h);
    GlobalFree(h);
    return 0;
  }
  EnableScrollBar(vs->hScroll, SB_CTL, ESB_DISABLE_BOTH);
  EnableScrollBar(vs->vScroll, SB_CTL, ESB_DISABLE_BOTH);

  int dpiY = vs->screenIC ? GetDeviceCaps(vs->screenIC, LOGPIXELSY) : 96;
  const char* face = LOWORD(GetVersion()) == 3 ? "Helv" : "MS Sans Serif";
  vs->barFont = CreateFont(-(8 * dpiY / 72), 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, PROOF_QUALITY, VARIABLE_PITCH, face);
  if (vs->screenIC && vs->barFont) {
    HGDIOBJ old = SelectObject(vs->screenIC, vs->barFont);
    TEXTMETRIC tm = {};
    GetTextMetrics(vs->screenIC, &tm);
    SelectObject(vs->screenIC, old);
    vs->barFontHeight = tm.tmHeight;
    vs->barFontAveWidth = tm.tmAveCharWidth;
    vs->barFontMaxWidth = tm.tmMaxCharWidth;
  }
  GlobalUnlock(h);
  return h;
}

void VwDestroyState(HWND view) { VwDestroyStateBlock(GetWindowWord(view, VW_STATEWORD), view); }

void VwDestroyStateBlock(HGLOBAL h, HWND view) {
  if (!h) return;
  if (auto* vs = static_cast<PLXVIEWSTATE*>(GlobalLock(h))) {
    vs->view = view;
    // A bail-out while closing still lets the rest go.
    VwDropPending(vs);
    UtRunArmed([&] { VwCloseFile(vs); }, [&](int) {});
    VwUnbindEngine(vs);
    VwUnbindGraphicEngine(vs);
    _UTDEINITFONTCACHE();
    _UTDEINITHANDLER();
    if (vs->barFont) DeleteObject(vs->barFont);
    if (vs->screenFont.backBrush && vs->screenFont.backBrush != HBRUSH(GetStockObject(WHITE_BRUSH)))
      DeleteObject(vs->screenFont.backBrush);
    DestroyChildren(vs);
    ReleaseContexts(vs);
    GlobalUnlock(h);
  }
  GlobalFree(h);
  SetWindowWord(view, VW_STATEWORD, 0);
}

void VwLayout(PLXVIEWSTATE* vs) {
  RECT rc;
  GetClientRect(vs->view, &rc);
  const int w = rc.right, h = rc.bottom;
  const int hbar = GetSystemMetrics(SM_CYHSCROLL);
  const int vbar = GetSystemMetrics(SM_CXVSCROLL);
  const int arrow = GetSystemMetrics(SM_CXHSCROLL);
  int b = 0;
  if (vs->flags & PLXVWF_SECTIONTABS) {
    b = PlxMin(30 * vs->barFontAveWidth, w - 2 * arrow - vbar + 3);
    VwLayoutSectionBar(vs, b, h - hbar + 1);
  }
  MoveWindow(vs->hScroll, b - 1, h - hbar + 1, w - vbar - b + 3, hbar, TRUE);
  MoveWindow(vs->vScroll, w - vbar + 1, -1, vbar, h - hbar + 3, TRUE);
  MoveWindow(vs->display, 0, 0, w - vbar + 1, h - hbar + 1, TRUE);
  InvalidateRect(vs->view, nullptr, TRUE);
  ShowWindow(vs->hScroll, SW_SHOW);
  ShowWindow(vs->vScroll, SW_SHOW);
  ShowWindow(vs->display, SW_SHOW);
}
