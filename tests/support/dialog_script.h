// A modal dialog driven for real, as a user would: a CBT hook finds the first
// top-level dialog the thread activates, and a timer (of an id no dialog of
// the library uses) runs one step a tick on it. A dialog still open well
// after its last step is cancelled, so that a test that goes wrong fails
// instead of hanging.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class DialogScript {
public:
    using Step = std::function<void(HWND)>;
    explicit DialogScript(std::vector<Step> steps, UINT intervalMs = 30)
        : steps_(std::move(steps)), interval_(intervalMs) {
        current_ = this;
        hook_ = SetWindowsHookExW(WH_CBT, cbt, nullptr, GetCurrentThreadId());
    }
    ~DialogScript() {
        if (hook_) UnhookWindowsHookEx(hook_);
        current_ = nullptr;
    }
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;
    bool finished() const { return next_ == steps_.size(); }
    HWND dialog() const { return dialog_; }

    // A step that holds the script until cond(dialog) holds, asking again
    // each tick, for at most kWaitTicks ticks; the script then goes on and
    // the test's checks show what never came.
    static Step until(std::function<bool(HWND)> cond) {
        return [cond = std::move(cond)](HWND w) {
            if (!cond(w) && current_) current_->again_ = true;
        };
    }

private:
    static constexpr UINT_PTR kTimer = 0x5A17;
    static constexpr int kIdleTicks = 60;
    static constexpr int kWaitTicks = 300;
    static LRESULT CALLBACK cbt(int code, WPARAM wParam, LPARAM lParam) {
        if (code == HCBT_ACTIVATE && current_ && !current_->dialog_) {
            wchar_t cls[16] = {};
            HWND w = reinterpret_cast<HWND>(wParam);
            GetClassNameW(w, cls, 16);
            if (std::wstring(cls) == L"#32770" && !(GetWindowLongW(w, GWL_STYLE) & WS_CHILD)) {
                current_->dialog_ = w;
                SetTimer(w, kTimer, current_->interval_, tick);
            }
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static void CALLBACK tick(HWND w, UINT, UINT_PTR, DWORD) {
        DialogScript* s = current_;
        if (!s) return;
        if (s->finished()) {
            if (++s->idle_ > kIdleTicks) PostMessageW(w, WM_COMMAND, IDCANCEL, 0);
            return;
        }
        // The step may end the dialog; the timer goes with it. It may also
        // run a modal loop of its own, in which the following steps run.
        const size_t step = s->next_++;
        s->again_ = false;
        s->steps_[step](w);
        if (s->again_ && s->next_ == step + 1 && ++s->waited_ < kWaitTicks) {
            s->next_ = step;
        } else {
            s->waited_ = 0;
        }
    }

    std::vector<Step> steps_;
    UINT interval_;
    size_t next_ = 0;
    int idle_ = 0;
    int waited_ = 0;
    bool again_ = false;
    HWND dialog_ = nullptr;
    HHOOK hook_ = nullptr;
    static inline DialogScript* current_ = nullptr;
};
