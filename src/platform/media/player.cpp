// The player: MCI's "avivideo" device (and "waveaudio" for sound files),
// drawing into the window it is given and reporting its state, position and
// selection to its notify window.
#include <windows.h>
#include <mmsystem.h>
#include <digitalv.h>

#include <algorithm>
#include <new>

#include "kit.h"

namespace {
// Plays one file at a time by sending commands to an MCI device, and tracks the playback state
// itself. Open creates the device, and the other calls act on it until Close. A hidden
// message-only window, the sink, receives MCI's completion notice and a timer's ticks, and
// sinkProc passes both to the Player, which posts state and position changes to the notify window.
// Positions run from 0 to 10000 whatever the file's length. The thread that first opens a file
// owns the sink, so it must run a message loop for those notices to arrive.
const wchar_t kSinkClass[] = L"ZwMediaPlayerSink";
const UINT_PTR kTimer = 1;

// Only the text after the last dot counts, in either case: "a.b.WAV" is a sound file, and a name
// without a dot goes to the video device.
bool isWave(const wchar_t* file) {
    const wchar_t* dot = wcsrchr(file, L'.');
    return dot && _wcsicmp(dot, L".wav") == 0;
}

class Player;
// Declared ahead because makeSink registers it, while its body needs the complete Player.
LRESULT CALLBACK sinkProc(HWND, UINT, WPARAM, LPARAM);

class Player final : public KitObject<Player, IZwMediaPlayer, kitIsPlayerIid> {
public:
    Player() = default;
    // Close goes first, as it stops the timer that belongs to the sink window.
    ~Player() {
        Close();
        if (sink_) DestroyWindow(sink_);
    }

