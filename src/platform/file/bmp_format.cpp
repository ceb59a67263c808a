// BMP headers: the file header, the information header, the palette and the
// rows, each checked against what the buffer holds.
#include <cstring>

#include "bmp_format.h"

namespace {
constexpr uint32_t kFileHeader = 14;
constexpr uint32_t kInfoHeader = 40;
constexpr uint64_t kMaxImageBytes = 0x7FFFFFF0u;
constexpr uint32_t kBiRgb = 0, kBiBitfields = 3;

uint32_t u32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
int32_t i32(const uint8_t* p) {
    return int32_t(u32(p));
}
uint16_t u16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

// Pixels per metre to dots per inch, rounded; 96 where the file says nothing.
int32_t dpiOf(int32_t ppm) {
    if (ppm <= 0) return ZWKRN_DEFAULT_DPI;
    const int32_t dpi = int32_t((int64_t(ppm) * 254 + 5000) / 10000);
    return dpi > 0 ? dpi : 1;
}
}  // namespace

namespace fil {
int parseBmp(const uint8_t* b, uint32_t size, BmpLayout* out) {
    if (!b || !out) return ZWFIL_ERR_PARAM;
    *out = BmpLayout{};
    if (size < 2 || b[0] != 'B' || b[1] != 'M') return ZWFIL_ERR_WRONG_FORMAT;
    if (size < kFileHeader + kInfoHeader) return ZWFIL_ERR_FORMAT;
    const uint32_t offBits = u32(b + 10);
    const uint8_t* h = b + kFileHeader;
    const uint32_t infoSize = u32(h);
    if (infoSize == 12) return ZWFIL_ERR_NOT_SUPPORTED;  // OS/2 core header
    if (infoSize < kInfoHeader || infoSize > size - kFileHeader) return ZWFIL_ERR_FORMAT;
    const int32_t width = i32(h + 4), height = i32(h + 8);
    const uint16_t planes = u16(h + 12), bpp = u16(h + 14);
    const uint32_t compression = u32(h + 16);
    const int32_t ppmX = i32(h + 24), ppmY = i32(h + 28);
    const uint32_t clrUsed = u32(h + 32);
    if (width <= 0 || height == 0 || height == INT32_MIN || planes != 1) return ZWFIL_ERR_FORMAT;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return ZWFIL_ERR_NOT_SUPPORTED;

    // Colour masks of BI_BITFIELDS: in the header from version 4 on, else
    // right after it. Only the standard 8-8-8 layout of 32 bits is taken.
    uint64_t tableAt = kFileHeader + uint64_t(infoSize);
    if (compression == kBiBitfields) {
        if (bpp != 32) return ZWFIL_ERR_NOT_SUPPORTED;
        const uint8_t* masks = h + 40;
        if (infoSize < 52) {
            if (tableAt + 12 > size) return ZWFIL_ERR_FORMAT;
            masks = b + tableAt;
            tableAt += 12;
        }
        if (u32(masks) != 0x00FF0000 || u32(masks + 4) != 0x0000FF00 || u32(masks + 8) != 0x000000FF)
            return ZWFIL_ERR_NOT_SUPPORTED;
    } else if (compression != kBiRgb) {
        return ZWFIL_ERR_NOT_SUPPORTED;
    }

    // The palette: 2^bpp entries unless the header says fewer; above 8 bits
    // an optional table the rows come after.
    uint64_t colors = 0;
    if (bpp <= 8) {
        const uint32_t full = 1u << bpp;
        if (clrUsed > full) return ZWFIL_ERR_FORMAT;
        colors = clrUsed ? clrUsed : full;
    } else {
        colors = clrUsed;
    }
    const uint64_t paletteEnd = tableAt + colors * 4;
    if (paletteEnd > size || offBits < paletteEnd || offBits > size) return ZWFIL_ERR_FORMAT;

    const uint64_t row = (uint64_t(width) * bpp + 31) / 32 * 4;
    const uint64_t rows = height < 0 ? uint64_t(-int64_t(height)) : uint64_t(height);
    const uint64_t image = row * rows;
    if (image > kMaxImageBytes || image > uint64_t(size) - offBits) return ZWFIL_ERR_FORMAT;

    out->width = width;
    out->height = int32_t(rows);
    out->topDown = height < 0;
    out->bitsPerPixel = bpp;
    out->bytesPerRow = uint32_t(row);
    out->colors = bpp <= 8 ? int32_t(colors) : 0;
    out->palette = bpp <= 8 ? b + tableAt : nullptr;
    out->pixels = b + offBits;
    out->xResolution = dpiOf(ppmX);
    out->yResolution = dpiOf(ppmY);
    return ZWFIL_OK;
}
}  // namespace fil
