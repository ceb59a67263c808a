# The second sample host, samples/sdk_host/, as a Windows developer builds it
# from the SDK alone: the build installed into a fresh prefix, the sample
# configured with -DZwann_DIR (which a cross toolchain's package search
# confined to its own root still honours), built, and run under Wine inside
# the caller's display under Wine's heap checking, in a scratch folder that
# receives its files.
#   BUILD (the library's build tree), SRC (its sources), WORK (scratch folder), TOOLCHAIN, WINE
function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}\n${err}")
  endif()
  set(run_out "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK})
set(sdk ${WORK}/sdk)
run("cmake --install" ${CMAKE_COMMAND} --install ${BUILD} --prefix ${sdk})
run("configuring the sample" ${CMAKE_COMMAND} -S ${SRC}/samples/sdk_host -B ${WORK}/host -G Ninja
    -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -DCMAKE_BUILD_TYPE=Release -DZwann_DIR=${sdk}/lib/cmake/Zwann)
run("building the sample" ${CMAKE_COMMAND} --build ${WORK}/host)
# Under Wine's heap checking: a heap warning fails the test as a failed step does.
execute_process(COMMAND ${CMAKE_COMMAND} -E env WINEDEBUG=warn+heap ${WINE} sdk_host.exe .
                WORKING_DIRECTORY ${WORK}/host RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message(STATUS "${out}")
if(NOT rc EQUAL 0 OR err MATCHES ":heap:")
  message(FATAL_ERROR "the sample failed (${rc}):\n${out}\n${err}")
endif()
foreach(f drawn.xml drawn.tif)
  if(NOT EXISTS ${WORK}/host/${f})
    message(FATAL_ERROR "the sample wrote no ${f}")
  endif()
endforeach()
