// The font lists over a scripted set of fonts, in owner-drawn combo boxes of a test window.
#include <gtest/gtest.h>
#include <windows.h>

#include <fontlists.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// One row of the scripted font table. The face pointer is borrowed, so the string behind it must
// outlive the row's stay in g_fonts.
struct FakeFont {
  const char* face;
  BYTE charset;
  int type;
  int height;  // tmHeight at 96 dpi; internal leading 0
};

// A global because FakeEnum has no parameter to receive the table through. SetUp refills it from
// kFonts, so a test may replace the rows without affecting the next one.
std::vector<FakeFont> g_fonts;

// Sizes at 96 dpi: height 11 is 8 points, 13 is 10, 16 is 12.
const std::vector<FakeFont> kFonts = {
    {"Courier", ANSI_CHARSET, RASTER_FONTTYPE, 13},
    {"Symbol", SYMBOL_CHARSET, TRUETYPE_FONTTYPE, 16},
    {"Mixed", ANSI_CHARSET, RASTER_FONTTYPE, 16},
    {"Courier", ANSI_CHARSET, RASTER_FONTTYPE, 11},
    {"Arial", ANSI_CHARSET, TRUETYPE_FONTTYPE, 16},
    {"Mixed", ANSI_CHARSET, TRUETYPE_FONTTYPE, 16},
    {"Courier", ANSI_CHARSET, RASTER_FONTTYPE, 16},
    {"Courier", ANSI_CHARSET, RASTER_FONTTYPE, 13},
};

// Plays the rows in table order, repeats included. A null face passes them all, a named one its
// exact matches. Returns 0 as soon as the callback asks to stop, 1 when the table runs out or
// nothing matches.
int FakeEnum(HDC, LPCSTR face, FONTENUMPROC proc, LPARAM data) {
  for (const FakeFont& f : g_fonts) {
    if (face && std::strcmp(face, f.face) != 0) continue;
    LOGFONT lf{};
    lf.lfHeight = int16_t(f.height);
    lf.lfWeight = FW_BOLD;  // so a rebuilt LOGFONT shows its cleared weight
    lf.lfItalic = 1;
    lf.lfCharSet = f.charset;
    // The copy stops one byte short of the field, and the zeroed structure supplies the terminator
    // even for an overlong name.
    std::strncpy(lf.lfFaceName, f.face, sizeof lf.lfFaceName - 1);
    TEXTMETRIC tm{};
    tm.tmHeight = int16_t(f.height);
    tm.tmAveCharWidth = int16_t(f.height / 2);
    if (!proc(&lf, &tm, f.type, data)) return 0;
  }
  return 1;
}

// Owner-drawn combo boxes send their measure, draw and compare messages to the parent, so the host
// window hands them to the lists.
LRESULT CALLBACK HostProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_MEASUREITEM:
      PLXFONTLISTMEASURE(h, reinterpret_cast<MEASUREITEMSTRUCT*>(l));
      return 1;
    case WM_DRAWITEM:
      return PLXFONTLISTDRAW(reinterpret_cast<DRAWITEMSTRUCT*>(l));
    case WM_COMPAREITEM: {
      LONG r = 0;
      // The comparison's low word is sign-extended: -1 arrives as 0xFFFF and leaves as -1 again,
      // not 65535. An unanswered comparison counts as equal.
      return PLXFONTLISTCOMPARE(reinterpret_cast<COMPAREITEMSTRUCT*>(l), &r) ? LRESULT(SHORT(LOWORD(r))) : 0;
    }
  }
  return DefWindowProc(h, m, w, l);
}

