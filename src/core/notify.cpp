// Host notifications and the before/after event records.
#include "core/notify.h"

#include <cstring>
#include <cwchar>

#include "core/services.h"
#include "core/tree.h"
#include "zwann/define.h"

namespace {
// How the current value of a field is compared with a new one in phase 0.
enum Storage : uint8_t {
    kU32,          // u32 compared whole
    kColor,        // COLORREF compared by its red, green and blue bytes
    kF64,          // f64 compared as numbers
    kOwnedText,    // owned wide string (null and "" alike)
    kInlineText,   // inline wide text
    kPoint,        // AnnPointD
    kAlwaysNew     // bitmaps and drawing records: always a change
};

// One row ties a field to the event id the host sees, the form its value takes in the record, and
// the way phase 0 compares it with the current value.
struct PropertyEntry {
    AnnFieldId field;
    uint32_t id;
    uint32_t valueKind;
    Storage storage;
};

// Short names for the table only: OBJ names a field of the object record, AUTO one of the
// automation data. Both are undefined again after the table.
#define OBJ(m) ANN_FIELD_OF(m)
#define AUTO(m) ANN_AUTO_FIELD_OF(m)
// A field that is missing here raises no event. Two fields may share an id: pointerFixed and
// textExpandTokens both report ANN_PROP_TEXT_FLAGS, so the host cannot tell them apart by the id
// alone.
const PropertyEntry kProperties[] = {
    {OBJ(tag), ANN_PROP_TAG, ANN_NOTIFY_VALUE_NUMBER, kU32},
    {OBJ(visible), ANN_PROP_VISIBLE, ANN_NOTIFY_VALUE_FLAG, kU32},
    {OBJ(selected), ANN_PROP_SELECTED, ANN_NOTIFY_VALUE_FLAG, kU32},
    {OBJ(font.bold), ANN_PROP_FONT_BOLD, ANN_NOTIFY_VALUE_FLAG, kU32},
    {OBJ(font.italic), ANN_PROP_FONT_ITALIC, ANN_NOTIFY_VALUE_FLAG, kU32},
    {OBJ(font.strikeOut), ANN_PROP_FONT_STRIKETHROUGH, ANN_NOTIFY_VALUE_FLAG, kU32},
    {OBJ(font.underline), ANN_PROP_FONT_UNDERLINE, ANN_NOTIFY_VALUE_FLAG, kU32},
    {OBJ(lineWidth), ANN_PROP_LINE_WIDTH, ANN_NOTIFY_VALUE_DOUBLE, kF64},
    {OBJ(lineStyle), ANN_PROP_LINE_STYLE, ANN_NOTIFY_VALUE_ENUM, kU32},
    {OBJ(fillPattern), ANN_PROP_FILL_PATTERN, ANN_NOTIFY_VALUE_ENUM, kU32},
    {OBJ(fillMode), ANN_PROP_FILL_MODE, ANN_NOTIFY_VALUE_ENUM, kU32},
    {OBJ(polyFillMode), ANN_PROP_POLY_FILL_MODE, ANN_NOTIFY_VALUE_ENUM, kU32},
    {OBJ(font.fontSize), ANN_PROP_FONT_SIZE, ANN_NOTIFY_VALUE_DOUBLE, kF64},
    {OBJ(foreColor), ANN_PROP_FORE_COLOR, ANN_NOTIFY_VALUE_COLOR, kColor},
    {OBJ(backColor), ANN_PROP_BACK_COLOR, ANN_NOTIFY_VALUE_COLOR, kColor},
    {OBJ(transparentColor), ANN_PROP_TRANSPARENT_COLOR, ANN_NOTIFY_VALUE_COLOR, kColor},
    {OBJ(transparent), ANN_PROP_TRANSPARENT, ANN_NOTIFY_VALUE_FLAG, kU32},
    {OBJ(font.face), ANN_PROP_FONT_NAME, ANN_NOTIFY_VALUE_TEXT, kInlineText},
    {OBJ(text), ANN_PROP_TEXT, ANN_NOTIFY_VALUE_TEXT, kOwnedText},
    {OBJ(rop2), ANN_PROP_ROP2, ANN_NOTIFY_VALUE_ENUM, kU32},
    {OBJ(bitmap), ANN_PROP_BITMAP, ANN_NOTIFY_VALUE_BITMAP, kAlwaysNew},
    {OBJ(secondaryBitmap), ANN_PROP_SECONDARY_BITMAP, ANN_NOTIFY_VALUE_BITMAP, kAlwaysNew},
    {OBJ(metafile), ANN_PROP_METAFILE, ANN_NOTIFY_VALUE_DRAWING, kAlwaysNew},
    {OBJ(secondaryMetafile), ANN_PROP_SECONDARY_METAFILE, ANN_NOTIFY_VALUE_DRAWING, kAlwaysNew},
    {OBJ(textAlign), ANN_PROP_TEXT_ALIGN, ANN_NOTIFY_VALUE_ENUM, kU32},
    {OBJ(textRotate), ANN_PROP_TEXT_ROTATE, ANN_NOTIFY_VALUE_ENUM, kU32},
    {OBJ(pointerFixed), ANN_PROP_TEXT_FLAGS, ANN_NOTIFY_VALUE_FLAG, kU32},
    {OBJ(textExpandTokens), ANN_PROP_TEXT_FLAGS, ANN_NOTIFY_VALUE_FLAG, kU32},
    {OBJ(fixed), ANN_PROP_FIXED, ANN_NOTIFY_VALUE_FLAG, kU32},
    {AUTO(noteBackColor), ANN_PROP_AUTO_NOTE_BACK_COLOR, ANN_NOTIFY_VALUE_COLOR, kColor},
    {AUTO(hiliteBackColor), ANN_PROP_AUTO_HILITE_BACK_COLOR, ANN_NOTIFY_VALUE_COLOR, kColor},
    {AUTO(redactBackColor), ANN_PROP_AUTO_REDACT_BACK_COLOR, ANN_NOTIFY_VALUE_COLOR, kColor},
    {AUTO(encryptMetafile), ANN_PROP_AUTO_ENCRYPT_METAFILE, ANN_NOTIFY_VALUE_DRAWING, kAlwaysNew},
    {AUTO(decryptMetafile), ANN_PROP_AUTO_DECRYPT_METAFILE, ANN_NOTIFY_VALUE_DRAWING, kAlwaysNew},
    {AUTO(hotspotMetafile), ANN_PROP_AUTO_HOTSPOT_METAFILE, ANN_NOTIFY_VALUE_DRAWING, kAlwaysNew},
    {OBJ(nameForeColor), ANN_PROP_NAME_FORE_COLOR, ANN_NOTIFY_VALUE_COLOR, kColor},
    {OBJ(nameBackColor), ANN_PROP_NAME_BACK_COLOR, ANN_NOTIFY_VALUE_COLOR, kColor},
    {OBJ(showName), ANN_PROP_SHOW_NAME, ANN_NOTIFY_VALUE_FLAG, kU32},
    {OBJ(nameOffset), ANN_PROP_NAME_OFFSET, ANN_NOTIFY_VALUE_POINT, kPoint},
    {OBJ(nameAutoAdjust), ANN_PROP_NAME_RESTRICT, ANN_NOTIFY_VALUE_FLAG, kU32},
    {OBJ(nameBackTransparent), ANN_PROP_NAME_TRANSPARENT, ANN_NOTIFY_VALUE_FLAG, kU32},
    {OBJ(nameText), ANN_PROP_NAME, ANN_NOTIFY_VALUE_TEXT, kOwnedText},
    {OBJ(nameFont.face), ANN_PROP_NAME_FONT_NAME, ANN_NOTIFY_VALUE_TEXT, kInlineText},
    {OBJ(nameFont.bold), ANN_PROP_NAME_FONT_BOLD, ANN_NOTIFY_VALUE_FLAG, kU32},
    {OBJ(nameFont.italic), ANN_PROP_NAME_FONT_ITALIC, ANN_NOTIFY_VALUE_FLAG, kU32},
    {OBJ(nameFont.strikeOut), ANN_PROP_NAME_FONT_STRIKETHROUGH, ANN_NOTIFY_VALUE_FLAG, kU32},
    {OBJ(nameFont.underline), ANN_PROP_NAME_FONT_UNDERLINE, ANN_NOTIFY_VALUE_FLAG, kU32},
    {OBJ(nameFont.fontSize), ANN_PROP_NAME_FONT_SIZE, ANN_NOTIFY_VALUE_DOUBLE, kF64},
    {OBJ(pointUseBitmap), ANN_PROP_POINT_USE_BITMAP, ANN_NOTIFY_VALUE_FLAG, kU32},
    {OBJ(pointRadius), ANN_PROP_POINT_RADIUS, ANN_NOTIFY_VALUE_NUMBER, kU32},
    {OBJ(pointBorderColor), ANN_PROP_POINT_BORDER_COLOR, ANN_NOTIFY_VALUE_COLOR, kColor},
    {OBJ(pointFillColor), ANN_PROP_POINT_FILL_COLOR, ANN_NOTIFY_VALUE_COLOR, kColor},
    {OBJ(pointTransparentFill), ANN_PROP_POINT_TRANSPARENT_FILL, ANN_NOTIFY_VALUE_COLOR, kColor},
    {OBJ(pointFixedSize), ANN_PROP_POINT_FIXED_SIZE, ANN_NOTIFY_VALUE_FLAG, kU32},
    {OBJ(showNodes), ANN_PROP_SHOW_NODES, ANN_NOTIFY_VALUE_FLAG, kU32},
    {OBJ(nodeGap), ANN_PROP_NODE_GAP, ANN_NOTIFY_VALUE_ENUM, kU32},
    {OBJ(gaugeLength), ANN_PROP_GAUGE_LENGTH, ANN_NOTIFY_VALUE_DOUBLE, kF64},
    {OBJ(ticMarkLength), ANN_PROP_TIC_MARK_LENGTH, ANN_NOTIFY_VALUE_DOUBLE, kF64},
    {OBJ(bitmapDpiX), ANN_PROP_BITMAP_DPI_X, ANN_NOTIFY_VALUE_DOUBLE, kF64},
    {OBJ(bitmapDpiY), ANN_PROP_BITMAP_DPI_Y, ANN_NOTIFY_VALUE_DOUBLE, kF64},
    {OBJ(showFlags), ANN_PROP_SHOW_FLAGS, ANN_NOTIFY_VALUE_ENUM, kU32},
    {OBJ(encryptor), ANN_PROP_ENCRYPTOR, ANN_NOTIFY_VALUE_FLAG, kU32},
    {OBJ(encryptKey), ANN_PROP_ENCRYPT_KEY, ANN_NOTIFY_VALUE_ENUM, kU32},
    {OBJ(neverEncrypted), ANN_PROP_NEVER_ENCRYPTED, ANN_NOTIFY_VALUE_FLAG, kU32},
    {OBJ(encryptBitmap), ANN_PROP_ENCRYPT_BITMAP, ANN_NOTIFY_VALUE_BITMAP, kAlwaysNew},
    {OBJ(saveEncryptorKey), ANN_PROP_SAVE_ENCRYPTOR_KEY, ANN_NOTIFY_VALUE_FLAG, kU32},
    {OBJ(saveDecryptorKey), ANN_PROP_SAVE_DECRYPTOR_KEY, ANN_NOTIFY_VALUE_FLAG, kU32},
};
#undef OBJ
#undef AUTO

// A linear search, so the first row for a field would win if one were listed twice. Null means
// that the field has no event.
const PropertyEntry* findProperty(AnnFieldId field) {
    for (const PropertyEntry& e : kProperties)
        if (e.field == field) return &e;
    return nullptr;
}

// Null is treated as the empty string, so going from no text to "" is no change. Case matters.
bool sameText(const wchar_t* a, const wchar_t* b) {
    if (!a) a = L"";
    if (!b) b = L"";
    return std::wcscmp(a, b) == 0;
}

// Phase 0: does the new value leave the field as it is?
bool isUnchanged(AnnObject* obj, const PropertyEntry& e, uintptr_t value) {
    // Without an address there is nothing to compare, so the value counts as changed and the event
    // goes out.
    void* cur = annFieldAddress(obj, e.field);
    if (!cur) return false;
    switch (e.storage) {
    case kU32: return *static_cast<uint32_t*>(cur) == uint32_t(value);
    // The top byte is masked off: 0x020000FF and 0x000000FF are the same colour here.
    case kColor: return (*static_cast<uint32_t*>(cur) & 0xFFFFFF) == (uint32_t(value) & 0xFFFFFF);
    case kF64: {
        const double* v = reinterpret_cast<const double*>(value);
        // Doubles arrive by address. A null address counts as a change, and the comparison is
        // exact, without a tolerance.
        return v && *v == *static_cast<double*>(cur);
    }
    // The field holds a pointer to its text, so it is dereferenced once; for inline text the field
    // address is already the first character.
    case kOwnedText: return sameText(*static_cast<wchar_t**>(cur), reinterpret_cast<const wchar_t*>(value));
    case kInlineText: return sameText(static_cast<wchar_t*>(cur), reinterpret_cast<const wchar_t*>(value));
    case kPoint: {
        const AnnPointD* v = reinterpret_cast<const AnnPointD*>(value);
        const AnnPointD* c = static_cast<AnnPointD*>(cur);
        // Both coordinates must match exactly, and a null point counts as a change.
        return v && v->x == c->x && v->y == c->y;
    }
    case kAlwaysNew: return false;
    }
    return false;
}

// The index counts 32-bit slots of the value area, not bytes.
void putU32(AnnNotifyRecord& r, int index, uint32_t v) {
    r.value.u32[index] = v;
}
// A double fills two slots, index and index + 1, so the next value goes at index + 2. It is copied
// bytewise because an odd index, as used for point drags, need not be aligned for a double.
void putF64(AnnNotifyRecord& r, int index, double v) {
    std::memcpy(&r.value.u32[index], &v, sizeof v);
}
void putPtr(AnnNotifyRecord& r, int index, const void* p) {
    r.value.u32[index] = uint32_t(uintptr_t(p));
}

// Builds the common head of a record. Zeroing it first means that value slots a caller does not
// fill read as 0. The busy bits are a snapshot taken now, so a command has to set its own bit
// before calling this.
AnnNotifyRecord newRecord(AnnObject* obj, AnnObject* automation, uint32_t id, uint32_t kind, int phase) {
    AnnNotifyRecord r;
    std::memset(&r, 0, sizeof r);
    r.size = sizeof r;
    r.object = annObjectHandle(obj);
    r.id = id;
    // Preset to the allowing answer, so a host that ignores the message vetoes nothing.
    r.result = 1;
    r.valueKind = kind;
    r.phase = uint32_t(phase);
    r.commandsBusy = automation->autoData ? automation->autoData->commandsBusy : 0;
    return r;
}

// Sends the record; 1 when the host left the result at 1, else 2.
int sendRecord(HWND window, AnnNotifyRecord& r) {
    // SendMessageW returns only after the window has handled the message, so the record can live
    // on the caller's stack and its result can be read right afterwards.
    SendMessageW(window, ANN_MSG_NOTIFY, ANN_NOTIFY_EVENT, LPARAM(&r));
    return r.result == 1 ? ANN_NOTIFY_SENT : ANN_NOTIFY_VETOED;
}

// The automation of an object whose events are on, or null.
AnnObject* enabledAutomation(AnnObject* obj) {
    // Besides having an automation, the object needs automation data with events switched on.
    // Callers can therefore use autoData of the result without testing it again.
    AnnObject* a = annGetAutomation(obj);
    return a && a->autoData && a->autoData->eventsEnabled ? a : nullptr;
}

// A pending select rectangle of a root container ends when its view changes.
void endSelectRectOnViewChange(AnnObject* obj, AnnObject* automation, AnnFieldId field, uintptr_t value) {
    // Only a container without a parent qualifies; view changes on nested containers or other
    // objects leave the select rectangle alone.
    if (obj->type != ANN_TYPE_CONTAINER || obj->parent || !automation->autoData) return;
    AnnAutomationData* a = automation->autoData;
    // Both must hold: the select tool is active and this container is in the middle of a select
    // rectangle.
    if (a->tool != ANN_TOOL_SELECT || obj->defineMode != ANN_MODE_SELECT_RECT) return;
    const double* v = reinterpret_cast<const double*>(value);
    if (!v) return;
    // Builds the view as it will be with the new value in place. The order scalarX, scalarY,
    // offsetX, offsetY has to match viewSnapshot.
    double view[4] = {obj->scalarX, obj->scalarY, obj->offsetX, obj->offsetY};
    // The last branch takes whatever is left as offsetY, which holds because the caller has
    // already checked isViewField.
    if (field == ANN_FIELD_OF(scalarX)) view[0] = *v;
    else if (field == ANN_FIELD_OF(scalarY)) view[1] = *v;
    else if (field == ANN_FIELD_OF(offsetX)) view[2] = *v;
    else view[3] = *v;
    bool differs = false;
    // With a snapshot of {1, 1, 0, 0}, setting scalarX to 2 gives {2, 1, 0, 0} and ends the
    // rectangle; setting it to 1 again changes nothing.
    for (int i = 0; i < 4; ++i) differs = differs || view[i] != obj->cont->viewSnapshot[i];
    if (!differs) return;
    annServices().defineEnd(automation, obj);
}

// These four fields are handled apart from the property table and produce no event record.
bool isViewField(AnnFieldId field) {
    return field == ANN_FIELD_OF(scalarX) || field == ANN_FIELD_OF(scalarY) || field == ANN_FIELD_OF(offsetX) ||
           field == ANN_FIELD_OF(offsetY);
}

// Sends a record that was built for an always-sent event.
int sendEvent(AnnObject* obj, AnnNotifyRecord& r) {
    // The window is looked up only now, after the record is built; without one the record is
    // dropped and the caller learns that nothing was sent.
    HWND window = annEventWindow(obj);
    if (!window) return ANN_NOTIFY_NOT_SENT;
    return sendRecord(window, r);
}
}  // namespace

