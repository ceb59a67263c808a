// The automation's clipboard and structure commands: cut, copy, paste,
// delete, and adding or removing a node of a poly shape.
#include <cmath>
#include <cstring>

#include "zwann/types.h"
#include "automation/commands.h"
#include "automation/define.h"
#include "automation/undo.h"
#include "core/bounds.h"
#include "core/convert.h"
#include "core/features.h"
#include "core/fields.h"
#include "core/group.h"
#include "core/handles.h"
#include "core/geometry.h"
#include "core/library.h"
#include "core/multiselect.h"
#include "core/notify.h"
#include "core/properties.h"
#include "core/selection.h"
#include "core/tree.h"
#include "core/update.h"
#include "core/walk.h"
#include "files/clipboard.h"
#include "files/save_load.h"
#include "render/handle_find.h"
#include "render/hittest.h"
#include "zwann/values/files.h"
#include "zwann/values/text.h"
#include "zwkrn.h"

namespace {

// Rounds to the nearest integer with halves going away from zero. The cast truncates toward zero,
// so the half is added with the value's own sign: 2.5 becomes 3, -2.5 becomes -3 and -0.4 becomes
// 0.
int roundHalfAway(double v) { return int(v < 0 ? v - 0.5 : v + 0.5); }

// True when the caller asks for the selection, or when currentObject is the automation's own
// handle. The commands then work on the container with the selected-only flag instead of on a
// single object.
bool isSelectionMode(AnnObject* automation, int selection) {
    return selection || automation->autoData->currentObject == annObjectHandle(automation);
}

// The object the command works on in object mode: currentObject, or null.
AnnObject* currentRecord(AnnObject* automation) {
    AnnObject* obj = nullptr;
    if (annLockObject(automation->autoData->currentObject, &obj) != ANN_SUCCESS) return nullptr;
    return obj;
}

// Selection mode needs a selected object offered the item; a running
// definition ends first.
bool selectionOffers(AnnObject* automation, AnnObject* container, int item) {
    if (annSelectedCount(container) == 0 || !annAnySelectedWithItem(automation, container, ANN_TYPES_ALL, item, 0))
        return false;
    // From here the selection qualifies. Ending the definition can reach the host, so callers test
    // stillBound again whatever the result.
    AnnAutomationData* a = automation->autoData;
    if (a->autoFlags & ANN_AUTO_DEFINING) {
        // The operation ends where the menu was opened; with it go the mouse
        // capture, the cursor clip and the defining flag.
        if (AnnObject* current = currentRecord(automation)) annDefineEnd(current, &a->menuPoint);
        ReleaseCapture();
        ClipCursor(nullptr);
        a->autoFlags &= ~uint32_t(ANN_AUTO_DEFINING);
    }
    return true;
}

// The host may change the tree, or destroy the automation, while it hears of
// a command: true while the automation lives and is still bound to the
// container the command works on. Once it is not, the command stops.
bool stillBound(AnnObject* automation, const AnnObject* container) {
    // The order matters: annAutoContainer reads the automation's fields, so liveness is asked
    // first. The container pointer is only compared, never followed, so it may already be stale
    // when it is passed in.
    return annIsLiveObject(automation) && annAutoContainer(automation) == container;
}

// Destroy flags that never reach a root container: a tree's root belongs to
// the host, so on a root only its children are walked.
uint32_t destroyFlags(const AnnObject* target, uint32_t flags) {
    return target->parent ? flags : flags | ANN_FLAG_CHILDREN;
}

// The XML annotation data of the target on the opened and emptied
// clipboard: true when they are there.
bool putXml(AnnObject* target, uint32_t selectedOnly, int menuItem) {
    if (!OpenClipboard(target->window)) return false;
    // Emptying makes the target's window the clipboard's owner, which setting data needs. It also
    // means that a save that fails afterwards leaves the clipboard empty, not with its former
    // contents.
    EmptyClipboard();
    HGLOBAL block = nullptr;
    uint32_t size = 0;
    bool ok = annSaveMemoryCore(annObjectHandle(target), ANN_FMT_XML, selectedOnly, &block, &size, 1, menuItem,
                                nullptr) == ANN_SUCCESS &&
              block;
    // Once the clipboard accepts the block the system owns it, and it must not be freed here. If
    // it is refused, or the save failed after handing out a block, it is still ours and is freed.
    if (ok && !Z_KrnSetClipboardData(annClipboardFormat(ANN_CF_XML), block)) {
        GlobalFree(block);
        ok = false;
    } else if (!ok && block) {
        GlobalFree(block);
    }
    CloseClipboard();
    return ok;
}

}  // namespace

