// ANSI twins of the save, load and file information exports: names and the
// save options' file name are converted with the current ANSI code page.
#include <cstring>

#include "zwann/files.h"
#include "zwkrn.h"

namespace {
// A wide copy of a name (null stays null): 1, or -1 when it cannot be made.
int wideName(const char* name, wchar_t** out) {
    *out = nullptr;
    // A null name counts as success with *out left null: the wide export gets the null and decides
    // what it means. That is why the callers test the pointer before freeing it.
    if (!name) return ANN_SUCCESS;
    *out = Z_KrnAnsiToWide(name, __LINE__, __FILE__);
    return *out ? ANN_SUCCESS : ANN_ERR_NO_MEMORY;
}

// The 1614-byte form of the 1359-byte ANSI save options: 1, -789 a wrong size.
int optionsAtoW(const AnnSaveOptionsA* in, AnnSaveOptions* out, const AnnSaveOptions** use) {
    *use = nullptr;
    if (!in) return ANN_SUCCESS;
    // The size is compared before anything is copied, because the copies below rely on the fixed
    // ANSI layout.
    if (in->size != ANN_SAVE_OPTIONS_SIZE_A) return ANN_ERR_STRUCT_SIZE;
    std::memset(out, 0, sizeof *out);
    // The members ahead of the file name go over as one block. This also copies the ANSI size, so
    // the size has to be set again afterwards.
    std::memcpy(out, in, offsetof(AnnSaveOptionsA, fileName));
    out->size = ANN_SAVE_OPTIONS_SIZE;
    // A name may fill its field without a NUL, so the copy has one byte more and is ended by hand.
    char name[sizeof in->fileName + 1];
    std::memcpy(name, in->fileName, sizeof in->fileName);
    name[sizeof in->fileName] = 0;
    // An empty name leaves the zeros from the memset. A name of 255 single-byte characters needs
    // 256 places with its NUL, so the call returns 0 and the last of the 255 places is made the
    // terminator.
    if (name[0] && !MultiByteToWideChar(CP_ACP, 0, name, -1, out->fileName, 255)) out->fileName[254] = 0;
    std::memcpy(out->options, in->options, sizeof out->options);
    out->flagWord = in->flagWord;
    // Behind the name the two layouts lie 255 bytes apart (1606 - 1351), so these members are
    // copied one by one.
    std::memcpy(out->reserved1606, in->reserved1351, sizeof out->reserved1606);
    *use = out;
    return ANN_SUCCESS;
}
}  // namespace

extern "C" int ZWANN_API Z_AnnLoadA(const char* fileName, HANDLE* object, const AnnLoadOptions* options) {
    wchar_t* name;
    int rc = wideName(fileName, &name);
    if (rc != ANN_SUCCESS) return rc;
    rc = Z_AnnLoad(name, object, options);
    if (name) Z_KrnFreeWide(name);
    return rc;
}

extern "C" int ZWANN_API Z_AnnSaveA(const char* fileName, HANDLE object, uint32_t format, uint32_t selectedOnly,
                                    const AnnSaveOptionsA* options) {
    AnnSaveOptions wide;
    const AnnSaveOptions* use;
    // The options come before the name: a wrong size then returns while there is no allocated name
    // to free. A non-null use points into this stack frame and is valid only during the call.
    int rc = optionsAtoW(options, &wide, &use);
    if (rc != ANN_SUCCESS) return rc;
    wchar_t* name;
    rc = wideName(fileName, &name);
    if (rc != ANN_SUCCESS) return rc;
    rc = Z_AnnSave(name, object, format, selectedOnly, use);
    if (name) Z_KrnFreeWide(name);
    return rc;
}

extern "C" int ZWANN_API Z_AnnSaveOffsetA(HANDLE file, int32_t offset, uint32_t* size, HANDLE object,
                                          uint32_t format, uint32_t selectedOnly, const AnnSaveOptionsA* options) {
    AnnSaveOptions wide;
    const AnnSaveOptions* use;
    const int rc = optionsAtoW(options, &wide, &use);
    return rc != ANN_SUCCESS ? rc : Z_AnnSaveOffset(file, offset, size, object, format, selectedOnly, use);
}

extern "C" int ZWANN_API Z_AnnSaveMemoryA(HANDLE object, uint32_t format, uint32_t selectedOnly, HGLOBAL* memory,
                                          uint32_t* size, const AnnSaveOptionsA* options) {
    AnnSaveOptions wide;
    const AnnSaveOptions* use;
    const int rc = optionsAtoW(options, &wide, &use);
    return rc != ANN_SUCCESS ? rc : Z_AnnSaveMemory(object, format, selectedOnly, memory, size, use);
}

extern "C" int ZWANN_API Z_AnnFileInfoA(const char* fileName, AnnFileInfo* info, uint32_t size) {
    wchar_t* name;
    int rc = wideName(fileName, &name);
    if (rc != ANN_SUCCESS) return rc;
    rc = Z_AnnFileInfo(name, info, size);
    if (name) Z_KrnFreeWide(name);
    return rc;
}
