// Records, constants and callback types of the exports in zwann/print.h.
#pragma once
#include <stdint.h>
#include <windows.h>

#include "zwann/types.h"

#ifdef __cplusplus
extern "C" {
#endif

// Render modes of encryptors.
enum {
    ANN_RENDERMODE_REALIZE = 1,   // the encryptor's picture is hidden
    ANN_RENDERMODE_NORMAL = 2     // the picture shows in design mode (the default)
};

#ifdef __cplusplus
}
#endif
