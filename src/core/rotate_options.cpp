// The rotate handle options of objects.
#include "core/host_flags.h"
#include "core/fields.h"
#include "core/multiselect.h"
#include "core/rotate_handles.h"
#include "zwann/handles.h"

// The two mask bits are independent and may come together. Showing is handled first, so the new
// flag is in place when the rebuild runs.
int annApplyRotateOptions(AnnObject* obj, const AnnRotateOptions* options, uint32_t flags) {
    if (!obj || !options) return ANN_ERR_INVALID_PARAMETER;
    int rc = ANN_SUCCESS;
    if (options->mask & ANN_ROTATE_SHOW) {
        rc = annSetField(obj, ANN_TYPES_ROTATE_HANDLES, ANN_FIELD_OF(showRotateHandles), options->show,
                         ANN_FIELD_ENUM, flags, 0, ANN_MENU_NONE, nullptr, 0);
        // The frame's flag is a separate field of the container, so it is set directly, whatever
        // the setter returned.
        if (obj->type == ANN_TYPE_CONTAINER) obj->cont->multiSelShowRotate = options->show;
    }
    if (options->mask & ANN_ROTATE_REBUILD) {
        // Replaces the result of the show step, so with both bits set an error from that step is
        // not reported.
        rc = annSetField(obj, ANN_TYPES_ROTATE_HANDLES, ANN_FIELD_OF(rebuildRotateHandles), 1, ANN_FIELD_ENUM, flags,
                         0, ANN_MENU_NONE, nullptr, 0);
        if (obj->type == ANN_TYPE_CONTAINER) annMultiSelRotateHandles(obj, 1);
    }
    return rc;
}

extern "C" int ZWANN_API Z_AnnGetRotateOptions(HANDLE object, AnnRotateOptions* options, uint32_t size) {
    if (!options) return ANN_ERR_INVALID_PARAMETER;
    if (size != sizeof(AnnRotateOptions)) return ANN_ERR_STRUCT_SIZE;
    options->size = sizeof(AnnRotateOptions);
    // The caller must fill in reserved and mask beforehand, as both are read as input.
    // options->size is written before this test.
    if (options->reserved != 0) return ANN_ERR_INVALID_PARAMETER;
    AnnObject* obj;
    if (annLockObject(object, &obj) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    // show is written only on request; without the bit it keeps the caller's value.
    if (options->mask & ANN_ROTATE_SHOW) options->show = obj->showRotateHandles;
    return ANN_SUCCESS;
}

extern "C" int ZWANN_API Z_AnnSetRotateOptions(HANDLE object, const AnnRotateOptions* options, uint32_t flags) {
    flags = annHostFlags(flags);
    if (!options) return ANN_ERR_INVALID_PARAMETER;
    // Here the size comes from the record itself, not from a parameter as in the getter.
    if (options->size != sizeof(AnnRotateOptions)) return ANN_ERR_STRUCT_SIZE;
    if (options->reserved != 0) return ANN_ERR_INVALID_PARAMETER;
    AnnObject* obj;
    if (annLockObject(object, &obj) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    return annApplyRotateOptions(obj, options, flags);
}
