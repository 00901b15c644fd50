# Installs the Windows build as its ZIP holds it, into a directory of its own, and checks what
# is there: corvane.exe, the README for Windows users as README.txt, the licence, and no other
# README. Run as cmake -DBUILD=<build dir> -DSOURCE=<source dir> -DPLACE=<empty dir> -P this.
file(REMOVE_RECURSE ${PLACE})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PLACE}
                RESULT_VARIABLE failed OUTPUT_QUIET)
if(failed)
  message(FATAL_ERROR "the build could not be installed")
endif()
file(GLOB held RELATIVE ${PLACE} ${PLACE}/*)
list(SORT held)
if(NOT held STREQUAL "LICENSE;README.txt;corvane.exe")
  message(FATAL_ERROR "the package holds ${held}")
endif()
file(READ ${PLACE}/README.txt readme)
file(READ ${SOURCE}/doc/README-windows.txt windows_readme)
if(NOT readme STREQUAL windows_readme)
  message(FATAL_ERROR "README.txt is not the README for Windows users")
endif()
file(REMOVE_RECURSE ${PLACE})
