// ANSI twins of the tree and property exports: text arguments become wide
// copies for the call; text results come back in the ANSI code page.
#include "core/ansi.h"
#include "zwann/ansi.h"
#include "zwann/properties.h"
#include "zwann/tree.h"

extern "C" {
int ZWANN_API Z_AnnEnumerateA(HANDLE object, AnnEnumerateProc callback, void* userData, uint32_t flags,
                              const char* userList) {
    // The holder lives until the wide export has returned, so the user list stays valid during
    // every callback of the enumeration and is freed on all return paths.
    AnnWideArg users(userList);
    if (!users.ok()) return ANN_ERR_NO_MEMORY;
    return Z_AnnEnumerate(object, callback, userData, flags, users.get());
}

int ZWANN_API Z_AnnSetVisibleA(HANDLE object, uint32_t visible, uint32_t flags, const char* userList) {
    AnnWideArg users(userList);
    // A failed conversion ends the call before the wide export runs, so the object is left
    // unchanged.
    if (!users.ok()) return ANN_ERR_NO_MEMORY;
    return Z_AnnSetVisible(object, visible, flags, users.get());
}

int ZWANN_API Z_AnnGroupA(HANDLE container, uint32_t flags, const char* userList) {
    AnnWideArg users(userList);
    if (!users.ok()) return ANN_ERR_NO_MEMORY;
    return Z_AnnGroup(container, flags, users.get());
}

int ZWANN_API Z_AnnUngroupA(HANDLE container, uint32_t flags, const char* userList) {
    AnnWideArg users(userList);
    if (!users.ok()) return ANN_ERR_NO_MEMORY;
    return Z_AnnUngroup(container, flags, users.get());
}

int ZWANN_API Z_AnnSetFontNameA(HANDLE object, const char* face, uint32_t flags) {
    AnnWideArg wide(face);
    // A null face passes this check and reaches the wide export as null; only a face that could
    // not be converted stops here.
    if (!wide.ok()) return ANN_ERR_NO_MEMORY;
    return Z_AnnSetFontName(object, wide.get(), flags);
}

int ZWANN_API Z_AnnGetFontNameA(HANDLE object, char* buffer, uint32_t* length) {
    // The lambda runs inside annTextResultA, before this function returns, so capturing object by
    // reference is sound. It may receive a null buffer, in which case the wide export only reports
    // the length.
    return annTextResultA(buffer, length, [&](wchar_t* wide, uint32_t* len) { return Z_AnnGetFontName(object, wide, len); });
}
}
