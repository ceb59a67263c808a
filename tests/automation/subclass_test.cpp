// The automation's hold on its container's window: attaching and detaching
// through Z_AnnSetActiveState, the dispatch of the window's messages, the
// detach rules under another subclass and at the window's destruction.
#include <gtest/gtest.h>
#include <windows.h>

#include <mmsystem.h>

#include <string>
#include <vector>

#include "auto_window.h"
#include "automation/subclass.h"
#include "core/fields.h"
#include "core/library.h"
#include "krn_guard.h"
#include "zwann.h"

namespace {

WNDPROC procOf(HWND w) { return reinterpret_cast<WNDPROC>(GetWindowLongPtrW(w, GWLP_WNDPROC)); }
HANDLE propertyOf(HWND w) { return GetPropW(w, MAKEINTATOM(annPropertyAtom())); }

// A subclass another party installs over ours: it passes everything on.
WNDPROC g_beneath = nullptr;
int g_foreignSeen = 0;
LRESULT CALLBACK foreignProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    ++g_foreignSeen;
    return CallWindowProcW(g_beneath, w, msg, wp, lp);
}
void installForeign(HWND w) {
    g_foreignSeen = 0;
    g_beneath = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(foreignProc)));
}

}  // namespace

TEST(Subclass, AttachAndDetachRoundTrip) {
    AutoWindow w;
    const WNDPROC host = procOf(w.hwnd());
    ASSERT_EQ(Z_AnnSetActiveState(w.autoHandle(), 1), ANN_SUCCESS);
    EXPECT_EQ(procOf(w.hwnd()), annAutoWndProc);
    EXPECT_EQ(propertyOf(w.hwnd()), w.autoHandle());
    EXPECT_EQ(w.automation()->activeState, 1u);
    EXPECT_EQ(annAutoFromWindow(w.hwnd()), w.automation());
    ASSERT_EQ(w.notifyCodes(), std::vector<uint32_t>{ANN_NOTIFY_ACTIVATED});
    EXPECT_EQ(w.messages().back().lParam, LPARAM(w.autoHandle()));

    // Attaching again changes nothing, the saved procedure included.
    w.clear();
    EXPECT_EQ(Z_AnnSetActiveState(w.autoHandle(), 1), ANN_SUCCESS);
    EXPECT_EQ(w.automation()->autoData->oldWndProc, host);
    EXPECT_TRUE(w.notifyCodes().empty());

    EXPECT_EQ(Z_AnnSetActiveState(w.autoHandle(), 2), ANN_ERR_INVALID_PARAMETER);
    ASSERT_EQ(Z_AnnSetActiveState(w.autoHandle(), 0), ANN_SUCCESS);
    EXPECT_EQ(procOf(w.hwnd()), host);
    EXPECT_EQ(w.automation()->activeState, 0u);
    EXPECT_EQ(w.notifyCodes(), std::vector<uint32_t>{ANN_NOTIFY_DEACTIVATED});
    // The property stays for the in-place editor, but names no attached automation.
    EXPECT_EQ(propertyOf(w.hwnd()), w.autoHandle());
    EXPECT_EQ(annAutoFromWindow(w.hwnd()), nullptr);
    EXPECT_EQ(annAutoPropertyOf(w.hwnd()), w.automation());
    w.clear();
    EXPECT_EQ(Z_AnnSetActiveState(w.autoHandle(), 0), ANN_SUCCESS);
    EXPECT_TRUE(w.notifyCodes().empty());
}

TEST(Subclass, AttachRefusals) {
    AutoWindow w;
    // No container bound.
    AnnObject* lone = make(ANN_TYPE_AUTOMATION);
    EXPECT_EQ(Z_AnnSetActiveState(AutoWindow::handle(lone), 1), ANN_ERR_INVALID_PARAMETER);
    // A container without a window.
    AnnObject* bare = make(ANN_TYPE_CONTAINER);
    AutoWindow::bind(lone, bare);
    EXPECT_EQ(Z_AnnSetActiveState(AutoWindow::handle(lone), 1), ANN_ERR_INVALID_PARAMETER);
    EXPECT_EQ(lone->activeState, 0u);
    // A second automation on a window that already has one attached.
    ASSERT_EQ(Z_AnnSetActiveState(w.autoHandle(), 1), ANN_SUCCESS);
    AnnObject* second = make(ANN_TYPE_CONTAINER);
    ASSERT_EQ(Z_AnnSetWnd(AutoWindow::handle(second), w.hwnd()), ANN_SUCCESS);
    AutoWindow::bind(lone, second);
    EXPECT_EQ(Z_AnnSetActiveState(AutoWindow::handle(lone), 1), ANN_ERR_INVALID_PARAMETER);
    EXPECT_EQ(propertyOf(w.hwnd()), w.autoHandle());
    // Once the first lets go, the second may take the window.
    ASSERT_EQ(Z_AnnSetActiveState(w.autoHandle(), 0), ANN_SUCCESS);
    ASSERT_EQ(Z_AnnSetActiveState(AutoWindow::handle(lone), 1), ANN_SUCCESS);
    EXPECT_EQ(annAutoFromWindow(w.hwnd()), lone);
    EXPECT_EQ(Z_AnnSetActiveState(AutoWindow::handle(lone), 0), ANN_SUCCESS);
    second->automation = bare->automation = nullptr;
    Z_AnnDestroy(AutoWindow::handle(lone), 0);
    Z_AnnDestroy(AutoWindow::handle(bare), 0);
    Z_AnnDestroy(AutoWindow::handle(second), 0);
}

