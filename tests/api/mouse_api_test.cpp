// The editor through the DLL: an automation attached to a shown host window
// draws, selects and undoes by real mouse and key messages, and a run-mode
// click reaches the host.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "host_fixture.h"
#include "zwann.h"

namespace {

// Holds the wParam of each ANN_MSG_NOTIFY in order of arrival. It is shared by hostProc and both
// tests, so it has to be cleared just before the actions whose codes are compared.
std::vector<WPARAM> g_codes;

LRESULT CALLBACK hostProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == ANN_MSG_NOTIFY) {
        g_codes.push_back(wp);
        return 0;
    }
    return DefWindowProcW(w, m, wp, lp);
}

struct Editor {
    HWND window = nullptr;
    HANDLE root = nullptr;
    HANDLE automation = nullptr;
    // As a member this is built before the constructor body and destroyed after the destructor
    // body, so it outlives every library call made in the two.
    Options options{ANN_OPT_DEFAULT & ~uint32_t(ANN_OPT_CANCEL_EMPTY | ANN_OPT_POLY_CLICK)};
    Editor() {
        WNDCLASSW wc = {};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = hostProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = L"ZwMouseApiHost";
        // The class stays registered, so a second Editor in the same process gets a failure here;
        // the result is ignored because the first registration still serves.
        RegisterClassW(&wc);
        // A borderless popup at 0,0 makes client and screen coordinates equal, which lets send()
        // give the same x and y to SetCursorPos and to the message.
        window = CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr,
                                 wc.hInstance, nullptr);
        ShowWindow(window, SW_SHOWNOACTIVATE);
        UpdateWindow(window);
        const AnnRectD page{0, 0, 400, 300};
        EXPECT_EQ(Z_AnnCreateContainer(window, &page, 1, &root), ANN_SUCCESS);
        EXPECT_EQ(Z_AnnSetRect(root, &page), ANN_SUCCESS);
        EXPECT_EQ(Z_AnnCreate(ANN_TYPE_AUTOMATION, &automation), ANN_SUCCESS);
        EXPECT_EQ(Z_AnnSetAutoContainer(automation, root), ANN_SUCCESS);
        EXPECT_EQ(Z_AnnSetAutoMenuEnable(automation, 0), ANN_SUCCESS);
        EXPECT_EQ(Z_AnnSetUndoDepth(automation, 4), ANN_SUCCESS);
        EXPECT_EQ(Z_AnnSetActiveState(automation, 1), ANN_SUCCESS);
        // Drains what the setup posted before the codes are cleared, so that each test starts with
        // an empty list.
        pump();
        g_codes.clear();
    }
    // The automation is deactivated and detached while its container still exists, and the window
    // goes last. Clearing the key table releases the Ctrl key the undo test presses, which would
    // otherwise stay down for later tests on this thread.
    ~Editor() {
        Z_AnnSetActiveState(automation, 0);
        Z_AnnSetAutoContainer(automation, nullptr);
        Z_AnnDestroy(root, 0);
        Z_AnnDestroy(automation, 0);
        DestroyWindow(window);
        pump();
        BYTE keys[256] = {};
        SetKeyboardState(keys);
    }
    static void pump() {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    }
    void send(UINT msg, int x, int y, UINT keys) {
        if (msg == WM_LBUTTONDOWN) {
            // Moves the real cursor first and handles the resulting messages, so that they do not
            // arrive in the middle of the drag.
            SetCursorPos(x, y);
            pump();
        }
        SendMessageW(window, msg, keys, MAKELPARAM(x, y));
        pump();
    }
    void drag(int x0, int y0, int x1, int y1) {
        send(WM_LBUTTONDOWN, x0, y0, MK_LBUTTON);
        send(WM_MOUSEMOVE, x1, y1, MK_LBUTTON);
        send(WM_LBUTTONUP, x1, y1, 0);
    }
    // A failed lookup becomes nullptr, which is how the undo test recognises an empty container.
    HANDLE firstItem() const {
        HANDLE item = nullptr;
        return Z_AnnGetItem(root, &item) == ANN_SUCCESS ? item : nullptr;
    }
};

TEST(MouseApi, DrawSelectAndUndoByMessages) {
    Editor e;
    ASSERT_EQ(Z_AnnSetTool(e.automation, ANN_TOOL_ELLIPSE), ANN_SUCCESS);
    e.drag(30, 40, 130, 100);
    HANDLE item = e.firstItem();
    ASSERT_NE(item, nullptr);
    AnnRectD r{};
    ASSERT_EQ(Z_AnnGetRect(item, &r, nullptr), ANN_SUCCESS);
    EXPECT_DOUBLE_EQ(r.left, 30);
    EXPECT_DOUBLE_EQ(r.bottom, 100);
    uint32_t selected = 0;
    ASSERT_EQ(Z_AnnGetSelectCount(e.root, &selected), ANN_SUCCESS);
    EXPECT_EQ(selected, 1u);
    // Compares the last four codes only, so notifications from earlier in the drag do not matter.
    const std::vector<WPARAM> tail(g_codes.end() - 4, g_codes.end());
    EXPECT_EQ(tail, (std::vector<WPARAM>{ANN_NOTIFY_CREATE_END, ANN_NOTIFY_OBJECT_CHANGED, ANN_NOTIFY_CHANGES_DONE,
                                          ANN_NOTIFY_CONTAINER_CHANGED}));
    uint32_t count = 0, depth = 0;
    ASSERT_EQ(Z_AnnGetUndoDepth(e.automation, &count, &depth), ANN_SUCCESS);
    EXPECT_EQ(count, 1u);
    BYTE keys[256] = {};
    // The high bit, 0x80, marks a key as held in the thread's key table, making the 'Z' message
    // read as Ctrl+Z.
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    SendMessageW(e.window, WM_KEYDOWN, 'Z', 1);
    EXPECT_EQ(e.firstItem(), nullptr);
}

TEST(MouseApi, RunModeButtonClickReachesTheHost) {
    Editor e;
    HANDLE button = nullptr;
    ASSERT_EQ(Z_AnnCreateItem(e.root, ANN_TYPE_BUTTON, 1, &button), ANN_SUCCESS);
    const AnnRectD r{20, 20, 120, 60};
    ASSERT_EQ(Z_AnnSetRect(button, &r), ANN_SUCCESS);
    ASSERT_EQ(Z_AnnSetUserMode(e.root, ANN_USERMODE_RUN), ANN_SUCCESS);
    g_codes.clear();
    // 60,40 lies inside the button's 20,20 to 120,60. The press must take the capture and the
    // release must give it back.
    e.send(WM_LBUTTONDOWN, 60, 40, MK_LBUTTON);
    EXPECT_EQ(GetCapture(), e.window);
    e.send(WM_LBUTTONUP, 60, 40, 0);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(g_codes, (std::vector<WPARAM>{ANN_NOTIFY_ACTIVATED, ANN_NOTIFY_DEACTIVATED, ANN_NOTIFY_RUN_CLICK}));
}

}  // namespace
