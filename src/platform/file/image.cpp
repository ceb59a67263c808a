// Image information and loading (BMP), and the process-wide load resolution.
#include <cstring>

#include "bmp_format.h"
#include "source.h"
#include "wic.h"

namespace {
int32_t g_loadResX = 0, g_loadResY = 0;
constexpr uint32_t kMaxFileBytes = 0x40000000u;  // 1 GiB

// 0 keeps the depth of the source; the other values are the depths that parseBmp accepts too.
bool validRequest(int bpp) {
    return bpp == 0 || bpp == 1 || bpp == 4 || bpp == 8 || bpp == 24 || bpp == 32;
}

// Rows into a new top-down record; the caller's record is replaced only on success.
int loadImage(const uint8_t* bytes, uint32_t size, ZwBitmap* bmp, int bpp) {
    if (!fil::wicSniff(bytes, size)) return ZWFIL_ERR_WRONG_FORMAT;
    // Everything happens in a local record, so a failed decode or depth change leaves the caller's
    // picture as it was.
    ZwBitmap tmp;
    Z_KrnInitBitmap(&tmp, sizeof tmp);
    int rc = fil::wicLoad(bytes, size, &tmp);
    if (rc == ZWFIL_OK && bpp && bpp != tmp.bitsPerPixel) rc = Z_KrnChangeBitmapColorRes(&tmp, sizeof tmp, bpp);
    if (rc != ZWFIL_OK) {
        Z_KrnFreeBitmap(&tmp, sizeof tmp);
        return rc;
    }
    // The old contents go first, then the assignment hands tmp's memory to the caller; tmp must
    // not be freed after that. The caller's record has to be initialised, since it is freed here.
    Z_KrnFreeBitmap(bmp, ZWKRN_BITMAP_SIZE);
    *bmp = tmp;
    return ZWFIL_OK;
}

// Picks the decoder by content: data starting with 'B' goes to the BMP parser, other data to
// loadImage if the sniff knows it. What neither takes ends in parseBmp, which reports the wrong
// format.
int loadBmp(const uint8_t* bytes, uint32_t size, ZwBitmap* bmp, int bpp) {
    if (size >= 2 && bytes[0] != 'B' && fil::wicSniff(bytes, size)) return loadImage(bytes, size, bmp, bpp);
    fil::BmpLayout l;
    int rc = fil::parseBmp(bytes, size, &l);
    if (rc != ZWFIL_OK) return rc;
    // A file may store fewer colours than its depth allows, so the table starts zeroed and the
    // unused entries stay black. parseBmp limits the count to 2^bpp, at most 256, so the copy
    // below fits.
    RGBQUAD palette[256] = {};
    if (l.palette) std::memcpy(palette, l.palette, size_t(l.colors) * sizeof(RGBQUAD));

    ZwBitmap tmp;
    Z_KrnInitBitmap(&tmp, sizeof tmp);
    tmp.xResolution = l.xResolution;
    tmp.yResolution = l.yResolution;
    rc = Z_KrnAllocBitmap(&tmp, sizeof tmp, l.width, l.height, l.bitsPerPixel, ZWKRN_ORDER_BGR,
                          l.bitsPerPixel <= 8 ? palette : nullptr, ZWKRN_VIEW_TOPDOWN);
    if (rc != ZWKRN_OK) return rc;
    // Set after the allocation, so that the record carries the number of entries stored in the
    // file, for example 16 in an 8-bit picture, and not the full 256.
    if (l.bitsPerPixel <= 8) tmp.colors = l.colors;
    for (int32_t y = 0; y < l.height; ++y) {
        // The record is top-down, while BMP rows usually start at the bottom: with a height of 3,
        // rows 0, 1, 2 come from stored rows 2, 1, 0.
        const int32_t from = l.topDown ? y : l.height - 1 - y;
        // Each side steps by its own row length; the length copied is that of the file's row,
        // padding included.
        std::memcpy(tmp.data + size_t(y) * tmp.bytesPerRow, l.pixels + size_t(from) * l.bytesPerRow, l.bytesPerRow);
    }
    if (bpp && bpp != l.bitsPerPixel) {
        rc = Z_KrnChangeBitmapColorRes(&tmp, sizeof tmp, bpp);
        if (rc != ZWKRN_OK) {
            Z_KrnFreeBitmap(&tmp, sizeof tmp);
            return rc;
        }
    }
    // From here on the steps cannot fail, so this is the point where the caller's old picture may
    // go.
    Z_KrnFreeBitmap(bmp, ZWKRN_BITMAP_SIZE);
    *bmp = tmp;
    return ZWFIL_OK;
}

// The whole file in a tracked heap block.
int readWholeFile(LPCWSTR path, uint8_t** out, uint32_t* size) {
    *out = nullptr;
    *size = 0;
    if (fil::isRedirectName(path)) {
        // The redirected block, copied; never a file of that name.
        const ZwRedirect* r = fil::currentRedirect();
        if (!r || !r->bytes) return ZWFIL_ERR_FILE_OPEN;
        // Copying lets callers free the result the same way for both sources. An empty block still
        // asks for one byte, so the request is never for zero bytes.
        uint8_t* copy = static_cast<uint8_t*>(Z_KrnAlloc(1, r->size ? r->size : 1, __LINE__, __FILE__));
        if (!copy) return ZWFIL_ERR_NO_MEMORY;
        std::memcpy(copy, r->bytes, r->size);
        *out = copy;
        *size = r->size;
        return ZWFIL_OK;
    }
    const int fd = Z_KrnFdOpen(path, ZWKRN_O_READ, ZWKRN_S_READ);
    if (fd < 0) return ZWFIL_ERR_FILE_OPEN;
    int rc = ZWFIL_OK;
    // Seeking to the end gives the length; the next seek goes back to the start and must report
    // position 0 before anything is read.
    const int64_t end = Z_KrnFdSeek(fd, 0, 0, 2);
    uint8_t* buf = nullptr;
    if (end < 0 || Z_KrnFdSeek(fd, 0, 0, 0) != 0) rc = ZWFIL_ERR_FILE_OPEN;
    else if (uint64_t(end) > kMaxFileBytes) rc = ZWFIL_ERR_NO_MEMORY;
    else if (!(buf = static_cast<uint8_t*>(Z_KrnAlloc(1, uint32_t(end), __LINE__, __FILE__)))) rc = ZWFIL_ERR_NO_MEMORY;
    uint32_t done = 0;
    // Reads in pieces of at most 32767 bytes: a file of 70000 bytes takes at least three, of
    // 32767, 32767 and 4466. A short read just goes round again, but an end or error before the
    // expected length fails the whole load, so no partial file is returned.
    while (rc == ZWFIL_OK && done < uint32_t(end)) {
        const uint32_t want = uint32_t(end) - done < 32767 ? uint32_t(end) - done : 32767;
        const int got = Z_KrnFdRead(fd, buf + done, int(want));
        if (got <= 0) rc = ZWFIL_ERR_FILE_OPEN;
        else done += uint32_t(got);
    }
    // Closed before the status is looked at, so that success and failure both release the
    // descriptor.
    Z_KrnFdClose(fd);
    if (rc != ZWFIL_OK) {
        Z_KrnFree(buf, __LINE__, __FILE__);
        return rc;
    }
    *out = buf;
    *size = done;
    return ZWFIL_OK;
}
// Copies the size and resolution into their second set of fields; it must run after the first set
// is filled, which is why both branches of Z_FilFileInfoMemory call it last.
void mirrorFields(ZwFileInfo* info) {
    info->imageWidth = info->width;
    info->imageHeight = info->height;
    info->imageXResolution = info->xResolution;
    info->imageYResolution = info->yResolution;
}
}  // namespace

