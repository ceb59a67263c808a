#include "automation/handlers.h"

void annApplyAutoDefaults(AnnObject*, HANDLE) {}
