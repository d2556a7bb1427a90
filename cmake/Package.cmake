# Package.cmake - what `cmake --install` puts beside the two programs, and
# the Debian package made of it all (./build.sh package).
#
# Installed: the manual pages and the installed README (both compressed, as
# Debian keeps them), the README's pictures, the copyright file and the
# Debian changelog, the systemd unit of `paragon serve` and its settings
# file. The package's version comes from the newest entry of
# packaging/changelog, which must be the project's version.

set(PARAGON_PACKAGING ${PROJECT_SOURCE_DIR}/packaging)
set(PARAGON_SERVE_CONF ${CMAKE_INSTALL_FULL_SYSCONFDIR}/paragon/serve.conf)
# systemd looks for a package's units in /lib/systemd/system (on Debian 12
# the same place as /usr/lib/systemd/system on a merged /usr).
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(PARAGON_UNIT_DIR /lib/systemd/system)
else()
  set(PARAGON_UNIT_DIR ${CMAKE_INSTALL_PREFIX}/lib/systemd/system)
endif()

# gzip -9n: the smallest file, and no name or time stamp in it, so the same
# sources make the same package.
function(paragon_gzip output input)
  add_custom_command(OUTPUT ${output}
    COMMAND gzip -9 -n -c ${input} > ${output}
    DEPENDS ${input} VERBATIM)
endfunction()

# The manual pages.
set(PARAGON_MAN_PAGES)
foreach(page paragon paragon-sim)
  configure_file(${PROJECT_SOURCE_DIR}/doc/${page}.1.in ${PROJECT_BINARY_DIR}/${page}.1 @ONLY)
  paragon_gzip(${PROJECT_BINARY_DIR}/${page}.1.gz ${PROJECT_BINARY_DIR}/${page}.1)
  list(APPEND PARAGON_MAN_PAGES ${PROJECT_BINARY_DIR}/${page}.1.gz)
endforeach()
install(FILES ${PARAGON_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The README for the installed programs: what the source tree's README marks
# "not installed" (building, testing, making the package) is left out, and
# build/paragon is called by its installed name. Its pictures go with it,
# beside it.
set(PARAGON_README ${PROJECT_BINARY_DIR}/README.md.gz)
add_custom_command(OUTPUT ${PARAGON_README}
  COMMAND sed -e "/^<!-- not installed -->$/,/^<!-- \\/not installed -->$/d"
          -e "s#build/paragon#paragon#g" -e "s#](doc/#](#g" ${PROJECT_SOURCE_DIR}/README.md
          | cat -s | gzip -9 -n -c > ${PARAGON_README}
  DEPENDS ${PROJECT_SOURCE_DIR}/README.md VERBATIM)
file(STRINGS ${PROJECT_SOURCE_DIR}/README.md picture_lines REGEX "!\\[[^]]*\\]\\(doc/[^)]+\\)")
set(PARAGON_README_PICTURES)
foreach(line IN LISTS picture_lines)
  # Matched without the "]": a list element holding an unpaired square
  # bracket keeps the list's separators inside it, so two pictures on one
  # line would come back as one.
  string(REGEX MATCHALL "\\(doc/[^)]+\\)" links "${line}")
  foreach(link IN LISTS links)
    string(REGEX REPLACE "^\\((doc/[^)]+)\\)$" "\\1" picture "${link}")
    list(APPEND PARAGON_README_PICTURES ${PROJECT_SOURCE_DIR}/${picture})
  endforeach()
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/README.md)

# The Debian changelog's newest entry gives the package's version:
# "paragon (2.2.0-1) unstable; urgency=medium".
file(STRINGS ${PARAGON_PACKAGING}/changelog changelog_top LIMIT_COUNT 1)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PARAGON_PACKAGING}/changelog)
if(NOT changelog_top MATCHES "^paragon \\(([^-)]+)-([^)]+)\\) ")
  message(FATAL_ERROR "packaging/changelog must begin with an entry \"paragon (VERSION-REVISION) ...\"")
endif()
set(PARAGON_DEBIAN_REVISION ${CMAKE_MATCH_2})
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/changelog's newest entry is for ${CMAKE_MATCH_1}, the project is "
                      "${PROJECT_VERSION}: add an entry for ${PROJECT_VERSION} at its top")
endif()
paragon_gzip(${PROJECT_BINARY_DIR}/changelog.Debian.gz ${PARAGON_PACKAGING}/changelog)

add_custom_target(paragon_documents ALL
  DEPENDS ${PARAGON_MAN_PAGES} ${PARAGON_README} ${PROJECT_BINARY_DIR}/changelog.Debian.gz)
install(FILES ${PARAGON_README} ${PARAGON_README_PICTURES} ${PARAGON_PACKAGING}/copyright
              ${PROJECT_BINARY_DIR}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Overrides of lintian's findings, each with its reason.
install(FILES ${PARAGON_PACKAGING}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME paragon)

# The service.
configure_file(${PARAGON_PACKAGING}/paragon.service.in ${PROJECT_BINARY_DIR}/paragon.service @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/paragon.service DESTINATION ${PARAGON_UNIT_DIR})
install(FILES ${PARAGON_PACKAGING}/serve.conf DESTINATION ${CMAKE_INSTALL_FULL_SYSCONFDIR}/paragon)
file(WRITE ${PROJECT_BINARY_DIR}/conffiles "${PARAGON_SERVE_CONF}\n")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME paragon)
set(CPACK_PACKAGE_VENDOR "paragon developers")
set(CPACK_PACKAGE_CONTACT "paragon developers <paragon@example.org>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "remote control for the PARAGON HF transceiver")
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Full-screen remote control for the PARAGON HF amateur-radio transceiver on a\n"
    "serial line, one-shot commands for scripts (status, set, memory read/load,\n"
    "CSV export and import, ports), a network server that shares the radio with\n"
    "the station's logging and digital-mode programs, a browser remote for\n"
    "phones, tablets and other PCs (served by the program itself, paired by a\n"
    "token, over HTTPS beyond the machine), a systemd service for the server and\n"
    "the remote (not enabled on installation), and a simulated radio to try it\n"
    "all without one.")
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${PARAGON_DEBIAN_REVISION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The library dependencies are found from the programs themselves.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${PROJECT_BINARY_DIR}/conffiles ${PARAGON_PACKAGING}/postinst ${PARAGON_PACKAGING}/prerm
    ${PARAGON_PACKAGING}/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
