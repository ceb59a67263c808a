// PNG, JPEG, GIF and TIFF images through the platform's imaging component:
// their information and their first frame as a 24-bit (or 32-bit, when the
// image has alpha) top-down BGR bitmap record.
#include <initguid.h>
#include <wincodec.h>

#include <cstring>

#include "wic.h"

namespace {
// Decodes PNG, JPEG, GIF and TIFF bytes held in memory. wicInfo and wicLoad take the same path:
// they start COM, let open build the factory, stream and decoder, then read frame 0. wicInfo fills
// an information record from it, while wicLoad converts it to BGRA and copies it row by row into a
// bitmap record. In both, the COM scope is declared first so that it is destroyed last, after the
// interface pointers have been released. wicSniff looks only at the leading bytes and needs no
// COM.
struct ComScope {
    bool uninit = false;
    ComScope() {
        // This fails when the thread already runs in another apartment mode. The flag then stays
        // false, so the thread's existing COM setup is used and not torn down here.
        const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        uninit = SUCCEEDED(hr);  // S_FALSE too: every successful call is balanced
    }
    ~ComScope() {
        if (uninit) CoUninitialize();
    }
};

// Owns one COM reference and releases it at scope end, which covers every early return. out() does
// not release an earlier pointer, so fill each Ref only once.
template <typename T>
struct Ref {
    T* p = nullptr;
    ~Ref() {
        if (p) p->Release();
    }
    T** out() { return &p; }
    T* operator->() const { return p; }
};

// Returns 0 for any other container, which open turns into a wrong-format error even if the
// component could decode it.
int formatOf(const GUID& g) {
    if (IsEqualGUID(g, GUID_ContainerFormatPng)) return ZWFIL_FMT_PNG;
    if (IsEqualGUID(g, GUID_ContainerFormatJpeg)) return ZWFIL_FMT_JPEG;
    if (IsEqualGUID(g, GUID_ContainerFormatGif)) return ZWFIL_FMT_GIF;
    if (IsEqualGUID(g, GUID_ContainerFormatTiff)) return ZWFIL_FMT_TIFF;
    return 0;
}

// A decoder of the bytes, for the four formats only.
int open(IWICImagingFactory** factory, IWICStream** stream, IWICBitmapDecoder** decoder, const uint8_t* bytes,
         uint32_t size, int* format) {
    // The results go straight into the caller's Refs, so whatever was created before a failure is
    // still released by the caller.
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                reinterpret_cast<void**>(factory))))
        return ZWFIL_ERR_NOT_SUPPORTED;
    // The stream reads the caller's memory without copying it, so the bytes must stay valid as
    // long as the decoder and its frame are in use.
    if (FAILED((*factory)->CreateStream(stream)) ||
        FAILED((*stream)->InitializeFromMemory(const_cast<BYTE*>(bytes), size)))
        return ZWFIL_ERR_NO_MEMORY;
    if (FAILED((*factory)->CreateDecoderFromStream(*stream, nullptr, WICDecodeMetadataCacheOnDemand, decoder)))
        return ZWFIL_ERR_WRONG_FORMAT;
    GUID container;
    if (FAILED((*decoder)->GetContainerFormat(&container)) || !(*format = formatOf(container)))
        return ZWFIL_ERR_WRONG_FORMAT;
    return ZWFIL_OK;
}

// Gives the depth of the pixel format as stored in the source, or 0 when the component cannot
// describe it.
uint32_t bitsOf(IWICImagingFactory* factory, const WICPixelFormatGUID& pf) {
    Ref<IWICComponentInfo> info;
    Ref<IWICPixelFormatInfo> pfi;
    UINT bpp = 0;
    if (SUCCEEDED(factory->CreateComponentInfo(pf, info.out())) &&
        SUCCEEDED(info->QueryInterface(IID_IWICPixelFormatInfo, reinterpret_cast<void**>(pfi.out()))))
        pfi->GetBitsPerPixel(&bpp);
    return bpp;
}

// Formats outside these four, indexed ones included, count as having no alpha and load as 24 bits.
bool hasAlpha(const WICPixelFormatGUID& pf) {
    return IsEqualGUID(pf, GUID_WICPixelFormat32bppBGRA) || IsEqualGUID(pf, GUID_WICPixelFormat32bppRGBA) ||
           IsEqualGUID(pf, GUID_WICPixelFormat32bppPBGRA) || IsEqualGUID(pf, GUID_WICPixelFormat64bppRGBA);
}
}  // namespace

