// Object features: fixed annotations, locks, hyperlinks and owners,
// encryptors, name and point options, drawing records and the predefined
// pictures.
#pragma once
#include "zwann/values.h"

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
ZWANN_IMPORT int ZWANN_API Z_AnnSetHyperlink(HANDLE object, uint32_t kind, uint32_t message, uint32_t param,
                                             const wchar_t* text, uint32_t flags);
// Kinds 3 and 4: with a buffer, *length is its capacity in characters with
// the terminator (a text that does not fit is cut, terminated, and -290 is
// returned); without one, *length receives the text's length without terminator.
ZWANN_IMPORT int ZWANN_API Z_AnnGetHyperlink(HANDLE object, uint32_t* kind, uint32_t* message, uint32_t* param,
                                             wchar_t* buffer, uint32_t* length);
ZWANN_IMPORT int ZWANN_API Z_AnnGetHyperlinkLen(HANDLE object, uint32_t* length);
ZWANN_IMPORT int ZWANN_API Z_AnnSetUser(HANDLE object, const wchar_t* oldName, const wchar_t* newName, uint32_t flags);

// A record with a size other than 48 or a view perspective above 8 gives -13,
// also for the getter. The record's bitmap is the host's image (a bitmap
// record of zwann/kernel.h passed as AnnBitmap*), which stays the host's and
// must outlive the encryptor's use of it.
ZWANN_IMPORT int ZWANN_API Z_AnnGetEncryptOptions(HANDLE object, AnnEncryptOptions* options);
ZWANN_IMPORT int ZWANN_API Z_AnnSetEncryptOptions(HANDLE object, const AnnEncryptOptions* options, uint32_t flags);
// Scrambles (ANN_ENCRYPT_APPLY) or restores (ANN_DECRYPT_APPLY) the image
// under each encryptor reached. The host is asked (property events) before
// any pixel changes; a vetoed object is left as it is, image included. Every
// encryptor is tried; the result is 1 or the first failure.
ZWANN_IMPORT int ZWANN_API Z_AnnEncryptApply(HANDLE object, uint32_t mode, uint32_t flags);
// The name label (AnnNameOptions, size 152, else -789; reserved 0, else -13):
// the getter fills the fields the mask selects, its text into the caller's
// buffer; the setter copies what the mask selects to each object reached.
ZWANN_IMPORT int ZWANN_API Z_AnnGetNameOptions(HANDLE object, AnnNameOptions* options, uint32_t size);
ZWANN_IMPORT int ZWANN_API Z_AnnSetNameOptions(HANDLE object, const AnnNameOptions* options, uint32_t flags);
// A point object's look (AnnPointOptions, size 52, else -789): the fields
// the mask selects; the picture record it names is copied by the setter and
// stays the caller's.
ZWANN_IMPORT int ZWANN_API Z_AnnGetPointOptions(HANDLE object, AnnPointOptions* options, uint32_t size);
ZWANN_IMPORT int ZWANN_API Z_AnnSetPointOptions(HANDLE object, const AnnPointOptions* options, uint32_t flags);
// The object's picture: id 0..28 a predefined picture (stamps, the
// encryptor's and decryptor's), any other id the given metafile (HENHMETAFILE
// or HMETAFILE; 32766 the secondary picture). The objects keep their own copy
// and the metafile stays the caller's. -13 when there is no picture; -200
// without the display library.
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
