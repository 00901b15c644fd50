# Run by cpack once it has put a package's files in its staging directory, before it makes the
# package (CPACK_PRE_BUILD_SCRIPTS): every file, directory and link there is given the time of the
# last change (SOURCE_DATE_EPOCH, set by cmake/package-config.cmake.in). rpmbuild only brings
# later times down to it, so a file of the source tree older than the last commit would keep its
# own time, which another checkout of the same commit does not have.
execute_process(COMMAND find "${CPACK_TEMPORARY_DIRECTORY}" -exec touch -h -d
                        "@$ENV{SOURCE_DATE_EPOCH}" {} +
                RESULT_VARIABLE corvane_failed)
if(NOT corvane_failed EQUAL 0)
  message(FATAL_ERROR "the files of ${CPACK_TEMPORARY_DIRECTORY} could not be dated")
endif()
