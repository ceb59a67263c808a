// The Ruler page (templates 26135, 26147), the Protractor page (26137,
// 26500) and the Encrypt page (26501, 26502).
#pragma once
#include <windows.h>
#include <stdint.h>

#include "core/object.h"

INT_PTR CALLBACK annRulerDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK annProtractorDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK annEncryptDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Puts the default abbreviation of the selected unit into the abbreviation
// edit, and enables it and its label only with Show Length checked and a
// unit that is not one of the two smart settings.
void annRulerDlgUpdateUnitAbbrev(HWND dialog);
// The enable and read-only rules of the Encrypt page (setRadios: also check
// the radio of `encryptor`).
void annEncryptDlgEnable(HWND dialog, const AnnObject* object, uint32_t encryptor, uint32_t neverEncrypted,
                         uint32_t setRadios);

// Edits whose value is shown rounded are written back only when the user
// changed them: each keeps an "edited" mark, set by its EN_CHANGE and cleared
// when the page has put in its values or applied them.
inline void annMarkEdited(HWND dialog, int id, bool on) {
    SetWindowLongPtrW(GetDlgItem(dialog, id), GWLP_USERDATA, on ? 1 : 0);
}
inline bool annIsEdited(HWND dialog, int id) { return GetWindowLongPtrW(GetDlgItem(dialog, id), GWLP_USERDATA) != 0; }
