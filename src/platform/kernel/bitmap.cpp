// Bitmap records: initialise, allocate, free and copy. The has-data flag is the
// record's ownership mark: a record without it owns nothing (its pointers may
// be a byte copy of another record's and are never freed through it).
#include <cstring>

#include "bitmap.h"

namespace {
// Manages the memory and handles behind bitmap records. Allocating and copying both build the new
// image in a local record and release the old one only when nothing more can fail, so an error
// leaves the caller's record intact. allocImage and releaseImage do the work, and the exported
// calls check the record first. Raw memory must go through Z_KrnInitBitmap before any other call,
// because releasing reads the flags. The limit here applies to a row and to a whole image, and
// keeps both within a signed 32-bit value.
constexpr uint64_t kMaxImageBytes = 0x7FFFFFF0u;
}

namespace krn {
// Rounds the bits up to whole 32-bit units. For 5 pixels of 24 bits, 120 bits become (120 + 31) /
// 32 = 4 units, or 16 bytes. The 64-bit arithmetic keeps wide images from wrapping before the
// limit is tested.
uint32_t rowBytes(int width, int bpp) {
    if (width <= 0 || !validDepth(bpp)) return 0;
    const uint64_t bits = uint64_t(width) * uint64_t(bpp);
    const uint64_t bytes = (bits + 31) / 32 * 4;
    return bytes > kMaxImageBytes ? 0 : uint32_t(bytes);
}

// Spreads the entries evenly from 0 to 255: 1 bit gives 0 and 255, 4 bits give steps of 17, and 8
// bits give the index itself. The caller provides room for all 2^bpp entries.
void defaultPalette(RGBQUAD* out, int bpp) {
    const int n = 1 << bpp;
    for (int i = 0; i < n; ++i) {
        const BYTE v = BYTE(n == 1 ? 0 : i * 255 / (n - 1));
        out[i] = RGBQUAD{v, v, v, 0};
    }
}

// Writes to the record only after every allocation has succeeded. It overwrites the old pointers
// without freeing them, so the caller must have dealt with those.
int allocImage(ZwBitmap* bmp, int width, int height, int bpp, const RGBQUAD* palette, int paletteCount) {
    if (width <= 0 || height <= 0 || !validDepth(bpp)) return ZWKRN_ERR_PARAM;
    const uint32_t row = rowBytes(width, bpp);
    if (!row) return ZWKRN_ERR_NO_MEMORY;  // too large to hold
    // Needs 64 bits: a row of 131072 bytes times 32768 rows is 2^32, which would wrap to 0 in 32
    // bits and pass the limit.
    const uint64_t total = uint64_t(row) * uint64_t(height);
    if (total > kMaxImageBytes) return ZWKRN_ERR_NO_MEMORY;
    auto* data = static_cast<uint8_t*>(Z_KrnAllocZero(1, uint32_t(total), __LINE__, __FILE__));
    if (!data) return ZWKRN_ERR_NO_MEMORY;
    RGBQUAD* pal = nullptr;
    int colors = 0;
    if (bpp <= 8) {
        // Always 256 entries, whatever the depth, because Z_KrnCopyBitmap copies that many.
        pal = static_cast<RGBQUAD*>(Z_KrnAllocZero(256, sizeof(RGBQUAD), __LINE__, __FILE__));
        if (!pal) {
            Z_KrnFree(data, __LINE__, __FILE__);
            return ZWKRN_ERR_NO_MEMORY;
        }
        colors = 1 << bpp;
        if (palette && paletteCount > 0) {
            // A short palette lowers the colour count. With 16 entries at 8 bits, colors is 16 and
            // the other 240 entries stay zero.
            if (paletteCount < colors) colors = paletteCount;
            std::memcpy(pal, palette, sizeof(RGBQUAD) * size_t(colors));
        } else {
            defaultPalette(pal, bpp);
        }
    }
    bmp->width = width;
    bmp->height = height;
    bmp->bitsPerPixel = bpp;
    bmp->bytesPerRow = int32_t(row);
    bmp->colors = colors;
    bmp->data = data;
    bmp->palette = pal;
    bmp->dataSize = uint32_t(total);
    bmp->region = nullptr;
    bmp->dc = nullptr;
    bmp->dib = nullptr;
    bmp->oldBitmap = nullptr;
    bmp->accessCount = 0;
    // Once the has-data flag is set it also covers the region, so the separate region flag is
    // cleared.
    bmp->flags = (bmp->flags & ~uint32_t(ZWKRN_BMF_OWNREGION)) | ZWKRN_BMF_HASDATA;
    return ZWKRN_OK;
}

void releaseImage(ZwBitmap* bmp) {
    if (hasData(bmp)) {
        if (bmp->dc) {
            // A bitmap cannot be deleted while it is selected into a device context, so the
            // earlier one is put back before the context and the DIB are deleted.
            if (bmp->oldBitmap) SelectObject(bmp->dc, bmp->oldBitmap);
            Z_KrnDeleteDC(bmp->dc);
        }
        if (bmp->dib) Z_KrnDeleteObject(bmp->dib);
        if (bmp->region) Z_KrnDeleteObject(bmp->region);
        Z_KrnFree(bmp->palette, __LINE__, __FILE__);
        Z_KrnFree(bmp->data, __LINE__, __FILE__);
    } else if ((bmp->flags & ZWKRN_BMF_OWNREGION) && bmp->region) {
        // Without image data the record can still own a region of its own, marked by its own flag.
        Z_KrnDeleteObject(bmp->region);
    }
    // For a record that owns nothing, this only drops the borrowed pointers. Clearing the flags
    // below makes a second release harmless.
    bmp->data = nullptr;
    bmp->palette = nullptr;
    bmp->region = nullptr;
    bmp->dataSize = 0;
    bmp->dc = nullptr;
    bmp->dib = nullptr;
    bmp->oldBitmap = nullptr;
    bmp->accessCount = 0;
    bmp->flags &= ~uint32_t(ZWKRN_BMF_HASDATA | ZWKRN_BMF_OWNREGION);
}
}  // namespace krn

