# SPDX-License-Identifier: MIT
# The Debian package: `cpack -G DEB` in the build folder makes zarnik_VERSION_ARCH.deb from the
# install rules, under /usr, with the libraries it needs found by dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME zarnik)
set(CPACK_PACKAGE_VENDOR "The Zarnik developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "split a file into portions and rebuild it")
set(CPACK_PACKAGE_DESCRIPTION
    "Zarnik cuts a file into numbered portion files sized for floppies, a size of\n\
your own or the free space of the destination, plain or zlib-compressed,\n\
optionally with a self-rebuilding first portion that rebuilds the file without\n\
Zarnik. It rebuilds the original file from its portions, compares a rebuilt\n\
file byte for byte with its original, verifies a set and searches a drive for\n\
split sets. It has a desktop window and a terminal program, in English and\n\
French.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Stripping is the packager's call; the package made here ships stripped programs.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZARNIK_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${ZARNIK_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The toolkit's own French (standard buttons and dialogs) comes from Qt's translations.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# The static libraries inside the self-rebuilders, whose source packages the Built-Using field
# names (cmake/BuiltUsing.cmake, run on the package once it is made): zlib, the MinGW-w64
# runtime and the GCC runtime in the Windows ones; musl and zlib in static Linux ones, and
# libsodium in the static ones of password-protected sets.
set(CPACK_ZARNIK_STATIC_LIBRARIES)
if(ZARNIK_WITH_WINDOWS_STUBS)
    foreach(option -print-libgcc-file-name -print-file-name=libstdc++.a -print-file-name=libmsvcrt.a)
        execute_process(COMMAND ${ZARNIK_MINGW_CXX} ${option} OUTPUT_VARIABLE library OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(IS_ABSOLUTE "${library}" AND EXISTS "${library}")
            cmake_path(NORMAL_PATH library)
            list(APPEND CPACK_ZARNIK_STATIC_LIBRARIES ${library})
        endif()
    endforeach()
    list(APPEND CPACK_ZARNIK_STATIC_LIBRARIES ${ZARNIK_MINGW_ZLIB})
endif()
if(ZARNIK_WITH_STATIC_STUBS)
    list(APPEND CPACK_ZARNIK_STATIC_LIBRARIES ${ZARNIK_MUSL_LIBC} ${ZARNIK_STATIC_ZLIB})
    if(ZARNIK_STATIC_SODIUM_FOUND)
        list(APPEND CPACK_ZARNIK_STATIC_LIBRARIES ${ZARNIK_STATIC_SODIUM})
    endif()
endif()
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/BuiltUsing.cmake)

include(CPack)
