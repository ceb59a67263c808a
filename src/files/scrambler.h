// The byte scrambler with which lock keys, owner names and the rows of locked
// redaction pictures are stored in annotation streams. It is an XOR chain from
// a fixed seed byte, restarted at every call: data scrambled in one call must
// be unscrambled in one call over the same bytes (a string as a whole, a
// picture one row per call).
#pragma once
#include <stdint.h>

// The chain's first byte, the same for every scrambler and unscrambler of the
// library (native and XML streams alike).
extern const uint8_t annScrambleSeed;

// In place. 1; -13 for a null buffer with a count above 0; a count of 0 does
// nothing and returns 1.
int annScrambleBytes(void* buffer, uint32_t count);
int annUnscrambleBytes(void* buffer, uint32_t count);
