// The define machinery: the state dispatcher behind Z_AnnDefine, the drag
// events sent to the host around each step, the select rectangle, and the
// operations of the object model that end a definition.
#pragma once
#include <windows.h>

#include "core/object.h"
#include "core/transform.h"
#include "zwann/define.h"

// The whole dispatch of Z_AnnDefine on a locked record.
int annDefine(AnnObject* obj, const POINT* point, uint32_t state);
// State 5, 6 and 7 on a locked record, by the object's define mode.
int annDefineAppend(AnnObject* obj, const POINT* point);
int annDefineTrack(AnnObject* obj, const POINT* point);
int annDefineEnd(AnnObject* obj, const POINT* point);

// True for the rectangle-based types (false for a null object).
inline bool annIsRectBasedType(const AnnObject* obj) { return obj && annIsRectBasedType(obj->type); }

// A decryptor that has been applied to its image: it is neither moved nor resized.
inline bool annIsAppliedDecryptor(const AnnObject* obj) {
    return obj->type == ANN_TYPE_ENCRYPT && !obj->encryptor && !obj->neverEncrypted;
}

// Drag events: the before record (phase 0) of one step; true when the host
// let it go ahead (also when nothing could be sent), false when it vetoed
// the step or destroyed the object.
bool annDragBefore(AnnObject* obj, uint32_t id, uint32_t stage, double value = 0.0);
// The after record (phase 1) of the same step.
void annDragAfter(AnnObject* obj, uint32_t id, uint32_t stage, double value = 0.0);

// The select rectangle of the root container of obj.
int annDefineBeginSelectRect(AnnObject* obj, const POINT* point);

// Ends the definition the automation has in progress on the root container
// (a select rectangle whose view changed): the operation is ended at its start
// point, the mouse capture and the cursor clip are released, the automation is
// no longer defining and the cursor is put back to the automation's default.
void annDefineEndOnView(AnnObject* automation, AnnObject* root);
