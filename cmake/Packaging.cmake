# What `cmake --install` puts where, and the packages CPack makes of it: a .tar.gz and a Debian
# package on Linux, a .zip with the manual as plain text for Windows. The documents are compressed
# or rendered at build time.

# The Debian package and its changelog name the project as their maintainer. Debian wants an
# address beside the name; the project has no mailing address of its own, so the default is one
# of the domain kept for examples, which no mail reaches: whoever publishes the packages sets
# their own.
set(STOCKSCREEN_MAINTAINER "The stockscreen project <stockscreen@example.org>"
    CACHE STRING "Maintainer named in the Debian package and its changelog, \"Name <address>\"")

# The time of the last commit stands in for "now" in the packages' time stamps and the changelog
# date, so that one commit gives the same packages; SOURCE_DATE_EPOCH, if set, wins.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(STOCKSCREEN_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
  find_package(Git QUIET)
  if(Git_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE STOCKSCREEN_SOURCE_DATE_EPOCH
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE git_result)
    if(NOT git_result EQUAL 0)
      set(STOCKSCREEN_SOURCE_DATE_EPOCH "")
    endif()
  endif()
endif()

# Copies `source` to `name` in the build folder and compresses it there as Debian wants it
# (gzip -9n: best compression, no name or time stamp); sets `output` to the .gz file.
function(stockscreen_gzip source name output)
  set(copy ${CMAKE_CURRENT_BINARY_DIR}/${name})
  add_custom_command(OUTPUT ${copy}.gz
                     COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
                     COMMAND ${STOCKSCREEN_GZIP} -9nf ${copy}
                     DEPENDS ${source} VERBATIM)
  set(${output} ${copy}.gz PARENT_SCOPE)
endfunction()

