// User handles: adding, changing, reading and deleting them, and the
// enumeration of every handle an object has.
#include "core/finite.h"
#include "core/user_handles.h"

#include "core/convert.h"
#include "core/coords.h"
#include "core/geometry.h"
#include "core/handles.h"
#include "core/update.h"
#include "core/walk.h"
#include "zwann/handles.h"

namespace {

// Serves as argument check and as loop condition. Loops that call back test it anew in each round,
// as the list may have shrunk or lost its arrays meanwhile.
bool validIndex(const AnnUserHandleList* list, int index) {
    return list->handles && list->points && index >= 0 && index < list->count;
}

// The window position a handle is drawn at: its document position through
// the object's matrix.
POINT drawnAt(const AnnObject* obj, const AnnHandle& h) { return annDocToClient(obj, AnnPointD{h.x, h.y}); }

// The mask selects visibility, pen, fill and shape, but the cursor is taken over in any case, so a
// caller changing one field must still supply the cursor it wants.
void takeStyle(AnnHandle* h, const AnnHandle& from, uint32_t mask) {
    if (mask & ANN_HANDLE_VISIBLE) h->visible = from.visible;
    if (mask & ANN_HANDLE_PEN) h->pen = from.pen;
    if (mask & ANN_HANDLE_FILL) h->fill = from.fill;
    if (mask & ANN_HANDLE_SHAPE) h->shape = from.shape;
    h->cursor = from.cursor;
}

// The two positions are passed in rather than read from the handle, because own handles keep their
// window points in the object and have their document position worked out.
void fillInfo(AnnHandleInfo* info, uint32_t kind, int index, const AnnHandle& h, AnnPointD doc, POINT client) {
    info->kind = kind;
    info->id = h.id;
    info->index = index;
    info->x = doc.x;
    info->y = doc.y;
    info->clientX = client.x;
    info->clientY = client.y;
    info->visible = h.visible;
    info->pen = h.pen;
    info->fill = h.fill;
    info->shape = h.shape;
    info->cursor = h.cursor;
}

// Positions are left out on purpose of the copy back: a callback can restyle a handle but a
// changed x, y or client position is dropped.
void writeBack(AnnHandle* h, const AnnHandleInfo& info, bool withId) {
    if (withId) h->id = info.id;
    h->visible = info.visible;
    h->pen = info.pen;
    h->fill = info.fill;
    h->shape = info.shape;
    h->cursor = info.cursor;
}

// Results of an enumeration pass; errors are negative. They are not the callback's codes: there 1
// means the copy was changed, 2 means go on, and anything else stops the walk.
enum { kVisited = ANN_SUCCESS, kStopped = 2 };

// The object's own handles: window points from clientPoints, document
// positions mapped back through the inverse of toClient.
int enumOwnHandles(AnnObject* obj, HANDLE self, AnnHandleInfo* info, int* changed, AnnEnumerateHandlesProc callback,
                   void* userData) {
    // The matrix is copied and inverted once, so the passes use the mapping from the start of the
    // walk. With an identity matrix the step is skipped and window point 40, 25 is document
    // position 40.0, 25.0.
    AnnMatrix back = obj->toClient;
    const bool identity = annIsIdentityMatrix(&back);
    if (!identity) annInvertMatrix(&back);
    // Both arrays and the count are read again in each round, because the callback may have
    // altered the object.
    for (uint32_t i = 0; obj->clientPoints && obj->defaultHandles && i < obj->defaultHandleCount; ++i) {
        const POINT client = obj->clientPoints[i];
        AnnPointD doc{double(client.x), double(client.y)};
        if (!identity) annTransformPoints(&back, &doc, 1);
        // Every handle gets a fresh copy of the prepared record, so what the callback writes for
        // one does not show up in the next.
        AnnHandleInfo copy = *info;
        fillInfo(&copy, ANN_HANDLES_OWN, int(i), obj->defaultHandles[i], doc, client);
        const int rc = callback(self, &copy, userData);
        // The callback may have destroyed the object, so this check has to come before anything in
        // obj is read again.
        if (!annIsSameLiveObject(self, obj)) return ANN_ERR_INVALID_PARAMETER;
        if (rc == 1) {
            if (i < obj->defaultHandleCount && obj->defaultHandles) {
                // Shared default records become the object's own first.
                uint32_t room = annMinClientPoints(obj->type);
                // The room is the largest of three counts: with a minimum of 4, 2 points and 8
                // handles, it is 8. Fewer would leave existing handles or points without a record.
                if (room < obj->pointCount) room = obj->pointCount;
                if (room < obj->defaultHandleCount) room = obj->defaultHandleCount;
                if (!annOwnDefaultHandles(obj, room)) return ANN_ERR_NO_MEMORY;
                writeBack(&obj->defaultHandles[i], copy, true);
            }
            *changed = 1;
        } else if (rc != 2) {
            // Whatever the callback wrote into this last copy is discarded; changes from earlier
            // rounds remain and are still flagged in changed.
            return kStopped;
        }
    }
    return kVisited;
}

}  // namespace

