// The in-place text editor and the hyperlinks, as the mouse handlers start them.
#pragma once
#include <windows.h>

#include "core/object.h"

// Opens the in-place editor over the automation's current object.
bool annBeginTextEdit(HWND window, AnnObject* automation);
// Follows the object's hyperlink from the automation's window.
void annRunHyperlink(HWND window, HANDLE object);
