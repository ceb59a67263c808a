/*
 * Terminates the library on an explicit unload, and does nothing at process exit.
 */
#include "dll/module_detach.h"

#include "core/library.h"
#include "zwann/library.h"

void annModuleLastDetach(bool processExit) {
    if (processExit) return;
    Z_AnnTermLibrary();
}
