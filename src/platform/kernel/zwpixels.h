// Pixel access shared by the kernel and the display library (header only; no
// export): the validity of a record's image, raw pixel values in storage
// order, their colours, and the view-perspective mapping between the picture
// as displayed and storage order.
#pragma once
#include <cstring>

#include "zwkrn.h"

namespace zwpix {
constexpr uint64_t kMaxImageBytes = 0x7FFFFFF0u;

inline bool validDepth(int bpp) {
    return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 24 || bpp == 32;
}

// Stored row length (a multiple of 4) of a width at a depth, 0 when it does not fit.
inline uint32_t rowBytes(int width, int bpp) {
    if (width <= 0 || !validDepth(bpp)) return 0;
    const uint64_t bytes = (uint64_t(width) * uint64_t(bpp) + 31) / 32 * 4;
    return bytes > kMaxImageBytes ? 0 : uint32_t(bytes);
}

inline bool hasData(const ZwBitmap* b) {
    return (b->flags & ZWKRN_BMF_HASDATA) != 0;
}

// The record holds an image whose fields agree with each other.
inline bool imageValid(const ZwBitmap* b) {
    if (!b || !hasData(b) || !b->data || b->height <= 0 || !validDepth(b->bitsPerPixel)) return false;
    const uint32_t row = rowBytes(b->width, b->bitsPerPixel);
    if (!row || uint32_t(b->bytesPerRow) != row) return false;
    if (uint64_t(row) * uint64_t(b->height) > b->dataSize) return false;
    if (b->bitsPerPixel <= 8 && !b->palette) return false;
    return b->viewPerspective >= 1 && b->viewPerspective <= 8;
}

inline bool swapsAxes(int vp) {
    return vp >= 5 && vp <= 8;
}
inline int displayWidth(const ZwBitmap* b) {
    return swapsAxes(b->viewPerspective) ? b->height : b->width;
}
inline int displayHeight(const ZwBitmap* b) {
    return swapsAxes(b->viewPerspective) ? b->width : b->height;
}

// The stored (column, row) of the displayed pixel (x, y); sw and sh are the
// record's width and height.
inline void toStored(int vp, int sw, int sh, int x, int y, int* col, int* row) {
    switch (vp) {
    case 2: *col = sw - 1 - x, *row = y; break;
    case 3: *col = sw - 1 - x, *row = sh - 1 - y; break;
    case 4: *col = x, *row = sh - 1 - y; break;
    case 5: *col = y, *row = x; break;
    case 6: *col = y, *row = sh - 1 - x; break;
    case 7: *col = sw - 1 - y, *row = sh - 1 - x; break;
    case 8: *col = sw - 1 - y, *row = x; break;
    default: *col = x, *row = y; break;
    }
}

inline uint32_t readRaw(const uint8_t* row, int x, int bpp) {
    switch (bpp) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15u;
    case 8: return row[x];
    case 24: {
        const uint8_t* p = row + size_t(x) * 3;
        return p[0] | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    }
    default: {
        const uint8_t* p = row + size_t(x) * 4;
        return p[0] | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    }
}

inline void writeRaw(uint8_t* row, int x, int bpp, uint32_t v) {
    switch (bpp) {
    case 1: {
        const uint8_t bit = uint8_t(0x80 >> (x & 7));
        row[x >> 3] = uint8_t((row[x >> 3] & ~bit) | ((v & 1) ? bit : 0));
        break;
    }
    case 4: {
        const int shift = (x & 1) ? 0 : 4;
        row[x >> 1] = uint8_t((row[x >> 1] & ~(15 << shift)) | ((v & 15) << shift));
        break;
    }
    case 8: row[x] = uint8_t(v); break;
    case 24: {
        uint8_t* p = row + size_t(x) * 3;
        p[0] = uint8_t(v), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v >> 16);
        break;
    }
    default: {
        uint8_t* p = row + size_t(x) * 4;
        p[0] = uint8_t(v), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v >> 16), p[3] = uint8_t(v >> 24);
        break;
    }
    }
}

inline const uint8_t* storedRow(const ZwBitmap* b, int row) {
    return b->data + size_t(row) * size_t(b->bytesPerRow);
}
inline uint8_t* storedRow(ZwBitmap* b, int row) {
    return b->data + size_t(row) * size_t(b->bytesPerRow);
}