// Appends a handle, working on a local copy so that the caller's record is not modified. The flags
// tell which position is given: document coordinates with ANN_HANDLE_DOCUMENT, otherwise pixels,
// and the other pair is computed from it. Without ANN_HANDLE_POSITION nothing is converted.
int annHandleListAdd(AnnObject* obj, AnnUserHandleList* list, const AnnHandle* handle, int repaint) {
    if (!obj || !list || !handle) return ANN_ERR_INVALID_PARAMETER;
    AnnHandle h = *handle;
    const uint32_t mask = h.flags;
    if (mask & ANN_HANDLE_POSITION) {
        POINT client{h.clientX, h.clientY};
        AnnPointD doc{h.x, h.y};
        annConvertPoints(obj, &client, &doc, 1, (mask & ANN_HANDLE_DOCUMENT) ? 2 : 1);
        h.clientX = client.x;
        h.clientY = client.y;
        h.x = doc.x;
        h.y = doc.y;
    }
    // Taken after the conversion, so that a handle given in document coordinates is stored with
    // its computed window point.
    const POINT client{h.clientX, h.clientY};
    const int rc = annHandleListAppend(list, &h, &client, mask);
    if (rc != ANN_SUCCESS) return rc;
    if ((mask & ANN_HANDLE_POSITION) && !(mask & ANN_HANDLE_DOCUMENT)) {
        // Given in pixels: keep the document position just computed as well.
        AnnHandle& added = list->handles[list->count - 1];
        added.x = h.x;
        added.y = h.y;
    }
    if (repaint) annUpdateObject(obj, ANN_UPDATE_HANDLES);
    return ANN_SUCCESS;
}

// Changes the parts of one handle that the mask names. Arguments and index are checked before the
// first write, so a rejected call leaves the list as it was.
int annHandleListChange(AnnObject* obj, int index, AnnUserHandleList* list, const AnnHandle* handle, uint32_t mask,
                        int repaint) {
    if (!obj || !list || !handle || !validIndex(list, index)) return ANN_ERR_INVALID_PARAMETER;
    AnnHandle& h = list->handles[index];
    if (mask & ANN_HANDLE_ID) h.id = handle->id;
    POINT old{0, 0};
    if (mask & ANN_HANDLE_POSITION) {
        // The old place has to be worked out before x and y are overwritten, as the square to
        // erase is found from them.
        old = drawnAt(obj, h);
        if (mask & ANN_HANDLE_DOCUMENT) {
            h.x = handle->x;
            h.y = handle->y;
            // The flags record how the position was given: ANN_HANDLE_DOCUMENT here, 0 for pixels
            // in the other branch.
            h.flags = ANN_HANDLE_DOCUMENT;
            const POINT client = drawnAt(obj, h);
            h.clientX = client.x;
            h.clientY = client.y;
        } else {
            h.clientX = handle->clientX;
            h.clientY = handle->clientY;
            h.flags = 0;
            const AnnPointD doc = annClientToDoc(obj, POINT{h.clientX, h.clientY});
            h.x = doc.x;
            h.y = doc.y;
        }
        // The points array runs parallel to the handles and is what the getter and the enumeration
        // report, so both must change together.
        list->points[index] = POINT{h.clientX, h.clientY};
    }
    takeStyle(&h, *handle, mask);
    if (mask & ANN_HANDLE_POSITION) annInvalidateHandleSquare(obj->window, old, TRUE);
    if (repaint) annUpdateObject(obj, ANN_UPDATE_HANDLES);
    return ANN_SUCCESS;
}