# Strips the installed program `file` (relative to the prefix) as Debian's packaging does: no
# symbols beyond those needed, no compiler notes (.comment, .note); `cmake --install` and the
# packages alike.
function(stockscreen_strip_installed file)
  if(NOT CMAKE_STRIP)
    return()
  endif()
  install(CODE "
    set(installed \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${file}\")
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                            --strip-unneeded \"\${installed}\" RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR \"cannot strip \${installed}\")
    endif()")
endfunction()

if(WIN32)
  # One folder: the program, its manual as plain ASCII text, a README for Windows users, the
  # licence and the example exchange.
  find_program(STOCKSCREEN_MAN_RENDERER NAMES mandoc groff NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  set(manual ${CMAKE_CURRENT_BINARY_DIR}/stockscreen.txt)
  add_custom_command(OUTPUT ${manual}
                     COMMAND ${CMAKE_COMMAND} -DRENDERER=${STOCKSCREEN_MAN_RENDERER}
                             -DINPUT=${PROJECT_SOURCE_DIR}/stockscreen.1 -DOUTPUT=${manual}
                             -P ${PROJECT_SOURCE_DIR}/cmake/RenderManual.cmake
                     DEPENDS stockscreen.1 cmake/RenderManual.cmake VERBATIM)
  # The README for Windows users and the licence, with CR LF line ends.
  set(texts)
  foreach(pair "packaging/windows/README.txt;README.txt" "LICENSE;LICENSE.txt")
    list(GET pair 0 source)
    list(GET pair 1 name)
    set(text ${CMAKE_CURRENT_BINARY_DIR}/${name})
    add_custom_command(OUTPUT ${text}
                       COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/${source}
                               -DOUTPUT=${text} -P ${PROJECT_SOURCE_DIR}/cmake/CrLfCopy.cmake
                       DEPENDS ${source} cmake/CrLfCopy.cmake VERBATIM)
    list(APPEND texts ${text})
  endforeach()
  add_custom_target(documents ALL DEPENDS ${manual} ${texts})

  install(TARGETS stockscreen RUNTIME DESTINATION .)
  stockscreen_strip_installed(stockscreen.exe)
  install(FILES ${manual} ${texts} DESTINATION .)
  install(DIRECTORY examples/ DESTINATION examples)
  set(CPACK_GENERATOR ZIP)
else()
  find_program(STOCKSCREEN_GZIP gzip NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  # The Debian changelog, made from CHANGELOG.md.
  set(changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog)
  add_custom_command(OUTPUT ${changelog}.gz
                     COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/CHANGELOG.md
                             -DOUTPUT=${changelog} -DPACKAGE=${PROJECT_NAME}
                             "-DMAINTAINER=${STOCKSCREEN_MAINTAINER}"
                             -P ${PROJECT_SOURCE_DIR}/cmake/DebianChangelog.cmake
                     COMMAND ${STOCKSCREEN_GZIP} -9nf ${changelog}
                     DEPENDS CHANGELOG.md cmake/DebianChangelog.cmake VERBATIM)
  set(changelog_gz ${changelog}.gz)

  stockscreen_gzip(${PROJECT_SOURCE_DIR}/stockscreen.1 stockscreen.1 manual)
  add_custom_target(documents ALL DEPENDS ${manual} ${changelog_gz})

  install(TARGETS stockscreen RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  stockscreen_strip_installed(${CMAKE_INSTALL_BINDIR}/stockscreen)
  install(FILES ${manual} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  # The copyright file holds the licence in the form Debian reads; the .tar.gz also gets LICENSE
  # and the .deb the lintian overrides (CPackProjectConfig.cmake below).
  # The installed README is the users' one: the checkout's README.md is about building.
  install(FILES packaging/README ${changelog_gz} packaging/debian/copyright
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(DIRECTORY examples DESTINATION ${CMAKE_INSTALL_DOCDIR})

  if(CMAKE_CROSSCOMPILING)
    # dpkg-shlibdeps cannot read the libraries of another architecture here.
    set(CPACK_GENERATOR TGZ)
    set(CPACK_SYSTEM_NAME ${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR})
  else()
    set(CPACK_GENERATOR TGZ DEB)
  endif()
endif()

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "the stockscreen developers")
set(CPACK_PACKAGE_CONTACT "${STOCKSCREEN_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "rank the shares of an exchange by their change over a year")
set(CPACK_PACKAGE_DESCRIPTION
    "stockscreen compares the price of every stock of an exchange's stock list on
a target trading day with its price on a reference trading day about one year
earlier, averages the changes per group, marks the stocks that did worse than
their group, and writes the ranked list to a report file named after the date.
It reads the yearly quote files and the stock list from the current directory.")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git" "/build[^/]*/" "/run/")

# What one package has beyond the installed tree: the .tar.gz the licence as LICENSE (the
# .deb has it in its copyright file, where Debian wants it alone), the .deb the lintian
# overrides. Each is a folder copied into the package's root (the .deb installs under /usr).
set(extras ${CMAKE_CURRENT_BINARY_DIR}/package-extras)
file(REMOVE_RECURSE ${extras})
configure_file(LICENSE ${extras}/TGZ/${CMAKE_INSTALL_DOCDIR}/LICENSE COPYONLY)
configure_file(packaging/debian/lintian-overrides
               ${extras}/DEB/usr/${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides/${PROJECT_NAME} COPYONLY)
set(STOCKSCREEN_PACKAGE_EXTRAS ${extras})

# Read by cpack once per package. It reads SOURCE_DATE_EPOCH for the time stamps of every
# archive entry.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/CPackProjectConfig.cmake)
file(CONFIGURE OUTPUT ${CPACK_PROJECT_CONFIG_FILE} @ONLY CONTENT
"if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} AND NOT \"@STOCKSCREEN_SOURCE_DATE_EPOCH@\" STREQUAL \"\")
  set(ENV{SOURCE_DATE_EPOCH} \"@STOCKSCREEN_SOURCE_DATE_EPOCH@\")
endif()
if(IS_DIRECTORY \"@STOCKSCREEN_PACKAGE_EXTRAS@/\${CPACK_GENERATOR}\")
  set(CPACK_INSTALLED_DIRECTORIES \"@STOCKSCREEN_PACKAGE_EXTRAS@/\${CPACK_GENERATOR};.\")
endif()
")

include(CPack)
