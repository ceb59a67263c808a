// Sound of audio objects: one sound per object tree, played by MCI's
// "waveaudio" device; the tree's root records the open device and the object
// that plays.
#include "core/audio.h"

#include <mmsystem.h>

#include <string>

#include "core/file_names.h"
#include "core/library.h"
#include "core/notify.h"
#include "core/tree.h"
#include "core/update.h"

namespace {
typedef MCIERROR(WINAPI* MciSendProc)(MCIDEVICEID, UINT, DWORD_PTR, DWORD_PTR);
FARPROC g_mciW = nullptr;
FARPROC g_mciA = nullptr;

uint32_t send(FARPROC& cache, const char* name, uint32_t device, uint32_t message, uint32_t flags,
              DWORD_PTR params) {
    if (!cache) {
        HMODULE winmm = annLoadWinMM();
        if (!winmm) return MCIERR_CANNOT_LOAD_DRIVER;
        cache = GetProcAddress(winmm, name);
        if (!cache) return MCIERR_CANNOT_LOAD_DRIVER;
    }
    return reinterpret_cast<MciSendProc>(reinterpret_cast<void*>(cache))(device, message, flags, params);
}

uint32_t mci(uint32_t device, uint32_t message, uint32_t flags, DWORD_PTR params) {
    return annIsWindows9x() ? annMciSendCommandA(device, message, flags, params)
                            : annMciSendCommandW(device, message, flags, params);
}

// The root that records the tree's sound: the top of the parent chain (an
// object without a container is its own root).
AnnObject* soundRoot(AnnObject* obj) {
    return annGetRootContainer(obj);
}

void switchOff(AnnObject* o) {
    o->activeState = 0;
    annUpdateObject(o, ANN_UPDATE_REPAINT);
    if (o->window) SendMessageW(o->window, ANN_MSG_NOTIFY, ANN_NOTIFY_DEACTIVATED, LPARAM(annObjectHandle(o)));
}

// Closes the device a root records and forgets it and the playing object.
void closeDevice(AnnObject* root) {
    if (root->mciDeviceId) mci(root->mciDeviceId, MCI_CLOSE, MCI_WAIT, 0);
    root->mciDeviceId = 0;
    root->playingAudio = nullptr;
}

// Stops whatever the root records, for annPlayAudio (the root may be an audio
// object of its own).
void stopRoot(AnnObject* root) {
    AnnObject* playing = root->playingAudio;
    if (playing && annIsLiveObject(playing)) switchOff(playing);
    closeDevice(root);
    MSG msg;
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE) && msg.message == MM_MCINOTIFY &&
        GetMessageW(&msg, nullptr, MM_MCINOTIFY, MM_MCINOTIFY) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}
}  // namespace

uint32_t annMciSendCommandW(uint32_t device, uint32_t message, uint32_t flags, DWORD_PTR params) {
    return send(g_mciW, "mciSendCommandW", device, message, flags, params);
}

uint32_t annMciSendCommandA(uint32_t device, uint32_t message, uint32_t flags, DWORD_PTR params) {
    return send(g_mciA, "mciSendCommandA", device, message, flags, params);
}

int annStopAudio(AnnObject* obj, int options) {
    if (!obj) return ANN_ERR_INVALID_PARAMETER;
    AnnObject* root = soundRoot(obj);
    if (!root || root->type != ANN_TYPE_CONTAINER) return ANN_ERR_INVALID_PARAMETER;
    AnnObject* playing = root->playingAudio;
    if (!(options & 2) && playing && annIsLiveObject(playing)) switchOff(playing);
    closeDevice(root);
    if (options & 1) {
        // Closing a device that plays posts an aborted notice; one at the
        // head of the queue is handled now, before the next sound opens.
        MSG msg;
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE) && msg.message == MM_MCINOTIFY &&
            GetMessageW(&msg, nullptr, MM_MCINOTIFY, MM_MCINOTIFY) > 0) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return ANN_SUCCESS;
}

