// Reads from named files or the redirected memory block; the redirection.
#include "source.h"

#include <cstring>
#include <cwctype>

namespace {
// Top of a stack of redirections linked through `previous`. The records belong to the callers and
// must stay alive until their redirection has ended.
ZwRedirect* g_redirect = nullptr;
}

namespace fil {
bool isRedirectName(LPCWSTR path) {
    static const wchar_t kName[] = L"DUMMY";
    if (!path) return false;
    // The first mismatch ends the comparison, so a shorter name is not read past its terminator:
    // "DUM" stops at index 3.
    for (int i = 0; i < 5; ++i)
        if (std::towupper(path[i]) != kName[i]) return false;
    // Only the exact name counts; "dummy.bmp" has a '.' here and is an ordinary file.
    return path[5] == 0;
}

const ZwRedirect* currentRedirect() {
    return g_redirect && g_redirect->kind == ZWFIL_SOURCE_MEMORY ? g_redirect : nullptr;
}

Source::~Source() {
    // Only a descriptor is released; a redirected block stays the property of whoever redirected
    // it.
    if (fd_ >= 0) Z_KrnFdClose(fd_);
}

int Source::open(LPCWSTR path) {
    if (!path) return ZWFIL_ERR_PARAM;
    if (isRedirectName(path)) {
        const ZwRedirect* r = currentRedirect();
        if (!r || !r->bytes) return ZWFIL_ERR_FILE_OPEN;
        // The block is referred to, not copied, so it must outlive this object.
        bytes_ = r->bytes;
        size_ = r->size;
        return ZWFIL_OK;
    }
    fd_ = Z_KrnFdOpen(path, ZWKRN_O_READ, ZWKRN_S_READ);
    if (fd_ < 0) return ZWFIL_ERR_FILE_OPEN;
    const int64_t end = Z_KrnFdSeek(fd_, 0, 0, 2);
    // The descriptor stays in fd_ here and the destructor closes it.
    if (end < 0) return ZWFIL_ERR_FILE_OPEN;
    size_ = uint64_t(end);
    return ZWFIL_OK;
}

bool Source::read(uint64_t offset, void* out, uint32_t count) {
    // Written as a subtraction so that a large offset cannot wrap: with size 100, offset 90 and
    // count 20, 20 exceeds the 10 bytes left and the read is refused.
    if (offset > size_ || count > size_ - offset) return false;
    if (bytes_) {
        std::memcpy(out, bytes_ + offset, count);
        return true;
    }
    // The seek takes the offset as a low and a high half: 0x100000010 goes in as 0x10 and 1.
    if (fd_ < 0 || Z_KrnFdSeek(fd_, int32_t(uint32_t(offset)), int32_t(offset >> 32), 0) != int64_t(offset))
        return false;
    uint32_t done = 0;
    auto* p = static_cast<uint8_t*>(out);
    while (done < count) {
        const uint32_t want = count - done < 32767 ? count - done : 32767;
        const int got = Z_KrnFdRead(fd_, p + done, int(want));
        if (got <= 0) return false;
        done += uint32_t(got);
    }
    return true;
}
}  // namespace fil

namespace {
// A load or save option record of its expected size with the defaults: all
// zero but its size member and page 1.
int defaultOptions(void* record, uint32_t size, uint32_t expected) {
    if (!record || size != expected) return ZWFIL_ERR_PARAM;
    auto* p = static_cast<uint8_t*>(record);
    std::memset(p, 0, size);
    // The size goes to byte 0 and the page to byte 20, the places where the TIFF tag reader looks
    // for them.
    std::memcpy(p, &size, 4);
    const int32_t page = 1;
    std::memcpy(p + 20, &page, 4);
    return ZWFIL_OK;
}
}  // namespace

extern "C" {
int ZWFIL_API Z_FilRedirectToMemory(ZwRedirect* state, const void* bytes, uint32_t size) {
    if (!state || !bytes) return ZWFIL_ERR_PARAM;
    state->kind = ZWFIL_SOURCE_MEMORY;
    state->bytes = static_cast<const uint8_t*>(bytes);
    state->size = size;
    // The standing redirection is remembered, so redirections can nest and the innermost one is
    // used.
    state->previous = g_redirect;
    g_redirect = state;
    return ZWFIL_OK;
}

int ZWFIL_API Z_FilEndRedirect(ZwRedirect* state, int, int, int lastResult) {
    // Only the top record can be ended; for any other the stack stays as it is. The caller's
    // result is passed through either way, so this call can wrap a return value.
    if (state && g_redirect == state) {
        g_redirect = state->previous;
        state->kind = 0;
    }
    return lastResult;
}

int ZWFIL_API Z_FilGetDefaultLoadOptions(void* record, uint32_t size) {
    return defaultOptions(record, size, ZWFIL_LOAD_OPTIONS_SIZE);
}

int ZWFIL_API Z_FilGetDefaultSaveOptions(void* record, uint32_t size) {
    return defaultOptions(record, size, ZWFIL_SAVE_OPTIONS_SIZE);
}
}
