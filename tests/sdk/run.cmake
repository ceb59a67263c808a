# The SDK as a Windows developer receives it. Installs the build into a
# fresh prefix, then
#  1. configures the consumer program of consumer/ with find_package(Zwann)
#     against that prefix, builds it with the cross compiler and runs it
#     under Wine (create, draw onto a DIB, save, load);
#  2. links a program that imports every export listed in the installed
#     Zwannu.def against Zwannu.lib with lld-link, Microsoft's linker's flavour
#     of lld, and runs it: the loader refuses the program if Zwannu.lib names
#     an export that Zwannu.dll lacks or names it otherwise;
#  3. links a program that makes a bitmap record and saves and describes an
#     image through Zwkrnu.lib and Zwfilu.lib the same way, and runs it.
#   BUILD (the library's build tree), SRC (its sources), WORK (scratch folder),
#   TOOLCHAIN, CC (the cross C compiler), LLD_LINK, LLVM_DLLTOOL, WINE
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
foreach(f include/zwann.h include/zwann/values.h include/zwann/version.h include/zwann/kernel.h
          include/zwann/image_file.h include/zwann/media_kit.h lib/libZwannu.dll.a lib/Zwannu.lib
          lib/libZwkrnu.dll.a lib/Zwkrnu.lib lib/libZwfilu.dll.a lib/Zwfilu.lib
          lib/Zwannu.def lib/cmake/Zwann/ZwannConfig.cmake lib/cmake/Zwann/ZwannConfigVersion.cmake
          bin/Zwannu.dll bin/Zwkrnu.dll bin/Zwdisu.dll bin/Zwfilu.dll bin/Zwmedu.dll README.md)
  if(NOT EXISTS ${sdk}/${f})
    message(FATAL_ERROR "the installed tree lacks ${f}")
  endif()
endforeach()

# 1. The consumer through the CMake package.
run("configuring the consumer" ${CMAKE_COMMAND} -S ${SRC}/tests/sdk/consumer -B ${WORK}/consumer -G Ninja
    -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH=${sdk})
