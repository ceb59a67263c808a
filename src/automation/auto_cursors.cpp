// The automation's cursors: overrides, the resize cursor of a handle, and the
// exports that set and read them.
#include "automation/auto_cursors.h"

#include <cmath>

#include "core/convert.h"
#include "core/cursors.h"
#include "zwann/window.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
}  // namespace

HCURSOR annAutoCursor(const AnnObject* automation, int index) {
    HCURSOR c = nullptr;
    if (index >= 0 && index < ANN_CURSOR_COUNT) {
        if (automation && automation->autoData) c = automation->autoData->cursors[index];
        if (!c) c = annGetProcessCursor(index);
    }
    return c ? c : LoadCursorW(nullptr, IDC_ARROW);
}

int annGetResizeCursor(const AnnObject* obj, uint32_t handleIndex) {
    if (!obj || handleIndex > 7) return 0;
    double angle = 0;
    if (annGetRotation(obj, &angle, nullptr, nullptr) != ANN_SUCCESS) return 0;
    const AnnRect3& r = obj->type == ANN_TYPE_CONTAINER ? obj->cont->multiSelFrame : obj->rect3;
    // The sign tells a mirrored frame from an upright one.
    const double c = (r.p2.y - r.p1.y) * (r.p0.x - r.p1.x) - (r.p2.x - r.p1.x) * (r.p0.y - r.p1.y);
    static const int upright[8] = {ANN_CURSOR_SIZE_NWSE, ANN_CURSOR_SIZE_NESW, ANN_CURSOR_SIZE_NWSE,
                                   ANN_CURSOR_SIZE_NESW, ANN_CURSOR_SIZE_WE,   ANN_CURSOR_SIZE_NS,
                                   ANN_CURSOR_SIZE_WE,   ANN_CURSOR_SIZE_NS};
    static const int mirrored[8] = {ANN_CURSOR_SIZE_NESW, ANN_CURSOR_SIZE_NWSE, ANN_CURSOR_SIZE_NESW,
                                    ANN_CURSOR_SIZE_NWSE, ANN_CURSOR_SIZE_WE,   ANN_CURSOR_SIZE_NS,
                                    ANN_CURSOR_SIZE_WE,   ANN_CURSOR_SIZE_NS};
    const int base = (c >= 0 ? upright : mirrored)[handleIndex];
    // The four cursors turn in eighths of a half turn: north-south,
    // north-east to south-west, west-east, north-west to south-east.
    if (angle < 0) angle += kPi;
    int steps = 0;
    if (angle < kPi / 8) steps = 0;
    else if (angle < 3 * kPi / 8) steps = 1;
    else if (angle < 5 * kPi / 8) steps = 2;
    else if (angle < 7 * kPi / 8) steps = 3;
    return ANN_CURSOR_SIZE_NS + (base - ANN_CURSOR_SIZE_NS + steps) % 4;
}

extern "C" int ZWANN_API Z_AnnSetAutoCursor(HANDLE automation, uint32_t index, HCURSOR cursor) {
    // A null handle stands for the process table.
    AnnObject* a = nullptr;
    if ((automation && annLockAutomation(automation, &a) != ANN_SUCCESS) || index >= ANN_CURSOR_COUNT)
        return ANN_ERR_INVALID_PARAMETER;
    // The copy is made before the old entry goes, so that a host may hand
    // back the very cursor the entry shows.
    if (a) {
        HCURSOR copy = annCopyOwnedCursor(cursor);
        annDestroyOwnedCursor(a->autoData->cursors[index]);
        a->autoData->cursors[index] = copy;
        if (cursor && !copy) return ANN_ERR_NO_MEMORY;
    } else {
        // The process table tracks and destroys the copies it owns, and
        // never destroys the system's shared cursors.
        HCURSOR copy = cursor ? static_cast<HCURSOR>(CopyIcon(cursor)) : nullptr;
        annSetProcessCursor(int(index), copy, true);
        if (cursor && !copy) return ANN_ERR_NO_MEMORY;
    }
    return ANN_SUCCESS;
}

extern "C" int ZWANN_API Z_AnnGetAutoCursor(HANDLE automation, uint32_t index, HCURSOR* cursor) {
    AnnObject* a = nullptr;
    if ((automation && annLockAutomation(automation, &a) != ANN_SUCCESS) || index >= ANN_CURSOR_COUNT || !cursor)
        return ANN_ERR_INVALID_PARAMETER;
    // The caller owns the copy and destroys it.
    HCURSOR copy = static_cast<HCURSOR>(CopyIcon(annAutoCursor(a, int(index))));
    if (!copy) return ANN_ERR_NO_MEMORY;
    *cursor = copy;
    return ANN_SUCCESS;
}
