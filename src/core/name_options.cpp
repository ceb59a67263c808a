/*
 * Zeroes a name options record and stamps the size that setters check.
 */
#include "core/name_options.h"

#include <cstring>

void annInitNameOptions(AnnNameOptions* options) {
    std::memset(options, 0, sizeof *options);
    options->size = sizeof(AnnNameOptions);
}
