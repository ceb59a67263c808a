// The Name page: the name label of objects and of the defaults (templates
// 26138, 26143).
#pragma once
#include <windows.h>

#include "core/object.h"

INT_PTR CALLBACK annNameDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The font dialog for a name font, starting from the record and the page's
// working fore colour: 1 and the record updated (its colour the chosen one),
// 0 when cancelled or for a null automation or record.
int annChooseNameFont(HWND owner, AnnObject* automation, AnnFont* font);
// Hook of that dialog: hides the script controls and adds the initial colour
// as "Custom Color" when the colour list lacks it. Always 0.
UINT_PTR CALLBACK annFontHookProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Gives the sample a font made from the record (create nonzero) and deletes
// the sample's previous font unless keepOld is nonzero; only a font the page
// made is ever deleted. A null record does nothing.
void annSetNameSampleFont(HWND dialog, const AnnFont* font, int keepOld, int create);
