# The project's changelog, CHANGELOG.md, in the forms the packages carry it: the Debian
# package's changelog (CORVANE_DEBIAN_CHANGELOG) and the RPM's %changelog
# (CORVANE_RPM_CHANGELOG, for CPACK_RPM_CHANGELOG_FILE), both in the build directory, and the
# time of the newest release (CORVANE_CHANGELOG_EPOCH: noon UTC of its date, in seconds since
# the epoch). CHANGELOG.md keeps the form of Keep a Changelog: a section "## [Unreleased]" for
# what no release holds yet, then each release under a heading "## [VERSION] - YYYY-MM-DD",
# its items "- text" (further lines indented by two blanks) under headings of their kind
# ("### Added"). The packages carry the releases' items, without their kinds' headings; the
# newest release, the first, must be this version's.
#
# corvane_changelog(MAINTAINER) writes both, signed by MAINTAINER ("Name <address>", or a name
# alone, which the Debian changelog, whose signature must hold an address, gives an empty one).

# Sets var to the English abbreviation of the weekday of a date.
function(corvane_weekday var year month day)
  # Sakamoto's method: 0 is Sunday.
  set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  math(EXPR index "${month} - 1")
  list(GET offsets ${index} offset)
  if(month LESS 3)
    math(EXPR year "${year} - 1")
  endif()
  math(EXPR weekday "(${year} + ${year} / 4 - ${year} / 100 + ${year} / 400 + ${offset} + ${day}) % 7")
  set(names Sun Mon Tue Wed Thu Fri Sat)
  list(GET names ${weekday} name)
  set(${var} ${name} PARENT_SCOPE)
endfunction()

# Sets var to the number of days from 1970-01-01 to a date (of the proleptic Gregorian calendar,
# from the year 0 on).
function(corvane_days_since_epoch var year month day)
  if(month LESS 3)
    math(EXPR year "${year} - 1")
    math(EXPR shifted_month "${month} + 9")
  else()
    math(EXPR shifted_month "${month} - 3")
  endif()
  math(EXPR era "${year} / 400")
  math(EXPR year_of_era "${year} - ${era} * 400")
  math(EXPR day_of_year "(153 * ${shifted_month} + 2) / 5 + ${day} - 1")
  math(EXPR day_of_era
       "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
  math(EXPR days "${era} * 146097 + ${day_of_era} - 719468")
  set(${var} ${days} PARENT_SCOPE)
endfunction()

function(corvane_changelog maintainer)
  set(source ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(READ ${source} text)
  set(heading_pattern
      "\n## \\[([0-9][0-9.]*)\\] - ([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])\n")
  if(maintainer MATCHES "<.*>")
    set(debian_maintainer "${maintainer}")
  else()
    set(debian_maintainer "${maintainer} <>")
  endif()
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  set(debian "")
  set(rpm "")
  set(newest "")
  while(TRUE)
    string(REGEX MATCH "${heading_pattern}" heading "${text}")
    if(NOT heading)
      break()
    endif()
    set(version ${CMAKE_MATCH_1})
    set(year ${CMAKE_MATCH_2})
    math(EXPR month "${CMAKE_MATCH_3}")  # without a leading zero
    math(EXPR day "${CMAKE_MATCH_4}")
    if(newest STREQUAL "")
      set(newest ${version})
      corvane_days_since_epoch(days ${year} ${month} ${day})
      math(EXPR newest_time "${days} * 86400 + 12 * 3600")
    endif()
    # The entry's items: what follows its heading, up to the next heading or the end.
    string(FIND "${text}" "${heading}" start)
    string(LENGTH "${heading}" length)
    math(EXPR start "${start} + ${length} - 1")
    string(SUBSTRING "${text}" ${start} -1 text)
    string(FIND "${text}" "\n## " end)
    string(SUBSTRING "${text}" 0 ${end} items)
    # The items alone: the headings of their kinds and the blank lines around them go.
    string(REGEX REPLACE "\n### [^\n]*" "" items "\n${items}")
    string(REGEX REPLACE "\n\n+" "\n" items "${items}")
    string(STRIP "${items}" items)
    if(NOT items MATCHES "^- ")
      message(FATAL_ERROR "CHANGELOG.md: the entry of ${version} has no items")
    endif()

    corvane_weekday(weekday ${year} ${month} ${day})
    math(EXPR index "${month} - 1")
    list(GET months ${index} month_name)
    if(day LESS 10)
      set(padded_day 0${day})
    else()
      set(padded_day ${day})
    endif()

    # Debian: items "  * text" with further lines under the text, the signature after them.
    string(REPLACE "\n  " "\n    " debian_items "\n${items}")
    string(REPLACE "\n- " "\n  * " debian_items "${debian_items}")
    string(APPEND debian "corvane (${version}) unstable; urgency=medium\n${debian_items}\n\n"
           " -- ${debian_maintainer}  ${weekday}, ${padded_day} ${month_name} ${year} 12:00:00 +0000\n\n")
    # RPM: the signature first, then the items as they are (a % would start a macro).
    string(REPLACE "%" "%%" rpm_items "${items}")
    string(APPEND rpm "* ${weekday} ${month_name} ${padded_day} ${year} ${maintainer} - ${version}-1\n"
           "${rpm_items}\n\n")
  endwhile()

  if(NOT newest STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "CHANGELOG.md: the newest release is '${newest}', not "
                        "${PROJECT_VERSION}: write this release's entry under [Unreleased]")
  endif()
  string(STRIP "${debian}" debian)
  string(STRIP "${rpm}" rpm)
  set(CORVANE_DEBIAN_CHANGELOG ${CMAKE_CURRENT_BINARY_DIR}/changelog PARENT_SCOPE)
  set(CORVANE_RPM_CHANGELOG ${CMAKE_CURRENT_BINARY_DIR}/rpm-changelog PARENT_SCOPE)
  set(CORVANE_CHANGELOG_EPOCH ${newest_time} PARENT_SCOPE)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/changelog "${debian}\n")
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/rpm-changelog "${rpm}\n")
endfunction()
