// The view window over the spy engine, the script reader and a stand-in for reader access.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include <background.h>
#include <fileid.h>

#include "chunk_cap.h"
#include "script_reader.h"
#include "spyengine.h"
#include "test_env.h"
#include "view_kit.h"

namespace {

// Counts matching lines, not matches: a line that holds the text twice adds one. The text may
// stand anywhere in the line, so "LOADOPTIONS" finds "SPYVIEW LOADOPTIONS new".
int CountOf(const std::vector<std::string>& lines, const std::string& text) {
  int n = 0;
  for (const auto& l : lines)
    if (l.find(text) != std::string::npos) ++n;
  return n;
}

const std::string kDoc = "text Hello world\npara\ntext Second\npara\neof\n";

// Builds the value that kit.Status() returns, caption in the low word and message in the high
// word: caption 2 with message 5 gives 0x00050002. The cast comes before the shift so that a
// message with its top bit set is not shifted into the sign of an int.
DWORD Pair(WORD caption, WORD message) { return DWORD(caption) | (DWORD(message) << 16); }

TEST(ViewStartup, RegistersClassesAndFindsEngines) {
  ViewKit kit;
  ASSERT_TRUE(kit.loaded());
  ASSERT_NE(kit.view(), 0);
  EXPECT_EQ(kit.Status(), Pair(PLXVWS_NOERROR, 0));
  EXPECT_EQ(SendMessage(kit.view(), PLXVW_GETOPTIONFLAGS, 0, 0), PLXVWO_CARET);
  HMODULE lib = GetModuleHandle("VIEWWIN");
  auto count = reinterpret_cast<int (*)()>(reinterpret_cast<void*>(GetProcAddress(lib, "PlxVwEngineCount")));
  auto get = reinterpret_cast<BOOL (*)(int, PLXENGINEREC*)>(reinterpret_cast<void*>(GetProcAddress(lib, "PlxVwGetEngine")));
  ASSERT_TRUE(count && get);
  // Asserted rather than expected, because the calls below read entries 0 and 1.
  ASSERT_EQ(count(), 2);
  PLXENGINEREC hex = {}, spy = {};
  get(0, &hex);
  get(1, &spy);
  EXPECT_STREQ(hex.fileName, "HEXVIEW.DLL");
  EXPECT_STREQ(hex.name, "Hex");
  EXPECT_EQ(hex.displayClass, PLXDC_HEX);
  EXPECT_STREQ(spy.name, "SPYVIEW");
  EXPECT_EQ(spy.displayClass, PLXDC_SECTIONS);
  // Startup has asked the engine for its name and class but does not keep it loaded; the count is
  // still zero until a view needs it.
  EXPECT_EQ(spy.loadCount, 0);
}

TEST(ViewStartup, ProbeNeverTouchesTheUsersFile) {
  ScopedTempDir userDir;
  std::ofstream(userDir.File("PLXTEST.TMP")) << "mine";
  // Has to be written before the kit is built, since startup is what looks for the user directory.
  WritePrivateProfileString(PLXVW_VIEWCLASS, "userdir", userDir.path().c_str(), "PLX.INI");
  {
    ViewKit kit;
    ASSERT_TRUE(kit.loaded());
  }
  std::ifstream in(userDir.File("PLXTEST.TMP"));
  std::string text;
  in >> text;
  EXPECT_EQ(text, "mine");
  // The cache file shows that this directory really was accepted, so the untouched text above is
  // not the result of startup having gone elsewhere.
  EXPECT_TRUE(std::filesystem::exists(userDir.File("viewwin.CA")));
  // A null value removes the key, so later tests start with userdir unset again.
  WritePrivateProfileString(PLXVW_VIEWCLASS, "userdir", nullptr, "PLX.INI");
}

TEST(ViewOpen, ScriptThroughReaderChunkerAndEngine) {
  ViewKit kit;
  std::string path = kit.Write("doc.script", kDoc);
  EXPECT_EQ(kit.View(path, SCRIPT_FORMAT_ID), PLXVWR_OK);
  WORD f = kit.Flags();
  for (WORD bit : {PLXVWF_READING, PLXVWF_FILEOPEN, PLXVWF_READEROPEN, PLXVWF_CHUNKEROPEN, PLXVWF_DISPLAY,
                   PLXVWF_FILEKNOWN})
    EXPECT_TRUE(f & bit) << std::hex << bit;
  auto spy = kit.Spy();
  // The four entries below are indexed directly, so a shorter log has to stop the test here.
  ASSERT_GE(spy.size(), 4u);
  // The order matters to an engine: its options come first, then the screen and printer fonts, and
  // only then INITDISPLAY, when it already has what it needs to show the section.
  EXPECT_EQ(spy[0], "SPYVIEW LOADOPTIONS new");
  EXPECT_EQ(spy[1], "SPYVIEW SETSCREENFONT 1");
  EXPECT_EQ(spy[2], "SPYVIEW SETPRINTERFONT 1");
  EXPECT_EQ(spy[3], "SPYVIEW INITDISPLAY options=1 filter=yes section=0 file=yes format=9901 first=6000");
  // The host hears that the file changed before it hears that the request is done.
  EXPECT_EQ(ViewKit::Notes(), (std::vector<std::string>{"FILECHANGED", "VIEWDONE"}));
  EXPECT_NE(LOWORD(SendMessage(kit.view(), PLXVW_GETHANDLES, 0, 0)), 0);
  PLXVWENGINEINFO info = {};
  SendMessage(kit.view(), PLXVW_GETENGINEINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_STREQ(info.name, "SPYVIEW");
  // The unary plus hands over a copy of the value, because EXPECT_EQ takes its arguments by
  // reference and would otherwise bind to the record's field itself.
  EXPECT_EQ(+info.shown, DWORD(PLXVWSHOWN_WP));

  ReadAll(kit.view());
  EXPECT_TRUE(kit.Flags() & PLXVWF_READCOMPLETE);
  SendMessage(kit.view(), PLXVW_CLOSEFILE, 0, 0);
  EXPECT_TRUE(Contains(kit.Spy(), "CLOSEDISPLAY"));
  // Whether the view is an MDI child depends on its parent and not on a file, so this is the one
  // flag allowed to outlive the close.
  EXPECT_EQ(kit.Flags() & ~PLXVWF_MDICHILD, 0);
  EXPECT_EQ(kit.OpenReaders(), 0);
  PLXVWFILEINFO fi = {};
  // The caller states the size of its record, and the view decides by it which form to fill in, so
  // it has to be set before each request.
  fi.size = sizeof fi;
  EXPECT_EQ(SendMessage(kit.view(), PLXVW_GETFILEINFO, 0, reinterpret_cast<LPARAM>(&fi)), 0);
}

TEST(ViewOpen, UnknownFilesTakeTheHostsFallbackOrTheOption) {
  ViewKit kit;
  // Bytes no pattern matches; the script reader sees only comments and an empty document.
  std::string path = kit.Write("odd.bin", "#\x01\x02\x03 nothing known\ntext odd\npara\neof\n");
  EXPECT_EQ(kit.View(path, PLXVW_FALLBACK | SCRIPT_FORMAT_ID), PLXVWR_OK);
  PLXVWFILEINFO fi = {};
  fi.size = sizeof fi;
  ASSERT_EQ(SendMessage(kit.view(), PLXVW_GETFILEINFO, 0, reinterpret_cast<LPARAM>(&fi)), 1);
  // The file stays reported as unknown although the script reader has just served it: the fallback
  // chooses a reader but does not change what the file was identified as.
  EXPECT_EQ(fi.formatId, FIID_UNKNOWN);
  EXPECT_STREQ(fi.title, "odd.bin");
  // Without a fallback the option (text by default) names plain text.
  kit.ClearSpy();
  EXPECT_EQ(kit.View(path), PLXVWR_OK);
  EXPECT_TRUE(Contains(kit.Spy(), "format=1999"));
  EXPECT_TRUE(kit.Flags() & PLXVWF_READEROPEN);
  // 0x8000 + 4001: unidentified files go to the hex view whatever the option says.
  EXPECT_EQ(kit.View(path, PLXVW_FALLBACK | FIID_HEX), PLXVWR_OK);
  PLXVWENGINEINFO info = {};
  SendMessage(kit.view(), PLXVW_GETENGINEINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(+info.shown, DWORD(PLXVWSHOWN_HEX));
  // The hex view works without a reader, so the flag is clear here even though the request before
  // it had a reader open. Replacing the file has closed that one.
  EXPECT_FALSE(kit.Flags() & PLXVWF_READEROPEN);
}

TEST(ViewOpen, NoReaderForTheFormatRetriesWithTheFallback) {
  ViewKit kit;
  // Identified as RTF, which the stand-in has no reader for; the fallback id is served.
  std::string path = kit.Write("doc.rtf", "{\\rtf1\\ansi hello}\ntext hello\npara\neof\n");
  EXPECT_EQ(kit.View(path, PLXVW_FALLBACK | SCRIPT_FORMAT_ID), PLXVWR_OK);
  EXPECT_TRUE(kit.Flags() & PLXVWF_DISPLAY);
  PLXVWFILEINFO fi = {};
  fi.size = sizeof fi;
  SendMessage(kit.view(), PLXVW_GETFILEINFO, 0, reinterpret_cast<LPARAM>(&fi));
  // The information names the identified format, RTF, and not the fallback id that found a reader.
  EXPECT_EQ(fi.formatId, FIID_RTF);
  // Without a fallback: no viewer.
  EXPECT_EQ(kit.View(path), PLXVWR_NOVIEWER);
  EXPECT_EQ(kit.Status(), Pair(PLXVWS_NOVIEWER, PLXVWE_NOVIEWER));
}

TEST(ViewOpen, MissingPath) {
  ViewKit kit;
  EXPECT_EQ(kit.View(kit.dir() + "/no/such/file"), PLXVWR_OPENFAILED);
  EXPECT_EQ(kit.Status(), Pair(PLXVWS_ERROR, PLXVWE_OPENFAILED));
  // There was no file before and there is none now, so the host gets VIEWDONE alone, without
  // FILECHANGED.
  EXPECT_EQ(ViewKit::Notes(), (std::vector<std::string>{"VIEWDONE"}));
  PLXVWFILEINFO fi = {};
  fi.size = sizeof fi;
  EXPECT_EQ(SendMessage(kit.view(), PLXVW_GETFILEINFO, 0, reinterpret_cast<LPARAM>(&fi)), 0);
  EXPECT_EQ(VwText(PLXVWE_OPENFAILED), "View window could not open the file");
}

TEST(ViewOpen, ReaderAccessFailuresAndRefusals) {
  struct Case {
    std::string first;
    LRESULT result;
    DWORD status;
  };
  const Case cases[] = {
      {"#hub refuse -2", PLXVWR_BADFILE, Pair(PLXVWS_ERROR, PLXVWE_BADFILE)},
      {"#hub refuse -3", PLXVWR_NODATA, Pair(PLXVWS_EMPTY, PLXVWE_NODATA)},
      {"#hub refuse -4", PLXVWR_PROTECTED, Pair(PLXVWS_PROTECTED, PLXVWE_PROTECTED)},
      {"#hub refuse -5", PLXVWR_NOEXTRAFILES, Pair(PLXVWS_EMPTY, PLXVWE_NOEXTRAFILES)},
      {"#hub refuse -6", PLXVWR_READERNOMEMORY, Pair(PLXVWS_ERROR, PLXVWE_NOMEMORY)},
      {"#hub refuse -7", PLXVWR_VERSION, Pair(PLXVWS_ERROR, PLXVWE_VERSION)},
      // Outside the known codes the request still failed, and the view says so.
      {"#hub refuse -1", PLXVWR_NODLLS, Pair(PLXVWS_ERROR, PLXVWE_CANNOTVIEW)},
      {"#hub refuse -40", PLXVWR_NODLLS, Pair(PLXVWS_ERROR, PLXVWE_CANNOTVIEW)},
      {"#hub nomem", PLXVWR_NOMEMORY, Pair(PLXVWS_ERROR, PLXVWE_NOMEMORY)},
      {"#hub noreader", PLXVWR_NOVIEWER, Pair(PLXVWS_NOVIEWER, PLXVWE_NOVIEWER)},
      {"#hub loadfail", PLXVWR_NODLLS, Pair(PLXVWS_ERROR, PLXVWE_NODLLS)},
  };
  // One kit serves all the cases, so each failure also has to leave the view fit to take the next
  // file.
  ViewKit kit;
  for (const Case& c : cases) {
    std::string path = kit.Write("f.script", c.first + "\n" + kDoc);
    EXPECT_EQ(kit.View(path, SCRIPT_FORMAT_ID), c.result) << c.first;
    EXPECT_EQ(kit.Status(), c.status) << c.first;
    // A refused file must leave nothing half open: not the file, not the reader, not a display.
    EXPECT_FALSE(kit.Flags() & (PLXVWF_FILEOPEN | PLXVWF_READEROPEN | PLXVWF_DISPLAY)) << c.first;
  }
  EXPECT_EQ(kit.OpenReaders(), 0);
  // A failed view of an existing file still reports it.
  PLXVWFILEINFO fi = {};
  // Still about the last case, "#hub loadfail". A file that exists stays known after its view
  // failed, while MissingPath gets 0 for a path that could not be opened.
  fi.size = PLXVWFILEINFO_SHORT;
  EXPECT_EQ(SendMessage(kit.view(), PLXVW_GETFILEINFO, 0, reinterpret_cast<LPARAM>(&fi)), 1);
  EXPECT_EQ(fi.formatId, SCRIPT_FORMAT_ID);
  EXPECT_STREQ(fi.formatName, "Script test");
}

TEST(ViewOpen, NoReaderAccessAtAll) {
  ViewKitOptions o;
  // With no reader access installed the outcome is the same pair as for "#hub loadfail" above:
  // PLXVWR_NODLLS and PLXVWE_NODLLS.
  o.hub = false;
  ViewKit kit(o);
  EXPECT_EQ(kit.View(kit.Write("d.script", kDoc), SCRIPT_FORMAT_ID), PLXVWR_NODLLS);
  EXPECT_EQ(kit.Status(), Pair(PLXVWS_ERROR, PLXVWE_NODLLS));
}

TEST(ViewOpen, SoundAndUnservedClassesAreUnknown) {
  ViewKit kit;
  EXPECT_EQ(kit.View(kit.Write("s.wav", "RIFF"), FIID_SOUND), PLXVWR_UNKNOWN);
  EXPECT_EQ(kit.Status(), Pair(PLXVWS_ERROR, PLXVWE_UNKNOWN));
  EXPECT_FALSE(kit.Flags() & PLXVWF_FILEOPEN);
}

TEST(ViewOpen, EngineSmallerThanTheHeaderIsRefused) {
  // Set before the kit exists, because the spy takes its answers from the environment when it is
  // asked. It now claims an instance of 40 bytes while reporting a header of 80, so the block
  // could not hold its own header.
  ScopedEnv size("SPYVIEW_SIZE", "40");
  ViewKit kit;
  EXPECT_EQ(kit.View(kit.Write("d.script", kDoc), SCRIPT_FORMAT_ID), PLXVWR_DISPLAYFAILED);
  EXPECT_EQ(kit.Status(), Pair(PLXVWS_ERROR, PLXVWE_NOMEMORY));
}

TEST(ViewOpen, EmptyFirstSection) {
  ViewKit kit;
  EXPECT_EQ(kit.View(kit.Write("e.script", "eof\n"), SCRIPT_FORMAT_ID), PLXVWR_OK);
  // The request itself succeeded with PLXVWR_OK; that there is nothing to show is told by the
  // status alone. The chunker stays open, but no engine is started for the section.
  EXPECT_EQ(kit.Status(), Pair(PLXVWS_EMPTY, PLXVWE_NODATA));
  EXPECT_TRUE(kit.Flags() & PLXVWF_CHUNKEROPEN);
  EXPECT_FALSE(kit.Flags() & PLXVWF_DISPLAY);
  // Reading still comes to an end: a host waiting for it is not left waiting.
  ReadAll(kit.view());
  EXPECT_TRUE(kit.Flags() & PLXVWF_READCOMPLETE);
}

TEST(ViewClose, NothingLeftBehindAfterManyOpens) {
  ViewKit kit;
  std::string path = kit.Write("d.script", kDoc);
  kit.View(path, SCRIPT_FORMAT_ID);
  SendMessage(kit.view(), PLXVW_CLOSEFILE, 0, 0);
  // Measured after one full open and close, so that whatever stays open from first use is already
  // part of the baseline and only growth from one file to the next can fail the test.
  int before = ViewKit::OpenDescriptors();
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(kit.View(path, SCRIPT_FORMAT_ID), PLXVWR_OK);
    ReadAll(kit.view());
    // Going from script to hex and back without PLXVW_CLOSEFILE makes each request close the file
    // before it, which is the path that could leave something behind.
    EXPECT_EQ(kit.View(path, FIID_HEX), PLXVWR_OK);
  }
  SendMessage(kit.view(), PLXVW_CLOSEFILE, 0, 0);
  EXPECT_EQ(ViewKit::OpenDescriptors(), before);
  EXPECT_EQ(kit.OpenReaders(), 0);
}

TEST(ViewClose, CanCopyGoesWithTheDisplay) {
  ViewKit kit;
  kit.View(kit.Write("d.script", kDoc), SCRIPT_FORMAT_ID);
  // The high word of the answer is the display window, which is the one that passes SPY_* messages
  // to the engine.
  HWND display = HWND(HIWORD(SendMessage(kit.view(), PLXVW_GETHANDLES, 0, 0)));
  // The spy turns this into PLXVN_CANCOPYCHANGED for its parent with the same wParam, 1. The view
  // must then say so both in its flags and in answer to PLXVW_CANCOPY.
  SendMessage(display, SPY_CANCOPY, 1, 0);
  EXPECT_TRUE(kit.Flags() & PLXVWF_CANCOPY);
  EXPECT_EQ(SendMessage(kit.view(), PLXVW_CANCOPY, 0, 0), 1);
  SendMessage(kit.view(), PLXVW_CLOSEFILE, 0, 0);
  EXPECT_FALSE(kit.Flags() & PLXVWF_CANCOPY);
  EXPECT_EQ(SendMessage(kit.view(), PLXVW_CANCOPY, 0, 0), 0);
}

// The wish to delete goes with the file of the request that made it, not with the view: it is
// carried out when that file is closed or replaced, and the next file must not inherit it.
TEST(ViewClose, DeleteWhenClosedBelongsToItsOwnFile) {
  ViewKit kit;
  std::string temp = kit.Write("temp.script", kDoc);
  std::string keep = kit.Write("keep.script", kDoc);
  PLXVWVIEWFILEREQ req = {};
  std::snprintf(req.path, sizeof req.path, "%s", temp.c_str());
  req.formatId = SCRIPT_FORMAT_ID;
  req.deleteWhenClosed = 1;
  EXPECT_EQ(SendMessage(kit.view(), PLXVW_VIEWFILEEX, 0, reinterpret_cast<LPARAM>(&req)), PLXVWR_OK);
  EXPECT_TRUE(std::filesystem::exists(temp));
  // The next file replaces it: the temporary one goes, the kept one stays when it is closed.
  EXPECT_EQ(kit.View(keep, SCRIPT_FORMAT_ID), PLXVWR_OK);
  EXPECT_FALSE(std::filesystem::exists(temp));
  SendMessage(kit.view(), PLXVW_CLOSEFILE, 0, 0);
  EXPECT_TRUE(std::filesystem::exists(keep));
}

// A host that answers PLXVN_VIEWDONE of one request with a request for another file.
HWND g_reenterView = 0;
// A path here arms the host for one nested request; an empty string means it answers like a plain
// window.
std::string g_reenterPath;
LRESULT ReenteringHost(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == PLXVN_VIEWDONE && !g_reenterPath.empty()) {
    // The path is copied and the global cleared before the message goes out, because the nested
    // request ends with a PLXVN_VIEWDONE that arrives in this same procedure. Left set, it would
    // start another request each time without end.
    std::string path = g_reenterPath;
    g_reenterPath.clear();
    SendMessage(g_reenterView, PLXVW_VIEWFILE, SCRIPT_FORMAT_ID, reinterpret_cast<LPARAM>(path.c_str()));
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST(ViewClose, HostReenteringFromViewDoneNeverDeletesTheWrongFile) {
  ViewKit kit;
  WNDCLASS wc = {};
  wc.lpfnWndProc = ReenteringHost;
  wc.lpszClassName = "ReenteringHost";
  RegisterClass(&wc);
  HWND host = CreateWindow("ReenteringHost", "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, 0, 0, 0, nullptr);
  // The kit's own view reports to the kit's host, so this test needs a second view under the host
  // that answers back.
  HWND view = CreateWindow(PLXVW_VIEWCLASS, "", WS_CHILD | WS_VISIBLE, 0, 0, 380, 280, host, 0, 0, nullptr);
  std::string temp = kit.Write("temp.script", kDoc);
  std::string keep = kit.Write("keep.script", kDoc);
  g_reenterView = view;
  g_reenterPath = keep;
  PLXVWVIEWFILEREQ req = {};
  std::snprintf(req.path, sizeof req.path, "%s", temp.c_str());
  req.formatId = SCRIPT_FORMAT_ID;
  req.deleteWhenClosed = 1;
  // While this call runs, temp.script opens and the host is told; it asks for keep.script, which
  // closes and deletes temp.script, and only then does the outer request return. Its
  // deleteWhenClosed must not be applied to the file that is open by then.
  SendMessage(view, PLXVW_VIEWFILEEX, 0, reinterpret_cast<LPARAM>(&req));
  // The nested request closed (and deleted) the temporary file; the kept one is now shown and
  // is no one's to delete.
  EXPECT_FALSE(std::filesystem::exists(temp));
  SendMessage(view, PLXVW_CLOSEFILE, 0, 0);
  EXPECT_TRUE(std::filesystem::exists(keep));
  // Destroys the view as well, since it is a child of this host.
  DestroyWindow(host);
}

TEST(ViewEngines, TwoViewsShareOneLoad) {
  ViewKit kit;
  std::string path = kit.Write("d.script", kDoc);
  HWND second = kit.NewView();
  EXPECT_EQ(kit.View(path, SCRIPT_FORMAT_ID), PLXVWR_OK);
  EXPECT_EQ(kit.View(path, SCRIPT_FORMAT_ID, second), PLXVWR_OK);
  // The engine loads its options once when it is loaded, so a single LOADOPTIONS line for two
  // views means that they share one load.
  EXPECT_EQ(CountOf(kit.Spy(), "LOADOPTIONS"), 1);
  DestroyWindow(second);
  // The first view to go leaves the engine in use by the other, so nothing is saved yet; the line
  // appears once the last view is destroyed.
  EXPECT_EQ(CountOf(kit.Spy(), "SAVEOPTIONS"), 0);
  DestroyWindow(kit.view());
  EXPECT_EQ(CountOf(kit.Spy(), "SAVEOPTIONS"), 1);
  EXPECT_EQ(kit.OpenReaders(), 0);
}

// The tail is appended as it is and no end is written for it, so the caller decides how the
// document finishes: "eof\n" for a complete one, or a bail-out placed behind enough text that
// opening succeeds and a later read fails.
std::string LongDoc(int paragraphs, const std::string& tail) {
  ScriptWriter w;
  for (int i = 0; i < paragraphs; ++i) w.LongText(900).Para();
  return w.str() + tail;
}

TEST(ViewBailOut, ReaderGivesUpWhileReadingAhead) {
  ViewKit kit;
  // Opening answers PLXVWR_OK because the failure lies behind thirty long paragraphs, beyond what
  // the first read takes in.
  EXPECT_EQ(kit.View(kit.Write("bad.script", LongDoc(30, "bail\neof\n")), SCRIPT_FORMAT_ID), PLXVWR_OK);
  // Opening has already noted a FILECHANGED. With the list emptied, the one found below can only
  // come from the bail-out.
  ViewKit::Notes().clear();
  ReadAll(kit.view());
  EXPECT_EQ(kit.Status(), Pair(PLXVWS_BAILOUT, PLXVWE_CORRUPTFILE));
  // After a bail-out the engine gets DEINITDISPLAY, where an ordinary close in the tests above
  // sends CLOSEDISPLAY.
  EXPECT_TRUE(Contains(kit.Spy(), "DEINITDISPLAY"));
  EXPECT_TRUE(Contains(ViewKit::Notes(), "FILECHANGED"));
  EXPECT_FALSE(kit.Flags() & (PLXVWF_FILEOPEN | PLXVWF_DISPLAY | PLXVWF_READING));
  EXPECT_EQ(kit.OpenReaders(), 0);
  EXPECT_EQ(VwText(PLXVWS_BAILOUT), "Uh-Oh");
}

// The reader's failure comes up in two places: first below the engine's own message, with the
// display window on the call stack, then in a read the view makes itself. Both have to end in the
// same status, and the view has to accept the same file again in between.
TEST(ViewBailOut, CaughtByTheDisplayWindowThenByTheViewAgain) {
  ViewKit kit;
  std::string bad = kit.Write("bad.script", LongDoc(30, "bail\neof\n"));
  ASSERT_EQ(kit.View(bad, SCRIPT_FORMAT_ID), PLXVWR_OK);
  HWND display = HWND(HIWORD(SendMessage(kit.view(), PLXVW_GETHANDLES, 0, 0)));
  // The engine asks for the whole section from inside its own message.
  SendMessage(display, SPY_READALL, 0, 0);
  EXPECT_EQ(kit.Status(), Pair(PLXVWS_BAILOUT, PLXVWE_CORRUPTFILE));
  EXPECT_TRUE(Contains(kit.Spy(), "DEINITDISPLAY"));
  ASSERT_EQ(kit.View(bad, SCRIPT_FORMAT_ID), PLXVWR_OK);
  ReadAll(kit.view());
  EXPECT_EQ(kit.Status(), Pair(PLXVWS_BAILOUT, PLXVWE_CORRUPTFILE));
}

TEST(ViewSleep, FileReplacedBetweenReadsBailsOut) {
  ViewKit kit;
  std::string path = kit.Write("doc.script", LongDoc(30, "eof\n"));
  // Set before the file is viewed, so that the reader sleeps between steps from the start.
  SendMessage(kit.view(), PLXVW_SETOPTIONFLAGS, PLXVWO_CARET | PLXVWO_READERSLEEP, 0);
  ASSERT_EQ(kit.View(path, SCRIPT_FORMAT_ID), PLXVWR_OK);
  SendMessage(kit.view(), PLXBK_TICK, 0, 0);
  // One step over the unchanged file passes without complaint, so the bail-out further down can
  // only be the answer to the replacement.
  EXPECT_EQ(kit.Status(), Pair(PLXVWS_NOERROR, 0));
  // One paragraph more than before, so the new file differs in size as well.
  kit.Write("doc.script", LongDoc(31, "eof\n"));
  ReadAll(kit.view());
  EXPECT_EQ(kit.Status(), Pair(PLXVWS_BAILOUT, PLXVWE_FILECHANGED));
  EXPECT_EQ(kit.OpenReaders(), 0);
}

TEST(ViewSleep, UnchangedFileReadsToTheEndWithoutKeepingItOpen) {
  ViewKit kit;
  std::string path = kit.Write("doc.script", LongDoc(30, "eof\n"));
  SendMessage(kit.view(), PLXVW_SETOPTIONFLAGS, PLXVWO_READERSLEEP, 0);
  // Taken before the file is opened, so the comparison after reading shows that the sleeping
  // reader holds no descriptor while the view still has its document.
  int before = ViewKit::OpenDescriptors();
  ASSERT_EQ(kit.View(path, SCRIPT_FORMAT_ID), PLXVWR_OK);
  ReadAll(kit.view());
  EXPECT_TRUE(kit.Flags() & PLXVWF_READCOMPLETE);
  EXPECT_EQ(kit.Status(), Pair(PLXVWS_NOERROR, 0));
  EXPECT_LE(ViewKit::OpenDescriptors(), before);
  SendMessage(kit.view(), PLXVW_CLOSEFILE, 0, 0);
  EXPECT_EQ(ViewKit::OpenDescriptors(), before);
}

TEST(ViewSections, SecondSectionShowsTheBarAndAnUnservedSectionSaysSo) {
  ViewKit kit;
  std::string doc = "text first\npara\nsection\ntype 1\nname Sheet\ntext second\npara\neof\n";
  ASSERT_EQ(kit.View(kit.Write("two.script", doc), SCRIPT_FORMAT_ID), PLXVWR_OK);
  // The first read stops at the section break, so the view knows of one section only and shows no
  // bar yet.
  EXPECT_FALSE(kit.Flags() & PLXVWF_SECTIONTABS);
  ReadAll(kit.view());
  ASSERT_TRUE(kit.Flags() & PLXVWF_SECTIONTABS);
  RECT rc;
  GetClientRect(kit.view(), &rc);
  // The bar is as high as a horizontal scroll bar and its buttons are about as wide. With c = 17
  // the click for the next button falls at x = 17 + 1 + 8 = 26, and y is 8 above the bottom edge.
  // The first button, used below to go back, is hit at x = 8.
  int c = GetSystemMetrics(SM_CYHSCROLL);
  int y = rc.bottom - c + 1 + c / 2;
  int x = c + 1 + c / 2;  // the next button
  SendMessage(kit.view(), WM_LBUTTONDOWN, 0, MAKELPARAM(x, y));
  SendMessage(kit.view(), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  // The sheet section holds no cells ("Empty"); either way the window does not read "No Error",
  // and no engine is said to show it.
  EXPECT_NE(LOWORD(kit.Status()), PLXVWS_NOERROR);
  PLXVWENGINEINFO info = {};
  SendMessage(kit.view(), PLXVW_GETENGINEINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_STREQ(info.name, "");
  EXPECT_EQ(+info.shown, DWORD(PLXVWSHOWN_NOTHING));
  // Back to the first section: shown again.
  x = c / 2;
  SendMessage(kit.view(), WM_LBUTTONDOWN, 0, MAKELPARAM(x, y));
  SendMessage(kit.view(), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  EXPECT_EQ(kit.Status(), Pair(PLXVWS_NOERROR, 0));
  EXPECT_TRUE(kit.Flags() & PLXVWF_DISPLAY);
}

TEST(ViewReading, SectionAtTheChunkCapEndsThereAndSaysSo) {
  // The small cap makes a document of thirty paragraphs reach a limit that would otherwise need a
  // huge file. It stays in force until the end of the test, so the short file at the end is read
  // under it too.
  ScopedChunkCap cap(3);
  ViewKit kit;
  ASSERT_EQ(kit.View(kit.Write("long.script", LongDoc(30, "eof\n")), SCRIPT_FORMAT_ID), PLXVWR_OK);
  PLXVWSECTIONINFO info = {};
  int steps = 0;
  // The status changes in the very step that reaches the cap.
  while (kit.Status() == Pair(PLXVWS_NOERROR, 0) && steps++ < 100) {
    SendMessage(kit.view(), PLXBK_TICK, 0, 0);
    SendMessage(kit.view(), PLXVW_GETSECTIONINFO, 0, reinterpret_cast<LPARAM>(&info));
    // The status is looked at again after the step: as long as it is clean the section must not be
    // called complete, and in the step that cuts it both change together.
    if (kit.Status() == Pair(PLXVWS_NOERROR, 0)) {
      EXPECT_FALSE(info.flags & PLXVWSEC_COMPLETE);
    }
  }
  EXPECT_EQ(kit.Status(), Pair(PLXVWS_NOERROR, PLXVWE_CUT));
  // With a cap of 3 the section ends up holding 4 chunks, so the cap is not itself the number of
  // chunks.
  EXPECT_EQ(+info.chunks, DWORD(4));
  EXPECT_TRUE(info.flags & PLXVWSEC_COMPLETE);
  // Nothing more is read, and the view stays on the document it holds.
  EXPECT_EQ(SendMessage(kit.view(), PLXVW_READAHEAD, 0, 0), 0);
  EXPECT_TRUE(kit.Flags() & PLXVWF_READCOMPLETE);
  EXPECT_TRUE(kit.Flags() & PLXVWF_DISPLAY);
  EXPECT_EQ(kit.Status(), Pair(PLXVWS_NOERROR, PLXVWE_CUT));
  EXPECT_FALSE(VwText(PLXVWE_CUT).empty());
  // The next file starts with a clean status.
  ASSERT_EQ(kit.View(kit.Write("short.script", kDoc), SCRIPT_FORMAT_ID), PLXVWR_OK);
  // kDoc stays below the cap, so reading it to the end must not bring the message back.
  ReadAll(kit.view());
  EXPECT_EQ(kit.Status(), Pair(PLXVWS_NOERROR, 0));
}

TEST(ViewReading, ReadAheadAnswersWhetherAStepWasMade) {
  ViewKit kit;
  ASSERT_EQ(kit.View(kit.Write("long.script", LongDoc(6, "eof\n")), SCRIPT_FORMAT_ID), PLXVWR_OK);
  // The count is limited to 1000 so that a view that kept answering 1 would fail the checks below
  // instead of looping for ever.
  int steps = 0;
  while (SendMessage(kit.view(), PLXVW_READAHEAD, 0, 0) == 1 && steps < 1000) ++steps;
  EXPECT_GT(steps, 0);
  EXPECT_LT(steps, 1000);
  EXPECT_TRUE(kit.Flags() & PLXVWF_READCOMPLETE);
  EXPECT_EQ(SendMessage(kit.view(), PLXVW_READAHEAD, 0, 0), 0);
  // A whole section read to its end is no stall.
  EXPECT_EQ(kit.Status(), Pair(PLXVWS_NOERROR, 0));
}

TEST(ViewHost, UnterminatedRequestPathIsRefusedNotCut) {
  ViewKit kit;
  // A file whose path is one byte shorter than the field; the request names it with one more
  // byte and no terminator, so only a cut path would open it.
  std::string path = kit.Write("x", kDoc);
  // The name "x" gives way to room + 1 letters, which brings the whole path to PLXVW_PATHSIZE - 1.
  // With a field of 144 bytes and a path of 40, room is 103, and 39 characters of folder plus 104
  // letters make 143.
  const size_t room = PLXVW_PATHSIZE - 1 - path.size();
  // Has to hold before room is used: the subtraction is unsigned, and a longer path would wrap it
  // round to an enormous name.
  ASSERT_LT(path.size(), size_t(PLXVW_PATHSIZE) - 1);
  std::string cut = kit.Write(std::string(room + 1, 'n'), kDoc);
  ASSERT_EQ(cut.size(), size_t(PLXVW_PATHSIZE) - 1);
  PLXVWVIEWFILEREQ req = {};
  // The extra z takes the byte where the terminator belongs, so the field is full and has no NUL.
  // A view that cut it to 143 characters would find the file just written and open it, which is
  // the mistake the test looks for.
  std::memcpy(req.path, (cut + "z").data(), sizeof req.path);
  req.formatId = SCRIPT_FORMAT_ID;
  EXPECT_EQ(SendMessage(kit.view(), PLXVW_VIEWFILEEX, 0, reinterpret_cast<LPARAM>(&req)), PLXVWR_OPENFAILED);
  EXPECT_EQ(kit.Status(), Pair(PLXVWS_ERROR, PLXVWE_OPENFAILED));
  EXPECT_FALSE(kit.Flags() & PLXVWF_FILEKNOWN);
  // The same path with its terminator opens.
  std::snprintf(req.path, sizeof req.path, "%s", cut.c_str());
  EXPECT_EQ(SendMessage(kit.view(), PLXVW_VIEWFILEEX, 0, reinterpret_cast<LPARAM>(&req)), PLXVWR_OK);
}

TEST(ViewHost, RecordsAreReadWithinTheirBounds) {
  ViewKit kit;
  // A title as long as the field, without its NUL, and a path without a NUL.
  PLXVWVIEWFILEREQ req;
  // Fills the path and the title alike with x and no terminator; the fields set after it are the
  // ones that need real values.
  std::memset(&req, 'x', sizeof req);
  req.formatId = SCRIPT_FORMAT_ID;
  req.useTitle = 1;
  req.deleteWhenClosed = 0;
  EXPECT_EQ(SendMessage(kit.view(), PLXVW_VIEWFILEEX, 0, reinterpret_cast<LPARAM>(&req)), PLXVWR_OPENFAILED);
  // Much longer than a title in a normal request. PLXVW_SETTITLE gets it as a plain string, and
  // the file opened next has to work all the same.
  std::string title(400, 't');
  SendMessage(kit.view(), PLXVW_SETTITLE, 0, reinterpret_cast<LPARAM>(title.c_str()));
  kit.View(kit.Write("d.script", kDoc), SCRIPT_FORMAT_ID);
  // A record too short for any form is left alone.
  PLXVWFILEINFO fi;
  // A known byte in every position shows afterwards which parts of the record the view has written
  // and which it has left alone.
  std::memset(&fi, 0x5A, sizeof fi);
  fi.size = 20;
  EXPECT_EQ(SendMessage(kit.view(), PLXVW_GETFILEINFO, 0, reinterpret_cast<LPARAM>(&fi)), 0);
  EXPECT_EQ(BYTE(fi.path[0]), 0x5A);
  // The short form has no title.
  fi.size = PLXVWFILEINFO_SHORT;
  EXPECT_EQ(SendMessage(kit.view(), PLXVW_GETFILEINFO, 0, reinterpret_cast<LPARAM>(&fi)), 1);
  // The title lies beyond the short form, so it still holds the fill byte although the request was
  // answered with 1.
  EXPECT_EQ(BYTE(fi.title[0]), 0x5A);
}

TEST(ViewHost, UnusedNumbersGetTheDefaultProcessing) {
  ViewKit kit;
  // Sent with small numbers as parameters and no file open. An answer of 0 is what the default
  // window procedure gives for a message it does not know.
  for (UINT m : {2030u, 2033u, 2035u, 2057u, 2060u, 2063u}) EXPECT_EQ(SendMessage(kit.view(), m, 1, 2), 0);
  EXPECT_EQ(SendMessage(kit.view(), PLXVW_CANCOPY, 0, 0), 0);
  EXPECT_EQ(LOWORD(SendMessage(kit.view(), PLXVW_GETHANDLES, 0, 0)), 0);
  // Refusals of what this build does not serve.
  EXPECT_EQ(SendMessage(kit.view(), PLXVW_PRINT, 0, 1), 0);
  EXPECT_EQ(SendMessage(kit.view(), PLXVW_FINDDIALOG, 0, 0), -1);
}

}  // namespace

namespace {

TEST(ViewHost, ScreenFontReachesAStartedEngine) {
  ViewKit kit;
  PLXVWFONTREQ req = {};
  req.textColour = RGB(0, 0, 128);
  req.backColour = RGB(255, 255, 224);
  LOGFONT lf = {};
  lf.lfHeight = -16;
  std::strcpy(lf.lfFaceName, "Courier");
  // The request carries the font as raw bytes, so the LOGFONT is filled in first and then copied
  // over.
  std::memcpy(req.logFont, &lf, sizeof lf);
  // Before a file is read the engine is not told.
  SendMessage(kit.view(), PLXVW_SETSCREENFONT, 0, reinterpret_cast<LPARAM>(&req));
  ASSERT_EQ(kit.View(kit.Write("d.script", "text a\npara\neof\n"), SCRIPT_FORMAT_ID), PLXVWR_OK);
  // Drops the font messages that opening the file has logged, so the list below holds the answer
  // to the second request alone.
  kit.ClearSpy();
  SendMessage(kit.view(), PLXVW_SETSCREENFONT, 0, reinterpret_cast<LPARAM>(&req));
  // The whole log is compared, so the change must reach the engine as exactly one message. Its 0
  // differs from the 1 sent while the display is being started.
  EXPECT_EQ(kit.Spy(), (std::vector<std::string>{"SPYVIEW SETSCREENFONT 0"}));
}

TEST(ViewHost, EngineInfoWithoutADisplay) {
  ViewKit kit;
  PLXVWENGINEINFO info;
  // Starting from 0x7F rather than zero makes the checks mean something: an empty name and a null
  // menu can then only have been written by the view.
  std::memset(&info, 0x7F, sizeof info);
  SendMessage(kit.view(), PLXVW_GETENGINEINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(+info.shown, DWORD(PLXVWSHOWN_NOTHING));
  EXPECT_EQ(info.name[0], 0);
  EXPECT_EQ(info.menu, 0);
}

TEST(ViewNoFile, PaintsTheStatusPairInRed) {
  ViewKit kit;
  kit.View(kit.dir() + "/missing");
  HWND display = HWND(HIWORD(SendMessage(kit.view(), PLXVW_GETHANDLES, 0, 0)));
  // Lets pending messages finish first, so that the forced repaint below is the last thing drawn
  // before the pixels are read.
  PlxPumpUntilIdle();
  InvalidateRect(display, nullptr, TRUE);
  UpdateWindow(display);
  HDC dc = GetDC(display);
  RECT rc;
  GetClientRect(display, &rc);
  int red = 0, dark = 0;
  // Samples the top 80 rows in every second column. The exact shapes depend on the font, so the
  // test only counts pixels that are clearly red or clearly dark, and ten of each are enough to
  // tell text from an empty window.
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < rc.right; x += 2) {
      COLORREF c = GetPixel(dc, x, y) & 0xFFFFFF;
      if (GetRValue(c) > 200 && GetGValue(c) < 80 && GetBValue(c) < 80) ++red;
      if (GetRValue(c) < 80 && GetGValue(c) < 80 && GetBValue(c) < 80) ++dark;
    }
  ReleaseDC(display, dc);
  EXPECT_GT(red, 10);   // "Error"
  EXPECT_GT(dark, 10);  // "View window could not open the file"
  // Closing gives "No Error" back, and a window with nothing on it.
  SendMessage(kit.view(), PLXVW_CLOSEFILE, 0, 0);
  // Compared as a whole DWORD, so the message in the high word has to be back to 0 along with the
  // caption.
  EXPECT_EQ(kit.Status(), DWORD(PLXVWS_NOERROR));
}

}  // namespace

namespace {

TEST(ViewSleep, EngineHeaderFollowsTheReadersFile) {
  ViewKit kit;
  ScriptWriter w;
  for (int i = 0; i < 20; ++i) w.LongText(900).Para();
  SendMessage(kit.view(), PLXVW_SETOPTIONFLAGS, PLXVWO_READERSLEEP, 0);
  ASSERT_EQ(kit.View(kit.Write("doc.script", w.Eof().str()), SCRIPT_FORMAT_ID), PLXVWR_OK);
  HWND display = HWND(HIWORD(SendMessage(kit.view(), PLXVW_GETHANDLES, 0, 0)));
  // One step wakes the reader and lets it go back to sleep, which is the state the header is meant
  // to describe.
  SendMessage(kit.view(), PLXBK_TICK, 0, 0);
  kit.ClearSpy();
  SendMessage(display, SPY_HEADER, 0, 0);
  // Between reading steps the reader's file is closed: the header says so instead of naming a
  // descriptor that may since belong to another file.
  EXPECT_EQ(kit.Spy().size(), 1u);
  // The spy prints "no" only for a negative descriptor, so the view has to reset the field each
  // time the reader's file is closed.
  EXPECT_TRUE(Contains(kit.Spy(), "file=no"));
}

TEST(ViewEngines, EngineMenuItemsFromTheEngine) {
  // Set before the kit is built, like the other spy settings; the default of 0 for the features
  // makes no engine menu.
  ScopedEnv features("SPYVIEW_FEATURES", "8");
  ViewKit kit;
  // The base has to be known before the engine is asked to fill its menu. The spy then logs 8000
  // as its first command, 1000 above the base.
  SendMessage(kit.view(), PLXVW_SETCOMMANDBASE, 7000, 0);
  ASSERT_EQ(kit.View(kit.Write("d.script", kDoc), SCRIPT_FORMAT_ID), PLXVWR_OK);
  EXPECT_TRUE(Contains(kit.Spy(), "FILLMENU 8000"));
  EXPECT_TRUE(kit.Flags() & PLXVWF_ENGINEMENU);
  PLXVWENGINEINFO info = {};
  SendMessage(kit.view(), PLXVW_GETENGINEINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_NE(info.menu, 0);
  // The one item the spy appends in its PLXD_FILLMENU, which shows that the reported menu is the
  // one the engine filled.
  EXPECT_EQ(GetMenuItemCount(info.menu), 1);
}

TEST(ViewOpen, PathLongerThanTheViewKeepsIsRefused) {
  ViewKit kit;
  std::string dir = kit.dir() + "/" + std::string(120, 'd');
  std::filesystem::create_directories(dir);
  std::string longPath = dir + "/doc.script";
  std::ofstream(longPath) << kDoc;
  // The folder name and "/doc.script" add 132 characters to the kit's own directory, so the
  // directory needs to be at least 12 long for the path to reach 144. The assertion stops the test
  // where it is not.
  ASSERT_GE(longPath.size(), size_t(PLXVW_PATHSIZE));
  // Cut at 143 characters it would name the directory's prefix: never opened.
  EXPECT_EQ(kit.View(longPath, SCRIPT_FORMAT_ID), PLXVWR_OPENFAILED);
}

}  // namespace

namespace {

TEST(ViewPrinter, HeaderCarriesThePageOfTheDefaultPrinter) {
  ViewKit kit;
  ASSERT_EQ(kit.View(kit.Write("d.script", kDoc), SCRIPT_FORMAT_ID), PLXVWR_OK);
  HWND display = HWND(HIWORD(SendMessage(kit.view(), PLXVW_GETHANDLES, 0, 0)));
  kit.ClearSpy();
  SendMessage(display, SPY_HEADER, 0, 0);
  auto spy = kit.Spy();
  ASSERT_EQ(spy.size(), 1u);
  int l = 0, t = 0, r = 0, b = 0;
  size_t at = spy[0].find("page=");
  ASSERT_NE(at, std::string::npos) << spy[0];
  // All four numbers have to be read, or the sums below would work with the zeros they were given
  // at the start.
  ASSERT_EQ(std::sscanf(spy[0].c_str() + at, "page=%d,%d,%d,%d", &l, &t, &r, &b), 4);
  EXPECT_NE(spy[0].find("printer=yes"), std::string::npos);
  // Letter paper less two 0.5in margins across; the header line makes the top at least 270.
  EXPECT_EQ(r - l, 12240 - 1440);
  EXPECT_GE(t, 270);
  EXPECT_GT(b, t);
  // Only an upper limit of 14400 down the page, because the header line may take more than the
  // margin does at the top.
  EXPECT_LE(b - t, 15840 - 1440);
}

}  // namespace

namespace {

TEST(ViewFocus, IntoTheDisplayAndOutWithTab) {
  ViewKit kit;
  HWND display = HWND(HIWORD(SendMessage(kit.view(), PLXVW_GETHANDLES, 0, 0)));
  // The focus goes to the host first, so that giving it to the view is a real change and the view
  // gets the chance to pass it on.
  SetFocus(kit.host());
  SetFocus(kit.view());
  EXPECT_EQ(GetFocus(), display);
  ASSERT_EQ(kit.View(kit.Write("d.script", kDoc), SCRIPT_FORMAT_ID), PLXVWR_OK);
  SetFocus(kit.host());
  SetFocus(kit.view());
  // The handle was fetched before a file was open and is still right: the same display window
  // serves with and without an engine.
  EXPECT_EQ(GetFocus(), display);
  // Tab leaves the view for its host; the engine never sees it.
  kit.ClearSpy();
  SendMessage(display, WM_KEYDOWN, VK_TAB, 0);
  EXPECT_EQ(GetFocus(), kit.host());
  EXPECT_TRUE(kit.Spy().empty());
}

}  // namespace

namespace {

TEST(ViewEngines, EngineOptionsLiveInTheChainFileUnderItsName) {
  ScopedTempDir userDir;
  WritePrivateProfileString(PLXVW_VIEWCLASS, "userdir", userDir.path().c_str(), "PLX.INI");
  {
    // The inner scope matters: the block is saved only when this kit and its last view are gone,
    // and the second kit must start after that.
    ViewKit kit;
    ASSERT_EQ(kit.View(kit.Write("d.script", kDoc), SCRIPT_FORMAT_ID), PLXVWR_OK);
    EXPECT_TRUE(Contains(kit.Spy(), "LOADOPTIONS new"));
  }  // the last view goes: the engine saves its block
  ViewKit kit;
  ASSERT_EQ(kit.View(kit.Write("d.script", kDoc), SCRIPT_FORMAT_ID), PLXVWR_OK);
  // The spy saves "old" and starts from "new", so "old" here can only have come back from the
  // stored block.
  EXPECT_TRUE(Contains(kit.Spy(), "LOADOPTIONS old"));
  WritePrivateProfileString(PLXVW_VIEWCLASS, "userdir", nullptr, "PLX.INI");
}

}  // namespace

namespace {

// The viewer's folder is shared by every user of the installation: the cache never goes there,
// whether userdir is unset or names a directory that cannot be used.
TEST(ViewStartup, TheUserDirectoryIsTheWindowsDirectoryUnlessUserdirNamesAUsableOne) {
  // A null pointer removes the key, which is the unset case. The cast gives both elements one
  // type, without which the list could not be deduced.
  for (const char* userdir : {static_cast<const char*>(nullptr), "/nonexistent/plx/user"}) {
    SCOPED_TRACE(userdir ? userdir : "(unset)");
    WritePrivateProfileString(PLXVW_VIEWCLASS, "userdir", userdir, "PLX.INI");
    // Clears what an earlier test or the previous round has left, so that finding the file again
    // proves this startup wrote it.
    std::filesystem::remove(std::string(PlxTestWinDir()) + "/viewwin.CA");
    {
      ViewKit kit;
      ASSERT_TRUE(kit.loaded());
      EXPECT_TRUE(std::filesystem::exists(std::string(PlxTestWinDir()) + "/viewwin.CA"));
      EXPECT_FALSE(std::filesystem::exists(kit.dir() + "/viewer/viewwin.CA"));
      // An unusable directory is passed over and not created.
      EXPECT_FALSE(std::filesystem::exists("/nonexistent/plx/user"));
    }
    WritePrivateProfileString(PLXVW_VIEWCLASS, "userdir", nullptr, "PLX.INI");
  }
}

}  // namespace

namespace {

TEST(ViewHost, WordReportsReachTheHostInABlockOfItsOwn) {
  ViewKit kit;
  ASSERT_EQ(kit.View(kit.Write("d.script", kDoc), SCRIPT_FORMAT_ID), PLXVWR_OK);
  HWND display = HWND(HIWORD(SendMessage(kit.view(), PLXVW_GETHANDLES, 0, 0)));
  ViewKit::Notes().clear();
  SendMessage(display, SPY_WORD, 0, 0);
  // The spy's record is gone as soon as SPY_WORD returns, so a report delivered only while
  // messages are pumped has to carry its own copy of the word.
  PlxPumpUntilIdle();
  EXPECT_EQ(ViewKit::Notes(), (std::vector<std::string>{"TEXTNOTIFY 2 spied 77 0 view=yes"}));
}

}  // namespace

namespace {

void Chord(HWND w) {
  SendMessage(w, WM_LBUTTONDBLCLK, 0, 0);
  SendMessage(w, WM_RBUTTONDBLCLK, 0, 0);
  SendMessage(w, WM_LBUTTONUP, 0, 0);
  SendMessage(w, WM_RBUTTONUP, 0, 0);
  PlxPumpUntilIdle();
}

TEST(ViewHost, MouseChordShowsTheReaderInformation) {
  ViewKit kit;
  HWND display = HWND(HIWORD(SendMessage(kit.view(), PLXVW_GETHANDLES, 0, 0)));
  // The dialog count keeps growing through the test, so each step is compared with the number
  // before it.
  int before = kit.InfoDialogs();
  Chord(display);  // the no-file window
  EXPECT_EQ(kit.InfoDialogs(), before + 1);
  ASSERT_EQ(kit.View(kit.Write("d.script", kDoc), SCRIPT_FORMAT_ID), PLXVWR_OK);
  Chord(display);  // with the engine bound
  EXPECT_EQ(kit.InfoDialogs(), before + 2);
  SendMessage(kit.view(), PLXVW_SHOWVIEWERINFO, 0, 0);
  EXPECT_EQ(kit.InfoDialogs(), before + 3);
}

// Button sequences, one letter pair a message: L/R button, D down, U up, 2 double-click.
void Play(HWND w, const std::string& steps) {
  // Each step takes three places, two letters and a blank. The test on i + 1 lets the last pair do
  // without its blank: in "L2 R2 LU RU", 11 characters long, the pairs start at 0, 3, 6 and 9.
  for (size_t i = 0; i + 1 < steps.size(); i += 3) {
    const bool left = steps[i] == 'L';
    const char what = steps[i + 1];
    UINT msg = what == 'D' ? (left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN)
               : what == 'U' ? (left ? WM_LBUTTONUP : WM_RBUTTONUP)
                             : (left ? WM_LBUTTONDBLCLK : WM_RBUTTONDBLCLK);
    SendMessage(w, msg, 0, 0);
  }
  PlxPumpUntilIdle();
}

TEST(ViewHost, MouseChordNeedsBothDoubleClicksThenBothButtonsUp) {
  // The second member is how many dialogs the sequence must add. "L2 LU R2 RU" adds none because
  // the left button is up again before the right one is double-clicked, while "L2 R2 LU RU L2 R2
  // LU RU" holds two complete chords and adds two.
  struct Case {
    const char* steps;
    int shown;
  };
  // Every sequence leaves both buttons up, so no case arms the next one.
  const Case cases[] = {
      {"L2 R2 LU RU", 1},
      {"R2 L2 RU LU", 1},
      {"L2 LU R2 RU", 0},
      {"LD RD LU RU", 0},
      {"L2 R2 L2 LU RU", 1},
      {"L2 R2 LU LD RU LU", 1},
      {"L2 R2 LU RU L2 R2 LU RU", 2},
  };
  ViewKit kit;
  HWND display = HWND(HIWORD(SendMessage(kit.view(), PLXVW_GETHANDLES, 0, 0)));
  for (const Case& c : cases) {
    int before = kit.InfoDialogs();
    Play(display, c.steps);
    EXPECT_EQ(kit.InfoDialogs() - before, c.shown) << "no file: " << c.steps;
  }
  ASSERT_EQ(kit.View(kit.Write("d.script", kDoc), SCRIPT_FORMAT_ID), PLXVWR_OK);
  // The same sequences again with an engine in the display window, where another procedure sees
  // the mouse first; the totals must not differ.
  for (const Case& c : cases) {
    int before = kit.InfoDialogs();
    Play(display, c.steps);
    EXPECT_EQ(kit.InfoDialogs() - before, c.shown) << "engine: " << c.steps;
  }
}

// The no-file window's chord completes with a left button still down only once it is up too;
// the display window's does not wait for it.
TEST(ViewHost, MouseChordOfTheNoFileWindowWaitsForAButtonPressedAgain) {
  ViewKit kit;
  HWND display = HWND(HIWORD(SendMessage(kit.view(), PLXVW_GETHANDLES, 0, 0)));
  int before = kit.InfoDialogs();
  // Both double-clicks are in, but the left button goes down once more before the right one comes
  // up. At RU the left is still held, so nothing is shown until the LU of the next line.
  Play(display, "L2 R2 LU LD RU");
  EXPECT_EQ(kit.InfoDialogs() - before, 0);
  Play(display, "LU");
  EXPECT_EQ(kit.InfoDialogs() - before, 1);
  ASSERT_EQ(kit.View(kit.Write("d.script", kDoc), SCRIPT_FORMAT_ID), PLXVWR_OK);
  before = kit.InfoDialogs();
  Play(display, "L2 R2 LU LD RU");
  EXPECT_EQ(kit.InfoDialogs() - before, 1);
  Play(display, "LU");
  // Still 1: the dialog came at RU, and the late LU must not bring a second one. Over the whole
  // sequence both windows show one dialog and differ only in when.
  EXPECT_EQ(kit.InfoDialogs() - before, 1);
}

TEST(ViewHost, MouseChordOfTheNoFileWindowIsKeptAwayByVWX) {
  ViewKit kit;
  HWND display = HWND(HIWORD(SendMessage(kit.view(), PLXVW_GETHANDLES, 0, 0)));
  int before = kit.InfoDialogs();
  for (UINT vk : {'V', 'W', 'X'}) PlxInjectKey(vk, TRUE);
  // The keys have to count as held before the first mouse message arrives, so the injected input
  // is worked off here, and likewise after the release.
  PlxPumpUntilIdle();
  Play(display, "L2 R2 LU RU");
  for (UINT vk : {'V', 'W', 'X'}) PlxInjectKey(vk, FALSE);
  PlxPumpUntilIdle();
  EXPECT_EQ(kit.InfoDialogs() - before, 0);
  Play(display, "L2 R2 LU RU");  // disarmed all the same: a fresh chord is needed, and works
  EXPECT_EQ(kit.InfoDialogs() - before, 1);
}

}  // namespace

namespace {

TEST(ViewHost, GetSectionInfoAnswersTheSectionsReadingHasReported) {
  ViewKit kit;
  // The answer is the number of sections reported so far, whatever index wParam names, and a null
  // lParam asks for that number alone.
  PLXVWSECTIONINFO info = {};
  // No file: no sections.
  EXPECT_EQ(SendMessage(kit.view(), PLXVW_GETSECTIONINFO, 0, reinterpret_cast<LPARAM>(&info)), 0);
  const std::string two = "type 0\nname First\ntext a\npara\nsection\ntype 0\nname Second\ntext b\npara\neof\n";
  ASSERT_EQ(kit.View(kit.Write("two.script", two), SCRIPT_FORMAT_ID), PLXVWR_OK);
  // The first read ended at the section break: the second section is not reported yet.
  EXPECT_EQ(SendMessage(kit.view(), PLXVW_GETSECTIONINFO, 0, 0), 1);
  ReadAll(kit.view());
  ASSERT_EQ(SendMessage(kit.view(), PLXVW_GETSECTIONINFO, 0, 0), 2);
  const char* names[] = {"First", "Second"};
  for (WPARAM s = 0; s < 2; ++s) {
    // Cleared for each section, so that a field the view failed to fill cannot pass with the value
    // of the section before.
    info = {};
    EXPECT_EQ(SendMessage(kit.view(), PLXVW_GETSECTIONINFO, s, reinterpret_cast<LPARAM>(&info)), 2);
    EXPECT_EQ(info.type, 0);
    EXPECT_STREQ(info.name, names[s]);
    EXPECT_EQ(info.chunks, 1u);
    EXPECT_EQ(info.flags, PLXVWSEC_COMPLETE);
  }
  // Past the last section the record is left as it is.
  info = {};
  // A value no section here has, so that a record written for a section that does not exist would
  // be noticed.
  info.chunks = 77;
  EXPECT_EQ(SendMessage(kit.view(), PLXVW_GETSECTIONINFO, 2, reinterpret_cast<LPARAM>(&info)), 2);
  EXPECT_EQ(info.chunks, 77u);
  SendMessage(kit.view(), PLXVW_CLOSEFILE, 0, 0);
  EXPECT_EQ(SendMessage(kit.view(), PLXVW_GETSECTIONINFO, 0, 0), 0);
}

TEST(ViewHost, GetSectionInfoMarksAnEmptySection) {
  ViewKit kit;
  ASSERT_EQ(kit.View(kit.Write("empty.script", "eof\n"), SCRIPT_FORMAT_ID), PLXVWR_OK);
  ReadAll(kit.view());
  PLXVWSECTIONINFO info = {};
  // An empty section still counts as one, so the answer is 1 and only the flag tells it from a
  // section with text.
  ASSERT_EQ(SendMessage(kit.view(), PLXVW_GETSECTIONINFO, 0, reinterpret_cast<LPARAM>(&info)), 1);
  EXPECT_TRUE(info.flags & PLXVWSEC_EMPTY);
}

TEST(ViewLayout, NarrowViewClampsTheSectionBar) {
  ViewKit kit;
  ASSERT_EQ(kit.View(kit.Write("two.script", "text a\npara\nsection\ntext b\npara\neof\n"), SCRIPT_FORMAT_ID), PLXVWR_OK);
  // Reads in single background steps, at most 100 of them, because the bar appears only once the
  // second section has been reported.
  for (int i = 0; i < 100 && !(kit.Flags() & PLXVWF_READCOMPLETE); ++i) SendMessage(kit.view(), PLXBK_TICK, 0, 0);
  ASSERT_TRUE(kit.Flags() & PLXVWF_SECTIONTABS);
  MoveWindow(kit.view(), 0, 0, 120, 200, TRUE);
  HWND hbar = GetWindow(kit.view(), GW_CHILD);  // the horizontal bar is the first child
  RECT r;
  GetWindowRect(hbar, &r);
  // GetWindowRect answers in screen coordinates, while the layout is worked out from the view's
  // own corner, so the point is converted first.
  POINT p = {r.left, r.top};
  ScreenToClient(kit.view(), &p);
  const int arrow = GetSystemMetrics(SM_CXHSCROLL), vbar = GetSystemMetrics(SM_CXVSCROLL);
  // The bar's width b = w - 2 x arrow - vertical bar + 3; the horizontal bar starts at b - 1.
  EXPECT_EQ(p.x, 120 - 2 * arrow - vbar + 3 - 1);
}

}  // namespace

namespace {

TEST(ViewBailOut, EachCodeHasItsStatusPair) {
  // Codes 100 and 101 get the fault caption, the others the bail-out caption. -1 and 57 stand for
  // codes outside the known ones, which still have to end in a status and not pass as success.
  const struct {
    int code;
    WORD caption, message;
  } cases[] = {
      {1, PLXVWS_BAILOUT, PLXVWE_NOMEMORY},   {2, PLXVWS_BAILOUT, PLXVWE_CORRUPTFILE},
      {3, PLXVWS_BAILOUT, PLXVWE_TEMPFULL},   {4, PLXVWS_BAILOUT, PLXVWE_FILECHANGED},
      {100, PLXVWS_FAULT, PLXVWE_CANNOTVIEW}, {101, PLXVWS_FAULT, PLXVWE_NOTVIEWED},
      {-1, PLXVWS_BAILOUT, PLXVWE_UNKNOWN},   {57, PLXVWS_BAILOUT, PLXVWE_UNKNOWN},
  };
  ViewKit kit;
  for (const auto& c : cases) {
    // The reading below the reader fails with the code in a later step, in the background
    // and again while the engine waits for the whole section.
    const std::string doc = LongDoc(8, "utbail " + std::to_string(c.code) + "\neof\n");
    std::string path = kit.Write("d" + std::to_string(c.code) + ".script", doc);
    ASSERT_EQ(kit.View(path, SCRIPT_FORMAT_ID), PLXVWR_OK);
    kit.ClearSpy();
    ReadAll(kit.view());
    EXPECT_EQ(kit.Status(), Pair(c.caption, c.message)) << c.code;
    // Comparing the whole log shows that DEINITDISPLAY is the only message the spy logs on this
    // path, with no CLOSEDISPLAY before or after it.
    EXPECT_EQ(kit.Spy(), (std::vector<std::string>{"SPYVIEW DEINITDISPLAY"})) << c.code;
    EXPECT_FALSE(kit.Flags() & (PLXVWF_FILEOPEN | PLXVWF_DISPLAY));
    ASSERT_EQ(kit.View(path, SCRIPT_FORMAT_ID), PLXVWR_OK);
    HWND display = HWND(HIWORD(SendMessage(kit.view(), PLXVW_GETHANDLES, 0, 0)));
    // The second round fails below the engine's own message, so the bail-out has to get past the
    // engine's frame and still give the same pair.
    SendMessage(display, SPY_READALL, 0, 0);
    EXPECT_EQ(kit.Status(), Pair(c.caption, c.message)) << c.code;
    EXPECT_FALSE(kit.Flags() & (PLXVWF_FILEOPEN | PLXVWF_DISPLAY));
  }
  EXPECT_EQ(VwText(PLXVWS_FAULT), "Whoops");
  // Eight codes, each failing twice, make sixteen bail-outs, and none of them may leave a reader
  // open.
  EXPECT_EQ(kit.OpenReaders(), 0);
}

}  // namespace
