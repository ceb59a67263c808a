// The process-wide cursor table of the automation: 44 cursors,
// loaded at start-up and released at shut-down. Entries loaded from the
// module's resources (or set later as copies) are owned and destroyed at
// shut-down; the system's shared cursors are never destroyed.
#pragma once
#include <windows.h>

#include "zwann/values/window.h"

// Fills the table from the module's resources and the system's cursors.
void annLoadAutoCursors(HINSTANCE instance);
// Destroys the owned entries and clears every entry.
void annFreeAutoCursors();
// Entry i of the table (null when cleared or out of range).
HCURSOR annGetProcessCursor(int index);
// Replaces entry i, destroying the old one when owned; an owned cursor is
// destroyed by the table later. False for an index out of range.
bool annSetProcessCursor(int index, HCURSOR cursor, bool owned);
// A tracked copy of a cursor (CopyIcon), owned by whoever keeps it: null
// for a null cursor or when the copy fails.
HCURSOR annCopyOwnedCursor(HCURSOR cursor);
// Destroys a copy made by annCopyOwnedCursor (null does nothing).
void annDestroyOwnedCursor(HCURSOR cursor);
