// A modal dialog of the media windows driven for real (see dialog_script.h),
// and the control probes their tests share.
#pragma once
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "dialog_script.h"

// The media dialogs run a timer of their own; a slower tick leaves them time
// between steps.
class MediaScript : public DialogScript {
public:
    explicit MediaScript(std::vector<Step> steps) : DialogScript(std::move(steps), 60) {}
};

inline std::wstring dlgText(HWND dialog, int id) {
    wchar_t buf[300] = {};
    GetDlgItemTextW(dialog, id, buf, 300);
    return buf;
}
inline void dlgClick(HWND dialog, int id) { SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }
inline bool dlgEnabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }
