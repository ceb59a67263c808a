// One page of a native stream (text, or coded with ANN_CODED) from the
// stream's position, where the page's first item begins: the records and
// blocks up to "ZWANNEND" (or a closing "BLOCKEND" at the top) into a new
// tree; *first the first top-level object (a container). A page of no
// objects gives a new empty container. 1; -7 invalid content (a block after
// anything but a container, a first object that is not a container, nesting
// deeper than the reader follows); -1; the record reader's statuses. On
// failure nothing of the page is left.
#pragma once
#include <stdint.h>

#include "core/object.h"
#include "files/stream.h"

int annReadNativePage(AnnStream* s, AnnObject** first, uint32_t flags);
