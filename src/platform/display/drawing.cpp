// Drawing records: metafiles from memory and from handles, copy, free, data, play.
#include "zwdis.h"

extern "C" void ZWDIS_API Z_DisProbe(void) {}
