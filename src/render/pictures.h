// Pictures of objects: metafiles played into a rectangle, bitmaps painted
// with the object's transparency and raster operation, and the conversion of
// Windows metafiles to enhanced ones for the stamp drawer. Declared in
// render/draw.h; this header adds the check of metafile bytes.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "render/draw.h"

// True when the bytes are a well-formed Windows metafile: an 18-byte header
// of 9 words whose total size fits the buffer, followed by records whose
// sizes (at least 3 words) each fit what remains, up to the end record.
bool annCheckWmfBits(const uint8_t* bytes, uint32_t size);

// Lays a top-down 32-bit picture of w x h pixels at (x, y) without the pixels
// of the key colour, in records every metafile player knows: a mask ANDed in
// (white where the key is, black elsewhere), then the picture with black for
// the key ORed over it, both 24-bit bottom-up DIBs.
void annLayKeyedPicture(HDC dc, int x, int y, int w, int h, const uint32_t* pixels, COLORREF key);

// The header of a top-down w x h 32-bit picture.
BITMAPINFO annTopDownPictureInfo(int w, int h);

// A tracked memory DC with a top-down w x h 32-bit picture selected, every
// pixel the fill colour; dc() is null when it could not be made.
class AnnOffscreenPicture {
public:
    AnnOffscreenPicture(int w, int h, COLORREF fill);
    ~AnnOffscreenPicture();
    AnnOffscreenPicture(const AnnOffscreenPicture&) = delete;
    AnnOffscreenPicture& operator=(const AnnOffscreenPicture&) = delete;
    HDC dc() const { return old_ ? dc_ : nullptr; }
    uint32_t* bits() const { return bits_; }  // rows of w pixels, 0x00RRGGBB
    // The picture, now the caller's to delete (Z_KrnDeleteObject); the DC goes on its own.
    HBITMAP takeBitmap();

private:
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    uint32_t* bits_ = nullptr;
};
