// The automation's subclass of its container's window: attaching and
// detaching, the window procedure that hands the window's messages to the
// editor, and the look-up of the automation a window carries.
#pragma once
#include <windows.h>

#include "core/object.h"

// Attaches the automation to its container's window (attach 1) or gives the
// window its procedure back (attach 0); any other value gives -13.
// Attaching: 1 when already attached; -13 without a bound container, without
// a window, when the window's procedure cannot be read or when another live
// automation is attached to the window. Detaching: 1 when not attached; -13
// while another subclass lies over ours (outside Windows 9x), the automation
// staying attached.
int annAutoAttachWindow(AnnObject* automation, uint32_t attach);
// The automation is being freed: an attached automation gives its window
// back where its procedure is still on top; under another subclass the window
// keeps reaching the host's procedure through ours. The window property goes.
void annAutoReleaseWindow(AnnObject* automation);
// The subclass procedure of an attached window.
LRESULT CALLBACK annAutoWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The automation attached to the window: the one its property names, when
// that handle is a live automation, attached, whose subclassed window is this
// one. Null otherwise.
AnnObject* annAutoFromWindow(HWND window);
// The automation the window's property names, attached or not, when it is a
// live automation whose container shows in this window. Null otherwise.
AnnObject* annAutoPropertyOf(HWND window);

// MM_MCINOTIFY at an attached window (device id in lParam): when the device
// is the bound root container's and its play ended (successfully or not),
// the playing audio object is switched off and the device closed. True when
// the container is good (the message then goes on to the host), false when
// there is none.
bool annAutoOnMciNotify(AnnObject* automation, WPARAM flags, LPARAM deviceId);
