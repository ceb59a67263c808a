// Rich text stored through the generic setter: the text goes into the shared
// hidden RichEdit control and the control's RTF comes back as the object's data.
#include <cwchar>

#include "core/fields_internal.h"
#include "core/rich_edit.h"
#include "zwkrn.h"

int annStoreRichText(AnnObject* obj, const wchar_t* text, uint32_t format) {
    if (obj->type != ANN_TYPE_RTF) return ANN_ERR_NOT_SUPPORTED;
    if (format != 1 && format != 2) return ANN_ERR_INVALID_PARAMETER;
    if (format == 2 && !text) return ANN_ERR_INVALID_PARAMETER;
    HWND wnd = annRichEditHidden();
    if (!wnd) return ANN_ERR_NOT_SUPPORTED;

    if (format == 1 && (!text || !*text)) {
        // No plain text: the object keeps no RTF and reads back as empty.
        if (obj->rtfData) KRN_FREE(obj->rtfData);
        obj->rtfData = nullptr;
        obj->rtfLength = 0;
        return ANN_SUCCESS;
    }
    int in;
    if (format == 1) {
        in = annRichEditStreamIn(wnd, ANN_SF_TEXT | ANN_SF_UNICODE, text, uint32_t(std::wcslen(text) * sizeof(wchar_t)));
    } else {
        // RTF given as a wide string is plain 8-bit text underneath: each
        // character is one byte, as the "C" locale narrows it; a character
        // without a one-byte form is refused.
        const size_t needed = std::wcslen(text);
        if (needed >= 0x7FFFFFF0u) return ANN_ERR_INVALID_PARAMETER;
        for (size_t i = 0; i < needed; ++i)
            if (text[i] > 0xFF) return ANN_ERR_INVALID_PARAMETER;
        auto* narrow = static_cast<char*>(KRN_ALLOCZ(uint32_t(needed + 1), 1));
        if (!narrow) return ANN_ERR_NO_MEMORY;
        for (size_t i = 0; i < needed; ++i) narrow[i] = char(text[i]);
        in = annRichEditStreamIn(wnd, ANN_SF_RTF, narrow, uint32_t(needed));
        KRN_FREE(narrow);
    }
    if (in != 1) return ANN_SUCCESS;  // the stored RTF stays as it was

    if (obj->rtfData) KRN_FREE(obj->rtfData);
    obj->rtfData = nullptr;
    obj->rtfLength = 0;
    uint8_t* data = nullptr;
    uint32_t length = 0;
    if (annRichEditStreamOut(wnd, ANN_SF_RTF, &data, &length) != 1) return ANN_ERR_NO_MEMORY;
    obj->rtfData = data;
    obj->rtfLength = length;
    return ANN_SUCCESS;
}
