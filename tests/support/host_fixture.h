// Helpers of the tests that see the library only through its public header.
#pragma once
#include <stdint.h>

#include "zwann.h"

// Sets the option word for one test and restores it.
struct Options {
    uint32_t saved = 0;
    explicit Options(uint32_t options) {
        Z_AnnGetOptions(&saved);
        Z_AnnSetOptions(nullptr, options);
    }
    ~Options() { Z_AnnSetOptions(nullptr, saved); }
    Options(const Options&) = delete;
    Options& operator=(const Options&) = delete;
};