AnnObject* annAutoContainer(AnnObject* automation) {
    // A null, an object of another type, missing data and a container handle that no longer locks
    // all give null. A caller that got a container may therefore read autoData without testing it
    // again.
    if (!automation || automation->type != ANN_TYPE_AUTOMATION || !automation->autoData) return nullptr;
    AnnObject* container = nullptr;
    if (annLockObject(automation->autoData->container, &container) != ANN_SUCCESS) return nullptr;
    return container;
}

void annAutoNotifyContainerChanged(HWND window, AnnObject* automation) {
    // The message carries the container's handle, not its pointer. autoData is read unchecked, so
    // callers confirm stillBound first.
    annSendNotify(window, ANN_NOTIFY_CONTAINER_CHANGED, LPARAM(automation->autoData->container));
}

// Announces the cut, which the host may veto, takes the undo step, puts XML and then a picture on
// the clipboard, and destroys the objects only when both succeeded. Calls through which the host
// can act are followed by stillBound, because container and the automation itself may be gone
// after them.
void annAutoCut(HWND window, AnnObject* automation, int selection) {
    AnnObject* container = annAutoContainer(automation);
    if (!container) return;
    if (annNotifyCommand(automation, ANN_EVENT_CUT, 0, 0) == ANN_NOTIFY_VETOED) return;
    if (!stillBound(automation, container)) return;
    // The mode is settled before selectionOffers, which can end a running definition, so the rest
    // of the cut does not depend on what that does to currentObject.
    const bool selMode = isSelectionMode(automation, selection);
    if (selection && !selectionOffers(automation, container, ANN_MENU_CUT)) {
        // The host has already heard the opening event (last argument 0), so it gets the closing
        // one (1) even when the selection offers nothing to cut. A vetoed cut gets no closing
        // event.
        if (stillBound(automation, container)) annNotifyCommand(automation, ANN_EVENT_CUT, 0, 1);
        return;
    }
    if (!stillBound(automation, container)) return;
    annAutoPushUndo(automation);
    if (!stillBound(automation, container)) return;
    // The object is looked up only after the last check, since a pointer taken before the
    // notifications or the undo step could be stale by now.
    AnnObject* target = selMode ? container : currentRecord(automation);
    if (target) {
        const uint32_t selectedOnly = selMode ? 1 : 0;
        // The objects go only once both the data and the picture are on the
        // clipboard, so that a failed cut loses nothing.
        const bool data = putXml(target, selectedOnly, ANN_MENU_CUT);
        // Without the XML no picture is tried: the && stops at data, and the objects stay where
        // they are.
        const bool picture = data && annCopyToClipboardCore(annObjectHandle(target), ANN_FMT_WMF, selectedOnly, 0,
                                                            1, ANN_MENU_CUT) == ANN_SUCCESS;
        if (data && picture) {
            // In selection mode the target is the whole container, so ANN_FLAG_SELECTED is what
            // limits the destruction to the selected objects.
            uint32_t flags = ANN_FLAG_RECURSE | ANN_FLAG_MENU_ENABLED | (selMode ? ANN_FLAG_SELECTED : 0);
            annDestroyObjects(target, destroyFlags(target, flags), 0, ANN_MENU_CUT);
        }
    }
    if (!stillBound(automation, container)) return;
    annRemoveEmptyContainers(container);
    if (!stillBound(automation, container)) return;
    annAutoNotifyContainerChanged(window, automation);
    if (!stillBound(automation, container)) return;
    annNotifyCommand(automation, ANN_EVENT_CUT, 0, 1);
    // Only the automation is needed for this last notice, so its being alive is enough even if it
    // was bound to another container meanwhile.
    if (annIsLiveObject(automation)) annNotifyChanged(automation);
}

