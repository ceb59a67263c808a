# Fails when a source of the library, its tests, benchmarks or samples
# includes a header by a path that climbs out of the include roots ("../x.h"):
# the floors' include roots are what keeps each floor to the floors below it.
#   SRC: the source tree
file(GLOB_RECURSE files ${SRC}/src/*.cpp ${SRC}/src/*.h ${SRC}/tests/*.cpp ${SRC}/tests/*.h
     ${SRC}/bench/*.cpp ${SRC}/bench/*.h ${SRC}/samples/*.cpp)
set(bad "")
foreach(f ${files})
  file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]*\\.\\./")
  if(lines)
    file(RELATIVE_PATH rel ${SRC} ${f})
    foreach(l ${lines})
      string(APPEND bad "  ${rel}: ${l}\n")
    endforeach()
  endif()
endforeach()
if(bad)
  message(FATAL_ERROR "An include climbs out of its floor's include root:\n${bad}")
endif()
