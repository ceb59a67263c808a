#include "automation/undo.h"

#include "zwann/types.h"

int annAutoPushUndo(AnnObject*) { return ANN_ERR_NO_UNDO; }
int annAutoUndo(AnnObject*) { return ANN_ERR_NOTHING_TO_UNDO; }
