// The built-in default pictures of hotspots and encryptors. The getter hands
// them out in place of an empty drawing record, and the setter recognises
// them when a host passes one back, so that they are never stored as the
// object's own picture.
#include <cstring>

#include "core/companions.h"
#include "core/fields_internal.h"
#include "core/library.h"

namespace {
struct Builtin {
    int id;
    AnnDrawing drawing;
    bool loaded;
};
Builtin g_builtins[] = {{26203, {}, false}, {26204, {}, false}, {26205, {}, false}};
bool g_hookRegistered = false;

void freeBuiltins() {
    const AnnDisplayApi* display = annDisplay();
    for (Builtin& b : g_builtins) {
        if (b.loaded && display) display->freeDrawing(reinterpret_cast<ZwDrawing*>(&b.drawing));
        std::memset(&b.drawing, 0, sizeof b.drawing);
        b.loaded = false;
    }
}
}  // namespace

const AnnDrawing* annBuiltinPicture(int resourceId, int* status) {
    for (Builtin& b : g_builtins) {
        if (b.id != resourceId) continue;
        if (!b.loaded) {
            const int rc = annLoadResMetafile(b.id, &b.drawing);
            if (rc != ANN_SUCCESS || !b.drawing.metafile) {
                std::memset(&b.drawing, 0, sizeof b.drawing);
                if (status) *status = rc != ANN_SUCCESS ? rc : ANN_ERR_NO_IMAGE;
                return nullptr;
            }
            b.loaded = true;
            if (!g_hookRegistered) g_hookRegistered = annRegisterLibraryHook(ANN_HOOK_SHUTDOWN, freeBuiltins);
        }
        if (status) *status = ANN_SUCCESS;
        return &b.drawing;
    }
    if (status) *status = ANN_ERR_INVALID_PARAMETER;
    return nullptr;
}

bool annIsBuiltinPicture(const AnnDrawing* drawing) {
    if (!drawing || !drawing->metafile) return false;
    for (Builtin& b : g_builtins) {
        if (!b.loaded) annBuiltinPicture(b.id, nullptr);
        if (b.loaded && b.drawing.metafile == drawing->metafile) return true;
    }
    return false;
}
