// Keys in the automation's window: undo, the clipboard and delete shortcuts,
// Esc while something is drawn or dragged, and Shift, whose constraint
// applies at once.
#include "automation/commands.h"
#include "automation/handlers.h"
#include "automation/subclass.h"
#include "automation/undo.h"
#include "core/library.h"
#include "zwann.h"

namespace {
constexpr UINT kRepeatBit = 0x4000;  // bit 30 of lParam: the key was already down

bool down(int key) { return (GetKeyState(key) & 0x8000) != 0; }
}  // namespace

void annAutoOnKeyDown(HWND window, UINT key, UINT repeat, UINT flags) {
    AnnObject* automation = annAutoFromWindow(window);
    if (!automation) return;
    AnnAutomationData* a = automation->autoData;
    const WNDPROC host = a->oldWndProc;
    const LPARAM lParam = MAKELPARAM(repeat, flags);
    // The host may have destroyed the window while it heard of the key's
    // command: the key then goes nowhere.
    auto passOn = [&] {
        if (host && IsWindow(window)) CallWindowProcW(host, window, WM_KEYDOWN, key, lParam);
    };
    AnnObject* container;
    if (annLockObject(a->container, &container) != ANN_SUCCESS || container->userMode != ANN_USERMODE_DESIGN) {
        passOn();
        return;
    }
    const bool shift = down(VK_SHIFT), ctrl = down(VK_CONTROL), alt = down(VK_MENU);
    POINT cursor{0, 0};
    if (GetCursorPos(&cursor)) ScreenToClient(window, &cursor);
    const bool ctrlOnly = ctrl && !shift && !alt, shiftOnly = shift && !ctrl && !alt;
    const bool none = !shift && !ctrl && !alt;
    switch (key) {
    case VK_BACK:
        if (alt && !shift && !ctrl) annAutoUndo(automation);
        break;
    case 'Z':
        if (ctrlOnly) annAutoUndo(automation);
        break;
    // The shortcuts work on the selection, as the menu's commands work on
    // the object the menu was opened for.
    case 'C':
        if (ctrlOnly) annAutoCopy(automation, 1);
        break;
    case 'V':
        if (ctrlOnly) annAutoPaste(window, automation);
        break;
    case 'X':
        if (ctrlOnly) annAutoCut(window, automation, 1);
        break;
    case VK_INSERT:
        if (ctrlOnly) annAutoCopy(automation, 1);
        else if (shiftOnly) annAutoPaste(window, automation);
        break;
    case VK_DELETE:
        if (shiftOnly) annAutoCut(window, automation, 1);
        else if (none) annAutoDelete(window, automation, 1);
        break;
    case VK_ESCAPE:
        if (a->autoFlags & ANN_AUTO_DEFINING) {
            a->holdFlag = 1;
            if (annGetOptions() & ANN_OPT_CANCEL_EMPTY) annAutoOnLButtonUp(window, cursor.x, cursor.y, MK_LBUTTON);
        }
        break;
    case VK_SHIFT:
        if (!(flags & kRepeatBit) && (a->autoFlags & ANN_AUTO_DEFINING))
            annAutoOnMouseMove(window, cursor.x, cursor.y, MK_LBUTTON | MK_SHIFT);
        break;
    default:
        break;
    }
    passOn();
}
