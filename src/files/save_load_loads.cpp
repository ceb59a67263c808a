// The load exports and the file information exports.
#include <cstring>

#include "files/reader_driver.h"
#include "files/save_load.h"
#include "files/tiff_tags.h"
#include "files/xml_reader.h"
#include "zwkrn.h"
#include "zwann/files.h"

namespace {
// Null options are accepted and mean the defaults. This check has to come before the reader driver
// is given a page from pageOf, which reads the structure without looking at its size.
bool badOptions(const AnnLoadOptions* options) {
    return options && options->size != ANN_LOAD_OPTIONS_SIZE;
}

// Pages count from 1: null options and page 0 both give page 1, while a negative page goes on to
// the reader unchanged.
int32_t pageOf(const AnnLoadOptions* options) {
    return options && options->page ? options->page : 1;
}

// The two byte-order marks a TIFF file can start with. Two bytes must be readable, which the
// callers make sure of first.
bool isTiff(const uint8_t* two) {
    return (two[0] == 'I' && two[1] == 'I') || (two[0] == 'M' && two[1] == 'M');
}

// One page of the stream into a new tree; the handle of its root (or null) into *object.
int loadStream(AnnStream* s, HANDLE* object, int32_t page, int32_t width, int32_t height, int32_t yres) {
    AnnObject* root = nullptr;
    int rc;
    {
        // The inner block ends the locale scope as soon as the reader returns, on success and
        // failure alike, so the caller's numeric locale is back before the handle is made.
        AnnCNumericLocale c;
        rc = annReadAnnStream(s, &root, 0, 0, page, width, height, yres);
    }
    // On failure *object keeps the value the caller had in it; null is stored only for a
    // successful read without objects.
    if (rc != ANN_SUCCESS) return rc;
    *object = root ? annObjectHandle(root) : nullptr;
    return ANN_SUCCESS;
}

// A private descriptor on the caller's file, placed at the offset.
int openPrivate(HANDLE file, int32_t offset, int* fd) {
    int rc = Z_KrnFdFromOsHandle(file, fd);
    if (rc != 1) return rc;
    // Building a file stream does not seek, so the descriptor is placed here. A negative offset is
    // refused before the seek, and a result other than the offset counts as failure. The
    // descriptor is closed on that path, so callers close it only after success.
    if (offset < 0 || Z_KrnFdSeek(*fd, offset, 0, 0) != offset) {
        Z_KrnFdClose(*fd);
        return ANN_ERR_FILE_SEEK;
    }
    return ANN_SUCCESS;
}

// Opens a named file for reading and reads its first two bytes.
int openNamed(const wchar_t* fileName, int* fd, uint8_t two[2]) {
    *fd = Z_KrnFdOpen(fileName, ZWKRN_O_READ, ZWKRN_S_READ);
    if (*fd < 0) return ANN_ERR_FILE_OPEN;
    // A file with fewer than two bytes is a format error, not an open error. The seek back to 0
    // undoes the probe, so later users of the descriptor start at the first byte.
    if (Z_KrnFdRead(*fd, two, 2) != 2 || Z_KrnFdSeek(*fd, 0, 0, 0) != 0) {
        Z_KrnFdClose(*fd);
        return ANN_ERR_FILE_FORMAT;
    }
    return ANN_SUCCESS;
}

// A negative length means up to the end of the file; the load exports for named files pass -1 for
// this.
uint32_t streamLength(int32_t length) {
    return length < 0 ? ANN_STREAM_NO_LIMIT : uint32_t(length);
}
}  // namespace

int annLoadMemoryCore(const void* bytes, uint32_t count, HANDLE* object, int32_t imageWidth, int32_t imageHeight,
                      int32_t yResolution, const AnnLoadOptions* options) {
    // The size of the options is not checked here, so a caller has to do it before the page is
    // taken from them.
    if (!bytes || !object) return ANN_ERR_INVALID_PARAMETER;
    AnnStream s;
    annStreamInitMemory(&s, const_cast<void*>(bytes), count);
    return loadStream(&s, object, pageOf(options), imageWidth, imageHeight, yResolution);
}

extern "C" int ZWANN_API Z_AnnLoadMemory(const void* bytes, uint32_t count, HANDLE* object,
                                         const AnnLoadOptions* options) {
    if (badOptions(options)) return ANN_ERR_STRUCT_SIZE;
    if (!bytes || !object) return ANN_ERR_INVALID_PARAMETER;
    // The count is tested first because isTiff reads two bytes. A block of 0 or 1 bytes goes to
    // the annotation reader, which reports on it.
    if (count >= 2 && isTiff(static_cast<const uint8_t*>(bytes))) return annLoadTiffMemory(bytes, count, object, options);
    return annLoadMemoryCore(bytes, count, object, 0, 0, 0, options);
}

