#include "render/services.h"

#include "core/services.h"
#include "render/draw.h"

void annInstallRenderServices() { annServices().drawTree = annDrawTree; }
