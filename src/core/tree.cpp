// The object tree: linking, unlinking and destruction of subtrees.
#include "core/tree.h"

#include "ui/media.h"

namespace {
uint32_t g_nextObjectId = 0;

void applyToSubtree(AnnObject* obj, HWND window, uint32_t userMode) {
    obj->window = window;
    obj->userMode = userMode;
    for (AnnObject* c = obj->firstChild; c; c = c->nextSibling) applyToSubtree(c, window, userMode);
}
}  // namespace

bool annIsInSubtree(const AnnObject* obj, const AnnObject* node) {
    for (; node; node = node->parent)
        if (node == obj) return true;
    return false;
}

void annUnlinkObject(AnnObject* obj) {
    AnnObject* parent = obj->parent;
    if (parent && parent->firstChild == obj) parent->firstChild = obj->nextSibling;
    if (obj->prevSibling) obj->prevSibling->nextSibling = obj->nextSibling;
    if (obj->nextSibling) obj->nextSibling->prevSibling = obj->prevSibling;
    obj->parent = obj->prevSibling = obj->nextSibling = nullptr;
}

int annInsertChild(AnnObject* container, AnnObject* obj, uint32_t flags) {
    if (!container || !obj || container->type != ANN_TYPE_CONTAINER || obj->parent) return ANN_ERR_INVALID_PARAMETER;
    // A container inside its own subtree would make every walk loop.
    if (annIsInSubtree(obj, container)) return ANN_ERR_INVALID_PARAMETER;
    AnnObject* last = container->firstChild;
    while (last && last->nextSibling) last = last->nextSibling;
    if (last) {
        last->nextSibling = obj;
        obj->prevSibling = last;
    } else {
        container->firstChild = obj;
    }
    obj->parent = container;
    applyToSubtree(obj, container->window, container->userMode);
    if (flags & ANN_INSERT_NEW_IDENTITY) obj->objectId = ++g_nextObjectId;
    return ANN_SUCCESS;
}

void annSetWindowTree(AnnObject* obj, HWND window) {
    obj->window = window;
    for (AnnObject* c = obj->firstChild; c; c = c->nextSibling) annSetWindowTree(c, window);
}

extern "C" int ZWANN_API Z_AnnDestroy(HANDLE object, uint32_t flags) {
    AnnObject* obj;
    if (annLockObject(object, &obj) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    // Audio playing inside the subtree stops, and its root forgets it.
    AnnObject* root = annRootOf(obj);
    if (root != obj && root->type == ANN_TYPE_CONTAINER && root->cont.playingAudio &&
        annIsInSubtree(obj, root->cont.playingAudio))
        annStopAudio(root, 2);
    if (flags & ANN_FLAG_CHILDREN) {
        while (AnnObject* c = obj->firstChild) {
            annUnlinkObject(c);
            annFreeObject(c);
        }
        return ANN_SUCCESS;
    }
    if (obj->parent) annUnlinkObject(obj);
    annFreeObject(obj);
    return ANN_SUCCESS;
}

extern "C" int ZWANN_API Z_AnnCreateContainer(HWND window, const AnnRectD* rect, uint32_t visible, HANDLE* out) {
    int rc = Z_AnnCreate(ANN_TYPE_CONTAINER, out);
    if (rc != ANN_SUCCESS) return rc;
    AnnObject* obj;
    annLockObject(*out, &obj);
    if (window) annSetWindowTree(obj, window);
    if (rect) obj->docRect = *rect;
    obj->visible = visible ? 1 : 0;
    return ANN_SUCCESS;
}

extern "C" int ZWANN_API Z_AnnCreateItem(HANDLE container, uint32_t type, uint32_t visible, HANDLE* out) {
    AnnObject* parent;
    if (!out || annLockObject(container, &parent) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    HANDLE h;
    int rc = Z_AnnCreate(type, &h);
    if (rc != ANN_SUCCESS) return rc;
    AnnObject* obj;
    annLockObject(h, &obj);
    rc = annInsertChild(parent, obj, ANN_INSERT_NEW_IDENTITY);
    if (rc != ANN_SUCCESS) {
        Z_AnnDestroy(h, 0);
        return rc;
    }
    obj->visible = visible ? 1 : 0;
    *out = h;
    return ANN_SUCCESS;
}
