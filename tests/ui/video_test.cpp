// Video objects through the multimedia kit, registered for this process only.
#include <gtest/gtest.h>
#include <windows.h>

#include "core/fields.h"
#include "core/library.h"
#include "core/object.h"
#include "host_window.h"
#include "ui/media.h"
#include "zwann/objects.h"
#include "zwann/properties.h"
#include "kit_registration.h"
#include "media_script.h"
#include "zwmedia.h"


TEST(Video, WithoutTheKitNoVideoObjectIsMade) {
    annSetMediaKitAvailable(false);
    HANDLE h = nullptr;
    EXPECT_EQ(ANN_ERR_NO_MULTIMEDIA, Z_AnnCreate(ANN_TYPE_VIDEO, &h));
    EXPECT_FALSE(annMediaKitAvailable());
}

TEST(Video, TheKitMakesPlayerAndCaptureAndTheirListsAreReleased) {
    KitRegistration kit;
    ASSERT_TRUE(kit.ok);
    IUnknown* player = nullptr;
    EXPECT_GE(annCreateMediaPlayer(&player), 0);
    ASSERT_NE(nullptr, player);
    EXPECT_TRUE(annMediaKitAvailable());
    auto* p = reinterpret_cast<IZwMediaPlayer*>(player);
    LONG state = -1;
    EXPECT_TRUE(SUCCEEDED(p->GetState(&state)));
    EXPECT_EQ(ZWMEDIA_STATE_CLOSED, state);
    BSTR missing = SysAllocString(L"C:\\no such folder\\missing.avi");
    EXPECT_TRUE(FAILED(p->Open(missing)));
    SysFreeString(missing);
    EXPECT_EQ(0u, player->Release());

    IZwMediaCapture* capture = nullptr;
    ASSERT_TRUE(SUCCEEDED(CoCreateInstance(ZWMEDIA_CLSID_CAPTURE[0], nullptr, CLSCTX_INPROC_SERVER,
                                           ZWMEDIA_IID_CAPTURE[0], reinterpret_cast<void**>(&capture))));
    IZwMediaList* list = nullptr;
    ASSERT_TRUE(SUCCEEDED(capture->GetVideoSizes(&list)));
    LONG count = -1;
    EXPECT_TRUE(SUCCEEDED(list->GetCount(&count)));
    EXPECT_EQ(0, count);  // no device chosen, no sizes
    EXPECT_EQ(0u, list->Release());
    // Without a device every start is refused; a rate of no frames too.
    for (LONG mode : {1L, 2L, 3L}) EXPECT_TRUE(FAILED(capture->Start(mode)));
    EXPECT_TRUE(FAILED(capture->SetFrameRate(0.0)));
    EXPECT_EQ(0u, capture->Release());
}

// Activation brackets the dialog with ACTIVATED and DEACTIVATED; a file the
// player cannot open ends it at once with -8, and without a file it is -10.
TEST(Video, ActivationReportsTheDialogsOutcome) {
    KitRegistration kit;
    ASSERT_TRUE(kit.ok);
    HostWindow host;
    HANDLE root, video;
    AnnObject* o;
    ASSERT_TRUE(makeVideoPage(host.hwnd(), &root, &video, &o));
    ASSERT_NE(nullptr, o->player);
    EXPECT_EQ(ANN_ERR_CANNOT_PLAY, annSetVideoActiveState(o, 1));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, annSetVideoActiveState(o, 2));
    ASSERT_EQ(ANN_SUCCESS, annSetString(&o->text, L"C:\\no such folder\\missing.avi"));
    host.clear();
    EXPECT_EQ(ANN_ERR_MEDIA_OPEN, Z_AnnSetActiveState(video, 1));
    EXPECT_EQ(0u, o->activeState);
    EXPECT_EQ(1u, host.count(ANN_NOTIFY_ACTIVATED));
    EXPECT_EQ(1u, host.count(ANN_NOTIFY_DEACTIVATED));
    // Network, namespace, device and stream names never reach the player.
    for (const wchar_t* name : {L"\\\\host\\share\\v.avi", L"\\\\?\\C:\\v.avi", L"nul .avi", L"C:\\v.avi:x",
                                L"..\\v.avi"}) {
        ASSERT_EQ(ANN_SUCCESS, annSetString(&o->text, name));
        host.clear();
        EXPECT_EQ(ANN_ERR_MEDIA_OPEN, Z_AnnSetActiveState(video, 1));
        EXPECT_EQ(0u, o->activeState);
        EXPECT_EQ(0u, host.count(ANN_NOTIFY_ACTIVATED));
    }
    Z_AnnDestroy(root, 0);
}

