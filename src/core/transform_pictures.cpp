// Turning an object's picture with its object: top to bottom, left to right,
// or by an angle, through the kernel library's bitmap operations (which carry
// the picture's region along). A record without image data is left as it is.
#include "core/transform.h"
#include "zwpixels.h"

namespace {
ZwBitmap* zw(AnnBitmap* b) { return reinterpret_cast<ZwBitmap*>(b); }

int status(int krn) {
    if (krn == ZWKRN_OK) return ANN_SUCCESS;
    return krn == ZWKRN_ERR_NO_MEMORY ? ANN_ERR_NO_MEMORY : ANN_ERR_INVALID_PARAMETER;
}

// Null: nothing to turn (1); otherwise the picture can be turned (0) or is broken (-13).
int check(AnnBitmap* bitmap) {
    if (!bitmap) return ANN_ERR_INVALID_PARAMETER;
    ZwBitmap* b = zw(bitmap);
    if (!zwpix::hasData(b)) return ANN_SUCCESS;
    return zwpix::imageValid(b) ? 0 : ANN_ERR_INVALID_PARAMETER;
}
}  // namespace

int annFlipPicture(AnnBitmap* bitmap) {
    if (const int rc = check(bitmap)) return rc;
    return status(Z_KrnFlipBitmap(zw(bitmap), sizeof(AnnBitmap)));
}

int annReversePicture(AnnBitmap* bitmap) {
    if (const int rc = check(bitmap)) return rc;
    return status(Z_KrnReverseBitmap(zw(bitmap), sizeof(AnnBitmap)));
}

int annRotatePicture(AnnBitmap* bitmap, int hundredths) {
    if (const int rc = check(bitmap)) return rc;
    // The corners the turned picture gains are black.
    return status(Z_KrnRotateBitmap(zw(bitmap), sizeof(AnnBitmap), hundredths, 1, RGB(0, 0, 0)));
}
