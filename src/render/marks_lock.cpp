// The lock mark of locked objects, and its picture.
#include <cstring>

#include "core/bounds.h"
#include "core/companions.h"
#include "core/geometry.h"
#include "core/library.h"
#include "render/draw.h"
#include "render/drawing_state.h"
#include "render/marks.h"
#include "resource_ids.h"
#include "zwkrn.h"

namespace {

AnnBitmap g_lockIcon{};
bool g_lockLoaded = false;
bool g_hooked = false;

void freeLockIcon() {
    if (g_lockIcon.flags & ZWKRN_BMF_HASDATA)
        Z_KrnFreeBitmap(reinterpret_cast<ZwBitmap*>(&g_lockIcon), sizeof g_lockIcon);
    std::memset(&g_lockIcon, 0, sizeof g_lockIcon);
    g_lockLoaded = false;
}

}  // namespace

const AnnBitmap* annLockIcon() {
    if (g_lockLoaded) return &g_lockIcon;
    annLoadBitmapResource(IDB_LOCK, &g_lockIcon, 1);
    if (!(g_lockIcon.flags & ZWKRN_BMF_HASDATA)) {
        freeLockIcon();
        return nullptr;
    }
    g_lockLoaded = true;
    if (!g_hooked) g_hooked = annRegisterLibraryHook(ANN_HOOK_SHUTDOWN, freeLockIcon);
    return &g_lockIcon;
}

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