// A host that destroys the video or its page while it hears of the
// activation: no dialog runs for what went away and nothing is read of it.
TEST(ModalReentry, VideoActivationSurvivesTheHostDestroyingWhatItPlays) {
    KitRegistration kit;
    ASSERT_TRUE(kit.ok);
    for (bool wholePage : {false, true}) {
        SCOPED_TRACE(wholePage ? "destroy the root" : "destroy the video");
        HostWindow host;
        HANDLE root, video;
        AnnObject* o;
        ASSERT_TRUE(makeVideoPage(host.hwnd(), &root, &video, &o));
        ASSERT_EQ(ANN_SUCCESS, annSetString(&o->text, L"C:\\no such folder\\missing.avi"));
        host.onNotify([&](uint32_t code, LPARAM) {
            if (code == ANN_NOTIFY_ACTIVATED) Z_AnnDestroy(wholePage ? root : video, 0);
        });
        EXPECT_EQ(ANN_SUCCESS, Z_AnnSetActiveState(video, 1));
        host.onNotify(nullptr);
        EXPECT_EQ(0u, host.count(ANN_NOTIFY_DEACTIVATED));
        uint32_t type = 0;
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetType(video, &type));
        Z_AnnDestroy(root, 0);
    }
}

namespace {
// A stand-in for one older kit version: a class object that records the
// interface asked for and hands out a bare object.
struct OldKitObject : IUnknown {
    LONG refs = 1;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++refs); }
    ULONG STDMETHODCALLTYPE Release() override { return ULONG(--refs); }
};

struct OldKitFactory : IClassFactory {
    OldKitObject made;
    IID asked{};
    int calls = 0;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
            *out = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown*, REFIID iid, void** out) override {
        ++calls;
        asked = iid;
        made.AddRef();
        *out = &made;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};
}  // namespace

// The player is looked for in all ten kit versions, newest first: an older
// kit that serves only its own version is found, and a newer one wins.
TEST(Video, EveryKitVersionIsTriedNewestFirst) {
    CoInitialize(nullptr);
    OldKitFactory oldest, older;
    DWORD cookies[2] = {};
    ASSERT_TRUE(SUCCEEDED(CoRegisterClassObject(ZWMEDIA_CLSID_PLAYER[ZWMEDIA_VERSIONS - 1], &oldest,
                                                CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookies[0])));
    IUnknown* player = nullptr;
    EXPECT_GE(annCreateMediaPlayer(&player), 0);
    EXPECT_EQ(static_cast<IUnknown*>(&oldest.made), player);
    EXPECT_TRUE(IsEqualIID(ZWMEDIA_IID_PLAYER[ZWMEDIA_VERSIONS - 1], oldest.asked));
    if (player) player->Release();

    ASSERT_TRUE(SUCCEEDED(CoRegisterClassObject(ZWMEDIA_CLSID_PLAYER[ZWMEDIA_KIT_VERSIONS], &older,
                                                CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookies[1])));
    player = nullptr;
    EXPECT_GE(annCreateMediaPlayer(&player), 0);
    EXPECT_EQ(static_cast<IUnknown*>(&older.made), player);
    EXPECT_EQ(1, oldest.calls);
    if (player) player->Release();
    for (DWORD c : cookies) CoRevokeClassObject(c);
}

// A video object without a file: the state is checked first, and state 0
// ends an activation whatever the file.
TEST(Video, ActiveStateWithoutAFileChecksTheStateFirst) {
    KitRegistration kit;
    ASSERT_TRUE(kit.ok);
    HostWindow host;
    HANDLE root, video;
    ASSERT_TRUE(makeVideoPage(host.hwnd(), &root, &video));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetActiveState(video, 2));
    EXPECT_EQ(ANN_SUCCESS, Z_AnnSetActiveState(video, 0));
    AnnObject* o;
    annLockObject(video, &o);
    o->activeState = 1;
    host.clear();
    EXPECT_EQ(ANN_SUCCESS, Z_AnnSetActiveState(video, 0));
    EXPECT_EQ(0u, o->activeState);
    EXPECT_EQ(1u, host.count(ANN_NOTIFY_DEACTIVATED));
    EXPECT_EQ(ANN_ERR_CANNOT_PLAY, Z_AnnSetActiveState(video, 1));
    EXPECT_EQ(0u, host.count(ANN_NOTIFY_ACTIVATED));
    Z_AnnDestroy(root, 0);
}