class FontLists : public ::testing::Test {
 protected:
  void SetUp() override {
    PlxSetFixedMetricFonts(TRUE);
    g_fonts = kFonts;
    // Must precede PLXFONTLISTINIT, which the tests call themselves, or the lists would be filled
    // without the scripted rows.
    PlxSetFontEnumerator(FakeEnum);
    WNDCLASS wc{};
    wc.lpfnWndProc = HostProc;
    wc.lpszClassName = "fltesthost";
    RegisterClass(&wc);
    host_ = CreateWindow("fltesthost", "", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 300, 300, 0, 0, 0, nullptr);
    // CBS_SORT makes this box order its faces through WM_COMPAREITEM. The size box lacks it and
    // keeps the order of insertion. The ids 112 and 114 come back as CtlID in the owner-draw
    // structures.
    faces_ = CreateWindow("combobox", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_SORT, 10, 10,
                          100, 100, host_, HMENU(112), 0, nullptr);
    sizes_ = CreateWindow("combobox", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, 120, 10, 50, 100,
                          host_, HMENU(114), 0, nullptr);
    ASSERT_TRUE(host_ && faces_ && sizes_);
    dc_ = GetDC(host_);
  }
  void TearDown() override {
    // Runs while the combo boxes still exist; DestroyWindow on the host takes them along. A test
    // may have freed the lists already, so this can be the second call in a row.
    PLXFONTLISTFREE();
    ReleaseDC(host_, dc_);
    DestroyWindow(host_);
    PlxSetFontEnumerator(nullptr);
    PlxSetFixedMetricFonts(FALSE);
  }

