/*
 * Runs the common colour and font dialogs for an automation and writes the choice to its current
 * object and to its defaults. Each command takes its starting values from the current object,
 * shows the dialog under an AnnModalLoop and goes on only if the automation outlived it. The undo
 * step is pushed between the choice and the first write, so a cancelled dialog leaves none. The
 * back colour and font commands check again between writing the object and writing the defaults. A
 * separate helper turns a bar-separated filter into the list form that Windows file dialogs take.
 */
#include "ui/choosers.h"

#include <commdlg.h>

#include <cstring>
#include <cwchar>

#include "automation/gesture.h"
#include "automation/undo.h"
#include "core/library.h"
#include "core/fields.h"
#include "core/properties.h"
#include "core/type_lists.h"
#include "core/walk.h"
#include "render/text_properties.h"
#include "ui/dialog_numbers.h"
#include "zwann/library.h"
#include "zwann/text_objects.h"
#include "ui/property_dialog.h"
#include "zwann/properties.h"
#include "zwkrn.h"

// Turns each bar into a null and ends the list with a second one: "A|*.a" becomes A, null, *.a,
// null, null. Returns null for a null filter or a failed allocation; otherwise the caller owns the
// block.
wchar_t* annFilterToOfnList(const wchar_t* filter) {
    if (!filter) return nullptr;
    const size_t n = wcslen(filter);
    // Two more than the length is enough: five characters with one bar fill exactly seven places,
    // the bar's own place holding a null.
    auto* list = static_cast<wchar_t*>(KRN_ALLOC(uint32_t(n + 2), sizeof(wchar_t)));
    if (!list) return nullptr;
    size_t out = 0;
    const wchar_t* p = filter;
    while (*p) {
        const wchar_t* end = p;
        while (*end && *end != L'|') ++end;
        // An empty field would read as the end of the list, so conversion stops there: "A||B"
        // keeps only A.
        if (end == p) break;
        for (const wchar_t* c = p; c < end; ++c) list[out++] = *c;
        list[out++] = 0;
        p = *end ? end + 1 : end;
    }
    list[out++] = 0;
    // An empty filter has written just one null so far, and an empty list needs two.
    if (out == 1) list[out] = 0;
    return list;
}

// Returns 1 only when a colour was chosen and the automation still exists; in every other case
// *color is untouched.
int annChooseColorTo(HWND owner, AnnObject* automation, COLORREF* color) {
    if (!color || !annIsPageAutomation(automation)) return 0;
    CHOOSECOLORW cc{};
    cc.lStructSize = sizeof cc;
    cc.hwndOwner = owner;
    cc.hInstance = reinterpret_cast<HWND>(annModuleInstance());
    cc.rgbResult = *color;
    // The dialog writes the custom colours back as it closes: into a copy,
    // since the automation may be gone by then.
    COLORREF custom[16];
    memcpy(custom, automation->autoData->customColors, sizeof custom);
    cc.lpCustColors = custom;
    cc.Flags = CC_RGBINIT;
    const AnnModalLoop loop(owner, automation);
    const BOOL chosen = ChooseColorW(&cc);
    if (!loop.lives()) return 0;
    // Custom colours are kept even when the dialog was cancelled, so this comes before the test of
    // chosen.
    memcpy(automation->autoData->customColors, custom, sizeof custom);
    if (!chosen) return 0;
    *color = cc.rgbResult;
    return 1;
}

// A cancelled or failed dialog gives back the initial colour, as annChooseColorTo then leaves c
// alone.
COLORREF annChooseColor(HWND owner, AnnObject* automation, COLORREF initial) {
    COLORREF c = initial;
    annChooseColorTo(owner, automation, &c);
    return c;
}

// Selector 0 edits the fore colour, 2 the text colour and any other value the back colour. The
// dialog starts from black when the current object cannot supply that colour.
int annChooseColorCmd(HWND owner, AnnObject* automation, int selector) {
    if (!annIsPageAutomation(automation)) return 0;
    AnnAutomationData* a = automation->autoData;
    COLORREF color = 0;
    const AnnObject* current = annPageCurrent(automation);
    if (selector == 0) {
        if (annGetForeColor(a->currentObject, &color) != ANN_SUCCESS) color = 0;
    } else if (selector == 2) {
        if (current) color = current->textColor;
    } else if (current && annIsTypeInList(current, ANN_TYPES_BACKCOLOR)) {
        color = current->backColor;
    }
    if (!annChooseColorTo(owner, automation, &color)) return 0;
    annAutoPushUndo(automation);
    if (selector == 2) {
        AnnTextOptions options{};
        options.size = sizeof options;
        options.mask = ANN_TEXTOPT_COLOR;
        options.textColor = color;
        annPageWriteTwice(automation, [&](HANDLE h, uint32_t flags) { annSetTextOptions(h, &options, flags); });
        return 1;
    }
    if (selector == 0) {
        annPageWriteTwice(automation, [&](HANDLE h, uint32_t flags) { annSetForeColor(h, color, flags); });
        return 1;
    }
    annSetBackColor(a->currentObject, color, ANN_WRITE_MENU_ENABLED);
    // The host may have destroyed the automation, or what it edits, as it heard.
    if (!annModalOpenLives(automation)) return 0;
    if (annEditsDefaults(automation)) {
        annSetBackColor(a->container, color, ANN_WRITE_SELECTION);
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
        annSetBackColor(HANDLE(automation), color, 0);
    }
    return 1;
}