run("building the consumer" ${CMAKE_COMMAND} --build ${WORK}/consumer)
execute_process(COMMAND ${WINE} consumer.exe WORKING_DIRECTORY ${WORK}/consumer
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the consumer failed (${rc}):\n${out}\n${err}")
endif()
message(STATUS "${out}")

# 2. Every export through Zwannu.lib and lld-link.
set(lld ${WORK}/lld)
file(MAKE_DIRECTORY ${lld})
file(STRINGS ${sdk}/lib/Zwannu.def lines)
# "Z_AnnDraw@12": the function Z_AnnDraw, exported as "Z_AnnDraw";
# "_ZELK_Load@0 == _ZELK_Load@0": exported under the decorated name.
set(names)
set(exported)
foreach(l ${lines})
  if(l MATCHES "^([A-Za-z_][A-Za-z0-9_]*)@[0-9]+ *== *([^ ]+)")
    list(APPEND names ${CMAKE_MATCH_1})
    list(APPEND exported ${CMAKE_MATCH_2})
  elseif(l MATCHES "^([A-Za-z_][A-Za-z0-9_]*)@[0-9]+")
    list(APPEND names ${CMAKE_MATCH_1})
    list(APPEND exported ${CMAKE_MATCH_1})
  endif()
endforeach()
list(LENGTH names count)
if(count LESS 200)
  message(FATAL_ERROR "Zwannu.def lists only ${count} exports")
endif()
# Each import must be bound to the very function the DLL exports under that
# name (Wine binds an import it cannot find to a stub instead of refusing).
set(src "/* Generated: every export's address from the import table, compared\n   with the DLL's own. */\n#include \"zwann.h\"\n")
string(APPEND src "typedef void (*AnyFn)(void);\n")
string(APPEND src "void start(void) {\n    volatile AnyFn slot;\n    unsigned missing = 0;\n    HANDLE obj = 0;\n")
string(APPEND src "    HMODULE dll = GetModuleHandleA(\"Zwannu.dll\");\n    if (!dll) ExitProcess(9999);\n")
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  list(GET names ${i} n)
  list(GET exported ${i} e)
  string(APPEND src "    slot = (AnyFn)${n};\n    if (!slot || slot != (AnyFn)GetProcAddress(dll, \"${e}\")) ++missing;\n")
endforeach()
# One call through the table, so that a wrong calling convention shows too.
string(APPEND src "    if (missing) ExitProcess(missing);\n")
string(APPEND src "    if (Z_AnnCreate(ANN_TYPE_RECTANGLE, &obj) != ANN_SUCCESS || !obj) missing += 1000;\n")
string(APPEND src "    else if (Z_AnnDestroy(obj, 0) != ANN_SUCCESS) missing += 2000;\n    ExitProcess(missing);\n}\n")
file(WRITE ${lld}/every_export.c "${src}")
file(WRITE ${lld}/kernel32.def "LIBRARY kernel32.dll\nEXPORTS\nExitProcess@4\nGetModuleHandleA@4\nGetProcAddress@8\n")
run("making kernel32.lib" ${LLVM_DLLTOOL} -m i386 -k -d ${lld}/kernel32.def -l ${lld}/kernel32.lib)
run("compiling every_export.c" ${CC} -std=c99 -O1 -ffreestanding -fno-asynchronous-unwind-tables
    -Wall -Wextra -Werror -I${sdk}/include -c ${lld}/every_export.c -o ${lld}/every_export.obj)
# GCC marks no object as safe for SEH tables, so the table is left out.
run("lld-link" ${LLD_LINK} /nologo /entry:start /subsystem:console /nodefaultlib /machine:x86 /safeseh:no
    /out:${lld}/every_export.exe ${lld}/every_export.obj ${sdk}/lib/Zwannu.lib ${lld}/kernel32.lib)
file(COPY ${sdk}/bin/ DESTINATION ${lld})
execute_process(COMMAND ${WINE} every_export.exe WORKING_DIRECTORY ${lld}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the program linked by lld-link against Zwannu.lib failed (${rc}):\n${out}\n${err}")
endif()
message(STATUS "lld-link: ${count} exports resolved through Zwannu.lib")

# 3. The kernel and file libraries through their Microsoft import libraries:
# a 16 x 8 record saved as a TIFF file and described again.
file(WRITE ${lld}/companions.c [=[
#include "zwann/image_file.h"
void start(void) {
    ZwBitmap bmp;
    ZwFileInfo info;
    unsigned failed = 0;
    if (Z_KrnInitBitmap(&bmp, sizeof bmp) != ZWKRN_OK) failed |= 1;
    if (Z_KrnAllocBitmap(&bmp, sizeof bmp, 16, 8, 24, ZWKRN_ORDER_BGR, 0, ZWKRN_VIEW_TOPDOWN) != ZWKRN_OK) failed |= 2;
    if (Z_FilSaveFile(L"companions.tif", &bmp, sizeof bmp, 0) != ZWFIL_OK) failed |= 4;
    info.size = sizeof info;
    if (Z_FilFileInfo(L"companions.tif", &info, sizeof info, 0, 0) != ZWFIL_OK || info.width != 16 || info.height != 8)
        failed |= 8;
    if (Z_KrnFreeBitmap(&bmp, sizeof bmp) != ZWKRN_OK) failed |= 16;
    ExitProcess(failed);
}
]=])
run("compiling companions.c" ${CC} -std=c99 -O1 -ffreestanding -fno-asynchronous-unwind-tables
    -Wall -Wextra -Werror -I${sdk}/include -c ${lld}/companions.c -o ${lld}/companions.obj)
run("lld-link of companions.c" ${LLD_LINK} /nologo /entry:start /subsystem:console /nodefaultlib /machine:x86
    /safeseh:no /out:${lld}/companions.exe ${lld}/companions.obj ${sdk}/lib/Zwkrnu.lib ${sdk}/lib/Zwfilu.lib
    ${lld}/kernel32.lib)
execute_process(COMMAND ${WINE} companions.exe WORKING_DIRECTORY ${lld}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the program linked against Zwkrnu.lib and Zwfilu.lib failed (${rc}):\n${out}\n${err}")
endif()
