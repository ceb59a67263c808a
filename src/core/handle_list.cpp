// Handle records and the growable handle lists kept inside objects.
#include <cstring>

#include "handles.h"
#include "zwkrn.h"

namespace {
// Appending to a fresh list makes room for 10, then 20, then 30 handles, so 25 appends allocate
// three times.
constexpr int kGrowth = 10;

// Moves the list into arrays of room for capacity handles (at least its count).
int resize(AnnUserHandleList* list, int capacity) {
    // Both new arrays are obtained before the old ones are touched, so running out of memory
    // leaves the list as it was. The arrays run in parallel: points[i] belongs to handles[i].
    auto* handles = static_cast<AnnHandle*>(KRN_ALLOC(uint32_t(capacity), sizeof(AnnHandle)));
    auto* points = static_cast<POINT*>(KRN_ALLOC(uint32_t(capacity), sizeof(POINT)));
    if (!handles || !points) {
        if (handles) KRN_FREE(handles);
        if (points) KRN_FREE(points);
        return ANN_ERR_NO_MEMORY;
    }
    // An empty list may have null arrays, which must not be passed to memcpy.
    if (list->count > 0) {
        std::memcpy(handles, list->handles, sizeof(AnnHandle) * list->count);
        std::memcpy(points, list->points, sizeof(POINT) * list->count);
    }
    if (list->handles) KRN_FREE(list->handles);
    if (list->points) KRN_FREE(list->points);
    list->handles = handles;
    list->points = points;
    list->capacity = capacity;
    return ANN_SUCCESS;
}
}  // namespace

// Writes nothing for a count of 0. The defaults, black pen and white fill among them, must stay
// equal to kDefaultHandle, or an object would change its look when it gets records of its own.
void annInitHandles(AnnHandle* handles, int count) {
    for (int i = 0; i < count; ++i) {
        AnnHandle& h = handles[i];
        std::memset(&h, 0, sizeof h);
        h.size = sizeof(AnnHandle);
        h.visible = 1;
        h.pen = 0x000000;
        h.fill = 0xFFFFFF;
        h.shape = 1;
        h.flags = 8;
    }
}

namespace {
constexpr AnnHandle kDefaultHandle = {sizeof(AnnHandle), 0, 0, 0, 0, 0, 1, 0x000000, 0xFFFFFF, 1, nullptr, 8};
// The wrapper lets a constexpr function return the whole array, since a C++ function cannot return
// a bare array.
struct SharedDefaults {
    AnnHandle records[ANN_SHARED_DEFAULT_HANDLES];
};
constexpr SharedDefaults makeSharedDefaults() {
    SharedDefaults d{};
    for (AnnHandle& h : d.records) h = kDefaultHandle;
    return d;
}
// Constant, so that it lies in read-only memory: a stray write faults at once.
constexpr SharedDefaults kSharedDefaults = makeSharedDefaults();
}  // namespace

// The cast only fits the type of the object's field; a caller must go through annOwnDefaultHandles
// before it writes.
AnnHandle* annSharedDefaultHandles() {
    return const_cast<AnnHandle*>(kSharedDefaults.records);
}

// Compares addresses, not contents: an own array that still holds default values does not count as
// shared.
bool annHasSharedDefaultHandles(const AnnObject* obj) {
    return obj->defaultHandles == kSharedDefaults.records;
}

void annFreeDefaultHandles(AnnObject* obj) {
    if (obj->defaultHandles && !annHasSharedDefaultHandles(obj)) KRN_FREE(obj->defaultHandles);
    obj->defaultHandles = nullptr;
}

// With shared true, room 32 takes the shared array and room 33 allocates. The old records are
// freed only once the new ones exist.
bool annResetDefaultHandles(AnnObject* obj, uint32_t room, bool shared) {
    AnnHandle* records = annSharedDefaultHandles();
    if (!shared || room > ANN_SHARED_DEFAULT_HANDLES) {
        // Room 0 still asks for one record, so that a null result means failure and not an empty
        // request.
        records = static_cast<AnnHandle*>(KRN_ALLOC(room ? room : 1, sizeof(AnnHandle)));
        if (!records) return false;
        annInitHandles(records, int(room));
    }
    annFreeDefaultHandles(obj);
    obj->defaultHandles = records;
    return true;
}

// Nothing is lost in the exchange, because shared records hold only defaults. A null field also
// counts as not shared, so true does not promise that there is an array.
bool annOwnDefaultHandles(AnnObject* obj, uint32_t room) {
    return !annHasSharedDefaultHandles(obj) || annResetDefaultHandles(obj, room, false);
}

