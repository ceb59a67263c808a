// The colour commands and the filter list of the file dialogs.
#pragma once
#include <windows.h>
#include <commdlg.h>

#include "core/object.h"

// A "|"-separated filter ("All Files (*.*)|*.*|") as the double-terminated
// list of OPENFILENAME (Z_KrnFree); the list ends at the first empty piece.
// Null without memory or text.
wchar_t* annFilterToOfnList(const wchar_t* filter);
// The system colour dialog with the automation's shared custom colours:
// 1 and the colour stored, or 0 (cancelled) and the colour unchanged.
int annChooseColorTo(HWND owner, AnnObject* automation, COLORREF* color);
// The chosen colour, or the initial one when cancelled.
COLORREF annChooseColor(HWND owner, AnnObject* automation, COLORREF initial);
// Fore (0) or back (1) colour of the current object: 0 cancelled, 1 written.
int annChooseColorCmd(HWND owner, AnnObject* automation, int selector);

// 1 for a rich-text object, or a container with a selected rich-text object
// at any depth; 0 otherwise (also for a bad handle).
int annContainsRichText(HANDLE object);
// The font command: the system font dialog from the current object's font;
// face null writes the face as the font name, else into that string (the
// button face of new buttons). 0 when cancelled, 1 when written.
int annChooseFontCmd(HWND owner, AnnObject* automation, wchar_t** face);
UINT_PTR CALLBACK annChooseFontInitHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The font dialog; the system's is the default, tests may put their own.
using AnnChooseFontFn = BOOL(WINAPI*)(CHOOSEFONTW*);
void annSetChooseFontDialog(AnnChooseFontFn fn);
// Runs the font dialog in place now (the system's unless a test put its own).
BOOL annRunChooseFont(CHOOSEFONTW* cf);
