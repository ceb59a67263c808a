// Z_AnnDraw: the host's paint entry, and the draw notification the shape
// drawers send.
#include "render/draw.h"

#include "core/companions.h"
#include "core/multiselect.h"
#include "core/selection.h"
#include "render/multiselect_draw.h"
#include "zwann/draw.h"

uint32_t annDrawSelectionCount(AnnObject* obj) {
    if (obj->type != ANN_TYPE_CONTAINER) return obj->selected ? 1 : 0;
    uint32_t n = obj->selected ? 1 : 0;
    annCollectSelected(obj, &n, 0, nullptr);
    annMultiSelGetBounds(obj, &obj->cont->multiSelBounds);
    return n;
}

bool annSendDrawNotify(AnnDrawNotifyRecord* record, POINT* points, uint32_t count) {
    if (!record) return true;
    record->pointCount = count;
    record->points = points;
    if (!record->window) return true;
    AnnObject* obj;
    const bool registered = record->object && annFindObject(record->object, &obj) == ANN_SUCCESS;
    SendMessageW(record->window, ANN_MSG_NOTIFY, ANN_NOTIFY_DRAW, LPARAM(record));
    return !registered || annFindObject(record->object, &obj) == ANN_SUCCESS;
}

int annDrawTree(HDC dc, const RECT* update, AnnObject* obj) {
    // The display library is needed by the drawers of pictures and marks; a
    // host without it learns so before anything else is checked.
    const AnnDisplayApi* display = annDisplay();
    if (!display) return ANN_ERR_DISPLAY_UNAVAILABLE;
    display->probe();
    if (!obj) return ANN_ERR_INVALID_PARAMETER;
    const uint32_t n = annDrawSelectionCount(obj);
    AnnPaintScope scope(dc);
    const int r = annDrawObjectList(dc, update, obj, n);
    if (r == ANN_SUCCESS && n > 1 && obj->type == ANN_TYPE_CONTAINER) annMultiSelDraw(dc, obj);
    return r;
}

extern "C" int ZWANN_API Z_AnnDraw(HDC dc, const RECT* update, HANDLE object) {
    if (!annDisplay()) return ANN_ERR_DISPLAY_UNAVAILABLE;
    AnnObject* obj = nullptr;
    if (annLockObject(object, &obj) != ANN_SUCCESS || !obj) return ANN_ERR_INVALID_PARAMETER;
    return annDrawTree(dc, update, obj);
}
