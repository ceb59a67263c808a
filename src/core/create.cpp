// Creation of objects with the defaults of their type.
#include <cstring>

#include "core/dialog_font.h"
#include "core/handles.h"
#include "core/library.h"
#include "core/measurement.h"
#include "core/name_options.h"
#include "core/object.h"
#include "core/selection.h"
#include "core/services.h"
#include "core/snap_grid.h"
#include "core/text_tokens.h"
#include "zwkrn.h"
#include "zwann/objects.h"

namespace {
// Applied to a point it changes nothing, so a new record's client and document coordinates
// coincide until toClient and fromClient are replaced.
const AnnMatrix kIdentity = {1, 0, 0, 1, 0, 0};

// COLORREF keeps red in the low byte and blue in the third, so 0x0000FF is red, 0xFF0000 is blue
// and 0x00FFFF is yellow; the colours set further down read the same way.
const COLORREF kCustomColors[16] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                    0x808000, 0x808080, 0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF,
                                    0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

// lstrcpynW counts the terminator in its limit, so at most 31 characters are kept and a longer
// face name is cut short but still terminated.
void setFace(AnnFont& font, const wchar_t* face) {
    lstrcpynW(font.face, face, 32);
}

// The block is cleared first, so each field not set here starts at zero, and size has to be
// written after the clearing. The type matters for the text alignment alone: stamps get 2 in both
// directions, other types 1.
void initExtProperties(AnnExtProperties& e, uint32_t type) {
    std::memset(&e, 0, sizeof e);
    e.size = sizeof e;
    e.extPenUse = 1;
    e.extPenWidth = 1.0;
    e.extPenUnit = 6;
    e.extPenColor = 0x0000FF;
    e.extPenAlpha = 255;
    e.extBrushUse = 1;
    e.extBrushBackAlpha = 255;
    e.extBrushForeAlpha = 255;
    e.extNameForeAlpha = 255;
    e.extNameBackAlpha = 255;
    e.extTextAlpha = 255;
    e.extTextAlignHorizontal = type == ANN_TYPE_STAMP ? 2 : 1;
    e.extTextAlignVertical = type == ANN_TYPE_STAMP ? 2 : 1;
    // With the cleared elements between them, the ones at 0 and 3 give the same 1, 0, 0, 1 start
    // as kIdentity.
    e.extLocationTransform[0] = 1;
    e.extLocationTransform[3] = 1;
    e.extRulerShowAngle = 1;
}

// The destination is initialised before the source is examined, so a missing source, or one
// without pixel data, leaves an initialised picture without pixels and counts as success. False
// means that the copy itself failed, which the callers report as lack of memory.
bool copyPicture(AnnBitmap* dst, const AnnBitmap* src) {
    Z_KrnInitBitmap(reinterpret_cast<ZwBitmap*>(dst), sizeof(AnnBitmap));
    if (!src || !(src->flags & ZWKRN_BMF_HASDATA)) return true;
    return Z_KrnCopyBitmap(reinterpret_cast<ZwBitmap*>(dst), reinterpret_cast<const ZwBitmap*>(src),
                           sizeof(AnnBitmap)) == 1;
}

// Everything an automation object carries beyond the common fields.
int initAutomation(AnnObject* obj) {
    auto* a = static_cast<AnnAutomationData*>(KRN_ALLOCZ(1, sizeof(AnnAutomationData)));
    if (!a) return ANN_ERR_NO_MEMORY;
    // Attached before the later allocations, so that each early return below leaves the partial
    // data reachable from the record, which allocObject passes to annFreeObject.
    obj->autoData = a;
    setFace(obj->font, L"Arial");
    obj->foreColor = 0x0000FF;
    obj->textColor = 0x0000FF;
    a->noteBackColor = 0x00FFFF;
    a->hiliteBackColor = 0x00FFFF;
    a->redactBackColor = 0x000000;
    std::memcpy(a->customColors, kCustomColors, sizeof kCustomColors);
    a->autoFlags = 0x38;
    a->eventsEnabled = 1;
    a->rubberBand = 1;
    a->snapCursor = 1;
    a->gesture.dragHandleIndex = -1;
    a->hilightPenColor = annHighlightColor();
    a->dialogFontSize = 8;
    a->rtfEditor.searchFlags = 1;
    a->rtfEditor.searchRestart = 1;
    a->calibrateSettings.applyToNew = 1;
    a->calibrateSettings.applyToExisting = 1;
    // The working copy is taken after both flags are set; taken earlier, it would start with them
    // at zero.
    a->calibrateWork = a->calibrateSettings;
    annInitNameOptions(&a->namePageWork);
    Z_KrnInitBitmap(reinterpret_cast<ZwBitmap*>(&a->pointPageBitmap), sizeof(AnnBitmap));
    annSetDefaultSnapGrid(obj);
    // This copy likewise has to follow annSetDefaultSnapGrid, or the working grid would miss the
    // defaults.
    a->snapGridWork = a->snapGrid;
    if (!annDupString(L"MS Sans Serif", &a->dialogFontName)) return ANN_ERR_NO_MEMORY;
    if (!(a->tokenTable = annCreateDefaultTextTokenTable(obj))) return ANN_ERR_NO_MEMORY;
    a->capture = static_cast<AnnCaptureSettings*>(KRN_ALLOCZ(1, sizeof(AnnCaptureSettings)));
    a->captureBackup = static_cast<AnnCaptureSettings*>(KRN_ALLOCZ(1, sizeof(AnnCaptureSettings)));
    // Both blocks are already stored in the record when they are tested, so if one allocation
    // fails the other is not lost. The values below go into capture; captureBackup stays zeroed.
    if (!a->capture || !a->captureBackup) return ANN_ERR_NO_MEMORY;
    AnnCaptureSettings& c = *a->capture;
    c.videoDeviceCount = c.videoDevice = c.audioDeviceCount = c.audioDevice = -1;
    c.videoCompressor = c.audioCompressor = -1;
    c.videoSize = -1;
    c.preview = c.previewAudio = c.previewVideo = c.previewOnDialog = 1;
    c.frameRate = 10.0;
    c.timeLimit = 7.0;
    c.captureVideo = c.captureAudio = 1;
    c.fileMegabytes = 2;
    c.overwritePrompt = 1;
    // Comes late because the font is built from dialogFontSize, set above; a size still at zero
    // would make GDI pick its own default height.
    if (!annCreateAutoDialogFont(obj)) return ANN_ERR_NO_MEMORY;
    return ANN_SUCCESS;
}

// The defaults of every type, then those of the object's own type. Returns
// -1 when an allocation fails; what was made is released with the record.
int initDefaults(AnnObject* obj) {
    const uint32_t type = obj->type;
    const uint32_t rotateBit = (annGetOptions() & ANN_OPT_ROTATE_HANDLES) ? 1 : 0;

    annShareTypeParts(obj);
    obj->font.size = sizeof(AnnFont);
    obj->font.fontSize = annDefaultFontSize();
    obj->lineWidth = 1.0;
    obj->backColor = 0xFFFFFF;
    obj->textAlign = 1;
    Z_KrnInitBitmap(reinterpret_cast<ZwBitmap*>(&obj->bitmap), sizeof(AnnBitmap));
    obj->toClient = kIdentity;
    obj->fromClient = kIdentity;
    // No interactive operation is in progress on a new record.
    obj->defineMode = -1;
    obj->scalarX = obj->scalarY = 1.0;
    obj->showLockedIcon = 1;
    obj->unit = ANN_UNIT_SMART_ENGLISH;
    obj->precision = 2;
    obj->gaugeLength = obj->ticMarkLength = 30.0;
    obj->showNodes = 1;
    obj->protractorAcute = 1;
    obj->protractorPrecision = 2;
    obj->protractorRadius = 30.0;
    obj->showFlags = ANN_RULERSHOW_LENGTH | ANN_RULERSHOW_TICMARKS;
    obj->showName = 1;
    obj->nameAutoAdjust = 1;
    obj->nameForeColor = 0x000000;
    obj->nameBackColor = 0xFFFFFF;
    obj->nameFont.size = sizeof(AnnFont);
    setFace(obj->nameFont, L"Arial");
    obj->nameFont.fontSize = annDefaultFontSize();
    obj->transparentColor = 0xFFFFFF;
    obj->renderMode = 2;
    obj->encryptor = 1;
    obj->neverEncrypted = 1;
    obj->saveEncryptorKey = 1;
    obj->clearDecryptorKey = 1;
    obj->pointerFixed = 1;
    obj->textExpandTokens = 1;
    obj->textShowText = obj->textShowBorder = 1;
    obj->textColor = 0x0000FF;
    obj->pointUseBitmap = 1;
    obj->pointRadius = 9;
    obj->pointFillColor = 0xFFFFFF;
    obj->pointDefaultTransparent = 1;
    obj->pointDefaultTransparentColor = 0xFFFFFF;
    // The top byte is set, which keeps this value apart from each plain RGB colour, white
    // (0xFFFFFF) included.
    obj->rtfDefaultTextColor = obj->rtfDefaultBackColor = 0xFFFFFFFF;
    obj->stampImageVersion = 14;
    obj->showRotateHandles = rotateBit;
    initExtProperties(obj->extProperties, type);
    annHandleListInit(&obj->userHandles);
    annHandleListInit(&obj->rotateHandles);
    // Depends on gaugeLength having been set above, so both start at 30.0.
    obj->gaugeLengthCopy = obj->gaugeLength;
    obj->createPhase = 3;
    // A failure leaves here, before the type switch, which writes through pointers such as
    // obj->cont.
    if (const int rc = annMakeTypeParts(obj); rc != ANN_SUCCESS) return rc;

    const uint32_t minPoints = annMinClientPoints(type);
    obj->clientPoints = static_cast<POINT*>(KRN_ALLOCZ(minPoints, sizeof(POINT)));
    // The own handle records start as the shared defaults; the stack of
    // saved fixed states is made by its first push.
    obj->defaultHandles = annSharedDefaultHandles();
    if (!obj->clientPoints) return ANN_ERR_NO_MEMORY;
    obj->protractorAbbrev = annSharedDegreeSign;

    // Each case overrides the common defaults set above, and a type without a case keeps them. A
    // point, for example, goes from pointRadius 9 to 1, and a container's lineWidth from 1.0 to
    // 0.0.
    switch (type) {
    case ANN_TYPE_CONTAINER:
        obj->lineStyle = ANN_LINESTYLE_NONE;
        obj->lineWidth = 0.0;
        obj->cont->multiSelShowRotate = rotateBit;
        break;
    case ANN_TYPE_POINTER:
        obj->pointerArrowFactor = 3;
        obj->pointerArrowOffset = 2;
        break;
    case ANN_TYPE_BUTTON:
        setFace(obj->font, L"Arial");
        obj->backColor = GetSysColor(COLOR_BTNFACE);
        break;
    case ANN_TYPE_HILITE:
        obj->backColor = 0x00FFFF;
        obj->fillMode = ANN_FILLMODE_TRANSLUCENT;
        obj->lineStyle = ANN_LINESTYLE_NONE;
        // An AND with yellow keeps dark text readable: white 0xFFFFFF becomes 0x00FFFF, while
        // black 0x000000 stays black.
        obj->rop2 = ANN_ROP2_AND;
        break;
    case ANN_TYPE_NOTE:
        setFace(obj->font, L"Arial");
        obj->backColor = 0x00FFFF;
        obj->fillMode = ANN_FILLMODE_OPAQUE;
        obj->lineStyle = ANN_LINESTYLE_NONE;
        break;
    case ANN_TYPE_REDACT:
        obj->backColor = 0x000000;
        obj->foreColor = 0xFFFFFF;
        obj->fillMode = ANN_FILLMODE_OPAQUE;
        obj->lineStyle = ANN_LINESTYLE_NONE;
        break;
    case ANN_TYPE_TEXT:
        setFace(obj->font, L"Arial");
        break;
    case ANN_TYPE_AUTOMATION:
        return initAutomation(obj);
    case ANN_TYPE_RULER:
    case ANN_TYPE_CROSSPRODUCT:
    case ANN_TYPE_POLYRULER:
        setFace(obj->font, L"Arial");
        obj->bitmapDpiX = obj->bitmapDpiY = 150.0;
        break;
    case ANN_TYPE_POINT:
        if (!copyPicture(&obj->bitmap, annGetPointPicture())) return ANN_ERR_NO_MEMORY;
        obj->transparent = 1;
        obj->pointUseBitmap = 1;
        obj->pointRadius = 1;
        break;
    case ANN_TYPE_PROTRACTOR:
        setFace(obj->font, L"Arial");
        // Drops the length and tic mark flags that the common defaults switched on.
        obj->showFlags = 0;
        break;
    case ANN_TYPE_VIDEO:
        // A missing player does not fail the creation: the pointer is null and the object is made
        // all the same. Refusing video objects without multimedia support is left to annCreate, so
        // annAllocObjectToRead can still make a record for one.
        if (annLoadOle32() && annServices().createMediaPlayer(&obj->player) < 0) obj->player = nullptr;
        break;
    case ANN_TYPE_PUSHPIN:
        if (!copyPicture(&obj->bitmap, annGetPinOpenPicture())) return ANN_ERR_NO_MEMORY;
        // If this second copy fails, the first picture stays in obj->bitmap and goes with the
        // record.
        if (!copyPicture(obj->secondaryBitmap, annGetPinClosedPicture())) return ANN_ERR_NO_MEMORY;
        obj->transparent = 1;
        setFace(obj->font, L"Arial");
        obj->backColor = 0x00FFFF;
        obj->fillMode = ANN_FILLMODE_OPAQUE;
        obj->lineStyle = ANN_LINESTYLE_NONE;
        break;
    default:
        break;
    }
    return ANN_SUCCESS;
}
}  // namespace