extern "C" int ZWANN_API Z_AnnLoadOffset(HANDLE file, int32_t offset, int32_t length, HANDLE* object,
                                         const AnnLoadOptions* options) {
    if (!object) return ANN_ERR_INVALID_PARAMETER;
    int fd;
    int rc = openPrivate(file, offset, &fd);
    if (rc != ANN_SUCCESS) return rc;
    // The options are checked only after the file was opened and placed, so a bad handle or offset
    // is reported ahead of a wrong size. The descriptor exists by now, hence the shared close at
    // the end instead of a return.
    if (badOptions(options)) {
        rc = ANN_ERR_STRUCT_SIZE;
    } else {
        AnnStream s;
        annStreamInitFile(&s, fd, uint32_t(offset), streamLength(length));
        rc = loadStream(&s, object, pageOf(options), 0, 0, 0);
    }
    Z_KrnFdClose(fd);
    return rc;
}

extern "C" int ZWANN_API Z_AnnLoad(const wchar_t* fileName, HANDLE* object, const AnnLoadOptions* options) {
    if (!fileName || !object) return ANN_ERR_INVALID_PARAMETER;
    if (badOptions(options)) return ANN_ERR_STRUCT_SIZE;
    int fd;
    uint8_t two[2];
    int rc = openNamed(fileName, &fd, two);
    if (rc != ANN_SUCCESS) return rc;
    if (isTiff(two)) {
        // The TIFF loader works from the name, so the descriptor used for the probe is closed
        // before it runs.
        Z_KrnFdClose(fd);
        // The full path: its folder places referenced images, and a file that
        // happens to be named like the file library's redirection is still read.
        wchar_t full[MAX_PATH];
        // The result is 0 on failure and the needed size when the buffer is too small: for a path
        // needing 300 places n is 300, not below MAX_PATH (260), and the name is used as given.
        const DWORD n = GetFullPathNameW(fileName, MAX_PATH, full, nullptr);
        return annLoadTiffTags(n && n < MAX_PATH ? full : fileName, object, options);
    } else {
        const intptr_t h = Z_KrnFdToOsHandle(fd);
        // The handle still belongs to fd. Z_AnnLoadOffset works on a private descriptor and closes
        // that one, so fd stays open until the close below.
        rc = h == -1 ? ANN_ERR_FILE_OPEN : Z_AnnLoadOffset(reinterpret_cast<HANDLE>(h), 0, -1, object, options);
    }
    Z_KrnFdClose(fd);
    return rc;
}

extern "C" int ZWANN_API Z_AnnLoadMultiOffset(HANDLE file, int32_t offset, int32_t length, HANDLE* objects,
                                              int32_t count, int32_t* pageCount, const AnnLoadOptions* options) {
    // With null objects the call only counts pages and the value of count is not checked. With
    // both outputs null it succeeds without touching the file or the options.
    if (objects && count < 1) return ANN_ERR_INVALID_PARAMETER;
    if (!objects && !pageCount) return ANN_SUCCESS;
    int fd;
    int rc = openPrivate(file, offset, &fd);
    if (rc != ANN_SUCCESS) return rc;
    AnnObject** roots = nullptr;
    if (badOptions(options)) {
        rc = ANN_ERR_STRUCT_SIZE;
    } else if (objects && !(roots = static_cast<AnnObject**>(KRN_ALLOCZ(uint32_t(count), sizeof(AnnObject*))))) {
        rc = ANN_ERR_NO_MEMORY;
    } else {
        AnnStream s;
        annStreamInitFile(&s, fd, uint32_t(offset), streamLength(length));
        // This scope covers both the format probe and the page loader, and ends before the array
        // is freed.
        AnnCNumericLocale c;
        AnnFileInfo info = {};
        rc = annReadPageInfo(&s, &info);
        // Several pages are loaded only from XML; another format ends here with its own status
        // before the page loader runs.
        if (rc == ANN_SUCCESS && info.format != ANN_FMT_XML) rc = ANN_ERR_WRONG_FORMAT;
        int32_t n = 0;
        if (rc == ANN_SUCCESS) rc = annXmlLoadPages(&s, roots, count, &n);
        if (rc == ANN_SUCCESS) {
            // Each slot of the caller's array is set: with count 5 and n 3, objects[3] and
            // objects[4] become null. After a failure neither the array nor *pageCount is written.
            for (int32_t i = 0; objects && i < count; ++i)
                objects[i] = i < n && roots[i] ? annObjectHandle(roots[i]) : nullptr;
            if (pageCount) *pageCount = n;
        }
    }
    // Only the array of pointers is freed; the trees live on through the handles given out.
    if (roots) KRN_FREE(roots);
    Z_KrnFdClose(fd);
    return rc;
}

