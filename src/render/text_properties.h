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
