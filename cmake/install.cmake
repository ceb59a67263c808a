# The SDK tree that `cmake --install` writes (and scripts/package zips):
#   include/  zwann.h and its parts
#   lib/      libZwannu.dll.a (MinGW), Zwannu.lib (Microsoft's linker), Zwannu.def,
#             cmake/Zwann/ (the package config of Zwann::Zwannu)
#   bin/      Zwannu.dll and its four companion DLLs
include(CMakePackageConfigHelpers)

install(FILES ${CMAKE_SOURCE_DIR}/include/zwann.h DESTINATION include)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/include/zwann DESTINATION include FILES_MATCHING PATTERN "*.h")
install(FILES ${zwannu_IMPLIB} ${zwannu_MSVC_IMPLIB} DESTINATION lib)
# The export list both import libraries are made from, decorated as a
# host's compiler names the functions.
install(FILES ${CMAKE_BINARY_DIR}/def/zwannu.imp.def DESTINATION lib RENAME Zwannu.def)
install(FILES $<TARGET_FILE:zwannu> $<TARGET_FILE:zwkrnu> $<TARGET_FILE:zwdisu> $<TARGET_FILE:zwfilu>
              $<TARGET_FILE:zwmedu> DESTINATION bin)

configure_file(${CMAKE_SOURCE_DIR}/cmake/ZwannConfig.cmake.in ${CMAKE_BINARY_DIR}/package/ZwannConfig.cmake @ONLY)
# The same major version; a 32-bit consumer only (the check of the pointer size).
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/ZwannConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/ZwannConfig.cmake ${CMAKE_BINARY_DIR}/package/ZwannConfigVersion.cmake
        DESTINATION lib/cmake/Zwann)
