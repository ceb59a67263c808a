// XOR feedback of the define operations, drawn straight onto the window's
// device context: drawing the same feedback a second time removes it.
#pragma once
#include <windows.h>

#include "core/object.h"

enum : uint32_t {
    ANN_FEEDBACK_SOLID = 0x1,      // a solid pen of the object's colour, the DC's mix mode
    ANN_FEEDBACK_WHOLE = 0x2,      // the whole shape (else the newest segment of a new shape)
    ANN_FEEDBACK_KEEP_RECT = 0x4   // rectangles stay rectangular under the drag
};

// The select rectangle between the root's defineStart and defineCurrent.
void annDrawSelectRectFeedback(AnnObject* root);
// The object's outline moved by the drag matrix (document units; null: none).
// erase 1 removes feedback drawn before; with an automation that draws no
// rubber band the window is repainted instead. 1, or -13 when the host
// destroyed the object while it answered a drawing record or the repaint:
// the caller then touches the object no more.
int annDrawDefineFeedback(const AnnMatrix* drag, AnnObject* obj, uint32_t flags, uint32_t erase);
// Rebuilds the geometry of an object being created from its first points and
// draws its feedback: as annDrawDefineFeedback.
int annDefineRefreshFeedback(AnnObject* obj, uint32_t solid, uint32_t erase);
// The name label's feedback (inverted rectangle) moved by the drag.
void annDrawNameFeedback(const AnnMatrix* drag, AnnObject* obj);
