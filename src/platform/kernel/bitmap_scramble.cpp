// Keyed, reversible scrambling of a rectangle of an image, and the change of
// an image's storage order (view perspective) that keeps the picture as
// displayed.
//
// The scramble is obfuscation, not encryption: a 32-bit key drives a plain
// pseudo-random stream. Each pixel value of the rectangle (the palette index
// bits below 8 bits per pixel, all 24 or 32 bits above) is combined with two
// words of the stream, taken in storage order over the part of the rectangle
// that lies inside the image. Mode 6 undoes what mode 5 did with the same key
// and rectangle, as long as the image's storage order is the same.
#include <algorithm>
#include <cstring>

#include "bitmap.h"
#include "zwpixels.h"

namespace {
// splitmix32-style mixing, so that nearby keys (and key 0) give unrelated streams.
uint32_t mix(uint32_t x) {
    x += 0x9E3779B9u;
    x = (x ^ (x >> 16)) * 0x85EBCA6Bu;
    x = (x ^ (x >> 13)) * 0xC2B2AE35u;
    return x ^ (x >> 16);
}

class Stream {
public:
    explicit Stream(uint32_t key) : state_(mix(key) | 1u) {}
    uint32_t next() {  // xorshift32
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }

private:
    uint32_t state_;
};

uint32_t valueMask(int bpp) {
    return bpp >= 32 ? 0xFFFFFFFFu : (1u << bpp) - 1u;
}

// The displayed rectangle in storage order, clipped to the image.
bool storedRect(const ZwBitmap* bmp, int left, int top, int width, int height, RECT* out) {
    RECT r{left, top, int(std::min<int64_t>(int64_t(left) + width, INT32_MAX)),
           int(std::min<int64_t>(int64_t(top) + height, INT32_MAX))};
    if (Z_KrnMapRectToBitmap(bmp, ZWKRN_BITMAP_SIZE, ZWKRN_MAP_TO_STORED, &r) != ZWKRN_OK) return false;
    out->left = std::max<LONG>(r.left, 0);
    out->top = std::max<LONG>(r.top, 0);
    out->right = std::min<LONG>(r.right, bmp->width);
    out->bottom = std::min<LONG>(r.bottom, bmp->height);
    return true;
}
}  // namespace

extern "C" {
int ZWKRN_API Z_KrnScrambleBitmapRect(ZwBitmap* bmp, uint32_t size, int left, int top, int width, int height,
                                      uint32_t key, int mode) {
    if (!krn::validRecord(bmp, size) || !zwpix::imageValid(bmp) || width <= 0 || height <= 0 ||
        (mode != ZWKRN_SCRAMBLE && mode != ZWKRN_UNSCRAMBLE) || bmp->dc)
        return ZWKRN_ERR_PARAM;
    RECT r;
    if (!storedRect(bmp, left, top, width, height, &r)) return ZWKRN_ERR_PARAM;
    const int bpp = bmp->bitsPerPixel;
    const uint32_t mask = valueMask(bpp);
    Stream stream(key);
    for (LONG y = r.top; y < r.bottom; ++y) {
        uint8_t* row = zwpix::storedRow(bmp, int(y));
        for (LONG x = r.left; x < r.right; ++x) {
            const uint32_t a = stream.next() & mask, b = stream.next() & mask;
            uint32_t v = zwpix::readRaw(row, int(x), bpp);
            v = mode == ZWKRN_SCRAMBLE ? ((v ^ a) + b) & mask : ((v - b) & mask) ^ a;
            zwpix::writeRaw(row, int(x), bpp, v);
        }
    }
    return ZWKRN_OK;
}

int ZWKRN_API Z_KrnChangeViewPerspective(ZwBitmap* bmp, uint32_t size, int viewPerspective) {
    if (!krn::validRecord(bmp, size) || !zwpix::imageValid(bmp) || viewPerspective < 1 || viewPerspective > 8 ||
        bmp->dc)
        return ZWKRN_ERR_PARAM;
    const int old = bmp->viewPerspective;
    if (old == viewPerspective) return ZWKRN_OK;
    const int dw = zwpix::displayWidth(bmp), dh = zwpix::displayHeight(bmp);
    const int nw = zwpix::swapsAxes(viewPerspective) ? dh : dw;
    const int nh = zwpix::swapsAxes(viewPerspective) ? dw : dh;
    const int bpp = bmp->bitsPerPixel;
    const uint32_t row = zwpix::rowBytes(nw, bpp);
    if (!row) return ZWKRN_ERR_NO_MEMORY;
    const uint64_t total = uint64_t(row) * uint64_t(nh);
    if (total > zwpix::kMaxImageBytes) return ZWKRN_ERR_NO_MEMORY;
    auto* data = static_cast<uint8_t*>(Z_KrnAllocZero(1, uint32_t(total), __LINE__, __FILE__));
    if (!data) return ZWKRN_ERR_NO_MEMORY;
    for (int y = 0; y < dh; ++y) {
        for (int x = 0; x < dw; ++x) {
            int oc, orow, nc, nrow;
            zwpix::toStored(old, bmp->width, bmp->height, x, y, &oc, &orow);
            zwpix::toStored(viewPerspective, nw, nh, x, y, &nc, &nrow);
            const uint32_t v = zwpix::readRaw(zwpix::storedRow(bmp, orow), oc, bpp);
            zwpix::writeRaw(data + size_t(nrow) * row, nc, bpp, v);
        }
    }
    // The palette and the region (kept in displayed pixels) stay as they are.
    Z_KrnFree(bmp->data, __LINE__, __FILE__);
    bmp->data = data;
    bmp->dataSize = uint32_t(total);
    bmp->width = nw;
    bmp->height = nh;
    bmp->bytesPerRow = int32_t(row);
    bmp->viewPerspective = viewPerspective;
    return ZWKRN_OK;
}
}
