// Finishing loaded trees; the writers' test for something to write.
#include "files/load_fixup.h"

#include <cmath>

#include "core/bounds.h"
#include "core/geometry.h"
#include "core/handles.h"
#include "core/library.h"
#include "core/rect.h"
#include "core/selection.h"
#include "core/update.h"
#include "zwkrn.h"

int annTreeHasSavable(const AnnObject* obj, uint32_t selectedOnly, uint32_t walkSiblings) {
    for (; obj; obj = walkSiblings ? obj->nextSibling : nullptr) {
        if (obj->type != ANN_TYPE_CONTAINER && (!selectedOnly || obj->selected)) return 1;
        if (obj->firstChild && annTreeHasSavable(obj->firstChild, selectedOnly, 1)) return 1;
    }
    return 0;
}

namespace {
// Appends the chain after the container's last child.
void adoptChain(AnnObject* container, AnnObject* chain) {
    chain->prevSibling = nullptr;
    AnnObject* last = container->firstChild;
    while (last && last->nextSibling) last = last->nextSibling;
    if (last) {
        last->nextSibling = chain;
        chain->prevSibling = last;
    } else {
        container->firstChild = chain;
    }
    for (AnnObject* o = chain; o; o = o->nextSibling) o->parent = container;
    annSelectionChanged();
}
}  // namespace

int annFinishLoadedTree(AnnObject** tree) {
    if (!tree) return ANN_ERR_INVALID_PARAMETER;
    AnnObject* first = *tree;
    if (!first) return ANN_SUCCESS;
    if (AnnObject* more = first->nextSibling) {
        if (first->type == ANN_TYPE_CONTAINER) {
            first->nextSibling = nullptr;
            adoptChain(first, more);
        } else {
            // A page of several objects led by one that holds none: a new
            // visible root holds them all, in page order. Its rectangle starts
            // at the origin, so that every object keeps its place, and reaches
            // to the farthest object, so that none is clipped away.
            AnnObject* root;
            int rc = annAllocObject(ANN_TYPE_CONTAINER, &root);
            if (rc != ANN_SUCCESS) {
                annDestroyTree(first);
                *tree = nullptr;
                return rc;
            }
            AnnRectD extent = {0, 0, 0, 0};
            for (AnnObject* o = first; o; o = o->nextSibling) {
                annRecalcObjects(o, 0);
                AnnRectD r;
                annCalcObjectRect(o, &r);
                if (std::isfinite(r.right) && r.right > extent.right) extent.right = r.right;
                if (std::isfinite(r.bottom) && r.bottom > extent.bottom) extent.bottom = r.bottom;
            }
            annSetObjectRect(root, &extent);
            root->visible = 1;
            root->grouping = 0;
            adoptChain(root, first);
            first = root;
        }
    }
    // A new tree has no window yet: recomputing is all its update needs.
    annRecalcObjects(first, 0);
    *tree = first;
    return ANN_SUCCESS;
}
