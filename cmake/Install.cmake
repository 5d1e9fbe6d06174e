# SPDX-License-Identifier: MIT
# Installation layout (GNUInstallDirs):
#   bin/                              zarnik, zarnik-cli (their rules live with their targets)
#   lib/zarnik/                       the stub data files: programs, so with the architecture's files
#   share/zarnik/                     the help pages, the logo
#   share/applications/               the desktop entry
#   share/icons/hicolor/*/apps/       the program's icon (PNG sizes and the scalable SVG)
#   share/metainfo/                   the AppStream description
#   share/mime/packages/              the file type of first portions
#   share/man/man1/                   zarnik.1.gz, zarnik-cli.1.gz
#   share/bash-completion/completions/zarnik-cli
#   share/doc/zarnik/                 copyright, changelog
#   share/lintian/overrides/zarnik    the lintian tags the package stands by, with their reasons
# The programs find their data files beside themselves (the build tree), then in those folders
# relative to their own location, so any prefix and any DESTDIR work.
set(ZARNIK_STUB_DESTINATION ${CMAKE_INSTALL_LIBDIR}/zarnik)
set(ZARNIK_DATA_DESTINATION ${CMAKE_INSTALL_DATADIR}/zarnik)
set(ZARNIK_DOC_DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zarnik)
# The project's home page, named by the package and the AppStream file, and the maintainer.
set(ZARNIK_HOMEPAGE "https://zarnik.invalid/")
set(ZARNIK_MAINTAINER "The Zarnik developers <zarnik@users.noreply.invalid>")

# The stub data files are built into ${ZARNIK_BIN_DIR}; taken from there at install time.
install(FILES
        ${ZARNIK_BIN_DIR}/Zarnikue.dat
        ${ZARNIK_BIN_DIR}/Zarnikuf.dat
        ${ZARNIK_BIN_DIR}/Zarnikce.dat
        ${ZARNIK_BIN_DIR}/Zarnikcf.dat
        DESTINATION ${ZARNIK_STUB_DESTINATION})
# The self-rebuilders of password-protected sets, where this build makes them.
install(FILES ${ZARNIK_BIN_DIR}/Zarnikse.dat ${ZARNIK_BIN_DIR}/Zarniksf.dat
        DESTINATION ${ZARNIK_STUB_DESTINATION} OPTIONAL)
if(ZARNIK_WITH_WINDOWS_STUBS)
    install(FILES
            ${ZARNIK_BIN_DIR}/Zarnikwue.dat
            ${ZARNIK_BIN_DIR}/Zarnikwuf.dat
            ${ZARNIK_BIN_DIR}/Zarnikwce.dat
            ${ZARNIK_BIN_DIR}/Zarnikwcf.dat
            DESTINATION ${ZARNIK_STUB_DESTINATION})
endif()

# Manual pages carry the version and are installed compressed, as distributions ship them.
find_program(ZARNIK_GZIP gzip REQUIRED)
set(zarnik_pages zarnik-cli)
if(ZARNIK_GUI)
    list(APPEND zarnik_pages zarnik)
endif()
set(zarnik_page_files)
foreach(page ${zarnik_pages})
    configure_file(${PROJECT_SOURCE_DIR}/docs/man/${page}.1 ${CMAKE_BINARY_DIR}/man/${page}.1 @ONLY)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/${page}.1.gz
        COMMAND ${ZARNIK_GZIP} -9nc ${CMAKE_BINARY_DIR}/man/${page}.1 > ${CMAKE_BINARY_DIR}/man/${page}.1.gz
        DEPENDS ${CMAKE_BINARY_DIR}/man/${page}.1
        VERBATIM)
    list(APPEND zarnik_page_files ${CMAKE_BINARY_DIR}/man/${page}.1.gz)
endforeach()
add_custom_target(zarnik_manual_pages ALL DEPENDS ${zarnik_page_files})
install(FILES ${zarnik_page_files} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES "${ZARNIK_COMPLETION}"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

# The licence (machine-readable), the changelog made from CHANGELOG.md in the form package tools
# read (gzipped, as they expect) and the lintian overrides with their reasons.
configure_file(${PROJECT_SOURCE_DIR}/cmake/copyright.in ${CMAKE_BINARY_DIR}/doc/copyright @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/doc/changelog.gz
    COMMAND ${CMAKE_COMMAND} -DMODE=debian -DCHANGELOG=${PROJECT_SOURCE_DIR}/CHANGELOG.md
            -DOUTPUT=${CMAKE_BINARY_DIR}/doc/changelog -DPACKAGE=zarnik "-DMAINTAINER=${ZARNIK_MAINTAINER}"
            -P ${PROJECT_SOURCE_DIR}/cmake/Changelog.cmake
    COMMAND ${ZARNIK_GZIP} -9nf ${CMAKE_BINARY_DIR}/doc/changelog
    DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/cmake/Changelog.cmake
    VERBATIM)
add_custom_target(zarnik_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/doc/copyright ${CMAKE_BINARY_DIR}/doc/changelog.gz
        DESTINATION ${ZARNIK_DOC_DESTINATION})
# The overrides of the Linux self-rebuilders follow from how they are linked: statically, or
# against this system's C library.
if(ZARNIK_WITH_STATIC_STUBS)
    set(stub_overrides ${PROJECT_SOURCE_DIR}/resources/lintian-overrides-static-stubs)
else()
    set(stub_overrides ${PROJECT_SOURCE_DIR}/resources/lintian-overrides-dynamic-stubs)
endif()
file(READ ${PROJECT_SOURCE_DIR}/resources/lintian-overrides common_overrides)
file(READ ${stub_overrides} stub_overrides_text)
string(REGEX REPLACE "^# SPDX[^\n]*\n" "" stub_overrides_text "${stub_overrides_text}")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/doc/lintian-overrides CONTENT "${common_overrides}\n${stub_overrides_text}"
     @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/lintian-overrides
             ${stub_overrides})
install(FILES ${CMAKE_BINARY_DIR}/doc/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME zarnik)

if(ZARNIK_GUI)
    install(FILES
            "${PROJECT_SOURCE_DIR}/resources/help/Zarnik English.Hlp"
            "${PROJECT_SOURCE_DIR}/resources/help/Zarnik French.Hlp"
            "${PROJECT_SOURCE_DIR}/resources/Logo.Bmp"
            DESTINATION ${ZARNIK_DATA_DESTINATION})
    # The releases in the metainfo come from CHANGELOG.md.
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/install/org.zarnik.Zarnik.metainfo.xml
        COMMAND ${CMAKE_COMMAND} -DMODE=appstream -DCHANGELOG=${PROJECT_SOURCE_DIR}/CHANGELOG.md
                -DTEMPLATE=${PROJECT_SOURCE_DIR}/resources/org.zarnik.Zarnik.metainfo.xml.in
                -DOUTPUT=${CMAKE_BINARY_DIR}/install/org.zarnik.Zarnik.metainfo.xml -DVERSION=${PROJECT_VERSION}
                -DHOMEPAGE=${ZARNIK_HOMEPAGE} -P ${PROJECT_SOURCE_DIR}/cmake/Changelog.cmake
        DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/cmake/Changelog.cmake
                ${PROJECT_SOURCE_DIR}/resources/org.zarnik.Zarnik.metainfo.xml.in
        VERBATIM)
    add_custom_target(zarnik_metainfo ALL DEPENDS ${CMAKE_BINARY_DIR}/install/org.zarnik.Zarnik.metainfo.xml)
    install(FILES "${CMAKE_BINARY_DIR}/install/org.zarnik.Zarnik.metainfo.xml"
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    install(FILES "${PROJECT_SOURCE_DIR}/resources/org.zarnik.Zarnik.mime.xml"
            DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME org.zarnik.Zarnik.xml)

    # The desktop menu entry names the program by its full installed path, so it starts even
    # when <prefix>/bin is not on the PATH. The prefix is only known at install time.
    install(CODE "
        set(zarnik_path \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/zarnik\")
        set(zarnik_command \"\${zarnik_path}\")
        if(zarnik_path MATCHES \" \")
            set(zarnik_command \"\\\"\${zarnik_path}\\\"\")
        endif()
        file(READ \"${PROJECT_SOURCE_DIR}/resources/org.zarnik.Zarnik.desktop\" zarnik_entry)
        string(REPLACE \"\nExec=zarnik \" \"\nExec=\${zarnik_command} \" zarnik_entry \"\${zarnik_entry}\")
        string(REPLACE \"\nTryExec=zarnik\" \"\nTryExec=\${zarnik_path}\" zarnik_entry \"\${zarnik_entry}\")
        file(WRITE \"${CMAKE_BINARY_DIR}/install/org.zarnik.Zarnik.desktop\" \"\${zarnik_entry}\")
    ")
    install(FILES "${CMAKE_BINARY_DIR}/install/org.zarnik.Zarnik.desktop"
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

    foreach(size 16 32 48 64 128 256)
        install(FILES "${PROJECT_SOURCE_DIR}/resources/icons/zarnik-${size}.png"
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME zarnik.png)
    endforeach()
    install(FILES "${PROJECT_SOURCE_DIR}/resources/icons/zarnik.svg"
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()
