# The Debian package (`make deb`): the programs in games/, the shipped screen and instruction
# files in share/games/tamble/ (tamble-setup-dir copies them into a door directory of the
# sysop's choice), the manual pages and the documents in their usual places.

set(TAMBLE_DATA_DESTINATION share/games/tamble)

install(TARGETS tamble tambleset RUNTIME DESTINATION games)
install(PROGRAMS packaging/tamble-setup-dir DESTINATION games)
install(DIRECTORY data/ DESTINATION ${TAMBLE_DATA_DESTINATION}
        FILES_MATCHING PATTERN "*.ANS" PATTERN "*.DOC")
install(FILES data/TAMBLE.CTL data/TAMBLE.CFG DESTINATION ${TAMBLE_DOC_DESTINATION}/examples)
install(FILES README.md docs/SYSOP.md docs/LEAGUE.md packaging/copyright DESTINATION ${TAMBLE_DOC_DESTINATION})

# Manual pages and the changelog go compressed, as Debian keeps them; -n leaves out the time
# stamp, so that the same sources give the same package.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(compressed "")
foreach(source packaging/tamble.6 packaging/tambleset.6 packaging/tamble-setup-dir.6
               packaging/changelog)
    get_filename_component(name ${source} NAME)
    set(output ${CMAKE_BINARY_DIR}/packaging/${name}.gz)
    add_custom_command(OUTPUT ${output}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
                       COMMAND ${GZIP_PROGRAM} -9n -c ${CMAKE_SOURCE_DIR}/${source} > ${output}
                       DEPENDS ${CMAKE_SOURCE_DIR}/${source} VERBATIM)
    list(APPEND compressed ${output})
    if(name MATCHES "\\.6$")
        install(FILES ${output} DESTINATION share/man/man6)
    else()
        install(FILES ${output} DESTINATION ${TAMBLE_DOC_DESTINATION})
    endif()
endforeach()
add_custom_target(tamble_package_files ALL DEPENDS ${compressed})

# The package carries the program's own version, and its changelog must say the same.
file(STRINGS ${CMAKE_SOURCE_DIR}/game/version.h version_line REGEX "TAMBLE_VERSION = \"[^\"]+\"")
string(REGEX REPLACE ".*\"([^\"]+)\".*" "\\1" TAMBLE_PACKAGE_VERSION "${version_line}")
file(STRINGS ${CMAKE_SOURCE_DIR}/packaging/changelog changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^tamble \\(${TAMBLE_PACKAGE_VERSION}\\) ")
    message(FATAL_ERROR "packaging/changelog does not begin with version ${TAMBLE_PACKAGE_VERSION}")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tamble)
set(CPACK_PACKAGE_VERSION ${TAMBLE_PACKAGE_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX ${TAMBLE_PACKAGE_PREFIX})
set(CPACK_PACKAGE_CONTACT "Tamble developers <tamble@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Higher/Lower card game door for BBS software")
# The summary above is the synopsis line; this is the extended description below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Tamble is a door for bulletin board systems: callers bet on whether the
next card is higher or lower over rows of cards, with a bonus round, a
daily limit of games and a monthly top ten. It reads the drop files of
the classic BBS packages, serves the caller over standard input and
output, an inherited socket, a serial device or its own telnet listener,
and mirrors the game on the sysop's terminal with a status line and hot
keys. The package holds the door, its configuration utility tambleset,
the screen and instruction files, and tamble-setup-dir, which lays out a
door directory.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
include(CPack)
