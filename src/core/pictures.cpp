// The pictures that objects copy at creation, loaded on first use:
// the point picture and the pushpin's open and closed pictures.
#include <cstring>

#include "core/library.h"
#include "zwkrn.h"
#include "../../resources/resource_ids.h"

namespace {
struct Picture {
    int id;
    int convertTo;  // bits per pixel to convert to, 0 to keep
    AnnBitmap bitmap;
    bool loaded;
};
Picture g_pictures[] = {
    {IDR_POINT, 0, {}, false},
    {IDR_PIN_OPEN, 24, {}, false},
    {IDR_PIN_CLOSED, 24, {}, false},
};

// The point picture as it was first loaded, never changed afterwards: a
// host-set default point picture is replaced by it again on request.
AnnBitmap g_pointFirstLoaded{};

ZwBitmap* zw(AnnBitmap* b) { return reinterpret_cast<ZwBitmap*>(b); }
const ZwBitmap* zw(const AnnBitmap* b) { return reinterpret_cast<const ZwBitmap*>(b); }

bool hasData(const AnnBitmap& b) { return (b.flags & ZWKRN_BMF_HASDATA) != 0; }

void freePicture(AnnBitmap* b) {
    if (hasData(*b)) Z_KrnFreeBitmap(zw(b), sizeof(AnnBitmap));
    std::memset(b, 0, sizeof *b);
}

const AnnBitmap* get(Picture& p) {
    if (p.loaded) return &p.bitmap;
    if (annLoadResBitmap(p.id, &p.bitmap) == ANN_SUCCESS && (p.bitmap.flags & ZWKRN_BMF_HASDATA)) {
        if (p.convertTo && p.bitmap.bitsPerPixel != p.convertTo &&
            Z_KrnChangeBitmapColorRes(zw(&p.bitmap), sizeof(AnnBitmap), p.convertTo) != ANN_SUCCESS) {
            Z_KrnFreeBitmap(zw(&p.bitmap), sizeof(AnnBitmap));
            std::memset(&p.bitmap, 0, sizeof p.bitmap);
            return nullptr;
        }
        p.loaded = true;
        if (&p == &g_pictures[0] && !hasData(g_pointFirstLoaded) &&
            Z_KrnCopyBitmap(zw(&g_pointFirstLoaded), zw(&p.bitmap), sizeof(AnnBitmap)) != 1)
            std::memset(&g_pointFirstLoaded, 0, sizeof g_pointFirstLoaded);
        return &p.bitmap;
    }
    if (p.bitmap.flags & ZWKRN_BMF_HASDATA) Z_KrnFreeBitmap(zw(&p.bitmap), sizeof(AnnBitmap));
    std::memset(&p.bitmap, 0, sizeof p.bitmap);
    return nullptr;
}
}  // namespace

const AnnBitmap* annGetPointPicture() { return get(g_pictures[0]); }
const AnnBitmap* annGetPinOpenPicture() { return get(g_pictures[1]); }
const AnnBitmap* annGetPinClosedPicture() { return get(g_pictures[2]); }

const AnnBitmap* annGetFirstLoadedPointPicture() {
    get(g_pictures[0]);
    return hasData(g_pointFirstLoaded) ? &g_pointFirstLoaded : nullptr;
}

int annSetPointPicture(const AnnBitmap* picture) {
    Picture& point = g_pictures[0];
    get(point);  // the first load also fills the first-loaded copy
    const AnnBitmap* source = picture ? picture : &g_pointFirstLoaded;
    if (picture && !hasData(*picture)) return ANN_ERR_INVALID_PARAMETER;
    freePicture(&point.bitmap);
    point.loaded = false;
    if (!hasData(*source)) return ANN_SUCCESS;
    const int rc = Z_KrnCopyBitmap(zw(&point.bitmap), zw(source), sizeof(AnnBitmap));
    if (rc != 1) {
        std::memset(&point.bitmap, 0, sizeof point.bitmap);
        return rc;
    }
    point.loaded = true;
    return ANN_SUCCESS;
}

void annFreeCachedPictures() {
    for (Picture& p : g_pictures) {
        freePicture(&p.bitmap);
        p.loaded = false;
    }
    freePicture(&g_pointFirstLoaded);
}