// Messages the editor does not take reach the host's procedure unchanged;
// the host's result comes back where the dispatch passes it on.
TEST(Subclass, PassesMessagesOnToTheHost) {
    AutoWindow w;
    ASSERT_EQ(Z_AnnSetActiveState(w.autoHandle(), 1), ANN_SUCCESS);
    w.clear();
    struct Case {
        UINT msg;
        WPARAM wp;
        LPARAM lp;
        LRESULT result;
    } cases[] = {
        {WM_USER + 7, 3, 4, AutoWindow::kUserResult},
        {WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 480), 0},
        {WM_SETFOCUS, 0, 0, 0},
        {WM_KEYUP, VK_SHIFT, 0, 0},
        {WM_HSCROLL, SB_LINEDOWN, 0, 0},
        {WM_INITMENUPOPUP, 0, 0, 0},
        {ANN_MSG_NOTIFY, ANN_NOTIFY_OBJECT_CHANGED, 0, 55},
    };
    for (const Case& c : cases) {
        w.clear();
        EXPECT_EQ(SendMessageW(w.hwnd(), c.msg, c.wp, c.lp), c.result) << std::hex << c.msg;
        ASSERT_EQ(w.count(c.msg), 1u) << std::hex << c.msg;
        EXPECT_EQ(w.messages()[0].wParam, c.wp);
        EXPECT_EQ(w.messages()[0].lParam, c.lp);
    }
    // WM_PAINT reaches the host as well.
    w.clear();
    InvalidateRect(w.hwnd(), nullptr, FALSE);
    UpdateWindow(w.hwnd());
    EXPECT_GE(w.count(WM_PAINT), 1u);
}

