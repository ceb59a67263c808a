// ANSI twins of the feature exports: texts converted at the shim, the wide
// export called, results converted back.
#include <cstring>

#include "core/ansi.h"
#include "core/features.h"
#include "zwann/features_ansi.h"
#include "zwann/features.h"

namespace {
// The wide record of an ANSI name record; the label text is converted into
// a new wide copy that the holder frees.
class WideNameOptions {
public:
    // The wide record is built over zeroed memory, and its text pointer leads into text_, so the
    // record may be used only while this holder lives.
    explicit WideNameOptions(const AnnNameOptionsA& a) : text_(a.text) {
        std::memset(&w_, 0, sizeof w_);
        w_.size = sizeof w_;
        w_.mask = a.mask;
        w_.show = a.show;
        w_.length = a.length;
        w_.offset = a.offset;
        w_.restrictToContainer = a.restrictToContainer;
        w_.foreColor = a.foreColor;
        w_.backColor = a.backColor;
        w_.font.size = sizeof(AnnFont);
        // A font record of another size is not read at all: the wide font then keeps its own size
        // and zeros elsewhere.
        if (a.font.size == sizeof(AnnFontA)) {
            // A face may fill all 32 bytes without a terminator; the 33rd byte ends it before the
            // conversion reads it as a string.
            char face[33];
            std::memcpy(face, a.font.face, 32);
            face[32] = 0;
            annAnsiToWide(face, w_.font.face, 32);
            w_.font.bold = a.font.bold;
            w_.font.italic = a.font.italic;
            w_.font.strikeOut = a.font.strikeOut;
            w_.font.underline = a.font.underline;
            w_.font.fontSize = a.font.fontSize;
            w_.font.color = a.font.color;
        }
        w_.backTransparent = a.backTransparent;
        w_.reserved = a.reserved;
        w_.text = const_cast<wchar_t*>(text_.get());
    }
    bool ok() const { return text_.ok(); }
    AnnNameOptions* get() { return &w_; }

private:
    AnnWideArg text_;
    AnnNameOptions w_;
};
}  // namespace

extern "C" {
int ZWANN_API Z_AnnLockA(HANDLE object, const char* key, uint32_t flags) {
    // The wide copy lives until the function returns, so it spans the call; a failed conversion
    // ends here with the object untouched.
    AnnWideArg wide(key);
    if (!wide.ok()) return ANN_ERR_NO_MEMORY;
    return Z_AnnLock(object, wide.get(), flags);
}

int ZWANN_API Z_AnnUnlockA(HANDLE object, const char* key, uint32_t flags) {
    AnnWideArg wide(key);
    if (!wide.ok()) return ANN_ERR_NO_MEMORY;
    return Z_AnnUnlock(object, wide.get(), flags);
}

int ZWANN_API Z_AnnSetHyperlinkA(HANDLE object, uint32_t kind, uint32_t message, uint32_t param, const char* text,
                                 uint32_t flags) {
    AnnWideArg wide(text);
    if (!wide.ok()) return ANN_ERR_NO_MEMORY;
    return Z_AnnSetHyperlink(object, kind, message, param, wide.get(), flags);
}

int ZWANN_API Z_AnnGetHyperlinkA(HANDLE object, uint32_t* kind, uint32_t* message, uint32_t* param, char* buffer,
                                 uint32_t* length) {
    // Kinds without text need no length.
    if (!kind) return ANN_ERR_INVALID_PARAMETER;
    // Without a length there is nothing to size the text by, so the caller's buffer is ignored and
    // only kind, message and param can come back.
    if (!length) return Z_AnnGetHyperlink(object, kind, message, param, nullptr, nullptr);
    return annTextResultA(buffer, length, [&](wchar_t* wide, uint32_t* len) {
        // The out pointers go straight to the wide export; only the text and its length pass
        // through the converting helper.
        return Z_AnnGetHyperlink(object, kind, message, param, wide, len);
    });
}

int ZWANN_API Z_AnnSetUserA(HANDLE object, const char* oldName, const char* newName, uint32_t flags) {
    AnnWideArg oldWide(oldName), newWide(newName);
    if (!oldWide.ok() || !newWide.ok()) return ANN_ERR_NO_MEMORY;
    return Z_AnnSetUser(object, oldWide.get(), newWide.get(), flags);
}

int ZWANN_API Z_AnnSetNameOptionsA(HANDLE object, const AnnNameOptionsA* options, uint32_t flags) {
    if (!options) return ANN_ERR_INVALID_PARAMETER;
    if (options->size != sizeof(AnnNameOptionsA)) return ANN_ERR_STRUCT_SIZE;
    WideNameOptions wide(*options);
    if (!wide.ok()) return ANN_ERR_NO_MEMORY;
    return Z_AnnSetNameOptions(object, wide.get(), flags);
}

int ZWANN_API Z_AnnGetNameOptionsA(HANDLE object, AnnNameOptionsA* options, uint32_t size) {
    if (!options) return ANN_ERR_INVALID_PARAMETER;
    if (size != sizeof(AnnNameOptionsA)) return ANN_ERR_STRUCT_SIZE;
    // The record's size comes from the argument here, so the caller need not fill options->size;
    // font.size is still the caller's to set.
    options->size = sizeof(AnnNameOptionsA);
    AnnNameOptionsA in = *options;
    // Text is an output buffer here and may hold anything; nulling it in the copy keeps the
    // constructor from converting it, while options->text stays for the result.
    in.text = nullptr;
    WideNameOptions wide(in);
    AnnNameOptions* w = wide.get();
    // The label text comes back through a wide buffer of the caller's length.
    wchar_t* text = nullptr;
    if ((options->mask & ANN_NAME_TEXT) && options->text && options->length) {
        // Zeroed, so a call that writes no text yields an empty string: length 20 gives 20 wide
        // zeros.
        text = static_cast<wchar_t*>(Z_KrnAllocZero(options->length, sizeof(wchar_t), __LINE__, __FILE__));
        if (!text) return ANN_ERR_NO_MEMORY;
    }
    w->text = text;
    const int rc = Z_AnnGetNameOptions(object, w, sizeof(AnnNameOptions));
    // A short buffer still counts as an answer, so the fields are handed back; other errors leave
    // everything but options->size as the caller had it.
    if (rc == ANN_SUCCESS || rc == ANN_ERR_BUFFER_TOO_SMALL) {
        // This goes before length is overwritten: with a caller's capacity of 10 the conversion
        // stays bound to 10, whatever length the wide export reports.
        if (text) annWideToAnsi(text, options->text, options->length);
        options->mask = w->mask;
        options->show = w->show;
        options->length = w->length;
        options->offset = w->offset;
        options->restrictToContainer = w->restrictToContainer;
        options->foreColor = w->foreColor;
        options->backColor = w->backColor;
        if (options->font.size == sizeof(AnnFontA)) {
            annWideToAnsi(w->font.face, options->font.face, 32);
            options->font.bold = w->font.bold;
            options->font.italic = w->font.italic;
            options->font.strikeOut = w->font.strikeOut;
            options->font.underline = w->font.underline;
            options->font.fontSize = w->font.fontSize;
        }
        options->backTransparent = w->backTransparent;
    }
    if (text) Z_KrnFree(text, __LINE__, __FILE__);
    return rc;
}
}
