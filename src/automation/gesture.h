// The gesture an automation's editor has in progress, from the press to the
// release: the press begins one through here, and the design-mode mouse
// handlers ask after each notification whether what they work on still
// lives; a gesture whose window, automation, root or object went away ends
// at once and touches nothing of theirs afterwards.
#pragma once
#include <windows.h>

#include "core/object.h"

// Notes the window and root a press begins on.
void annGestureBegin(HWND window, AnnObject* automation, AnnObject* root);
// True while the automation is live, attached to the window and bound to the
// same live root; with an object handle, that object too is still live.
bool annGestureLives(HWND window, AnnObject* automation, AnnObject* root, HANDLE object = nullptr);
// Ends the gesture in the window without a word to the host: the mouse
// capture and the cursor clip let go and XOR feedback repainted away; of an
// automation that still lives, the undo entry of the press handed back when
// the tree came out as it was, the object being dragged out of its define
// mode, nothing current. The automation, its root and the object may all be
// gone already.
void annGestureAbort(HWND window, AnnObject* automation);
// A select-tool press remembers the undo snapshot it took; its release hands
// the snapshot back when the tree came out as it was.
void annGestureNotePressSnapshot(AnnObject* automation);
void annGestureSettlePressSnapshot(AnnObject* automation);

// What a modal loop (a dialog, a chooser, a menu) run for an automation was
// opened for: the owner window, the root the automation is bound to and the
// object it edits, noted as the loop opens. While it is the outermost loop
// open on the automation, the dialog procedures ask annModalOpenLives before
// they read the automation; after the loop returns, lives() says whether
// anything may be written. The automation may be null: then only the window
// is asked after.
class AnnModalLoop {
public:
    AnnModalLoop(HWND window, AnnObject* automation);
    ~AnnModalLoop();
    AnnModalLoop(const AnnModalLoop&) = delete;
    AnnModalLoop& operator=(const AnnModalLoop&) = delete;
    bool lives() const;

private:
    AnnModalScope scope_;
    bool outermost_ = false;
};
// True while the window (when one was noted) is a window, the automation is
// live and bound to the same live root, still attached to the window when it
// was, and the object (when one was noted) still live.
bool annModalLives(const AnnModalScope& scope);
// For a dialog procedure while a loop runs: the automation is a live
// automation and what the outermost loop open on it was opened for still
// lives.
bool annModalOpenLives(const AnnObject* automation);