// Every reference a caller holds on a class object keeps the kit loaded, as
// a lock does: DllCanUnloadNow (which COM's unused-library sweep asks) says
// S_FALSE until the last one is released.
TEST(Video, AHeldClassObjectKeepsTheKitLoaded) {
    CoInitialize(nullptr);
    HMODULE kit = LoadLibraryW(L"Zwmedu.dll");
    ASSERT_NE(nullptr, kit);
    auto get = reinterpret_cast<HRESULT(WINAPI*)(REFCLSID, REFIID, void**)>(
        reinterpret_cast<void*>(GetProcAddress(kit, "DllGetClassObject")));
    auto canUnload = reinterpret_cast<HRESULT(WINAPI*)()>(reinterpret_cast<void*>(GetProcAddress(kit, "DllCanUnloadNow")));
    ASSERT_TRUE(get && canUnload);
    const HRESULT idle = canUnload();
    IClassFactory* factory = nullptr;
    ASSERT_EQ(S_OK, get(ZWMEDIA_CLSID_CAPTURE[0], IID_IClassFactory, reinterpret_cast<void**>(&factory)));
    EXPECT_EQ(S_FALSE, canUnload());
    factory->AddRef();
    factory->Release();
    EXPECT_EQ(S_FALSE, canUnload());
    // The sweep leaves the kit alone, and the held class object still works.
    CoFreeUnusedLibrariesEx(0, 0);
    IZwMediaCapture* capture = nullptr;
    ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, ZWMEDIA_IID_CAPTURE[0], reinterpret_cast<void**>(&capture)));
    capture->Release();
    EXPECT_EQ(S_FALSE, canUnload());
    // A lock outlives the reference it was taken through.
    factory->LockServer(TRUE);
    factory->Release();
    EXPECT_EQ(S_FALSE, canUnload());
    get(ZWMEDIA_CLSID_PLAYER[0], IID_IUnknown, reinterpret_cast<void**>(&factory));
    factory->LockServer(FALSE);
    factory->Release();
    EXPECT_EQ(idle, canUnload());
    FreeLibrary(kit);
}

// Reserving room for a capture only ever makes the file longer: a larger file
// already there keeps its length and its bytes.
TEST(Video, AllocateFileOnlyExtends) {
    KitRegistration kit;
    ASSERT_TRUE(kit.ok);
    IZwMediaCapture* capture = nullptr;
    ASSERT_TRUE(SUCCEEDED(CoCreateInstance(ZWMEDIA_CLSID_CAPTURE[0], nullptr, CLSCTX_INPROC_SERVER,
                                           ZWMEDIA_IID_CAPTURE[0], reinterpret_cast<void**>(&capture))));
    wchar_t dir[MAX_PATH], path[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    GetTempFileNameW(dir, L"zwc", 0, path);
    const DWORD threeMb = 3u << 20;
    HANDLE f = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, f);
    SetFilePointer(f, LONG(threeMb - 4), nullptr, FILE_BEGIN);
    DWORD written = 0;
    WriteFile(f, "tail", 4, &written, nullptr);
    CloseHandle(f);
    BSTR name = SysAllocString(path);
    ASSERT_EQ(S_OK, capture->SetFile(name));
    SysFreeString(name);
    auto sizeOf = [&] {
        WIN32_FILE_ATTRIBUTE_DATA data = {};
        GetFileAttributesExW(path, GetFileExInfoStandard, &data);
        return data.nFileSizeLow;
    };
    EXPECT_EQ(S_OK, capture->AllocateFile(1));
    EXPECT_EQ(threeMb, sizeOf());
    char tail[5] = {};
    f = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    SetFilePointer(f, LONG(threeMb - 4), nullptr, FILE_BEGIN);
    ReadFile(f, tail, 4, &written, nullptr);
    CloseHandle(f);
    EXPECT_STREQ("tail", tail);
    EXPECT_EQ(S_OK, capture->AllocateFile(5));
    EXPECT_EQ(5u << 20, sizeOf());
    EXPECT_EQ(0u, capture->Release());
    DeleteFileW(path);
}

// Without the kit a video object has no player: activation gives -16 and the
// run-mode click shows the warning box instead.
TEST(Video, WithoutTheKitActivationFailsAndTheWarningShows) {
    HANDLE root;
    AnnRectD rc{0, 0, 50, 50};
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateContainer(nullptr, &rc, 1, &root));
    AnnObject* o = nullptr;
    ASSERT_EQ(ANN_SUCCESS, annAllocObject(ANN_TYPE_VIDEO, &o));
    ASSERT_EQ(nullptr, o->player);  // no kit registered at this point
    ASSERT_EQ(ANN_SUCCESS, annSetString(&o->text, L"C:\\any.avi"));
    EXPECT_EQ(ANN_ERR_NOT_SUPPORTED, annSetVideoActiveState(o, 1));
    EXPECT_EQ(0u, o->activeState);
    annFreeObject(o);

    std::wstring message, title;
    MediaScript script({[&](HWND d) {
        wchar_t t[200] = {};
        GetWindowTextW(d, t, 200);
        title = t;
        // The text's static control: its id differs between systems.
        for (HWND c = GetWindow(d, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            wchar_t cls[16] = {};
            GetClassNameW(c, cls, 16);
            GetWindowTextW(c, t, 200);
            if (_wcsicmp(cls, L"Static") == 0 && t[0]) message = t;
        }
        SendMessageW(d, WM_COMMAND, IDOK, 0);
    }});
    annShowMediaNotInstalled(nullptr, nullptr);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(L"Warning", title);
    EXPECT_EQ(L"ZELK Multimedia Not Installed.  For more information, contact ZELK Systems, Inc.", message);
    Z_AnnDestroy(root, 0);
}