// With a null out this only tells whether the index exists. Otherwise the window position comes
// from the points array, which replaces the one stored in the handle record.
int annHandleListGet(int index, const AnnUserHandleList* list, AnnHandle* out) {
    if (!list || !validIndex(list, index)) return ANN_ERR_INVALID_PARAMETER;
    if (!out) return ANN_SUCCESS;
    const AnnHandle& h = list->handles[index];
    *out = h;
    // The getters have always written the list's size here, not the record's.
    out->size = sizeof(AnnUserHandleList);
    out->clientX = list->points[index].x;
    out->clientY = list->points[index].y;
    out->flags = 0;
    return ANN_SUCCESS;
}

// Walks one list with the same callback codes as the own handles. It takes the object's handle
// because the list is part of the object: after each call the handle shows whether list may still
// be touched.
int annEnumHandleList(HANDLE object, uint32_t kind, AnnHandleInfo* info, AnnUserHandleList* list, int* changed,
                      AnnEnumerateHandlesProc callback, void* userData) {
    if (!info || !list || !changed || !callback) return ANN_ERR_INVALID_PARAMETER;
    AnnObject* obj = nullptr;
    annLockObject(object, &obj);
    for (int i = 0; validIndex(list, i); ++i) {
        AnnHandleInfo copy = *info;
        fillInfo(&copy, kind, i, list->handles[i], AnnPointD{list->handles[i].x, list->handles[i].y}, list->points[i]);
        const int rc = callback(object, &copy, userData);
        if (!annIsSameLiveObject(object, obj)) return ANN_ERR_INVALID_PARAMETER;
        if (rc == 1) {
            // The callback may have deleted handles: write back only to one that is still there.
            if (validIndex(list, i)) writeBack(&list->handles[i], copy, kind != ANN_HANDLES_ROTATE);
            *changed = 1;
        } else if (rc != 2) {
            return kStopped;
        }
    }
    return kVisited;
}

// --- exports ------------------------------------------------------------------------

