// The capture control: video devices of the capture drivers (avicap32),
// audio devices of wave-in, a capture window of avicap32 inside the window
// it is given, and the capture file. Without a device the lists are empty and
// a start is refused.
#include <windows.h>
#include <mmsystem.h>
#include <vfw.h>

#include <new>
#include <string>

#include "kit.h"

namespace {
// Records video, with sound if asked, from a chosen capture driver into a file through an avicap32
// window. A caller fetches a device list, sets the selection through it, names a file and then
// calls Start. The lists write straight into this object's selection fields, so Start and the size
// getters see a choice without further calls. The capture window and the driver connection are
// made on first need by connect() and dropped when the host window changes. Start and Stop are
// reported by messages posted to the notify window.
const struct {
    LONG w, h;
} kSizes[] = {{160, 120}, {320, 240}, {640, 480}};

class Capture final : public KitObject<Capture, IZwMediaCapture, kitIsCaptureIid> {
public:
    Capture() = default;
    // Stop comes first because it still sends to the capture window, which is destroyed right
    // after.
    ~Capture() {
        Stop();
        if (capWindow_) DestroyWindow(capWindow_);
    }

    HRESULT STDMETHODCALLTYPE Start(LONG mode) override {
        if (mode < ZWMEDIA_START_BOTH || mode > ZWMEDIA_START_AUDIO) return E_INVALIDARG;
        if (capturing_) return E_FAIL;
        // Frames come from a capture driver; sound alone is not recorded.
        if (mode == ZWMEDIA_START_AUDIO || videoDevice_ < 0 || file_.empty()) return E_FAIL;
        if (mode == ZWMEDIA_START_BOTH && audioDevice_ < 0) return E_FAIL;
        if (!connect()) return E_FAIL;
        // The current setup is read first so that fields not set below keep the values the capture
        // window already had.
        CAPTUREPARMS parms = {};
        capCaptureGetSetup(capWindow_, &parms, sizeof parms);
        // With fYield set, avicap32 captures on a background thread, so capCaptureSequence returns
        // while recording goes on. Without it the call would block until the capture ended.
        parms.fYield = TRUE;
        parms.fCaptureAudio = mode == ZWMEDIA_START_BOTH;
        // By default a mouse click can abort a capture; only the keyboard setting is left as it
        // was read.
        parms.fAbortLeftMouse = parms.fAbortRightMouse = FALSE;
        // The driver wants the time per frame in microseconds, cut to a whole number: 15 frames a
        // second gives 1000000 / 15 = 66666.
        if (useFrameRate_) parms.dwRequestMicroSecPerFrame = DWORD(1e6 / frameRate_);
        parms.fLimitEnabled = useTimeLimit_;
        // The limit is in whole seconds, so a fraction is dropped: 2.9 becomes 2. It counts only
        // while fLimitEnabled is set.
        parms.wTimeLimit = UINT(timeLimit_);
        capCaptureSetSetup(capWindow_, &parms, sizeof parms);
        capFileSetCaptureFile(capWindow_, file_.c_str());
        if (!capCaptureSequence(capWindow_)) return E_FAIL;
        capturing_ = true;
        post(ZWMEDIA_CAPTURE_STARTED);
        return S_OK;
    }
    // Returns S_FALSE when nothing is being captured, and then posts no message, so a repeated
    // Stop does not announce a second end.
    HRESULT STDMETHODCALLTYPE Stop() override {
        if (!capturing_) return S_FALSE;
        capCaptureStop(capWindow_);
        capturing_ = false;
        post(ZWMEDIA_CAPTURE_ENDED);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPreview(VARIANT_BOOL* on) override { return getFlag(preview_, on); }
    HRESULT STDMETHODCALLTYPE SetPreview(VARIANT_BOOL on) override {
        preview_ = on != 0;
        if (capWindow_) capPreview(capWindow_, preview_);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetUseFrameRate(VARIANT_BOOL* on) override { return getFlag(useFrameRate_, on); }
    HRESULT STDMETHODCALLTYPE SetUseFrameRate(VARIANT_BOOL on) override {
        useFrameRate_ = on != 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetFrameRate(double* r) override {
        if (!r) return E_POINTER;
        *r = frameRate_;
        return S_OK;
    }
    // A rate of no frames (or of more than a thousand) is refused.
    HRESULT STDMETHODCALLTYPE SetFrameRate(double r) override {
        // Written as a negated comparison so that NaN, which compares false with everything, is
        // refused too.
        if (!(r > 0.0) || r > 1000.0) return E_INVALIDARG;
        frameRate_ = r;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetUseTimeLimit(VARIANT_BOOL* on) override { return getFlag(useTimeLimit_, on); }
    HRESULT STDMETHODCALLTYPE SetUseTimeLimit(VARIANT_BOOL on) override {
        useTimeLimit_ = on != 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTimeLimit(double* s) override {
        if (!s) return E_POINTER;
        *s = timeLimit_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetTimeLimit(double s) override {
        // Zero is allowed, NaN is not. The upper bound keeps the value within 16 bits.
        if (!(s >= 0.0) || s > 65535.0) return E_INVALIDARG;
        timeLimit_ = s;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetFile(BSTR* f) override {
        if (!f) return E_POINTER;
        *f = SysAllocString(file_.c_str());
        // SysAllocString returns a real BSTR even for an empty name, so null here means that
        // memory ran out. The caller frees the string.
        return *f ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE SetFile(BSTR f) override {
        // A null BSTR is a valid empty string and clears the name, after which Start and
        // AllocateFile refuse to run. The longest name taken is 259 characters, leaving room for
        // the terminator within MAX_PATH.
        const size_t n = f ? SysStringLen(f) : 0;
        if (n >= MAX_PATH) return E_INVALIDARG;
        file_.assign(f ? f : L"", n);
        return S_OK;
    }
    // The driver's own dialogs exist only with a connected driver.
    HRESULT STDMETHODCALLTYPE HasPropertyPage(LONG page, VARIANT_BOOL* has) override {
        if (!has) return E_POINTER;
        *has = VARIANT_FALSE;
        CAPDRIVERCAPS caps = {};
        // Asking has a side effect: connect() may create the capture window and attach the driver.
        // The order matters, since the capabilities can be read only from a connected driver.
        if (page == ZWMEDIA_PAGE_VIDEO_DEVICE && connect() && capDriverGetCaps(capWindow_, &caps, sizeof caps) &&
            caps.fHasDlgVideoFormat)
            *has = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ShowPropertyPage(LONG page, HWND owner) override {
        if (page != ZWMEDIA_PAGE_VIDEO_DEVICE || !connect()) return E_FAIL;
        return capDlgVideoFormat(capWindow_) ? S_OK : E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE GetAudioDevices(IZwMediaList** list) override {
        std::vector<KitEntry> e;
        const UINT n = waveInGetNumDevs();
        for (UINT i = 0; i < n && i < 64; ++i) {
            WAVEINCAPSW caps = {};
            if (waveInGetDevCapsW(i, &caps, sizeof caps) == MMSYSERR_NOERROR) e.push_back({caps.szPname});
        }
        // A selection beyond the new list is dropped: with two devices left, a stored 2 becomes
        // -1, meaning none. Start then refuses to record with sound until a device is chosen
        // again.
        if (audioDevice_ >= LONG(e.size())) audioDevice_ = -1;
        return give(list, std::move(e), &audioDevice_);
    }
    HRESULT STDMETHODCALLTYPE GetVideoDevices(IZwMediaList** list) override {
        std::vector<KitEntry> e;
        // avicap32 numbers its drivers from 0 to 9, and gaps are possible, so the loop goes on
        // after an index without a driver.
        for (WORD i = 0; i < 10; ++i) {
            wchar_t name[80], version[80];
            if (capGetDriverDescriptionW(i, name, 80, version, 80)) e.push_back({name});
        }
        if (videoDevice_ >= LONG(e.size())) videoDevice_ = -1;
        return give(list, std::move(e), &videoDevice_);
    }
    HRESULT STDMETHODCALLTYPE SetCaptureWindow(HWND w) override {
        if (w && !IsWindow(w)) return E_INVALIDARG;
        // Capturing must end before its window is destroyed. The new capture window is not made
        // here; setting connected_ back to -1 makes the next connect() build it inside the new
        // host.
        if (capturing_) Stop();
        if (capWindow_) DestroyWindow(capWindow_);
        capWindow_ = nullptr;
        connected_ = -1;
        host_ = w;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE AllocateFile(LONG megabytes) override {
        if (megabytes < 0 || megabytes > 2047 || file_.empty()) return E_INVALIDARG;
        HANDLE f = CreateFileW(file_.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (f == INVALID_HANDLE_VALUE) return E_FAIL;
        // Only ever extends: a larger file that is already there keeps its bytes.
        LARGE_INTEGER size, now;
        // Megabytes to bytes: 100 << 20 is 104857600. The limit of 2047 keeps the size just below
        // 2 GB.
        size.QuadPart = LONGLONG(megabytes) << 20;
        bool ok = GetFileSizeEx(f, &now);
        if (ok && now.QuadPart < size.QuadPart)
            ok = SetFilePointerEx(f, size, nullptr, FILE_BEGIN) && SetEndOfFile(f);
        CloseHandle(f);
        return ok ? S_OK : E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE GetAudioCompressors(IZwMediaList** list) override {
        // The list is empty, so its SetSelection takes nothing but -1.
        return give(list, {}, &audioCompressor_);
    }
    HRESULT STDMETHODCALLTYPE GetVideoCompressors(IZwMediaList** list) override {
        return give(list, {}, &videoCompressor_);
    }
    HRESULT STDMETHODCALLTYPE GetFramesDropped(LONG* n) override { return counter(n, true); }
    HRESULT STDMETHODCALLTYPE GetFramesCaptured(LONG* n) override { return counter(n, false); }
    HRESULT STDMETHODCALLTYPE GetDisplayMode(LONG* m) override {
        if (!m) return E_POINTER;
        *m = displayMode_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetDisplayMode(LONG m) override {
        if (m < ZWMEDIA_DISPLAY_BOTH || m > ZWMEDIA_DISPLAY_AUDIO) return E_INVALIDARG;
        displayMode_ = m;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetNotifyWindow(HWND w, UINT message) override {
        if (w && !IsWindow(w)) return E_INVALIDARG;
        notify_ = w;
        message_ = message;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetVideoWidth(LONG* w) override {
        if (!w) return E_POINTER;
        if (videoDevice_ < 0) return E_FAIL;
        *w = kSizes[videoSize_ < 0 ? 1 : videoSize_].w;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetVideoHeight(LONG* h) override {
        if (!h) return E_POINTER;
        if (videoDevice_ < 0) return E_FAIL;
        *h = kSizes[videoSize_ < 0 ? 1 : videoSize_].h;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPreviewInDialog(VARIANT_BOOL* on) override { return getFlag(previewInDialog_, on); }
    HRESULT STDMETHODCALLTYPE SetPreviewInDialog(VARIANT_BOOL on) override {
        previewInDialog_ = on != 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetVideoSizes(IZwMediaList** list) override {
        std::vector<KitEntry> e;
        if (videoDevice_ >= 0)
            for (const auto& s : kSizes) e.push_back({L"", s.w, s.h, true});
        // Without a video device the list is empty, so this also forgets an earlier size: a stored
        // 2 is not below 0 entries and becomes -1.
        if (videoSize_ >= LONG(e.size())) videoSize_ = -1;
        return give(list, std::move(e), &videoSize_);
    }

private:
    HRESULT getFlag(bool v, VARIANT_BOOL* out) {
        if (!out) return E_POINTER;
        *out = v ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    // Hands the list a pointer to one of this object's fields together with the object itself as
    // owner. The list's reference on the owner keeps that field alive for as long as the list
    // exists.
    HRESULT give(IZwMediaList** list, std::vector<KitEntry> e, LONG* selection) {
        if (!list) return E_POINTER;
        *list = kitCreateList(std::move(e), selection, this);
        return *list ? S_OK : E_OUTOFMEMORY;
    }
    // Without a connected driver the count is zero and the call still succeeds; asking does not
    // connect one.
    HRESULT counter(LONG* n, bool dropped) {
        if (!n) return E_POINTER;
        *n = 0;
        if (!capWindow_ || connected_ != 1) return S_OK;
        CAPSTATUS st = {};
        if (capGetStatus(capWindow_, &st, sizeof st)) *n = LONG(dropped ? st.dwCurrentVideoFramesDropped : st.dwCurrentVideoFrame);
        return S_OK;
    }
    // The capture driver of the chosen device, in a capture window inside the
    // window given; false without a device or a driver.
    bool connect() {
        if (videoDevice_ < 0) return false;
        // Reuses the connection while the chosen device is the same. A failed attempt leaves
        // connected_ at 0, so the next call tries again, and a changed selection connects the new
        // driver in the same window.
        if (connected_ == 1 && connectedDevice_ == videoDevice_) return true;
        if (!capWindow_) {
            capWindow_ = capCreateCaptureWindowW(L"", host_ ? WS_CHILD | WS_VISIBLE : 0, 0, 0, 1, 1, host_, 0);
            if (!capWindow_) return false;
        }
        connected_ = capDriverConnect(capWindow_, videoDevice_) ? 1 : 0;
        connectedDevice_ = videoDevice_;
        return connected_ == 1;
    }
    void post(WPARAM code) {
        // Posted rather than sent, so a slow receiver cannot hold up the caller.
        if (notify_) PostMessageW(notify_, message_, code, 0);
    }

    HWND host_ = nullptr, capWindow_ = nullptr, notify_ = nullptr;
    UINT message_ = 0;
    // -1 before an attempt, 0 after a failed one, 1 while a driver is connected. connectedDevice_
    // is the index the last attempt used.
    int connected_ = -1;
    LONG connectedDevice_ = -1;
    bool capturing_ = false;
    bool preview_ = true, useFrameRate_ = false, useTimeLimit_ = false, previewInDialog_ = true;
    double frameRate_ = 15.0, timeLimit_ = 10.0;
    std::wstring file_;
    // Indexes into the lists handed out, -1 for none. List objects write them through pointers, so
    // they can change without a call to this class.
    LONG videoDevice_ = -1, audioDevice_ = -1, videoCompressor_ = -1, audioCompressor_ = -1, videoSize_ = -1;
    LONG displayMode_ = ZWMEDIA_DISPLAY_BOTH;
};
}  // namespace

HRESULT kitCreateCapture(REFIID iid, void** out) {
    auto* c = new (std::nothrow) Capture();
    if (!c) return E_OUTOFMEMORY;
    HRESULT hr = c->QueryInterface(iid, out);
    // The object starts with one reference and QueryInterface adds the caller's. Dropping the
    // first leaves the caller as sole owner or, if the interface was refused, deletes the object.
    c->Release();
    return hr;
}
