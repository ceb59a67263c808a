// The Fixed page: objects attached to the image or to the window (templates
// 26505, 26506).
#pragma once
#include <windows.h>
#include <stdint.h>

#include "core/object.h"

INT_PTR CALLBACK annFixedDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// What annCountFixedProc counts over a walk.
struct AnnFixedCount {
    uint32_t fixed;
    uint32_t total;
    uint32_t state;  // 0 none fixed, 1 all fixed, 2 both seen
};
// annEnumObjects callback over objects of the fixed types (others are not
// counted): 2 ends the walk as soon as both states occur, else 1; -13 for a
// null object or record.
int annCountFixedProc(AnnObject* obj, void* count);
