#include "automation/define.h"

#include "core/cursors.h"

void annDefineEndOnView(AnnObject* automation, AnnObject* root) {
    if (!automation || !automation->autoData) return;
    AnnAutomationData* a = automation->autoData;
    ReleaseCapture();
    ClipCursor(nullptr);
    a->autoFlags &= ~0x01u;  // no longer defining
    HCURSOR cursor = a->cursors[0];
    if (!cursor) cursor = annGetProcessCursor(ANN_CURSOR_DEFAULT);
    if (!cursor) cursor = LoadCursorW(nullptr, IDC_ARROW);
    SetCursor(cursor);
}
