# The Windows release, made by cpack -G ZIP in the build directory: corvane-1.1.0-win64.zip,
# holding corvane.exe, the README for Windows users (as README.txt, which Notepad opens) and the
# licence, all at the top of the archive.

# The program's version resource and application manifest (src/platform/windows/resource).
enable_language(RC)
set(CORVANE_RESOURCES ${PROJECT_SOURCE_DIR}/src/platform/windows/resource)
set(CORVANE_MANIFEST ${PROJECT_BINARY_DIR}/resource/corvane.manifest)
configure_file(${CORVANE_RESOURCES}/corvane.manifest.in ${CORVANE_MANIFEST} @ONLY)
configure_file(${CORVANE_RESOURCES}/corvane.rc.in ${PROJECT_BINARY_DIR}/resource/corvane.rc @ONLY)
target_sources(corvane PRIVATE ${PROJECT_BINARY_DIR}/resource/corvane.rc)
set_property(SOURCE ${PROJECT_BINARY_DIR}/resource/corvane.rc APPEND PROPERTY OBJECT_DEPENDS
             ${CORVANE_MANIFEST})
if(MSVC)
  # The manifest is the resource's: the linker's own would be a second one.
  target_link_options(corvane PRIVATE /MANIFEST:NO)
endif()

# The text files with the line ends Windows tools expect, CR LF.
set(CORVANE_PACKAGE_TEXT ${PROJECT_BINARY_DIR}/package-text)
configure_file(${PROJECT_SOURCE_DIR}/doc/README-windows.txt ${CORVANE_PACKAGE_TEXT}/README.txt
               @ONLY NEWLINE_STYLE CRLF)
install(TARGETS corvane RUNTIME DESTINATION .)
install(FILES ${CORVANE_PACKAGE_TEXT}/README.txt DESTINATION .)
if(EXISTS ${PROJECT_SOURCE_DIR}/LICENSE)
  configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${CORVANE_PACKAGE_TEXT}/LICENSE @ONLY
                 NEWLINE_STYLE CRLF)
  install(FILES ${CORVANE_PACKAGE_TEXT}/LICENSE DESTINATION .)
endif()

set(CPACK_PACKAGE_NAME corvane)
set(CPACK_PACKAGE_VENDOR "The Corvane developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Full-screen directory lister in two coloured columns")
set(CPACK_SYSTEM_NAME win64)
set(CPACK_GENERATOR ZIP)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
include(CPack)
