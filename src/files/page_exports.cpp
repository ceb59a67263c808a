// The page removal exports: a named file, an open file at an offset, a
// memory block.
#include <cstring>

#include "files/page_links.h"
#include "files/save_load.h"
#include "zwkrn.h"
#include "zwann/pages.h"

namespace {
int deleteOnDescriptor(int fd, int32_t offset, int32_t page) {
    if (offset < 0 || Z_KrnFdSeek(fd, offset, 0, 0) != offset) return ANN_ERR_FILE_SEEK;
    AnnStream s;
    annStreamInitFile(&s, fd, uint32_t(offset), ANN_STREAM_NO_LIMIT);
    AnnCNumericLocale c;
    return annDeletePageImpl(&s, page);
}
}  // namespace

extern "C" int ZWANN_API Z_AnnDeletePageOffset(HANDLE file, int32_t offset, int32_t page) {
    int fd = -1;
    const int rc = Z_KrnFdFromOsHandle(file, &fd);
    if (rc != 1) return rc;
    const int r = deleteOnDescriptor(fd, offset, page);
    Z_KrnFdClose(fd);
    return r;
}

extern "C" int ZWANN_API Z_AnnDeletePage(const wchar_t* fileName, int32_t page) {
    if (!fileName) return ANN_ERR_INVALID_PARAMETER;
    // The page goes from a copy of the file, which replaces it when whole.
    ZwKrnReplace r;
    const int rc = annBeginReplacing(fileName, ANN_REPLACE_COPY, &r);
    if (rc != ANN_SUCCESS) return rc;
    const intptr_t h = Z_KrnFdToOsHandle(r.fd);
    return annEndReplacing(&r, h == -1 ? ANN_ERR_FILE_OPEN
                                       : Z_AnnDeletePageOffset(reinterpret_cast<HANDLE>(h), 0, page));
}

extern "C" int ZWANN_API Z_AnnDeletePageA(const char* fileName, int32_t page) {
    if (!fileName) return ANN_ERR_INVALID_PARAMETER;
    wchar_t* wide = Z_KrnAnsiToWide(fileName, __LINE__, __FILE__);
    if (!wide) return ANN_ERR_NO_MEMORY;
    const int rc = Z_AnnDeletePage(wide, page);
    Z_KrnFreeWide(wide);
    return rc;
}

extern "C" int ZWANN_API Z_AnnDeletePageMemory(HGLOBAL memory, uint32_t* size, int32_t page) {
    if (!memory) return ANN_ERR_INVALID_PARAMETER;
    auto* block = static_cast<uint8_t*>(GlobalLock(memory));
    if (!block) return ANN_ERR_INVALID_PARAMETER;
    // The caller's byte count bounds the stream (slack at the block's end is
    // not annotation data); without one, the block's size does. The work is
    // done on a copy, so that a failure leaves the caller's bytes as they were
    // and a rewrite that needs more room never moves the caller's block.
    const uint32_t blockSize = uint32_t(GlobalSize(memory));
    const uint32_t count = size && *size <= blockSize ? *size : blockSize;
    auto* work = static_cast<uint8_t*>(KRN_GALLOCPTR(1, count ? count : 1));
    if (!work) {
        GlobalUnlock(memory);
        return ANN_ERR_NO_MEMORY;
    }
    std::memcpy(work, block, count);
    GlobalUnlock(memory);
    AnnStream s;
    annStreamInitMemory(&s, work, count);
    int rc;
    {
        AnnCNumericLocale c;
        rc = annDeletePageImpl(&s, page);
    }
    if (rc == ANN_SUCCESS) {
        const uint32_t n = s.end;
        if (n > blockSize && !GlobalReAlloc(memory, n, GMEM_MOVEABLE)) rc = ANN_ERR_NO_MEMORY;
        if (rc == ANN_SUCCESS) {
            if (auto* dst = static_cast<uint8_t*>(GlobalLock(memory))) {
                std::memcpy(dst, annStreamBlock(&s), n);
                GlobalUnlock(memory);
                if (n < blockSize) GlobalReAlloc(memory, n ? n : 1, GMEM_MOVEABLE);  // keeps its size on failure
                if (size) *size = n;
            } else {
                rc = ANN_ERR_INVALID_PARAMETER;
            }
        }
    }
    if (uint8_t* b = annStreamBlock(&s)) KRN_GFREEPTR(b);
    return rc;
}
