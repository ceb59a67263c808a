// Internal: helpers shared by the kernel's bitmap sources.
#pragma once
#include "tracker.h"

namespace krn {
// The record is the caller's and of the right size.
inline bool validRecord(const ZwBitmap* bmp, uint32_t size) {
    return bmp && size == ZWKRN_BITMAP_SIZE;
}
inline bool hasData(const ZwBitmap* bmp) {
    return (bmp->flags & ZWKRN_BMF_HASDATA) != 0;
}
inline bool validDepth(int bpp) {
    return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 24 || bpp == 32;
}
// Stored row length (a multiple of 4), 0 when it does not fit.
uint32_t rowBytes(int width, int bpp);
// Allocates the image data (zeroed) and, for 8 bits or fewer, a 256-entry
// palette, into an image-less record whose geometry is set; ZWKRN_OK or an error.
int allocImage(ZwBitmap* bmp, int width, int height, int bpp, const RGBQUAD* palette, int paletteCount);
// Releases everything the record owns (when it holds data) and clears the
// owned fields and the has-data flag; the geometry stays.
void releaseImage(ZwBitmap* bmp);
// The default palette of a depth: a grey ramp of 2^bpp entries.
void defaultPalette(RGBQUAD* out, int bpp);
}  // namespace krn
