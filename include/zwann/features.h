// Object features: fixed annotations, locks, hyperlinks and owners,
// encryptors, name and point options, drawing records and the predefined
// pictures.
#pragma once
#include <stddef.h>

#include "zwann/types.h"

#ifdef __cplusplus
extern "C" {
#endif

// --- fixed annotations ------------------------------------------------------------
// A fixed object keeps its place and size on screen while its container is
// zoomed or scrolled. With adjust the geometry is converted between document
// units and window pixels so that the object does not move when switched.
// Pop restores the state pushed last; popping an empty stack changes nothing.
ZWANN_IMPORT int ZWANN_API Z_AnnSetFixed(HANDLE object, uint32_t fixed, uint32_t adjust, uint32_t flags);
ZWANN_IMPORT int ZWANN_API Z_AnnPushFixedState(HANDLE object, uint32_t flags);
ZWANN_IMPORT int ZWANN_API Z_AnnPopFixedState(HANDLE object, uint32_t flags);
// *found := 1 when an object reached is fixed and (rect null) or its bounds
// and name label meet the client rectangle.
ZWANN_IMPORT int ZWANN_API Z_AnnIsFixedInRect(HANDLE object, const RECT* rect, uint32_t* found, uint32_t flags);

// --- locks, hyperlinks, owners ------------------------------------------------------
// Locks are advisory. A locked object cannot be selected or re-locked and is
// skipped by hit testing until it is unlocked with the same key, but the key
// is not a secret: Z_AnnGetUnlockKey hands it to anyone holding the handle,
// and files store it only scrambled. An empty key is refused (-13). Unlock
// gives -148 when some object reached kept another key (the others are
// unlocked).
ZWANN_IMPORT int ZWANN_API Z_AnnLock(HANDLE object, const wchar_t* key, uint32_t flags);
ZWANN_IMPORT int ZWANN_API Z_AnnUnlock(HANDLE object, const wchar_t* key, uint32_t flags);
// The object's key, a pointer into the object valid until the key changes;
// null when unlocked or for a bad handle.
ZWANN_IMPORT const wchar_t* ZWANN_API Z_AnnGetUnlockKey(HANDLE object);

// Hyperlink kinds. The library only stores a hyperlink; it never runs or
// opens one by itself.
enum {
    ANN_HYPERLINK_NONE = 0,
    ANN_HYPERLINK_NOTIFY = 1,
    ANN_HYPERLINK_MESSAGE = 2,   // message and parameter
    ANN_HYPERLINK_SHELL = 3,     // text
    ANN_HYPERLINK_BROWSER = 4    // text
};
ZWANN_IMPORT int ZWANN_API Z_AnnSetHyperlink(HANDLE object, uint32_t kind, uint32_t message, uint32_t param,
                                             const wchar_t* text, uint32_t flags);
// Kinds 3 and 4: with a buffer, *length is its capacity in characters with
// the terminator (a text that does not fit is cut, terminated, and -290 is
// returned); without one, *length receives the text's length without terminator.
ZWANN_IMPORT int ZWANN_API Z_AnnGetHyperlink(HANDLE object, uint32_t* kind, uint32_t* message, uint32_t* param,
                                             wchar_t* buffer, uint32_t* length);
ZWANN_IMPORT int ZWANN_API Z_AnnGetHyperlinkLen(HANDLE object, uint32_t* length);
// Objects owned by oldName (empty: no owner) get newName. 1 all changed,
// ANN_USER_PARTLY_CHANGED some kept another owner, -13 none changed.
enum { ANN_USER_PARTLY_CHANGED = 8 };
ZWANN_IMPORT int ZWANN_API Z_AnnSetUser(HANDLE object, const wchar_t* oldName, const wchar_t* newName, uint32_t flags);

// --- encryptors -------------------------------------------------------------------
// Scrambling is keyed obfuscation, not encryption: a 32-bit key drives a
// reversible pixel scramble that anyone can undo who tries the keys. Do not
// rely on it to keep an image secret.
enum {
    ANN_ENCRYPT_MASK_ENCRYPTOR = 0x1,
    ANN_ENCRYPT_MASK_KEY = 0x2,
    ANN_ENCRYPT_MASK_NEVER_ENCRYPTED = 0x8,
    ANN_ENCRYPT_MASK_BITMAP = 0x10,
    ANN_ENCRYPT_MASK_SAVE_ENCRYPTOR_KEY = 0x20,
    ANN_ENCRYPT_MASK_SAVE_DECRYPTOR_KEY = 0x40,
    ANN_ENCRYPT_MASK_CLEAR_ENCRYPTOR_KEY = 0x80,
    ANN_ENCRYPT_MASK_CLEAR_DECRYPTOR_KEY = 0x100,
    ANN_ENCRYPT_MASK_VIEW_PERSPECTIVE = 0x200
};
// Modes of Z_AnnEncryptApply.
enum { ANN_ENCRYPT_APPLY = 1, ANN_DECRYPT_APPLY = 2 };

#pragma pack(push, 4)
// Encrypt options of an encryptor or the automation's defaults (48 bytes).
typedef struct AnnEncryptOptions {
    uint32_t size;                // 48
    uint32_t mask;
    uint32_t encryptor;           // 1 encryptor, 0 decryptor
    uint32_t key;                 // the scramble key; see above
    uint32_t neverEncrypted;
    AnnBitmap* bitmap;            // the host's image, not owned by the library
    uint32_t saveEncryptorKey;
    uint32_t saveDecryptorKey;
    uint32_t clearEncryptorKey;
    uint32_t clearDecryptorKey;
    uint32_t reserved;
    uint32_t viewPerspective;     // 0..8
} AnnEncryptOptions;

// How point objects are drawn, or the automation's defaults (52 bytes).
typedef struct AnnPointOptions {
    uint32_t size;                // 52
    uint32_t mask;                // 1 use bitmap, 2 picture, 4 transparent, 8 transparent colour,
                                  // 0x10 radius, 0x20 border, 0x40 fill colour, 0x80 transparent fill,
                                  // 0x100 fixed size
    uint32_t useBitmap;
    AnnBitmap* bitmap;
    uint32_t bitmapSize;          // 216
    uint32_t transparent;
    COLORREF transparentColor;
    uint32_t radius;
    COLORREF borderColor;
    uint32_t transparentFill;
    COLORREF fillColor;
    uint32_t fixedSize;
    uint32_t reserved;
} AnnPointOptions;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(AnnEncryptOptions) == 48, "AnnEncryptOptions is 48 bytes");
static_assert(offsetof(AnnEncryptOptions, viewPerspective) == 44, "view perspective at 44");
static_assert(sizeof(AnnPointOptions) == 52, "AnnPointOptions is 52 bytes");
static_assert(offsetof(AnnPointOptions, fillColor) == 40, "fill colour at 40");
#endif

