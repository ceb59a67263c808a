// The shut-down release of the picture caches, and the loaders and releases
// that several caches share.
#include "core/picture_cache.h"

#include <cstring>

#include "core/companions.h"
#include "core/library.h"
#include "zwkrn.h"

namespace {
// Runs one release callback per registered picture cache when the library shuts down, and supplies
// load and release routines that caches are built with. A cache registers after it first holds
// something, its entry goes into a fixed table, and a single hook walks that table in order.
// Entries stay in the table after a run, so a release must tolerate a cache that is already empty.
struct Registered {
    void (*release)(void*);
    void* cache;
};
constexpr int kMaxCaches = 16;
Registered g_caches[kMaxCaches] = {};
int g_cacheCount = 0;

void releaseCaches() {
    for (int i = 0; i < g_cacheCount; ++i) g_caches[i].release(g_caches[i].cache);
}
}  // namespace

bool annReleaseAtShutdown(void (*release)(void* cache), void* cache) {
    if (!release) return false;
    for (int i = 0; i < g_cacheCount; ++i)
        if (g_caches[i].cache == cache) return true;
    // A full table is refused before the hook is touched, and the entry is added only once the
    // hook is accepted, so a refusal leaves the table unchanged.
    if (g_cacheCount == kMaxCaches || !annRegisterLibraryHook(ANN_HOOK_SHUTDOWN, releaseCaches)) return false;
    g_caches[g_cacheCount++] = Registered{release, cache};
    return true;
}

int annLoadMetafilePicture(int id, AnnDrawing* out) {
    const int rc = annLoadResMetafile(id, out);
    if (rc != ANN_SUCCESS) return rc;
    return out->metafile ? ANN_SUCCESS : ANN_ERR_NO_IMAGE;
}

void annReleaseMetafilePicture(AnnDrawing* drawing, bool loaded) {
    // Only a loaded drawing holds anything the display library must free.
    if (loaded)
        if (const AnnDisplayApi* display = annDisplay()) display->freeDrawing(reinterpret_cast<ZwDrawing*>(drawing));
    std::memset(drawing, 0, sizeof *drawing);
}

void annReleaseBitmapPicture(AnnBitmap* bitmap, bool) {
    // The flag alone decides, so data left by a failed load is freed too; zeroing the record
    // clears the flag, and a second release frees nothing.
    if (bitmap->flags & ZWKRN_BMF_HASDATA) Z_KrnFreeBitmap(reinterpret_cast<ZwBitmap*>(bitmap), sizeof *bitmap);
    std::memset(bitmap, 0, sizeof *bitmap);
}
