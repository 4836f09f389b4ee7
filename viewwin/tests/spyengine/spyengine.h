// Messages the tests send the spy engine through the display window.
#pragma once

#define SPY_READALL 1900   // loop on PLXVW_READAHEAD until the view's input is exhausted
#define SPY_CANCOPY 1901   // report PLXVN_CANCOPYCHANGED with wParam
#define SPY_HEADER 1902    // log the header words as they are now
#define SPY_WORD 1903      // report the word "spied" with PLXVW_WORDNOTIFY