// Returns the host's answer, or 0 without a window, so 0 does not prove that the message was
// delivered.
LRESULT annSendNotify(HWND window, uint32_t code, LPARAM lParam) {
    if (!window) return 0;
    return SendMessageW(window, ANN_MSG_NOTIFY, WPARAM(code), lParam);
}

// Uses the object's own window directly. Unlike annEventWindow it does not go from an automation
// to its container.
LRESULT annNotifyObject(AnnObject* obj, uint32_t code) {
    if (!obj || !obj->window) return 0;
    return annSendNotify(obj->window, code, LPARAM(annObjectHandle(obj)));
}

// An automation is answered with the window of the container it is attached to, other objects with
// their own. The result can be null in either case, so callers must test it.
HWND annEventWindow(AnnObject* obj) {
    if (!obj) return nullptr;
    if (obj->type == ANN_TYPE_AUTOMATION) {
        AnnObject* container = nullptr;
        // An automation without data, or whose container handle no longer locks, has nowhere to
        // send events.
        if (!obj->autoData || annLockObject(obj->autoData->container, &container) != ANN_SUCCESS) return nullptr;
        return container->window;
    }
    return obj->window;
}

bool annEventsEnabled(AnnObject* obj) {
    return enabledAutomation(obj) != nullptr;
}

