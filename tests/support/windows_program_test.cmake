# Checks corvane.exe as the Windows loader sees it: its PE header's subsystem version is the
# lowest Windows version the README for Windows users names, and it imports none of the calls
# that stop, inspect or change other threads or processes, which a directory lister has no use
# for and which scanners hold against a program nobody signed. Run as cmake -DPROGRAM=<exe>
# -DREADME=<README-windows.txt> -DOBJDUMP=<the toolchain's objdump> -P this.
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE header RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${OBJDUMP} cannot read ${PROGRAM}")
endif()
string(REGEX MATCH "MajorSubsystemVersion[ \t]+([0-9]+)" major "${header}")
set(major ${CMAKE_MATCH_1})
string(REGEX MATCH "MinorSubsystemVersion[ \t]+([0-9]+)" minor "${header}")
set(minor ${CMAKE_MATCH_1})

file(READ ${README} readme)
string(REGEX REPLACE "[ \r\n]+" " " readme "${readme}")
string(REGEX MATCH "runs on 64-bit Windows ([0-9.]+) or later" lowest "${readme}")
if(NOT lowest)
  message(FATAL_ERROR "the README names no lowest Windows version")
endif()
# The versions of Windows by the numbers the system gives them.
set(numbers_7 6.1)
set(numbers_8 6.2)
set(numbers_8.1 6.3)
set(numbers_10 10.0)
set(named "${numbers_${CMAKE_MATCH_1}}")
if(NOT named STREQUAL "${major}.${minor}")
  message(FATAL_ERROR "the README names Windows ${CMAKE_MATCH_1} (${named}); the program's "
                      "subsystem version is ${major}.${minor}")
endif()

string(REGEX MATCHALL "\n[ \t]+[0-9a-f]+[ \t]+[0-9]+[ \t]+[A-Za-z_0-9]+" imports "${header}")
foreach(call SuspendThread GetThreadContext SetThreadContext OpenProcess)
  foreach(import ${imports})
    if(import MATCHES "[ \t]${call}$")
      message(FATAL_ERROR "the program imports ${call}")
    endif()
  endforeach()
endforeach()