extern "C" int ZWANN_API Z_AnnAddUserHandle(HANDLE object, const AnnHandle* handle) {
    AnnObject* obj;
    if (annLockObject(object, &obj) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    if (handle && !(annIsFinite(handle->x) && annIsFinite(handle->y))) return ANN_ERR_INVALID_PARAMETER;
    return annHandleListAdd(obj, &obj->userHandles, handle, 1);
}

// The record's own flags act as the mask, so fields without their flag are ignored, apart from the
// cursor.
extern "C" int ZWANN_API Z_AnnChangeUserHandle(HANDLE object, int32_t index, const AnnHandle* handle) {
    AnnObject* obj;
    if (annLockObject(object, &obj) != ANN_SUCCESS || !handle) return ANN_ERR_INVALID_PARAMETER;
    if (!(annIsFinite(handle->x) && annIsFinite(handle->y))) return ANN_ERR_INVALID_PARAMETER;
    return annHandleListChange(obj, index, &obj->userHandles, handle, handle->flags, 1);
}

// Index -1 deletes all handles. Otherwise the last handle moves into the gap, so the order is not
// kept: deleting index 1 of 5 puts the former index 4 at 1 and leaves 4. Indexes held by callers
// may then name another handle.
extern "C" int ZWANN_API Z_AnnDeleteUserHandle(HANDLE object, int32_t index) {
    AnnObject* obj;
    if (annLockObject(object, &obj) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    AnnUserHandleList* list = &obj->userHandles;
    if (index == -1) {
        // The squares of the handles that go away are repainted too.
        if (obj->window && obj->visible) {
            // Done before the list is cleared, while the positions are still there.
            for (int i = 0; validIndex(list, i); ++i)
                if (list->handles[i].visible) annInvalidateHandleSquare(obj->window, list->points[i], TRUE);
        }
        annHandleListClear(list);
    } else {
        if (!validIndex(list, index)) return ANN_ERR_INVALID_PARAMETER;
        // Saved first, since the next lines overwrite this entry with the last one. When the last
        // handle itself is deleted, it is copied onto itself and only the count drops.
        const POINT old = drawnAt(obj, list->handles[index]);
        const int last = list->count - 1;
        list->handles[index] = list->handles[last];
        list->points[index] = list->points[last];
        list->count = last;
        annInvalidateHandleSquare(obj->window, old, TRUE);
    }
    return annUpdateObject(obj, ANN_UPDATE_HANDLES);
}

extern "C" int ZWANN_API Z_AnnGetUserHandle(HANDLE object, int32_t index, AnnHandle* handle) {
    AnnObject* obj;
    if (annLockObject(object, &obj) != ANN_SUCCESS || !handle) return ANN_ERR_INVALID_PARAMETER;
    return annHandleListGet(index, &obj->userHandles, handle);
}

// The count is output only and is not read as the room available, so the caller asks for it first
// with null handles and then passes an array of at least that many records.
extern "C" int ZWANN_API Z_AnnGetUserHandles(HANDLE object, AnnHandle* handles, uint32_t* count) {
    AnnObject* obj;
    if (annLockObject(object, &obj) != ANN_SUCCESS || (!handles && !count)) return ANN_ERR_INVALID_PARAMETER;
    const AnnUserHandleList* list = &obj->userHandles;
    const int n = list->handles ? list->count : 0;
    if (count) *count = uint32_t(n);
    for (int i = 0; handles && i < n; ++i) annHandleListGet(i, list, &handles[i]);
    return ANN_SUCCESS;
}

// Visits own, user and rotate handles, then for a container those of its multi-selection. Each
// pass runs only if the one before ended with kVisited, so a stop or an error ends the whole walk.
extern "C" int ZWANN_API Z_AnnEnumerateHandles(HANDLE object, AnnEnumerateHandlesProc callback, void* userData) {
    AnnObject* obj;
    if (annLockObject(object, &obj) != ANN_SUCCESS || !callback) return ANN_ERR_INVALID_PARAMETER;
    // The same condition as in the loop over the own handles, so that total does not count handles
    // that will not be visited.
    const uint32_t own = obj->clientPoints && obj->defaultHandles ? obj->defaultHandleCount : 0;
    AnnHandleInfo info{};
    info.size = sizeof(AnnHandleInfo);
    info.total = own + uint32_t(obj->userHandles.count) + uint32_t(obj->rotateHandles.count);
    info.reserved = 0;
    int changed = 0;
    int rc = enumOwnHandles(obj, object, &info, &changed, callback, userData);
    if (rc == kVisited) rc = annEnumHandleList(object, ANN_HANDLES_USER, &info, &obj->userHandles, &changed, callback, userData);
    if (rc == kVisited)
        rc = annEnumHandleList(object, ANN_HANDLES_ROTATE, &info, &obj->rotateHandles, &changed, callback, userData);
    // The rc test comes first: after an error the object may be gone, and its type must not be
    // read.
    if (rc == kVisited && obj->type == ANN_TYPE_CONTAINER) {
        rc = annEnumHandleList(object, ANN_HANDLES_MULTISEL, &info, &obj->cont->multiSelHandles, &changed, callback,
                               userData);
        if (rc == kVisited)
            rc = annEnumHandleList(object, ANN_HANDLES_MULTISEL_ROTATE, &info, &obj->cont->multiSelRotateHandles,
                                   &changed, callback, userData);
    }
    if (rc < 0) return rc;  // the callback destroyed the object
    // One repaint at the end covers all changes, also when the callback stopped the walk early;
    // the caller then gets 2.
    if (changed) annUpdateObject(obj, ANN_UPDATE_HANDLES);
    return rc;
}