// Copying leaves the tree as it is, so there is no undo step and no change notice.
void annAutoCopy(AnnObject* automation, int selection) {
    AnnObject* container = annAutoContainer(automation);
    if (!container) return;
    const bool selMode = isSelectionMode(automation, selection);
    // The same two tests as in selectionOffers, made directly: going through that function would
    // end a running definition, which a copy leaves alone.
    if (selection && (annSelectedCount(container) == 0 ||
                      !annAnySelectedWithItem(automation, container, ANN_TYPES_ALL, ANN_MENU_COPY, 0)))
        return;
    AnnObject* target = selMode ? container : currentRecord(automation);
    if (!target) return;
    const uint32_t selectedOnly = selMode ? 1 : 0;
    annCopyToClipboardCore(annObjectHandle(target), ANN_FMT_XML, selectedOnly, 1, 1, ANN_MENU_COPY);
}

// Loads the first annotation format found on the clipboard as a separate tree, prepares that tree,
// moves its objects into the container and makes them the selection. Until the insertion the
// loaded tree belongs to this function, so each early exit after loading goes through dropLoaded.
void annAutoPaste(HWND window, AnnObject* automation) {
    AnnObject* container = annAutoContainer(automation);
    if (!container) return;
    if (annNotifyCommand(automation, ANN_EVENT_PASTE, 0, 0) == ANN_NOTIFY_VETOED) return;
    if (!stillBound(automation, container)) return;
    annAutoPushUndo(automation);
    if (!stillBound(automation, container)) return;
    HANDLE tree = nullptr;
    // Stands when the clipboard cannot be opened or holds none of the formats, and leads to the
    // branch that inserts nothing.
    int rc = ANN_ERR_NOT_FOUND;
    if (OpenClipboard(window)) {
        // The order of the formats is their priority. The break at the end of the body means the
        // first available format decides: if its data fails to load, no later one is tried.
        for (int i = 0; i < ANN_CF_COUNT; ++i) {
            const UINT format = annClipboardFormat(i);
            if (!format || !IsClipboardFormatAvailable(format)) continue;
            // The handle stays the clipboard's property: it is locked and unlocked here but never
            // freed, and is used only while the clipboard is open.
            HANDLE data = GetClipboardData(format);
            const SIZE_T size = data ? GlobalSize(data) : 0;
            const void* bytes = data ? GlobalLock(data) : nullptr;
            if (bytes) {
                // The block's bytes, read by the loaders within their count as
                // any file's bytes are.
                rc = annLoadMemoryCore(bytes, uint32_t(size > 0x7FFFFFFF ? 0x7FFFFFFF : size), &tree, 0, 0, 0,
                                       nullptr);
                GlobalUnlock(data);
            }
            break;
        }
        // The clipboard is released before the tree is touched, so it is not held while the host
        // answers notifications.
        CloseClipboard();
    }
    AnnObject* root = nullptr;
    // A loaded tree the host left out of the tree (it went away while the
    // host heard) goes here.
    auto dropLoaded = [&] {
        // A root with a parent has been taken into a tree, which now owns it. Only a root that
        // still lives and stands alone is destroyed.
        if (tree && annLockObject(tree, &root) == ANN_SUCCESS && !root->parent) annDestroyTree(root);
    };
    if (rc == ANN_SUCCESS && tree && annLockObject(tree, &root) == ANN_SUCCESS) {
        // The loaded objects are given this window throughout their tree before they join the
        // container.
        annSetField(root, ANN_TYPES_ALL, ANN_FIELD_OF(window), uintptr_t(window), ANN_FIELD_HANDLE,
                    ANN_FLAG_RECURSE, 0, ANN_MENU_NONE, nullptr, 0);
        // The old selection is cleared first, so that only the pasted objects are selected at the
        // end.
        if (stillBound(automation, container)) annSetSelected(container, 0, ANN_FLAG_SELECTED | ANN_FLAG_RECURSE);
        // The root is locked again by its handle because the calls above may have let the host
        // destroy it. The pointer is used further only after that succeeds.
        if (!stillBound(automation, container) || annLockObject(tree, &root) != ANN_SUCCESS) return dropLoaded();
        AnnEncryptOptions options = {};
        options.size = sizeof options;
        options.mask = 16;
        options.bitmap = automation->encryptBitmap;
        annSetEncryptOptions(root, &options, ANN_FLAG_RECURSE);
        if (!stillBound(automation, container) || annLockObject(tree, &root) != ANN_SUCCESS) return dropLoaded();
        AnnObject* before = annGetLastChild(container);
        // The former last child is remembered by handle, as its pointer may not survive the
        // insertion. An empty container gives null, and the selection loop then starts at the
        // first child.
        const HANDLE last = before ? annObjectHandle(before) : nullptr;
        annInsertObject(container, root, ANN_FLAG_NEW_IDS | ANN_FLAG_KEEP_MATRIX | ANN_FLAG_NOCONTAINER,
                        ANN_MENU_NONE, nullptr);
        if (!stillBound(automation, container) || (last && annLockObject(last, &before) != ANN_SUCCESS))
            return dropLoaded();
        // The pasted objects, now the front-most children, are the selection.
        for (AnnObject* o = before ? before->nextSibling : container->firstChild; o; o = o->nextSibling) {
            const HANDLE h = annObjectHandle(o);
            annSetSelected(o, 1, ANN_FLAG_NOCONTAINER | ANN_FLAG_RECURSE);
            // The loop's step reads o->nextSibling, so o must be proved alive after the selection
            // call, which the host may have answered by destroying it.
            if (!stillBound(automation, container) || annLockObject(h, &o) != ANN_SUCCESS) return dropLoaded();
        }
        // The emptied root normally goes with the move; one a host kept goes here.
        if (annIsSameLiveObject(tree, root) && !root->parent && !root->firstChild) annDestroyTree(root);
        annAutoNotifyContainerChanged(window, automation);
        if (!stillBound(automation, container)) return;
        annSendNotify(window, ANN_NOTIFY_SELECTION_CHANGED, LPARAM(automation->autoData->container));
        if (!stillBound(automation, container)) return;
    } else {
        dropLoaded();
    }
    // Reached after a failed load too, so the opening paste event still gets its closing one.
    annNotifyCommand(automation, ANN_EVENT_PASTE, 0, 1);
    if (annIsLiveObject(automation)) annNotifyChanged(automation);
}

