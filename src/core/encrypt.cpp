// Encryptors: rectangles that scramble the pixels of the host's image under
// them with a numeric key, and restore them when applied again as
// decryptors. The scramble is keyed obfuscation done by the kernel library,
// not encryption.
#include "core/convert.h"
#include "core/fields.h"
#include "core/host_flags.h"
#include "core/notify.h"
#include "core/update.h"
#include "core/walk.h"
#include "core/features.h"
#include "zwkrn.h"
#include "zwann/features.h"

namespace {
constexpr uint32_t kMaxViewPerspective = 8;

// The size must match exactly, and viewPerspective must lie in 0 to 8 even when the mask does not
// select it.
bool recordOk(const AnnEncryptOptions* r) {
    return r && r->size == sizeof(AnnEncryptOptions) && r->viewPerspective <= kMaxViewPerspective;
}

// An automation object carries these options too, but collect() does not pick it up, so it is
// never applied to an image.
bool isEncryptType(const AnnObject* o) {
    return o->type == ANN_TYPE_ENCRYPT || o->type == ANN_TYPE_AUTOMATION;
}

// Relies on AnnBitmap and ZwBitmap sharing their layout; the kernel calls get sizeof(AnnBitmap)
// along with the pointer.
ZwBitmap* zw(AnnBitmap* b) { return reinterpret_cast<ZwBitmap*>(b); }

// One field change of an apply: the field and its new value.
struct Change {
    AnnFieldId field;
    // Points into the object, so the new value can be held back until the host has agreed and the
    // pixels are done.
    uint32_t* target;
    uint32_t value;
};

// Applies one encryptor. The host is asked about every state change before a
// pixel is touched; a veto leaves the image and the object as they were.
// 1 when done or nothing was to be done, else the scramble's failure.
int encryptOne(AnnObject* o, uint32_t mode) {
    AnnBitmap* bitmap = o->encryptBitmap;
    if (!bitmap || !(bitmap->flags & ZWKRN_BMF_HASDATA)) return ANN_SUCCESS;
    // The object's own state decides between the directions. With both mode bits set, an object
    // whose encryptor is 1 is encrypted and one whose encryptor is 0 is decrypted, so each gets a
    // single step per apply.
    const bool encrypt = (mode & ANN_ENCRYPT_APPLY) && o->encryptor;
    const bool decrypt = !encrypt && (mode & ANN_DECRYPT_APPLY) && !o->encryptor;
    if (!encrypt && !decrypt) return ANN_SUCCESS;

    // Encrypting turns the object into a decryptor (encryptor and neverEncrypted become 0);
    // decrypting sets both back to 1. The key comes last so that it can be left out by count
    // alone.
    Change changes[3] = {{ANN_FIELD_OF(encryptor), &o->encryptor, encrypt ? 0u : 1u},
                         {ANN_FIELD_OF(neverEncrypted), &o->neverEncrypted, encrypt ? 0u : 1u},
                         {ANN_FIELD_OF(encryptKey), &o->encryptKey, 0u}};
    // The flag belongs to the role the object is about to take: encrypting makes it a decryptor,
    // so clearDecryptorKey decides. Without the flag, count is 2 and the key is neither announced
    // nor cleared.
    const bool clearKey = encrypt ? o->clearDecryptorKey != 0 : o->clearEncryptorKey != 0;
    const int count = clearKey ? 3 : 2;
    int asked[3] = {ANN_NOTIFY_NOT_SENT, ANN_NOTIFY_NOT_SENT, ANN_NOTIFY_NOT_SENT};
    for (int i = 0; i < count; ++i) {
        asked[i] = annNotifyFieldChange(o, changes[i].field, changes[i].value, ANN_NOTIFY_PHASE_BEFORE, 1);
        if (asked[i] == ANN_NOTIFY_VETOED) return ANN_SUCCESS;
    }

    // The pixel rectangle: the object's rectangle in its container's document
    // coordinates, which are the image's pixels.
    AnnPointD corners[2] = {{o->docRect.left, o->docRect.top}, {o->docRect.right, o->docRect.bottom}};
    annMapRectToBitmap(o, corners, ANN_MAP_TO_CONTAINER);
    // Both corners are truncated before subtracting, so rectangles that share an edge also share a
    // pixel boundary. Left 10.6 and right 20.4 give 10 and 20, a width of 10.
    const int left = int(corners[0].x), top = int(corners[0].y);
    const int width = int(corners[1].x) - left, height = int(corners[1].y) - top;

    ZwBitmap* b = zw(bitmap);
    const int current = b->viewPerspective;
    const int recorded = int(o->encryptViewPerspective);
    // Pixels are unscrambled in the storage order they were scrambled in.
    const bool reorder = decrypt && recorded != 0 && recorded != current;
    if (reorder && Z_KrnChangeViewPerspective(b, sizeof(AnnBitmap), recorded) != ZWKRN_OK)
        return ANN_ERR_INVALID_PARAMETER;
    // Uses the key still held in the object; the loop that may clear it runs only after this call
    // has succeeded.
    const int rc = Z_KrnScrambleBitmapRect(b, sizeof(AnnBitmap), left, top, width, height, o->encryptKey,
                                           encrypt ? ZWKRN_SCRAMBLE : ZWKRN_UNSCRAMBLE);
    // The image gets its own order back before rc is examined, so a failed unscramble does not
    // leave it reordered.
    if (reorder) Z_KrnChangeViewPerspective(b, sizeof(AnnBitmap), current);
    // Leaving before the fields are written keeps a failed object in its old role, with its key.
    if (rc != ZWKRN_OK) return rc;

    annUpdateObject(o, ANN_UPDATE_REPAINT);
    for (int i = 0; i < count; ++i) *changes[i].target = changes[i].value;
    // Noted for the later decryption, which compares it with the order the image has by then.
    if (encrypt) o->encryptViewPerspective = uint32_t(current);
    annUpdateObject(o, ANN_UPDATE_REPAINT);
    for (int i = 0; i < count; ++i)
        if (asked[i] == ANN_NOTIFY_SENT)
            annNotifyFieldChange(o, changes[i].field, changes[i].value, ANN_NOTIFY_PHASE_AFTER, 1);
    return ANN_SUCCESS;
}

// The encryptors collected for one apply, in drawing order.
class EncryptorList {
public:
    EncryptorList() = default;
    // Frees the array alone; the objects in it belong to their containers.
    ~EncryptorList() {
        if (items_) KRN_FREE(items_);
    }
    // A copy would share the array, and both destructors would free it.
    EncryptorList(const EncryptorList&) = delete;
    EncryptorList& operator=(const EncryptorList&) = delete;
    // Capacity starts at 64 and doubles, so the 65th object moves the list to 128 slots. The old
    // array is freed only after its entries are copied, so a failed allocation leaves the list
    // usable.
    int append(AnnObject* o) {
        if (count_ == capacity_) {
            const uint32_t capacity = capacity_ ? capacity_ * 2 : 64;
            auto* items = static_cast<AnnObject**>(KRN_ALLOC(capacity, sizeof(AnnObject*)));
            if (!items) return ANN_ERR_NO_MEMORY;
            for (uint32_t i = 0; i < count_; ++i) items[i] = items_[i];
            if (items_) KRN_FREE(items_);
            items_ = items;
            capacity_ = capacity;
        }
        items_[count_++] = o;
        return ANN_SUCCESS;
    }
    uint32_t size() const { return count_; }
    AnnObject* operator[](uint32_t i) const { return items_[i]; }

private:
    AnnObject** items_ = nullptr;
    uint32_t count_ = 0, capacity_ = 0;
};

// Callback for annEnumObjects; other types are skipped with ANN_SUCCESS, which is not an error and
// so does not count against the enumeration.
int collect(AnnObject* o, void* context) {
    if (o->type != ANN_TYPE_ENCRYPT) return ANN_SUCCESS;
    return static_cast<EncryptorList*>(context)->append(o);
}
}  // namespace