    HRESULT STDMETHODCALLTYPE Open(BSTR file) override {
        if (!file || !*file) return E_INVALIDARG;
        // The old file is closed before the new one is tried, so a failed Open leaves the player
        // closed, not on the earlier file.
        Close();
        if (!makeSink()) return E_FAIL;
        wave_ = isWave(file);
        MCI_DGV_OPEN_PARMSW open = {};
        open.lpstrDeviceType = const_cast<wchar_t*>(wave_ ? L"waveaudio" : L"avivideo");
        open.lpstrElementName = file;
        DWORD flags = MCI_OPEN_TYPE | MCI_OPEN_ELEMENT | MCI_WAIT;
        // With a video window set, the picture is opened as a child of it. Otherwise the device
        // makes a window of its own.
        if (!wave_ && video_) {
            open.hWndParent = video_;
            open.dwStyle = WS_CHILD;
            flags |= MCI_DGV_OPEN_PARENT | MCI_DGV_OPEN_WS;
        }
        if (mciSendCommandW(0, MCI_OPEN, flags, DWORD_PTR(&open)) != 0 || !open.wDeviceID) return E_FAIL;
        device_ = open.wDeviceID;
        if (!wave_) {
            if (video_) {
                MCI_DGV_WINDOW_PARMSW win = {};
                win.hWnd = video_;
                mciSendCommandW(device_, MCI_WINDOW, MCI_DGV_WINDOW_HWND | MCI_WAIT, DWORD_PTR(&win));
                fitToWindow();
            }
            // The rate may have been set while nothing was open, so it is sent to each new video
            // device.
            applyRate();
        }
        // The selection covers the whole file again before the new state is announced.
        selStart_ = 0;
        selEnd_ = 10000;
        setState(ZWMEDIA_STATE_STOPPED);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Play() override {
        if (!device_) return E_FAIL;
        // At the end of the file there is nothing left to play, so playing starts over from the
        // beginning.
        if (position() >= 10000) seekTo(0);
        MCI_PLAY_PARMS play = {};
        play.dwCallback = DWORD_PTR(sink_);
        // Without MCI_WAIT the call returns as soon as playing begins. MCI_NOTIFY makes MCI post
        // MM_MCINOTIFY to the sink window when it is over.
        if (mciSendCommandW(device_, MCI_PLAY, MCI_NOTIFY, DWORD_PTR(&play)) != 0) return E_FAIL;
        setState(ZWMEDIA_STATE_PLAYING);
        // Reports the position about ten times a second. Setting the same timer again replaces it,
        // so repeated calls do not add timers.
        SetTimer(sink_, kTimer, 100, nullptr);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Pause() override {
        if (!device_) return E_FAIL;
        if (mciSendCommandW(device_, MCI_PAUSE, MCI_WAIT, 0) != 0) return E_FAIL;
        // The timer runs on, but onTimer ignores its ticks in any state other than playing.
        setState(ZWMEDIA_STATE_PAUSED);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Stop() override {
        if (!device_) return E_FAIL;
        mciSendCommandW(device_, MCI_STOP, MCI_WAIT, 0);
        seekTo(0);
        setState(ZWMEDIA_STATE_STOPPED);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetRate(double* rate) override {
        if (!rate) return E_POINTER;
        *rate = rate_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetRate(double rate) override {
        // The negated comparison also refuses NaN. The rate is kept without a device, and Open
        // applies it later.
        if (!(rate > 0.0) || rate > 100.0) return E_INVALIDARG;
        rate_ = rate;
        applyRate();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetVolume(LONG* v) override {
        if (!v) return E_POINTER;
        *v = volume_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetVolume(LONG v) override {
        volume_ = std::clamp<LONG>(v, -10000, 0);
        if (device_ && !wave_) {
            MCI_DGV_SETAUDIO_PARMSW a = {};
            a.dwItem = MCI_DGV_SETAUDIO_VOLUME;
            // Maps the range -10000 to 0 onto the device's scale of 0 to 1000: 0 gives 1000, -2000
            // gives 500, and -4000 or lower gives silence.
            a.dwValue = DWORD(std::max<LONG>(0, 1000 + volume_ / 4));
            mciSendCommandW(device_, MCI_SETAUDIO, MCI_DGV_SETAUDIO_ITEM | MCI_DGV_SETAUDIO_VALUE | MCI_WAIT,
                            DWORD_PTR(&a));
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetBalance(LONG* b) override {
        if (!b) return E_POINTER;
        *b = balance_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetBalance(LONG b) override {
        balance_ = std::clamp<LONG>(b, -10000, 10000);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetState(LONG* s) override {
        if (!s) return E_POINTER;
        *s = state_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTimePosition(double* s) override {
        if (!s) return E_POINTER;
        DWORD ms;
        if (!status(MCI_FORMAT_MILLISECONDS, MCI_STATUS_POSITION, &ms)) return E_FAIL;
        *s = ms / 1000.0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDuration(double* s) override {
        if (!s) return E_POINTER;
        DWORD ms;
        if (!status(MCI_FORMAT_MILLISECONDS, MCI_STATUS_LENGTH, &ms)) return E_FAIL;
        *s = ms / 1000.0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetVideoWindow(HWND w) override {
        if (w && !IsWindow(w)) return E_INVALIDARG;
        video_ = w;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetCurrentFrame(LONG* f) override {
        if (!f) return E_POINTER;
        DWORD v;
        // Sound has no frames, so it is refused before the device is asked.
        if (wave_ || !status(MCI_FORMAT_FRAMES, MCI_STATUS_POSITION, &v)) return E_FAIL;
        *f = LONG(v);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetFrameCount(LONG* c) override {
        if (!c) return E_POINTER;
        DWORD v;
        if (wave_ || !status(MCI_FORMAT_FRAMES, MCI_STATUS_LENGTH, &v)) return E_FAIL;
        *c = LONG(v);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetNotifyWindow(HWND w, UINT message) override {
        if (w && !IsWindow(w)) return E_INVALIDARG;
        notify_ = w;
        message_ = message;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Seek(LONG pos) override {
        if (!device_) return E_FAIL;
        if (pos < 0 || pos > 10000) return E_INVALIDARG;
        return seekTo(pos) ? S_OK : E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE GetVideoSize(LONG* w, LONG* h) override {
        if (!w || !h) return E_POINTER;
        if (!device_ || wave_) return E_FAIL;
        MCI_DGV_RECT_PARMS r = {};
        if (mciSendCommandW(device_, MCI_WHERE, MCI_DGV_WHERE_SOURCE | MCI_WAIT, DWORD_PTR(&r)) != 0) return E_FAIL;
        *w = r.rc.right - r.rc.left;
        *h = r.rc.bottom - r.rc.top;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetShowDisplay(VARIANT_BOOL show) override {
        showDisplay_ = show != 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetAutoSize(BOOL autoSize) override {
        autoSize_ = autoSize != 0;
        // Turning automatic sizing off stretches the picture to the window at once; with it on,
        // fitToWindow returns without doing anything.
        if (device_) fitToWindow();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE NextFrame() override { return step(false); }
    HRESULT STDMETHODCALLTYPE PreviousFrame() override { return step(true); }
    HRESULT STDMETHODCALLTYPE GetCapabilities(LONG query, LONG* caps) override {
        if (!caps) return E_POINTER;
        LONG all = ZWMEDIA_CAN_FORWARD | ZWMEDIA_CAN_REWIND;
        if (device_ && !wave_) all |= ZWMEDIA_CAN_NEXT | ZWMEDIA_CAN_PREVIOUS;
        *caps = device_ ? (all & query) : 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetSelectionStart() override {
        if (!device_) return E_FAIL;
        selStart_ = position();
        // Keeps start at or before end: with 2000 to 3000 selected and the position at 5000, both
        // become 5000. The message carries start in the low word and end in the high word, and
        // 10000 fits in either.
        if (selEnd_ < selStart_) selEnd_ = selStart_;
        post(ZWMEDIA_NOTIFY_SELECTION, MAKELPARAM(selStart_, selEnd_));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetSelectionEnd() override {
        if (!device_) return E_FAIL;
        selEnd_ = position();
        if (selStart_ > selEnd_) selStart_ = selEnd_;
        post(ZWMEDIA_NOTIFY_SELECTION, MAKELPARAM(selStart_, selEnd_));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Rewind() override { return jump(0); }
    HRESULT STDMETHODCALLTYPE Forward() override { return jump(10000); }
    HRESULT STDMETHODCALLTYPE Close() override {
        // The timer is stopped even without a device. Closing twice is harmless, since setState
        // posts nothing unless the state changes.
        if (sink_) KillTimer(sink_, kTimer);
        if (device_) {
            mciSendCommandW(device_, MCI_CLOSE, MCI_WAIT, 0);
            device_ = 0;
            setState(ZWMEDIA_STATE_CLOSED);
        }
        return S_OK;
    }

    // From the sink window.
    void onMciNotify(WPARAM flags, LPARAM device) {
        // Notices are queued, so one may come from a device closed since, or after a pause; both
        // are dropped here.
        if (MCIDEVICEID(device) != device_ || state_ != ZWMEDIA_STATE_PLAYING) return;
        // Superseded and aborted notices are passed over, because a new play or a seek causes them
        // and the file has not ended. A failure while playing does count as the end.
        if (flags == MCI_NOTIFY_SUCCESSFUL || flags == MCI_NOTIFY_FAILURE) {
            KillTimer(sink_, kTimer);
            // The final position goes out before the state, so the receiver has it when it hears
            // of the stop.
            post(ZWMEDIA_NOTIFY_POSITION, position());
            setState(ZWMEDIA_STATE_STOPPED);
        }
    }
    void onTimer() {
        if (state_ == ZWMEDIA_STATE_PLAYING) post(ZWMEDIA_NOTIFY_POSITION, position());
    }

private:
    bool makeSink() {
        if (sink_) return true;
        static bool registered = false;
        if (!registered) {
            WNDCLASSW wc = {};
            wc.lpfnWndProc = sinkProc;
            wc.hInstance = g_kitModule;
            wc.lpszClassName = kSinkClass;
            // The class is registered once and shared by the players. Finding it already there is
            // as good as registering it.
            registered = RegisterClassW(&wc) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
        }
        // The last argument reaches sinkProc in WM_NCCREATE, which is how the window learns its
        // Player.
        sink_ = CreateWindowExW(0, kSinkClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, g_kitModule, this);
        return sink_ != nullptr;
    }
    void post(WPARAM code, LPARAM value) {
        if (notify_) PostMessageW(notify_, message_, code, value);
    }
    void setState(LONG s) {
        // The state is announced on a change only, so callers may set it without checking first.
        if (s == state_) return;
        state_ = s;
        post(ZWMEDIA_NOTIFY_STATE, s);
    }
    bool status(DWORD format, DWORD item, DWORD* out) {
        if (!device_) return false;
        MCI_SET_PARMS set = {};
        // The device remembers its time format, and frame queries switch it, so it is set before
        // each query. It stays set afterwards, and seekTo relies on that.
        set.dwTimeFormat = format;
        if (mciSendCommandW(device_, MCI_SET, MCI_SET_TIME_FORMAT | MCI_WAIT, DWORD_PTR(&set)) != 0) return false;
        MCI_STATUS_PARMS st = {};
        st.dwItem = item;
        if (mciSendCommandW(device_, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, DWORD_PTR(&st)) != 0) return false;
        *out = DWORD(st.dwReturn);
        return true;
    }
    // The position in ten-thousandths of the length: 30000 ms of 120000 ms is 2500. It is 0 when
    // the device does not answer or the length is zero, which also avoids the division. The
    // product is 64 bits wide because ten minutes, 600000 * 10000, already exceeds 32 bits.
    LONG position() {
        DWORD pos, len;
        if (!status(MCI_FORMAT_MILLISECONDS, MCI_STATUS_LENGTH, &len) || len == 0 ||
            !status(MCI_FORMAT_MILLISECONDS, MCI_STATUS_POSITION, &pos))
            return 0;
        return LONG(std::min<ULONGLONG>(10000, ULONGLONG(pos) * 10000 / len));
    }
    bool seekTo(LONG pos) {
        DWORD len;
        if (!status(MCI_FORMAT_MILLISECONDS, MCI_STATUS_LENGTH, &len)) return false;
        const bool playing = state_ == ZWMEDIA_STATE_PLAYING;
        MCI_SEEK_PARMS seek = {};
        // The reverse of position(): 2500 of 120000 ms is 30000. MCI reads dwTo in the current
        // time format, which the length query above has left at milliseconds.
        seek.dwTo = DWORD(ULONGLONG(len) * ULONGLONG(pos) / 10000);
        if (mciSendCommandW(device_, MCI_SEEK, MCI_TO | MCI_WAIT, DWORD_PTR(&seek)) != 0) return false;
        // A seek ends the running play, so it is started again with a new notice; otherwise the
        // end of the file would go unreported.
        if (playing) {
            MCI_PLAY_PARMS play = {};
            play.dwCallback = DWORD_PTR(sink_);
            mciSendCommandW(device_, MCI_PLAY, MCI_NOTIFY, DWORD_PTR(&play));
        } else if (state_ == ZWMEDIA_STATE_STOPPED && pos != 0) {
            setState(ZWMEDIA_STATE_PAUSED);
        }
        return true;
    }
    HRESULT jump(LONG pos) {
        if (!device_) return E_FAIL;
        if (!seekTo(pos)) return E_FAIL;
        // Reports the position asked for, without measuring where the device landed.
        post(ZWMEDIA_NOTIFY_POSITION, pos);
        return S_OK;
    }
    HRESULT step(bool back) {
        if (!device_ || wave_) return E_FAIL;
        // Leaves the playing state first, so timer ticks are ignored while single frames are
        // shown.
        if (state_ == ZWMEDIA_STATE_PLAYING) Pause();
        MCI_DGV_STEP_PARMS st = {};
        st.dwFrames = 1;
        if (mciSendCommandW(device_, MCI_STEP, MCI_DGV_STEP_FRAMES | (back ? MCI_DGV_STEP_REVERSE : 0) | MCI_WAIT,
                            DWORD_PTR(&st)) != 0)
            return E_FAIL;
        if (state_ == ZWMEDIA_STATE_STOPPED) setState(ZWMEDIA_STATE_PAUSED);
        post(ZWMEDIA_NOTIFY_POSITION, position());
        return S_OK;
    }
    void applyRate() {
        if (!device_ || wave_) return;
        MCI_DGV_SET_PARMS set = {};
        // The device counts 1000 as normal speed: a rate of 1.5 becomes 1500. Adding 0.5 rounds to
        // the nearest whole number.
        set.dwSpeed = DWORD(rate_ * 1000.0 + 0.5);
        mciSendCommandW(device_, MCI_SET, MCI_DGV_SET_SPEED | MCI_WAIT, DWORD_PTR(&set));
    }
    // The picture fills the video window unless it sizes itself.
    void fitToWindow() {
        if (!video_ || wave_ || autoSize_) return;
        RECT rc;
        GetClientRect(video_, &rc);
        MCI_DGV_RECT_PARMS put = {};
        // A client rectangle starts at 0, 0, so right and bottom are already its width and height.
        put.rc = {0, 0, rc.right, rc.bottom};
        mciSendCommandW(device_, MCI_PUT, MCI_DGV_PUT_DESTINATION | MCI_DGV_RECT | MCI_WAIT, DWORD_PTR(&put));
    }

    HWND sink_ = nullptr;
    HWND video_ = nullptr;
    HWND notify_ = nullptr;
    UINT message_ = 0;
    // 0 while no file is open; the other methods test it before sending commands.
    MCIDEVICEID device_ = 0;
    bool wave_ = false;
    bool autoSize_ = true;
    bool showDisplay_ = true;
    LONG state_ = ZWMEDIA_STATE_CLOSED;
    double rate_ = 1.0;
    LONG volume_ = 0;
    LONG balance_ = 0;
    LONG selStart_ = 0, selEnd_ = 10000;
};

LRESULT CALLBACK sinkProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    // Stores the Player and then falls through to DefWindowProcW, whose result lets the creation
    // go on. Messages that arrive earlier find a null pointer and get the default handling.
    if (m == WM_NCCREATE) {
        SetWindowLongPtrW(w, GWLP_USERDATA, LONG_PTR(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams));
    } else if (auto* p = reinterpret_cast<Player*>(GetWindowLongPtrW(w, GWLP_USERDATA))) {
        if (m == MM_MCINOTIFY) {
            p->onMciNotify(wp, lp);
            return 0;
        }
        if (m == WM_TIMER) {
            p->onTimer();
            return 0;
        }
        // Clears the pointer so that the messages still to come during destruction no longer reach
        // the Player.
        if (m == WM_DESTROY) SetWindowLongPtrW(w, GWLP_USERDATA, 0);
    }
    return DefWindowProcW(w, m, wp, lp);
}
}  // namespace

HRESULT kitCreatePlayer(REFIID iid, void** out) {
    auto* p = new (std::nothrow) Player();
    if (!p) return E_OUTOFMEMORY;
    HRESULT hr = p->QueryInterface(iid, out);
    // Gives up the creation reference: the caller's own remains on success, and on failure the
    // player is deleted here.
    p->Release();
    return hr;
}
