// Undo by snapshots of the automation's root container.
#pragma once
#include "core/object.h"

// Takes a snapshot of the container before an edit: 1, ANN_ERR_NO_UNDO
// without history, ANN_ERR_UNDO_DISABLED while undo is switched off, or the
// status of a failed copy. Callers go on with their edit whatever it returns;
// a failed copy is posted to the container's window as ANN_NOTIFY_UNDO_LOST.
int annAutoPushUndo(AnnObject* automation);
// Puts the newest snapshot back: 1, or ANN_ERR_NOTHING_TO_UNDO. While an
// object is being drawn or dragged, or when the host vetoes the undo, it
// returns 1 and nothing changes.
int annAutoUndo(AnnObject* automation);
// Tells the host, before an undo changes anything, which objects it takes
// away (ANN_NOTIFY_REMOVED), brings back (ANN_NOTIFY_INSERTED, with the
// handle the object keeps afterwards) and changes (ANN_NOTIFY_OBJECT_CHANGED).
// Objects are matched by objectId over both whole trees, so that each object
// of a group is reported once. 1, or -13 when either record is null.
int annUndoNotifyDiff(AnnObject* live, AnnObject* snapshot);
// 1 when the two objects differ in a field that undo reports, else 0.
int annCompareObjects(const AnnObject* a, const AnnObject* b);

// Context of annMatchObjectIdProc.
struct AnnObjectIdMatch {
    uint32_t objectId;
    AnnObject* found;
};
// annEnumObjects callback: stores the object whose objectId is sought and
// ends the walk (0); 1 otherwise.
int annMatchObjectIdProc(AnnObject* obj, void* context);

// Drops the whole history without a notification; the depth becomes 0.
void annClearUndo(AnnObject* automation);

// Hands the newest snapshot back without restoring it (the edit it was taken
// for changed nothing); nothing without history.
void annAutoDropUndo(AnnObject* automation);
