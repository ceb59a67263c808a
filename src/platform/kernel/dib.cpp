// Device-independent bitmaps and bitmap records: a DIB (header and rows, or a
// packed DIB in a global block) into a record, and a record into a packed DIB.
// A packed DIB is outside input: every size is checked against its block
// before anything is allocated or copied.
#include <cstring>

#include "bitmap.h"
#include "zwpixels.h"

namespace {
constexpr uint64_t kUnknown = ~uint64_t(0);  // the caller's memory, of no stated size

struct DibLayout {
    int width, height;  // height as rows, positive
    bool topDown;
    int bpp;            // of the DIB
    uint32_t compression;
    uint32_t masks[3];  // red, green, blue for bit fields
    uint32_t tableOffset, tableEntries;
    uint32_t rowBytes;
    uint64_t imageOffset, imageBytes;  // image offset from the header in a packed DIB
    int32_t xPelsPerMeter, yPelsPerMeter;
};

uint32_t readU32(const uint8_t* p) {
    return p[0] | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Reads and checks a DIB header (and, when avail is known, that the colour
// table and rows fit in avail bytes).
int parseDib(const uint8_t* p, uint64_t avail, DibLayout* out) {
    if (avail < sizeof(BITMAPINFOHEADER)) return ZWKRN_ERR_FORMAT;
    const uint32_t headerSize = readU32(p);
    if (headerSize < sizeof(BITMAPINFOHEADER) || headerSize > avail) return ZWKRN_ERR_FORMAT;
    BITMAPINFOHEADER h;
    std::memcpy(&h, p, sizeof h);
    if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN || h.biPlanes != 1) return ZWKRN_ERR_FORMAT;
    const int bpp = h.biBitCount;
    const bool fields = h.biCompression == BI_BITFIELDS;
    if (h.biCompression != BI_RGB && !(fields && (bpp == 16 || bpp == 32))) return ZWKRN_ERR_FORMAT;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return ZWKRN_ERR_FORMAT;

    DibLayout d{};
    d.width = h.biWidth;
    d.topDown = h.biHeight < 0;
    d.height = d.topDown ? -h.biHeight : h.biHeight;
    d.bpp = bpp;
    d.compression = h.biCompression;
    d.xPelsPerMeter = h.biXPelsPerMeter;
    d.yPelsPerMeter = h.biYPelsPerMeter;
    uint64_t offset = headerSize;
    if (fields) {
        // A 40-byte header is followed by the three masks; later headers hold them.
        if (headerSize == sizeof(BITMAPINFOHEADER)) {
            if (offset + 12 > avail) return ZWKRN_ERR_FORMAT;
            for (int i = 0; i < 3; ++i) d.masks[i] = readU32(p + offset + 4 * i);
            offset += 12;
        } else {
            if (headerSize < 52) return ZWKRN_ERR_FORMAT;
            for (int i = 0; i < 3; ++i) d.masks[i] = readU32(p + 40 + 4 * i);
        }
    } else if (bpp == 16) {
        d.masks[0] = 0x7C00, d.masks[1] = 0x03E0, d.masks[2] = 0x001F;
    } else if (bpp == 32) {
        d.masks[0] = 0xFF0000, d.masks[1] = 0xFF00, d.masks[2] = 0xFF;
    }
    // The colour table: the used count (all 2^bpp entries when 0) for palette
    // images, an optional table of biClrUsed entries above.
    const uint32_t maxEntries = bpp <= 8 ? 1u << bpp : 0;
    uint32_t entries = h.biClrUsed;
    if (bpp <= 8) {
        if (entries == 0) entries = maxEntries;
        if (entries > maxEntries) return ZWKRN_ERR_FORMAT;
    }
    if (uint64_t(entries) * 4 > avail) return ZWKRN_ERR_FORMAT;
    d.tableOffset = uint32_t(offset);
    d.tableEntries = entries;
    offset += uint64_t(entries) * 4;
    if (offset > avail) return ZWKRN_ERR_FORMAT;

    const uint64_t row = (uint64_t(d.width) * uint64_t(bpp) + 31) / 32 * 4;
    const uint64_t image = row * uint64_t(d.height);
    if (row > zwpix::kMaxImageBytes || image > zwpix::kMaxImageBytes) return ZWKRN_ERR_FORMAT;
    d.rowBytes = uint32_t(row);
    d.imageOffset = offset;
    d.imageBytes = image;
    if (avail != kUnknown && offset + image > avail) return ZWKRN_ERR_FORMAT;
    *out = d;
    return ZWKRN_OK;
}

// A channel of a bit-field pixel scaled to 0..255.
uint8_t channel(uint32_t v, uint32_t mask) {
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    const uint32_t max = mask >> shift;
    return uint8_t(uint64_t((v & mask) >> shift) * 255 / max);
}

int resolution(int32_t pelsPerMeter) {
    return pelsPerMeter > 0 ? int((int64_t(pelsPerMeter) * 254 + 5000) / 10000) : ZWKRN_DEFAULT_DPI;
}

// Builds the record from a checked layout, the header bytes and the rows.
int dibToRecord(ZwBitmap* bmp, const uint8_t* header, const DibLayout& d, const uint8_t* rows) {
    const bool plainTrue = d.bpp == 24 || (d.bpp == 32 && d.masks[0] == 0xFF0000 && d.masks[1] == 0xFF00 &&
                                           d.masks[2] == 0xFF);
    const int bpp = d.bpp == 16 ? 24 : d.bpp;
    ZwBitmap fresh = *bmp;
    fresh.flags &= ~uint32_t(ZWKRN_BMF_HASDATA | ZWKRN_BMF_OWNREGION);
    RGBQUAD table[256] = {};
    if (d.bpp <= 8) std::memcpy(table, header + d.tableOffset, size_t(d.tableEntries) * 4);
    const int r = krn::allocImage(&fresh, d.width, d.height, bpp, d.bpp <= 8 ? table : nullptr,
                                  d.bpp <= 8 ? int(d.tableEntries) : 0);
    if (r != ZWKRN_OK) return r;
    for (int y = 0; y < d.height; ++y) {
        const uint8_t* s = rows + size_t(y) * d.rowBytes;
        uint8_t* o = zwpix::storedRow(&fresh, y);
        if (d.bpp <= 8 || plainTrue) {
            std::memcpy(o, s, fresh.bytesPerRow);
            continue;
        }
        for (int x = 0; x < d.width; ++x) {
            const uint32_t v = d.bpp == 16 ? uint32_t(s[2 * x] | s[2 * x + 1] << 8) : readU32(s + 4 * size_t(x));
            uint8_t* px = o + size_t(x) * (bpp / 8);
            px[0] = channel(v, d.masks[2]), px[1] = channel(v, d.masks[1]), px[2] = channel(v, d.masks[0]);
        }
    }
    krn::releaseImage(bmp);
    fresh.colorOrder = ZWKRN_ORDER_BGR;
    fresh.viewPerspective = d.topDown ? ZWKRN_VIEW_TOPDOWN : ZWKRN_VIEW_BOTTOMUP;
    fresh.xResolution = resolution(d.xPelsPerMeter);
    fresh.yResolution = resolution(d.yPelsPerMeter);
    *bmp = fresh;
    return ZWKRN_OK;
}
}  // namespace

extern "C" {
int ZWKRN_API Z_KrnDibToBitmap(ZwBitmap* bmp, uint32_t size, const BITMAPINFO* info, const void* bits) {
    if (!krn::validRecord(bmp, size) || !info || !bits) return ZWKRN_ERR_PARAM;
    const auto* p = reinterpret_cast<const uint8_t*>(info);
    DibLayout d;
    const int r = parseDib(p, kUnknown, &d);
    if (r != ZWKRN_OK) return r;
    return dibToRecord(bmp, p, d, static_cast<const uint8_t*>(bits));
}

int ZWKRN_API Z_KrnPackedDibToBitmap(ZwBitmap* bmp, uint32_t size, HGLOBAL block) {
    if (!krn::validRecord(bmp, size) || !block) return ZWKRN_ERR_PARAM;
    const SIZE_T avail = GlobalSize(block);
    const auto* p = static_cast<const uint8_t*>(GlobalLock(block));
    if (!p) return ZWKRN_ERR_PARAM;
    DibLayout d;
    int r = parseDib(p, avail, &d);
    if (r == ZWKRN_OK) r = dibToRecord(bmp, p, d, p + d.imageOffset);
    GlobalUnlock(block);
    return r;
}

int ZWKRN_API Z_KrnBitmapToPackedDib(const ZwBitmap* bmp, uint32_t size, HGLOBAL* out) {
    if (out) *out = nullptr;
    if (!krn::validRecord(bmp, size) || !out || !zwpix::imageValid(bmp)) return ZWKRN_ERR_PARAM;
    const int w = zwpix::displayWidth(bmp), h = zwpix::displayHeight(bmp), bpp = bmp->bitsPerPixel;
    const bool asStored = zwpix::storageIsDib(bmp);
    const uint32_t row = zwpix::rowBytes(w, bpp);
    if (!row) return ZWKRN_ERR_PARAM;
    const int maxEntries = 1 << (bpp <= 8 ? bpp : 0);
    const uint32_t entries = bpp <= 8 ? uint32_t(bmp->colors > 0 && bmp->colors < maxEntries ? bmp->colors : maxEntries) : 0;
    const uint64_t image = uint64_t(row) * uint64_t(h);
    const uint64_t total = sizeof(BITMAPINFOHEADER) + uint64_t(entries) * 4 + image;
    if (total > zwpix::kMaxImageBytes) return ZWKRN_ERR_NO_MEMORY;
    HGLOBAL block = Z_KrnGlobalAlloc(GMEM_MOVEABLE, SIZE_T(total), __LINE__, __FILE__);
    if (!block) return ZWKRN_ERR_NO_MEMORY;
    auto* p = static_cast<uint8_t*>(GlobalLock(block));
    if (!p) {
        Z_KrnGlobalFree(block, __LINE__, __FILE__);
        return ZWKRN_ERR_NO_MEMORY;
    }
    BITMAPINFOHEADER hdr{};
    hdr.biSize = sizeof hdr;
    hdr.biWidth = w;
    // Bottom-up records stay bottom-up; everything else is written top-down.
    hdr.biHeight = asStored && bmp->viewPerspective == ZWKRN_VIEW_BOTTOMUP ? h : -h;
    hdr.biPlanes = 1;
    hdr.biBitCount = WORD(bpp);
    hdr.biCompression = BI_RGB;
    hdr.biSizeImage = DWORD(image);
    hdr.biXPelsPerMeter = LONG((int64_t(bmp->xResolution > 0 ? bmp->xResolution : ZWKRN_DEFAULT_DPI) * 10000 + 127) / 254);
    hdr.biYPelsPerMeter = LONG((int64_t(bmp->yResolution > 0 ? bmp->yResolution : ZWKRN_DEFAULT_DPI) * 10000 + 127) / 254);
    hdr.biClrUsed = entries;
    std::memcpy(p, &hdr, sizeof hdr);
    if (entries) std::memcpy(p + sizeof hdr, bmp->palette, size_t(entries) * 4);
    uint8_t* rows = p + sizeof hdr + size_t(entries) * 4;
    if (asStored) std::memcpy(rows, bmp->data, size_t(image));
    else zwpix::exportDisplayRows(bmp, rows, row);
    GlobalUnlock(block);
    *out = block;
    return ZWKRN_OK;
}
}
