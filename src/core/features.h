// Internal workers of the object features: fixed state, locks, hyperlinks
// and owners, encryptors, name and point options, predefined pictures.
#pragma once
#include <windows.h>

#include "core/object.h"
#include "zwann/features.h"

// Fixed state of the objects the walk flags reach (types of ANN_TYPES_FIXED);
// with adjust the geometry is converted so that nothing moves on screen.
int annApplyFixed(AnnObject* obj, uint32_t fixed, uint32_t adjust, uint32_t flags);
// *found := 1 when an object reached is fixed and meets the client rectangle (null: any).
int annFindFixedInRect(AnnObject* obj, const RECT* rect, uint32_t* found, uint32_t flags);

// Locks: 1, -13 null object or (lock) an empty key; unlock -148 when an
// object kept another key. A notification window gets ANN_NOTIFY_LOCKED or
// ANN_NOTIFY_UNLOCKED for each object.
int annLockObjects(AnnObject* obj, const wchar_t* key, uint32_t flags, HWND notifyWindow);
int annUnlockObjects(AnnObject* obj, const wchar_t* key, uint32_t flags, HWND notifyWindow);
int annSetHyperlinkObjects(AnnObject* obj, uint32_t kind, uint32_t message, uint32_t param, const wchar_t* text,
                           uint32_t flags);
int annSetUserObjects(AnnObject* obj, const wchar_t* oldName, const wchar_t* newName, uint32_t flags,
                      uint32_t* changed, uint32_t* refused);
// Copies text into a buffer of capacity characters: 1, or -290 when it was
// cut (terminated in every case; -290 and nothing written for capacity 0).
int annCopyTextOut(const wchar_t* text, wchar_t* buffer, uint32_t capacity);

int annGetEncryptOptions(AnnObject* obj, AnnEncryptOptions* options);
int annSetEncryptOptions(AnnObject* obj, const AnnEncryptOptions* options, uint32_t flags);
// The same on the object behind a handle, after the exports' check of the
// record (Z_AnnGetEncryptOptions, Z_AnnSetEncryptOptions with internal walk
// flags taken as given): -13 for a bad handle or record.
int annGetEncryptOptions(HANDLE object, AnnEncryptOptions* options);
int annSetEncryptOptions(HANDLE object, const AnnEncryptOptions* options, uint32_t flags);

int annReadNameOptions(AnnObject* obj, AnnNameOptions* options);
int annApplyNameOptions(AnnObject* obj, const AnnNameOptions* options, uint32_t flags);
int annReadPointOptions(AnnObject* obj, AnnPointOptions* options);
int annApplyPointOptions(AnnObject* obj, const AnnPointOptions* options, uint32_t flags);

// A predefined stamp (0..25) from its resource (the alternative set while
// ANN_OPT_ALT_STAMPS is on); other ids leave the record empty.
int annLoadPredefinedPicture(int id, AnnDrawing* out);
// Replaces picture id (0..28) process-wide; the table takes the record over.
int annSetPredefinedPicture(int id, const AnnDrawing* drawing);
// Z_AnnSetMetafile's work with internal walk flags taken as given: a
// predefined picture by id, or a copy of the caller's metafile.
int annSetMetafile(HANDLE object, HANDLE metafile, int32_t id, uint32_t flags);
// The process-wide picture of id 0..28 (loaded on first use: a stamp, or the
// host's hotspot, encryptor or decryptor picture, else the built-in one); null
// when it cannot be had. It stays the library's.
const AnnDrawing* annPredefinedPicture(int id);