// Unlike a cut, a delete sends no command event before or after and touches no clipboard. In
// selection mode it also removes containers left empty; in object mode it destroys just the
// current object.
void annAutoDelete(HWND window, AnnObject* automation, int selection) {
    AnnObject* container = annAutoContainer(automation);
    if (!container) return;
    const bool selMode = isSelectionMode(automation, selection);
    if (selection && !selectionOffers(automation, container, ANN_MENU_DELETE)) return;
    if (!stillBound(automation, container)) return;
    annAutoPushUndo(automation);
    if (!stillBound(automation, container)) return;
    if (selMode) {
        annDestroyObjects(container, destroyFlags(container, ANN_FLAG_SELECTED | ANN_FLAG_RECURSE |
                                                                 ANN_FLAG_MENU_ENABLED),
                          0, ANN_MENU_DELETE);
        if (!stillBound(automation, container)) return;
        annRemoveEmptyContainers(container);
    } else if (AnnObject* target = currentRecord(automation)) {
        // The root of a tree belongs to the host: only its children go.
        annDestroyObjects(target, destroyFlags(target, ANN_FLAG_MENU_ENABLED), 0, ANN_MENU_DELETE);
    }
    if (!stillBound(automation, container)) return;
    annAutoNotifyContainerChanged(window, automation);
    if (annIsLiveObject(automation)) annNotifyChanged(automation);
}

