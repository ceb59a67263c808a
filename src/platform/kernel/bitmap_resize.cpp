// Resizing a bitmap record in place.
#include <cstring>

#include "bitmap.h"
#include "zwpixels.h"

namespace {
// The pixel of the picture as displayed at (x, y), raw.
uint32_t displayed(const ZwBitmap* b, int x, int y) {
    int col, row;
    zwpix::toStored(b->viewPerspective, b->width, b->height, x, y, &col, &row);
    return zwpix::readRaw(zwpix::storedRow(b, row), col, b->bitsPerPixel);
}

// Position of a new pixel's centre in the old picture, in 1/256 pixels,
// measured from the first old pixel's centre and kept inside the picture.
int32_t sourcePos(int x, int oldSize, int newSize) {
    // Shrinking 4 pixels to 2 puts x = 0 at 1 * 4 * 256 / 4 - 128 = 128, midway between old pixels
    // 0 and 1, and x = 1 at 640, midway between 2 and 3.
    const int64_t p = ((int64_t(2 * x + 1) * oldSize * 256) / (2 * int64_t(newSize))) - 128;
    // Enlarging 2 pixels to 4 gives -64 for the first and 320 for the last, which are held to 0
    // and 256.
    const int64_t last = int64_t(oldSize - 1) * 256;
    return int32_t(p < 0 ? 0 : p > last ? last : p);
}

uint32_t blend(uint32_t a, uint32_t b, uint32_t c, uint32_t d, int fx, int fy, int bytes) {
    uint32_t out = 0;
    for (int k = 0; k < bytes; ++k) {
        const int sh = 8 * k;
        const int top = int((a >> sh) & 0xFF) * (256 - fx) + int((b >> sh) & 0xFF) * fx;
        const int bottom = int((c >> sh) & 0xFF) * (256 - fx) + int((d >> sh) & 0xFF) * fx;
        // Each pair of weights sums to 256, so the value is scaled by 65536 and 32768 rounds it: 0
        // above and 255 below at fy = 128 give 128.
        const int v = (top * (256 - fy) + bottom * fy + 32768) >> 16;
        out |= uint32_t(v > 255 ? 255 : v) << sh;
    }
    return out;
}
}  // namespace

extern "C" int ZWKRN_API Z_KrnResizeBitmap(ZwBitmap* bmp, uint32_t size, int width, int height, int mode) {
    if (!krn::validRecord(bmp, size) || !zwpix::imageValid(bmp) || width <= 0 || height <= 0 ||
        (mode != ZWKRN_RESIZE_NEAREST && mode != ZWKRN_RESIZE_SMOOTH))
        return ZWKRN_ERR_PARAM;
    // Palette indices cannot be averaged, so depths below 24 bits take the nearest pixel even when
    // smooth is asked for.
    if (mode == ZWKRN_RESIZE_NEAREST || bmp->bitsPerPixel < 24) {
        ZwBitmap work;
        Z_KrnInitBitmap(&work, size);
        int rc = Z_KrnResizeBitmapInto(bmp, &work, size, width, height, 0, ZWKRN_RESIZE_NEAREST);
        if (rc != ZWKRN_OK) return rc;
        // The resampled record comes back with the default resolution, so bmp's own is copied
        // before bmp is overwritten.
        Z_KrnCopyBitmapInfo(bmp, &work, size);
        work.paintFlags = bmp->paintFlags;
        krn::releaseImage(bmp);
        *bmp = work;
        return ZWKRN_OK;
    }
    const int w = zwpix::displayWidth(bmp), h = zwpix::displayHeight(bmp);
    const int depth = bmp->bitsPerPixel, bytes = depth / 8;
    ZwBitmap work = *bmp;
    work.flags &= ~uint32_t(ZWKRN_BMF_HASDATA | ZWKRN_BMF_OWNREGION);
    krn::releaseImage(&work);  // owns nothing yet: only clears the fields
    const int rc = krn::allocImage(&work, width, height, depth, nullptr, 0);
    if (rc != ZWKRN_OK) return rc;
    // displayed() already resolves the old view perspective, so the new rows are written top-down.
    work.viewPerspective = ZWKRN_VIEW_TOPDOWN;
    for (int y = 0; y < height; ++y) {
        const int32_t py = sourcePos(y, h, height);
        // On the last old row y1 repeats y0, so no row past the picture is read.
        const int y0 = py >> 8, y1 = y0 + 1 < h ? y0 + 1 : y0, fy = py & 0xFF;
        uint8_t* row = zwpix::storedRow(&work, y);
        for (int x = 0; x < width; ++x) {
            const int32_t px = sourcePos(x, w, width);
            const int x0 = px >> 8, x1 = x0 + 1 < w ? x0 + 1 : x0, fx = px & 0xFF;
            zwpix::writeRaw(row, x, depth,
                            blend(displayed(bmp, x0, y0), displayed(bmp, x1, y0), displayed(bmp, x0, y1),
                                  displayed(bmp, x1, y1), fx, fy, bytes));
        }
    }
    // The loop reads bmp's old pixels, so they can be released only here.
    krn::releaseImage(bmp);
    *bmp = work;
    return ZWKRN_OK;
}
