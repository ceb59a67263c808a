// Finishing loaded objects and trees; the writers' test for something to write.
#include "files/load_fixup.h"

#include "core/geometry.h"
#include "core/handles.h"
#include "core/library.h"
#include "core/update.h"
#include "render/measure.h"
#include "ui/media.h"
#include "zwkrn.h"

int annFixupLoadedObject(AnnObject* obj) {
    if (!obj) return ANN_ERR_INVALID_PARAMETER;
    if (obj->type == ANN_TYPE_VIDEO && !obj->player && annLoadOle32()) {
        if (annCreateMediaPlayer(&obj->player) < 0)
            obj->player = nullptr;
        else
            annSetMediaKitAvailable(true);
    }
    if (obj->type == ANN_TYPE_POLYRULER && !obj->segmentLengths && obj->pointCount > 0 &&
        obj->pointCount <= 0x0FFFFFFF) {
        // One measurement per point; the lengths themselves are derived and
        // come with the recomputation of the tree.
        auto* m = static_cast<AnnMeasurement*>(KRN_ALLOCZ(obj->pointCount, sizeof(AnnMeasurement)));
        if (m) {
            for (uint32_t i = 0; i < obj->pointCount; ++i) annInitMeasurement(&m[i], obj);
            obj->segmentLengths = m;
            obj->fromClient = obj->toClient;
            annInvertMatrix(&obj->fromClient);
        }
    }
    annBuildRotateHandles(obj, 1);
    return ANN_SUCCESS;
}

int annTreeHasSavable(const AnnObject* obj, uint32_t selectedOnly, uint32_t walkSiblings) {
    for (; obj; obj = walkSiblings ? obj->nextSibling : nullptr) {
        if (obj->type != ANN_TYPE_CONTAINER && (!selectedOnly || obj->selected)) return 1;
        if (obj->firstChild && annTreeHasSavable(obj->firstChild, selectedOnly, 1)) return 1;
    }
    return 0;
}

int annFinishLoadedTree(AnnObject* root) {
    if (!root) return ANN_SUCCESS;
    if (root->type != ANN_TYPE_CONTAINER) {
        annDestroyTree(root);
        return ANN_ERR_FILE_FORMAT;
    }
    if (AnnObject* extra = root->nextSibling) {
        root->nextSibling = nullptr;
        extra->prevSibling = nullptr;
        AnnObject* last = root->firstChild;
        while (last && last->nextSibling) last = last->nextSibling;
        if (last) {
            last->nextSibling = extra;
            extra->prevSibling = last;
        } else {
            root->firstChild = extra;
        }
        for (AnnObject* o = extra; o; o = o->nextSibling) o->parent = root;
    }
    // A new tree has no window yet: recomputing is all its update needs.
    annRecalcObjects(root, 0);
    return ANN_SUCCESS;
}
