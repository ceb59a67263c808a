// The mouse message of the design-mode handlers and the end of the gesture
// under way as a creation or as the select tool's operation.
#include "automation/mouse_event.h"

#include "automation/define.h"
#include "automation/gesture.h"
#include "automation/mouse_handlers.h"
#include "automation/subclass.h"
#include "core/library.h"

// Nothing is written to *m when the look-up fails, so a handler must return on false before it
// reads the event.
bool annMouseLookUp(HWND window, UINT message, int x, int y, UINT keys, AnnMouseEvent* m) {
    AnnObject* automation = annAutoFromWindow(window);
    if (!automation) return false;
    AnnObject* container;
    if (annLockObject(automation->autoData->container, &container) != ANN_SUCCESS) return false;
    *m = AnnMouseEvent{window, automation, automation->autoData, container, automation->autoData->oldWndProc,
                       message, AnnMousePoint{0, x, y, keys, 0}};
    return true;
}

// False means that annGestureAbort has already run, so the caller just returns and does no
// clean-up of its own.
bool AnnMouseEvent::lives(HANDLE object) const {
    if (annGestureLives(window, automation, container, object)) return true;
    annGestureAbort(window, automation);
    return false;
}

// Leaves currentObject alone, so the caller can still work on the object after the mouse is free.
void annMouseLetGo(AnnAutomationData* a) {
    ReleaseCapture();
    ClipCursor(nullptr);
    a->autoFlags &= ~uint32_t(ANN_AUTO_DEFINING);
}

bool annToolDrawsObject(uint32_t tool, const AnnObject* obj) {
    return obj && annToolObjectType(tool) == int(obj->type);
}

// A line half drawn when the tool becomes the rectangle no longer matches by type, but its mode is
// still ANN_MODE_CREATE, so it is finished as a drawing.
bool annEndsAsCreation(const AnnMouseEvent& m, uint32_t tool, const AnnObject* obj) {
    return tool != ANN_TOOL_SELECT && obj && obj != m.container &&
           (annToolDrawsObject(tool, obj) || obj->defineMode == ANN_MODE_CREATE);
}
