// What the module entry does on the last process detach.
#pragma once

// An explicit unload (FreeLibrary: processExit false) shuts the library down
// in full. At process exit (the loader passes a non-null reserved argument)
// the loader lock is held, the other threads are gone and other libraries may
// already be unloaded: unloading libraries, destroying windows and
// unregistering classes there can deadlock or call into unloaded code, and
// the process's memory, windows and classes go with it. Nothing is done then.
void annModuleLastDetach(bool processExit);
