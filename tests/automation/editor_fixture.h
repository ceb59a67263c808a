// A shown host window with an automation bound to a root container, the
// automation stored on the window as an attached one is, and a record of every
// ANN_MSG_NOTIFY the window gets. WM_COMMAND goes to the command handler as
// the automation's window procedure hands it on.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "automation/handlers.h"
#include "core/library.h"
#include "core/update.h"
#include "page_fixture.h"

namespace editorfix {

struct Note {
    WPARAM code;
    LPARAM lParam;
};

inline std::vector<Note>& notes() {
    static std::vector<Note> n;
    return n;
}

inline LRESULT CALLBACK hostProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == ANN_MSG_NOTIFY) {
        notes().push_back({wp, lp});
        return 0;
    }
    if (msg == WM_COMMAND) {
        annAutoOnCommand(w, LOWORD(wp), lp, HIWORD(wp));
        return 0;
    }
    return DefWindowProcW(w, msg, wp, lp);
}

inline void pump(DWORD ms = 0) {
    const DWORD end = GetTickCount() + ms;
    do {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        if (ms) Sleep(1);
    } while (ms && GetTickCount() < end);
}

// One shown window for every test: destroying a shown top-level window
// waits on the X server for seconds under Wine.
inline HWND sharedWindow() {
    static HWND w = [] {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = hostProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"ZwEditorHost";
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        RegisterClassW(&wc);
        HWND h = CreateWindowExW(0, wc.lpszClassName, L"", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 500, 400,
                                 nullptr, nullptr, wc.hInstance, nullptr);
        ShowWindow(h, SW_SHOWNORMAL);
        return h;
    }();
    return w;
}

class Editor {
public:
    Editor() {
        hwnd = sharedWindow();
        // Children (editors) of an earlier test are gone.
        while (HWND child = GetWindow(hwnd, GW_CHILD)) DestroyWindow(child);
        root = pagefix::page();
        root->visible = 1;
        automation = make(ANN_TYPE_AUTOMATION);
        automation->autoData->container = pagefix::handleOf(root);
        root->automation = pagefix::handleOf(automation);
        SetPropW(hwnd, MAKEINTATOM(annPropertyAtom()), pagefix::handleOf(automation));
        Z_AnnSetWnd(pagefix::handleOf(root), hwnd);
        notes().clear();
    }
    ~Editor() {
        pump();
        RemovePropW(hwnd, MAKEINTATOM(annPropertyAtom()));
        if (annIsLiveObject(root)) pagefix::destroy(root);
        Z_AnnDestroy(pagefix::handleOf(automation), 0);
        pump();
    }
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    AnnObject* add(uint32_t type, double l, double t, double r, double b) {
        AnnObject* o = make(type, root);
        o->visible = 1;
        if (annIsRectBasedType(type)) {
            setRect(o, l, t, r, b);
        } else {
            std::vector<AnnPointD> p{{l, t}, {r, b}};
            if (type != ANN_TYPE_LINE) p.push_back({l, b});
            pagefix::setPoints(o, p);
        }
        Z_AnnSetWnd(pagefix::handleOf(root), hwnd);
        annUpdateObject(root, ANN_UPDATE_RECALC);
        annUpdateObject(o, ANN_UPDATE_RECALC);
        return o;
    }
    size_t count(WPARAM code) const {
        size_t n = 0;
        for (const Note& m : notes())
            if (m.code == code) ++n;
        return n;
    }
    static int children(const AnnObject* c) {
        int n = 0;
        for (const AnnObject* o = c->firstChild; o; o = o->nextSibling) ++n;
        return n;
    }

    HWND hwnd = nullptr;
    AnnObject* root = nullptr;
    AnnObject* automation = nullptr;
};

}  // namespace editorfix
