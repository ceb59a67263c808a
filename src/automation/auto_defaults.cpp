// Defaults of inserted objects: the automation's own properties are copied
// onto an object through the ordinary setters, in a fixed order, so that each
// setter's type list decides what applies and each change is announced to
// the host like any property change. A setter that refuses the object's type
// or the value changes nothing, and the next step runs regardless.
#include <cstring>

#include "automation/handlers.h"
#include "core/features.h"
#include "core/fields.h"
#include "core/host_flags.h"
#include "core/library.h"
#include "core/measurement.h"
#include "core/menu_items.h"
#include "core/properties.h"
#include "core/walk.h"
#include "core/rotate_handles.h"
#include "render/text_properties.h"
#include "zwann/automation.h"
#include "zwann/features.h"
#include "zwann/measure.h"
#include "zwann/properties.h"
#include "zwann/text_objects.h"

namespace {
COLORREF backColorFor(const AnnObject* a, uint32_t type) {
    switch (type) {
    case ANN_TYPE_REDACT: return a->autoData->redactBackColor;
    case ANN_TYPE_HILITE: return a->autoData->hiliteBackColor;
    case ANN_TYPE_NOTE:
    case ANN_TYPE_PUSHPIN: return a->autoData->noteBackColor;
    default: return a->backColor;
    }
}

int applyDefaultsProc(AnnObject* obj, void* automation) {
    annApplyAutoDefaults(static_cast<AnnObject*>(automation), annObjectHandle(obj));
    return 1;
}
}  // namespace

