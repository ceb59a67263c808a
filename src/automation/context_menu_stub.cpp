/*
 * Answers 0 for each press, so the host handles it.
 */
#include "automation/context_menu.h"

int annAutoShowContextMenu(HWND, AnnObject*, int, int) { return 0; }
