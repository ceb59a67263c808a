# Every public header must compile on its own, as C99 and as C++, with
# warnings as errors: one generated translation unit per header and language,
# compiled as part of every build, so that a header that needs another one
# first, or that uses C++ outside its guards, fails the build.
file(GLOB_RECURSE zw_public_headers CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/include/zwann.h ${CMAKE_SOURCE_DIR}/include/zwann/*.h)
set(zw_check_dir ${CMAKE_BINARY_DIR}/header_checks)
set(zw_check_c)
set(zw_check_cxx)
foreach(h ${zw_public_headers})
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/include ${h})
  string(REGEX REPLACE "[/.]" "_" stem ${rel})
  # A header of macros only leaves the unit empty, which ISO C refuses.
  set(body "#include \"${rel}\"\ntypedef int zw_header_check_${stem};\n")
  file(CONFIGURE OUTPUT ${zw_check_dir}/${stem}.c CONTENT "${body}")
  file(CONFIGURE OUTPUT ${zw_check_dir}/${stem}.cpp CONTENT "${body}")
  list(APPEND zw_check_c ${zw_check_dir}/${stem}.c)
  list(APPEND zw_check_cxx ${zw_check_dir}/${stem}.cpp)
endforeach()
foreach(lang c cxx)
  add_library(zw_header_check_${lang} OBJECT ${zw_check_${lang}})
  target_include_directories(zw_header_check_${lang} PRIVATE ${CMAKE_SOURCE_DIR}/include)
  # Only these options: the project's own relaxations do not apply to hosts.
  set_property(TARGET zw_header_check_${lang} PROPERTY COMPILE_OPTIONS -Wall -Wextra -Werror -pedantic)
endforeach()
set_target_properties(zw_header_check_c PROPERTIES C_STANDARD 99 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF)
set_target_properties(zw_header_check_cxx PROPERTIES CXX_EXTENSIONS OFF)

# Every export of the public headers carries a comment (see the script).
add_custom_target(zw_comment_check ALL
  COMMAND python3 ${CMAKE_SOURCE_DIR}/cmake/check_comments.py ${zw_public_headers}
  DEPENDS ${CMAKE_SOURCE_DIR}/cmake/check_comments.py
  COMMENT "Checking that every export of the public headers has a comment" VERBATIM)
