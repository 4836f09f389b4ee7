// Scrolling and the keyboard: the scroll bars' ranges and positions, moving the top line by
// lines and pages, the caret, and keys that move the view.
#pragma once

#include <windows.h>

#include "docview.h"

struct DocView;

void WPSETVRANGE(DocView* v);
void WPSETVPOS(DocView* v);
void WPSETHRANGE(DocView* v);
void WPSETHPOS(DocView* v);
int WPLINEDISTANCE(const WPPOS& from, const WPPOS& to, int* dist, DocView* v);
void WPSCROLLUP(DocView* v, int n);
void WPSCROLLDOWN(DocView* v, int n);
void WPPAGEUP(DocView* v);
void WPPAGEDOWN(DocView* v);
void WPVTHUMB(DocView* v, int pos);
void WPHSCROLL(DocView* v, int code, int pos);
void WPPLACECARET(DocView* v);
void WPSHOWPOS(DocView* v, const WPPOS& p);
void WPKEYDOWN(DocView* v, WPARAM key);
// The scroll bar's positions for the virtual range 0 to 20 x chunks - 1, exact at any size.
int WPVBARMAX(DocView* v);
