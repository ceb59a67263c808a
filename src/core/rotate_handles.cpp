// Rotate handles of objects.
#include "handles.h"

int annBuildRotateHandles(AnnObject* obj, int repaint) {
    if (!obj) return ANN_ERR_INVALID_PARAMETER;
    // The handles are placed from the object's geometry once it has one; a
    // new object starts with an empty list.
    annHandleListClear(&obj->rotateHandles);
    annHandleListInit(&obj->rotateHandles);
    return ANN_SUCCESS;
}