// Returns whether the change may go ahead as far as the host is concerned: not sent, sent and
// allowed, or vetoed. The tests run from events enabled to known field, real change and window,
// and the record is built only when all pass.
int annNotifyFieldChange(AnnObject* obj, AnnFieldId field, uintptr_t value, int phase, int send) {
    AnnObject* automation = enabledAutomation(obj);
    if (!automation) return ANN_NOTIFY_NOT_SENT;
    // View fields count as sent although no record goes out. Their only effect is to end a pending
    // select rectangle, and they ignore phase and send.
    if (isViewField(field)) {
        endSelectRectOnViewChange(obj, automation, field, value);
        return ANN_NOTIFY_SENT;
    }
    const PropertyEntry* e = findProperty(field);
    if (!e) return ANN_NOTIFY_NOT_SENT;
    // Only the before phase compares. Afterwards the field may already hold the new value, and the
    // comparison would then suppress the closing event.
    if (phase == ANN_NOTIFY_PHASE_BEFORE && isUnchanged(obj, *e, value)) return ANN_NOTIFY_NOT_SENT;
    HWND window = annEventWindow(obj);
    if (!window) return ANN_NOTIFY_NOT_SENT;
    // With send 0 this is a dry run: the answer says that an event would go out, but the host sees
    // nothing.
    if (!send) return ANN_NOTIFY_SENT;

    AnnNotifyRecord r = newRecord(obj, automation, e->id, e->valueKind, phase);
    switch (e->valueKind) {
    case ANN_NOTIFY_VALUE_DOUBLE:
        // The value argument is an address here; a null one leaves the slots at 0 and the event is
        // still sent.
        if (const double* v = reinterpret_cast<const double*>(value)) putF64(r, 0, *v);
        break;
    case ANN_NOTIFY_VALUE_POINT:
        if (const AnnPointD* p = reinterpret_cast<const AnnPointD*>(value)) {
            // x takes slots 0 and 1, y slots 2 and 3.
            putF64(r, 0, p->x);
            putF64(r, 2, p->y);
        }
        break;
    default:  // u32 values, colours, and text, bitmap and drawing pointers
        putU32(r, 0, uint32_t(value));
        break;
    }
    return sendRecord(window, r);
}

