// Drawing of the snap grid over a root container.
#pragma once
#include <windows.h>

#include "core/object.h"

// Draws the grid of the container's automation (lines every spacing grid
// points, dots at every grid point) over the root's document rectangle
// through the container's matrix, when the grid is on and shown and the root
// is in design mode. Only marks inside the DC's clip box are drawn, and
// lines or dots that would fall closer than 2 pixels apart are left out.
// 1; -13 unless the record is a container.
int annDrawSnapGrid(HDC dc, AnnObject* container);
