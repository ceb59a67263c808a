// The cursor of the attached window: what a click at the cursor would do.
#include "automation/auto_cursors.h"
#include "automation/handlers.h"
#include "automation/subclass.h"
#include "core/library.h"
#include "core/rotate_handles.h"
#include "render/hittest.h"
#include "zwann/types.h"

namespace {
// Tools 1 to 28 draw one type each.
constexpr uint32_t kToolLastType = ANN_TOOL_RICH_TEXT;

// The cursor position in the window's client pixels.
POINT cursorInClient(HWND window) {
    // WM_SETCURSOR carries no coordinates, so the position is asked from the system and converted
    // from screen to client pixels.
    POINT p{};
    GetCursorPos(&p);
    ScreenToClient(window, &p);
    return p;
}

// The objects that react to a click in run mode: audio, button, hotspot,
// video, pushpin and freehand hotspot, and anything with a hyperlink.
bool reactsInRunMode(const AnnObject* obj) {
    switch (obj->type) {
    case ANN_TYPE_AUDIO: case ANN_TYPE_BUTTON: case ANN_TYPE_HOTSPOT: case ANN_TYPE_VIDEO:
    case ANN_TYPE_PUSHPIN: case ANN_TYPE_FREEHANDHOTSPOT:
        return true;
    default:
        return obj->hyperlinkType != 0;
    }
}

// Maps a tool to a cursor index by offset: tool 1 gives ANN_CURSOR_TOOL_FIRST and tool 28 gives
// ANN_CURSOR_TOOL_FIRST + 27. The stamp tools share one cursor. A tool outside both ranges, or an
// automation without ANN_OPT_TOOL_CURSORS, gets the plain drawing cursor.
int toolCursor(uint32_t tool) {
    if (!(annGetOptions() & ANN_OPT_TOOL_CURSORS)) return ANN_CURSOR_DRAW;
    if (tool >= 1 && tool <= kToolLastType) return ANN_CURSOR_TOOL_FIRST + int(tool) - 1;
    if (tool >= ANN_TOOL_STAMP_FIRST && tool <= ANN_TOOL_STAMP_LAST) return ANN_CURSOR_STAMP_TOOL;
    return ANN_CURSOR_DRAW;
}

// An index outside the list, such as the -1 that annAutoSetCursor starts with, gives null, which
// ownCursor accepts.
const AnnHandle* listHandle(const AnnUserHandleList& list, int32_t index) {
    return list.handles && index >= 0 && index < list.count ? &list.handles[index] : nullptr;
}

// A handle's own cursor, or null.
HCURSOR ownCursor(const AnnHandle* h) { return h ? h->cursor : nullptr; }

// What the select tool shows over what the hit test found: a cursor of the
// handle itself, or an index into the automation's cursors.
struct Choice {
    // When this is set it wins and index is ignored; the 0 stored beside it is a filler.
    HCURSOR own;
    int index;
};

// Tests run from the general to the particular. The multi-selection codes skip the first two tests
// because their handles are kept in the container, whatever obj is. A handle's own cursor comes
// before the automation's cursors.
Choice selectToolChoice(AnnObject* container, AnnObject* obj, uint32_t code, const AnnHitTestInfo& info,
                        UINT mouseMessage) {
    const bool multi = code == ANN_HIT_MULTI_HANDLE || code == ANN_HIT_MULTI_ROTATE || code == ANN_HIT_MULTI_FRAME;
    const bool toolCursors = (annGetOptions() & ANN_OPT_TOOL_CURSORS) != 0;
    // Over the bare container, a left press shows the rectangle cursor because a drag from there
    // selects; other messages show the default.
    if (!multi && obj == container)
        return {nullptr, mouseMessage == WM_LBUTTONDOWN ? ANN_CURSOR_SELECT_RECT : ANN_CURSOR_DEFAULT};
    // An unselected object offers selection whatever part of it was hit, so the handle cases below
    // see a selected object.
    if (!multi && !obj->selected) return {nullptr, ANN_CURSOR_SELECT};
    switch (code) {
    case ANN_HIT_HANDLE: {
        const AnnHandle* h = info.handleIndex >= 0 && uint32_t(info.handleIndex) < obj->defaultHandleCount &&
                                     obj->defaultHandles
                                 ? &obj->defaultHandles[info.handleIndex]
                                 : nullptr;
        if (HCURSOR c = ownCursor(h)) return {c, 0};
        // A resize cursor of 0 means there is none for this handle, and the general handle cursor
        // below is used.
        if (toolCursors && (annIsRectBasedType(obj->type) || obj->type == ANN_TYPE_TEXTPOINTER))
            if (int resize = annGetResizeCursor(obj, uint32_t(info.handleIndex)); resize) return {nullptr, resize};
        return {nullptr, ANN_CURSOR_HANDLE};
    }
    case ANN_HIT_USER_HANDLE:
        if (HCURSOR c = ownCursor(listHandle(obj->userHandles, info.handleIndex))) return {c, 0};
        return {nullptr, ANN_CURSOR_HANDLE};
    case ANN_HIT_MULTI_HANDLE: {
        if (HCURSOR c = ownCursor(listHandle(container->cont->multiSelHandles, info.handleIndex))) return {c, 0};
        if (!toolCursors) return {nullptr, ANN_CURSOR_HANDLE};
        return {nullptr, annGetResizeCursor(container, uint32_t(info.handleIndex))};
    }
    case ANN_HIT_ROTATE_HANDLE:
    case ANN_HIT_MULTI_ROTATE: {
        const AnnUserHandleList& list =
            code == ANN_HIT_MULTI_ROTATE ? container->cont->multiSelRotateHandles : obj->rotateHandles;
        if (HCURSOR c = ownCursor(listHandle(list, info.handleIndex))) return {c, 0};
        // Grip and centre sit in the same list, so the id, not the index, tells them apart.
        return {nullptr, info.handleId == ANN_ROTATE_GRIP_ID ? ANN_CURSOR_ROTATE_GRIP : ANN_CURSOR_ROTATE_CENTER};
    }
    default:
        return {nullptr, ANN_CURSOR_MOVE};
    }
}
}  // namespace

