#include "ui/choosers.h"

#include <commdlg.h>

#include <cwchar>

#include "automation/undo.h"
#include "core/library.h"
#include "core/type_lists.h"
#include "ui/property_dialog.h"
#include "zwann/properties.h"
#include "zwkrn.h"

wchar_t* annFilterToOfnList(const wchar_t* filter) {
    if (!filter) return nullptr;
    const size_t n = wcslen(filter);
    auto* list = static_cast<wchar_t*>(KRN_ALLOC(uint32_t(n + 2), sizeof(wchar_t)));
    if (!list) return nullptr;
    size_t out = 0;
    const wchar_t* p = filter;
    while (*p) {
        const wchar_t* end = p;
        while (*end && *end != L'|') ++end;
        if (end == p) break;
        for (const wchar_t* c = p; c < end; ++c) list[out++] = *c;
        list[out++] = 0;
        p = *end ? end + 1 : end;
    }
    list[out++] = 0;
    if (out == 1) list[out] = 0;
    return list;
}

int annChooseColorTo(HWND owner, AnnObject* automation, COLORREF* color) {
    if (!color || !annIsPageAutomation(automation)) return 0;
    CHOOSECOLORW cc{};
    cc.lStructSize = sizeof cc;
    cc.hwndOwner = owner;
    cc.hInstance = reinterpret_cast<HWND>(annModuleInstance());
    cc.rgbResult = *color;
    cc.lpCustColors = automation->autoData->customColors;
    cc.Flags = CC_RGBINIT;
    if (!ChooseColorW(&cc)) return 0;
    *color = cc.rgbResult;
    return 1;
}

COLORREF annChooseColor(HWND owner, AnnObject* automation, COLORREF initial) {
    COLORREF c = initial;
    annChooseColorTo(owner, automation, &c);
    return c;
}

int annChooseColorCmd(HWND owner, AnnObject* automation, int selector) {
    if (!annIsPageAutomation(automation)) return 0;
    AnnAutomationData* a = automation->autoData;
    COLORREF color = 0;
    const AnnObject* current = annPageCurrent(automation);
    if (selector == 0) {
        if (Z_AnnGetForeColor(a->currentObject, &color) != ANN_SUCCESS) color = 0;
    } else if (current && annIsTypeInList(current, ANN_TYPES_BACKCOLOR)) {
        color = current->backColor;
    }
    if (!annChooseColorTo(owner, automation, &color)) return 0;
    annAutoPushUndo(automation);
    if (selector == 0) {
        annPageWriteTwice(automation, [&](HANDLE h, uint32_t flags) { Z_AnnSetForeColor(h, color, flags); });
        return 1;
    }
    Z_AnnSetBackColor(a->currentObject, color, ANN_WRITE_MENU_ENABLED);
    if (annEditsDefaults(automation)) {
        Z_AnnSetBackColor(a->container, color, ANN_WRITE_SELECTION);
    } else {
        // The default back colour of that kind of object, then the
        // automation's own back colour for every other kind.
        if (current) {
            switch (current->type) {
            case ANN_TYPE_NOTE:
            case ANN_TYPE_PUSHPIN: a->noteBackColor = color; break;
            case ANN_TYPE_HILITE: a->hiliteBackColor = color; break;
            case ANN_TYPE_REDACT: a->redactBackColor = color; break;
            default: break;
            }
        }
        Z_AnnSetBackColor(HANDLE(automation), color, 0);
    }
    return 1;
}
