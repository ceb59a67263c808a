// Where the file library's reads come from: a named file, or the memory block
// of a standing redirection when the name is "DUMMY".
#pragma once
#include <stdint.h>

#include "zwfil.h"

namespace fil {
// True when the name is the redirection name "DUMMY" (any case).
bool isRedirectName(LPCWSTR path);
// The standing redirection, or null.
const ZwRedirect* currentRedirect();

// Random access to the bytes of a file or of the redirected block.
class Source {
public:
    ~Source();
    // ZWFIL_OK, or -14 when the file cannot be opened (or "DUMMY" is not redirected).
    int open(LPCWSTR path);
    // Reads count bytes at offset: true only when all came.
    bool read(uint64_t offset, void* out, uint32_t count);
    uint64_t size() const { return size_; }

private:
    int fd_ = -1;
    const uint8_t* bytes_ = nullptr;
    uint64_t size_ = 0;
};
}  // namespace fil