// Ids without a busy bit give 0, which makes setting and clearing the bit harmless no-ops for
// them.
uint32_t annCommandBusyBit(uint32_t id) {
    switch (id) {
    case ANN_EVENT_UNDO: return ANN_BUSY_UNDO;
    case ANN_EVENT_CUT: return ANN_BUSY_CUT;
    case ANN_EVENT_PASTE: return ANN_BUSY_PASTE;
    case ANN_EVENT_SELECT_ALL: return ANN_BUSY_SELECT_ALL;
    case ANN_EVENT_LOCK_DIALOG: return ANN_BUSY_LOCK_DIALOG;
    case ANN_EVENT_UNLOCK_DIALOG: return ANN_BUSY_UNLOCK_DIALOG;
    case ANN_EVENT_MOVE_SELECTED: return ANN_BUSY_MOVE_SELECTED;
    case ANN_EVENT_RESIZE_SELECTED: return ANN_BUSY_RESIZE_SELECTED;
    case ANN_EVENT_ROTATE_SELECTED: return ANN_BUSY_ROTATE_SELECTED;
    case ANN_EVENT_SET_PROPERTIES: return ANN_BUSY_SET_PROPERTIES;
    default: return 0;
    }
}

// Goes through annGetAutomation rather than enabledAutomation, so a bit can still be cleared after
// events have been switched off.
void annClearCommandBusy(AnnObject* obj, uint32_t id) {
    AnnObject* automation = annGetAutomation(obj);
    if (automation && automation->autoData) automation->autoData->commandsBusy &= ~annCommandBusyBit(id);
}

