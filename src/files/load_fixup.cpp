// Finishing loaded trees; the writers' test for something to write.
#include "files/load_fixup.h"

#include "core/update.h"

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
