# Writes the library's .def file from the export lists of its subsystems.
set(text "LIBRARY Zwannu.dll\nEXPORTS\n")
foreach(p ${PARTS})
  file(READ ${p} part)
  string(APPEND text "${part}\n")
endforeach()
file(WRITE ${OUT} "${text}")
