// The core of the text option exports.
#pragma once
#include "core/object.h"
#include "zwann/text_objects.h"

// Sets what the record's mask selects on the objects the walk flags reach:
// the colour, show-text and show-border settings, and with
// ANN_TEXTOPT_RICHTEXT those of rich text too. The first failure is returned.
int annApplyTextOptions(AnnObject* obj, const AnnTextOptions* options, uint32_t flags);
// Copies into the record what its mask selects (show text, show border,
// colour), for an object of any type.
void annReadTextOptions(const AnnObject* obj, AnnTextOptions* options);
// Z_AnnSetText's work on a locked object, with internal walk flags: a rich
// text takes the text as its plain content; -16 for a ruler.
int annSetText(AnnObject* obj, const wchar_t* text, uint32_t flags);

// The work of the text exports of the same name on the object behind a
// handle, with internal walk flags taken as given (the exports drop the
// host's private bits first); statuses are the exports'.
int annSetText(HANDLE h, const wchar_t* text, uint32_t flags);
int annSetTextAlign(HANDLE h, uint32_t align, uint32_t flags);
int annSetTextRotate(HANDLE h, uint32_t rotate, uint32_t flags);
int annSetTextPointerFixed(HANDLE h, uint32_t fixed, uint32_t flags);
int annSetTextExpandTokens(HANDLE h, uint32_t expand, uint32_t flags);
int annSetTextOptions(HANDLE h, const AnnTextOptions* options, uint32_t flags);
