// filterhub's internals: its one module-wide state (the reader directory and the cached id
// list), reader loading, and the list routines reader access uses.
#pragma once

#include <string>
#include <vector>

#include <filterblock.h>
#include <windows.h>

namespace filterhub {

// What filterhub keeps for the whole system.
struct HubState {
  bool initialised = false;          // set once _LVIDINIT has succeeded
  HLOCAL chainFile = 0;              // the one given to _LVIDINIT
  std::vector<PLXIDREC> idList;      // the cached id list; empty: every id "not found"
  std::string readerDirOverride;     // set by PlxLvSetReaderDir
};
HubState& Hub();

// The directory readers are loaded from, with its trailing separator.
std::string ReaderDirectory();

// A reader library loaded from the reader directory with its VWGETRTNS bound.
struct LoadedReader {
  HINSTANCE module = 0;
  VWGETRTNSPROC getRtns = nullptr;
};
// False when the file is missing, will not load or lacks ordinal 80 (nothing stays loaded).
bool LoadReader(LPCSTR readerName, LoadedReader* out);

// The reader file names a list record can hold.
bool ReaderNameFits(LPCSTR name);

// The cached record of id: true and a copy, else false (rec->id is then 0).
bool FAFINDID(int16_t id, PLXIDREC* rec);
// True and the serving reader's file name (PLXFILTERNAMESIZE bytes; name may be null).
bool FAGETREADERNAME(int16_t id, LPSTR name);
// Loads the cache from the id-list chain; a chain whose header does not fit its blocks gives an
// empty cache and false.
bool FACACHEIDLIST(HLOCAL idChain);
// Rebuilds both lists from the format table and the reader files. The dialog's progress control
// (dialog may be 0) shows each name in turn. Also leaves the rebuilt id list in the cache.
void FAREBUILDLISTS(HLOCAL idChain, HLOCAL filterChain, HWND dialog, int controlId);
// Every record of the filter list, as stored; false when the chain does not hold what its
// header says.
bool FAREADFILTERLIST(HLOCAL filterChain, std::vector<PLXFILTERREC>* out);
// Centres a dialog on the screen.
void FACENTREDIALOG(HWND dlg);
// Rebuilds both lists under the rebuild dialog "PlxFaIdRebuildDlg"; without the dialog, directly.
void FARUNREBUILDDIALOG(HLOCAL idChain, HLOCAL filterChain);

}  // namespace filterhub

PLXAPI BOOL PLXFAIDREBUILDDLGPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
