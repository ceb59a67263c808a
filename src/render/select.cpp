// Z_AnnSelectPoint and Z_AnnSelectRect.
#include "render/select.h"

#include "core/fields.h"
#include "core/multiselect.h"
#include "core/tree.h"
#include "render/hittest.h"
#include "zwann/hittest.h"
#include "zwann/properties.h"

namespace {

// Selects by point or by rectangle. The rectangle path tests the root, then walks its descendants
// depth first, while one shared flag records whether the selection frame needs rebuilding. An
// object outside the rectangle counts as success and keeps its present selection state.
int selectOne(AnnObject* obj, const RECT* rect, uint32_t* found) {
    if (!annIsInSelectRect(obj, rect)) return ANN_SUCCESS;
    const int rc = annSetField(obj, ANN_TYPES_ALL, ANN_FIELD_OF(selected), 1, ANN_FIELD_FLAG, 0, 0, ANN_MENU_NONE,
                               nullptr, 0);
    if (rc != ANN_SUCCESS) return rc;
    // Read back from the object, since success alone does not show that it is selected. The flag
    // is only raised here, so earlier finds survive.
    if (found && obj->selected) *found = 1;
    return ANN_SUCCESS;
}

}  // namespace

bool annIsInSelectRect(const AnnObject* obj, const RECT* rect) {
    if (!obj || !rect) return false;
    const RECT& r = obj->clientShapeHandlesRect;
    // Containment, not overlap: left and top must lie before the far edges, right and bottom may
    // touch them. For a rect from 0 to 10, a span of 5 to 10 passes and 10 to 10 fails. A rect
    // with swapped edges matches nothing.
    return rect->left <= r.left && r.left < rect->right && rect->left <= r.right && r.right <= rect->right &&
           rect->top <= r.top && r.top < rect->bottom && rect->top <= r.bottom && r.bottom <= rect->bottom;
}

int annSelectInRect(AnnObject* first, const RECT* rect, int siblings, uint32_t* found) {
    if (!rect) return ANN_ERR_INVALID_PARAMETER;
    for (AnnObject* obj = first; obj; obj = siblings ? obj->nextSibling : nullptr) {
        int rc = selectOne(obj, rect, found);
        if (rc != ANN_SUCCESS) return rc;
        // Children are tested even when their parent lies outside; the siblings argument limits
        // only the top level.
        if (obj->firstChild) {
            rc = annSelectInRect(obj->firstChild, rect, 1, found);
            if (rc != ANN_SUCCESS) return rc;
        }
    }
    return ANN_SUCCESS;
}

extern "C" int ZWANN_API Z_AnnSelectPoint(HANDLE hContainer, POINT* point) {
    uint32_t code = ANN_HIT_NONE;
    HANDLE hit = nullptr;
    const int rc = Z_AnnHitTest(hContainer, point, &code, &hit, nullptr, sizeof(AnnHitTestInfo));
    if (rc != ANN_SUCCESS) return rc;
    if (!hit) return ANN_SUCCESS;
    // A hit container (the root or the frame's owner) is not selected.
    return Z_AnnSetSelected(hit, 1, ANN_FLAG_NOCONTAINER);
}

extern "C" int ZWANN_API Z_AnnSelectRect(HANDLE hObject, const RECT* rect) {
    AnnObject* obj;
    if (annLockObject(hObject, &obj) != ANN_SUCCESS || !rect) return ANN_ERR_INVALID_PARAMETER;
    // Whichever object the handle names, the whole tree is searched from its root.
    AnnObject* root = annGetRootContainer(obj);
    uint32_t found = 0;
    int rc = selectOne(root, rect, &found);
    if (rc == ANN_SUCCESS && root->firstChild) rc = annSelectInRect(root->firstChild, rect, 1, &found);
    // The frame around the selection follows what was selected, also when
    // a later object ended the walk.
    if (found) annMultiSelUpdate(root, ANN_MULTISEL_REBUILD | ANN_MULTISEL_REPAINT);
    return rc;
}
