# Installs the Windows build as its ZIP holds it, into a directory of its own, and checks what
# is there: corvane.exe, the README for Windows users as README.txt, the licence, and no other
# README; the text files with CR LF line ends; the README no wider than it is wrapped. Run as
# cmake -DBUILD=<build dir> -DSOURCE=<source dir> -DPLACE=<empty dir> -P this.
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
# The text files as Notepad before Windows 10 shows them: lines ended with CR LF. (file(READ)
# gives no CR, so the files are compared byte for byte with the source made so.)
foreach(pair "README.txt;doc/README-windows.txt" "LICENSE;LICENSE")
  list(GET pair 0 held_name)
  list(GET pair 1 source_name)
  file(READ ${SOURCE}/${source_name} source_text)
  string(REPLACE "\n" "\r\n" crlf_text "${source_text}")
  file(WRITE ${PLACE}.expected "${crlf_text}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${PLACE}/${held_name}
                          ${PLACE}.expected RESULT_VARIABLE differs)
  file(REMOVE ${PLACE}.expected)
  if(differs)
    message(FATAL_ERROR "${held_name} is not ${source_name} with lines ended by CR LF")
  endif()
endforeach()
# The README as wide as it is wrapped at, 93 columns: no line runs on past the others where an
# editor does not wrap.
file(READ ${SOURCE}/doc/README-windows.txt readme)
string(REPEAT "[^\n]" 94 too_wide)
string(REGEX MATCH "${too_wide}[^\n]*" wide_line "${readme}")
if(wide_line)
  message(FATAL_ERROR "README.txt has a line wider than 93 columns: ${wide_line}")
endif()
file(REMOVE_RECURSE ${PLACE})
