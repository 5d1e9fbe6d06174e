# Installation layout:
#   bin/                              zarnik, zarnik-cli (their rules live with their targets)
#   share/zarnik/                     the stub data files, the help pages, the logo
#   share/applications/               the desktop entry
#   share/icons/hicolor/*/apps/       the program's icon
#   share/metainfo/                   the AppStream description
#   share/man/man1/                   zarnik.1, zarnik-cli.1
#   share/bash-completion/completions/zarnik-cli
# The programs find their data files beside themselves (the build tree), then in
# ../share/zarnik relative to their own location, so any prefix and any DESTDIR work.
set(ZARNIK_DATA_DESTINATION share/zarnik)

# The stub data files are built into ${ZARNIK_BIN_DIR}; taken from there at install time.
install(FILES
        ${ZARNIK_BIN_DIR}/Zarnikue.dat
        ${ZARNIK_BIN_DIR}/Zarnikuf.dat
        ${ZARNIK_BIN_DIR}/Zarnikce.dat
        ${ZARNIK_BIN_DIR}/Zarnikcf.dat
        DESTINATION ${ZARNIK_DATA_DESTINATION})
if(ZARNIK_WINDOWS_STUBS)
    install(FILES
            ${ZARNIK_BIN_DIR}/Zarnikwue.dat
            ${ZARNIK_BIN_DIR}/Zarnikwuf.dat
            ${ZARNIK_BIN_DIR}/Zarnikwce.dat
            ${ZARNIK_BIN_DIR}/Zarnikwcf.dat
            DESTINATION ${ZARNIK_DATA_DESTINATION})
endif()

install(FILES "${PROJECT_SOURCE_DIR}/docs/man/zarnik-cli.1" DESTINATION share/man/man1)
install(FILES "${PROJECT_SOURCE_DIR}/resources/bash-completion/zarnik-cli"
        DESTINATION share/bash-completion/completions)

if(ZARNIK_GUI)
    install(FILES
            "${PROJECT_SOURCE_DIR}/resources/help/Zarnik English.Hlp"
            "${PROJECT_SOURCE_DIR}/resources/help/Zarnik French.Hlp"
            "${PROJECT_SOURCE_DIR}/resources/Logo.Bmp"
            DESTINATION ${ZARNIK_DATA_DESTINATION})
    install(FILES "${PROJECT_SOURCE_DIR}/docs/man/zarnik.1" DESTINATION share/man/man1)
    install(FILES "${PROJECT_SOURCE_DIR}/resources/org.zarnik.Zarnik.metainfo.xml" DESTINATION share/metainfo)

    # The desktop menu entry names the program by its full installed path, so it starts even
    # when <prefix>/bin is not on the PATH. The prefix is only known at install time.
    install(CODE "
        set(zarnik_path \"\${CMAKE_INSTALL_PREFIX}/bin/zarnik\")
        set(zarnik_command \"\${zarnik_path}\")
        if(zarnik_path MATCHES \" \")
            set(zarnik_command \"\\\"\${zarnik_path}\\\"\")
        endif()
        file(READ \"${PROJECT_SOURCE_DIR}/resources/zarnik.desktop\" zarnik_entry)
        string(REPLACE \"\nExec=zarnik \" \"\nExec=\${zarnik_command} \" zarnik_entry \"\${zarnik_entry}\")
        string(REPLACE \"\nTryExec=zarnik\" \"\nTryExec=\${zarnik_path}\" zarnik_entry \"\${zarnik_entry}\")
        file(WRITE \"${CMAKE_BINARY_DIR}/install/zarnik.desktop\" \"\${zarnik_entry}\")
    ")
    install(FILES "${CMAKE_BINARY_DIR}/install/zarnik.desktop" DESTINATION share/applications)

    foreach(size 16 32 48 64 128 256)
        install(FILES "${PROJECT_SOURCE_DIR}/resources/icons/zarnik-${size}.png"
                DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME zarnik.png)
    endforeach()
endif()