namespace {

// The font dialog the choosers run, one for the process (a test may put
// another in its place).
AnnChooseFontFn g_chooseFont = ChooseFontW;

int richTextProc(AnnObject* obj, void* flag) {
    if (obj->type != ANN_TYPE_RTF) return 1;
    *static_cast<uint32_t*>(flag) = 1;
    return 0;
}

}  // namespace

// Passing null puts the system dialog back.
void annSetChooseFontDialog(AnnChooseFontFn fn) { g_chooseFont = fn ? fn : ChooseFontW; }

BOOL annRunChooseFont(CHOOSEFONTW* cf) { return g_chooseFont(cf); }

// An object that is itself rich text answers at once. A container is searched through its selected
// children, at any depth, and the answer comes back through found, not through the enumeration's
// result.
int annContainsRichText(HANDLE object) {
    AnnObject* o = nullptr;
    if (annLockObject(object, &o) != ANN_SUCCESS) return 0;
    if (o->type == ANN_TYPE_RTF) return 1;
    if (o->type != ANN_TYPE_CONTAINER) return 0;
    uint32_t found = 0;
    annEnumObjects(o, richTextProc, &found, ANN_FLAG_CHILDREN | ANN_FLAG_SELECTED | ANN_FLAG_RECURSE, 0, nullptr);
    return found ? 1 : 0;
}

// Nonzero for WM_INITDIALOG lets the dialog set its default focus; zero for the rest leaves those
// messages to its own handling.
UINT_PTR CALLBACK annChooseFontInitHook(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// With face null, the font name is written to the objects like the other attributes. With face
// given, that string supplies the first name shown and receives the chosen one, and neither the
// object's name nor the defaults are written.
int annChooseFontCmd(HWND owner, AnnObject* automation, wchar_t** face) {
    AnnObject* current = annPageCurrent(automation);
    if (!current) return 0;
    AnnAutomationData* a = automation->autoData;
    const double dpiY = annDialogDpi(a->dpiY);
    const bool textOptions = (annGetOptions() & ANN_OPT_TEXT_OPTIONS) != 0;
    LOGFONTW lf{};
    // Font sizes are in units of dpiY and the dialog wants screen pixels: size 100 at 600 dpi on a
    // 96 dpi screen is 16. The height is rounded to nearest, and its negative sign asks for
    // character height, not cell height.
    const double height = current->font.fontSize * annScreenDpi() / dpiY;
    lf.lfHeight = -LONG(height < 0 ? height - 0.5 : height + 0.5);
    lf.lfWeight = current->font.bold ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = current->font.italic ? 1 : 0;
    lf.lfUnderline = current->font.underline ? 1 : 0;
    lf.lfStrikeOut = current->font.strikeOut ? 1 : 0;
    lf.lfCharSet = DEFAULT_CHARSET;
    const wchar_t* initialFace = face ? (*face ? *face : L"") : current->font.face;
    lstrcpynW(lf.lfFaceName, initialFace, LF_FACESIZE);
    COLORREF color = 0;
    if (textOptions) color = current->textColor;
    else annGetForeColor(HANDLE(current), &color);
    CHOOSEFONTW cf{};
    cf.lStructSize = sizeof cf;
    cf.hwndOwner = owner;
    cf.lpLogFont = &lf;
    cf.Flags = CF_SCREENFONTS | CF_ENABLEHOOK | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS | CF_SCALABLEONLY;
    cf.rgbColors = color;
    cf.lpfnHook = annChooseFontInitHook;
    cf.hInstance = annModuleInstance();
    cf.nFontType = SCREEN_FONTTYPE;
    const AnnModalLoop loop(owner, automation);
    if (!g_chooseFont(&cf) || !loop.lives()) return 0;
    annAutoPushUndo(automation);
    // iPointSize is in tenths of a point, 720 to the inch. 12 points arrive as 120, which at 600
    // dpi gives back 100.
    const double size = double(cf.iPointSize) * dpiY / 720.0;
    // The dialog can return weights between normal and bold: 600 counts as bold, 500 does not.
    const uint32_t bold = lf.lfWeight > 550, italic = lf.lfItalic != 0, strike = lf.lfStrikeOut != 0,
                   underline = lf.lfUnderline != 0;
    AnnTextOptions options{sizeof(AnnTextOptions), ANN_TEXTOPT_COLOR, 0, 0, cf.rgbColors, 0};
    auto pass = [&](HANDLE h, uint32_t flags, bool withFace) {
        annSetFontSize(h, size, flags);
        annSetFontBold(h, bold, flags);
        annSetFontItalic(h, italic, flags);
        if (withFace) annSetFontName(h, lf.lfFaceName, flags);
        annSetFontStrikeThrough(h, strike, flags);
        annSetFontUnderline(h, underline, flags);
        // A fresh copy for each handle keeps the rich text bit of one object from carrying over to
        // the next pass.
        AnnTextOptions o = options;
        if (annContainsRichText(h)) o.mask |= ANN_TEXTOPT_RICHTEXT;
        if (textOptions) annSetTextOptions(h, &o, flags);
        else annSetForeColor(h, cf.rgbColors, flags);
    };
    pass(a->currentObject, ANN_WRITE_MENU_ENABLED, !face);
    // The host may have destroyed the automation, or what it edits, as it heard.
    if (!annModalOpenLives(automation)) return 0;
    if (face) {
        annSetString(face, lf.lfFaceName);
        return 1;
    }
    if (annEditsDefaults(automation)) {
        pass(a->container, ANN_WRITE_SELECTION, true);
    } else {
        pass(HANDLE(automation), 0, true);
        // For a button, the chosen name is also kept as the automation's dialog font name.
        if (current->type == ANN_TYPE_BUTTON) annSetString(&a->dialogFontName, lf.lfFaceName);
    }
    return 1;
}
