// Window procedures of the classes registered at start-up; the windows that
// use them replace these bodies when they are built. The tool bar's is in
// ui/toolbar.cpp, the rich-text editor's in ui/rtf_*.cpp.
#include "ui/window_procs.h"

LRESULT CALLBACK annMediaWndProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
    return DefWindowProcW(wnd, msg, wp, lp);
}
