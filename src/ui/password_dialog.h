// The Password dialog of the lock and unlock commands (template 26134).
#pragma once
#include <windows.h>
#include <stdint.h>

#include "core/object.h"

// The parameter of one run of the Password dialog.
struct AnnPasswordDlgParams {
    uint32_t lock;          // 1 lock, 0 unlock
    AnnObject* automation;  // whose current object or container is locked
    HWND window;            // receives ANN_NOTIFY_LOCKED / ANN_NOTIFY_UNLOCKED
};

INT_PTR CALLBACK annPasswordDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The lock (118) and unlock (119) commands: runs the Password dialog over the
// window; 1 when objects were locked or unlocked, 0 otherwise.
int annRunPasswordDialog(HWND window, AnnObject* automation, uint32_t lock);