// Wraps a command in a before and an after event and tracks it in commandsBusy meanwhile. Unlike a
// field change there is no comparison with a current state, so every call with events on and a
// window is sent.
int annNotifyCommand(AnnObject* obj, uint32_t id, uintptr_t value, int phase) {
    AnnObject* automation = enabledAutomation(obj);
    if (!automation) return ANN_NOTIFY_NOT_SENT;
    AnnAutomationData* a = automation->autoData;
    const uint32_t bit = annCommandBusyBit(id);
    // Commands carry no value unless listed below; for those without one the value argument is
    // ignored.
    uint32_t kind = ANN_NOTIFY_VALUE_NONE;
    if (id == ANN_EVENT_LOCK || id == ANN_EVENT_UNLOCK) kind = ANN_NOTIFY_VALUE_TEXT;
    else if (id == ANN_EVENT_INSERT) kind = ANN_NOTIFY_VALUE_OBJECT;
    else if (id == ANN_PROP_AUTO_NOTE_BACK_COLOR) kind = ANN_NOTIFY_VALUE_COLOR;

    // Set before the record is built, so the snapshot in the record already shows this command as
    // busy. Code that runs while the host handles the message sees the bit too.
    if (phase == ANN_NOTIFY_PHASE_BEFORE) a->commandsBusy |= bit;
    int rc = ANN_NOTIFY_NOT_SENT;
    // Without a window rc stays at not sent, and the bit set above is taken back at the end.
    if (HWND window = annEventWindow(obj)) {
        AnnNotifyRecord r = newRecord(obj, automation, id, kind, phase);
        if (kind != ANN_NOTIFY_VALUE_NONE) putU32(r, 0, uint32_t(value));
        rc = sendRecord(window, r);
    }
    // The bit stays set from an allowed phase 0 until phase 1 has been sent.
    if (phase != ANN_NOTIFY_PHASE_BEFORE || rc != ANN_NOTIFY_SENT) a->commandsBusy &= ~bit;
    return rc;
}

