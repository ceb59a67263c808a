/* The library's version: the header, the version resources of the four DLLs
   and the CMake package all take it from here. Plain macros only, so that the
   resource compiler can read this file too. */
#ifndef ZWANN_VERSION_H
#define ZWANN_VERSION_H

#define ZWANN_VERSION_MAJOR 20
#define ZWANN_VERSION_MINOR 0
#define ZWANN_VERSION_PATCH 0
/* The fourth field of the version resources. */
#define ZWANN_VERSION_BUILD 1

#define ZWANN_VERSION_STR2(x) #x
#define ZWANN_VERSION_STR(x) ZWANN_VERSION_STR2(x)
/* "20.0.0.1": the version resources' text form. */
#define ZWANN_VERSION_TEXT                                                        \
    ZWANN_VERSION_STR(ZWANN_VERSION_MAJOR) "." ZWANN_VERSION_STR(ZWANN_VERSION_MINOR) "." \
    ZWANN_VERSION_STR(ZWANN_VERSION_PATCH) "." ZWANN_VERSION_STR(ZWANN_VERSION_BUILD)

#endif
