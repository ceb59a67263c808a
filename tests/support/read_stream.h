// A memory stream that a files test reads: the bytes are the test's own copy.
#pragma once
#include <stdint.h>

#include <string>

#include "files/stream.h"

struct ReadStream {
    explicit ReadStream(const std::string& bytes) : data(bytes) {
        annStreamInitMemory(&s, data.empty() ? nullptr : &data[0], uint32_t(data.size()));
    }
    std::string data;
    AnnStream s{};
};
