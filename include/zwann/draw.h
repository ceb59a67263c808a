// Drawing annotations on a host's device context.
#pragma once
#include <windows.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#pragma pack(push, 4)
// Sent with ANN_MSG_NOTIFY (wParam ANN_NOTIFY_DRAW, lParam the record) to the
// record's window just before a shape is drawn, so that the host learns which
// window points it is made of. The points are valid only during the message.
typedef struct AnnDrawNotifyRecord {
    uint32_t size;            // 28
    HANDLE object;            // the object drawn
    uint32_t flag;            // the sender's: 1 while rotation feedback erases, else 0
    uint32_t pointCount;      // written by the drawer
    POINT* points;            // written by the drawer
    HWND window;              // receives the message
    uint32_t reserved;        // 0
} AnnDrawNotifyRecord;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(AnnDrawNotifyRecord) == 28, "AnnDrawNotifyRecord is 28 bytes");
#endif

// Draws the object, its subtree and every following sibling with their
// subtrees, in drawing order, clipped to the update rectangle (null: the
// object's own update rectangle); then the selection handles, lock marks and,
// for a container, the multi-selection frame. 1; -13 for a bad handle; -200
// when the display library cannot be loaded.
ZWANN_IMPORT int ZWANN_API Z_AnnDraw(HDC dc, const RECT* update, HANDLE object);

#ifdef __cplusplus
}
#endif
