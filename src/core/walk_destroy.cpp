// The destroy walk: objects leave their tree and are freed with everything
// they own, each after the host has been asked.
#include "core/audio.h"
#include "core/notify.h"
#include "core/tree.h"
#include "core/update.h"
#include "core/walk.h"

namespace {
// Audio playing inside the subtree stops, and its root forgets it, while the
// object is still in the tree that plays it.
void stopAudioInSubtree(AnnObject* obj) {
    AnnObject* root = annGetRootContainer(obj);
    if (root != obj && root->type == ANN_TYPE_CONTAINER && root->playingAudio &&
        annIsInSubtree(obj, root->playingAudio))
        annStopAudio(root, 2);
}

bool subtreeHasWindow(const AnnObject* obj) {
    if (obj->window) return true;
    for (const AnnObject* c = obj->firstChild; c; c = c->nextSibling)
        if (subtreeHasWindow(c)) return true;
    return false;
}

// Destroys one object that passed the filters. 1 when done or when it stays
// because a child of it stayed; 0 when the host vetoed; else the error.
int destroyOne(AnnObject* obj, uint32_t flags, int menuItem) {
    const bool silent = flags & ANN_FLAG_SILENT;
    const bool ask = obj->window != nullptr;
    // The host may destroy the object, or its whole tree, while it is asked
    // or told: the walk ends there (-13), touching nothing more.
    const bool registered = annIsLiveObject(obj);
    const auto gone = [&] { return registered && !annIsLiveObject(obj); };
    if (ask) {
        if (annNotifyCommand(obj, ANN_EVENT_DESTROY, 0, 0) == ANN_NOTIFY_VETOED && !silent) return 0;
        if (gone()) return ANN_ERR_INVALID_PARAMETER;
    }
    // Without a window anywhere in the subtree no host can keep any of it, so
    // a leaf, or a container with all it holds, is freed below whatever
    // happens: there is no repaint to ask for and no geometry to refresh.
    const bool surelyFreed = (!obj->firstChild || obj->type == ANN_TYPE_CONTAINER) && !subtreeHasWindow(obj);
    const bool repaint = !(flags & ANN_FLAG_NOREPAINT) && !surelyFreed;
    if (repaint) annUpdateObject(obj, ANN_UPDATE_REPAINT);
    // A leaf that is neither asked nor repainted has run no host code yet:
    // it is still registered.
    const bool hostMayHaveRun = ask || repaint || obj->firstChild;
    if (obj->firstChild) {
        // A container goes with its whole subtree: every descendant, no filters.
        const uint32_t sub = obj->type == ANN_TYPE_CONTAINER
                                 ? (flags & (ANN_FLAG_NOREPAINT | ANN_FLAG_SILENT)) | ANN_FLAG_RECURSE
                                 : flags | ANN_FLAG_RECURSE;
        int rc = annDestroyObjects(obj->firstChild, sub, 1, menuItem);
        if (rc != ANN_SUCCESS) return rc;
    }
    if (hostMayHaveRun && gone()) return ANN_ERR_INVALID_PARAMETER;
    if (obj->firstChild) return ANN_SUCCESS;
    if (ask) {
        annNotifyCommand(obj, ANN_EVENT_DESTROY, 0, 1);
        if (gone()) return ANN_ERR_INVALID_PARAMETER;
    }
    stopAudioInSubtree(obj);
    if (annRemoveObjectToFree(obj, flags) != ANN_SUCCESS && gone()) return ANN_ERR_INVALID_PARAMETER;
    annFreeObject(obj);
    return ANN_SUCCESS;
}
}  // namespace

int annDestroyObjects(AnnObject* obj, uint32_t flags, int withSiblings, int menuItem) {
    if (!withSiblings && (flags & ANN_FLAG_CHILDREN)) {
        obj = obj ? obj->firstChild : nullptr;
        withSiblings = 1;
    }
    flags = annEffectiveWalkFlags(flags, menuItem);
    const uint32_t filters = flags & (ANN_FLAG_SELECTED | ANN_FLAG_NOCONTAINER | ANN_FLAG_MENU_ENABLED);
    while (obj) {
        AnnObject* next = obj->nextSibling;
        const bool nextRegistered = annIsLiveObject(next);
        int rc;
        if ((flags & ANN_FLAG_SILENT) || annPassesWalkFilters(obj, filters, menuItem, nullptr))
            rc = destroyOne(obj, flags, menuItem);
        else
            rc = (flags & ANN_FLAG_RECURSE) && obj->firstChild
                     ? annDestroyObjects(obj->firstChild, flags, 1, menuItem)
                     : ANN_SUCCESS;
        if (rc != ANN_SUCCESS) return rc;
        if (!withSiblings) break;
        // A host that destroyed the next sibling while it heard ends the walk.
        if (nextRegistered && !annIsLiveObject(next)) return ANN_ERR_INVALID_PARAMETER;
        obj = next;
    }
    return ANN_SUCCESS;
}
