// The pictures that objects copy at creation, loaded on first use:
// the point picture and the pushpin's open and closed pictures.
#include "core/library.h"
#include "core/picture_cache.h"
#include "resource_ids.h"
#include "zwkrn.h"

namespace {
// A picture resource with image data, in the depth it comes in.
int loadBitmap(int id, AnnBitmap* out) {
    const int rc = annLoadResBitmap(id, out);
    if (rc != ANN_SUCCESS) return rc;
    return (out->flags & ZWKRN_BMF_HASDATA) ? ANN_SUCCESS : ANN_ERR_NO_IMAGE;
}

// The same converted to 24 bits per pixel.
int load24Bits(int id, AnnBitmap* out) {
    const int rc = loadBitmap(id, out);
    if (rc != ANN_SUCCESS) return rc;
    if (out->bitsPerPixel != 24 &&
        Z_KrnChangeBitmapColorRes(reinterpret_cast<ZwBitmap*>(out), sizeof(AnnBitmap), 24) != ANN_SUCCESS) {
        Z_KrnFreeBitmap(reinterpret_cast<ZwBitmap*>(out), sizeof(AnnBitmap));
        return ANN_ERR_NO_MEMORY;
    }
    return ANN_SUCCESS;
}

constinit AnnPictureCache<AnnBitmap, 1> g_point({IDR_POINT}, loadBitmap, annReleaseBitmapPicture);
constinit AnnPictureCache<AnnBitmap, 2> g_pins({IDR_PIN_OPEN, IDR_PIN_CLOSED}, load24Bits, annReleaseBitmapPicture);
}  // namespace

const AnnBitmap* annGetPointPicture() { return g_point.get(IDR_POINT); }
const AnnBitmap* annGetPinOpenPicture() { return g_pins.get(IDR_PIN_OPEN); }
const AnnBitmap* annGetPinClosedPicture() { return g_pins.get(IDR_PIN_CLOSED); }

int annReplacePointPicture(const AnnBitmap* bitmap) {
    AnnBitmap copy;
    Z_KrnInitBitmap(reinterpret_cast<ZwBitmap*>(&copy), sizeof copy);
    const int rc = Z_KrnCopyBitmap(reinterpret_cast<ZwBitmap*>(&copy), reinterpret_cast<const ZwBitmap*>(bitmap),
                                   sizeof(AnnBitmap));
    if (rc != ANN_SUCCESS) return rc;
    g_point.replace(IDR_POINT, copy);
    return ANN_SUCCESS;
}

// The next use loads the picture from the resource again.
void annRestorePointPicture() { g_point.reset(IDR_POINT); }

void annFreeCachedPictures() {
    g_point.release();
    g_pins.release();
}
