// Window procedures of the classes registered at start-up; the windows that
// use them replace these bodies when they are built.
#include "ui/window_procs.h"

LRESULT CALLBACK annToolBarWndProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
    return DefWindowProcW(wnd, msg, wp, lp);
}

LRESULT CALLBACK annRtfEditFrameWndProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
    return DefWindowProcW(wnd, msg, wp, lp);
}

LRESULT CALLBACK annRtfEditParentWndProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
    return DefWindowProcW(wnd, msg, wp, lp);
}