extern "C" {
int ZWFIL_API Z_FilFileInfoMemory(const void* bytes, uint32_t size, ZwFileInfo* info, uint32_t infoSize) {
    if (!bytes || !info || infoSize != ZWFIL_INFO_SIZE) return ZWFIL_ERR_PARAM;
    const auto* b = static_cast<const uint8_t*>(bytes);
    // The same choice of decoder as in loadBmp, so the information comes from the decoder that
    // would load the picture.
    if (size >= 2 && b[0] != 'B' && fil::wicSniff(b, size)) {
        const int rc = fil::wicInfo(b, size, info);
        if (rc == ZWFIL_OK) mirrorFields(info);
        return rc;
    }
    fil::BmpLayout l;
    const int rc = fil::parseBmp(static_cast<const uint8_t*>(bytes), size, &l);
    if (rc != ZWFIL_OK) return rc;
    // Cleared only after the parse succeeded: a malformed BMP leaves the caller's record
    // untouched.
    std::memset(info, 0, sizeof *info);
    info->size = ZWFIL_INFO_SIZE;
    info->format = ZWFIL_FMT_BMP;
    info->width = l.width;
    info->height = l.height;
    info->bitsPerPixel = l.bitsPerPixel;
    info->xResolution = l.xResolution;
    info->yResolution = l.yResolution;
    info->pageCount = 1;
    info->colors = l.colors;
    info->bytesPerRow = int32_t(l.bytesPerRow);
    // Reports the row order of the file, whereas loadBmp always produces a top-down record.
    info->viewPerspective = l.topDown ? ZWKRN_VIEW_TOPDOWN : ZWKRN_VIEW_BOTTOMUP;
    info->fileSize = size;
    mirrorFields(info);
    return ZWFIL_OK;
}

int ZWFIL_API Z_FilFileInfo(LPCWSTR path, ZwFileInfo* info, uint32_t infoSize, uint32_t reserved1, uint32_t reserved2) {
    if (!path || !info || infoSize != ZWFIL_INFO_SIZE || reserved1 || reserved2) return ZWFIL_ERR_PARAM;
    uint8_t* bytes;
    uint32_t size;
    // Reads the complete file even though only the headers are needed, because the parser checks
    // the offsets and the image size against the whole buffer.
    int rc = readWholeFile(path, &bytes, &size);
    if (rc != ZWFIL_OK) return rc;
    rc = Z_FilFileInfoMemory(bytes, size, info, infoSize);
    Z_KrnFree(bytes, __LINE__, __FILE__);
    return rc;
}

int ZWFIL_API Z_FilLoadMemory(const void* bytes, uint32_t size, ZwBitmap* bmp, uint32_t bmpSize, int bpp) {
    // The size passed in must match the record exactly; a caller built with a different layout is
    // refused before anything is written.
    if (!bytes || !bmp || bmpSize != ZWKRN_BITMAP_SIZE || !validRequest(bpp)) return ZWFIL_ERR_PARAM;
    return loadBmp(static_cast<const uint8_t*>(bytes), size, bmp, bpp);
}

int ZWFIL_API Z_FilLoadFile(LPCWSTR path, ZwBitmap* bmp, uint32_t bmpSize, int bpp) {
    if (!path || !bmp || bmpSize != ZWKRN_BITMAP_SIZE || !validRequest(bpp)) return ZWFIL_ERR_PARAM;
    uint8_t* bytes;
    uint32_t size;
    int rc = readWholeFile(path, &bytes, &size);
    if (rc != ZWFIL_OK) return rc;
    // The result is kept in rc so that the file's block is freed on failure as well; BMP rows have
    // been copied into the record by then.
    rc = loadBmp(bytes, size, bmp, bpp);
    Z_KrnFree(bytes, __LINE__, __FILE__);
    return rc;
}

void ZWFIL_API Z_FilGetLoadResolution(int32_t* x, int32_t* y) {
    // Either pointer may be null when only one value is wanted.
    if (x) *x = g_loadResX;
    if (y) *y = g_loadResY;
}

void ZWFIL_API Z_FilSetLoadResolution(int32_t x, int32_t y) {
    g_loadResX = x;
    g_loadResY = y;
}
}