// Only the flag itself decides whether there is a change; adjust is carried along for the host.
int annNotifyFixedChange(AnnObject* obj, uint32_t fixed, uint32_t adjust, int phase) {
    AnnObject* automation = enabledAutomation(obj);
    if (!automation) return ANN_NOTIFY_NOT_SENT;
    if (phase == ANN_NOTIFY_PHASE_BEFORE && fixed == obj->fixed) return ANN_NOTIFY_NOT_SENT;
    AnnNotifyRecord r = newRecord(obj, automation, ANN_PROP_FIXED, ANN_NOTIFY_VALUE_FIXED, phase);
    // Slot 0 is 0 here, whereas the other multi-value records put a byte count there.
    putU32(r, 0, 0);
    putU32(r, 1, fixed);
    putU32(r, 2, adjust);
    return sendEvent(obj, r);
}

// The before event is skipped only if type, message, parameter and text all match. For the text,
// null and "" are equal.
int annNotifyHyperlinkChange(AnnObject* obj, uint32_t message, uint32_t param, const wchar_t* text, uint32_t kind,
                             int phase) {
    AnnObject* automation = enabledAutomation(obj);
    if (!automation) return ANN_NOTIFY_NOT_SENT;
    if (phase == ANN_NOTIFY_PHASE_BEFORE && kind == obj->hyperlinkType && message == obj->hyperlinkMsg &&
        param == obj->hyperlinkParam && sameText(text, obj->hyperlinkText))
        return ANN_NOTIFY_NOT_SENT;
    AnnNotifyRecord r = newRecord(obj, automation, ANN_PROP_HYPERLINK, ANN_NOTIFY_VALUE_HYPERLINK, phase);
    // 20 is the length of the five 32-bit slots filled here, 0 to 4, including this one. Adding a
    // slot means raising it.
    putU32(r, 0, 20);
    putU32(r, 1, message);
    putU32(r, 2, param);
    putPtr(r, 3, text);
    putU32(r, 4, kind);
    return sendEvent(obj, r);
}

