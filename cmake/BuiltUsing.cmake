# SPDX-License-Identifier: MIT
# Run by CPack once the Debian package is made (CPACK_POST_BUILD_SCRIPTS): adds the Built-Using
# field, which CPack's generator does not write, naming the source packages of the static
# libraries inside the self-rebuilders (CPACK_ZARNIK_STATIC_LIBRARIES, found at configure time),
# each at the version installed now, as Debian asks of a package that carries another's code.
# The package is unpacked and built again with dpkg-deb; its files are untouched.
set(sources)
foreach(library IN LISTS CPACK_ZARNIK_STATIC_LIBRARIES)
    # Under a merged /usr the package may name the file by its other path.
    file(REAL_PATH ${library} resolved)
    foreach(path ${library} ${resolved})
        execute_process(COMMAND dpkg-query -S ${path} OUTPUT_VARIABLE owner ERROR_QUIET RESULT_VARIABLE rc
                        OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(rc EQUAL 0)
            break()
        endif()
        set(owner "")
    endforeach()
    string(REGEX REPLACE ":[^:]*$" "" owner "${owner}")
    if(owner STREQUAL "" OR owner MATCHES "[, ]")
        message(WARNING "Built-Using: ${library} is no file of one installed package; it is not named")
        continue()
    endif()
    execute_process(COMMAND dpkg-query -W "-f=\${source:Package} (= \${source:Version})" ${owner}
                    OUTPUT_VARIABLE source RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT rc EQUAL 0 OR NOT source MATCHES "^[a-z0-9][a-z0-9+.-]* \\(= [^ )]+\\)$")
        message(FATAL_ERROR "Built-Using: no source package and version for ${owner}")
    endif()
    list(APPEND sources "${source}")
endforeach()
list(REMOVE_DUPLICATES sources)
list(SORT sources)
if(NOT sources)
    return()
endif()
list(JOIN sources ", " built_using)

foreach(deb IN LISTS CPACK_PACKAGE_FILES)
    if(NOT deb MATCHES "\\.deb$")
        continue()
    endif()
    set(tree ${deb}.tree)
    file(REMOVE_RECURSE ${tree})
    execute_process(COMMAND dpkg-deb -R ${deb} ${tree} COMMAND_ERROR_IS_FATAL ANY)
    file(READ ${tree}/DEBIAN/control control)
    string(REGEX REPLACE "\nBuilt-Using: [^\n]*" "" control "${control}")
    # Beside the other relations, before the description that ends the paragraph.
    string(REPLACE "\nDescription: " "\nBuilt-Using: ${built_using}\nDescription: " control "${control}")
    file(WRITE ${tree}/DEBIAN/control "${control}")
    execute_process(COMMAND dpkg-deb --root-owner-group -b ${tree} ${deb} OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE ${tree})
    message(STATUS "Built-Using: ${built_using}")
endforeach()
