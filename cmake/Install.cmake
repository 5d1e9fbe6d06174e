# Installation: the programs and every file they look for beside themselves go into one
# folder, <prefix>/bin, so "beside the program" holds wherever Zarnik is installed. The
# programs' own rules (install(TARGETS ... DESTINATION bin)) live with their targets.

# The stub data files are built into ${ZARNIK_BIN_DIR}; taken from there at install time.
install(DIRECTORY ${ZARNIK_BIN_DIR}/ DESTINATION bin
        FILES_MATCHING PATTERN "Zarnik*.dat"
        PATTERN "CMakeFiles" EXCLUDE)

if(ZARNIK_GUI)
    install(FILES
            "${PROJECT_SOURCE_DIR}/resources/help/Zarnik English.Hlp"
            "${PROJECT_SOURCE_DIR}/resources/help/Zarnik French.Hlp"
            "${PROJECT_SOURCE_DIR}/resources/Logo.Bmp"
            DESTINATION bin)

    # The desktop menu entry names the program by its full installed path, so it starts even
    # when <prefix>/bin is not on the PATH. The prefix is only known at install time.
    install(CODE "
        set(zarnik_path \"\${CMAKE_INSTALL_PREFIX}/bin/zarnik\")
        set(zarnik_command \"\${zarnik_path}\")
        if(zarnik_path MATCHES \" \")
            set(zarnik_command \"\\\"\${zarnik_path}\\\"\")
        endif()
        file(READ \"${PROJECT_SOURCE_DIR}/resources/zarnik.desktop\" zarnik_entry)
        string(REPLACE \"\nExec=zarnik\" \"\nExec=\${zarnik_command}\" zarnik_entry \"\${zarnik_entry}\")
        string(REPLACE \"\nTryExec=zarnik\" \"\nTryExec=\${zarnik_path}\" zarnik_entry \"\${zarnik_entry}\")
        file(WRITE \"${CMAKE_BINARY_DIR}/install/zarnik.desktop\" \"\${zarnik_entry}\")
    ")
    install(FILES "${CMAKE_BINARY_DIR}/install/zarnik.desktop" DESTINATION share/applications)

    foreach(size 16 32 48 64 128 256)
        install(FILES "${PROJECT_SOURCE_DIR}/resources/icons/zarnik-${size}.png"
                DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME zarnik.png)
    endforeach()
endif()
