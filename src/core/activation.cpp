// Activation of the objects that do something when the host (or the user in
// run mode) switches them on: audio, buttons, hotspots, pushpins, video and
// the automation.
#include "core/activation.h"
#include "core/audio.h"
#include "core/fields.h"
#include "core/gdi.h"
#include "core/library.h"
#include "core/notify.h"
#include "core/services.h"
#include "core/update.h"
#include "zwkrn.h"
#include "zwann/properties.h"

namespace {
void repaint(AnnObject* o) {
    annUpdateObject(o, ANN_UPDATE_REPAINT);
}

// A visible object's window shows the change at once.
void updateWindowNow(AnnObject* o) {
    if (o->visible && o->window) UpdateWindow(o->window);
}

// The button is redrawn at once on its window over its update rectangle, so
// that the press shows before the host reacts to the notification.
void redrawButtonNow(AnnObject* o) {
    annUpdateObject(o, ANN_UPDATE_RECALC);
    AnnWindowDC dc(o->window);
    if (!dc) return;
    const RECT area = o->updateRect;
    annServices().drawTree(dc.get(), &area, o);
}

int activateAudio(AnnObject* o, uint32_t state) {
    if (state == 0) {
        // Its sound stops with it, so that no later end notice reports it again.
        annReleaseAudio(o);
        if (o->activeState) {
            o->activeState = 0;
            repaint(o);
            annNotifyObject(o, ANN_NOTIFY_DEACTIVATED);
        }
        return ANN_SUCCESS;
    }
    if (!o->text) return ANN_ERR_CANNOT_PLAY;
    HMODULE winmm = annLoadWinMM();
    if (!winmm || !GetProcAddress(winmm, "PlaySound")) return ANN_ERR_NOT_SUPPORTED;
    o->activeState = 1;
    repaint(o);
    updateWindowNow(o);
    annNotifyObject(o, ANN_NOTIFY_ACTIVATED);
    // A sound that cannot start leaves the object inactive, the host told so.
    const int rc = annPlayAudio(o);
    return rc == ANN_SUCCESS ? ANN_SUCCESS : ANN_ERR_CANNOT_PLAY;
}

int activateButton(AnnObject* o, uint32_t state) {
    if (state == 1) {
        if (o->activeState) return ANN_SUCCESS;
        o->activeState = 1;
        if (o->window) {
            redrawButtonNow(o);
            annNotifyObject(o, ANN_NOTIFY_ACTIVATED);
        }
    } else if (o->activeState) {
        o->activeState = 0;
        if (o->window) {
            redrawButtonNow(o);
            annNotifyObject(o, ANN_NOTIFY_DEACTIVATED);
        }
    }
    return ANN_SUCCESS;
}

int activateHotspot(AnnObject* o, uint32_t state) {
    if (state == 1) {
        if (o->activeState) return ANN_SUCCESS;
        o->activeState = 1;
        annNotifyObject(o, ANN_NOTIFY_ACTIVATED);
    } else if (o->activeState) {
        o->activeState = 0;
        annNotifyObject(o, ANN_NOTIFY_DEACTIVATED);
    }
    return ANN_SUCCESS;
}

int activatePushpin(AnnObject* o, uint32_t state) {
    if (state == 1) {
        if (o->activeState) return ANN_SUCCESS;
        o->activeState = 1;
        repaint(o);
        updateWindowNow(o);
        annNotifyObject(o, ANN_NOTIFY_ACTIVATED);
    } else if (o->activeState) {
        o->activeState = 0;
        repaint(o);
        updateWindowNow(o);
        annNotifyObject(o, ANN_NOTIFY_DEACTIVATED);
    }
    return ANN_SUCCESS;
}

// Video plays in the multimedia kit's modal playback dialog, which belongs to
// the media windows.
int activateVideo(AnnObject* o, uint32_t state) {
    if (state == 1 && !o->text) return ANN_ERR_CANNOT_PLAY;
    return annServices().playVideo(o, state);
}
}  // namespace

int annSetActiveState(AnnObject* o, uint32_t state) {
    if (!o) return ANN_ERR_INVALID_PARAMETER;
    const bool checksState = o->type == ANN_TYPE_AUDIO || o->type == ANN_TYPE_BUTTON || o->type == ANN_TYPE_HOTSPOT ||
                             o->type == ANN_TYPE_FREEHANDHOTSPOT || o->type == ANN_TYPE_PUSHPIN ||
                             o->type == ANN_TYPE_VIDEO;
    if (checksState && state > 1) return ANN_ERR_INVALID_PARAMETER;
    switch (o->type) {
    case ANN_TYPE_AUDIO: return activateAudio(o, state);
    case ANN_TYPE_BUTTON: return activateButton(o, state);
    case ANN_TYPE_HOTSPOT:
    case ANN_TYPE_FREEHANDHOTSPOT: return activateHotspot(o, state);
    case ANN_TYPE_PUSHPIN: return activatePushpin(o, state);
    case ANN_TYPE_VIDEO: return activateVideo(o, state);
    case ANN_TYPE_AUTOMATION: return annServices().attachAutomation(o, state);
    default: return ANN_ERR_NOT_SUPPORTED;
    }
}

extern "C" int ZWANN_API Z_AnnSetActiveState(HANDLE h, uint32_t state) {
    AnnObject* o;
    if (annLockObject(h, &o) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    return annSetActiveState(o, state);
}
