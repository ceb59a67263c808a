// The walk flags a host may pass. The bits above ANN_FLAG_USER_LIST
// (ANN_FLAG_KEEP_MATRIX, ANN_FLAG_NEW_IDS, ANN_FLAG_SILENT) switch off
// notifications, the host veto and the grouped-selection spread inside the
// library, so every export drops them from the host's flags before it walks.
#pragma once
#include <stdint.h>

#include "zwann/types.h"

constexpr uint32_t ANN_FLAGS_PUBLIC = ANN_FLAG_SELECTED | ANN_FLAG_NOCONTAINER | ANN_FLAG_CHILDREN |
                                      ANN_FLAG_RECURSE | ANN_FLAG_NOREPAINT | ANN_FLAG_MENU_ENABLED |
                                      ANN_FLAG_USER_LIST;

constexpr uint32_t annHostFlags(uint32_t flags) { return flags & ANN_FLAGS_PUBLIC; }

// An export of the shape (handle, value, walk flags) that drops the host's
// private bits and hands the rest to the internal setter of the same work.
#define ANN_HOST_SETTER(Export, Internal, Type)                              \
    extern "C" int ZWANN_API Export(HANDLE h, Type value, uint32_t flags) { \
        return Internal(h, value, annHostFlags(flags));                      \
    }
