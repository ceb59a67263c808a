// The native annotation format's record level: the object reader of the
// keyword records of text ("ZWANNBEGIN") and coded ("ZWANNBEGINCODED")
// streams. The library reads native streams; it does not write them.
#pragma once
#include <stdint.h>

#include "core/object.h"
#include "files/stream.h"

// Keyword ids of the coded form (a keyword's id is its row in the table).
enum {
    ANN_KW_BEGINOBJECT = 0,
    ANN_KW_ENDOBJECT = 37,
    ANN_KW_BLOCKBEGIN = 38,
    ANN_KW_BLOCKEND = 39,
    ANN_KW_ZWANNEND = 40,
    ANN_KW_PAGELINK = 52
};

// Reads the keyword-value pairs of one record up to and including ENDOBJECT
// into an object whose type has been read and whose defaults are set, then
// completes it. flags: ANN_CODED for the coded form. 1; -7 invalid content;
// -1 no memory; -4 a coded skip could not seek.
int annReadObjectNative(AnnStream* s, AnnObject* obj, uint32_t flags);
// A native record of a Wang private block laid over an object: the type
// becomes `type`, the adjustments made before such a record is read are
// applied, and the record is read.
int annReadNativePrivate(AnnStream* s, AnnObject* obj, uint32_t type, uint32_t flags);