// For a new record only: arrays the list already owns would be forgotten, not freed.
int annHandleListInit(AnnUserHandleList* list) {
    if (!list) return ANN_ERR_INVALID_PARAMETER;
    std::memset(list, 0, sizeof *list);
    list->size = sizeof(AnnUserHandleList);
    return ANN_SUCCESS;
}

// The size field shows that annHandleListInit has run; without it the pointers are not touched. It
// is kept, so the list can be filled again at once.
int annHandleListClear(AnnUserHandleList* list) {
    if (!list || list->size != sizeof(AnnUserHandleList)) return ANN_ERR_INVALID_PARAMETER;
    if (list->handles) KRN_FREE(list->handles);
    if (list->points) KRN_FREE(list->points);
    list->handles = nullptr;
    list->points = nullptr;
    list->count = 0;
    list->capacity = 0;
    return ANN_SUCCESS;
}

// Never shrinks. After a reserve of 25, the 26th append grows the list to 35.
int annHandleListReserve(AnnUserHandleList* list, int capacity) {
    if (!list || capacity < 0) return ANN_ERR_INVALID_PARAMETER;
    const int room = list->handles ? list->capacity : 0;
    // resize copies count entries, so it must not be given less room than that; a capacity of 0
    // also ends here.
    if (capacity <= room || capacity <= list->count) return ANN_SUCCESS;
    return resize(list, capacity);
}

// The mask chooses which fields are taken from handle; the others keep the defaults of
// annInitHandles. The cursor is copied whatever the mask says.
int annHandleListAppend(AnnUserHandleList* list, const AnnHandle* handle, const POINT* clientPoint, uint32_t mask) {
    if (!list || !handle) return ANN_ERR_INVALID_PARAMETER;
    if (!list->handles || list->count >= list->capacity) {
        const int rc = resize(list, list->handles ? list->capacity + kGrowth : kGrowth);
        if (rc != ANN_SUCCESS) return rc;
    }
    AnnHandle& h = list->handles[list->count];
    annInitHandles(&h, 1);
    if (mask & ANN_HANDLE_ID) h.id = handle->id;
    // With POSITION, flags records whether x and y are valid: DOCUMENT when they were given, else
    // 0 with x and y left at 0. Without POSITION the default flags stay.
    if (mask & ANN_HANDLE_POSITION) {
        if (mask & ANN_HANDLE_DOCUMENT) {
            h.x = handle->x;
            h.y = handle->y;
            h.flags = ANN_HANDLE_DOCUMENT;
        } else {
            h.flags = 0;
        }
        h.clientX = handle->clientX;
        h.clientY = handle->clientY;
    }
    if (mask & ANN_HANDLE_VISIBLE) h.visible = handle->visible;
    if (mask & ANN_HANDLE_PEN) h.pen = handle->pen;
    if (mask & ANN_HANDLE_FILL) h.fill = handle->fill;
    if (mask & ANN_HANDLE_SHAPE) h.shape = handle->shape;
    h.cursor = handle->cursor;
    list->points[list->count] = clientPoint ? *clientPoint : POINT{0, 0};
    ++list->count;
    return ANN_SUCCESS;
}

// dst and src must be different lists, because dst is emptied before src is read.
int annHandleListCopy(AnnUserHandleList* dst, const AnnUserHandleList* src) {
    if (!dst || !src) return ANN_ERR_INVALID_PARAMETER;
    annHandleListClear(dst);
    // Reserving the exact count first keeps the appends below from growing the arrays.
    if (annHandleListReserve(dst, src->count) != ANN_SUCCESS) return ANN_ERR_NO_MEMORY;
    for (int i = 0; i < src->count; ++i) {
        AnnHandle h = src->handles[i];
        // Keep the stored form exactly: document position valid or pixels only.
        const uint32_t mask =
            h.flags == ANN_HANDLE_DOCUMENT ? uint32_t(ANN_HANDLE_ALL) : ANN_HANDLE_ALL & ~uint32_t(ANN_HANDLE_DOCUMENT);
        int rc = annHandleListAppend(dst, &h, &src->points[i], mask);
        if (rc != ANN_SUCCESS) return rc;
        // The append rebuilds size and flags, so the whole record is written over it to make the
        // copy exact.
        dst->handles[i] = h;
    }
    return ANN_SUCCESS;
}