bool annIsKnownType(const AnnObject* obj) {
    return obj && obj->type < ANN_TYPE_COUNT;
}

// obj->type must be set beforehand, because it selects the defaults. The result of initDefaults is
// not passed on to the caller.
void annInitObjectDefaults(AnnObject* obj) {
    initDefaults(obj);
}

namespace {
// Common path of creating and reading: allocate, fill in defaults, optionally build rotate
// handles, then register. On failure the record is freed and *out stays null.
int allocObject(uint32_t type, bool rotateHandles, AnnObject** out) {
    *out = nullptr;
    // Records are fixed blocks, so that a tree of any size leaves the process's
    // movable blocks to the host; a fixed block is its own handle.
    auto* obj = static_cast<AnnObject*>(KRN_GALLOCFIXEDZ(1, sizeof(AnnObject)));
    if (!obj) return ANN_ERR_NO_MEMORY;
    annSelectionChanged();
    // Has to precede initDefaults, which reads the type from the record.
    obj->type = type;
    int rc = initDefaults(obj);
    // Only a failed allocation fails the creation; a degenerate new shape just
    // has no rotate handles yet.
    if (rc == ANN_SUCCESS && rotateHandles && annBuildRotateHandles(obj, 0) == ANN_ERR_NO_MEMORY)
        rc = ANN_ERR_NO_MEMORY;
    if (rc != ANN_SUCCESS) {
        annFreeObject(obj);
        return rc;
    }
    // Registration comes last, so a record whose defaults or handles failed is freed without
    // having been registered here.
    if (!annRegisterObject(obj)) {
        annFreeObject(obj);
        return ANN_ERR_NO_MEMORY;
    }
    *out = obj;
    return ANN_SUCCESS;
}
}  // namespace

