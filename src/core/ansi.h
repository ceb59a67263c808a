// Conversions between the ANSI code page and UTF-16 for the ANSI twins.
#pragma once
#include "core/object.h"
#include "zwkrn.h"

// Converts into the caller's buffer (size in bytes): 1; -1851 when a
// character had no equivalent; -290, -13, -1488 or 0 when the conversion
// failed. The buffer is always terminated.
int annWideToAnsi(const wchar_t* text, char* buffer, uint32_t size);
// Converts into the caller's buffer (size in characters), emptied first.
int annAnsiToWide(const char* text, wchar_t* buffer, uint32_t size);

// A text argument of an ANSI twin as a new wide copy, freed with the holder.
class AnnWideArg {
public:
    explicit AnnWideArg(const char* text);
    ~AnnWideArg();
    AnnWideArg(const AnnWideArg&) = delete;
    AnnWideArg& operator=(const AnnWideArg&) = delete;
    // False when a non-null text could not be converted.
    bool ok() const { return ok_; }
    const wchar_t* get() const { return wide_; }

private:
    wchar_t* wide_ = nullptr;
    bool ok_ = true;
};

// The steps of a twin that returns text: a null length -13; without a
// buffer the wide export reports the length; with one the wide result is
// converted into the caller's buffer.
template <typename WideCall>
int annTextResultA(char* buffer, uint32_t* length, WideCall call) {
    if (!length) return ANN_ERR_INVALID_PARAMETER;
    if (!buffer) return call(static_cast<wchar_t*>(nullptr), length);
    if (*length == 0) return call(static_cast<wchar_t*>(nullptr), length);
    auto* wide = static_cast<wchar_t*>(Z_KrnAllocZero(*length, sizeof(wchar_t), __LINE__, __FILE__));
    if (!wide) return ANN_ERR_NO_MEMORY;
    uint32_t size = *length;
    int rc = call(wide, length);
    // The conversion's own status is not passed on: the wide export's is.
    if (rc == ANN_SUCCESS) annWideToAnsi(wide, buffer, size);
    Z_KrnFree(wide, __LINE__, __FILE__);
    return rc;
}