// RGB(r, g, b) of a raw value.
inline COLORREF rawColor(const ZwBitmap* b, uint32_t raw) {
    if (b->bitsPerPixel <= 8) {
        const RGBQUAD& q = b->palette[raw & 0xFF];
        return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
    if (b->colorOrder == ZWKRN_ORDER_RGB) return raw & 0xFFFFFF;
    return RGB((raw >> 16) & 0xFF, (raw >> 8) & 0xFF, raw & 0xFF);
}

// The raw value of a colour: RGB(r, g, b), or ZWKRN_PALETTE_INDEX | index
// for palette images (whose RGB colours map to the nearest entry in use).
// 32-bit pixels get a fourth byte of 0.
inline uint32_t colorRaw(const ZwBitmap* b, COLORREF c) {
    const int r = GetRValue(c), g = GetGValue(c), bl = GetBValue(c);
    if (b->bitsPerPixel <= 8) {
        const int entries = 1 << b->bitsPerPixel;
        if ((c & 0xFF000000u) == ZWKRN_PALETTE_INDEX) return uint32_t(c & 0xFF) % uint32_t(entries);
        const int used = b->colors > 0 && b->colors < entries ? b->colors : entries;
        int best = 0, bestD = 1 << 30;
        for (int i = 0; i < used; ++i) {
            const RGBQUAD& q = b->palette[i];
            const int dr = q.rgbRed - r, dg = q.rgbGreen - g, db = q.rgbBlue - bl;
            const int d = dr * dr + dg * dg + db * db;
            if (d < bestD) best = i, bestD = d;
        }
        return uint32_t(best);
    }
    if (b->colorOrder == ZWKRN_ORDER_RGB) return uint32_t(r) | uint32_t(g) << 8 | uint32_t(bl) << 16;
    return uint32_t(bl) | uint32_t(g) << 8 | uint32_t(r) << 16;
}

// The rows can be handed to GDI as they are stored: top-down or bottom-up,
// and BGR (palette images have no order).
inline bool storageIsDib(const ZwBitmap* b) {
    const int vp = b->viewPerspective;
    return (vp == ZWKRN_VIEW_TOPDOWN || vp == ZWKRN_VIEW_BOTTOMUP) &&
           (b->bitsPerPixel <= 8 || b->colorOrder != ZWKRN_ORDER_RGB);
}

// Writes the picture as displayed, top-down and BGR, at the record's depth
// into rows of outRowBytes bytes (at least rowBytes(displayWidth, bpp)).
inline void exportDisplayRows(const ZwBitmap* b, uint8_t* out, uint32_t outRowBytes) {
    const int w = displayWidth(b), h = displayHeight(b), bpp = b->bitsPerPixel, vp = b->viewPerspective;
    const bool swapRB = bpp > 8 && b->colorOrder == ZWKRN_ORDER_RGB;
    for (int y = 0; y < h; ++y) {
        uint8_t* dst = out + size_t(y) * outRowBytes;
        std::memset(dst, 0, outRowBytes);
        for (int x = 0; x < w; ++x) {
            int c, r;
            toStored(vp, b->width, b->height, x, y, &c, &r);
            uint32_t v = readRaw(storedRow(b, r), c, bpp);
            if (swapRB) v = (v & 0xFF00FF00u) | (v >> 16 & 0xFF) | (v & 0xFF) << 16;
            writeRaw(dst, x, bpp, v);
        }
    }
}

// The reverse of exportDisplayRows: displayed top-down BGR rows back into storage.
inline void importDisplayRows(ZwBitmap* b, const uint8_t* in, uint32_t inRowBytes) {
    const int w = displayWidth(b), h = displayHeight(b), bpp = b->bitsPerPixel, vp = b->viewPerspective;
    const bool swapRB = bpp > 8 && b->colorOrder == ZWKRN_ORDER_RGB;
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = in + size_t(y) * inRowBytes;
        for (int x = 0; x < w; ++x) {
            int c, r;
            toStored(vp, b->width, b->height, x, y, &c, &r);
            uint32_t v = readRaw(src, x, bpp);
            if (swapRB) v = (v & 0xFF00FF00u) | (v >> 16 & 0xFF) | (v & 0xFF) << 16;
            writeRaw(storedRow(b, r), c, bpp, v);
        }
    }
}

// A BITMAPINFO header (and palette) for rows at the record's depth:
// height > 0 bottom-up, < 0 top-down. `info` must have room for 256 colours.
inline void describeRows(const ZwBitmap* b, int width, int height, BITMAPINFO* info) {
    std::memset(info, 0, sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    BITMAPINFOHEADER& h = info->bmiHeader;
    h.biSize = sizeof h;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = WORD(b->bitsPerPixel);
    h.biCompression = BI_RGB;
    h.biSizeImage = rowBytes(width, b->bitsPerPixel) * DWORD(height < 0 ? -height : height);
    if (b->bitsPerPixel <= 8) {
        const int entries = 1 << b->bitsPerPixel;
        h.biClrUsed = DWORD(entries);
        std::memcpy(info->bmiColors, b->palette, sizeof(RGBQUAD) * size_t(entries));
    }
}
}  // namespace zwpix
