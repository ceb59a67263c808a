// Images decoded by the platform's imaging component (PNG, JPEG, GIF, TIFF).
#pragma once
#include <stdint.h>

#include "zwfil.h"

namespace fil {
// True when the bytes begin like one of the four formats.
bool wicSniff(const uint8_t* bytes, uint32_t size);
// The image's information; its first frame into a new record (what the
// record held is released on success only). ZWFIL_OK, -9 not one of the
// formats, -7 an image the decoder refuses, -16 no imaging component.
int wicInfo(const uint8_t* bytes, uint32_t size, ZwFileInfo* info);
int wicLoad(const uint8_t* bytes, uint32_t size, ZwBitmap* bmp);
}  // namespace fil
