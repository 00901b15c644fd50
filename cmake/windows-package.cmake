# The Windows release, made by cpack -G ZIP in the build directory: corvane-1.0.0-win64.zip,
# holding corvane.exe, the README for Windows users (as README.txt, which Notepad opens) and the
# licence, all at the top of the archive.
install(TARGETS corvane RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/doc/README-windows.txt DESTINATION . RENAME README.txt)
if(EXISTS ${PROJECT_SOURCE_DIR}/LICENSE)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)
endif()

set(CPACK_PACKAGE_NAME corvane)
set(CPACK_PACKAGE_VENDOR "The Corvane developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen directory lister in two coloured columns")
set(CPACK_SYSTEM_NAME win64)
set(CPACK_GENERATOR ZIP)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
include(CPack)