TEST(Subclass, ScrollMenusAndInsertion) {
    AutoWindow w;
    AnnAutomationData* a = w.automation()->autoData;
    ASSERT_EQ(Z_AnnSetActiveState(w.autoHandle(), 1), ANN_SUCCESS);

    a->rubberBand = 1;
    SendMessageW(w.hwnd(), WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(a->rubberBand, 0u);

    // While the context menu is open, menu initialisation never reaches the host.
    a->contextMenu = CreatePopupMenu();
    w.clear();
    SendMessageW(w.hwnd(), WM_INITMENUPOPUP, WPARAM(a->contextMenu), 0);
    SendMessageW(w.hwnd(), WM_INITMENU, WPARAM(a->contextMenu), 0);
    EXPECT_EQ(w.count(WM_INITMENUPOPUP) + w.count(WM_INITMENU), 0u);
    DestroyMenu(a->contextMenu);
    a->contextMenu = nullptr;
    SendMessageW(w.hwnd(), WM_INITMENU, 0, 0);
    EXPECT_EQ(w.count(WM_INITMENU), 1u);

    // An insertion the automation is not making passes on untouched.
    AnnObject* rect = make(ANN_TYPE_RECTANGLE);
    const COLORREF before = rect->foreColor;
    w.clear();
    EXPECT_EQ(SendMessageW(w.hwnd(), ANN_MSG_NOTIFY, ANN_NOTIFY_INSERTED, LPARAM(AutoWindow::handle(rect))), 55);
    EXPECT_EQ(w.notifyCodes(), std::vector<uint32_t>{ANN_NOTIFY_INSERTED});
    EXPECT_EQ(rect->foreColor, before);
    Z_AnnDestroy(AutoWindow::handle(rect), 0);
}

// The end of a sound: the playing audio object of the bound container is
// switched off and the message goes on to the host.
TEST(Subclass, MciNotifyStopsThePlayingAudio) {
    AutoWindow w;
    ASSERT_EQ(Z_AnnSetActiveState(w.autoHandle(), 1), ANN_SUCCESS);
    AnnObject* audio = make(ANN_TYPE_AUDIO, w.root());
    audio->activeState = 1;
    w.root()->playingAudio = audio;
    w.root()->mciDeviceId = 4242;

    // Another device's notification leaves it playing.
    w.clear();
    SendMessageW(w.hwnd(), MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, 17);
    EXPECT_EQ(w.count(MM_MCINOTIFY), 1u);
    EXPECT_EQ(w.root()->playingAudio, audio);

    w.clear();
    SendMessageW(w.hwnd(), MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, 4242);
    EXPECT_EQ(w.count(MM_MCINOTIFY), 1u);
    EXPECT_EQ(w.root()->playingAudio, nullptr);
    EXPECT_EQ(w.root()->mciDeviceId, 0u);
    EXPECT_EQ(audio->activeState, 0u);
    EXPECT_EQ(w.notifyCodes(), std::vector<uint32_t>{ANN_NOTIFY_DEACTIVATED});

    // Without a good container the notification is not passed on.
    w.automation()->autoData->container = nullptr;
    w.clear();
    EXPECT_EQ(SendMessageW(w.hwnd(), MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, 4242), 0);
    EXPECT_EQ(w.count(MM_MCINOTIFY), 0u);
    AutoWindow::bind(w.automation(), w.root());
}

namespace {
// A RIFF WAVE file of `samples` of 8-bit mono silence at 8000 a second.
std::wstring silentWav(const wchar_t* name, uint32_t samples) {
    std::vector<unsigned char> b;
    auto put = [&](uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b.push_back((unsigned char)(v >> (8 * i)));
    };
    auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
    tag("RIFF");
    put(36 + samples, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(8000, 4);
    put(8000, 4);
    put(1, 2);
    put(8, 2);
    tag("data");
    put(samples, 4);
    b.insert(b.end(), samples, 128);
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    const std::wstring path = std::wstring(dir) + name;
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(f, b.data(), DWORD(b.size()), &written, nullptr);
    CloseHandle(f);
    return path;
}
}  // namespace

// A real sound played by activation in an attached window: its end (played
// by the null device, or failing without one) comes back as MM_MCINOTIFY
// through the automation's procedure, switches the object off once and still
// reaches the host. An aborted notice of the playing device stops nothing.
TEST(Subclass, ASoundThatEndsIsSwitchedOffOnce) {
    const std::wstring wav = silentWav(L"zw_subclass_end.wav", waveOutGetNumDevs() ? 4000 : 400);
    AutoWindow w;
    ASSERT_EQ(Z_AnnSetActiveState(w.autoHandle(), 1), ANN_SUCCESS);
    HANDLE audio = nullptr;
    ASSERT_EQ(Z_AnnCreateItem(AutoWindow::handle(w.root()), ANN_TYPE_AUDIO, 1, &audio), ANN_SUCCESS);
    AnnObject* obj;
    ASSERT_EQ(annLockObject(audio, &obj), ANN_SUCCESS);
    ASSERT_EQ(annSetString(&obj->text, wav.c_str()), ANN_SUCCESS);
    w.clear();
    const int rc = Z_AnnSetActiveState(audio, 1);
    ASSERT_TRUE(rc == ANN_SUCCESS || rc == ANN_ERR_CANNOT_PLAY) << rc;
    if (rc == ANN_SUCCESS && waveOutGetNumDevs()) {
        const UINT device = w.root()->mciDeviceId;
        ASSERT_NE(device, 0u);
        SendMessageW(w.hwnd(), MM_MCINOTIFY, MCI_NOTIFY_ABORTED, LPARAM(device));
        EXPECT_EQ(obj->activeState, 1u);
        EXPECT_EQ(w.root()->playingAudio, obj);
    }
    const DWORD end = GetTickCount() + 4000;
    while (obj->activeState && GetTickCount() < end) {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
        Sleep(10);
    }
    // Notices still on their way change nothing more.
    for (int i = 0; i < 20; ++i) {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
        Sleep(10);
    }
    EXPECT_EQ(obj->activeState, 0u);
    EXPECT_EQ(w.root()->playingAudio, nullptr);
    EXPECT_EQ(w.root()->mciDeviceId, 0u);
    size_t deactivated = 0;
    for (uint32_t code : w.notifyCodes()) deactivated += code == ANN_NOTIFY_DEACTIVATED;
    EXPECT_EQ(deactivated, 1u);
    if (rc == ANN_SUCCESS) {
        EXPECT_GE(w.count(MM_MCINOTIFY), 1u);
    }
    Z_AnnDestroy(audio, 0);
    DeleteFileW(wav.c_str());
}

// Another subclass over ours: detaching is refused and the automation stays
// attached; destroying the window still detaches it, and the host's
// procedure sees the destruction.
TEST(Subclass, ForeignSubclassThenDestroyWindow) {
    AutoWindow w;
    ASSERT_EQ(Z_AnnSetActiveState(w.autoHandle(), 1), ANN_SUCCESS);
    installForeign(w.hwnd());
    EXPECT_EQ(Z_AnnSetActiveState(w.autoHandle(), 0), ANN_ERR_INVALID_PARAMETER);
    EXPECT_EQ(w.automation()->activeState, 1u);
    EXPECT_EQ(procOf(w.hwnd()), foreignProc);
    w.automation()->autoData->rubberBand = 1;
    SendMessageW(w.hwnd(), WM_HSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(w.automation()->autoData->rubberBand, 0u);  // still served by the editor

    w.clear();
    const int seenBefore = g_foreignSeen;
    DestroyWindow(w.hwnd());
    EXPECT_EQ(w.count(WM_DESTROY), 1u);
    EXPECT_EQ(w.count(WM_NCDESTROY), 1u);  // passed through after the detach too
    EXPECT_GT(g_foreignSeen, seenBefore);
    EXPECT_EQ(w.automation()->activeState, 0u);
    EXPECT_EQ(Z_AnnSetActiveState(w.autoHandle(), 0), ANN_SUCCESS);
}

TEST(Subclass, DestroyWindowWhileAttachedGivesTheProcedureBack) {
    AutoWindow w;
    ASSERT_EQ(Z_AnnSetActiveState(w.autoHandle(), 1), ANN_SUCCESS);
    w.clear();
    DestroyWindow(w.hwnd());
    EXPECT_EQ(w.count(WM_DESTROY), 1u);
    EXPECT_EQ(w.count(WM_NCDESTROY), 1u);
    EXPECT_EQ(w.automation()->activeState, 0u);
    const std::vector<uint32_t> codes = w.notifyCodes();
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes[0], uint32_t(ANN_NOTIFY_DEACTIVATED));
}

// An attached automation that is destroyed gives the window back: the host
// keeps its messages whether or not another subclass lies over ours.
TEST(Subclass, DestroyedAutomationLetsGoOfTheWindow) {
    for (bool foreign : {false, true}) {
        AutoWindow w;
        const WNDPROC host = procOf(w.hwnd());
        ASSERT_EQ(Z_AnnSetActiveState(w.autoHandle(), 1), ANN_SUCCESS);
        if (foreign) installForeign(w.hwnd());
        w.root()->automation = nullptr;
        Z_AnnDestroy(w.autoHandle(), 0);
        w.dropAutomation();
        EXPECT_EQ(propertyOf(w.hwnd()), nullptr) << foreign;
        EXPECT_EQ(procOf(w.hwnd()), foreign ? foreignProc : host) << foreign;
        w.clear();
        EXPECT_EQ(SendMessageW(w.hwnd(), WM_USER + 7, 0, 0), AutoWindow::kUserResult) << foreign;
        EXPECT_EQ(SendMessageW(w.hwnd(), WM_SIZE, 0, 0), 77) << foreign;
        EXPECT_EQ(w.count(WM_USER + 7), 1u);
        DestroyWindow(w.hwnd());
        EXPECT_EQ(w.count(WM_NCDESTROY), 1u) << foreign;
    }
}

// A window property that names no live, attached automation counts as none.
TEST(Subclass, StalePropertyCountsAsNoAutomation) {
    AutoWindow w;
    ASSERT_EQ(Z_AnnSetActiveState(w.autoHandle(), 1), ANN_SUCCESS);
    SetPropW(w.hwnd(), MAKEINTATOM(annPropertyAtom()), HANDLE(0x12345678));
    EXPECT_EQ(annAutoFromWindow(w.hwnd()), nullptr);
    EXPECT_EQ(annAutoPropertyOf(w.hwnd()), nullptr);
    // The dispatch then leaves other messages to DefWindowProcW and passes
    // nothing on.
    w.clear();
    EXPECT_EQ(SendMessageW(w.hwnd(), WM_USER + 7, 0, 0), 0);
    EXPECT_EQ(w.count(WM_USER + 7), 0u);
    SetPropW(w.hwnd(), MAKEINTATOM(annPropertyAtom()), w.autoHandle());
    EXPECT_EQ(SendMessageW(w.hwnd(), WM_USER + 7, 0, 0), AutoWindow::kUserResult);
}
