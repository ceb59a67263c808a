// The text exports' side of rich text: plain text goes in and out through
// the rich-text operations, and the text options' colours reach the RTF.
#include "render/text_rich.h"

#include "core/rich_text.h"
#include "zwkrn.h"

int annSetRichPlainText(AnnObject* obj, const wchar_t* text, uint32_t flags) {
    return annRichTextSetPlain(obj, text, flags);
}

int annGetRichPlainText(AnnObject* obj, wchar_t** out) {
    *out = nullptr;
    wchar_t* text = nullptr;
    uint32_t chars = 0;
    const int rc = annRichTextPlainCopy(obj, &text, &chars);
    if (rc != ANN_SUCCESS) return rc;
    // An empty content reads as no text.
    if (chars == 0) {
        if (text) KRN_FREE(text);
        return ANN_SUCCESS;
    }
    *out = text;
    return ANN_SUCCESS;
}

int annRtfApplyTextColors(AnnObject* obj, const AnnTextOptions* options, uint32_t flags) {
    if (!obj || !options) return ANN_ERR_INVALID_PARAMETER;
    return annRtfApplyTextColors(obj, options->mask, options->textColor, options->backColor, flags);
}
