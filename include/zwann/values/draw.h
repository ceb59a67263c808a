// Records, constants and callback types of the exports in zwann/draw.h.
#pragma once
#include <stdint.h>
#include <windows.h>

#include "zwann/types.h"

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

#ifdef __cplusplus
}
#endif