void annApplyAutoDefaults(AnnObject* a, HANDLE h) {
    AnnObject* o;
    if (!a || !a->autoData || annLockObject(h, &o) != ANN_SUCCESS) return;
    const AnnAutomationData* d = a->autoData;
    const uint32_t t = o->type;

    annSetBackColor(h, backColorFor(a, t), 0);
    annSetFillMode(h, a->fillMode, a->fillAlpha, 0);
    annSetFillPattern(h, a->fillPattern, 0);
    annSetFontBold(h, a->font.bold, 0);
    annSetFontItalic(h, a->font.italic, 0);
    if (t == ANN_TYPE_BUTTON) {
        // A button shows the face of the dialog font; a missing face leaves it as it is.
        if (d->dialogFontName) annSetFontName(h, d->dialogFontName, 0);
    } else {
        annSetFontName(h, a->font.face, 0);
    }
    annSetFontSize(h, a->font.fontSize, 0);
    annSetFontStrikeThrough(h, a->font.strikeOut, 0);
    annSetFontUnderline(h, a->font.underline, 0);
    annSetForeColor(h, a->foreColor, 0);
    if (t != ANN_TYPE_CONTAINER) {
        annSetLineStyle(h, a->lineStyle, 0);
        annSetLineWidth(h, a->lineWidth, 0);
    }
    annSetPolyFillMode(h, a->polyFillMode, 0);
    annSetROP2(h, a->rop2, 0);
    if (t == ANN_TYPE_POINT) {
        annSetTransparent(h, a->pointDefaultTransparent, 0);
        annSetTransparentColor(h, a->pointDefaultTransparentColor, 0);
    } else {
        annSetTransparent(h, a->transparent, 0);
        annSetTransparentColor(h, a->transparentColor, 0);
    }
    // The host may destroy the object while it is told of a change: the
    // steps that take the record look the handle up again first.
    if (!annIsSameLiveObject(h, o)) return;
    annSetField(o, ANN_TYPES_ALL, ANN_FIELD_OF(showLockedIcon), a->showLockedIcon, ANN_FIELD_FLAG, 0, 0,
                ANN_MENU_NONE, nullptr, 0);
    annSetHyperlinkObjects(o, a->hyperlinkType, a->hyperlinkMsg, a->hyperlinkParam, a->hyperlinkText, 0);
    annSetBitmapDpiX(h, a->bitmapDpiX, 0);
    annSetBitmapDpiY(h, a->bitmapDpiY, 0);
    annSetUnit(h, a->unit, a->unitAbbrev, a->precision, 0);
    annSetGaugeLength(h, a->gaugeLength, 0);
    annSetTicMarkLength(h, a->ticMarkLength, 0);
    annSetNodes(h, a->showNodes, a->nodeGap, 0);
    annSetProtractorOptions(h, a->protractorAcute, a->protractorUnit, a->protractorAbbrev, a->protractorPrecision,
                              a->protractorRadius, 0);

    if (!annIsSameLiveObject(h, o)) return;
    AnnEncryptOptions encrypt;
    std::memset(&encrypt, 0, sizeof encrypt);
    encrypt.size = sizeof encrypt;
    if (annGetEncryptOptions(a, &encrypt) == ANN_SUCCESS && encrypt.viewPerspective <= 8) {
        encrypt.size = sizeof encrypt;
        encrypt.mask = 1023;
        annSetEncryptOptions(o, &encrypt, 0);
    }

    if (!annIsSameLiveObject(h, o)) return;
    AnnPointOptions point;
    std::memset(&point, 0, sizeof point);
    point.size = sizeof point;
    if (annReadPointOptions(a, &point) == ANN_SUCCESS) {
        point.size = sizeof point;
        // A point took its transparency from the point defaults above.
        point.mask = t == ANN_TYPE_POINT ? 499 : 511;
        annApplyPointOptions(o, &point, 0);
    }

    // The label defaults are the automation's own name fields, without the text.
    if (!annIsSameLiveObject(h, o)) return;
    AnnNameOptions name;
    std::memset(&name, 0, sizeof name);
    name.size = sizeof name;
    if (annReadNameOptions(a, &name) == ANN_SUCCESS) {
        name.size = sizeof name;
        name.mask = 16383 & ~0x2u;
        name.text = nullptr;
        name.reserved = 0;
        annApplyNameOptions(o, &name, 0);
    }

    if (!annIsSameLiveObject(h, o)) return;
    AnnRotateOptions rotate{sizeof(AnnRotateOptions), ANN_ROTATE_SHOW, a->showRotateHandles, 0};
    annApplyRotateOptions(o, &rotate, 0);

    annSetTextAlign(h, a->textAlign, 0);
    annSetTextRotate(h, a->textRotate, 0);
    annSetTextPointerFixed(h, a->pointerFixed, 0);
    annSetTextExpandTokens(h, a->textExpandTokens, 0);
    if (annGetOptions() & ANN_OPT_TEXT_OPTIONS) {
        AnnTextOptions text{sizeof(AnnTextOptions), 23, a->textShowText, a->textShowBorder, a->textColor, 0};
        annSetTextOptions(h, &text, 0);
    }
    if (!annIsSameLiveObject(h, o)) return;
    if (a->textFixedSize <= 1)
        annSetField(o, ANN_TYPES_TEXT_FIXED_SIZE, ANN_FIELD_OF(textFixedSize), a->textFixedSize, ANN_FIELD_FLAG, 0, 0,
                    ANN_MENU_TEXT, nullptr, 0);
    if (!annIsSameLiveObject(h, o)) return;
    if (a->lineFixedWidth <= 1)
        annSetField(o, ANN_TYPES_LINE, ANN_FIELD_OF(lineFixedWidth), a->lineFixedWidth, ANN_FIELD_FLAG, 0, 0,
                    ANN_MENU_TEXT, nullptr, 0);
    annSetShowStampBorder(h, a->showStampBorder, 0);
    annSetShowFlags(h, t == ANN_TYPE_PROTRACTOR ? d->protractorShowFlags : a->showFlags, 0);

    if (!annIsSameLiveObject(h, o)) return;
    if (t == ANN_TYPE_HOTSPOT || t == ANN_TYPE_FREEHANDHOTSPOT) {
        annSetPrimaryMetafile(o, &d->hotspotMetafile, 0, ANN_MENU_METAFILE);
    } else if (t == ANN_TYPE_ENCRYPT) {
        annSetPrimaryMetafile(o, &d->encryptMetafile, 0, ANN_MENU_ENCRYPT_METAFILE);
        annSetSecondaryMetafile(o, &d->decryptMetafile, 0, ANN_MENU_DECRYPT_METAFILE);
    }
    if (!annIsSameLiveObject(h, o)) return;
    annApplyFixed(o, a->fixed, 0, 0);
    if (!annIsSameLiveObject(h, o)) return;
    if (t < ANN_TYPE_COUNT)
        annSetAutoMenuState(o, -1, d->typeMenuState[t].bits, d->typeMenuFlags[t].bits, ANN_TEXT_ENTRIES, 0, 0);
}

extern "C" int ZWANN_API Z_AnnSetAutoDefaults(HANDLE automation, HANDLE object, uint32_t flags) {
    AnnObject* a;
    AnnObject* o;
    if (annLockObject(automation, &a) != ANN_SUCCESS || annLockObject(object, &o) != ANN_SUCCESS)
        return ANN_ERR_INVALID_PARAMETER;
    // Only an automation carries the defaults.
    if (a->type != ANN_TYPE_AUTOMATION || !a->autoData) return ANN_ERR_NOT_SUPPORTED;
    annEnumObjects(o, applyDefaultsProc, a, annHostFlags(flags), 0, nullptr);
    return ANN_SUCCESS;
}