// Returns 1 once a cursor is set; otherwise the message goes on with the same parameters and that
// result is returned.
LRESULT annAutoSetCursor(HWND window, WPARAM wParam, UINT hitTest, UINT mouseMessage) {
    const LPARAM lParam = MAKELPARAM(hitTest, mouseMessage);
    AnnObject* automation = annAutoFromWindow(window);
    // Without an automation there is no saved host procedure to call, so the system default
    // answers.
    if (!automation) return DefWindowProcW(window, WM_SETCURSOR, wParam, lParam);
    AnnAutomationData* a = automation->autoData;
    const WNDPROC host = a->oldWndProc;
    auto passOn = [&]() { return CallWindowProcW(host, window, WM_SETCURSOR, wParam, lParam); };
    AnnObject* container;
    if (annLockObject(a->container, &container) != ANN_SUCCESS || container->type != ANN_TYPE_CONTAINER)
        return passOn();
    if (hitTest != HTCLIENT || !(a->autoFlags & ANN_AUTO_DRAW) || !container->visible) return passOn();

    POINT p = cursorInClient(window);
    uint32_t code = ANN_HIT_NONE;
    HANDLE hit = nullptr;
    AnnObject* obj = nullptr;
    if (container->userMode == ANN_USERMODE_RUN) {
        annHitTest(container, &p, &code, &hit, nullptr);
        // The order matters: obj is valid for reactsInRunMode after the lock has succeeded.
        if (code == ANN_HIT_NONE || annLockObject(hit, &obj) != ANN_SUCCESS || !reactsInRunMode(obj)) return passOn();
        SetCursor(annAutoCursor(automation, ANN_CURSOR_RUN_ACTIVE));
        return 1;
    }
    if (a->contextMenu) return passOn();
    // The handle index starts at -1, so a hit that fills in no handle finds none in the lists.
    AnnHitTestInfo info{sizeof(AnnHitTestInfo), -1, 0, 0};
    annHitTest(container, &p, &code, &hit, &info);
    if (code == ANN_HIT_NONE || annLockObject(hit, &obj) != ANN_SUCCESS) return passOn();

    Choice choice{nullptr, ANN_CURSOR_DEFAULT};
    // With a drawing tool the hit object has no influence on the cursor; it is enough that
    // something was hit.
    if (a->tool != ANN_TOOL_SELECT)
        choice.index = toolCursor(a->tool);
    else
        choice = selectToolChoice(container, obj, code, info, mouseMessage);
    SetCursor(choice.own ? choice.own : annAutoCursor(automation, choice.index));
    return 1;
}