extern "C" {
// Overwrites everything without releasing it, so use it on new records, not on one that holds an
// image.
int ZWKRN_API Z_KrnInitBitmap(ZwBitmap* bmp, uint32_t size) {
    if (!krn::validRecord(bmp, size)) return ZWKRN_ERR_PARAM;
    std::memset(bmp, 0, sizeof *bmp);
    bmp->viewPerspective = ZWKRN_VIEW_TOPDOWN;
    bmp->colorOrder = ZWKRN_ORDER_BGR;
    bmp->xResolution = ZWKRN_DEFAULT_DPI;
    bmp->yResolution = ZWKRN_DEFAULT_DPI;
    return ZWKRN_OK;
}

int ZWKRN_API Z_KrnAllocBitmap(ZwBitmap* bmp, uint32_t size, int width, int height, int bpp, int order,
                               const RGBQUAD* palette, int viewPerspective) {
    if (!krn::validRecord(bmp, size) || width <= 0 || height <= 0 || !krn::validDepth(bpp) ||
        (order != ZWKRN_ORDER_BGR && order != ZWKRN_ORDER_RGB) || viewPerspective < 1 || viewPerspective > 8)
        return ZWKRN_ERR_PARAM;
    ZwBitmap fresh = *bmp;
    // The byte copy still carries the old pointers. Without the ownership flags it cannot free
    // what bmp still owns.
    fresh.flags &= ~uint32_t(ZWKRN_BMF_HASDATA | ZWKRN_BMF_OWNREGION);
    // A palette passed in for 8 bits or fewer must hold the full 2^bpp entries, as its length is
    // not given.
    const int r = krn::allocImage(&fresh, width, height, bpp, palette, palette ? 1 << bpp : 0);
    if (r != ZWKRN_OK) return r;
    // This also releases the old region, so the new image starts without one.
    krn::releaseImage(bmp);
    fresh.colorOrder = order;
    fresh.viewPerspective = viewPerspective;
    if (fresh.xResolution <= 0) fresh.xResolution = ZWKRN_DEFAULT_DPI;
    if (fresh.yResolution <= 0) fresh.yResolution = ZWKRN_DEFAULT_DPI;
    *bmp = fresh;
    return ZWKRN_OK;
}

int ZWKRN_API Z_KrnFreeBitmap(ZwBitmap* bmp, uint32_t size) {
    if (!krn::validRecord(bmp, size)) return ZWKRN_ERR_PARAM;
    krn::releaseImage(bmp);
    return ZWKRN_OK;
}

// A deep copy: image, palette and region; the copy has no device context.
// What the destination held before is released.
int ZWKRN_API Z_KrnCopyBitmap(ZwBitmap* dst, const ZwBitmap* src, uint32_t size) {
    if (!krn::validRecord(dst, size) || !src) return ZWKRN_ERR_PARAM;
    if (dst == src) return ZWKRN_OK;
    ZwBitmap copy = *src;
    copy.flags &= ~uint32_t(ZWKRN_BMF_HASDATA | ZWKRN_BMF_OWNREGION);
    krn::releaseImage(&copy);  // owns nothing yet: only clears the fields
    if (!krn::hasData(src) && (src->flags & ZWKRN_BMF_OWNREGION) && src->region) {
        // A region without image data is copied on its own.
        copy.region = Z_KrnCreateRectRgn(0, 0, 0, 0, __LINE__, __FILE__);
        if (!copy.region) return ZWKRN_ERR_NO_MEMORY;
        // CombineRgn needs an existing destination region, which is why an empty one is created
        // first.
        if (CombineRgn(copy.region, src->region, nullptr, RGN_COPY) == ERROR) {
            Z_KrnDeleteObject(copy.region);
            return ZWKRN_ERR_NO_MEMORY;
        }
        copy.flags |= ZWKRN_BMF_OWNREGION;
    }
    if (krn::hasData(src)) {
        // The row length must match the geometry, because the copy size below is computed from
        // width, height and depth. A source with another stride would be read at the wrong length.
        if (!src->data || !krn::validDepth(src->bitsPerPixel) || src->height <= 0 ||
            uint32_t(src->bytesPerRow) != krn::rowBytes(src->width, src->bitsPerPixel))
            return ZWKRN_ERR_PARAM;
        const int r = krn::allocImage(&copy, src->width, src->height, src->bitsPerPixel, nullptr, 0);
        if (r != ZWKRN_OK) return r;
        std::memcpy(copy.data, src->data, copy.dataSize);
        // allocImage was given no palette, so it set a full grey ramp and count. The source's
        // count and entries replace them.
        copy.colors = src->colors;
        if (copy.palette && src->palette) std::memcpy(copy.palette, src->palette, 256 * sizeof(RGBQUAD));
        if (src->region) {
            copy.region = Z_KrnCreateRectRgn(0, 0, 0, 0, __LINE__, __FILE__);
            if (!copy.region || CombineRgn(copy.region, src->region, nullptr, RGN_COPY) == ERROR) {
                // The copy has its has-data flag by now, so this frees its pixels and palette, and
                // the region if it was created.
                krn::releaseImage(&copy);
                return ZWKRN_ERR_NO_MEMORY;
            }
        }
    }
    // The destination is released last, so each failure above leaves it unchanged.
    krn::releaseImage(dst);
    *dst = copy;
    return ZWKRN_OK;
}
}
