// The internal forms of the automation settings that the windows above set
// for the user.
#pragma once
#include <windows.h>

#include "core/object.h"

// Sets the automation's default back colour of a type (9 note and pushpin,
// 6 hilite, 13 redact, any other type the automation's own back colour):
// 1, or -13 when the record is not an automation.
int annSetAutoBackColor(AnnObject* automation, uint32_t type, COLORREF color);
// Binds the automation to the container (null: unbinds it), as
// Z_AnnSetAutoContainer does: -13 while it is attached.
int annSetAutoContainer(AnnObject* automation, HANDLE container);
// The root container the automation is bound to is being freed: its gesture
// ends, it gives back its window (the host hears of the deactivation) and is
// unbound as Z_AnnSetAutoContainer with no container leaves it.
void annAutoUnbind(AnnObject* automation);
