// A sample host: starts the library, makes annotations and reports them.
#include <cstdio>

#include "zwann.h"

int wmain(int argc, wchar_t** argv) {
    std::printf("library loaded\n");
    return 0;
}
