// Bitmap resources (RT_BITMAP, packed DIBs) of the library's module into
// bitmap records.
#include <cstring>

#include "core/library.h"
#include "render/draw.h"
#include "zwkrn.h"

namespace {

ZwBitmap* zw(AnnBitmap* b) { return reinterpret_cast<ZwBitmap*>(b); }

// Copies a packed BI_RGB DIB of `size` bytes into the record; false when the
// header, colour table or bits do not fit or the format is not one the
// kernel library keeps.
bool dibToBitmap(const uint8_t* p, uint32_t size, AnnBitmap* out) {
    if (size < sizeof(BITMAPINFOHEADER)) return false;
    BITMAPINFOHEADER h;
    std::memcpy(&h, p, sizeof h);
    if (h.biSize < sizeof h || h.biSize > size || h.biPlanes != 1 || h.biCompression != BI_RGB) return false;
    const int bpp = h.biBitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return false;
    if (h.biWidth <= 0 || h.biWidth > 0x4000 || h.biHeight == 0 || h.biHeight < -0x4000 || h.biHeight > 0x4000)
        return false;
    const int width = h.biWidth, height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    // The colour table: 16 entries for 4 bits; else biClrUsed, or a full
    // table for 8 bits or fewer when that is 0.
    uint32_t colors = 0;
    if (bpp == 4) colors = 16;
    else if (h.biClrUsed) colors = h.biClrUsed;
    else if (bpp <= 8) colors = 1u << bpp;
    if (bpp <= 8 && colors > (1u << bpp)) return false;
    const uint64_t table = uint64_t(colors) * sizeof(RGBQUAD);
    const uint64_t stride = ((uint64_t(width) * bpp + 31) / 32) * 4;
    if (uint64_t(h.biSize) + table + stride * height > size) return false;
    const uint8_t* quads = p + h.biSize;
    const uint8_t* bits = quads + table;

    RGBQUAD palette[256] = {};
    if (bpp <= 8) std::memcpy(palette, quads, size_t(colors < 256 ? colors : 256) * sizeof(RGBQUAD));
    const int view = h.biHeight < 0 ? ZWKRN_VIEW_TOPDOWN : ZWKRN_VIEW_BOTTOMUP;
    ZwBitmap* bmp = zw(out);
    if (Z_KrnAllocBitmap(bmp, sizeof(AnnBitmap), width, height, bpp, ZWKRN_ORDER_BGR, bpp <= 8 ? palette : nullptr,
                         view) != ZWKRN_OK)
        return false;
    const size_t row = size_t(stride) < size_t(bmp->bytesPerRow) ? size_t(stride) : size_t(bmp->bytesPerRow);
    for (int y = 0; y < height; ++y) std::memcpy(bmp->data + size_t(y) * bmp->bytesPerRow, bits + y * stride, row);
    if (bpp <= 8) bmp->colors = int32_t(colors);
    return true;
}

}  // namespace

void annLoadBitmapResource(int id, AnnBitmap* out, int convert) {
    Z_KrnInitBitmap(zw(out), sizeof(AnnBitmap));
    HINSTANCE module = annModuleInstance();
    HRSRC res = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(2) /* RT_BITMAP */);
    if (!res) return;
    HGLOBAL block = LoadResource(module, res);
    const void* data = block ? LockResource(block) : nullptr;
    const DWORD size = SizeofResource(module, res);
    if (data && dibToBitmap(static_cast<const uint8_t*>(data), size, out) && convert && out->bitsPerPixel != 24 &&
        Z_KrnChangeBitmapColorRes(zw(out), sizeof(AnnBitmap), 24) != ZWKRN_OK)
        Z_KrnFreeBitmap(zw(out), sizeof(AnnBitmap));
    if (block) FreeResource(block);
}
