// The pictures that objects copy at creation, loaded on first use:
// the point picture and the pushpin's open and closed pictures.
#include <cstring>

#include "core/library.h"
#include "core/picture_cache.h"
#include "resource_ids.h"
#include "zwkrn.h"

namespace {
ZwBitmap* zw(AnnBitmap* b) { return reinterpret_cast<ZwBitmap*>(b); }
const ZwBitmap* zw(const AnnBitmap* b) { return reinterpret_cast<const ZwBitmap*>(b); }
bool hasData(const AnnBitmap& b) { return (b.flags & ZWKRN_BMF_HASDATA) != 0; }

// The point picture as it was first loaded, never changed afterwards: a
// host-set default point picture is replaced by it again on request.
AnnBitmap g_pointFirstLoaded{};

void releaseFirstLoaded(void*) { annReleaseBitmapPicture(&g_pointFirstLoaded, true); }

// A picture resource with image data, in the depth it comes in.
int loadBitmap(int id, AnnBitmap* out) {
    const int rc = annLoadResBitmap(id, out);
    if (rc != ANN_SUCCESS) return rc;
    return hasData(*out) ? ANN_SUCCESS : ANN_ERR_NO_IMAGE;
}

// The point picture; its first load also keeps the untouched copy.
int loadPoint(int id, AnnBitmap* out) {
    const int rc = loadBitmap(id, out);
    if (rc != ANN_SUCCESS || hasData(g_pointFirstLoaded)) return rc;
    if (Z_KrnCopyBitmap(zw(&g_pointFirstLoaded), zw(out), sizeof(AnnBitmap)) == 1)
        annReleaseAtShutdown(releaseFirstLoaded, &g_pointFirstLoaded);
    else
        std::memset(&g_pointFirstLoaded, 0, sizeof g_pointFirstLoaded);
    return ANN_SUCCESS;
}

// The same converted to 24 bits per pixel.
int load24Bits(int id, AnnBitmap* out) {
    const int rc = loadBitmap(id, out);
    if (rc != ANN_SUCCESS) return rc;
    if (out->bitsPerPixel != 24 && Z_KrnChangeBitmapColorRes(zw(out), sizeof(AnnBitmap), 24) != ANN_SUCCESS) {
        Z_KrnFreeBitmap(zw(out), sizeof(AnnBitmap));
        return ANN_ERR_NO_MEMORY;
    }
    return ANN_SUCCESS;
}

constinit AnnPictureCache<AnnBitmap, 1> g_point({IDR_POINT}, loadPoint, annReleaseBitmapPicture);
constinit AnnPictureCache<AnnBitmap, 2> g_pins({IDR_PIN_OPEN, IDR_PIN_CLOSED}, load24Bits, annReleaseBitmapPicture);
}  // namespace

const AnnBitmap* annGetPointPicture() { return g_point.get(IDR_POINT); }
const AnnBitmap* annGetPinOpenPicture() { return g_pins.get(IDR_PIN_OPEN); }
const AnnBitmap* annGetPinClosedPicture() { return g_pins.get(IDR_PIN_CLOSED); }

const AnnBitmap* annGetFirstLoadedPointPicture() {
    g_point.get(IDR_POINT);
    return hasData(g_pointFirstLoaded) ? &g_pointFirstLoaded : nullptr;
}

int annSetPointPicture(const AnnBitmap* picture) {
    if (picture && !hasData(*picture)) return ANN_ERR_INVALID_PARAMETER;
    g_point.get(IDR_POINT);  // the first load also fills the first-loaded copy
    const AnnBitmap* source = picture ? picture : &g_pointFirstLoaded;
    if (!hasData(*source)) {
        g_point.reset(IDR_POINT);  // nothing to copy: the next use loads the resource
        return ANN_SUCCESS;
    }
    // The current picture stays until its replacement is made.
    AnnBitmap copy{};
    Z_KrnInitBitmap(zw(&copy), sizeof copy);
    const int rc = Z_KrnCopyBitmap(zw(&copy), zw(source), sizeof(AnnBitmap));
    if (rc != 1) return rc;
    g_point.replace(IDR_POINT, copy);
    return ANN_SUCCESS;
}

void annFreeCachedPictures() {
    g_point.release();
    g_pins.release();
    annReleaseBitmapPicture(&g_pointFirstLoaded, true);
}
