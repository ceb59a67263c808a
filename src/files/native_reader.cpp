// The native record reader.
#include "files/native_reader.h"

int annReadObjectNative(AnnStream* s, AnnObject* obj, uint32_t flags) {
    return ANN_ERR_FILE_FORMAT;
}

int annReadNativePrivate(AnnStream* s, AnnObject* obj, uint32_t type, uint32_t flags) {
    return ANN_ERR_FILE_FORMAT;
}
