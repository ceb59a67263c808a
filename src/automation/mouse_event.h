// What the design-mode press, move, release and right-button handlers
// share: the message and the window's automation and root, the check after
// each notification, the mouse let go, and how the gesture under way ends.
#pragma once
#include <windows.h>

#include "core/object.h"
#include "zwann/values/window.h"

// One mouse message to the automation's window, with the point its
// constraints moved it to.
struct AnnMouseEvent {
    HWND window;
    AnnObject* automation;
    AnnAutomationData* a;
    AnnObject* container;
    WNDPROC host;
    UINT message;
    AnnMousePoint mp;

    void passOn() const {
        if (host) CallWindowProcW(host, window, message, mp.keys, MAKELPARAM(mp.x, mp.y));
    }
    POINT point() const { return POINT{mp.x, mp.y}; }
    // After the host heard something: true while the automation, its root
    // and the object (when given) live; otherwise the gesture is ended and
    // the caller touches nothing more.
    bool lives(HANDLE object = nullptr) const;
};

// The window's automation and the root it is bound to, for the message at
// the point; false when the window has no live automation or root.
bool annMouseLookUp(HWND window, UINT message, int x, int y, UINT keys, AnnMouseEvent* m);
// The mouse capture and the cursor clip let go; the automation defines nothing.
void annMouseLetGo(AnnAutomationData* a);
// The tool still draws the current object.
bool annToolDrawsObject(uint32_t tool, const AnnObject* obj);
// The gesture under way ends as a new drawing's creation: the tool is a
// drawing tool and its object a new one (still of the type the tool draws, or
// still being created after the tool was changed half-way). Anything else, a
// select rectangle on the container or a move of an object, ends as the
// select tool's operation: a changed tool never finishes it as a drawing.
bool annEndsAsCreation(const AnnMouseEvent& m, uint32_t tool, const AnnObject* obj);
// The select tool's end of an operation at the point (the release, or a move
// after the release was lost). The mode the current object was in.
int32_t annEndSelectOperation(AnnMouseEvent& m);
