# SPDX-License-Identifier: MIT
# The parts a build may leave out: the tests, ISA-L, the Windows self-rebuilders, static Linux
# self-rebuilders. Each is AUTO
# by default (built when what it needs is found, and said in one line when it is not), ON
# (asked for: missing stops the configuration with what to install) or OFF. The outcome is
# ZARNIK_WITH_<PART>, seen by every folder of the build.
foreach(part TESTS ISAL WINDOWS_STUBS STATIC_STUBS)
    set_property(CACHE ZARNIK_${part} PROPERTY STRINGS AUTO ON OFF)
endforeach()

# Sets `mode` to AUTO, ON or OFF from the value of the option `name` (any of CMake's true or
# false words works for ON and OFF).
function(zarnik_part_mode name mode)
    string(TOUPPER "${${name}}" value)
    if(value STREQUAL "AUTO" OR value STREQUAL "")
        set(${mode} AUTO PARENT_SCOPE)
    elseif(${name})
        set(${mode} ON PARENT_SCOPE)
    else()
        set(${mode} OFF PARENT_SCOPE)
    endif()
endfunction()

# The tests need GoogleTest; a packager's build without it simply has none.
zarnik_part_mode(ZARNIK_TESTS tests_mode)
set(ZARNIK_WITH_TESTS OFF)
if(tests_mode STREQUAL "ON")
    find_package(GTest QUIET)
    if(NOT GTest_FOUND)
        message(FATAL_ERROR "ZARNIK_TESTS is ON but GoogleTest was not found: install libgtest-dev or configure "
                            "with -DZARNIK_TESTS=OFF")
    endif()
    set(ZARNIK_WITH_TESTS ON)
elseif(tests_mode STREQUAL "AUTO")
    find_package(GTest QUIET)
    if(GTest_FOUND)
        set(ZARNIK_WITH_TESTS ON)
    else()
        message(STATUS "Tests: not built (GoogleTest not found: install libgtest-dev to build them)")
    endif()
else()
    message(STATUS "Tests: not built (ZARNIK_TESTS=OFF)")
endif()

# ISA-L's inflate, and its deflate for the Fastest level on several threads; zlib's otherwise.
zarnik_part_mode(ZARNIK_ISAL isal_mode)
set(ZARNIK_WITH_ISAL OFF)
if(NOT isal_mode STREQUAL "OFF")
    find_path(ISAL_INCLUDE_DIR isa-l/igzip_lib.h)
    find_library(ISAL_LIBRARY isal)
    if(ISAL_INCLUDE_DIR AND ISAL_LIBRARY)
        set(ZARNIK_WITH_ISAL ON)
        message(STATUS "Inflate and Fastest deflate: ISA-L (${ISAL_LIBRARY})")
    elseif(isal_mode STREQUAL "ON")
        message(FATAL_ERROR "ZARNIK_ISAL is ON but ISA-L was not found: install libisal-dev or configure "
                            "with -DZARNIK_ISAL=OFF")
    else()
        message(STATUS "Inflate and Fastest deflate: zlib (ISA-L not found: install libisal-dev for a faster one)")
    endif()
else()
    message(STATUS "Inflate and Fastest deflate: zlib (ZARNIK_ISAL=OFF)")
endif()

# The Windows self-rebuilders need the MinGW-w64 cross compiler and its zlib.
zarnik_part_mode(ZARNIK_WINDOWS_STUBS windows_mode)
set(ZARNIK_WITH_WINDOWS_STUBS OFF)
if(NOT windows_mode STREQUAL "OFF")
    find_program(ZARNIK_MINGW_CXX NAMES x86_64-w64-mingw32-g++ x86_64-w64-mingw32-g++-win32)
    if(ZARNIK_MINGW_CXX)
        get_filename_component(mingw_bin ${ZARNIK_MINGW_CXX} DIRECTORY)
        find_file(ZARNIK_MINGW_ZLIB libz.a PATHS /usr/x86_64-w64-mingw32/lib ${mingw_bin}/../x86_64-w64-mingw32/lib
                  NO_DEFAULT_PATH)
    endif()
    if(ZARNIK_MINGW_CXX AND EXISTS "${ZARNIK_MINGW_CXX}" AND ZARNIK_MINGW_ZLIB)
        set(ZARNIK_WITH_WINDOWS_STUBS ON)
        message(STATUS "Windows self-rebuilders: built with ${ZARNIK_MINGW_CXX}")
    elseif(windows_mode STREQUAL "ON")
        message(FATAL_ERROR "ZARNIK_WINDOWS_STUBS is ON but the MinGW-w64 cross compiler (g++-mingw-w64-x86-64) "
                            "or its zlib (libz-mingw-w64-dev) is missing; configure with -DZARNIK_WINDOWS_STUBS=OFF "
                            "to make only Linux self-rebuilders")
    else()
        message(STATUS "Windows self-rebuilders: not built (install g++-mingw-w64-x86-64 and libz-mingw-w64-dev "
                       "to build them); splits make only Linux ones")
    endif()
else()
    message(STATUS "Windows self-rebuilders: not built (ZARNIK_WINDOWS_STUBS=OFF); splits make only Linux ones")
endif()

# The Linux self-rebuilders run on the recipient's system, whatever its age and whether or not
# it has zlib: linked statically with musl and zlib, they need nothing from it. Without musl
# they are linked as the rest of the build is, against this system's C library and zlib.
zarnik_part_mode(ZARNIK_STATIC_STUBS static_stubs_mode)
set(ZARNIK_WITH_STATIC_STUBS OFF)
if(NOT static_stubs_mode STREQUAL "OFF")
    include(${CMAKE_CURRENT_LIST_DIR}/StaticStubs.cmake)
    if(static_stubs_found)
        set(ZARNIK_WITH_STATIC_STUBS ON)
        message(STATUS "Linux self-rebuilders: static, built with ${ZARNIK_MUSL_GCC} and ${ZARNIK_STATIC_ZLIB}")
    elseif(static_stubs_mode STREQUAL "ON")
        message(FATAL_ERROR "ZARNIK_STATIC_STUBS is ON but ${static_stubs_missing} is missing; configure with "
                            "-DZARNIK_STATIC_STUBS=OFF to link them dynamically")
    else()
        message(STATUS "Linux self-rebuilders: dynamic, they need this system's C library version and zlib on the "
                       "recipient's (${static_stubs_missing} not found: install musl-tools to build them static)")
    endif()
else()
    message(STATUS "Linux self-rebuilders: dynamic (ZARNIK_STATIC_STUBS=OFF)")
endif()
