// The lock mark of locked objects, and its picture.
#include "core/bounds.h"
#include "core/companions.h"
#include "core/geometry.h"
#include "core/picture_cache.h"
#include "render/draw.h"
#include "render/drawing_state.h"
#include "render/marks.h"
#include "resource_ids.h"
#include "zwkrn.h"

namespace {

// The bitmap resource in 24 bits per pixel.
int loadLockIcon(int id, AnnBitmap* out) {
    annLoadBitmapResource(id, out, 1);
    return (out->flags & ZWKRN_BMF_HASDATA) ? ANN_SUCCESS : ANN_ERR_NO_IMAGE;
}

constinit AnnPictureCache<AnnBitmap, 1> g_lockIcon({IDB_LOCK}, loadLockIcon, annReleaseBitmapPicture);

}  // namespace

const AnnBitmap* annLockIcon() { return g_lockIcon.get(IDB_LOCK); }

int annDrawLockedIcon(HDC dc, const RECT* clip, AnnObject* obj, const AnnMatrix* m) {
    const bool hotspot = obj->type == ANN_TYPE_HOTSPOT || obj->type == ANN_TYPE_FREEHANDHOTSPOT;
    if ((hotspot && obj->userMode == ANN_USERMODE_RUN) || !obj->lockKey || !obj->showLockedIcon) return 1;
    const AnnBitmap* icon = annLockIcon();
    if (!icon) return 1;
    AnnObjectDC set(dc, clip, obj, m);
    RECT r;
    annGetObjectClientRect(obj, m, &r, nullptr, ANN_BOUNDS_NO_LABELS);
    // The picture keeps its place at the object's corner and scales with the view.
    const double w = icon->width, h = icon->height;
    const AnnMatrix id{1, 0, 0, 1, 0, 0};
    const AnnMatrix& k = m ? *m : id;
    const RECT dst{r.left, r.top, r.left + annRound(k.m11 * w + k.m12 * h), r.top + annRound(k.m21 * w + k.m22 * h)};
    // Without the display library the mark is left out.
    if (const AnnDisplayApi* display = annDisplay())
        display->paintBitmapRgn(dc, reinterpret_cast<const ZwBitmap*>(icon), nullptr, 0, &dst, clip, SRCCOPY);
    return 1;
}
