// The automation's define operations that the object model sets off.
#pragma once
#include "core/object.h"

// Ends the definition the automation has in progress on the root container:
// the mouse capture and the cursor clip are released, the automation is no
// longer defining and the cursor is put back to the automation's default.
void annDefineEndOnView(AnnObject* automation, AnnObject* root);
