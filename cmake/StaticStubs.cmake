# SPDX-License-Identifier: MIT
# What a static Linux self-rebuilder is built with: musl's compiler wrapper (musl-tools), the
# C++ headers of the GCC it runs, and zlib's static library (zlib1g-dev) with its two headers.
# Sets static_stubs_found, or static_stubs_missing to what is not there, and the ZARNIK_MUSL_*
# variables that stub/CMakeLists.txt builds with. A small program built here the same way
# proves that the pieces work together before the stubs rely on them.
set(static_stubs_found OFF)
set(static_stubs_missing "")
find_program(ZARNIK_MUSL_GCC musl-gcc)
find_library(ZARNIK_STATIC_ZLIB NAMES libz.a)
find_path(ZARNIK_ZLIB_HEADER_DIR zlib.h)
if(NOT ZARNIK_MUSL_GCC)
    set(static_stubs_missing "musl-gcc (musl-tools)")
elseif(NOT ZARNIK_STATIC_ZLIB OR NOT ZARNIK_ZLIB_HEADER_DIR OR NOT EXISTS ${ZARNIK_ZLIB_HEADER_DIR}/zconf.h)
    set(static_stubs_missing "zlib's static library (zlib1g-dev)")
else()
    execute_process(COMMAND ${ZARNIK_MUSL_GCC} -dumpversion OUTPUT_VARIABLE musl_gcc_version
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    execute_process(COMMAND ${ZARNIK_MUSL_GCC} -dumpmachine OUTPUT_VARIABLE musl_gcc_machine
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    # musl's wrapper puts its own C headers in place of the system's, and with them leaves out
    # those of C++: the <c...> headers come back from the GCC it runs.
    set(ZARNIK_MUSL_CXX_INCLUDES)
    foreach(dir /usr/include/c++/${musl_gcc_version} /usr/include/${musl_gcc_machine}/c++/${musl_gcc_version})
        if(EXISTS ${dir})
            list(APPEND ZARNIK_MUSL_CXX_INCLUDES -isystem ${dir})
        endif()
    endforeach()
    # zlib.h and zconf.h alone, in a folder of their own: the system's include folder would
    # bring its C library's headers back.
    set(ZARNIK_MUSL_ZLIB_INCLUDE ${CMAKE_BINARY_DIR}/musl-zlib)
    file(COPY ${ZARNIK_ZLIB_HEADER_DIR}/zlib.h ${ZARNIK_ZLIB_HEADER_DIR}/zconf.h DESTINATION
         ${ZARNIK_MUSL_ZLIB_INCLUDE})
    # libstdc++'s configuration header asks glibc its version through a macro that musl has
    # not: no glibc is there, so every such question is answered no.
    set(ZARNIK_MUSL_CXX_FLAGS -x c++ -std=c++20 ${ZARNIK_MUSL_CXX_INCLUDES} -isystem ${ZARNIK_MUSL_ZLIB_INCLUDE}
        "-D__GLIBC_PREREQ(major,minor)=0")
    set(probe_dir ${CMAKE_BINARY_DIR}/static-stub-probe)
    file(WRITE ${probe_dir}/probe.cpp
         "#include <csignal>\n#include <cstdio>\n#include <initializer_list>\n#include <zlib.h>\n"
         "int main() {\n    z_stream z{};\n    const int rc = inflateInit(&z);\n"
         "    for (const int s : {SIGINT}) { std::signal(s, SIG_DFL); }\n"
         "    return rc == Z_OK ? std::printf(\"%s\", zlibVersion()) < 0 : 1;\n}\n")
    execute_process(COMMAND ${ZARNIK_MUSL_GCC} ${ZARNIK_MUSL_CXX_FLAGS} -fno-exceptions -fno-rtti probe.cpp -x none
                            -o probe -static ${ZARNIK_STATIC_ZLIB} -Wl,--trace
                    WORKING_DIRECTORY ${probe_dir} RESULT_VARIABLE probe_result OUTPUT_VARIABLE probe_trace
                    ERROR_VARIABLE probe_error)
    # The C library the wrapper links, as the linker names it: the package that holds it is
    # named in Built-Using.
    string(REGEX MATCH "[^\n(]*/libc\\.a" ZARNIK_MUSL_LIBC "${probe_trace}")
    if(probe_result EQUAL 0)
        set(static_stubs_found ON)
    else()
        string(REGEX REPLACE "\n.*" "" probe_error "${probe_error}")
        set(static_stubs_missing "a C++ program built with musl-gcc (${probe_error})")
    endif()
endif()

# The self-rebuilder of password-protected sets links libsodium's static library too
# (libsodium-dev), with its headers in a folder of their own as zlib's are. Without it that
# one program is left out, and a split asks for it in vain (the split says so).
set(ZARNIK_STATIC_SODIUM_FOUND OFF)
find_library(ZARNIK_STATIC_SODIUM NAMES libsodium.a)
find_path(ZARNIK_SODIUM_HEADER_DIR sodium.h)
if(static_stubs_found AND ZARNIK_STATIC_SODIUM AND ZARNIK_SODIUM_HEADER_DIR)
    set(ZARNIK_MUSL_SODIUM_INCLUDE ${CMAKE_BINARY_DIR}/musl-sodium)
    file(COPY ${ZARNIK_SODIUM_HEADER_DIR}/sodium.h ${ZARNIK_SODIUM_HEADER_DIR}/sodium DESTINATION
         ${ZARNIK_MUSL_SODIUM_INCLUDE})
    set(ZARNIK_STATIC_SODIUM_FOUND ON)
endif()
