// Internal: the Windows bitmap file format (BITMAPFILEHEADER followed by a
// BITMAPINFOHEADER or one of its longer successors).
#pragma once
#include "zwfil.h"

namespace fil {
struct BmpLayout {
    int32_t width, height;   // height positive
    bool topDown;            // rows stored top row first (negative height)
    int32_t bitsPerPixel;    // 1, 4, 8, 24, 32
    uint32_t bytesPerRow;
    int32_t colors;          // palette entries stored (<= 8 bits per pixel)
    const uint8_t* palette;  // RGBQUADs, or null
    const uint8_t* pixels;
    int32_t xResolution, yResolution;  // dots per inch
};

// Checks every size and offset against the buffer; ZWFIL_OK or a negative status.
int parseBmp(const uint8_t* bytes, uint32_t size, BmpLayout* out);
}  // namespace fil
