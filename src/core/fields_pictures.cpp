// The built-in default pictures of hotspots and encryptors. The getter hands
// them out in place of an empty drawing record, and the setter recognises
// them when a host passes one back, so that they are never stored as the
// object's own picture.
#include "core/fields_internal.h"
#include "core/picture_cache.h"

namespace {
constexpr int kBuiltinIds[] = {26203, 26204, 26205};
constinit AnnPictureCache<AnnDrawing, 3> g_builtins(kBuiltinIds, annLoadMetafilePicture, annReleaseMetafilePicture);
}  // namespace

const AnnDrawing* annBuiltinPicture(int resourceId, int* status) {
    return g_builtins.get(resourceId, status);
}

bool annIsBuiltinPicture(const AnnDrawing* drawing) {
    if (!drawing || !drawing->metafile) return false;
    // A built-in that was never loaded cannot be the one given: nothing is loaded to compare.
    for (int id : kBuiltinIds) {
        const AnnDrawing* builtin = g_builtins.record(id);
        if (builtin && builtin->metafile == drawing->metafile) return true;
    }
    return false;
}
