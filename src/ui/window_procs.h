// Window procedures of the classes that start-up registers. The tool bar's
// is in ui/toolbar.cpp; the others only pass messages to DefWindowProcW
// until the rich-text editor and the video capture windows are built.
#pragma once
#include <windows.h>

// "ZWANN12NTOOLBAR" and "ZWANN14NTOOLBAR2".
LRESULT CALLBACK annToolBarWndProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);
// "ZWANN14RICHMENU": the rich-text editor's frame with its menu.
LRESULT CALLBACK annRtfEditFrameWndProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);
// "ZWANN14RICHPARENT": the parent of the rich-text editor's edit control.
LRESULT CALLBACK annRtfEditParentWndProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);
// "ZWANN13MM": the video capture window.
LRESULT CALLBACK annMediaWndProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);
