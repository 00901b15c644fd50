# Run by cpack after it has made its packages (CPACK_POST_BUILD_SCRIPTS), before it copies them to
# its output directory: each is listed in SHA256SUMS there, in the form sha256sum --check reads,
# by its name alone. The lines of the
# other packages already there (of another cpack run in the same directory) are kept; those of
# these packages are replaced.
foreach(corvane_package IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(corvane_name "${corvane_package}" NAME)
  set(corvane_sums "${CPACK_PACKAGE_DIRECTORY}/SHA256SUMS")
  set(corvane_lines "")
  if(EXISTS "${corvane_sums}")
    file(STRINGS "${corvane_sums}" corvane_earlier)
    foreach(corvane_line IN LISTS corvane_earlier)
      string(REGEX REPLACE "^[0-9a-f]+  " "" corvane_listed "${corvane_line}")
      if(NOT corvane_listed STREQUAL corvane_name)
        list(APPEND corvane_lines "${corvane_line}")
      endif()
    endforeach()
  endif()
  file(SHA256 "${corvane_package}" corvane_sum)
  list(APPEND corvane_lines "${corvane_sum}  ${corvane_name}")
  # In one order, so that the file is the same whichever package was made first.
  list(SORT corvane_lines)
  list(JOIN corvane_lines "\n" corvane_text)
  file(WRITE "${corvane_sums}" "${corvane_text}\n")
endforeach()
