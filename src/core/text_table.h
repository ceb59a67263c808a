// The text table: 489 replaceable texts of menus,
// dialogs and messages. Each process-wide entry points to its built-in default
// until the host replaces it; an automation object may override any entry.
#pragma once
#include <stdint.h>

#include "core/object.h"

// One process-wide entry (8 bytes): the text (null: absent) and whether the
// library allocated it (then it is freed when replaced and at shut-down).
struct AnnAutoTextEntry {
    wchar_t* text;
    uint32_t owned;
};
static_assert(sizeof(AnnAutoTextEntry) == 8, "AnnAutoTextEntry is 8 bytes");

// The built-in defaults, by index (never null; entry 240 is empty).
extern const wchar_t* const annDefaultAutoTexts[ANN_TEXT_ENTRIES];

// The process-wide entries.
AnnAutoTextEntry* annAutoTextTable();
// The effective text of an entry: the automation's override when it has one,
// else the process-wide text, else "". Never null; "" for an index out of range.
const wchar_t* annEffectiveAutoText(const AnnObject* automation, int index);
// The core of Z_AnnSetAutoText: automation record or null, index below 489
// (checked by the caller), text or null. 1, or -1 when out of memory (the old
// text is then kept).
int annSetAutoText(AnnObject* automation, int index, const wchar_t* text);
// Shut-down: frees the entries the library allocated and gives every entry
// its built-in default again, not owned, so that no later pass frees anything twice.
void annFreeTextTable();

// Entry 377 set on an automation rebuilds its dialog font from the new face
// and copies the face into dialogFontName.
void annOnAutoDialogFontText(AnnObject* automation, const wchar_t* text);
