// The multimedia kit's player and capture control, video objects' playback
// dialog and the warning shown without the kit.
#pragma once
#include <windows.h>

#include "core/object.h"

// Creates the multimedia kit's player control into the slot, trying each kit
// version newest first: the status of the last attempt (>= 0 success; the
// slot null on failure); -1 for a null slot.
int annCreateMediaPlayer(IUnknown** slot);
// The capture control of the automation's capture settings, when it has none
// yet; success sets mediaKitAvailable. Nothing without capture settings.
void annCreateMediaCapture(AnnObject* automation);

// The video case of Z_AnnSetActiveState: state 1 runs the playback dialog
// and answers 1 after it closed normally; -10 without a file, -16 without the
// kit, -8 when the file cannot be opened, -1 when the dialog or the player's
// windows cannot be set up; state 0 switches an active object off (1).
int annSetVideoActiveState(AnnObject* video, uint32_t state);

// The warning box (entries 378 and 380) shown instead of the video without
// the kit; nothing when the text is empty.
void annShowMediaNotInstalled(HWND owner, const AnnObject* automation);

INT_PTR CALLBACK annVideoPlayDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The parameter of one run of the playback dialog.
struct AnnVideoPlayParams {
    const wchar_t* mediaFile;  // not owned
    int32_t result;
    uint32_t iconPhase;
    HGLOBAL automation;
    HWND tooltip;
    AnnObject* video;
};
