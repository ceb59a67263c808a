// The multimedia kit as the library uses it: creating its player and capture
// control, and the warning shown without it.
#include "ui/media.h"

#include "core/library.h"
#include "core/text_table.h"
#include "zwmedia.h"

// The command handler clears the backup record by this size.
static_assert(sizeof(AnnCaptureSettings) == 640, "AnnCaptureSettings is 640 bytes");

namespace {
// Tries each kit version, newest first, for one kind of object.
HRESULT createKitObject(const CLSID* classes, const IID* interfaces, IUnknown** slot) {
    *slot = nullptr;
    AnnCoCreateInstanceProc create = annLoadOle32() ? annCoCreateInstance() : nullptr;
    if (!create) return E_FAIL;
    HRESULT hr = E_FAIL;
    for (int i = 0; i < ZWMEDIA_VERSIONS; ++i) {
        void* out = nullptr;
        hr = create(classes[i], nullptr, CLSCTX_INPROC_SERVER, interfaces[i], &out);
        if (SUCCEEDED(hr) && out) {
            *slot = static_cast<IUnknown*>(out);
            return hr;
        }
        if (SUCCEEDED(hr)) hr = E_FAIL;
    }
    return hr;
}
}  // namespace

int annCreateMediaPlayer(IUnknown** slot) {
    if (!slot) return -1;
    HRESULT hr = createKitObject(ZWMEDIA_CLSID_PLAYER, ZWMEDIA_IID_PLAYER, slot);
    if (SUCCEEDED(hr)) annSetMediaKitAvailable(true);
    return SUCCEEDED(hr) ? int(hr & 0x7FFFFFFF) : (hr < 0 ? int(hr) : -1);
}

void annCreateMediaCapture(AnnObject* automation) {
    if (!automation || !automation->autoData) return;
    AnnCaptureSettings* s = automation->autoData->capture;
    if (!s || s->control) return;
    if (SUCCEEDED(createKitObject(ZWMEDIA_CLSID_CAPTURE, ZWMEDIA_IID_CAPTURE, &s->control)))
        annSetMediaKitAvailable(true);
    else
        s->control = nullptr;
}

void annShowMediaNotInstalled(HWND owner, const AnnObject* automation) {
    const wchar_t* text = annEffectiveAutoText(automation, 378);
    if (!text || !*text) return;
    MessageBoxW(owner, text, annEffectiveAutoText(automation, 380), MB_OK | MB_ICONWARNING);
}
