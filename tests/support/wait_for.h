// Waiting for a state rather than for a time: the thread's messages are
// dispatched until the condition holds, for at most limitMs, so that a
// timer, a posted message or a player's notification has its effect however
// slowly the machine runs.
#pragma once
#include <windows.h>

template <class Condition>
bool pumpUntil(Condition done, DWORD limitMs = 10000) {
    const DWORD start = GetTickCount();
    for (;;) {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        if (done()) return true;
        if (GetTickCount() - start > limitMs) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}