// Inserts a point where the menu was opened, on the segment found there. Returns 1 when a node was
// added; 0 means no suitable object, no segment hit or no memory, with the object unchanged.
int annAutoAddNode(HWND window, AnnObject* automation, HANDLE object) {
    AnnObject* obj;
    if (!automation || !automation->autoData || annLockObject(object, &obj) != ANN_SUCCESS) return 0;
    if (!annIsTypeInList(obj, ANN_TYPES_NODES) || !obj->points || obj->pointCount == 0) return 0;
    const uint32_t n = obj->pointCount;
    // Keeps the grown count within 24 bits, so neither n + 1 nor the array sizes made from it come
    // near overflow.
    if (n >= 0x00FFFFFF) return 0;
    // For a closed shape the line from the last point back to the first can be hit as well. Closed
    // curves are absent because their closing piece is among the Bezier points.
    const int closed = obj->type == ANN_TYPE_POLYGON || obj->type == ANN_TYPE_FREEHANDHOTSPOT;
    const POINT at = automation->autoData->menuPoint;
    const AnnMatrix& m = obj->toClient;
    const bool identity = m.m11 == 1 && m.m12 == 0 && m.m21 == 0 && m.m22 == 1 && m.dx == 0 && m.dy == 0;
    double width = obj->lineWidth;
    // A width that follows the zoom is scaled by the geometric mean of the two axis scales; fabs
    // admits mirrored axes. With m11 = 2 and m22 = 8 the factor is 4, so a width of 3 gives a
    // tolerance of 12 pixels.
    if (!obj->lineFixedWidth && !identity) width *= std::sqrt(std::fabs(m.m11 * m.m22));
    const int tolerance = roundHalfAway(width);
    int segment = -1;
    if (obj->type == ANN_TYPE_CURVE || obj->type == ANN_TYPE_CLOSEDCURVE) {
        // At least four points make one Bezier piece. The test also keeps the unsigned subtraction
        // below from wrapping at a count of 0.
        if (obj->bezierPoints && obj->bezierCount >= 4) {
            // Neighbouring pieces share an end point, so k pieces take 3k + 1 points: 7 points
            // give 2 pieces, starting at 0 and 3. The first piece hit wins, and its index is that
            // of the node before it.
            const uint32_t segments = (obj->bezierCount - 1) / 3;
            for (uint32_t j = 0; j < segments && segment < 0; ++j)
                if (annHitTestBezier(obj->bezierPoints + 3 * j, 4, at, tolerance, 0.05)) segment = int(j);
        }
    } else {
        auto* pixels = static_cast<POINT*>(KRN_ALLOC(n, sizeof(POINT)));
        if (!pixels) return 0;
        for (uint32_t i = 0; i < n; ++i) {
            const AnnPointD& p = obj->points[i];
            pixels[i].x = roundHalfAway(m.m11 * p.x + m.m12 * p.y + m.dx);
            pixels[i].y = roundHalfAway(m.m21 * p.x + m.m22 * p.y + m.dy);
        }
        segment = annHitTestPointList(pixels, n, tolerance, at, closed);
        KRN_FREE(pixels);
    }
    // Besides a miss (-1), this refuses an index past the last point, which would make n - place
    // wrap in the copy below.
    if (segment < 0 || uint32_t(segment) >= n) return 0;
    // Every array is made at its new size before the snapshot and before any
    // is replaced, so that a failure leaves the object and the history as
    // they were.
    const uint32_t grown = n + 1;
    const uint32_t minClient = annMinClientPoints(obj->type);
    const uint32_t clientRoom = grown > minClient ? grown : minClient;
    // The handle array never has fewer than eight records, even for a shape with fewer points.
    const uint32_t handleRoom = grown > 8 ? grown : 8;
    auto* points = static_cast<AnnPointD*>(KRN_ALLOC(grown, sizeof(AnnPointD)));
    auto* client = static_cast<POINT*>(KRN_ALLOCZ(clientRoom, sizeof(POINT)));
    auto* handles = static_cast<AnnHandle*>(KRN_ALLOC(handleRoom, sizeof(AnnHandle)));
    AnnMeasurement* lengths = nullptr;
    const bool ruler = obj->type == ANN_TYPE_POLYRULER;
    if (ruler) lengths = static_cast<AnnMeasurement*>(KRN_ALLOCZ(grown, sizeof(AnnMeasurement)));
    if (!points || !client || !handles || (ruler && !lengths)) {
        if (points) KRN_FREE(points);
        if (client) KRN_FREE(client);
        if (handles) KRN_FREE(handles);
        if (lengths) KRN_FREE(lengths);
        return 0;
    }
    annAutoPushUndo(automation);
    // The new point follows the start of the segment. With 4 points and segment 1, place is 2:
    // points 0 and 1 stay, the old 2 and 3 move to 3 and 4. A hit on the closing line, segment 3,
    // gives place 4, and nothing is left to move.
    const uint32_t place = uint32_t(segment) + 1;
    std::memcpy(points, obj->points, sizeof(AnnPointD) * place);
    std::memcpy(points + place + 1, obj->points + place, sizeof(AnnPointD) * (n - place));
    points[place] = annClientToDoc(obj, at);
    // Every record starts as a default, so the new node and any slot without an old record are
    // valid before the old ones are copied around the gap.
    annInitHandles(handles, int(handleRoom));
    if (obj->defaultHandles) {
        // The handle count need not match the point count, so it is capped at n. With 8 handles, 4
        // points and place 2, two records are copied before the gap and two after it, ending at
        // index 4, the last of the grown count.
        const uint32_t old = obj->defaultHandleCount < n ? obj->defaultHandleCount : n;
        const uint32_t before = old < place ? old : place;
        std::memcpy(handles, obj->defaultHandles, sizeof(AnnHandle) * before);
        if (old > place) std::memcpy(handles + place + 1, obj->defaultHandles + place, sizeof(AnnHandle) * (old - place));
    }
    if (ruler && obj->measure->segmentLengths) std::memcpy(lengths, obj->measure->segmentLengths, sizeof(AnnMeasurement) * n);
    KRN_FREE(obj->points);
    if (obj->clientPoints) KRN_FREE(obj->clientPoints);
    // Default handles may be records shared between objects, so they are released through their
    // own function and not with KRN_FREE.
    annFreeDefaultHandles(obj);
    if (ruler) {
        if (obj->measure->segmentLengths) KRN_FREE(obj->measure->segmentLengths);
        obj->measure->segmentLengths = lengths;
    }
    obj->points = points;
    obj->clientPoints = client;
    obj->defaultHandles = handles;
    obj->pointCount = grown;
    // Runs after the arrays and the count agree, since the client points are still zero at this
    // point.
    annUpdateObject(obj, 1);
    annSendNotify(window, ANN_NOTIFY_OBJECT_CHANGED, LPARAM(automation->autoData->currentObject));
    return 1;
}

