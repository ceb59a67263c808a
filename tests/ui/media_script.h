// A modal dialog of the media windows driven for real: a CBT hook finds it
// when it is activated, and a timer (of an id the dialogs do not use) runs
// one step a tick, as a user would.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

class MediaScript {
public:
    using Step = std::function<void(HWND)>;
    explicit MediaScript(std::vector<Step> steps) : steps_(std::move(steps)) {
        current_ = this;
        hook_ = SetWindowsHookExW(WH_CBT, cbt, nullptr, GetCurrentThreadId());
    }
    ~MediaScript() {
        if (hook_) UnhookWindowsHookEx(hook_);
        current_ = nullptr;
    }
    MediaScript(const MediaScript&) = delete;
    MediaScript& operator=(const MediaScript&) = delete;
    bool finished() const { return next_ == steps_.size(); }
    HWND dialog() const { return dialog_; }

private:
    static constexpr UINT_PTR kTimer = 0x5A17;
    static LRESULT CALLBACK cbt(int code, WPARAM wParam, LPARAM lParam) {
        if (code == HCBT_ACTIVATE && current_ && !current_->dialog_) {
            wchar_t cls[16] = {};
            HWND w = reinterpret_cast<HWND>(wParam);
            GetClassNameW(w, cls, 16);
            if (std::wstring(cls) == L"#32770") {
                current_->dialog_ = w;
                SetTimer(w, kTimer, 60, tick);
            }
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static void CALLBACK tick(HWND w, UINT, UINT_PTR id, DWORD) {
        MediaScript* s = current_;
        if (!s || s->finished()) {
            KillTimer(w, id);
            return;
        }
        s->steps_[s->next_++](w);
    }

    std::vector<Step> steps_;
    size_t next_ = 0;
    HWND dialog_ = nullptr;
    HHOOK hook_ = nullptr;
    static inline MediaScript* current_ = nullptr;
};

inline std::wstring dlgText(HWND dialog, int id) {
    wchar_t buf[300] = {};
    GetDlgItemTextW(dialog, id, buf, 300);
    return buf;
}
inline void dlgClick(HWND dialog, int id) { SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }
inline bool dlgEnabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }
