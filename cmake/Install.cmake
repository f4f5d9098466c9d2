# Installation and the Debian package.
#
# The window looks for its manual in the folder of its executable, so the window and the manual live
# together in lib/zorel8z-configurator/ and bin/ holds a link to the window (the program resolves the
# link to find its folder). The command-line tool goes straight into bin/; the program its sheet
# command draws with sits beside the window.
install(TARGETS zorel8z-configurator RUNTIME DESTINATION ${ZOREL_APP_DIR} COMPONENT app)
install(FILES ${ZOREL_MANUAL_PDF} DESTINATION ${ZOREL_APP_DIR} COMPONENT app)
install(TARGETS zorel8z RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT app)
# The tool's sheet command runs this program from the window's folder (src/cli/Extras.cpp).
install(TARGETS zorel8z-sheet RUNTIME DESTINATION ${ZOREL_APP_DIR} COMPONENT app)

# A relative link, so the installed tree can be moved (DESTDIR, a package) without breaking it.
file(RELATIVE_PATH _zorel_link_target ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${ZOREL_APP_DIR}/zorel8z-configurator)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/install-link)
file(CREATE_LINK ${_zorel_link_target} ${CMAKE_BINARY_DIR}/install-link/zorel8z-configurator SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/install-link/zorel8z-configurator DESTINATION ${CMAKE_INSTALL_BINDIR}
        COMPONENT app)

install(FILES packaging/zorel8z-configurator.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT app)
# The .c8z file type, with the emblem as its icon, so that a double click opens a file in the window.
install(FILES packaging/zorel8z-configurator.mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME zorel8z-configurator.xml COMPONENT app)

# A nightly backup of a group of the panel book, as systemd user units: installed, enabled by no one
# until the installer asks for it (docs/jobs.md).
if(UNIX AND NOT APPLE)
  install(FILES packaging/systemd/zorel8z-backup@.service packaging/systemd/zorel8z-backup@.timer
          DESTINATION lib/systemd/user COMPONENT app)
  install(FILES docs/jobs.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zorel8z-configurator COMPONENT app)
endif()

# The manual pages (the tool's made from its own usage text), the changelog and the package's notes,
# compressed as Debian keeps them.
set(_zorel_docs ${CMAKE_BINARY_DIR}/package-docs)
configure_file(packaging/man/zorel8z-configurator.1 ${_zorel_docs}/zorel8z-configurator.1 @ONLY)
add_custom_command(
  OUTPUT ${_zorel_docs}/zorel8z.1.gz ${_zorel_docs}/zorel8z-configurator.1.gz ${_zorel_docs}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
          ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:zorel8z> -DVERSION=${PROJECT_VERSION}
          -DSOURCE=${CMAKE_SOURCE_DIR} -DDIR=${_zorel_docs} -P ${CMAKE_SOURCE_DIR}/cmake/PackageDocs.cmake
  DEPENDS zorel8z cmake/PackageDocs.cmake ${_zorel_docs}/zorel8z-configurator.1 packaging/debian/changelog
  VERBATIM)
add_custom_target(zorel8z_package_docs ALL DEPENDS ${_zorel_docs}/zorel8z.1.gz)
install(FILES ${_zorel_docs}/zorel8z.1.gz ${_zorel_docs}/zorel8z-configurator.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT app)
install(FILES ${_zorel_docs}/changelog.gz packaging/debian/copyright packaging/debian/README.Debian
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zorel8z-configurator COMPONENT app)
# The release in the metadata is the project's version.
configure_file(packaging/com.quendalsoftware.Zorel8zConfigurator.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/com.quendalsoftware.Zorel8zConfigurator.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/com.quendalsoftware.Zorel8zConfigurator.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT app)
foreach(size 48 128 256)
  install(FILES ${ZOREL_ICON_DIR}/${size}x${size}/zorel8z-configurator.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps COMPONENT app)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zorel8z-configurator)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "QuendalSoftware")
set(CPACK_PACKAGE_CONTACT "Quendal Software <support@quendalsoftware.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configurator of Zorel-8Z intruder-alarm control panels")
# Debian's control file wants the long description in lines of at most 80 characters; CPack puts the
# summary above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "The installer's program for the eight-zone Zorel-8Z alarm control panel. It
reads the panel's configuration over the panel's USB serial port or through
the monitoring station's server, edits the network settings, users, zones,
panel parameters and keys, and writes the configuration back.
.
It keeps configurations in .c8z files, an archive of reads and a journal of
operations, compares configurations, checks a write by reading the panel
back, draws a configuration sheet and exports the object description for the
monitoring station's software. A command-line tool, zorel8z, does the same
from scripts. The user interface and the manual are in Ukrainian.")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://quendalsoftware.com/zorel8z")
# Control files as dpkg makes them (0644, scripts 0755).
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The libraries the programs link, found by dpkg-shlibdeps; the window system's Qt plugins and the
# Ukrainian texts of Qt's own dialogs come from packages of their own.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The SQL drivers are plugins, which shlibdeps cannot see: SQLite for the book, PostgreSQL for a shared one.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4, qt6-qpa-plugins, qt6-translations-l10n, fonts-liberation2, fonts-dejavu-core, libqt6sql6-sqlite, libqt6sql6-psql")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_STRIP_FILES ON)
include(CPack)
