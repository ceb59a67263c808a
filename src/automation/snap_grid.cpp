/*
 * Fills the automation's grid record with fixed starting values, leaving everything alone when the
 * automation or its data is missing.
 */
#include "automation/snap_grid.h"

void annSetDefaultSnapGrid(AnnObject* automation) {
    if (!automation || !automation->autoData) return;
    AnnSnapGrid& g = automation->autoData->snapGrid;
    g.size = sizeof(AnnSnapGrid);
    g.mask = 127;
    g.color = 0xFF0000;
    g.gridLength = 20;
    g.lineSpacing = 5;
    g.lineStyle = PS_SOLID;
    g.snap = 1;
    g.show = 1;
    g.changeOnZoom = 1;
    g.reserved = 0;
}
