/*
 * Ends the library on module detach, except when the whole process is exiting.
 */
#include "core/module_detach.h"

#include "core/library.h"

void annModuleLastDetach(bool processExit) {
    if (processExit) return;
    Z_AnnTermLibrary();
}
