// Finishing an object whose fields were filled from outside (a reader, or new
// points): what its fields imply but do not carry.
#include "core/finish.h"

#include "core/geometry.h"
#include "core/handles.h"
#include "core/library.h"
#include "core/measurement.h"
#include "core/services.h"
#include "zwkrn.h"

int annFixupLoadedObject(AnnObject* obj) {
    const int rc = annFixupLoadedParts(obj);
    if (rc == ANN_SUCCESS) annBuildRotateHandles(obj, 1);
    return rc;
}

int annFixupLoadedParts(AnnObject* obj) {
    if (!obj) return ANN_ERR_INVALID_PARAMETER;
    if (obj->type == ANN_TYPE_VIDEO && !obj->player && annLoadOle32()) {
        if (annServices().createMediaPlayer(&obj->player) < 0)
            obj->player = nullptr;
        else
            annSetMediaKitAvailable(true);
    }
    if (obj->type == ANN_TYPE_POLYRULER && !obj->measure->segmentLengths && obj->pointCount > 0 &&
        obj->pointCount <= 0x0FFFFFFF) {
        // One measurement per point; the lengths themselves are derived and
        // come with the recomputation of the tree.
        auto* m = static_cast<AnnMeasurement*>(KRN_ALLOCZ(obj->pointCount, sizeof(AnnMeasurement)));
        if (m) {
            for (uint32_t i = 0; i < obj->pointCount; ++i) annInitMeasurement(&m[i], obj);
            obj->measure->segmentLengths = m;
            obj->fromClient = obj->toClient;
            annInvertMatrix(&obj->fromClient);
        }
    }
    return ANN_SUCCESS;
}