// Removes the node whose handle lies under the menu point. The arrays are closed up in place and
// not reallocated, so nothing here can fail once the undo step is taken.
int annAutoDeleteNode(HWND window, AnnObject* automation, HANDLE object) {
    AnnObject* obj;
    if (!automation || !automation->autoData || annLockObject(object, &obj) != ANN_SUCCESS) return 0;
    if (!annIsTypeInList(obj, ANN_TYPES_NODES) || !obj->points || !obj->clientPoints) return 0;
    const POINT at = automation->autoData->menuPoint;
    const int count = int(obj->defaultHandleCount);
    const int i = annFindHandleAtPoint(obj->clientPoints, obj->defaultHandles, count, at, 0);
    if (i < 0 || i >= count) return 0;
    // A line of two points, or a closed shape of three, has no node to spare.
    const int64_t n = int64_t(obj->pointCount);
    const int closed = obj->type == ANN_TYPE_POLYGON || obj->type == ANN_TYPE_FREEHANDHOTSPOT ||
                       obj->type == ANN_TYPE_CLOSEDCURVE;
    if (n <= (closed ? 3 : 2)) return 0;
    annAutoPushUndo(automation);
    // Handles stand on every (nodeGap + 1)th point, so the handle's index is turned into a point
    // index: with a nodeGap of 2, handle 3 is point 9. The 64-bit arithmetic keeps the product
    // from overflowing.
    int64_t p = int64_t(i) * (int64_t(obj->nodeGap) + 1);
    // Later points move down by one: with n = 5 and p = 1, three points move from index 2 to 1.
    // For the last point nothing moves and lowering the count is enough.
    if (p < n - 1) {
        std::memmove(obj->points + p, obj->points + p + 1, sizeof(AnnPointD) * size_t(n - 1 - p));
        const int64_t handles = obj->defaultHandleCount;
        // Shared records are all defaults: moving them changes nothing.
        if (obj->defaultHandles && !annHasSharedDefaultHandles(obj) && p < handles - 1)
            std::memmove(obj->defaultHandles + p, obj->defaultHandles + p + 1, sizeof(AnnHandle) * size_t(handles - 1 - p));
    }
    obj->pointCount = uint32_t(n - 1);
    annUpdateObject(obj, 1);
    annSendNotify(window, ANN_NOTIFY_OBJECT_CHANGED, LPARAM(automation->autoData->currentObject));
    return 1;
}
