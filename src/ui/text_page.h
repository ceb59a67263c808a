// The Text page: text, alignment, rotation, fixed pointer, expand tokens
// and, with ANN_OPT_TEXT_OPTIONS, show text, show border and text colour
// (templates 26132, 26149; 29001, 29002 with the options).
#pragma once
#include <windows.h>
#include <stdint.h>

#include "core/object.h"

// What the selection holds of the text-bearing types and the states of the
// four flags (0 cleared, 1 checked, 2 mixed).
struct AnnTextPageSummary {
    uint32_t pushpin, stamp, note, text, textPointer, richText;
    uint32_t fixedPointer, expandTokens, showText, showBorder;
    COLORREF textColor;
};

INT_PTR CALLBACK annTextDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK annTextEditSubclassProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam);
// Fills the summary for the automation's selection and sets the page's
// control states.
void annTextDlgUpdateControls(HWND dialog, AnnObject* automation, AnnTextPageSummary* summary);
// Nonzero when the entry's label text for the automation is not empty.
int annHasAutoText(const AnnObject* automation, int entry);
// Nonzero when the object's text differs from the given one.
int annTextDiffers(HANDLE object, const wchar_t* text);
// The template of the Text command for the current option word.
UINT annTextDialogTemplate(bool page);
// The Text command (113): its dialog, modal over the window.
void annTextCommand(HWND window, AnnObject* automation, UINT command);
