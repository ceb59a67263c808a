// Audio objects: sounds that cannot start, a sound that ends (played by the
// null device, or failing without one), and stopping a tree.
#include <gtest/gtest.h>
#include <windows.h>
#include <mmsystem.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/audio.h"
#include "core/fields.h"
#include "core/object.h"
#include "host_window.h"
#include "zwann/objects.h"
#include "zwann/properties.h"

namespace {
std::wstring tempFile(const wchar_t* name, const std::vector<unsigned char>& bytes) {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    std::wstring path = std::wstring(dir) + name;
    FILE* f = _wfopen(path.c_str(), L"wb");
    if (f) {
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
    return path;
}

void put32(std::vector<unsigned char>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back((unsigned char)(v >> (8 * i)));
}
void put16(std::vector<unsigned char>& b, uint16_t v) {
    b.push_back((unsigned char)v);
    b.push_back((unsigned char)(v >> 8));
}
void putTag(std::vector<unsigned char>& b, const char* t) {
    for (int i = 0; i < 4; ++i) b.push_back((unsigned char)t[i]);
}

// A RIFF WAVE file: "fmt " of PCM, mono, 8000 samples a second, 8 bits, then
// `samples` of silence (value 128) in "data".
std::vector<unsigned char> tinyWav(uint32_t samples = 400) {
    std::vector<unsigned char> b;
    putTag(b, "RIFF");
    put32(b, 4 + 8 + 16 + 8 + samples);
    putTag(b, "WAVE");
    putTag(b, "fmt ");
    put32(b, 16);
    put16(b, 1);      // PCM
    put16(b, 1);      // channels
    put32(b, 8000);   // samples a second
    put32(b, 8000);   // bytes a second
    put16(b, 1);      // block align
    put16(b, 8);      // bits a sample
    putTag(b, "data");
    put32(b, samples);
    for (uint32_t i = 0; i < samples; ++i) b.push_back(128);
    return b;
}

struct AudioTree {
    HostWindow host;
    HANDLE root = nullptr, audio = nullptr;
    AnnObject* rootObj = nullptr;
    AnnObject* obj = nullptr;
    WNDPROC old = nullptr;
    static AudioTree* current;

    AudioTree() {
        AnnRectD rc{0, 0, 50, 50};
        EXPECT_EQ(ANN_SUCCESS, Z_AnnCreateContainer(host.hwnd(), &rc, 1, &root));
        EXPECT_EQ(ANN_SUCCESS, Z_AnnCreateItem(root, ANN_TYPE_AUDIO, 1, &audio));
        annLockObject(root, &rootObj);
        annLockObject(audio, &obj);
        // The window hands the end of a sound to the library, as the editor's
        // window procedure does.
        current = this;
        old = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(host.hwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AudioTree::proc)));
    }
    ~AudioTree() {
        SetWindowLongPtrW(host.hwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
        current = nullptr;
        Z_AnnDestroy(root, 0);
    }
    static LRESULT CALLBACK proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
        if (m == MM_MCINOTIFY && current) {
            annAudioOnMciNotify(current->rootObj, wp, lp);
            return 0;
        }
        return CallWindowProcW(current->old, w, m, wp, lp);
    }
    // Pumps messages until the object is inactive or the time is up.
    bool waitInactive(DWORD ms) {
        const DWORD end = GetTickCount() + ms;
        while (obj->activeState && GetTickCount() < end) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
            Sleep(10);
        }
        return obj->activeState == 0;
    }
};
AudioTree* AudioTree::current = nullptr;
}  // namespace

TEST(Audio, FilesThatCannotPlayGiveCannotPlay) {
    const std::wstring notRiff = tempFile(L"zw_not_riff.wav", std::vector<unsigned char>(64, 'x'));
    const std::wstring wav = tempFile(L"zw_named.wav", tinyWav());
    // A playable sound named as a share, a namespace path, a device or a
    // stream never reaches MCI.
    const std::wstring names[] = {L"C:\\no such folder\\missing.wav", notRiff, L"\\\\?\\" + wav,
                                  L"\\\\127.0.0.1\\c$" + wav.substr(2), wav + L":alt", L"nul .wav", L"COM\u00B9.wav",
                                  L"..\\zw_named.wav"};
    for (const auto& name : names) {
        AudioTree t;
        ASSERT_EQ(ANN_SUCCESS, annSetString(&t.obj->text, name.c_str()));
        t.host.clear();
        EXPECT_EQ(ANN_ERR_CANNOT_PLAY, Z_AnnSetActiveState(t.audio, 1));
        EXPECT_EQ(0u, t.obj->activeState);
        EXPECT_EQ(1u, t.host.count(ANN_NOTIFY_ACTIVATED));
        EXPECT_EQ(1u, t.host.count(ANN_NOTIFY_DEACTIVATED));
        EXPECT_EQ(nullptr, t.rootObj->playingAudio);
        EXPECT_EQ(0u, t.rootObj->mciDeviceId);
    }
    DeleteFileW(notRiff.c_str());
    DeleteFileW(wav.c_str());
}

