// Stopping the audio playing in a tree: the playing object is switched off
// and the tree's MCI device closed.
#include "core/audio.h"

#include <mmsystem.h>

#include "core/tree.h"

int annStopAudio(AnnObject* obj, int options) {
    AnnObject* root = annGetRootContainer(obj);
    if (!root || root->type != ANN_TYPE_CONTAINER) return ANN_ERR_INVALID_PARAMETER;
    AnnObject* playing = root->cont.playingAudio;
    if (!(options & 2) && playing && annIsLiveObject(playing)) {
        playing->activeState = 0;
        if (playing->window) {
            InvalidateRect(playing->window, &playing->updateRect, TRUE);
            SendMessageW(playing->window, ANN_MSG_NOTIFY, ANN_NOTIFY_DEACTIVATED, LPARAM(annObjectHandle(playing)));
        }
    }
    if (root->cont.mciDeviceId) {
        mciSendCommandW(root->cont.mciDeviceId, MCI_CLOSE, MCI_WAIT, 0);
        root->cont.mciDeviceId = 0;
    }
    root->cont.playingAudio = nullptr;
    if ((options & 1) && root->window) {
        MSG msg;
        if (PeekMessageW(&msg, root->window, MM_MCINOTIFY, MM_MCINOTIFY, PM_REMOVE)) DispatchMessageW(&msg);
    }
    return ANN_SUCCESS;
}
