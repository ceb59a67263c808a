// The rich-text editor's window classes, registered by the library's
// start-up, which the windows' test programs do not run.
#pragma once
#include <windows.h>

#include "core/library.h"
#include "ui/rtf_editor.h"
#include "ui/window_procs.h"

inline void registerEditorClasses() {
    static bool done = false;
    if (done) return;
    done = true;
    const struct {
        const wchar_t* name;
        WNDPROC proc;
    } classes[] = {{L"ZWANN14RICHMENU", annRtfEditFrameWndProc}, {L"ZWANN14RICHPARENT", annRtfEditParentWndProc}};
    for (const auto& c : classes) {
        WNDCLASSW wc = {};
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = c.proc;
        wc.hInstance = annModuleInstance();
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
        wc.lpszClassName = c.name;
        RegisterClassW(&wc);
    }
}
