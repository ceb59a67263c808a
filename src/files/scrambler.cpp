// XOR chain from a fixed seed: each scrambled byte keys the next one.
#include "files/scrambler.h"

#include "zwann/values.h"

const uint8_t annScrambleSeed = 0xA7;

int annScrambleBytes(void* buffer, uint32_t count) {
    if (count == 0) return ANN_SUCCESS;
    if (!buffer) return ANN_ERR_INVALID_PARAMETER;
    auto* p = static_cast<uint8_t*>(buffer);
    uint8_t chain = annScrambleSeed;
    for (uint32_t i = 0; i < count; ++i) {
        p[i] = uint8_t(p[i] ^ chain);
        chain = p[i];  // the byte just produced
    }
    return ANN_SUCCESS;
}

int annUnscrambleBytes(void* buffer, uint32_t count) {
    if (count == 0) return ANN_SUCCESS;
    if (!buffer) return ANN_ERR_INVALID_PARAMETER;
    auto* p = static_cast<uint8_t*>(buffer);
    uint8_t chain = annScrambleSeed;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t stored = p[i];
        p[i] = uint8_t(stored ^ chain);
        chain = stored;  // the byte as it was before the replacement
    }
    return ANN_SUCCESS;
}
