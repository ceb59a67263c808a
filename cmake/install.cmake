# The SDK tree that `cmake --install` writes (and scripts/package zips):
#   include/  zwann.h and its parts
#   lib/      libZwannu.dll.a (MinGW), Zwannu.lib (Microsoft's linker), Zwannu.def,
#             the same two import libraries of Zwkrnu and Zwfilu,
#             cmake/Zwann/ (the package config of Zwann::Zwannu, ::Zwkrnu, ::Zwfilu)
#   bin/      Zwannu.dll and its four companion DLLs
#   README.md, licenses/pugixml.md
include(CMakePackageConfigHelpers)

install(FILES ${CMAKE_SOURCE_DIR}/include/zwann.h DESTINATION include)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/include/zwann DESTINATION include FILES_MATCHING PATTERN "*.h")
install(FILES ${zwannu_IMPLIB} ${zwannu_MSVC_IMPLIB} DESTINATION lib)
# The companion libraries a host calls itself: bitmap records and file
# descriptors (zwann/kernel.h), image files (zwann/image_file.h).
install(FILES ${zwkrnu_IMPLIB} ${zwkrnu_MSVC_IMPLIB} ${zwfilu_IMPLIB} ${zwfilu_MSVC_IMPLIB} DESTINATION lib)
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

# The SDK's README (the README's sections on using the library and the
# editor, then the header of each export) and the licence of pugixml, which
# the DLL contains.
file(GLOB zw_sdk_headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/include/zwann/*.h)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/package/README.md
  COMMAND python3 ${CMAKE_SOURCE_DIR}/cmake/sdk_readme.py ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/include
          ${CMAKE_BINARY_DIR}/package/README.md
  DEPENDS ${CMAKE_SOURCE_DIR}/cmake/sdk_readme.py ${CMAKE_SOURCE_DIR}/cmake/check_comments.py
          ${CMAKE_SOURCE_DIR}/README.md ${zw_sdk_headers})
add_custom_target(zw_sdk_readme ALL DEPENDS ${CMAKE_BINARY_DIR}/package/README.md)
install(FILES ${CMAKE_BINARY_DIR}/package/README.md DESTINATION .)
if(EXISTS ${CMAKE_SOURCE_DIR}/third_party/pugixml/LICENSE.md)
  install(FILES ${CMAKE_SOURCE_DIR}/third_party/pugixml/LICENSE.md DESTINATION licenses RENAME pugixml.md)
endif()
