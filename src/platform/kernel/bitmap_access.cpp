// Direct access to the pixels of bitmap records: rows in storage order,
// single pixels, the palette, the grey test and filling (inside the record's
// region when it has one).
#include <algorithm>
#include <cstring>

#include "bitmap.h"
#include "zwpixels.h"

namespace {
// Reads and changes pixels in place, after checking that the record holds a valid image. Whole-row
// calls also need an open access: Z_KrnAccessBitmap raises a count, Z_KrnReleaseBitmap lowers it,
// and the row calls fail while it is 0. The single pixel, palette, grey and fill calls do not look
// at that count. Rows and columns are in storage order, except when filling a region, whose
// rectangles are in display coordinates and are mapped to stored pixels one by one.
bool validImage(const ZwBitmap* bmp, uint32_t size) {
    return krn::validRecord(bmp, size) && zwpix::imageValid(bmp);
}

// Sets every displayed pixel of the rectangle (clipped to the picture).
void fillDisplayRect(ZwBitmap* b, RECT r, uint32_t raw) {
    // A rectangle from -5 to 10 on a picture 8 wide becomes 0 to 8. One that lies wholly outside
    // ends up empty, and the loops do not run.
    r.left = std::max<LONG>(r.left, 0);
    r.top = std::max<LONG>(r.top, 0);
    r.right = std::min<LONG>(r.right, zwpix::displayWidth(b));
    r.bottom = std::min<LONG>(r.bottom, zwpix::displayHeight(b));
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            int c, row;
            // The view perspective can mirror the picture or swap its axes, so a displayed row
            // need not be a stored row. Each pixel is therefore mapped separately.
            zwpix::toStored(b->viewPerspective, b->width, b->height, x, y, &c, &row);
            zwpix::writeRaw(zwpix::storedRow(b, row), c, b->bitsPerPixel, raw);
        }
    }
}

// Fills inside the region: ZWKRN_OK, or ZWKRN_ERR_NO_MEMORY when its
// rectangles cannot be read.
int fillRegion(ZwBitmap* b, HRGN region, uint32_t raw) {
    // Called without a buffer, GetRegionData returns the size it needs, and the second call fills
    // a block of that size.
    const DWORD bytes = GetRegionData(region, 0, nullptr);
    if (!bytes) return ZWKRN_ERR_NO_MEMORY;
    auto* data = static_cast<RGNDATA*>(Z_KrnAlloc(1, bytes, __LINE__, __FILE__));
    if (!data) return ZWKRN_ERR_NO_MEMORY;
    if (GetRegionData(region, bytes, data) != bytes) {
        Z_KrnFree(data, __LINE__, __FILE__);
        return ZWKRN_ERR_NO_MEMORY;
    }
    const RECT* rects = reinterpret_cast<const RECT*>(data->Buffer);
    // A region is stored as a list of rectangles. An empty region has none, so nothing is filled
    // and the result is still ZWKRN_OK.
    for (DWORD i = 0; i < data->rdh.nCount; ++i) fillDisplayRect(b, rects[i], raw);
    Z_KrnFree(data, __LINE__, __FILE__);
    return ZWKRN_OK;
}
}  // namespace

