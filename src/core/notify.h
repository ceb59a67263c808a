// Host notifications: ANN_MSG_NOTIFY (0x600) with an ANN_NOTIFY_ code in
// wParam. The event senders build an AnnNotifyRecord and send it with
// ANN_NOTIFY_EVENT before a change (phase 0; the host may veto) and after it
// (phase 1). Events go out only when the object's automation exists, has
// eventsEnabled set, and there is a window to send to.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "core/fields.h"
#include "core/object.h"
#include "zwann/notify.h"

// Results of the event senders.
enum {
    ANN_NOTIFY_SENT = 1,       // sent and allowed (or, in ask-only mode, would be sent)
    ANN_NOTIFY_VETOED = 2,     // the host changed the record's result in phase 0
    ANN_NOTIFY_NOT_SENT = 3    // nothing sent: no automation, events off, no window, no id, or no change
};

// --- plain notifications (object handle in lParam) -----------------------------
// Sends ANN_MSG_NOTIFY with the code and lParam to the window; nothing for a
// null window. Returns what the window procedure returned (0 when not sent).
LRESULT annSendNotify(HWND window, uint32_t code, LPARAM lParam);
// Sends the code with the object's handle to the object's window, when it has
// one (ANN_NOTIFY_ACTIVATED, ANN_NOTIFY_INSERTED, ANN_NOTIFY_LOCKED, ...).
LRESULT annNotifyObject(AnnObject* obj, uint32_t code);

// --- the automation behind an object ---------------------------------------------
// The automation that decides on the object's events is annGetAutomation
// (core/tree.h).
// The window events of the object go to: the automation's container's window
// when the object is the automation, else the object's own window.
HWND annEventWindow(AnnObject* obj);
// True when an automation with eventsEnabled decides on the object.
bool annEventsEnabled(AnnObject* obj);

// --- event senders; each returns ANN_NOTIFY_SENT, _VETOED or _NOT_SENT -------------
// The property event of one field change. value as given to annSetField (u32,
// or a pointer for doubles, texts, points, bitmaps and drawing records). In
// phase 0 a value equal to the current one sends nothing. send 0 only reports
// whether it would send.
int annNotifyFieldChange(AnnObject* obj, AnnFieldId field, uintptr_t value, int phase, int send);
// A command event (ANN_EVENT_UNDO ... ANN_EVENT_SET_PROPERTIES); keeps the
// command's ANN_BUSY_ bit in the automation's commandsBusy from phase 0 until
// after phase 1 (cleared at once on a veto or when nothing was sent).
int annNotifyCommand(AnnObject* obj, uint32_t id, uintptr_t value, int phase);
// Clears a command's busy bit without sending (an operation that opened a
// command in phase 0 and ends early).
void annClearCommandBusy(AnnObject* obj, uint32_t id);
// The ANN_BUSY_ bit of a command id (0 when it has none).
uint32_t annCommandBusyBit(uint32_t id);
// ANN_PROP_FIXED; phase 0 sends nothing when the state equals obj->fixed.
int annNotifyFixedChange(AnnObject* obj, uint32_t fixed, uint32_t adjust, int phase);
// ANN_PROP_HYPERLINK; phase 0 sends nothing when kind, message, parameter and text are the object's.
int annNotifyHyperlinkChange(AnnObject* obj, uint32_t message, uint32_t param, const wchar_t* text,
                             uint32_t kind, int phase);
// ANN_PROP_UNIT; phase 0 sends nothing when unit, precision and abbreviation are the object's.
int annNotifyUnitChange(AnnObject* obj, uint32_t unit, const wchar_t* abbrev, uint32_t precision, int phase);
// ANN_PROP_PROTRACTOR; phase 0 sends nothing when acute, unit, precision and radius are the object's.
int annNotifyProtractorChange(AnnObject* obj, uint32_t acute, uint32_t unit, uint32_t precision,
                              const wchar_t* abbrev, int phase, double radius);
// ANN_EVENT_NAME_MOVE, ANN_EVENT_MOVE (drag position) or ANN_EVENT_POINT_MOVE
// (point drag, with the point and its index); always sent.
int annNotifyHandleEvent(AnnObject* obj, uint32_t id, int32_t x, int32_t y, const AnnPointD* point,
                         int32_t pointIndex, uint32_t stage, int phase);
// ANN_EVENT_RESIZE, ANN_EVENT_ROTATE, ANN_EVENT_CORNER_MOVE: the drag matrix
// and 8 bytes of the operation (null: zero); always sent.
int annNotifyTransformEvent(AnnObject* obj, uint32_t id, const AnnMatrix* matrix, uint32_t stage, int phase,
                            const void* value8);
// ANN_NOTIFY_CHANGES_DONE with the handle of the automation's container to
// the event window; nothing without an automation.
void annNotifyChanged(AnnObject* obj);