extern "C" int ZWANN_API Z_AnnLoadMulti(const wchar_t* fileName, HANDLE* objects, int32_t count, int32_t* pageCount,
                                        const AnnLoadOptions* options) {
    // Unlike the offset form, two null outputs are an error here.
    if (!fileName || (objects && count < 1) || (!objects && !pageCount)) return ANN_ERR_INVALID_PARAMETER;
    if (badOptions(options)) return ANN_ERR_STRUCT_SIZE;
    int fd;
    uint8_t two[2];
    int rc = openNamed(fileName, &fd, two);
    if (rc != ANN_SUCCESS) return rc;
    // The TIFF test comes before the handle is taken, so such a file gets its own status instead
    // of a wrong-format one.
    if (isTiff(two)) {
        rc = ANN_ERR_NOT_SUPPORTED;
    } else {
        const intptr_t h = Z_KrnFdToOsHandle(fd);
        rc = h == -1 ? ANN_ERR_FILE_OPEN
                     : Z_AnnLoadMultiOffset(reinterpret_cast<HANDLE>(h), 0, -1, objects, count, pageCount, options);
    }
    Z_KrnFdClose(fd);
    return rc;
}

// --- file information --------------------------------------------------------------

namespace {
// The size argument is what gets checked; the member is overwritten, so the caller need not fill
// it. The offset is input and must be set before the call. The member is stored even when the
// offset is then refused.
int checkInfo(AnnFileInfo* info, uint32_t size) {
    if (!info) return ANN_ERR_INVALID_PARAMETER;
    if (size != ANN_FILE_INFO_SIZE) return ANN_ERR_STRUCT_SIZE;
    info->size = ANN_FILE_INFO_SIZE;
    return info->offset < 0 ? ANN_ERR_INVALID_PARAMETER : ANN_SUCCESS;
}

int readInfo(AnnStream* s, AnnFileInfo* info) {
    // The scope lasts until the return value has been computed, so the whole read runs under the
    // "C" locale.
    AnnCNumericLocale c;
    return annReadPageInfo(s, info);
}
}  // namespace

extern "C" int ZWANN_API Z_AnnFileInfo(const wchar_t* fileName, AnnFileInfo* info, uint32_t size) {
    int rc = checkInfo(info, size);
    if (rc != ANN_SUCCESS) return rc;
    if (!fileName) return ANN_ERR_INVALID_PARAMETER;
    const int fd = Z_KrnFdOpen(fileName, ZWKRN_O_READ, ZWKRN_S_READ);
    if (fd < 0) return ANN_ERR_FILE_OPEN;
    // The stream takes the descriptor's place as given, so it must stand at the offset before the
    // stream is built with the same value as its base.
    if (Z_KrnFdSeek(fd, info->offset, 0, 0) != info->offset) {
        rc = ANN_ERR_FILE_SEEK;
    } else {
        AnnStream s;
        annStreamInitFile(&s, fd, uint32_t(info->offset), ANN_STREAM_NO_LIMIT);
        rc = readInfo(&s, info);
    }
    Z_KrnFdClose(fd);
    return rc;
}

extern "C" int ZWANN_API Z_AnnFileInfoOffset(HANDLE file, AnnFileInfo* info, uint32_t size) {
    int rc = checkInfo(info, size);
    if (rc != ANN_SUCCESS) return rc;
    // One copy of the offset serves both the seek and the stream's base, which have to agree.
    const int32_t offset = info->offset;
    int fd;
    rc = openPrivate(file, offset, &fd);
    if (rc != ANN_SUCCESS) return rc;
    AnnStream s;
    annStreamInitFile(&s, fd, uint32_t(offset), ANN_STREAM_NO_LIMIT);
    rc = readInfo(&s, info);
    Z_KrnFdClose(fd);
    return rc;
}

extern "C" int ZWANN_API Z_AnnFileInfoMemory(const void* bytes, uint32_t count, AnnFileInfo* info, uint32_t size) {
    int rc = checkInfo(info, size);
    if (rc != ANN_SUCCESS) return rc;
    // By this point info->size has been stored, even if the null block is refused.
    if (!bytes) return ANN_ERR_INVALID_PARAMETER;
    AnnStream s;
    annStreamInitMemory(&s, const_cast<void*>(bytes), count);
    return readInfo(&s, info);
}
