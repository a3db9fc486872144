# The Debian package: `cpack -G DEB` in the build folder (or `cmake --build build --target
# package`). The libraries the programs link are found by dpkg-shlibdeps and declared as
# dependencies, so the package installs with apt on a fresh machine.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvanta)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Korvanta developers")
set(CPACK_PACKAGE_CONTACT "The Korvanta developers <korvanta@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "game of programmed tank duels")
# The long description under the summary; CPack indents it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "You write a tank's program in a small language of short mnemonics, compile it,\nand watch two programs fight it out turn by turn on a battlefield, with music\nand sound effects. Includes korvanta-setup, which chooses the sound device,\nand command-line tools to compile, list and fight programs.")
# Not "games": that section keeps its programs in /usr/games, while the command-line tools and
# the game are one program, found in /usr/bin by every PATH (root's leaves /usr/games out).
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The programs load libpng only to write a picture, so dpkg-shlibdeps, which reads what they
# link, does not see it: the package of the libpng this build found is named here.
find_library(KORVANTA_PNG_FILE NAMES png16 png HINTS ${LIBPNG_LIBRARY_DIRS})
find_program(DPKG_QUERY dpkg-query)
if(KORVANTA_PNG_FILE AND DPKG_QUERY)
  get_filename_component(png_file ${KORVANTA_PNG_FILE} REALPATH)
  execute_process(COMMAND ${DPKG_QUERY} -S ${png_file} OUTPUT_VARIABLE png_owner
                  ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(png_owner MATCHES "^([a-z0-9][a-z0-9+.-]*)(:[a-z0-9]+)?: ")
    set(png_package ${CMAKE_MATCH_1})
    string(REGEX MATCH "^[0-9]+\\.[0-9]+" png_series "${LIBPNG_VERSION}")
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "${png_package} (>= ${png_series})")
  endif()
endif()
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
