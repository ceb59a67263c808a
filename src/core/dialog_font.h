// Fonts made for objects and the automation's dialogs.
#pragma once
#include "core/object.h"

// Replaces the automation's dialog font; false when it cannot be made.
bool annCreateAutoDialogFont(AnnObject* automation);