// A record with a size other than 48 or a view perspective above 8 gives -13,
// also for the getter.
ZWANN_IMPORT int ZWANN_API Z_AnnGetEncryptOptions(HANDLE object, AnnEncryptOptions* options);
ZWANN_IMPORT int ZWANN_API Z_AnnSetEncryptOptions(HANDLE object, const AnnEncryptOptions* options, uint32_t flags);
// Scrambles (ANN_ENCRYPT_APPLY) or restores (ANN_DECRYPT_APPLY) the image
// under each encryptor reached. The host is asked (property events) before
// any pixel changes; a vetoed object is left as it is, image included. Every
// encryptor is tried; the result is 1 or the first failure.
ZWANN_IMPORT int ZWANN_API Z_AnnEncryptApply(HANDLE object, uint32_t mode, uint32_t flags);

// --- name and point options --------------------------------------------------------
// Name mask bits.
enum {
    ANN_NAME_SHOW = 0x1,
    ANN_NAME_TEXT = 0x2,          // get: into text, length being its capacity
    ANN_NAME_LENGTH = 0x4,        // get: length := characters needed with the terminator
    ANN_NAME_OFFSET = 0x8,
    ANN_NAME_RESTRICT = 0x10,
    ANN_NAME_FORE_COLOR = 0x20,
    ANN_NAME_BACK_COLOR = 0x40,
    ANN_NAME_BACK_TRANSPARENT = 0x80,
    ANN_NAME_BOLD = 0x100,
    ANN_NAME_ITALIC = 0x200,
    ANN_NAME_STRIKEOUT = 0x400,
    ANN_NAME_UNDERLINE = 0x800,
    ANN_NAME_FACE = 0x1000,
    ANN_NAME_SIZE = 0x2000
};
// A name that does not fit the caller's buffer is cut, terminated, and -290 returned.
ZWANN_IMPORT int ZWANN_API Z_AnnGetNameOptions(HANDLE object, AnnNameOptions* options, uint32_t size);
ZWANN_IMPORT int ZWANN_API Z_AnnSetNameOptions(HANDLE object, const AnnNameOptions* options, uint32_t flags);
ZWANN_IMPORT int ZWANN_API Z_AnnGetPointOptions(HANDLE object, AnnPointOptions* options, uint32_t size);
ZWANN_IMPORT int ZWANN_API Z_AnnSetPointOptions(HANDLE object, const AnnPointOptions* options, uint32_t flags);

