// Drawing records of objects and the process-wide predefined pictures: the 26
// built-in stamps (and their alternative set), and the hotspot, encryptor and
// decryptor pictures, each of which a host can replace for the process.
#include <cstring>

#include "core/companions.h"
#include "core/fields.h"
#include "core/fields_internal.h"
#include "core/host_flags.h"
#include "core/library.h"
#include "core/properties.h"
#include "core/type_lists.h"
#include "resource_ids.h"
#include "core/features.h"
#include "zwkrn.h"
#include "zwann/features.h"

namespace {
// Serves 29 shared drawing records by id and puts copies of them, or of a caller's metafile, into
// objects. Ids 0 to 25 are stamps, loaded into their slots when first asked for; ids 26 to 28 give
// the host's picture if one is set and a built-in one otherwise. Lookups go through source(), and
// replacing a picture for the process fills the same slots that it reads. Library hooks empty the
// slots, and an empty slot simply falls back to its resource or built-in picture at the next
// lookup.
constexpr int kPictureCount = 29;

// Resources of stamps 0..25: the plain set and the set used while
// ANN_OPT_ALT_STAMPS is on.
struct StampRow {
    int plain, alternative;
};
constexpr StampRow kStamps[ANN_PICTURE_STAMP_COUNT] = {
    {IDR_STAMP_00, IDR_STAMP_ALT_00}, {IDR_STAMP_01, IDR_STAMP_ALT_01}, {IDR_STAMP_02, IDR_STAMP_ALT_02},
    {IDR_STAMP_03, IDR_STAMP_ALT_03}, {IDR_STAMP_04, IDR_STAMP_ALT_04}, {IDR_STAMP_05, IDR_STAMP_ALT_05},
    {IDR_STAMP_06, IDR_STAMP_ALT_06}, {IDR_STAMP_07, IDR_STAMP_ALT_07}, {IDR_STAMP_08, IDR_STAMP_ALT_08},
    {IDR_STAMP_09, IDR_STAMP_ALT_09}, {IDR_STAMP_10, IDR_STAMP_ALT_10}, {IDR_STAMP_11, IDR_STAMP_ALT_11},
    {IDR_STAMP_12, IDR_STAMP_ALT_12}, {IDR_STAMP_13, IDR_STAMP_ALT_13}, {IDR_STAMP_14, IDR_STAMP_ALT_14},
    {IDR_STAMP_15, IDR_STAMP_ALT_15}, {IDR_STAMP_16, IDR_STAMP_ALT_16}, {IDR_STAMP_17, IDR_STAMP_ALT_17},
    {IDR_STAMP_18, IDR_STAMP_ALT_18}, {IDR_STAMP_19, IDR_STAMP_ALT_19}, {IDR_STAMP_20, IDR_STAMP_ALT_20},
    {IDR_STAMP_21, IDR_STAMP_ALT_21}, {IDR_STAMP_22, IDR_STAMP_ALT_22}, {IDR_STAMP_23, IDR_STAMP_ALT_23},
    {IDR_STAMP_24, IDR_STAMP_ALT_24}, {IDR_STAMP_25, IDR_STAMP_ALT_25},
};
// Same order as g_host, since one index serves both arrays.
constexpr int kBuiltinIds[3] = {IDR_HOTSPOT_PICTURE, IDR_ENCRYPTOR_PICTURE, IDR_DECRYPTOR_PICTURE};

AnnDrawing g_stamps[ANN_PICTURE_STAMP_COUNT];  // loaded on first use, or the host's
AnnDrawing g_host[3];                          // the host's hotspot, encryptor, decryptor pictures
bool g_hooked = false;

ZwDrawing* zw(AnnDrawing* d) { return reinterpret_cast<ZwDrawing*>(d); }

void release(AnnDrawing* d) {
    if (d->metafile) {
        if (const AnnDisplayApi* display = annDisplay()) display->freeDrawing(zw(d));
    }
    // A null metafile is how source() recognises an empty slot, so zeroing makes the next lookup
    // start afresh and a repeated release harmless.
    std::memset(d, 0, sizeof *d);
}

// Z_AnnSetOptions runs this before it stores the new option word, so it must only empty the slots:
// the reload happens at a later lookup, which then sees the new set. The pictures in g_host do not
// depend on the option and stay.
void releaseStamps() {
    for (AnnDrawing& d : g_stamps) release(&d);
}

void releaseAll() {
    releaseStamps();
    for (AnnDrawing& d : g_host) release(&d);
}

void hook() {
    if (g_hooked) return;
    // g_hooked follows the shut-down registration, so if that is refused the next call tries
    // again.
    g_hooked = annRegisterLibraryHook(ANN_HOOK_SHUTDOWN, releaseAll);
    annRegisterLibraryHook(ANN_HOOK_STAMP_SET, releaseStamps);
}

// The process-wide record of a picture id (0..28), loaded on first use: a
// stamp from its resource, or the host's picture, else the built-in one.
// Null with *status set when it cannot be had.
const AnnDrawing* source(int id, int* status) {
    *status = ANN_SUCCESS;
    if (id < ANN_PICTURE_STAMP_COUNT) {
        AnnDrawing& d = g_stamps[id];
        // A stamp set by the host sits in this same slot, so it is found here and the resource is
        // not loaded over it.
        if (!d.metafile) {
            *status = annLoadPredefinedPicture(id, &d);
            if (*status != ANN_SUCCESS) return nullptr;
            hook();
        }
        return &d;
    }
    // Ids 26, 27 and 28 become 0, 1 and 2; callers check the id against kPictureCount first, which
    // keeps the index inside both arrays.
    const int k = id - ANN_PICTURE_HOTSPOT;
    if (g_host[k].metafile) return &g_host[k];
    const AnnDrawing* builtin = annBuiltinPicture(kBuiltinIds[k], status);
    // Whatever status the built-in lookup left, a missing picture is reported as
    // ANN_ERR_DISPLAY_UNAVAILABLE.
    if (!builtin && *status != ANN_ERR_DISPLAY_UNAVAILABLE) *status = ANN_ERR_DISPLAY_UNAVAILABLE;
    return builtin;
}

// Stamps and ids from 29 up, which carry a caller's own metafile, share the general menu value.
int menuOf(int id) {
    switch (id) {
    case ANN_PICTURE_HOTSPOT: return ANN_MENU_HOTSPOT_METAFILE;
    case ANN_PICTURE_ENCRYPTOR: return ANN_MENU_ENCRYPT_METAFILE;
    case ANN_PICTURE_DECRYPTOR: return ANN_MENU_DECRYPT_METAFILE;
    default: return ANN_MENU_METAFILE;
    }
}

// Wraps the caller's metafile into a record, which then tracks it.
int wrap(HANDLE metafile, AnnDrawing* out) {
    // Cleared before the first check, so the record is empty on the early returns.
    std::memset(out, 0, sizeof *out);
    if (!metafile) return ANN_ERR_INVALID_PARAMETER;
    const AnnDisplayApi* display = annDisplay();
    if (!display) return ANN_ERR_DISPLAY_UNAVAILABLE;
    const int rc = display->drawingFromMetafile(metafile, zw(out));
    // The display library reports success as 1; any other result is turned into a status of this
    // library.
    return rc == 1 ? ANN_SUCCESS : ANN_ERR_INVALID_PARAMETER;
}

// Gives a wrapped metafile back to its owner without deleting it.
void unwrap(AnnDrawing* d) {
    if (d->metafile) Z_KrnUntrack(ZWKRN_KIND_METAFILE, d->metafile);
    std::memset(d, 0, sizeof *d);
}

int getRecord(HANDLE object, HANDLE* out, AnnFieldId field, bool withDefault) {
    AnnObject* o;
    if (!out || annLockObject(object, &o) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    if (!annIsTypeInList(o, ANN_TYPES_METAFILE)) return ANN_ERR_NOT_SUPPORTED;
    // Reads the object's own record directly, so an object without a picture of its own yields
    // null. The handle is not a copy: it remains the one in the object's record.
    if (!withDefault) {
        *out = static_cast<AnnDrawing*>(annFieldAddress(o, field))->metafile;
        return ANN_SUCCESS;
    }
    AnnDrawing d;
    const int rc = annGetField(o, ANN_TYPES_METAFILE, field, &d, ANN_FIELD_PICTURE, 0);
    if (rc != ANN_SUCCESS) return rc;
    *out = d.metafile;
    return ANN_SUCCESS;
}
}  // namespace

int annLoadPredefinedPicture(int id, AnnDrawing* out) {
    std::memset(out, 0, sizeof *out);
    // An id that is not a stamp gives success with an empty record, so a caller that may pass one
    // has to look at the metafile and not only at the status.
    if (id < 0 || id >= ANN_PICTURE_STAMP_COUNT) return ANN_SUCCESS;
    const StampRow& row = kStamps[id];
    // The set is chosen at load time only; a stamp already in its slot does not follow the option
    // until releaseStamps empties it.
    return annLoadResMetafile((annGetOptions() & ANN_OPT_ALT_STAMPS) ? row.alternative : row.plain, out);
}

// The record is taken over as it stands, without duplicating the metafile, so the slot owns it
// afterwards. It must not be the slot's own record, which is released first. An empty record is
// allowed and clears the slot: for id 27, g_host[1] becomes empty and lookups return the built-in
// encryptor picture again.
int annSetPredefinedPicture(int id, const AnnDrawing* drawing) {
    if (id < 0 || id >= kPictureCount) return ANN_ERR_INVALID_PARAMETER;
    AnnDrawing& slot = id < ANN_PICTURE_STAMP_COUNT ? g_stamps[id] : g_host[id - ANN_PICTURE_HOTSPOT];
    release(&slot);
    slot = *drawing;
    hook();
    return ANN_SUCCESS;
}

// The result points at shared storage. Replacing the picture, switching the stamp set or shutting
// down can empty that record, so it should be used at once and not kept.
const AnnDrawing* annPredefinedPicture(int id) {
    if (id < 0 || id >= kPictureCount) return nullptr;
    int status;
    return source(id, &status);
}

// Ids below 29 select a shared picture and ignore the metafile argument: id 5 stores stamp 5,
// while id 29 wraps the caller's metafile. Once wrapped, every path must reach the unwrap at the
// end, so an early return may not be added in between.
int annSetMetafile(HANDLE object, HANDLE metafile, int32_t id, uint32_t flags) {
    AnnObject* o;
    if (id < 0 || annLockObject(object, &o) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    AnnDrawing given;
    std::memset(&given, 0, sizeof given);
    const AnnDrawing* record = nullptr;
    const bool predefined = id < kPictureCount;
    if (predefined) {
        int status;
        record = source(id, &status);
        if (!record) return status;
    } else {
        const int rc = wrap(metafile, &given);
        if (rc != ANN_SUCCESS) return rc;
        record = &given;
    }
    // A predefined id stores a copy of that picture, the built-in one
    // included; a built-in default handed back from the getter as a metafile
    // means "no own picture".
    const AnnDrawing* stored = !predefined && annIsBuiltinPicture(&given) ? nullptr : record;
    int rc;
    // Tests record and not stored, because stored is null on purpose when the caller passes a
    // built-in picture back.
    if (!record->metafile) {
        rc = ANN_ERR_INVALID_PARAMETER;
    } else if (id == ANN_PICTURE_SECONDARY) {
        rc = annSetField(o, ANN_TYPES_METAFILE, ANN_FIELD_OF(secondaryMetafile), uintptr_t(stored), ANN_FIELD_PICTURE,
                         flags, 0, ANN_MENU_METAFILE, nullptr, 0);
    } else if (o->type == ANN_TYPE_ENCRYPT && o->encryptor == 0) {
        // An encrypt object whose encryptor field is 0 takes the picture as its secondary one; the
        // menu value still comes from the id, so 28 gives ANN_MENU_DECRYPT_METAFILE.
        rc = annSetSecondaryMetafile(o, stored, flags, menuOf(id));
    } else {
        rc = annSetField(o, ANN_TYPES_METAFILE, ANN_FIELD_OF(metafile), uintptr_t(stored), ANN_FIELD_PICTURE, flags,
                         0, menuOf(id), nullptr, 0);
    }
    // The object holds its own copy: the caller's metafile stays the caller's.
    if (!predefined) unwrap(&given);
    return rc;
}

extern "C" {
int ZWANN_API Z_AnnSetMetafile(HANDLE object, HANDLE metafile, int32_t id, uint32_t flags) {
    return annSetMetafile(object, metafile, id, annHostFlags(flags));
}

int ZWANN_API Z_AnnGetMetafile(HANDLE object, HANDLE* out) {
    return getRecord(object, out, ANN_FIELD_OF(metafile), true);
}

int ZWANN_API Z_AnnGetMetafileNoDefault(HANDLE object, HANDLE* out) {
    return getRecord(object, out, ANN_FIELD_OF(metafile), false);
}

int ZWANN_API Z_AnnGetSecondaryMetafile(HANDLE object, HANDLE* out) {
    return getRecord(object, out, ANN_FIELD_OF(secondaryMetafile), true);
}

int ZWANN_API Z_AnnGetSecondaryMetafileNoDefault(HANDLE object, HANDLE* out) {
    return getRecord(object, out, ANN_FIELD_OF(secondaryMetafile), false);
}

// A null metafile restores the default: a stamp is reloaded at once from the current set, while
// ids 26 to 28 pass an empty record that clears the host's slot. On success a given metafile
// belongs to the slot, which frees it when released, so the host must not delete it.
int ZWANN_API Z_AnnSetPredefinedMetafile(int32_t id, HANDLE metafile) {
    // Every id outside 0..28 is refused before anything is built.
    if (id < 0 || id >= kPictureCount) return ANN_ERR_INVALID_PARAMETER;
    AnnDrawing record;
    std::memset(&record, 0, sizeof record);
    if (metafile) {
        const int rc = wrap(metafile, &record);
        if (rc != ANN_SUCCESS) return rc;
    } else if (id < ANN_PICTURE_STAMP_COUNT) {
        const int rc = annLoadPredefinedPicture(id, &record);
        if (rc != ANN_SUCCESS) return rc;
    }
    const int rc = annSetPredefinedPicture(id, &record);
    if (rc != ANN_SUCCESS) {
        // A wrapped metafile goes back to the host undeleted; a stamp loaded here has no other
        // owner and is freed.
        if (metafile) unwrap(&record);
        else release(&record);
    }
    return rc;
}

int ZWANN_API Z_AnnGetPredefinedMetafile(int32_t id, HANDLE* out, uint32_t* enhanced) {
    if (id < 0 || id >= kPictureCount || !out) return ANN_ERR_INVALID_PARAMETER;
    int status;
    const AnnDrawing* src = source(id, &status);
    if (!src) return status;
    const AnnDisplayApi* display = annDisplay();
    if (!display) return ANN_ERR_DISPLAY_UNAVAILABLE;
    AnnDrawing copy;
    std::memset(&copy, 0, sizeof copy);
    // A copy is made because the caller may delete what it receives, which would otherwise destroy
    // the picture still held in the shared record.
    const int rc = display->copyDrawing(zw(&copy), reinterpret_cast<const ZwDrawing*>(src));
    if (rc != 1) return rc;
    // The copy is the caller's to delete.
    if (copy.metafile) Z_KrnUntrack(ZWKRN_KIND_METAFILE, copy.metafile);
    *out = copy.metafile;
    if (enhanced) *enhanced = copy.enhanced;
    return rc;
}

int ZWANN_API Z_AnnSetPredefinedBitmap(HANDLE reserved, const AnnBitmap* bitmap) {
    if (reserved) return ANN_ERR_INVALID_PARAMETER;
    if (!bitmap) {
        // Null brings back the point picture as it was first loaded from the resource.
        annSetPointPicture(nullptr);
        return ANN_SUCCESS;
    }
    if (!(bitmap->flags & ZWKRN_BMF_HASDATA)) return ANN_ERR_INVALID_PARAMETER;
    return annSetPointPicture(bitmap);
}

int ZWANN_API Z_AnnGetPredefinedBitmap(HANDLE reserved, AnnBitmap* bitmap, uint32_t size) {
    if (reserved || !bitmap) return ANN_ERR_INVALID_PARAMETER;
    const AnnBitmap* current = annGetPointPicture();
    if (!current) return ANN_SUCCESS;
    // The caller gets its own copy, and the kernel library's result is passed on unchanged;
    // annSetPointPicture treats 1 from the same call as success.
    return Z_KrnCopyBitmap(reinterpret_cast<ZwBitmap*>(bitmap), reinterpret_cast<const ZwBitmap*>(current), size);
}
}
