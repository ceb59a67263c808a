/*
 * Placeholders: no text editor ever opens, and following a hyperlink does nothing.
 */
#include "automation/editor_entries.h"

bool annBeginTextEdit(HWND, AnnObject*) { return false; }
void annRunHyperlink(HWND, HANDLE) {}
