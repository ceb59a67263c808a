// The clipboard exports: copy and cut put the annotation data and a picture
// of the tree on the real clipboard; paste reads the annotation data of every
// stream format the library ever put there.
#include "zwann/clipboard.h"
#include "zwann/files.h"
#include "core/library.h"
#include "core/walk.h"
#include "files/clipboard.h"
#include "files/save_load.h"
#include "render/print.h"
#include "zwkrn.h"

namespace {


// The clipboard, opened for one call and closed on every path.
class OpenClipboardScope {
public:
    explicit OpenClipboardScope(HWND window) : open_(OpenClipboard(window) != FALSE) {}
    ~OpenClipboardScope() {
        if (open_) CloseClipboard();
    }
    bool open() const { return open_; }
    OpenClipboardScope(const OpenClipboardScope&) = delete;
    OpenClipboardScope& operator=(const OpenClipboardScope&) = delete;

private:
    bool open_;
};

// Hands the data to the clipboard; on refusal they are freed here, so that
// nothing leaks and nothing is left half-owned.
bool putGlobal(UINT format, HGLOBAL block) {
    if (Z_KrnSetClipboardData(format, block)) return true;
    GlobalFree(block);
    return false;
}

bool putPicture(HENHMETAFILE emf) {
    if (Z_KrnSetClipboardData(CF_ENHMETAFILE, emf)) return true;
    Z_KrnDeleteEnhMetaFile(emf);
    return false;
}

// 1 only when everything the format puts is on the clipboard. The picture is
// made before anything is handed over, so that a failure to make it leaves
// the clipboard as the emptying left it.
}  // namespace

int annCopyToClipboardCore(HANDLE object, uint32_t format, uint32_t selectedOnly, uint32_t emptyFirst,
                           uint32_t menuFilter, int menuItem) {
    AnnObject* obj = nullptr;
    if (annLockObject(object, &obj) != ANN_SUCCESS || !obj) return ANN_ERR_INVALID_PARAMETER;
    OpenClipboardScope clipboard(obj->window);
    if (!clipboard.open()) return 0;
    if (emptyFirst) EmptyClipboard();
    const bool xml = format == ANN_FMT_XML || format == ANN_FMT_NATIVE_TEXT || format == ANN_FMT_NATIVE_CODED;
    if (!xml && format != ANN_FMT_WMF && format != ANN_FMT_EMF) return ANN_ERR_NOT_SUPPORTED;
    HGLOBAL block = nullptr;
    if (xml) {
        // Without save options: the library's defaults, no extended properties.
        const int rc = annSaveMemoryCore(object, format, selectedOnly, &block, nullptr, menuFilter, menuItem, nullptr);
        if (rc != ANN_SUCCESS) return rc;
        if (!block) return 0;
    }
    HENHMETAFILE emf = annRenderEnhMetaFile(obj, int(selectedOnly), int(menuFilter), menuItem);
    if (!emf) {
        if (block) GlobalFree(block);
        return ANN_ERR_NO_MEMORY;
    }
    if (block && !putGlobal(annClipboardFormat(ANN_CF_XML), block)) {
        Z_KrnDeleteEnhMetaFile(emf);
        return 0;
    }
    return putPicture(emf) ? ANN_SUCCESS : 0;
}

extern "C" int ZWANN_API Z_AnnCopyToClipboard(HANDLE object, uint32_t format, uint32_t selectedOnly,
                                              uint32_t emptyFirst, uint32_t menuFilter) {
    return annCopyToClipboardCore(object, format, selectedOnly, emptyFirst, menuFilter, ANN_MENU_COPY);
}

extern "C" int ZWANN_API Z_AnnCutToClipboard(HANDLE object, uint32_t format, uint32_t selectedOnly,
                                             uint32_t emptyFirst, uint32_t menuFilter) {
    const int rc = annCopyToClipboardCore(object, format, selectedOnly, emptyFirst, menuFilter, ANN_MENU_CUT);
    if (rc != ANN_SUCCESS) return rc;
    AnnObject* obj = nullptr;
    if (annLockObject(object, &obj) != ANN_SUCCESS || !obj) return ANN_ERR_INVALID_PARAMETER;
    uint32_t flags = ANN_FLAG_RECURSE | ANN_FLAG_MENU_ENABLED;
    if (selectedOnly) flags |= ANN_FLAG_SELECTED;
    annDestroyObjects(obj, flags, 0, ANN_MENU_CUT);
    return ANN_SUCCESS;
}

extern "C" int ZWANN_API Z_AnnCopyFromClipboard(HWND window, HANDLE* object) {
    if (!object) return ANN_ERR_INVALID_PARAMETER;
    OpenClipboardScope clipboard(window);
    if (!clipboard.open()) return 0;
    for (int i = 0; i < ANN_CF_COUNT; ++i) {
        const UINT format = annClipboardFormat(i);
        if (!format || !IsClipboardFormatAvailable(format)) continue;
        HANDLE data = GetClipboardData(format);
        if (!data) return 0;
        const void* bytes = GlobalLock(data);
        if (!bytes) return 0;
        // The whole block, checked by the loaders like any file's bytes.
        const SIZE_T size = GlobalSize(data);
        const int rc = Z_AnnLoadMemory(bytes, uint32_t(size > 0xFFFFFFFFu ? 0xFFFFFFFFu : size), object, nullptr);
        GlobalUnlock(data);
        return rc;
    }
    return ANN_ERR_NOT_SUPPORTED;
}

extern "C" int ZWANN_API Z_AnnClipboardReady(uint32_t* ready) {
    if (!ready) return ANN_ERR_INVALID_PARAMETER;
    *ready = 0;
    for (int i = 0; i < ANN_CF_COUNT; ++i) {
        const UINT format = annClipboardFormat(i);
        if (format && IsClipboardFormatAvailable(format)) {
            *ready = 1;
            break;
        }
    }
    return ANN_SUCCESS;
}
