# An install of this build into a prefix (cmake --install BUILD --prefix DIR) is recorded in the
# build directory, one record per prefix: the files it put there and the directories it made
# there. BUILD/uninstall [DIR] reads the record of that prefix alone, so what a later install
# elsewhere or a package made by cpack writes to install_manifest.txt changes nothing it
# removes. A staged install (DESTDIR set, as distributions' packaging makes them) and cpack's
# own put nothing in the prefix and are not recorded.
set(CORVANE_INSTALL_RECORDS ${CMAKE_CURRENT_BINARY_DIR}/install-records)
configure_file(${CMAKE_CURRENT_LIST_DIR}/uninstall.in ${CMAKE_CURRENT_BINARY_DIR}/uninstall @ONLY
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                   WORLD_EXECUTE)

# Before the install rules: the directories they install into, relative to the prefix. Those of
# them (and of their parents, the prefix included) that are not there yet are the install's own.
function(corvane_record_install_begin)
  install(CODE "include(\"${CMAKE_CURRENT_FUNCTION_LIST_DIR}/install-record-steps.cmake\")
corvane_note_made_directories(\"${ARGN}\")")
endfunction()

# After the install rules.
function(corvane_record_install_end)
  install(CODE "corvane_write_install_record(\"${CORVANE_INSTALL_RECORDS}\")")
endfunction()