extern "C" {
int ZWKRN_API Z_KrnAccessBitmap(ZwBitmap* bmp, uint32_t size) {
    if (!validImage(bmp, size)) return ZWKRN_ERR_PARAM;
    // Accesses nest: each successful call needs its own Z_KrnReleaseBitmap.
    ++bmp->accessCount;
    return ZWKRN_OK;
}

int ZWKRN_API Z_KrnReleaseBitmap(ZwBitmap* bmp, uint32_t size) {
    // Refusing at 0 keeps an unmatched release from taking the count below zero.
    if (!krn::validRecord(bmp, size) || !zwpix::hasData(bmp) || bmp->accessCount == 0) return ZWKRN_ERR_PARAM;
    --bmp->accessCount;
    return ZWKRN_OK;
}

int ZWKRN_API Z_KrnGetBitmapRow(const ZwBitmap* bmp, uint32_t size, int row, void* buffer, uint32_t bytes) {
    if (!validImage(bmp, size) || !bmp->accessCount || !buffer || row < 0 || row >= bmp->height)
        return ZWKRN_ERR_PARAM;
    // Copies the smaller of the two lengths. With a 16-byte row, a request for 20 copies 16 and
    // leaves the last 4 bytes of the buffer untouched. The row's padding counts as part of it.
    std::memcpy(buffer, zwpix::storedRow(bmp, row), std::min<uint32_t>(bytes, uint32_t(bmp->bytesPerRow)));
    return ZWKRN_OK;
}

int ZWKRN_API Z_KrnPutBitmapRow(ZwBitmap* bmp, uint32_t size, int row, const void* buffer, uint32_t bytes) {
    if (!validImage(bmp, size) || !bmp->accessCount || !buffer || row < 0 || row >= bmp->height)
        return ZWKRN_ERR_PARAM;
    // A buffer shorter than the row replaces only the start of the row, and extra bytes in a
    // longer one are ignored.
    std::memcpy(zwpix::storedRow(bmp, row), buffer, std::min<uint32_t>(bytes, uint32_t(bmp->bytesPerRow)));
    return ZWKRN_OK;
}

int32_t ZWKRN_API Z_KrnGetPixelColor(const ZwBitmap* bmp, uint32_t size, int row, int column) {
    if (!validImage(bmp, size) || row < 0 || row >= bmp->height || column < 0 || column >= bmp->width)
        return ZWKRN_ERR_PARAM;
    const uint32_t raw = zwpix::readRaw(zwpix::storedRow(bmp, row), column, bmp->bitsPerPixel);
    // Up to 8 bits the result is the palette index with a marker bit pattern, not a colour.
    // Callers must tell this, a plain colour and the error code apart in one return value.
    if (bmp->bitsPerPixel <= 8) return int32_t(ZWKRN_PALETTE_INDEX | raw);
    return int32_t(zwpix::rawColor(bmp, raw));
}

// Returns the number of entries copied, which can be less than asked for, or an error code. Images
// above 8 bits have no palette and give 0.
int ZWKRN_API Z_KrnGetBitmapColors(const ZwBitmap* bmp, uint32_t size, int first, int count, RGBQUAD* out) {
    if (!validImage(bmp, size) || first < 0 || count < 0 || (count > 0 && !out)) return ZWKRN_ERR_PARAM;
    if (bmp->bitsPerPixel > 8) return 0;
    const int entries = std::min(bmp->colors, 1 << bmp->bitsPerPixel);
    if (first >= entries) return 0;
    // With 16 entries, first 10 and count 10, only 6 are copied.
    const int n = std::min(count, entries - first);
    std::memcpy(out, bmp->palette + first, sizeof(RGBQUAD) * size_t(n));
    return n;
}

// Returns 1 for grey, 0 for coloured, or an error code, so the result should not be tested as a
// plain boolean.
int ZWKRN_API Z_KrnIsGrayBitmap(const ZwBitmap* bmp, uint32_t size) {
    if (!validImage(bmp, size)) return ZWKRN_ERR_PARAM;
    auto gray = [](COLORREF c) { return GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c); };
    if (bmp->bitsPerPixel <= 8) {
        // Only the palette is tested, not the pixels: one coloured entry gives 0 even if no pixel
        // uses it.
        const int entries = std::min(bmp->colors, 1 << bmp->bitsPerPixel);
        for (int i = 0; i < entries; ++i)
            if (!gray(zwpix::rawColor(bmp, uint32_t(i)))) return 0;
        return 1;
    }
    for (int y = 0; y < bmp->height; ++y) {
        const uint8_t* row = zwpix::storedRow(bmp, y);
        for (int x = 0; x < bmp->width; ++x)
            if (!gray(zwpix::rawColor(bmp, zwpix::readRaw(row, x, bmp->bitsPerPixel)))) return 0;
    }
    return 1;
}

int ZWKRN_API Z_KrnFillBitmap(ZwBitmap* bmp, uint32_t size, COLORREF color) {
    if (!validImage(bmp, size)) return ZWKRN_ERR_PARAM;
    // The colour is converted once to the value stored at this depth, and both ways of filling
    // write that value.
    const uint32_t raw = zwpix::colorRaw(bmp, color);
    if (bmp->region) return fillRegion(bmp, bmp->region, raw);
    // The first row pixel by pixel, the others copied from it.
    uint8_t* first = zwpix::storedRow(bmp, 0);
    for (int x = 0; x < bmp->width; ++x) zwpix::writeRaw(first, x, bmp->bitsPerPixel, raw);
    // Copies whole stored rows, so depths where several pixels share a byte need no special
    // handling.
    for (int y = 1; y < bmp->height; ++y) std::memcpy(zwpix::storedRow(bmp, y), first, size_t(bmp->bytesPerRow));
    return ZWKRN_OK;
}
}