// --- drawing records and predefined pictures ------------------------------------------
// Picture ids: 0..25 the predefined stamps, 26 hotspot, 27 encryptor, 28
// decryptor; ANN_PICTURE_SECONDARY stores the given metafile as the
// secondary record; any other id (not negative) the given metafile.
enum {
    ANN_PICTURE_STAMP_COUNT = 26,
    ANN_PICTURE_HOTSPOT = 26,
    ANN_PICTURE_ENCRYPTOR = 27,
    ANN_PICTURE_DECRYPTOR = 28,
    ANN_PICTURE_SECONDARY = 32766
};
// The object keeps its own copy of the picture; the caller keeps its metafile.
ZWANN_IMPORT int ZWANN_API Z_AnnSetMetafile(HANDLE object, HANDLE metafile, int32_t id, uint32_t flags);
// The getters hand out the metafile handle the library holds (the object's,
// or a built-in picture): it stays the library's; do not delete it.
ZWANN_IMPORT int ZWANN_API Z_AnnGetMetafile(HANDLE object, HANDLE* metafile);
ZWANN_IMPORT int ZWANN_API Z_AnnGetMetafileNoDefault(HANDLE object, HANDLE* metafile);
ZWANN_IMPORT int ZWANN_API Z_AnnGetSecondaryMetafile(HANDLE object, HANDLE* metafile);
ZWANN_IMPORT int ZWANN_API Z_AnnGetSecondaryMetafileNoDefault(HANDLE object, HANDLE* metafile);
// Replaces picture id (0..28) process-wide. On success the library takes the
// metafile over (it is freed when replaced or at shut-down); on failure it
// stays the caller's. Null restores the built-in picture.
ZWANN_IMPORT int ZWANN_API Z_AnnSetPredefinedMetafile(int32_t id, HANDLE metafile);
// A copy of picture id (0..28) that the caller owns and deletes.
ZWANN_IMPORT int ZWANN_API Z_AnnGetPredefinedMetafile(int32_t id, HANDLE* metafile, uint32_t* enhanced);
// The default picture of new point objects: replaced by a copy of the
// record, or restored with null. The first argument must be null.
ZWANN_IMPORT int ZWANN_API Z_AnnSetPredefinedBitmap(HANDLE reserved, const AnnBitmap* bitmap);
ZWANN_IMPORT int ZWANN_API Z_AnnGetPredefinedBitmap(HANDLE reserved, AnnBitmap* bitmap, uint32_t size);

#ifdef __cplusplus
}
#endif
