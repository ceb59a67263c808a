// Colour resolution changes of bitmap records: between any two of 1, 4, 8, 24
// and 32 bits per pixel. Rows keep their storage order and view perspective;
// 24 and 32 bits keep the record's colour order (32 bits: the fourth byte 0).
#include <cstring>

#include "bitmap.h"

namespace {
// RGBQUAD lists blue, green, red, so BGR bytes go in as stored and RGB bytes are swapped. The
// fourth byte of a 32-bit pixel is dropped.
RGBQUAD pixelAt(const ZwBitmap* b, const uint8_t* row, int x) {
    switch (b->bitsPerPixel) {
    // The leftmost pixel sits in the highest bit: x = 10 is byte 1, shifted right by 5.
    case 1: return b->palette[(row[x >> 3] >> (7 - (x & 7))) & 1];
    case 4: return b->palette[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15];
    case 8: return b->palette[row[x]];
    default: {
        const uint8_t* p = row + size_t(x) * (b->bitsPerPixel / 8);
        if (b->colorOrder == ZWKRN_ORDER_RGB) return RGBQUAD{p[2], p[1], p[0], 0};
        return RGBQUAD{p[0], p[1], p[2], 0};
    }
    }
}

int indexAt(const ZwBitmap* b, const uint8_t* row, int x) {
    switch (b->bitsPerPixel) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15;
    default: return row[x];
    }
}

// The 1 and 4 bit cases OR into the row, so it must start zeroed and take each pixel once; 8 bits
// overwrites.
void putIndex(uint8_t* row, int x, int bpp, int index) {
    switch (bpp) {
    case 1:
        if (index & 1) row[x >> 3] |= uint8_t(0x80 >> (x & 7));
        break;
    case 4: row[x >> 1] |= uint8_t((index & 15) << ((x & 1) ? 0 : 4)); break;
    default: row[x] = uint8_t(index); break;
    }
}

void putColor(uint8_t* row, int x, int bpp, int order, RGBQUAD c) {
    uint8_t* p = row + size_t(x) * (bpp / 8);
    if (order == ZWKRN_ORDER_RGB) {
        p[0] = c.rgbRed, p[1] = c.rgbGreen, p[2] = c.rgbBlue;
    } else {
        p[0] = c.rgbBlue, p[1] = c.rgbGreen, p[2] = c.rgbRed;
    }
    if (bpp == 32) p[3] = 0;
}

// The weights sum to 1000 and 500 rounds, so equal components give back their own value and white
// stays 255.
int luminance(RGBQUAD c) {
    return (c.rgbRed * 299 + c.rgbGreen * 587 + c.rgbBlue * 114 + 500) / 1000;
}

// Up to 8 bits the first colors palette entries decide, whether or not a pixel uses them; above
// that the pixels are scanned until one has unequal components.
bool isGray(const ZwBitmap* b) {
    if (b->bitsPerPixel <= 8) {
        for (int i = 0; i < b->colors; ++i) {
            const RGBQUAD& c = b->palette[i];
            if (c.rgbRed != c.rgbGreen || c.rgbGreen != c.rgbBlue) return false;
        }
        return true;
    }
    for (int y = 0; y < b->height; ++y) {
        const uint8_t* row = b->data + size_t(y) * b->bytesPerRow;
        for (int x = 0; x < b->width; ++x) {
            const RGBQUAD c = pixelAt(b, row, x);
            if (c.rgbRed != c.rgbGreen || c.rgbGreen != c.rgbBlue) return false;
        }
    }
    return true;
}

// The palette a reduction maps into.
enum class Scheme { Gray, Cube, Vga };
const RGBQUAD kVga[16] = {
    {0, 0, 0, 0},       {0, 0, 128, 0},   {0, 128, 0, 0},   {0, 128, 128, 0},
    {128, 0, 0, 0},     {128, 0, 128, 0}, {128, 128, 0, 0}, {192, 192, 192, 0},
    {128, 128, 128, 0}, {0, 0, 255, 0},   {0, 255, 0, 0},   {0, 255, 255, 0},
    {255, 0, 0, 0},     {255, 0, 255, 0}, {255, 255, 0, 0}, {255, 255, 255, 0},
};

// Returns the number of entries filled. The order of the entries has to agree with the indices
// mapColor computes for the same scheme.
int buildPalette(Scheme s, int bpp, RGBQUAD* pal) {
    switch (s) {
    case Scheme::Gray: krn::defaultPalette(pal, bpp); return 1 << bpp;
    case Scheme::Vga: std::memcpy(pal, kVga, sizeof kVga); return 16;
    case Scheme::Cube:
        // Blue varies fastest and red slowest, in six steps of 51: entry 157 is blue 51, green
        // 102, red 204.
        for (int i = 0; i < 216; ++i)
            pal[i] = RGBQUAD{BYTE(i % 6 * 51), BYTE(i / 6 % 6 * 51), BYTE(i / 36 * 51), 0};
        return 216;
    }
    return 0;
}

