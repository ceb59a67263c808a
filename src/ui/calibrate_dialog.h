// The Calibrate Ruler dialog (template 26507): the real length, its unit, the
// resolution ratio, where the result goes and whether it replaces or adds to
// the existing calibration. It edits the automation's working copy
// calibrateWork and does not calibrate: the caller does, after OK.
#pragma once
#include <windows.h>

#include "core/object.h"

// The dialog procedure; the dialog's parameter is the automation record.
INT_PTR CALLBACK annCalibrateDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Runs the dialog modally over the owner for the automation (whose
// calibrateRuler names the ruler, or null): 1 OK, 2 Cancel (also after an OK
// when the automation, or what it was opened for, went away while the dialog
// ran); -13 without an automation record; -1 when the dialog cannot be made.
int annRunCalibrateDialog(HWND owner, AnnObject* automation);
