// The text exports' side of rich text. Storing goes through the generic
// setter's rich-text kind (plain text in, RTF kept); reading the content back
// as plain text and recolouring the RTF belong to the rich-text operations,
// which fill in annGetRichPlainText and the rich-text case of
// annRtfApplyTextColors. Until then rich text cannot be read as plain text
// (-16) and its RTF keeps its colours.
#include "render/text_rich.h"

#include "core/fields.h"

int annSetRichPlainText(AnnObject* obj, const wchar_t* text, uint32_t flags) {
    return annSetField(obj, ANN_TYPES_RTF, ANN_FIELD_OF(rtfData), uintptr_t(text), ANN_FIELD_RTF, flags, 0,
                       ANN_MENU_NONE, nullptr, 1);
}

int annGetRichPlainText(AnnObject* obj, wchar_t** out) {
    *out = nullptr;
    return ANN_ERR_NOT_SUPPORTED;
}

int annRtfApplyTextColors(AnnObject* obj, const AnnTextOptions* options, uint32_t flags) {
    if (!obj || !options) return ANN_ERR_INVALID_PARAMETER;
    if (obj->type == ANN_TYPE_AUTOMATION) {
        if ((options->mask & ANN_TEXTOPT_COLOR) && (options->mask & ANN_TEXTOPT_RICHTEXT))
            obj->rtfDefaultTextColor = options->textColor;
        if ((options->mask & ANN_TEXTOPT_BACKCOLOR) && (options->mask & ANN_TEXTOPT_RICHTEXT))
            obj->rtfDefaultBackColor = options->backColor;
    }
    return ANN_SUCCESS;
}
