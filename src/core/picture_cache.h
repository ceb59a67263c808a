// Pictures made from the library's resources once and then shared. A cache
// holds one slot per resource id; a slot is loaded at its first use and kept
// until shut-down (ANN_HOOK_SHUTDOWN), when every cache that has loaded
// something is released. A load that fails leaves its slot empty, and the
// next use tries again.
#pragma once
#include <stddef.h>

#include "zwann/values.h"

// Runs release(cache) at shut-down, after the releases registered before it;
// registering a cache again changes nothing. False when the table is full.
bool annReleaseAtShutdown(void (*release)(void* cache), void* cache);

template <typename Picture, size_t N>
class AnnPictureCache {
public:
    // Fills the record from the resource: ANN_SUCCESS when it holds a usable
    // picture, else the status to hand back (the slot is then released).
    typedef int (*LoadProc)(int id, Picture* out);
    // Frees what the record holds and resets it for the next load; `loaded`
    // tells a successful load from a failed one.
    typedef void (*ReleaseProc)(Picture* picture, bool loaded);

    constexpr AnnPictureCache(const int (&ids)[N], LoadProc load, ReleaseProc release)
        : load_(load), release_(release) {
        for (size_t i = 0; i < N; ++i) slots_[i].id = ids[i];
    }

    // The picture of the resource, loaded at its first use. Null when the id
    // is not one of the cache's (status ANN_ERR_INVALID_PARAMETER) or when
    // the load fails (the loader's status).
    Picture* get(int id, int* status = nullptr) {
        Slot* s = find(id);
        if (!s) return fail(status, ANN_ERR_INVALID_PARAMETER);
        if (!s->loaded) {
            const int rc = load_(id, &s->picture);
            if (rc != ANN_SUCCESS) {
                release_(&s->picture, false);
                return fail(status, rc);
            }
            s->loaded = true;
            if (!registered_) registered_ = annReleaseAtShutdown(&releaseCache, this);
        }
        if (status) *status = ANN_SUCCESS;
        return &s->picture;
    }

    // The slot's record as it stands, loaded or not (null for an unknown id).
    Picture* record(int id) {
        Slot* s = find(id);
        return s ? &s->picture : nullptr;
    }

    // Puts a picture of the caller's into the slot in place of what it holds
    // (released first); the cache owns it from then on. False for an unknown id.
    bool replace(int id, const Picture& picture) {
        Slot* s = find(id);
        if (!s) return false;
        release_(&s->picture, s->loaded);
        s->picture = picture;
        s->loaded = true;
        if (!registered_) registered_ = annReleaseAtShutdown(&releaseCache, this);
        return true;
    }

    // Releases one slot; its next use loads it from the resource again.
    void reset(int id) {
        if (Slot* s = find(id)) {
            release_(&s->picture, s->loaded);
            s->loaded = false;
        }
    }

    // Releases every slot; the next use loads again.
    void release() {
        for (Slot& s : slots_) {
            release_(&s.picture, s.loaded);
            s.loaded = false;
        }
    }

private:
    struct Slot {
        int id = 0;
        Picture picture{};
        bool loaded = false;
    };

    static void releaseCache(void* cache) { static_cast<AnnPictureCache*>(cache)->release(); }

    static Picture* fail(int* status, int rc) {
        if (status) *status = rc;
        return nullptr;
    }

    Slot* find(int id) {
        for (Slot& s : slots_)
            if (s.id == id) return &s;
        return nullptr;
    }

    Slot slots_[N] = {};
    LoadProc load_;
    ReleaseProc release_;
    bool registered_ = false;
};

// --- loaders and releases shared by the caches ------------------------------------
// A metafile resource into a drawing record (annLoadResMetafile); a record
// without a metafile gives ANN_ERR_NO_IMAGE.
int annLoadMetafilePicture(int id, AnnDrawing* out);
// Frees a loaded drawing through the display library (when it is there) and
// zeroes the record.
void annReleaseMetafilePicture(AnnDrawing* drawing, bool loaded);
// Frees the bitmap's image data, if it holds any, and zeroes the record.
void annReleaseBitmapPicture(AnnBitmap* bitmap, bool loaded);
