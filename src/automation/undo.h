// Undo by snapshots of the automation's root container.
#pragma once
#include "core/object.h"

// Takes a snapshot of the container before an edit: 1, ANN_ERR_NO_UNDO
// without history, ANN_ERR_UNDO_DISABLED while undo is switched off, or the
// status of a failed copy. Callers go on with their edit whatever it returns.
int annAutoPushUndo(AnnObject* automation);
// Puts the newest snapshot back: 1, or ANN_ERR_NOTHING_TO_UNDO.
int annAutoUndo(AnnObject* automation);