int annAllocObject(uint32_t type, AnnObject** out) {
    return allocObject(type, true, out);
}

// Leaves out annBuildRotateHandles, so the rotate handle list is still as initDefaults left it.
int annAllocObjectToRead(uint32_t type, AnnObject** out) {
    return allocObject(type, false, out);
}

// The support libraries are checked before a record is made, so those refusals have nothing to
// undo. On failure neither *out nor *record is written; record may be null when the caller wants
// the handle alone.
int annCreate(uint32_t type, HANDLE* out, AnnObject** record) {
    if (!out || type >= ANN_TYPE_COUNT) return ANN_ERR_INVALID_PARAMETER;
    if (type == ANN_TYPE_VIDEO && !annMediaKitAvailable()) {
        // Probe the multimedia kit once with a player that is released at once.
        IUnknown* probe = nullptr;
        // Only success is remembered: once the kit is marked available the probe is skipped, but
        // while it is missing each new video object tries again.
        if (annLoadOle32() && annServices().createMediaPlayer(&probe) >= 0) {
            annSetMediaKitAvailable(true);
            if (probe) probe->Release();
        }
        if (!annMediaKitAvailable()) return ANN_ERR_NO_MULTIMEDIA;
    }
    if (type == ANN_TYPE_RTF && !annLoadRichEdit()) return ANN_ERR_NOT_SUPPORTED;
    AnnObject* obj;
    int rc = annAllocObject(type, &obj);
    if (rc != ANN_SUCCESS) return rc;
    *out = annObjectHandle(obj);
    if (record) *record = obj;
    return ANN_SUCCESS;
}

extern "C" int ZWANN_API Z_AnnCreate(uint32_t type, HANDLE* out) { return annCreate(type, out); }