namespace fil {
bool wicSniff(const uint8_t* b, uint32_t n) {
    // Each test checks the length first, so a short buffer is never read past its end.
    if (n >= 8 && std::memcmp(b, "\x89PNG\r\n\x1a\n", 8) == 0) return true;
    if (n >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return true;
    if (n >= 6 && (std::memcmp(b, "GIF87a", 6) == 0 || std::memcmp(b, "GIF89a", 6) == 0)) return true;
    // The two TIFF byte orders. The signatures contain a zero byte, so they need memcmp, not a
    // string compare.
    if (n >= 4 && (std::memcmp(b, "II*\0", 4) == 0 || std::memcmp(b, "MM\0*", 4) == 0)) return true;
    return false;
}

int wicInfo(const uint8_t* bytes, uint32_t size, ZwFileInfo* info) {
    ComScope com;
    Ref<IWICImagingFactory> factory;
    Ref<IWICStream> stream;
    Ref<IWICBitmapDecoder> decoder;
    int format = 0;
    int rc = open(factory.out(), stream.out(), decoder.out(), bytes, size, &format);
    if (rc != ZWFIL_OK) return rc;
    UINT frames = 0, w = 0, h = 0;
    double dx = 0, dy = 0;
    Ref<IWICBitmapFrameDecode> frame;
    WICPixelFormatGUID pf;
    // The order matters: the frame pointer may be used only once GetFrame has succeeded. The info
    // record is not written before all these calls pass, so a failure leaves it as it was.
    if (FAILED(decoder->GetFrameCount(&frames)) || frames == 0 || FAILED(decoder->GetFrame(0, frame.out())) ||
        FAILED(frame->GetSize(&w, &h)) || FAILED(frame->GetPixelFormat(&pf)))
        return ZWFIL_ERR_FORMAT;
    frame->GetResolution(&dx, &dy);
    std::memset(info, 0, sizeof *info);
    info->size = ZWFIL_INFO_SIZE;
    info->format = format;
    info->width = int32_t(w);
    info->height = int32_t(h);
    info->bitsPerPixel = int32_t(bitsOf(factory.p, pf));
    // Rounds to the nearest whole dpi, so 71.6 gives 72. Values below 1, such as an unset 0,
    // become 96.
    info->xResolution = dx >= 1 ? int32_t(dx + 0.5) : 96;
    info->yResolution = dy >= 1 ? int32_t(dy + 0.5) : 96;
    info->pageCount = int32_t(frames);
    info->viewPerspective = ZWKRN_VIEW_TOPDOWN;
    info->fileSize = size;
    return ZWFIL_OK;
}

int wicLoad(const uint8_t* bytes, uint32_t size, ZwBitmap* bmp) {
    ComScope com;
    Ref<IWICImagingFactory> factory;
    Ref<IWICStream> stream;
    Ref<IWICBitmapDecoder> decoder;
    int format = 0;
    int rc = open(factory.out(), stream.out(), decoder.out(), bytes, size, &format);
    if (rc != ZWFIL_OK) return rc;
    Ref<IWICBitmapFrameDecode> frame;
    UINT w = 0, h = 0;
    WICPixelFormatGUID pf;
    // The side limit keeps the int casts and w * 4 in range (32768 * 4 = 131072). The total size
    // is checked later by the allocation.
    if (FAILED(decoder->GetFrame(0, frame.out())) || FAILED(frame->GetSize(&w, &h)) ||
        FAILED(frame->GetPixelFormat(&pf)) || w == 0 || h == 0 || w > 32768 || h > 32768)
        return ZWFIL_ERR_FORMAT;
    // Every source format converts to 32-bit BGRA; images without alpha keep 24 bits.
    const bool alpha = hasAlpha(pf);
    Ref<IWICFormatConverter> conv;
    if (FAILED(factory->CreateFormatConverter(conv.out())) ||
        FAILED(conv->Initialize(frame.p, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                WICBitmapPaletteTypeCustom)))
        return ZWFIL_ERR_NOT_SUPPORTED;
    double dx = 0, dy = 0;
    frame->GetResolution(&dx, &dy);
    ZwBitmap tmp;
    Z_KrnInitBitmap(&tmp, sizeof tmp);
    // Set before the allocation, which keeps positive resolutions already in the record.
    tmp.xResolution = dx >= 1 ? int32_t(dx + 0.5) : 96;
    tmp.yResolution = dy >= 1 ? int32_t(dy + 0.5) : 96;
    rc = Z_KrnAllocBitmap(&tmp, sizeof tmp, int(w), int(h), alpha ? 32 : 24, ZWKRN_ORDER_BGR, nullptr,
                          ZWKRN_VIEW_TOPDOWN);
    if (rc != ZWKRN_OK) return rc;
    auto* row = static_cast<uint8_t*>(Z_KrnAlloc(w, 4, __LINE__, __FILE__));
    if (!row) {
        Z_KrnFreeBitmap(&tmp, sizeof tmp);
        return ZWFIL_ERR_NO_MEMORY;
    }
    // Pixels are pulled through the converter one row at a time, so the only extra buffer is a
    // single BGRA row. Damaged data may first show up here, after the frame was opened
    // successfully.
    for (UINT y = 0; y < h && rc == ZWKRN_OK; ++y) {
        WICRect line = {0, INT(y), INT(w), 1};
        if (FAILED(conv->CopyPixels(&line, w * 4, w * 4, row))) {
            rc = ZWFIL_ERR_FORMAT;
            break;
        }
        // Steps by the stored row length, which includes padding: a 24-bit row of 5 pixels takes
        // 16 bytes, not 15. The size_t cast keeps the offset from overflowing.
        uint8_t* dst = tmp.data + size_t(y) * tmp.bytesPerRow;
        if (alpha) {
            std::memcpy(dst, row, size_t(w) * 4);
        } else {
            // Drops the fourth byte of each pixel: pixel 2 moves from offset 8 to offset 6. The
            // padding keeps its zeroes from the allocation.
            for (UINT x = 0; x < w; ++x) std::memcpy(dst + 3 * x, row + 4 * x, 3);
        }
    }
    Z_KrnFree(row, __LINE__, __FILE__);
    if (rc != ZWKRN_OK) {
        Z_KrnFreeBitmap(&tmp, sizeof tmp);
        return rc;
    }
    // Nothing can fail from here on, so the old image may go. The assignment then hands tmp's
    // buffers to bmp, and tmp must not be freed afterwards. The flags of bmp are read here, so the
    // record must have been initialised.
    Z_KrnFreeBitmap(bmp, ZWKRN_BITMAP_SIZE);
    *bmp = tmp;
    return ZWFIL_OK;
}
}  // namespace fil