// Fills in just the fields chosen by the mask and leaves the others alone. The record is not
// validated here; the overload taking a handle does that first. The bitmap returned is the
// object's own pointer, not a copy.
int annGetEncryptOptions(AnnObject* o, AnnEncryptOptions* r) {
    if (!isEncryptType(o)) return ANN_ERR_INVALID_PARAMETER;
    const uint32_t m = r->mask;
    if (m & ANN_ENCRYPT_MASK_ENCRYPTOR) r->encryptor = o->encryptor;
    if (m & ANN_ENCRYPT_MASK_KEY) r->key = o->encryptKey;
    if (m & ANN_ENCRYPT_MASK_NEVER_ENCRYPTED) r->neverEncrypted = o->neverEncrypted;
    if (m & ANN_ENCRYPT_MASK_BITMAP) r->bitmap = o->encryptBitmap;
    if (m & ANN_ENCRYPT_MASK_SAVE_ENCRYPTOR_KEY) r->saveEncryptorKey = o->saveEncryptorKey;
    if (m & ANN_ENCRYPT_MASK_SAVE_DECRYPTOR_KEY) r->saveDecryptorKey = o->saveDecryptorKey;
    if (m & ANN_ENCRYPT_MASK_CLEAR_ENCRYPTOR_KEY) r->clearEncryptorKey = o->clearEncryptorKey;
    if (m & ANN_ENCRYPT_MASK_CLEAR_DECRYPTOR_KEY) r->clearDecryptorKey = o->clearDecryptorKey;
    if (m & ANN_ENCRYPT_MASK_VIEW_PERSPECTIVE) r->viewPerspective = o->encryptViewPerspective;
    return ANN_SUCCESS;
}

