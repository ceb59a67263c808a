// The automation object's settings exports: tool, binding to its container,
// resolution, the switches of its flag word, options, dialog font, default
// back colours, feedback pen and cursor clipping.
#include "automation/settings.h"

#include "automation/gesture.h"
#include "automation/subclass.h"

#include "core/dialog_font.h"
#include "core/fields.h"
#include "core/host_flags.h"
#include "core/library.h"
#include "zwann/automation.h"

namespace {
// Tool numbers form two separate ranges, the built-in ones from 0 up and the user's own; a number
// in the gap between them is refused.
bool isTool(uint32_t tool) {
    return tool <= ANN_TOOL_STAMP_LAST || (tool >= ANN_TOOL_USER_FIRST && tool <= ANN_TOOL_USER_LAST);
}

// The value's meaning depends on the kind: the number itself, a handle, or the address of a
// double.
int setAuto(AnnObject* a, AnnFieldId field, uintptr_t value, int kind, uint32_t flags) {
    return annSetField(a, ANN_TYPES_AUTOMATION, field, value, kind, flags, 0, ANN_MENU_NONE, nullptr, 0);
}

// A negative resolution is refused and one from 0 up to but not including 1 becomes 150: -1 fails,
// 0 and 0.5 both store 150, and 1 stays 1.
int setDpi(HANDLE h, AnnFieldId field, double dpi, uint32_t flags) {
    if (dpi < 0) return ANN_ERR_INVALID_PARAMETER;
    if (dpi < 1.0) dpi = 150.0;
    AnnObject* a;
    if (annLockObject(h, &a) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    // The double is passed by address, and that address is the local copy, which ends with this
    // call.
    return setAuto(a, field, uintptr_t(&dpi), ANN_FIELD_DOUBLE, annHostFlags(flags));
}

// The member pointer lets one body serve both axes. The lock's own error code goes back to the
// caller, whereas the flag functions below turn each failure into an invalid parameter.
int getDpi(HANDLE h, double AnnAutomationData::*member, double* out) {
    AnnObject* a;
    if (!out) return ANN_ERR_INVALID_PARAMETER;
    if (const int rc = annLockAutomation(h, &a, ANN_ERR_NOT_SUPPORTED); rc != ANN_SUCCESS) return rc;
    *out = a->autoData->*member;
    return ANN_SUCCESS;
}

// The bit is written straight into the flag word and does not go through annSetField. The same
// word holds ANN_AUTO_DEFINING while a gesture runs, so the other bits must be left as they are.
int setFlag(HANDLE h, uint32_t flag, int32_t enable) {
    AnnObject* a;
    if (annLockAutomation(h, &a) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    if (enable)
        a->autoData->autoFlags |= flag;
    else
        a->autoData->autoFlags &= ~flag;
    return ANN_SUCCESS;
}

// The answer is brought down to 0 or 1, whatever the bit's place in the word, and out is left
// untouched on failure.
int getFlag(HANDLE h, uint32_t flag, uint32_t* out) {
    AnnObject* a;
    if (!out || annLockAutomation(h, &a) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    *out = (a->autoData->autoFlags & flag) ? 1 : 0;
    return ANN_SUCCESS;
}

// The field that holds the default back colour of an object type.
AnnFieldId backColorField(uint32_t type) {
    // Notes and pushpins share one colour, so setting either changes both. A type not listed here
    // falls to the automation's own backColor field.
    switch (type) {
    case ANN_TYPE_HILITE: return ANN_AUTO_FIELD_OF(hiliteBackColor);
    case ANN_TYPE_NOTE:
    case ANN_TYPE_PUSHPIN: return ANN_AUTO_FIELD_OF(noteBackColor);
    case ANN_TYPE_REDACT: return ANN_AUTO_FIELD_OF(redactBackColor);
    default: return ANN_FIELD_OF(backColor);
    }
}
}  // namespace

// Takes a bare pointer that may belong to another kind of object, so the type and the automation
// data are checked here.
int annSetAutoBackColor(AnnObject* automation, uint32_t type, COLORREF color) {
    if (!automation || automation->type != ANN_TYPE_AUTOMATION || !automation->autoData)
        return ANN_ERR_INVALID_PARAMETER;
    return setAuto(automation, backColorField(type), color, ANN_FIELD_VALUE, 0);
}

// The caller must pass an automation that has its data, as this is not checked. An automation
// whose activeState is 1 cannot change its container and has to be deactivated first.
int annSetAutoContainer(AnnObject* a, HANDLE container) {
    if (a->activeState == 1) return ANN_ERR_INVALID_PARAMETER;
    const HGLOBAL self = annObjectHandle(a);
    // The old handle is kept before annSetField overwrites it, since the link back from the old
    // tree is cut only once the new value is in.
    const HGLOBAL old = a->autoData->container;
    int rc = setAuto(a, ANN_AUTO_FIELD_OF(container), uintptr_t(container), ANN_FIELD_HANDLE, 0);
    if (rc != ANN_SUCCESS) return rc;
    // The tree bound before no longer asks this automation about its events
    // and menus, and keeps no reference that would dangle once it is freed.
    AnnObject* before;
    // The old container's link is cleared only if it still names this automation. If a second
    // automation has been bound to the same container since, its link stays.
    if (old && old != container && annLockObject(old, &before) == ANN_SUCCESS && before->automation == self)
        before->automation = nullptr;
    AnnObject* target;
    // When the handle does not lock there is no tree to point back to this automation, and the
    // change of the field alone counts as success.
    if (annLockObject(container, &target) != ANN_SUCCESS) return ANN_SUCCESS;
    return annSetField(target, ANN_TYPES_ALL, ANN_FIELD_OF(automation), uintptr_t(self), ANN_FIELD_HANDLE, 0, 0,
                       ANN_MENU_NONE, nullptr, 0);
}

// The order matters: the gesture is aborted while the container is still bound, then the window is
// given back, and only then is the link to the container cut.
void annAutoUnbind(AnnObject* automation) {
    annGestureAbort(nullptr, automation);
    // Given back its window as the host's deactivation would; under another
    // subclass the window keeps reaching the host through ours.
    if (automation->activeState && annAutoAttachWindow(automation, 0) != ANN_SUCCESS)
        annAutoReleaseWindow(automation);
    // The host may have destroyed it when it heard of the deactivation.
    if (annIsLiveObject(automation)) {
        // annSetAutoContainer refuses an automation whose activeState is 1, so the state must be
        // cleared first or the container would stay bound.
        automation->activeState = 0;
        annSetAutoContainer(automation, nullptr);
    }
}

extern "C" {
// The tool number is checked before the handle, so a bad number is reported as an invalid
// parameter whatever the handle is.
int ZWANN_API Z_AnnSetTool(HANDLE h, uint32_t tool) {
    if (!isTool(tool)) return ANN_ERR_INVALID_PARAMETER;
    AnnObject* a;
    if (const int rc = annLockAutomation(h, &a, ANN_ERR_NOT_SUPPORTED); rc != ANN_SUCCESS) return rc;
    return setAuto(a, ANN_AUTO_FIELD_OF(tool), tool, ANN_FIELD_ENUM, 0);
}

int ZWANN_API Z_AnnGetTool(HANDLE h, uint32_t* tool) {
    AnnObject* a;
    if (!tool) return ANN_ERR_INVALID_PARAMETER;
    if (const int rc = annLockAutomation(h, &a, ANN_ERR_NOT_SUPPORTED); rc != ANN_SUCCESS) return rc;
    *tool = a->autoData->tool;
    return ANN_SUCCESS;
}

// Each lock failure comes back as an invalid parameter here, while the matching getter passes on
// the lock's own code.
int ZWANN_API Z_AnnSetAutoContainer(HANDLE h, HANDLE container) {
    AnnObject* a;
    if (annLockAutomation(h, &a) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    return annSetAutoContainer(a, container);
}

int ZWANN_API Z_AnnGetAutoContainer(HANDLE h, HANDLE* container) {
    AnnObject* a;
    if (!container) return ANN_ERR_INVALID_PARAMETER;
    if (const int rc = annLockAutomation(h, &a, ANN_ERR_NOT_SUPPORTED); rc != ANN_SUCCESS) return rc;
    *container = a->autoData->container;
    return ANN_SUCCESS;
}

int ZWANN_API Z_AnnSetDpiX(HANDLE h, double dpi, uint32_t flags) {
    return setDpi(h, ANN_AUTO_FIELD_OF(dpiX), dpi, flags);
}
int ZWANN_API Z_AnnSetDpiY(HANDLE h, double dpi, uint32_t flags) {
    return setDpi(h, ANN_AUTO_FIELD_OF(dpiY), dpi, flags);
}
int ZWANN_API Z_AnnGetDpiX(HANDLE h, double* dpi) {
    return getDpi(h, &AnnAutomationData::dpiX, dpi);
}
int ZWANN_API Z_AnnGetDpiY(HANDLE h, double* dpi) {
    return getDpi(h, &AnnAutomationData::dpiY, dpi);
}

int ZWANN_API Z_AnnSetAutoUndoEnable(HANDLE h, int32_t enable) {
    return setFlag(h, ANN_AUTO_UNDO, enable);
}
int ZWANN_API Z_AnnGetAutoUndoEnable(HANDLE h, uint32_t* enable) {
    return getFlag(h, ANN_AUTO_UNDO, enable);
}
int ZWANN_API Z_AnnSetAutoMenuEnable(HANDLE h, int32_t enable) {
    return setFlag(h, ANN_AUTO_MENU, enable);
}
int ZWANN_API Z_AnnGetAutoMenuEnable(HANDLE h, uint32_t* enable) {
    return getFlag(h, ANN_AUTO_MENU, enable);
}
int ZWANN_API Z_AnnSetAutoDrawEnable(HANDLE h, int32_t enable) {
    return setFlag(h, ANN_AUTO_DRAW, enable);
}
int ZWANN_API Z_AnnGetAutoDrawEnable(HANDLE h, uint32_t* enable) {
    return getFlag(h, ANN_AUTO_DRAW, enable);
}

// The options replace the earlier ones and are not added to them: passing only ANN_AUTOOPT_TABBED
// also switches ANN_AUTO_ENTER_NEWLINE off. Bits with no counterpart here are ignored, and the
// rest of the flag word is kept.
int ZWANN_API Z_AnnSetAutoOptions(HANDLE h, uint32_t options) {
    AnnObject* a;
    if (annLockAutomation(h, &a) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    uint32_t& f = a->autoData->autoFlags;
    f &= ~uint32_t(ANN_AUTO_TABBED | ANN_AUTO_ENTER_NEWLINE);
    if (options & ANN_AUTOOPT_TABBED) f |= ANN_AUTO_TABBED;
    if (options & ANN_AUTOOPT_ENTER_NEWLINE) f |= ANN_AUTO_ENTER_NEWLINE;
    return ANN_SUCCESS;
}

int ZWANN_API Z_AnnGetAutoOptions(HANDLE h, uint32_t* options) {
    AnnObject* a;
    if (!options || annLockAutomation(h, &a) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    // The internal flags are translated back to the option bits one by one, so internal state such
    // as a running gesture does not show in the result.
    const uint32_t f = a->autoData->autoFlags;
    *options = ((f & ANN_AUTO_TABBED) ? ANN_AUTOOPT_TABBED : 0) | ((f & ANN_AUTO_ENTER_NEWLINE) ? ANN_AUTOOPT_ENTER_NEWLINE : 0);
    return ANN_SUCCESS;
}

// A size of 0 is refused before anything changes.
int ZWANN_API Z_AnnSetAutoDialogFontSize(HANDLE h, uint32_t size) {
    AnnObject* a;
    if (!size || annLockAutomation(h, &a) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    const uint32_t old = a->autoData->dialogFontSize;
    // annCreateAutoDialogFont is given only the object, so the new size has to be stored before
    // the call for the font to follow it.
    a->autoData->dialogFontSize = size;
    if (annCreateAutoDialogFont(a)) return ANN_SUCCESS;
    // No font of that size: the old size and a font of it come back.
    a->autoData->dialogFontSize = old;
    annCreateAutoDialogFont(a);
    return ANN_ERR_NO_MEMORY;
}

int ZWANN_API Z_AnnGetAutoDialogFontSize(HANDLE h, uint32_t* size) {
    AnnObject* a;
    if (!size || annLockAutomation(h, &a) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    *size = a->autoData->dialogFontSize;
    return ANN_SUCCESS;
}

// The type names the kind of object the colour is meant for, not the type of the handle, which
// must be an automation.
int ZWANN_API Z_AnnSetAutoBackColor(HANDLE h, uint32_t type, COLORREF color) {
    AnnObject* a;
    if (annLockAutomation(h, &a) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    return annSetAutoBackColor(a, type, color);
}

int ZWANN_API Z_AnnGetAutoBackColor(HANDLE h, uint32_t type, COLORREF* color) {
    AnnObject* a;
    // The field is found through the same choice as in the setter, so a colour set for a note is
    // also the one read for a pushpin.
    if (!color || annLockAutomation(h, &a) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    *color = *static_cast<const COLORREF*>(annFieldAddress(a, backColorField(type)));
    return ANN_SUCCESS;
}

// A null handle changes the common highlight colour, while an automation's handle changes only
// that automation's pen.
int ZWANN_API Z_AnnSetAutoHilightPen(HANDLE h, COLORREF color) {
    if (!h) {
        annSetHighlightColor(color);
        return ANN_SUCCESS;
    }
    AnnObject* o;
    if (annLockObject(h, &o) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    // Only an automation has a pen of its own; any other object is accepted
    // and keeps nothing.
    if (o->autoData) o->autoData->hilightPenColor = color;
    return ANN_SUCCESS;
}

// The value is stored as given, not brought down to 0 or 1. An object without automation data is
// accepted but keeps nothing.
int ZWANN_API Z_AnnSetAutoSnapCursor(HANDLE h, uint32_t snap) {
    AnnObject* o;
    if (annLockObject(h, &o) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    if (o->autoData) o->autoData->snapCursor = snap;
    return ANN_SUCCESS;
}

// An object without automation data reads as 1, even after the setter was called on it with 0 and
// reported success.
int ZWANN_API Z_AnnGetAutoSnapCursor(HANDLE h, uint32_t* snap) {
    AnnObject* o;
    if (!snap || annLockObject(h, &o) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    *snap = o->autoData ? o->autoData->snapCursor : 1;
    return ANN_SUCCESS;
}
}
