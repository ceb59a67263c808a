// Drawings and images kept as RCDATA resources of the module,
// loaded through the display and file libraries.
#include <cstring>

#include "core/companions.h"
#include "core/library.h"
#include "zwkrn.h"

// Finds RCDATA resources in the module's own image and decodes them from memory into
// caller-supplied records, metafiles through the display library and bitmaps through the file
// library. Both loaders begin with the same lookup and return an error code when the resource or
// the library cannot be had. The bitmap path also changes the file library's load resolution, so a
// scoped guard keeps the earlier pair during the load.
static_assert(sizeof(AnnDrawing) == sizeof(ZwDrawing), "AnnDrawing is the display library's record");
static_assert(sizeof(AnnBitmap) == ZWKRN_BITMAP_SIZE, "AnnBitmap is the kernel library's record");

namespace {
// Puts the file library's load resolution back whatever path the load takes.
class LoadResolutionGuard {
public:
    explicit LoadResolutionGuard(const AnnFileApi* api) : api_(api) {
        api_->getLoadResolution(&x_, &y_);
        api_->setLoadResolution(0, 0);
    }
    ~LoadResolutionGuard() { api_->setLoadResolution(x_, y_); }
    LoadResolutionGuard(const LoadResolutionGuard&) = delete;
    LoadResolutionGuard& operator=(const LoadResolutionGuard&) = delete;

private:
    const AnnFileApi* api_;
    int32_t x_ = 0, y_ = 0;
};
}  // namespace

// The result points into the module's resource memory: it must not be freed and lasts only while
// the module is loaded. A missing or zero-length resource gives null with size 0.
const void* annFindResData(int id, uint32_t* size) {
    if (size) *size = 0;
    HINSTANCE instance = annModuleInstance();
    if (!instance) return nullptr;
    HRSRC res = FindResourceW(instance, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    if (!res) return nullptr;
    const DWORD bytes = SizeofResource(instance, res);
    HGLOBAL loaded = LoadResource(instance, res);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data || bytes == 0) return nullptr;
    if (size) *size = bytes;
    return data;
}

int annLoadResMetafile(int id, AnnDrawing* out) {
    if (!out) return ANN_ERR_INVALID_PARAMETER;
    uint32_t size = 0;
    const void* data = annFindResData(id, &size);
    if (!data) return ANN_ERR_INVALID_PARAMETER;
    // Cleared only once the resource is found: an unknown id leaves the record untouched, a
    // missing display library leaves it zeroed.
    std::memset(out, 0, sizeof *out);
    const AnnDisplayApi* display = annDisplay();
    if (!display) return ANN_ERR_DISPLAY_UNAVAILABLE;
    return display->loadDrawingMemory(data, size, reinterpret_cast<ZwDrawing*>(out), 1);
}

int annLoadResBitmap(int id, AnnBitmap* out) {
    if (!out) return ANN_ERR_INVALID_PARAMETER;
    auto* bmp = reinterpret_cast<ZwBitmap*>(out);
    Z_KrnInitBitmap(bmp, sizeof *bmp);
    uint32_t size = 0;
    const void* data = annFindResData(id, &size);
    if (!data) return ANN_ERR_INVALID_PARAMETER;
    const AnnFileApi* file = annFileLibrary();
    if (!file) return ANN_ERR_FILE_LIB_UNAVAILABLE;
    // Lives to the end of the function, so each return below restores the resolution. A width of
    // 600 at xResolution 300 sets 600 * 100 / 300 + 1 = 201 meanwhile.
    LoadResolutionGuard guard(file);
    ZwFileInfo info = {};
    info.size = sizeof info;
    int rc = file->fileInfoMemory(data, size, &info, sizeof info);
    if (rc != ANN_SUCCESS) return rc;
    // The load resolution is derived from the image's resolution; an image
    // that gives none keeps it at 0, 0 rather than dividing by zero.
    if (info.xResolution > 0 && info.yResolution > 0)
        file->setLoadResolution(info.width * 100 / info.xResolution + 1, info.height * 100 / info.yResolution + 1);
    rc = file->loadMemory(data, size, bmp, sizeof *bmp, info.bitsPerPixel);
    if (rc != ANN_SUCCESS) {
        // A failed load can leave pixel data behind; it is freed before the reset would lose it.
        if (bmp->flags & ZWKRN_BMF_HASDATA) Z_KrnFreeBitmap(bmp, sizeof *bmp);
        Z_KrnInitBitmap(bmp, sizeof *bmp);
        return rc;
    }
    if (info.bitsPerPixel > 0 && bmp->bitsPerPixel != info.bitsPerPixel)
        Z_KrnChangeBitmapColorRes(bmp, sizeof *bmp, info.bitsPerPixel);
    return rc;
}