int mapColor(Scheme s, int bpp, RGBQUAD c) {
    switch (s) {
    case Scheme::Gray: {
        // Scales to the nearest level: luminance 128 gives (128 * 15 + 127) / 255 = 8 at 4 bits;
        // at 1 bit, 127 gives 0 and 128 gives 1.
        const int levels = (1 << bpp) - 1;
        return (luminance(c) * levels + 127) / 255;
    }
    case Scheme::Cube: {
        // Rounds to the nearest step, 25 to 0 and 26 to 1. Red 200, green 100, blue 30 become 4, 2
        // and 1, so the index is 1 + 12 + 144 = 157.
        auto q = [](int v) { return (v + 25) / 51; };
        return q(c.rgbBlue) + 6 * q(c.rgbGreen) + 36 * q(c.rgbRed);
    }
    case Scheme::Vga: {
        // The largest possible distance is 3 * 255 * 255 = 195075, so entry 0 always replaces the
        // start value; on a tie the lower index stays.
        int best = 0, bestD = 1 << 30;
        for (int i = 0; i < 16; ++i) {
            const int dr = c.rgbRed - kVga[i].rgbRed, dg = c.rgbGreen - kVga[i].rgbGreen,
                      db = c.rgbBlue - kVga[i].rgbBlue;
            const int d = dr * dr + dg * dg + db * db;
            if (d < bestD) best = i, bestD = d;
        }
        return best;
    }
    }
    return 0;
}
}  // namespace

extern "C" int ZWKRN_API Z_KrnChangeBitmapColorRes(ZwBitmap* bmp, uint32_t size, int bpp) {
    if (!krn::validRecord(bmp, size) || !krn::validDepth(bpp)) return ZWKRN_ERR_PARAM;
    // The loops below step by bytesPerRow and read width pixels from each row, so a record whose
    // row size does not match its width and depth is refused.
    if (!krn::hasData(bmp) || !bmp->data || !krn::validDepth(bmp->bitsPerPixel) ||
        (bmp->bitsPerPixel <= 8 && !bmp->palette) ||
        uint32_t(bmp->bytesPerRow) != krn::rowBytes(bmp->width, bmp->bitsPerPixel))
        return ZWKRN_ERR_PARAM;
    if (bpp == bmp->bitsPerPixel) return ZWKRN_OK;

    ZwBitmap out = *bmp;
    // out still holds bmp's pointers here, so it must not claim to own the image data.
    out.flags &= ~uint32_t(ZWKRN_BMF_HASDATA);
    int r = krn::allocImage(&out, bmp->width, bmp->height, bpp, nullptr, 0);
    if (r != ZWKRN_OK) return r;

    const int srcBpp = bmp->bitsPerPixel;
    if (bpp > 8) {
        for (int y = 0; y < bmp->height; ++y) {
            const uint8_t* s = bmp->data + size_t(y) * bmp->bytesPerRow;
            uint8_t* d = out.data + size_t(y) * out.bytesPerRow;
            for (int x = 0; x < bmp->width; ++x) putColor(d, x, bpp, out.colorOrder, pixelAt(bmp, s, x));
        }
    } else if (srcBpp <= 8 && bmp->colors <= (1 << bpp)) {
        // The palette fits: indices and palette are kept.
        std::memcpy(out.palette, bmp->palette, 256 * sizeof(RGBQUAD));
        out.colors = bmp->colors;
        for (int y = 0; y < bmp->height; ++y) {
            const uint8_t* s = bmp->data + size_t(y) * bmp->bytesPerRow;
            uint8_t* d = out.data + size_t(y) * out.bytesPerRow;
            for (int x = 0; x < bmp->width; ++x) {
                const int i = indexAt(bmp, s, x);
                // A pixel may hold an index beyond colors: 200 going to 4 bits becomes 0, where
                // putIndex alone would keep the low bits and store 8.
                putIndex(d, x, bpp, i < (1 << bpp) ? i : 0);
            }
        }
    } else {
        // One bit always maps by luminance, as do gray pictures at any depth; coloured ones get
        // the 216-entry cube at 8 bits and the 16 fixed colours at 4.
        const Scheme scheme = isGray(bmp) || bpp == 1 ? Scheme::Gray : bpp == 8 ? Scheme::Cube : Scheme::Vga;
        // The cube fills only 216 of the 256 entries; the rest stay zero.
        std::memset(out.palette, 0, 256 * sizeof(RGBQUAD));
        out.colors = buildPalette(scheme, bpp, out.palette);
        for (int y = 0; y < bmp->height; ++y) {
            const uint8_t* s = bmp->data + size_t(y) * bmp->bytesPerRow;
            uint8_t* d = out.data + size_t(y) * out.bytesPerRow;
            for (int x = 0; x < bmp->width; ++x) putIndex(d, x, bpp, mapColor(scheme, bpp, pixelAt(bmp, s, x)));
        }
    }
    // The region describes pixels, not depth: it moves to the new image.
    out.region = bmp->region;
    // Cleared so that releasing bmp does not take the region that out now holds.
    bmp->region = nullptr;
    krn::releaseImage(bmp);
    *bmp = out;
    return ZWKRN_OK;
}