// The chosen fields are set one by one in table order. The first failure ends the loop, and fields
// set before it keep their new values.
int annSetEncryptOptions(AnnObject* o, const AnnEncryptOptions* r, uint32_t flags) {
    struct Field {
        uint32_t bit;
        AnnFieldId field;
        uintptr_t value;
        int kind;
    } fields[] = {
        {ANN_ENCRYPT_MASK_ENCRYPTOR, ANN_FIELD_OF(encryptor), r->encryptor ? 1u : 0u, ANN_FIELD_ENUM},
        {ANN_ENCRYPT_MASK_KEY, ANN_FIELD_OF(encryptKey), r->key, ANN_FIELD_ENUM},
        {ANN_ENCRYPT_MASK_NEVER_ENCRYPTED, ANN_FIELD_OF(neverEncrypted), r->neverEncrypted ? 1u : 0u, ANN_FIELD_ENUM},
        {ANN_ENCRYPT_MASK_BITMAP, ANN_FIELD_OF(encryptBitmap), uintptr_t(r->bitmap), ANN_FIELD_POINTER},
        {ANN_ENCRYPT_MASK_SAVE_ENCRYPTOR_KEY, ANN_FIELD_OF(saveEncryptorKey), r->saveEncryptorKey, ANN_FIELD_ENUM},
        {ANN_ENCRYPT_MASK_SAVE_DECRYPTOR_KEY, ANN_FIELD_OF(saveDecryptorKey), r->saveDecryptorKey, ANN_FIELD_ENUM},
        {ANN_ENCRYPT_MASK_CLEAR_ENCRYPTOR_KEY, ANN_FIELD_OF(clearEncryptorKey), r->clearEncryptorKey, ANN_FIELD_ENUM},
        {ANN_ENCRYPT_MASK_CLEAR_DECRYPTOR_KEY, ANN_FIELD_OF(clearDecryptorKey), r->clearDecryptorKey, ANN_FIELD_ENUM},
        {ANN_ENCRYPT_MASK_VIEW_PERSPECTIVE, ANN_FIELD_OF(encryptViewPerspective), r->viewPerspective, ANN_FIELD_ENUM},
    };
    for (const Field& f : fields) {
        if (!(r->mask & f.bit)) continue;
        const int rc = annSetField(o, ANN_TYPES_ENCRYPT, f.field, f.value, f.kind, flags, 0, ANN_MENU_ENCRYPT, nullptr, 0);
        if (rc != ANN_SUCCESS) return rc;
    }
    return ANN_SUCCESS;
}

int annGetEncryptOptions(HANDLE object, AnnEncryptOptions* options) {
    if (!recordOk(options)) return ANN_ERR_INVALID_PARAMETER;
    AnnObject* o;
    if (annLockObject(object, &o) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    return annGetEncryptOptions(o, options);
}

int annSetEncryptOptions(HANDLE object, const AnnEncryptOptions* options, uint32_t flags) {
    if (!recordOk(options)) return ANN_ERR_INVALID_PARAMETER;
    AnnObject* o;
    if (annLockObject(object, &o) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    return annSetEncryptOptions(o, options, flags);
}

extern "C" {
int ZWANN_API Z_AnnGetEncryptOptions(HANDLE object, AnnEncryptOptions* options) {
    return annGetEncryptOptions(object, options);
}

ANN_HOST_SETTER(Z_AnnSetEncryptOptions, annSetEncryptOptions, const AnnEncryptOptions*)

int ZWANN_API Z_AnnEncryptApply(HANDLE object, uint32_t mode, uint32_t flags) {
    if (!(mode & (ANN_ENCRYPT_APPLY | ANN_DECRYPT_APPLY))) return ANN_ERR_INVALID_PARAMETER;
    AnnObject* obj;
    if (annLockObject(object, &obj) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    EncryptorList list;
    // Collecting everything first keeps the host notifications sent by encryptOne out of the
    // enumeration. Flags other than these two are dropped.
    const int collected = annEnumObjects(obj, collect, &list, flags & (ANN_FLAG_SELECTED | ANN_FLAG_RECURSE), 0, nullptr);
    if (collected != ANN_SUCCESS) return collected;
    // Overlapping encryptors are undone in the opposite order of their encryption.
    const bool reverse = !(mode & ANN_ENCRYPT_APPLY);
    int result = ANN_SUCCESS;
    for (uint32_t i = 0; i < list.size(); ++i) {
        // With three objects in reverse, i = 0, 1, 2 picks entries 2, 1, 0. When both mode bits
        // are set, drawing order is used.
        AnnObject* o = list[reverse ? list.size() - 1 - i : i];
        const int rc = encryptOne(o, mode);
        // The first failure is the one reported, but the remaining objects are still processed.
        if (rc != ANN_SUCCESS && result == ANN_SUCCESS) result = rc;
    }
    return result;
}
}
