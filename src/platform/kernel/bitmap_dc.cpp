// A device context that draws into a bitmap record: a memory DC holding a DIB
// section of the picture as displayed. Top-down and bottom-up BGR records are
// handed over row for row; other view perspectives and RGB records are
// converted into a top-down BGR section and back. The record's rows are
// brought up to date when the DC is deleted.
#include <cstring>

#include "bitmap.h"
#include "zwpixels.h"

namespace {
struct SectionInfo {
    BITMAPINFOHEADER header;
    RGBQUAD colors[256];
};

// The rows of the section the record's rows are copied into.
int sectionHeight(const ZwBitmap* b) {
    const int h = zwpix::displayHeight(b);
    return zwpix::storageIsDib(b) && b->viewPerspective == ZWKRN_VIEW_BOTTOMUP ? h : -h;
}

void* sectionBits(HBITMAP dib) {
    DIBSECTION ds{};
    if (GetObjectW(dib, sizeof ds, &ds) != sizeof ds) return nullptr;
    return ds.dsBm.bmBits;
}
}  // namespace

extern "C" {
HDC ZWKRN_API Z_KrnCreateBitmapDC(ZwBitmap* bmp, uint32_t size) {
    if (!krn::validRecord(bmp, size) || !zwpix::imageValid(bmp) || bmp->dc) return nullptr;
    const int w = zwpix::displayWidth(bmp);
    SectionInfo info;
    zwpix::describeRows(bmp, w, sectionHeight(bmp), reinterpret_cast<BITMAPINFO*>(&info));
    HDC dc = Z_KrnCreateCompatibleDC(nullptr, __LINE__, __FILE__);
    if (!dc) return nullptr;
    void* bits = nullptr;
    HBITMAP dib = Z_KrnCreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0,
                                        __LINE__, __FILE__);
    if (!dib || !bits) {
        if (dib) Z_KrnDeleteObject(dib);
        Z_KrnDeleteDC(dc);
        return nullptr;
    }
    const uint32_t row = zwpix::rowBytes(w, bmp->bitsPerPixel);
    if (zwpix::storageIsDib(bmp)) std::memcpy(bits, bmp->data, size_t(row) * size_t(bmp->height));
    else zwpix::exportDisplayRows(bmp, static_cast<uint8_t*>(bits), row);
    bmp->oldBitmap = SelectObject(dc, dib);
    bmp->dc = dc;
    bmp->dib = dib;
    return dc;
}

int ZWKRN_API Z_KrnDeleteBitmapDC(ZwBitmap* bmp, uint32_t size) {
    if (!krn::validRecord(bmp, size) || !zwpix::hasData(bmp) || !bmp->dc) return ZWKRN_ERR_PARAM;
    GdiFlush();
    const void* bits = bmp->dib ? sectionBits(bmp->dib) : nullptr;
    if (bits && zwpix::imageValid(bmp)) {
        const uint32_t row = zwpix::rowBytes(zwpix::displayWidth(bmp), bmp->bitsPerPixel);
        if (zwpix::storageIsDib(bmp)) std::memcpy(bmp->data, bits, size_t(row) * size_t(bmp->height));
        else zwpix::importDisplayRows(bmp, static_cast<const uint8_t*>(bits), row);
    }
    if (bmp->oldBitmap) SelectObject(bmp->dc, bmp->oldBitmap);
    Z_KrnDeleteDC(bmp->dc);
    if (bmp->dib) Z_KrnDeleteObject(bmp->dib);
    bmp->dc = nullptr;
    bmp->dib = nullptr;
    bmp->oldBitmap = nullptr;
    return ZWKRN_OK;
}
}
