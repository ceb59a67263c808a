// Window procedures of the classes that start-up registers: the tool bar's
// is in ui/toolbar.cpp, the rich-text editor's in ui/rtf_*.cpp and the video
// capture window's in ui/capture_dialog.cpp.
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