// Unit and precision are compared first; the abbreviation is looked at only when both are
// unchanged.
int annNotifyUnitChange(AnnObject* obj, uint32_t unit, const wchar_t* abbrev, uint32_t precision, int phase) {
    AnnObject* automation = enabledAutomation(obj);
    if (!automation) return ANN_NOTIFY_NOT_SENT;
    if (phase == ANN_NOTIFY_PHASE_BEFORE && unit == obj->unit && precision == obj->precision) {
        // Here a null abbreviation equals only a null one.
        const wchar_t* cur = obj->unitAbbrev;
        if ((!abbrev && !cur) || (abbrev && cur && std::wcscmp(abbrev, cur) == 0)) return ANN_NOTIFY_NOT_SENT;
    }
    AnnNotifyRecord r = newRecord(obj, automation, ANN_PROP_UNIT, ANN_NOTIFY_VALUE_UNIT, phase);
    // Four slots of 4 bytes, this one included, make 16.
    putU32(r, 0, 16);
    putU32(r, 1, unit);
    putPtr(r, 2, abbrev);
    putU32(r, 3, precision);
    return sendEvent(obj, r);
}

// Angle kind, unit, precision and radius decide whether there is a change; the abbreviation is
// only passed on in the record.
int annNotifyProtractorChange(AnnObject* obj, uint32_t acute, uint32_t unit, uint32_t precision, const wchar_t* abbrev,
                              int phase, double radius) {
    AnnObject* automation = enabledAutomation(obj);
    if (!automation) return ANN_NOTIFY_NOT_SENT;
    if (phase == ANN_NOTIFY_PHASE_BEFORE && acute == obj->protractorAcute && unit == obj->protractorUnit &&
        precision == obj->protractorPrecision && radius == obj->protractorRadius)
        return ANN_NOTIFY_NOT_SENT;
    AnnNotifyRecord r = newRecord(obj, automation, ANN_PROP_PROTRACTOR, ANN_NOTIFY_VALUE_PROTRACTOR, phase);
    // Seven slots make 28 bytes, the radius counting as two of them.
    putU32(r, 0, 28);
    putU32(r, 1, acute);
    putU32(r, 2, unit);
    putU32(r, 3, precision);
    // The radius covers slots 4 and 5, which is why the abbreviation follows in slot 6.
    putF64(r, 4, radius);
    putPtr(r, 6, abbrev);
    return sendEvent(obj, r);
}

