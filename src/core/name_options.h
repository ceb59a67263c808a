// Name label options.
#pragma once
#include "core/object.h"

// A zeroed record of size 152.
void annInitNameOptions(AnnNameOptions* options);
