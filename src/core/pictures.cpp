// The pictures that objects copy at creation, loaded on first use:
// the point picture and the pushpin's open and closed pictures.
#include <cstring>

#include "core/library.h"
#include "resource_ids.h"
#include "zwkrn.h"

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

ZwBitmap* zw(AnnBitmap* b) { return reinterpret_cast<ZwBitmap*>(b); }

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

int annReplacePointPicture(const AnnBitmap* bitmap) {
    Picture& p = g_pictures[0];
    AnnBitmap copy;
    Z_KrnInitBitmap(zw(&copy), sizeof copy);
    const int rc = Z_KrnCopyBitmap(zw(&copy), reinterpret_cast<const ZwBitmap*>(bitmap), sizeof(AnnBitmap));
    if (rc != ANN_SUCCESS) return rc;
    if (p.bitmap.flags & ZWKRN_BMF_HASDATA) Z_KrnFreeBitmap(zw(&p.bitmap), sizeof(AnnBitmap));
    p.bitmap = copy;
    p.loaded = true;
    return ANN_SUCCESS;
}

void annRestorePointPicture() {
    // The next use loads the picture from the resource again.
    Picture& p = g_pictures[0];
    if (p.bitmap.flags & ZWKRN_BMF_HASDATA) Z_KrnFreeBitmap(zw(&p.bitmap), sizeof(AnnBitmap));
    std::memset(&p.bitmap, 0, sizeof p.bitmap);
    p.loaded = false;
}

void annFreeCachedPictures() {
    for (Picture& p : g_pictures) {
        if (p.bitmap.flags & ZWKRN_BMF_HASDATA) Z_KrnFreeBitmap(zw(&p.bitmap), sizeof(AnnBitmap));
        std::memset(&p.bitmap, 0, sizeof p.bitmap);
        p.loaded = false;
    }
}