  // The selected face and size, and the size list as "10 8 12".
  std::string Selection() {
    // Preset so that a call that leaves its outputs alone shows up as "- 0".
    char face[32] = "-";
    WORD size = 0;
    PLXFONTLISTGETSEL(face, &size);
    return std::string(face) + " " + std::to_string(size);
  }
  std::string Sizes() {
    std::string out;
    int n = int(SendMessage(sizes_, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n && i < 4; ++i) out += (i ? " " : "") + std::to_string(SendMessage(sizes_, CB_GETITEMDATA, i, 0));
    // Beyond four entries just the last one and the count follow: 4 to 127 gives "4 5 6 7 .. 127
    // (124)".
    if (n > 4) out += " .. " + std::to_string(SendMessage(sizes_, CB_GETITEMDATA, n - 1, 0)) + " (" + std::to_string(n) + ")";
    return out;
  }
  // Finds the face by selecting each entry and asking the lists what is selected. CB_SETCURSEL
  // sends no notification, so CBN_SELCHANGE is delivered by hand afterwards. A name that is not
  // listed leaves the last entry selected.
  void PickFace(const char* name) {
    int n = int(SendMessage(faces_, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char f[32] = "";
      SendMessage(faces_, CB_SETCURSEL, i, 0);
      PLXFONTLISTGETSEL(f, nullptr);
      if (std::strcmp(f, name) == 0) break;
    }
    EXPECT_EQ(PLXFONTLISTCOMMAND(faces_, CBN_SELCHANGE), 1);
  }
  void PickSize(int points) {
    int n = int(SendMessage(sizes_, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i)
      if (SendMessage(sizes_, CB_GETITEMDATA, i, 0) == points) SendMessage(sizes_, CB_SETCURSEL, i, 0);
    EXPECT_EQ(PLXFONTLISTCOMMAND(sizes_, CBN_SELCHANGE), 1);
  }
  std::string FaceOrder() {
    std::string out;
    int n = int(SendMessage(faces_, CB_GETCOUNT, 0, 0));
    LRESULT keep = SendMessage(faces_, CB_GETCURSEL, 0, 0);
    for (int i = 0; i < n; ++i) {
      char f[32] = "";
      SendMessage(faces_, CB_SETCURSEL, i, 0);
      PLXFONTLISTGETSEL(f, nullptr);
      out += (i ? " " : "") + std::string(f);
    }
    // The walk moved the selection without any CBN_SELCHANGE, so the size list still belongs to
    // the face that was selected before; putting it back makes the two agree again.
    SendMessage(faces_, CB_SETCURSEL, keep, 0);
    return out;
  }

  HWND host_ = 0, faces_ = 0, sizes_ = 0;
  HDC dc_ = 0;
};

TEST_F(FontLists, AnsiFacesSortedRasterSizesOnceScalableFourTo127) {
  PLXFONTLISTINIT(faces_, sizes_, "Courier", 12, dc_);
  // Symbol is not ANSI; Mixed, met raster first, is scalable.
  EXPECT_EQ(FaceOrder(), "Arial Courier Mixed");
  // Courier's rows have heights 13, 11, 16, 13: the sizes stay in enumeration order and the second
  // 13 adds nothing.
  EXPECT_EQ(Sizes(), "10 8 12");
  EXPECT_EQ(Selection(), "Courier 12");
  PickFace("Mixed");
  EXPECT_EQ(Sizes(), "4 5 6 7 .. 127 (124)");
  EXPECT_EQ(Selection(), "Mixed 12");  // the chosen size is kept where the face has it
  PickSize(20);
  PickFace("Courier");
  EXPECT_EQ(Selection(), "Courier 10");  // 20 is missing: the first size
  PickFace("Arial");
  EXPECT_EQ(Selection(), "Arial 20");    // but the current size is still 20
  EXPECT_EQ(PLXFONTLISTCOMMAND(host_, CBN_SELCHANGE), 0);
}

TEST_F(FontLists, MissingFaceSelectsTheFirstAndAFreedListAnswersNothing) {
  PLXFONTLISTINIT(faces_, sizes_, "Nowhere", 200, dc_);
  // 200 lies outside Arial's 4 to 127, so the first size is taken, just as the first face stands
  // in for the unknown one.
  EXPECT_EQ(Selection(), "Arial 4");
  PLXFONTLISTFREE();
  EXPECT_EQ(PLXFONTLISTCOMMAND(faces_, CBN_SELCHANGE), 0);
  EXPECT_EQ(Selection(), "- 0");  // outputs untouched
  DRAWITEMSTRUCT di{};
  di.CtlID = 112;
  EXPECT_EQ(PLXFONTLISTDRAW(&di), 0);
  COMPAREITEMSTRUCT ci{};
  ci.CtlID = 114;
  // A value no comparison here produces, to show that r is not written.
  LONG r = 7;
  EXPECT_EQ(PLXFONTLISTCOMPARE(&ci, &r), 0);
  EXPECT_EQ(r, 7);
}

TEST_F(FontLists, FaceTableGrowsPastItsFirstFifty) {
  static std::vector<std::string> names;
  names.clear();
  // All names are made before any c_str() is taken, since growth of the vector could move the
  // strings and leave the pointers dangling. Being static, they also outlast the test body, while
  // g_fonts still points at them.
  for (int i = 0; i < 130; ++i) names.push_back("Face" + std::to_string(1000 + i));
  g_fonts.clear();
  for (const std::string& n : names) g_fonts.push_back({n.c_str(), ANSI_CHARSET, TRUETYPE_FONTTYPE, 16});
  // Entry 77 of 130, so the selected face lies beyond the first fifty.
  PLXFONTLISTINIT(faces_, sizes_, "Face1077", 10, dc_);
  EXPECT_EQ(SendMessage(faces_, CB_GETCOUNT, 0, 0), 130);
  EXPECT_EQ(Selection(), "Face1077 10");
}

TEST_F(FontLists, DrawAndCompare) {
  PLXFONTLISTINIT(faces_, sizes_, "Courier", 12, dc_);
  HDC dc = GetDC(host_);
  PlxSetTrace(dc, TRUE);
  DRAWITEMSTRUCT di{};
  di.CtlID = 114;
  di.itemID = 2;
  di.itemData = 12;
  di.itemState = ODS_SELECTED;
  di.hDC = dc;
  di.rcItem = {3, 4, 40, 20};
  EXPECT_EQ(PLXFONTLISTDRAW(&di), 1);
  di.itemID = UINT(-1);
  EXPECT_EQ(PLXFONTLISTDRAW(&di), 1);  // an empty list draws nothing
  di.CtlID = 113;
  EXPECT_EQ(PLXFONTLISTDRAW(&di), 0);
  // A single ExtTextOut in the trace shows that neither the call with item -1 nor the one for id
  // 113 drew anything.
  EXPECT_EQ(std::string(PlxGetTrace(dc)),
            "SetBkColor 800000\nSetTextColor FFFFFF\nExtTextOut 3 4 6 3 4 40 20 \"12\"\nSetBkColor FFFFFF\nSetTextColor 000000\n");
  PlxSetTrace(dc, FALSE);
  ReleaseDC(host_, dc);

  COMPAREITEMSTRUCT ci{};
  LONG r = 0;
  ci.CtlID = 114;
  ci.itemData1 = 8, ci.itemData2 = 8;
  EXPECT_EQ(PLXFONTLISTCOMPARE(&ci, &r), 1);
  EXPECT_EQ(r, -1);  // sizes never compare equal
  ci.itemData1 = 9;
  PLXFONTLISTCOMPARE(&ci, &r);
  EXPECT_EQ(r, 1);
}

TEST_F(FontLists, GetInfoAtAndBetweenRasterSizes) {
  PLXFONTINFOREC rec{};
  PLXFONTGETINFO(dc_, "Courier", 12, &rec);
  EXPECT_EQ(rec.logFont.lfHeight, 16);     // the 12-point font as enumerated
  EXPECT_EQ(rec.logFont.lfWeight, FW_BOLD);
  EXPECT_EQ(rec.textMetric.tmHeight, 16);
  PLXFONTGETINFO(dc_, "Courier", 11, &rec);
  // No Courier row is 11 points, so the LOGFONT is built anew: 14.67 rounds to 15, and the bold
  // and italic that FakeEnum sets are absent.
  EXPECT_EQ(rec.logFont.lfHeight, -15);    // -(11 x 96 / 72)
  EXPECT_EQ(rec.logFont.lfWeight, 0);
  EXPECT_EQ(rec.logFont.lfItalic, 0);
  EXPECT_STREQ(rec.logFont.lfFaceName, "Courier");
  EXPECT_EQ(rec.textMetric.tmHeight, 15);  // measured from the font made at that height
  PLXFONTGETINFO(0, "Arial", 10, &rec);    // a scalable face, on the screen
  EXPECT_EQ(rec.logFont.lfHeight, -13);
  EXPECT_EQ(rec.textMetric.tmHeight, 13);
}

}  // namespace

namespace {

// Each module that carries the lists exports its own copies of the callbacks.
TEST(FontListExports, EachModuleItsOwnCopies) {
  struct Module {
    const char* file;
    int infoOrdinal;
    FARPROC procs[3];
  } modules[] = {{"DOCVIEW.DLL", 1, {}}, {"VIEWWIN.DLL", 2, {}}};
  std::vector<HINSTANCE> loaded;
  for (Module& m : modules) {
    HINSTANCE h = LoadLibrary((std::string(PLX_BIN_DIR) + "/" + m.file).c_str());
    // Handles below 32 are error codes. The assertion leaves the test at once, before any lookup
    // in a module that did not load.
    ASSERT_GE(h, 32) << m.file;
    loaded.push_back(h);
    int ordinals[3] = {200, 201, m.infoOrdinal};
    for (int i = 0; i < 3; ++i) {
      m.procs[i] = GetProcAddress(h, MAKEINTRESOURCE(ordinals[i]));
      EXPECT_TRUE(m.procs[i]) << m.file << " " << ordinals[i];
    }
  }
  // Compared while both modules are still loaded, as an address could be reused once one of them
  // is gone.
  for (int i = 0; i < 3; ++i) EXPECT_NE(modules[0].procs[i], modules[1].procs[i]) << i;
  for (HINSTANCE h : loaded) FreeLibrary(h);
}

}  // namespace
