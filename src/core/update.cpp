// Derived coordinates of objects and the repaint around every change.
#include "core/update.h"

void annRecalcObjects(AnnObject* obj, int allSiblings) {}

int annUpdateObject(AnnObject* obj, int mode) {
    return obj ? ANN_SUCCESS : ANN_ERR_INVALID_PARAMETER;
}
