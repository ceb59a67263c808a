// Snap grid of an automation.
#pragma once
#include "core/object.h"

// The grid defaults of a new automation: switched off, red dots every 20
// units, a solid line every 5 grid points, snapping, shown, finer when zoomed.
void annSetDefaultSnapGrid(AnnObject* automation);
