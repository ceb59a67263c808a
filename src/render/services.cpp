/*
 * Stores two render functions in the core's service table, overwriting earlier entries.
 */
#include "render/services.h"

#include "core/services.h"
#include "render/draw.h"
#include "render/hittest.h"

void annInstallRenderServices() {
    annServices().drawTree = annDrawTree;
    annServices().releaseTreeCopies = annReleaseHitTestLayout;
}