// Reports one step of a handle or point drag. No comparison is made, so each call is sent in both
// phases as long as events are on and a window exists.
int annNotifyHandleEvent(AnnObject* obj, uint32_t id, int32_t x, int32_t y, const AnnPointD* point,
                         int32_t pointIndex, uint32_t stage, int phase) {
    AnnObject* automation = enabledAutomation(obj);
    if (!automation) return ANN_NOTIFY_NOT_SENT;
    const bool pointDrag = id == ANN_EVENT_POINT_MOVE;
    AnnNotifyRecord r = newRecord(obj, automation, id, pointDrag ? ANN_NOTIFY_VALUE_POINT_DRAG : ANN_NOTIFY_VALUE_DRAG,
                                  phase);
    // A plain drag fills slots 0 to 3, which is 16 bytes. A point drag goes on to slot 8, nine
    // slots or 36 bytes.
    putU32(r, 0, pointDrag ? 36 : 16);
    putU32(r, 1, stage);
    putU32(r, 2, uint32_t(x));
    putU32(r, 3, uint32_t(y));
    if (pointDrag) {
        // A negative index keeps its bit pattern: -1 is stored as 0xFFFFFFFF, and the reader has
        // to cast it back to signed.
        putU32(r, 4, uint32_t(pointIndex));
        // Without a point the coordinates in slots 5 to 8 stay 0, but the byte count is still 36.
        if (point) {
            putF64(r, 5, point->x);
            putF64(r, 7, point->y);
        }
    }
    return sendEvent(obj, r);
}

// The matrix goes in by pointer, not by value, so the receiver may use it only while the message
// is being handled.
int annNotifyTransformEvent(AnnObject* obj, uint32_t id, const AnnMatrix* matrix, uint32_t stage, int phase,
                            const void* value8) {
    AnnObject* automation = enabledAutomation(obj);
    if (!automation) return ANN_NOTIFY_NOT_SENT;
    AnnNotifyRecord r = newRecord(obj, automation, id, ANN_NOTIFY_VALUE_MATRIX_DRAG, phase);
    putU32(r, 0, 20);
    putU32(r, 1, stage);
    putPtr(r, 2, matrix);
    // Eight raw bytes go into slots 3 and 4, and their meaning depends on the event id. With a
    // null pointer both slots stay 0.
    if (value8) std::memcpy(&r.value.u32[3], value8, 8);
    return sendEvent(obj, r);
}

// Does not ask whether events are enabled: an automation with data is enough for this notice to be
// sent.
void annNotifyChanged(AnnObject* obj) {
    AnnObject* automation = annGetAutomation(obj);
    if (!automation || !automation->autoData) return;
    // The window belongs to the object, while the handle passed is that of the automation's
    // container. A null window is dealt with in annSendNotify.
    annSendNotify(annEventWindow(obj), ANN_NOTIFY_CHANGES_DONE, LPARAM(automation->autoData->container));
}