int annPlayAudio(AnnObject* obj) {
    if (!obj || obj->type != ANN_TYPE_AUDIO) return ANN_ERR_INVALID_PARAMETER;
    AnnObject* root = soundRoot(obj);
    if (!root) return ANN_ERR_INVALID_PARAMETER;
    if (root->playingAudio == obj) {
        // The same object again: it starts over from the beginning.
        stopRoot(root);
        obj->activeState = 1;
        annUpdateObject(obj, ANN_UPDATE_REPAINT);
        if (obj->window) SendMessageW(obj->window, ANN_MSG_NOTIFY, ANN_NOTIFY_ACTIVATED, LPARAM(annObjectHandle(obj)));
    } else if (root->playingAudio || root->mciDeviceId) {
        stopRoot(root);
    }

    // A sound's name is anyone's choice: only plain local files reach MCI.
    if (obj->text && obj->text[0] && !annIsSafeFileName(obj->text)) {
        switchOff(obj);
        return ANN_ERR_CANNOT_PLAY;
    }
    uint32_t rc;
    MCIDEVICEID device = 0;
    if (annIsWindows9x()) {
        std::string element;
        if (obj->text) {
            int n = WideCharToMultiByte(CP_ACP, 0, obj->text, -1, nullptr, 0, nullptr, nullptr);
            if (n > 0) {
                element.resize(size_t(n));
                WideCharToMultiByte(CP_ACP, 0, obj->text, -1, element.data(), n, nullptr, nullptr);
            }
        }
        MCI_OPEN_PARMSA open = {};
        open.lpstrDeviceType = "waveaudio";
        open.lpstrElementName = element.empty() ? nullptr : element.c_str();
        rc = annMciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT | MCI_WAIT, DWORD_PTR(&open));
        device = open.wDeviceID;
    } else {
        MCI_OPEN_PARMSW open = {};
        open.lpstrDeviceType = L"waveaudio";
        open.lpstrElementName = obj->text;
        rc = annMciSendCommandW(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT | MCI_WAIT, DWORD_PTR(&open));
        device = open.wDeviceID;
    }
    if ((rc != 0 && rc != MCIERR_DEVICE_OPEN) || device == 0) {
        // Missing, unreadable or unplayable: nothing plays, and the object
        // does not stay active.
        if (rc == 0 && device) mci(device, MCI_CLOSE, MCI_WAIT, 0);
        switchOff(obj);
        return ANN_ERR_CANNOT_PLAY;
    }
    root->mciDeviceId = device;
    MCI_SEEK_PARMS seek = {};
    mci(device, MCI_SEEK, MCI_SEEK_TO_START | MCI_WAIT, DWORD_PTR(&seek));
    MCI_PLAY_PARMS play = {};
    play.dwCallback = DWORD_PTR(obj->window);
    if (mci(device, MCI_PLAY, MCI_NOTIFY, DWORD_PTR(&play)) != 0) {
        closeDevice(root);
        switchOff(obj);
        return ANN_ERR_CANNOT_PLAY;
    }
    root->playingAudio = obj;
    return ANN_SUCCESS;
}

bool annAudioOnMciNotify(AnnObject* root, WPARAM flags, LPARAM device) {
    if (!root) return false;
    root = soundRoot(root);
    if (!root || !root->mciDeviceId || uint32_t(device) != root->mciDeviceId) return false;
    if (flags != MCI_NOTIFY_SUCCESSFUL && flags != MCI_NOTIFY_FAILURE) return false;
    AnnObject* playing = root->playingAudio;
    if (playing && annIsLiveObject(playing)) switchOff(playing);
    closeDevice(root);
    return true;
}

void annReleaseAudio(AnnObject* obj) {
    if (!obj) return;
    AnnObject* root = soundRoot(obj);
    if (root && (root->playingAudio == obj || (root == obj && obj->mciDeviceId))) closeDevice(root);
}