// With a sound device the sound plays to its end; without one the play fails
// (at once or by its notice). Either way the object ends inactive, the host
// told once, and the tree forgets the device.
TEST(Audio, ASoundEndsInactiveWithOrWithoutADevice) {
    const std::wstring wav = tempFile(L"zw_tiny.wav", tinyWav());
    AudioTree t;
    ASSERT_EQ(ANN_SUCCESS, annSetString(&t.obj->text, wav.c_str()));
    t.host.clear();
    const int rc = Z_AnnSetActiveState(t.audio, 1);
    EXPECT_TRUE(rc == ANN_SUCCESS || rc == ANN_ERR_CANNOT_PLAY) << rc;
    if (rc == ANN_SUCCESS) {
        EXPECT_EQ(t.obj, t.rootObj->playingAudio);
        EXPECT_NE(0u, t.rootObj->mciDeviceId);
    }
    EXPECT_TRUE(t.waitInactive(3000));
    EXPECT_EQ(1u, t.host.count(ANN_NOTIFY_ACTIVATED));
    EXPECT_EQ(1u, t.host.count(ANN_NOTIFY_DEACTIVATED));
    EXPECT_EQ(nullptr, t.rootObj->playingAudio);
    EXPECT_EQ(0u, t.rootObj->mciDeviceId);
    DeleteFileW(wav.c_str());
}

TEST(Audio, StopRefusesARootThatIsNoContainerAndStopsAnIdleTree) {
    AudioTree t;
    EXPECT_EQ(ANN_SUCCESS, annStopAudio(t.obj, 1));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, annStopAudio(nullptr, 0));
    HANDLE lone;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreate(ANN_TYPE_AUDIO, &lone));
    AnnObject* o;
    annLockObject(lone, &o);
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, annStopAudio(o, 0));
    // A stale notice of a device the tree does not play changes nothing.
    EXPECT_FALSE(annAudioOnMciNotify(t.rootObj, MCI_NOTIFY_ABORTED, 7));
    Z_AnnDestroy(lone, 0);
}

// With a sound device (ALSA's null device under the test script): a second
// object of the tree stops the first before it opens, the same object again
// starts over, and design mode stops the sound.
TEST(Audio, SwitchingRestartingAndDesignModeStopTheSound) {
    if (waveOutGetNumDevs() == 0) GTEST_SKIP() << "no sound device";
    const std::wstring wav = tempFile(L"zw_long.wav", tinyWav(16000));  // two seconds
    AudioTree t;
    HANDLE second;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateItem(t.root, ANN_TYPE_AUDIO, 1, &second));
    AnnObject* b;
    annLockObject(second, &b);
    ASSERT_EQ(ANN_SUCCESS, annSetString(&t.obj->text, wav.c_str()));
    ASSERT_EQ(ANN_SUCCESS, annSetString(&b->text, wav.c_str()));

    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetActiveState(t.audio, 1));
    t.host.clear();
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetActiveState(second, 1));
    EXPECT_EQ(0u, t.obj->activeState);
    EXPECT_EQ(1u, b->activeState);
    EXPECT_EQ(b, t.rootObj->playingAudio);
    const auto off = t.host.withCode(ANN_NOTIFY_DEACTIVATED);
    ASSERT_EQ(1u, off.size());
    EXPECT_EQ(LPARAM(t.audio), off[0].lParam);

    // The same object again: it starts over, and the host hears ACTIVATED last.
    t.host.clear();
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetActiveState(second, 1));
    ASSERT_FALSE(t.host.messages().empty());
    EXPECT_EQ(uint32_t(ANN_NOTIFY_ACTIVATED), t.host.messages().back().code);
    EXPECT_EQ(b, t.rootObj->playingAudio);
    // An aborted notice of the closed device, dispatched late, does not stop it.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    EXPECT_EQ(1u, b->activeState);

    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetUserMode(t.root, ANN_USERMODE_DESIGN));
    EXPECT_EQ(0u, b->activeState);
    EXPECT_EQ(nullptr, t.rootObj->playingAudio);
    EXPECT_EQ(0u, t.rootObj->mciDeviceId);

    // Freeing the playing object alone closes its sound and the tree forgets it.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetUserMode(t.root, ANN_USERMODE_RUN));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetActiveState(second, 1));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnDestroy(second, 0));
    EXPECT_EQ(nullptr, t.rootObj->playingAudio);
    EXPECT_EQ(0u, t.rootObj->mciDeviceId);
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    DeleteFileW(wav.c_str());
}
