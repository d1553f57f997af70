# What `cmake --install` puts where, and the packages CPack makes of it: a .tar.gz and a Debian
# package on Linux, a .zip with the manual as plain text for Windows. The documents are compressed
# or rendered at build time.

set(STOCKSCREEN_MAINTAINER "stockscreen developers <stockscreen@example.org>"
    CACHE STRING "Maintainer named in the Debian package")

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
  find_program(STOCKSCREEN_GZIP gzip NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  set(copy ${CMAKE_CURRENT_BINARY_DIR}/${name})
  add_custom_command(OUTPUT ${copy}.gz
                     COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
                     COMMAND ${STOCKSCREEN_GZIP} -9nf ${copy}
                     DEPENDS ${source} VERBATIM)
  set(${output} ${copy}.gz PARENT_SCOPE)
endfunction()

if(WIN32)
  # One folder: the program, its manual as plain text, the README and the example exchange.
  find_program(STOCKSCREEN_MAN_RENDERER NAMES mandoc groff NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  set(manual ${CMAKE_CURRENT_BINARY_DIR}/stockscreen.txt)
  add_custom_command(OUTPUT ${manual}
                     COMMAND ${CMAKE_COMMAND} -DRENDERER=${STOCKSCREEN_MAN_RENDERER}
                             -DINPUT=${PROJECT_SOURCE_DIR}/stockscreen.1 -DOUTPUT=${manual}
                             -P ${PROJECT_SOURCE_DIR}/cmake/RenderManual.cmake
                     DEPENDS stockscreen.1 cmake/RenderManual.cmake VERBATIM)
  add_custom_target(documents ALL DEPENDS ${manual})

  install(TARGETS stockscreen RUNTIME DESTINATION .)
  install(FILES ${manual} README.md DESTINATION .)
  install(DIRECTORY examples/ DESTINATION examples)
  set(CPACK_GENERATOR ZIP)
else()
  # A changelog of one entry, which a Debian package must have.
  set(changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.in)
  set(saved_epoch "$ENV{SOURCE_DATE_EPOCH}")
  set(ENV{SOURCE_DATE_EPOCH} "${STOCKSCREEN_SOURCE_DATE_EPOCH}")
  string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
  set(ENV{SOURCE_DATE_EPOCH} "${saved_epoch}")
  file(CONFIGURE OUTPUT ${changelog} @ONLY CONTENT
"@PROJECT_NAME@ (@PROJECT_VERSION@) unstable; urgency=medium

  * Release @PROJECT_VERSION@.

 -- @STOCKSCREEN_MAINTAINER@  @changelog_date@
")

  stockscreen_gzip(${PROJECT_SOURCE_DIR}/stockscreen.1 stockscreen.1 manual)
  stockscreen_gzip(${changelog} changelog changelog_gz)
  add_custom_target(documents ALL DEPENDS ${manual} ${changelog_gz})

  install(TARGETS stockscreen RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${manual} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES README.md ${changelog_gz} DESTINATION ${CMAKE_INSTALL_DOCDIR})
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
set(CPACK_PACKAGE_VENDOR "stockscreen developers")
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

# cpack reads SOURCE_DATE_EPOCH for the time stamps of every archive entry.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/CPackProjectConfig.cmake)
file(CONFIGURE OUTPUT ${CPACK_PROJECT_CONFIG_FILE} @ONLY CONTENT
"if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} AND NOT \"@STOCKSCREEN_SOURCE_DATE_EPOCH@\" STREQUAL \"\")
  set(ENV{SOURCE_DATE_EPOCH} \"@STOCKSCREEN_SOURCE_DATE_EPOCH@\")
endif()
")

include(CPack)
