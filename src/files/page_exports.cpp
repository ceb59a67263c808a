// The page removal exports: a named file, an open file at an offset, a
// memory block.
#include <cstring>

#include "files/page_links.h"
#include "files/save_load.h"
#include "zwkrn.h"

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
    const int fd = Z_KrnFdOpen(fileName, ZWKRN_O_RDWR, ZWKRN_S_WRITE);
    if (fd < 0) return ANN_ERR_FILE_OPEN;
    const intptr_t h = Z_KrnFdToOsHandle(fd);
    int rc;
    if (h == -1) {
        rc = ANN_ERR_FILE_OPEN;
    } else {
        rc = Z_AnnDeletePageOffset(reinterpret_cast<HANDLE>(h), 0, page);
    }
    Z_KrnFdClose(fd);
    return rc;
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
    // not annotation data); without one, the block's size does.
    const uint32_t blockSize = uint32_t(GlobalSize(memory));
    const uint32_t count = size && *size <= blockSize ? *size : blockSize;
    AnnStream s;
    annStreamInitMemory(&s, block, count);
    int rc;
    {
        AnnCNumericLocale c;
        rc = annDeletePageImpl(&s, page);
    }
    // The stream works in place: the block is never grown by a removal.
    const uint8_t* after = annStreamBlock(&s);
    GlobalUnlock(memory);
    if (rc != ANN_SUCCESS) return rc;
    if (after != block) return ANN_ERR_NO_MEMORY;
    if (s.end < blockSize) {
        if (HGLOBAL smaller = GlobalReAlloc(memory, s.end ? s.end : 1, GMEM_MOVEABLE)) memory = smaller;
    }
    if (size) *size = s.end;
    return ANN_SUCCESS;
}
